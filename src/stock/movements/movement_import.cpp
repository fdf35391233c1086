#include "stock/movements/movement_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "platform/rt/call.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/movements/movement_entry.h"
#include "stock/movements/movement_posting.h"
#include "stock/movements/movement_unit.h"
#include "stock/movements/movement_state.h"
#include "ui/dialog_words.h"
#include "ui/entry/field_access.h"
#include "util/byname.h"
#include "util/partner_files.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace fs = std::filesystem;

namespace {

using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
using vab::say;
Value typed() { return entry::GETVAR(); }

// "TOVABBIT" in the task's data directory.
std::string forwardFolder() { return rt::resolveTaskPath("TOVABBIT"); }

bool hu() { return rt::publics::get("R_Nyelv").numberOr(1) == 1; }

// Opens a partner's table with the error handler kept out of it (its box would end the program):
// the area, or 0 and why not.
int openQuietly(const std::string& path, std::string& why) {
  try {
    util::QuietErrors quiet;
    return table::workAreas().use({path, "PARTNERCHK", true, true, {}});
  } catch (const rt::RuntimeError& e) {
    why = e.info().description;
    return 0;
  }
}

// A partner's table opened quietly and walked by `check`, which leaves the first fault it finds;
// a damaged header or a runtime error on the way is the fault too. The table is closed after.
template <class Check>
std::optional<util::PartnerFault> partnerTableFault(const std::string& path, Check check) {
  if (std::string why = util::dbfHeaderFault(path); !why.empty()) return util::PartnerFault{0, why};
  std::string why;
  const int area = openQuietly(path, why);
  if (area == 0) return util::PartnerFault{0, why};
  auto& areas = table::workAreas();
  const int before = areas.current();
  table::WorkArea* in = areas.area(area);
  util::QuietErrors quiet;
  std::optional<util::PartnerFault> fault;
  try {
    check(in, fault);
  } catch (const rt::RuntimeError& e) {
    fault = util::PartnerFault{in->recNo(), e.info().description};
  }
  areas.close(area);
  areas.select(before);
  return fault;
}

// A forwarded voucher file checked whole before anything of it is written: the header, every
// line that would be posted (its numbers fit the movement table's fields and a value the stock
// record's, a quantity and a price finite and not below 0, the article code and the voucher
// number clean, the article known). The first fault, or nothing.
std::optional<util::PartnerFault> forwardedFileFault(const std::string& path, table::WorkArea& mv) {
  return partnerTableFault(path, [&](table::WorkArea* in, std::optional<util::PartnerFault>& fault) {
    auto& areas = table::workAreas();
    Value agtorArea, raktarArea;
    table::WorkArea* art = DBSELECT(rt::publics::get("agtor"), Value(false), Value(1), Value(), &agtorArea)
                               ? areas.area(static_cast<int>(agtorArea.numberOr(0)))
                               : nullptr;
    const std::vector<table::FieldDef> stockDefs =
        DBSELECT(rt::publics::get("raktar"), Value(false), Value(1), Value(), &raktarArea)
            ? areas.area(static_cast<int>(raktarArea.numberOr(0)))->structure()
            : std::vector<table::FieldDef>();
    const std::vector<table::FieldDef> defs = mv.structure();
    for (in->goTop(); !fault && !in->eof(); in->skip(1)) {
      const size_t line = in->recNo();
      auto refuse = [&](std::string w) { fault = util::PartnerFault{line, std::move(w)}; };
      if (rt::isEmpty(in->fieldGet(1))) continue;
      const int n = std::min(in->fieldCount(), mv.fieldCount());
      // A record that is no movement line (no article, no quantity) is passed over by the import.
      if (n < 9 || rt::isEmpty(in->fieldGet(6)) || !in->fieldGet(7).isNumeric() || in->fieldGet(7).asNumber() == 0) continue;
      for (int f : {6, 7, 8, 11, 12, 13, 14}) {  // those the import takes over as they are
        if (f > n || fault) continue;
        const Value v = in->fieldGet(f);
        const table::FieldDef& d = defs[static_cast<size_t>(f - 1)];
        if (d.type != in->fieldDef(f).type) continue;  // not taken over
        if (std::string w = util::fieldMisfit(v, d); !w.empty()) refuse(d.name + ": " + w);
      }
      if (fault) break;
      const double qty = in->fieldGet(7).asNumber(), price = in->fieldGet(8).numberOr(0);
      if (!std::isfinite(qty) || qty < 0) refuse(hu() ? "hibás mennyiség" : "bad quantity");
      else if (!std::isfinite(price) || price < 0) refuse(hu() ? "hibás ár" : "bad price");
      else if (stockDefs.size() >= 7 && !table::numberFits(qty * price, stockDefs[6]))
        refuse(hu() ? "az érték nem fér el a készletben" : "the value does not fit the stock");
      if (fault) break;
      const std::string code = in->fieldGet(6).stringOr(""), number = in->fieldGet(9).stringOr("");
      if (!util::cleanCode(code)) refuse((hu() ? "hibás árukód: " : "bad article code: ") + util::visibleText(code));
      else if (!util::cleanCode(number)) refuse((hu() ? "hibás bizonylatszám: " : "bad voucher number: ") + util::visibleText(number));
      else if (art && !art->seek(Value(rt::padr(rt::alltrim(code), static_cast<size_t>(art->fieldDef(1).len))), false))
        refuse((hu() ? "nincs ilyen áru: " : "no such article: ") + std::string(rt::alltrim(code)));
    }
  });
}

// The sent article table checked whole the same way: every record's code clean and its values
// fit the article master's fields, prices finite and not below 0.
std::optional<util::PartnerFault> sentArticlesFault(const std::string& path, table::WorkArea& art) {
  return partnerTableFault(path, [&](table::WorkArea* im, std::optional<util::PartnerFault>& fault) {
    const std::vector<table::FieldDef> defs = art.structure();
    const int n = std::min(art.fieldCount(), im->fieldCount());
    for (im->goTop(); !fault && !im->eof(); im->skip(1)) {
      const size_t line = im->recNo();
      const std::string code = im->fieldGet(1).stringOr("");
      if (!util::cleanCode(code) || rt::isEmpty(im->fieldGet(1))) {
        fault = util::PartnerFault{line, (hu() ? "hibás árukód: " : "bad article code: ") + util::visibleText(code)};
        break;
      }
      for (int f = 1; f <= n && !fault; ++f) {
        const table::FieldDef& d = defs[static_cast<size_t>(f - 1)];
        if (d.type != im->fieldDef(f).type) continue;  // not taken over
        const Value v = im->fieldGet(f);
        if (std::string w = util::fieldMisfit(v, d); !w.empty()) fault = util::PartnerFault{line, d.name + ": " + w};
      }
      for (const char* p : {"AAR1", "AAR2", "AAR3", "AAR4", "AELSZAR"})
        if (!fault && im->fieldPos(p) > 0 && im->fieldGet(p).isNumeric() && im->fieldGet(p).asNumber() < 0)
          fault = util::PartnerFault{line, std::string(p) + (hu() ? ": negatív ár" : ": negative price")};
    }
  });
}


// The year a voucher file's name begins with.
int yearOf(const std::string& name) {
  const int yy = (name[0] - '0') * 10 + (name.size() > 1 && std::isdigit(static_cast<unsigned char>(name[1])) ? name[1] - '0' : 0);
  return yy >= 90 ? 1900 + yy : 2000 + yy;
}

// The voucher number completed with its century to the local width.
std::string withCentury(const std::string& number, size_t width) {
  if (number.size() >= width) return number;
  return (number.starts_with("99") ? "19" : "20") + number;
}

// The changed-price list: one article code per line.
void noteChangedPrice(const std::string& code) {
  const std::string listed = util::callIfExists("ARVALTFILE").stringOr("");
  if (listed.empty()) return;
  const std::string path = rt::resolveTaskPath(listed);
  // A link planted in its place would carry the partner's codes into whatever it names.
  std::string error;
  if (!rt::appendToFile(path, code + "\r\n", &error)) say(error);
}

}  // namespace

