// A new document's lines: a per-workstation work table with the line table's structure, in
// which the clerk enters them and from which the save copies them into the shared line table.
// The open order lines the header collected are offered first in a marking list; the marked
// ones become the first lines, limited by stock and, where lines carry a warehouse, spread over
// the warehouses and lots holding the article.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "master/partners/country.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/helpers/work_files.h"
#include "sales/invoices/doc_state.h"
#include "sales/invoices/totals.h"
#include "sales/lines/editor_setup.h"
#include "sales/lines/header_checks.h"
#include "sales/lines/line_helpers.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/environment.h"

namespace vab::sales::lines {

using rt::Value;

namespace {

using rt::at;
void put(const Value& array, size_t n, const Value& v) {
  if (array.isArray() && array.asArray()->size() >= n) array.asArray()->items[n - 1] = v;
}
bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

using lookup::common::blockArgs;
using util::pick3;

double valOf(const Value& v) { return v.isNumeric() ? v.asNumber() : rt::val(v.stringOr("")).value; }

bool sameCode(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isString() && b.isString()) return rt::rtrim(a.asString()) == rt::rtrim(b.asString());
  return false;
}

bool marked(const Value& row) {
  const Value flag = row.isArray() && !row.asArray()->items.empty() ? row.asArray()->items.back() : Value();
  return flag.isLogical() ? flag.asLogical() : !isEmptyArg(flag);
}

// A heading of a descriptor: its field's short heading (element 3), else its title (2).
Value heading(const char* desc, size_t n) {
  const Value d = rt::publics::get(desc);
  const Value shortOne = at(at(d, 3), n);
  return isEmptyArg(shortOne) ? at(at(d, 2), n) : shortOne;
}

}  // namespace

bool LineEditor::makeWorkTable() {
  auto& areas = table::workAreas();
  const Value lineDesc = util::varValue("DB_TFile");
  if (!TableDesc::isDescriptor(lineDesc)) return false;
  table::WorkArea* lw = areas.area(nSzlaTetFile);
  if (!lw) return false;
  const auto structure = lw->structure();
  const std::string name = SZWNEVGEN(TableDesc(lineDesc).file(), false);
  if (name.empty()) return false;
  // The work descriptor: its own head and first index named after the work file, the titles
  // and short headings shared with the line table's.
  const auto& src = lineDesc.asArray()->items;
  std::vector<Value> top;
  top.push_back(Value::array(src[0].asArray()->items));
  top[0].asArray()->items[0] = Value(name);
  top.push_back(src.size() >= 2 ? src[1] : Value::array());
  top.push_back(src.size() >= 3 ? src[2] : Value::array());
  if (src.size() >= 4 && src[3].isArray()) {
    top.push_back(Value::array(src[3].asArray()->items));
    top[3].asArray()->items[0] = Value(name);
  }
  savedLineDesc = lineDesc;
  lineTableArea = nSzlaTetFile;
  const Value work = Value::array(std::move(top));
  rt::assignVar("DB_TFile", work);
  // Stale files of an earlier run at this workstation go first.
  namespace fs = std::filesystem;
  const std::string base = rt::resolveTaskPath(name);
  std::error_code ec;
  for (const char* ext : {".DBF", ".DBT", ".NTX", ".CDX", ".FPT"}) fs::remove(base + ext, ec);
  try {
    table::createTable(base + ".DBF", structure, lw->engine());
  } catch (const rt::RuntimeError&) {
    return false;
  }
  // On a station whose tables are on a database server a table name of the data directory is
  // the server's: the work table, a file of the station beside its claimed letter, is opened here
  // by its path with its first order, and DBSELECT finds it open.
  if (onServer(realPath(name + ".DBF"))) {
    const TableDesc wd(work);
    table::OpenSpec spec;
    spec.file = base + ".DBF";
    spec.alias = wd.alias();
    spec.engine = lw->engine();
    const int opened = areas.use(spec, 0);
    if (opened == 0) return false;
    if (wd.indexCount() > 0) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = (fs::path(base).parent_path() / wd.index(1).name).string() + lw->indexExtension();
      ic.keyText = wd.index(1).key;
      ic.unique = wd.index(1).unique;
      areas.area(opened)->createIndex(ic);
      areas.area(opened)->setOrder(1);
    }
  }
  Value area;
  if (!DBSELECT(work, Value(false), Value(1), Value(), &area)) return false;
  setLineFile(static_cast<int>(area.numberOr(0)));
  SZTFILENR(Value(nSzlaTetFile));
  table::WorkArea* w = areas.area(nSzlaTetFile);
  w->clearRelations();
  if (articleArea > 0) w->addRelation(articleArea, "CIKKSZAM");
  return true;
}