std::vector<std::string> waitingFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string n = e.path().filename().string();
    const std::string u = rt::upper(n);
    // A link planted in the folder would bring in, and then erase, a file from elsewhere.
    if (e.is_symlink() || !e.is_regular_file() || !u.ends_with(".DBF") || u == "K_AGTOR.DBF" || !std::isdigit(static_cast<unsigned char>(n[0]))) continue;
    names.push_back(n);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return yearOf(a) != yearOf(b) ? yearOf(a) < yearOf(b) : rt::upper(a) < rt::upper(b);
  });
  return names;
}

FileImport FORGFELD(const std::string& file, int* skipped) {
  VAB_PROC("FORGFELD");
  auto& areas = table::workAreas();
  const Value forg = rt::publics::get("forg");
  Value forgArea;
  if (!DBSELECT(forg, Value(false), Value(1), Value(), &forgArea)) return FileImport::Unopenable;
  table::WorkArea* mv = areas.area(static_cast<int>(forgArea.numberOr(0)));
  const size_t width = static_cast<size_t>(mv->fieldDef(9).len);
  const std::string name = file.substr(0, file.find('.'));
  // A voucher is posted once: its number is found in the voucher index.
  for (const std::string& number : {name, withCentury(std::string(rt::alltrim(name)), width)}) {
    mv->setOrder(5);
    const bool found = mv->seek(Value(rt::padr(number, width)), false);
    mv->setOrder(1);
    if (found) {
      say("Feldolgozott bizonylat !|A feldolgozás nem ismételhető !", {.title = Value(number)});
      return FileImport::AlreadyPosted;
    }
  }
  if (const auto fault = forwardedFileFault(forwardFolder() + "/" + file, *mv)) {
    say(util::partnerFileMessage(file, *fault));
    areas.select(mv->number());
    return FileImport::Failed;
  }
  DBSELECT(rt::publics::get("agtor"), Value(false), Value(1));
  double code = markerNumber("BEFORG.TXT");
  if (code <= 0) code = 3;
  int received = 0;
  try {
    util::QuietErrors quiet;
    received = areas.use({forwardFolder() + "/" + file, "FORGW", false, false, {}});
  } catch (const rt::RuntimeError&) {
    received = 0;
  }
  if (received == 0) return FileImport::Unopenable;
  table::WorkArea* in = areas.area(received);
  const size_t inWidth = in->fieldCount() >= 9 ? static_cast<size_t>(in->fieldDef(9).len) : width;
  // The received voucher is one unit: all its lines numbered, written and posted, or none.
  MovementUnit unit;
  unit.kind = "ATADFELD";
  for (in->goTop(); !in->eof(); in->skip(1)) {
    if (rt::isEmpty(in->fieldGet(1))) continue;
    std::vector<Value> line;
    for (int f = 1; f <= in->fieldCount() && f <= mv->fieldCount(); ++f) line.push_back(in->fieldGet(f));
    // A record that is no movement line (no article, no quantity) is passed over and counted.
    if (line.size() < 9 || rt::isEmpty(line[5]) || !line[6].isNumeric() || line[6].asNumber() <= 0) {
      if (skipped) ++*skipped;
      continue;
    }
    line[3] = getAt(4);
    line[2] = Value(0);
    if (line.size() >= 10) line[9] = rt::isEmpty(getAt(10)) ? Value(0) : getAt(10);
    line[1] = Value::number(code);
    line[4] = getAt(5);
    line[0] = Value();
    const std::string received9(rt::alltrim(line[8].stringOr("")));
    if (inWidth < width) line[8] = Value(withCentury(received9, width));
    else if (inWidth > width) line[8] = Value(received9.size() > 2 ? received9.substr(2) : received9);
    MovementOp op;
    op.values = Value::array(std::move(line));
    unit.ops.push_back(std::move(op));
  }
  areas.close(received);
  areas.select(mv->number());
  if (unit.ops.empty()) return FileImport::Posted;
  // Nothing of the voucher stays half posted: a line refused takes the others back, the file waits.
  if (writeMovementUnit(unit) != MovementOutcome::Written) return FileImport::Failed;
  return FileImport::Posted;
}