bool LineEditor::appendWorkLine() {
  if (!DB_IO(util::varValue("DB_TFile"), DBIO_APPEND)) return false;
  if (lineCounter == 0) firstLine = static_cast<int>(table::workAreas().area(nSzlaTetFile)->recNo());
  return true;
}

void LineEditor::fillLine(table::WorkArea& w, const Value& article, double quantity, const Value& price,
                          const Value& discount) {
  w.fieldPut(1, args_.nSzlSzam);
  w.fieldPut(2, Value(++lineCounter));
  w.fieldPut(3, article);
  w.fieldPut(4, Value::number(quantity));
  w.fieldPut(5, price.isNumeric() ? price : Value::number(valOf(price)));
  w.fieldPut(6, discount.isNumeric() ? discount : Value::number(valOf(discount)));
}

void LineEditor::setLineVat(table::WorkArea& w) {
  if (nSzTAfaPos <= 0) return;
  auto& areas = table::workAreas();
  const Value article = w.fieldGet(3);
  Value code = lookup::KODKIF(rt::publics::get("agtor"), article, Value(6), Value(false));
  if (!isEmptyArg(nSzorzo)) {
    if (!partners::BELFOLDI(Value(4), at(util::varValue("aFejGet"), 6))) code = Value(" 0");
    if (nAFAE > 0) code = lookup::KODKIF(rt::publics::get("agtor"), article, Value(nAFAE), Value(false));
  }
  areas.select(nSzlaTetFile);
  if (rt::functionExists("AFAELL2006")) code = rt::callFunction("AFAELL2006", {code});
  areas.select(nSzlaTetFile);
  w.fieldPut(nSzTAfaPos, code);
}

void LineEditor::addToTotals() {
  auto& areas = table::workAreas();
  areas.select(nSzlaTetFile);
  const double net = prices::NETAR();
  areas.select(nSzlaTetFile);
  const double vat = rt::val(prices::BRUTTOSZAM(0, false)).value;
  areas.select(nSzlaTetFile);
  rt::assignVar("OsszFt", Value::number(rt::money::add(util::varValue("OsszFt").numberOr(0), net)));
  rt::assignVar("OsszAfa", Value::number(rt::money::add(util::varValue("OsszAfa").numberOr(0), vat)));
}