void ATADFELD() {
  VAB_PROC("ATADFELD");
  const Value forg = rt::publics::get("forg"), tphely = rt::publics::get("tphely");
  const std::string own = std::string(rt::alltrim(rt::publics::get("cTphKod").stringOr("")));
  const Value home = own.empty() ? Value() : Value::number(rt::val(own).value);
  const bool priceUpdate = !FILEPATH("ARUPDATE.TXT").empty();
  const Value titles = TableDesc::isDescriptor(forg) ? TableDesc(forg).array().at(2) : Value();
  const size_t count = titles.isArray() ? titles.asArray()->size() : 14;
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(count)));
  const std::string folder = forwardFolder();
  if (rt::functionExists("FBEMASOL") && !call("FBEMASOL", {Value(true)}).logicalOr(false)) return;
  if (!DBSELECT(forg, Value(false), Value(1))) return;
  // The form shows field 10 as the sending warehouse, in this task's view of the descriptor.
  std::optional<DescView> view;
  if (titles.isArray() && titles.asArray()->size() >= 10) {
    view.emplace(forg);
    view->fieldTitles().at(10) = Value("Kiadó raktár");
  }
  const Value formDesc = view ? view->value() : forg;
  const int siteOrder = tphely.isArray() && tphely.asArray()->size() > 4 ? 2 : 1;
  const auto spec = [](int f, Value valid, Value expl, Value def) {
    return arr({Value(f), Value(), std::move(valid), Value(), std::move(expl), std::move(def)});
  };
  const Value fields = arr({spec(5, block([] {
                                   const Value d = typed();
                                   return Value(util::logicalIfExists("DATELL1", {d}, true) && openPeriod(d));
                                 }, "{||DATELL1(GETVAR()).and.NAPDELL(GETVAR())}"),
                                 Value(), Value(rt::clock::today())),
                            spec(10, block([tphely] {
                                   const bool ok = call("KODELLEDIT", {tphely, Value(false), Value(true), Value(true)}).logicalOr(false);
                                   if (ok) setAt(10, typed());
                                   return Value(ok);
                                 }, "{||KODELLEDIT(tphely,.F.,.T.,.T.)}"),
                                 arr({tphely, Value(2)}), Value()),
                            spec(4, block([tphely, siteOrder] {
                                   if (!call("KODELLEDIT", {tphely, Value(true), Value(false), Value(true), Value(siteOrder)}).logicalOr(false))
                                     return Value(false);
                                   return Value(typed().numberOr(0) != getAt(10).numberOr(0));
                                 }, "{||KODELLEDIT(tphely,.T.,.F.,.T.,nOrd).and.GETVAR()#aGet[10]}"),
                                 arr({tphely, Value(2)}), home)});
  call("AGETGEN", {formDesc, fields, Value(1), Value(1)});
  const int key = static_cast<int>(call("AGETINP", {formDesc, arr({Value(2), Value(5), Value(10), Value(72), Value(), Value(true), Value(3), Value(1)}),
                                                    Value("Raktárközi árumozgás feldolgozása"), fields, Value(1), Value(), Value(true)})
                                       .numberOr(27));
  if (key == 3) {
    const auto files = waitingFiles(folder);
    if (files.empty()) {
      say("Nincs feldolgozásra váró beszállító állomány !");
    } else {
      std::vector<std::string> left;
      int skipped = 0;
      for (const std::string& f : files) {
        const FileImport r = FORGFELD(f, &skipped);
        if (r == FileImport::Posted) {
          std::error_code ec;
          fs::remove(fs::path(folder) / f, ec);
        } else {
          left.push_back(f);
        }
      }
      std::string report;
      if (!left.empty()) {
        report = "A TOVABBIT mappában maradt, nem könyvelt állomány:";
        for (const auto& f : left) report += "|" + f;
      }
      if (skipped > 0) report += std::string(report.empty() ? "" : "|") + "Hibás, kihagyott tétel: " + std::to_string(skipped);
      if (!report.empty()) say(report);
    }
    const fs::path articles = fs::path(folder) / "K_AGTOR.DBF";
    if (fs::exists(articles) &&
        yes(call("RMESSAGEBOX", {Value(), Value(), Value("A küldött cikktörzs adatokat is feldolgozza ?"), Value(), Value("IN")}))) {
      bool& hide = rt::currentTask().settings.deleted;
      const bool was = hide;
      hide = false;
      auto& areas = table::workAreas();
      const Value agtor = rt::publics::get("agtor");
      Value artArea;
      int imported = 0;
      std::vector<std::string> added, repriced;
      if (DBSELECT(agtor, Value(false), Value(1), Value(), &artArea)) {
        table::WorkArea* art = areas.area(static_cast<int>(artArea.numberOr(0)));
        if (const auto fault = sentArticlesFault(articles.string(), *art)) {
          say(util::partnerFileMessage("K_AGTOR.DBF", *fault));
        } else {
          try {
            util::QuietErrors quiet;
            imported = areas.use({articles.string(), "IMPORT", false, false, {}});
          } catch (const rt::RuntimeError&) {
            imported = 0;
          }
        }
        if (imported) {
          table::WorkArea* im = areas.area(imported);
          const int fields = std::min(art->fieldCount(), im->fieldCount());
          util::callIfExists("MOZIZ", {Value("E"), Value("Árutörzs frissítése"), Value(imported)});
          int n = 0;
          for (im->goTop(); !im->eof(); im->skip(1)) {
            const Value codeV = im->fieldGet(1);
            const bool gone = im->deleted();
            const std::string code(rt::alltrim(codeV.stringOr("")));
            areas.select(art->number());
            if (!art->seek(codeV, false)) {
              if (DB_IO(agtor, DBIO_APPEND)) {
                for (int f = 1; f <= fields; ++f) {
                  const Value v = im->fieldGet(f);
                  const char t = art->fieldDef(f).type;
                  if ((t == 'N' && v.isNumeric()) || ((t == 'C' || t == 'M') && v.isString()) || (t == 'D' && v.isDate()) || (t == 'L' && v.isLogical()))
                    art->fieldPut(f, v);
                }
                if (gone) art->deleteRecord();
                DB_IO(agtor, DBIO_COMMIT);
                DB_IO(agtor, DBIO_UNLOCK);
                added.push_back(code);
              }
            } else {
              if (priceUpdate && DB_IO(agtor, DBIO_RLOCK)) {
                bool changed = false;
                for (const char* p : {"AAR1", "AAR2", "AAR3", "AAR4"}) {
                  if (art->fieldPos(p) == 0 || im->fieldPos(p) == 0) continue;
                  if (art->fieldGet(p).numberOr(0) != im->fieldGet(p).numberOr(0)) changed = true;
                  art->fieldPut(p, im->fieldGet(p));
                }
                DB_IO(agtor, DBIO_COMMIT);
                DB_IO(agtor, DBIO_UNLOCK);
                if (changed) repriced.push_back(code);
              }
              if (art->deleted() != gone && DB_IO(agtor, DBIO_RLOCK)) {
                if (gone) art->deleteRecord();
                else art->recall();
                DB_IO(agtor, DBIO_COMMIT);
                DB_IO(agtor, DBIO_UNLOCK);
              }
            }
            util::callIfExists("MOZIZ", {Value::number(++n)});
            areas.select(imported);
          }
          areas.close(imported);
          std::error_code ec;
          fs::remove(articles, ec);
          util::callIfExists("MOZIZ", {Value("U")});
        }
      }
      hide = was;
      for (const auto& c : added) noteChangedPrice(c);
      for (const auto& c : repriced) noteChangedPrice(c);
      if (!added.empty() || !repriced.empty()) {
        std::string text = "Új cikk: " + std::to_string(added.size()) + ", felülírt eladási ár: " + std::to_string(repriced.size());
        for (const auto& c : added) text += "|+ " + c;
        for (const auto& c : repriced) text += "|* " + c;
        say(text);
      }
    }
  }
  call("AGETMEGJR");
  call("ABLAKZAR");
}

VAB_REGISTER(stock_movement_import) {
  rt::registerEntryPoint("ATADFELD", [](Args) { ATADFELD(); return Value(); }, 0, 0);
  rt::registerFunction("FORGFELD", [](Args a) { FORGFELD(a[1].stringOr("")); return Value(); }, 0, 1);
}

}  // namespace vab::stock