void LineEditor::combinedIntake() {
  auto& areas = table::workAreas();
  const Value rows = docState().aRendTet;
  auto& items = rows.asArray()->items;
  const Value desc = util::varValue("DB_TFile");
  const size_t rowLength = items.empty() || !items[0].isArray() ? 11 : items[0].asArray()->size();
  const Value colours = Value::array({Value("{|x|if(TColor(" + std::to_string(rowLength) + "),{7,8},{15,8})}")});
  std::vector<Value> lots;
  if (nRaktPos > 0) {
    bool said = false;
    for (const Value& row : items) {
      Value list;
      if (rt::functionExists("RAKKESZLGY")) {
        list = rt::callFunction("RAKKESZLGY", {at(row, 2), Value(0)});
      } else if (!said) {
        util::callOrSay("RAKKESZLGY", {}, pick3("A készlet raktárhelyenkénti gyűjtése", "Der Bestand je Lagerplatz", "Stock by warehouse place"));
        said = true;
      }
      areas.select(nSzlaTetFile);
      lots.push_back(list.isArray() ? list : Value::array());
    }
  }
  const Value aRakKeszl = Value::array(lots);
  std::string help = util::callIfExists("WMG", {Value("K+T")}).stringOr("");
  if (nRaktPos > 0) {
    SETKEY_R(-2, blockArgs([aRakKeszl](rt::Args a) {
      return util::callOrSay("TSZJELOL", {a[1], aRakKeszl}, pick3("A raktárhely választás", "Die Lagerplatzwahl", "The warehouse place choice"));
    }, "{|aSor,bObj|TSzJelol(aSor,aRakKeszl)}"));
    help += ",F3:Raktárhely választás";
  }
  help += ",F7:Mindet kijelöli";
  const Value window = Value::array({Value(1), Value(0), Value(23), Value(79), util::callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
  const Value headings = Value::array({heading("rendfej", 2), heading("rendtet", 3), heading("agtor", 2), heading("rendtet", 4),
                                       Value(pick3("Hiányzó", "Fehlend", "Missing")), Value(pick3("Készlet", "Bestand", "Stocks")),
                                       heading("rendtet", 5), heading("rendtet", 6), heading("rendfej", 8), heading("rendtet", 2)});
  const Value title = at(at(rt::publics::get("rendtet"), 1), 2);
  for (;;) {
    util::callIfExists("BVALASZT", {window, Value::array({title, Value(help)}), rows, headings, Value(true), colours});
    areas.select(nSzlaTetFile);
    if (std::any_of(items.begin(), items.end(), marked)) break;
    const std::string answer =
        util::callIfExists("RMESSAGEBOX", {Value(), Value(),
                                           Value(pick3("Nincs kijelölt rendelés !|Visszatér a kijelöléshez ?",
                                                       "Keine markierte Bestellung !|Zurück zu Markierung ?",
                                                       "No marked orders !|Return to marking ?")),
                                           Value(), Value("IN")})
            .stringOr("");
    areas.select(nSzlaTetFile);
    if (answer.empty() || std::string("IYJ").find(answer[0]) == std::string::npos) break;
  }

  table::WorkArea* w = areas.area(nSzlaTetFile);
  for (size_t i = 0; i < items.size(); ++i) {
    const Value row = items[i];
    if (!marked(row) || !(takeOver || valOf(at(row, 6)) > 0)) {
      put(row, 1, Value(0));
      continue;
    }
    if (!appendWorkLine()) continue;
    const double taken = std::min(valOf(at(row, 5)), valOf(at(row, 6)));
    put(row, 5, Value(rt::str(taken, 10, quantityDecimals)));
    if (nRaktPos <= 0) {
      fillLine(*w, at(row, 2), taken, at(row, 7), at(row, 8));
    } else {
      // Rows of one article share the lot list of its first row.
      size_t first = i;
      for (size_t j = 0; j < items.size(); ++j)
        if (sameCode(at(items[j], 2), at(row, 2))) {
          first = j;
          break;
        }
      const Value list = lots[first];
      double left = taken;
      for (size_t l = 0; l < list.asArray()->size() && left > 0; ++l) {
        const Value lot = list.asArray()->items[l];
        const double remaining = valOf(at(lot, 3));
        if (remaining <= 0) continue;
        const double q = std::min(left, remaining);
        fillLine(*w, at(row, 2), q, at(row, 7), at(row, 8));
        w->fieldPut(nRaktPos, at(lot, 2));
        left = rt::money::sub(left, q);
        put(lot, 3, Value::number(rt::money::sub(remaining, q)));
        if (left > 0) {
          setLineVat(*w);
          SZLATETSAV(row, Value(lineCounter));
          addToTotals();
          DB_IO(desc, DBIO_UNLOCK);
          if (!appendWorkLine()) break;
        }
      }
    }
    setLineVat(*w);
    SZLATETSAV(row, Value(lineCounter));
    for (size_t j = i + 1; j < items.size(); ++j)
      if (sameCode(at(items[j], 2), at(row, 2))) put(items[j], 6, Value(rt::str(rt::money::sub(valOf(at(items[j], 6)), taken), 10, quantityDecimals)));
    addToTotals();
    DB_IO(desc, DBIO_UNLOCK);
  }
}

void LineEditor::singleIntake() {
  auto& areas = table::workAreas();
  const Value rows = docState().aRendTet;
  auto& items = rows.asArray()->items;
  const Value desc = util::varValue("DB_TFile");
  const bool codeFirst = CIKKSOR();
  const Value codeHeading = heading("rendtet", 3);
  const Value nameHeading = heading("agtor", 2);
  const Value headings = Value::array({codeFirst ? codeHeading : nameHeading, heading("rendtet", 4),
                                       Value(pick3("Hiányzó", "Fehlend", "Missing")), Value(pick3("Készlet", "Bestand", "Stocks")),
                                       heading("rendtet", 5), heading("rendtet", 6), codeFirst ? nameHeading : codeHeading,
                                       heading("rendtet", 2)});
  const std::string help = util::callIfExists("WMG", {Value("K+T")}).stringOr("") + ",F7:" + pick3("Mindet kijelöli", "Alle markieren", "Mark all");
  const size_t rowLength = items.empty() || !items[0].isArray() ? 9 : items[0].asArray()->size();
  const Value colours = Value::array({Value("{|x|if(TColor(" + std::to_string(rowLength) + "),{7,8},{15,8})}")});
  const Value window = Value::array({Value(1), Value(0), Value(23), Value(79), util::callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
  const Value title = at(at(rt::publics::get("rendtet"), 1), 2);
  util::callIfExists("BVALASZT", {window, Value::array({title, Value(help)}), rows, headings, Value(true), colours});
  areas.select(nSzlaTetFile);
  const bool escaped = util::callIfExists("LASTKEY").numberOr(0) == 27;
  if (!escaped) {
    table::WorkArea* w = areas.area(nSzlaTetFile);
    auto codeOf = [codeFirst](const Value& row) { return codeFirst ? at(row, 1) : at(row, 7); };
    for (size_t i = 0; i < items.size(); ++i) {
      const Value original = items[i];
      const Value row = Value::array(original.asArray()->items);  // the quantities below change the copy only
      if (!marked(row) || !(takeOver || valOf(at(row, 4)) > 0)) continue;
      const Value article = codeOf(row);
      if (nRaktPos <= 0) {
        if (appendWorkLine()) {
          const double q = takeOver ? valOf(at(row, 3)) : std::min(valOf(at(row, 3)), valOf(at(row, 4)));
          fillLine(*w, article, q, at(row, 5), at(row, 6));
          setLineVat(*w);
          addToTotals();
          DB_IO(desc, DBIO_UNLOCK);
        }
      } else {
        const Value stores = SZKESZLR(article);
        areas.select(nSzlaTetFile);
        for (const Value& store : stores.asArray()->items) {
          if (!appendWorkLine()) continue;
          const double q = std::min(valOf(at(row, 3)), valOf(at(store, 2)));
          fillLine(*w, article, q, at(row, 5), at(row, 6));
          setLineVat(*w);
          put(row, 3, Value(rt::str(valOf(at(row, 3)) - q, 10, quantityDecimals)));
          w->fieldPut(nRaktPos, at(store, 1));
          addToTotals();
          DB_IO(desc, DBIO_UNLOCK);
        }
      }
      const double used = std::min(valOf(at(original, 3)), valOf(at(original, 4)));
      for (size_t j = i + 1; j < items.size(); ++j)
        if (sameCode(codeOf(items[j]), article)) put(items[j], 4, Value(rt::str(valOf(at(items[j], 4)) - used, 10, quantityDecimals)));
    }
  }
  if (firstLine > 0) {
    table::WorkArea* w = areas.area(nSzlaTetFile);
    DB_IO(desc, DBIO_UNLOCK);
    DB_IO(desc, DBIO_COMMIT);
    w->goTo(static_cast<uint32_t>(firstLine));
    const Value number = w->fieldGet(1);
    TotalsCall net;
    net.number = number;
    net.net = true;
    const double ft = SZLAOSSZ(net);
    areas.select(nSzlaTetFile);
    TotalsCall gross;
    gross.number = number;
    const double all = SZLAOSSZ(gross);
    areas.select(nSzlaTetFile);
    rt::assignVar("OsszFt", Value::number(ft));
    rt::assignVar("OsszAfa", Value::number(all - ft));
    w->goTo(static_cast<uint32_t>(firstLine));
  }
}

void LineEditor::takeOverOrders() {
  auto& areas = table::workAreas();
  const Value rows = docState().aRendTet;
  if (rows.isArray() && !rows.asArray()->items.empty()) {
    const Value oldF7 = SETKEY_R(-6, blockArgs([rows](rt::Args a) {
      return util::callOrSay("MINDJELOL", {rows, a[2]}, pick3("Mindet kijelöli", "Alle markieren", "Mark all"));
    }, "{|aSor,bObj|MindJelol(aRendTet,bObj)}"));
    if (OSSZREND()) combinedIntake();
    else singleIntake();
    SETKEY_R(-6, oldF7);
  }
  areas.select(nSzlaTetFile);
  // Nothing taken over: one empty line numbered 1 to start with.
  if (lineCounter == 0) {
    const Value desc = util::varValue("DB_TFile");
    if (DB_IO(desc, DBIO_APPEND)) {
      table::WorkArea* w = areas.area(nSzlaTetFile);
      w->fieldPut(2, Value(1));
      w->fieldPut(1, args_.nSzlSzam);
      DB_IO(desc, DBIO_COMMIT);
      firstLine = static_cast<int>(w->recNo());
      DB_IO(desc, DBIO_UNLOCK);
    }
  }
}

}  // namespace vab::sales::lines
