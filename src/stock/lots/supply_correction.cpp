#include "stock/lots/supply_correction.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/access/journal_file.h"
#include "db/keys/keys.h"
#include "platform/print/printer_device.h"
#include "platform/rt/arrays.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/callstack.h"
#include "util/partner_files.h"
#include "util/value_text.h"

namespace vab::stock::lots {

using print::PrinterDevice;
using rt::Args;
using rt::Value;

namespace {

constexpr const char* kTable = "FORGJAV";
constexpr const char* kLog = "Bszdoku.prn";

using vab::say;

std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : DATATOSTR(v))); }

// The voucher-number order of a movement descriptor: its last index on FBIZSZAM alone (the
// non-unique one, over the lines with a voucher number); 0 when it has none.
int voucherOrder(const Value& desc) {
  const TableDesc d(desc);
  for (int n = d.indexCount(); n >= 1; --n)
    if (rt::upper(rt::alltrim(d.index(n).key)) == "FBIZSZAM" && !d.index(n).unique) return n;
  return 0;
}

std::string fileOf(const Value& desc) { return TableDesc(desc).file() + ".DBF"; }

// FORGJAV opened in its voucher order; its work area, 0 when it is missing, does not open, lacks
// a voucher field or is laid out otherwise than the movement table (named to the user). Its
// layout is read before the layer opens it, as the indexes are built from the movement table's.
int openCorrectionTable(const Value& forg, const Value& desc) {
  const std::string file = fileOf(desc);
  const std::string found = FILEPATH(file);
  if (found.empty()) {
    say("A " + file + " állomány nem található !|Nem történt változás.");
    return 0;
  }
  const std::string path = realPath(found);
  if (const std::string fault = util::dbfHeaderFault(path); !fault.empty()) {
    say("A " + file + " állomány nem olvasható: " + fault + "|Nem történt változás.");
    return 0;
  }
  std::vector<table::FieldDef> layout, wanted;
  {
    const int look = openTableFile(path, "FORGJNEZ", false);
    if (look == 0) return 0;
    layout = table::workAreas().area(look)->structure();
    table::workAreas().close(look);
  }
  for (const char* f : {"FCIKK", "FAR", "FBIZSZAM"}) {
    bool has = false;
    for (const auto& d : layout) has = has || rt::upper(d.name) == f;
    if (!has) {
      say("A " + file + " állományból hiányzik a(z) " + f + " mező !|Nem történt változás.");
      return 0;
    }
  }
  Value forgArea;
  if (!DBSELECT(forg, Value(false), Value(0), Value(), &forgArea)) return 0;
  wanted = table::workAreas().area(static_cast<int>(forgArea.numberOr(0)))->structure();
  // The lines go over field by field in place: every field both have is the same field.
  const size_t both = std::min(layout.size(), wanted.size());
  size_t voucherAt = 0;
  for (size_t f = 0; f < both; ++f) {
    if (rt::upper(layout[f].name) != rt::upper(wanted[f].name) || layout[f].type != wanted[f].type) {
      say("A " + file + " állomány " + std::to_string(f + 1) + ". mezője " + layout[f].name + ", nem " + wanted[f].name +
          " mint a " + fileOf(forg) + " állományban !|Nem történt változás.");
      return 0;
    }
    if (rt::upper(wanted[f].name) == "FBIZSZAM") voucherAt = f + 1;
  }
  const int order = voucherOrder(desc);
  if (order == 0 || voucherAt == 0) {
    say("A " + file + " állománynak nincs bizonylatszám szerinti indexe !|Nem történt változás.");
    return 0;
  }
  Value area;
  if (!DBSELECT(desc, Value(false), Value(order), Value(), &area)) return 0;
  return static_cast<int>(area.numberOr(0));
}

// A voucher's lines are appended hidden (deleted) and then shown one by one. The lines being
// shown are named in a journal first, so a copy stopped on the way is shown whole by the next
// run instead of standing half there, which no later run would complete.
constexpr const char* kJournalPrefix = "FKIMASOL-";
constexpr const char* kJournalTmp = "FKIMNEW";

bool isCopyJournal(const std::string& name) {
  return name.rfind(kJournalPrefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".JRN") == 0;
}

std::string journalPath() {
  return journal::dataDir() + "/" + kJournalPrefix + journal::stationPart() + "-" + std::to_string(rt::currentTask().id()) + ".JRN";
}

void showLines(table::WorkArea& to, const std::vector<uint32_t>& records) {
  const table::AreaScope here(to.number());
  for (const uint32_t r : records) {
    to.goTo(r);
    if (to.eof() || !to.deleted()) continue;
    to.recall();
    to.commit();
  }
}

std::vector<uint32_t> recordsIn(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()))) > 0;) text.append(buf, static_cast<size_t>(n));
  std::vector<uint32_t> out;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) break;  // the last line is whole or the journal is not ours
    const double v = rt::parseNumber(text.substr(from, end - from));
    if (v >= 1 && v <= 4294967295.0) out.push_back(static_cast<uint32_t>(v));
    from = end + 1;
  }
  return out;
}

// The copies that stopped runs left half shown, shown whole (the caller holds FORGJAV's lock).
void finishStoppedCopies(table::WorkArea& to) {
  for (const std::string& path : journal::journalsIn(journal::dataDir(), isCopyJournal, kJournalTmp)) {
    const int fd = journal::takeOrphan(path);
    if (fd < 0) continue;
    showLines(to, recordsIn(fd));
    ::unlink(path.c_str());
    ::close(fd);
  }
}

}  // namespace

Value correctionTableDescriptor() {
  const Value forg = rt::publics::get("forg");
  if (!TableDesc::isDescriptor(forg)) return Value();
  Value copy(rt::aclone(*forg.asArray()));
  const TableDesc d(copy);
  d.head().at(1) = Value(std::string(kTable));
  for (int n = 1; n <= d.indexCount(); ++n) {
    rt::Array& spec = d.indexArray(n);
    std::string name = spec.at(1).stringOr("");
    for (char& c : name)
      if (c == '_') c = 'J';
    spec.at(1) = Value(name);
  }
  return copy;
}

std::string correctionLogPath() { return rt::resolveTaskPath(kLog); }

int FKIMASOL() {
  VAB_PROC("FKIMASOL");
  CurrentAreaBack back;
  DeletedHidden hidden;
  const Value forg = rt::publics::get("forg");
  const Value desc = correctionTableDescriptor();
  if (desc.isNil()) {
    say("Az egyéb forgalom állomány nem érhető el !");
    return 0;
  }
  rt::PrivateScope scope;
  scope.declare("Forgjav", desc);
  const int target = openCorrectionTable(forg, desc);
  if (target == 0) return 0;
  const int order = voucherOrder(forg);
  Value srcArea;
  if (order == 0) {
    say("A " + fileOf(forg) + " állománynak nincs bizonylatszám szerinti indexe !|Nem történt változás.");
    return 0;
  }
  if (!DBSELECT(forg, Value(false), Value(order), Value(), &srcArea)) return 0;
  const int source = static_cast<int>(srcArea.numberOr(0));
  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* from = areas.area(source);
  table::WorkArea* to = areas.area(target);
  const int count = std::min(from->fieldCount(), to->fieldCount());
  const int voucherField = from->fieldPos("FBIZSZAM");

  areas.select(source);
  util::callIfExists("MOZIZ", {Value("E"), Value("Másolás")});
  int copied = 0;
  bool finished = false;
  from->goTop();
  while (!from->eof()) {
    const Value voucher = from->fieldGet(voucherField);
    if (rt::isEmpty(voucher)) {
      from->skip(1);
      continue;
    }
    // Under FORGJAV's file lock from the look to the last line: two stations never both copy a
    // voucher.
    if (!DB_IO(Value(target), DBIO_FLOCK)) break;
    if (!finished) {
      finishStoppedCopies(*to);
      finished = true;
    }
    const bool had = to->seek(voucher, false) && !to->eof();
    std::vector<uint32_t> added;
    bool failed = false;
    const std::string number = voucher.stringOr("");
    for (; !from->eof() && from->fieldGet(voucherField).stringOr("") == number; from->skip(1)) {
      if (had || failed) continue;
      std::vector<Value> line(static_cast<size_t>(count));
      for (int f = 1; f <= count; ++f) line[static_cast<size_t>(f - 1)] = from->fieldGet(f);
      areas.select(target);
      if (!DB_IO(Value(target), DBIO_APPEND)) {
        failed = true;
        areas.select(source);
        continue;
      }
      for (int f = 1; f <= count; ++f) to->fieldPut(f, line[static_cast<size_t>(f - 1)]);
      // Hidden until the whole voucher is in: a run stopped half way leaves no part of it.
      to->deleteRecord();
      to->commit();
      added.push_back(to->recNo());
      areas.select(source);
      util::callIfExists("MOZIZ", {Value(++copied)});
    }
    if (!failed && !added.empty()) {
      std::string names;
      for (const uint32_t r : added) names += std::to_string(r) + "\n";
      const std::string path = journalPath();
      const int fd = journal::placeJournal(journal::dataDir(), kJournalTmp, path, names);
      if (fd < 0) {
        failed = true;
      } else {
        showLines(*to, added);
        ::unlink(path.c_str());
        ::close(fd);
      }
    }
    if (failed) copied -= static_cast<int>(added.size());
    DB_IO(Value(target), DBIO_UNLOCK);
    if (failed) {
      say("A(z) " + trimmed(voucher) + " bizonylat nem másolható a " + fileOf(desc) + " állományba !");
      break;
    }
  }
  util::callIfExists("MOZIZ", {Value("U")});
  DB_IO(Value(target), DBIO_CLOSE);
  return copied;
}

int BSZATERT() {
  VAB_PROC("BSZATERT");
  CurrentAreaBack back;
  DeletedHidden hidden;
  const Value forg = rt::publics::get("forg");
  const Value desc = correctionTableDescriptor();
  if (desc.isNil()) {
    say("Az egyéb forgalom állomány nem érhető el !");
    return -1;
  }
  rt::PrivateScope scope;
  scope.declare("Forgjav", desc);
  const int moves = openCorrectionTable(forg, desc);
  if (moves == 0) return -1;
  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* m = areas.area(moves);
  const int fArticle = m->fieldPos("FCIKK"), fPrice = m->fieldPos("FAR"), fVoucher = m->fieldPos("FBIZSZAM");
  const size_t voucherWidth = static_cast<size_t>(m->fieldDef(fVoucher).len);

  Value headArea, itemArea, lotArea;
  if (!DBSELECT(rt::publics::get("bszfej"), Value(false), Value(1), Value(), &headArea)) return -1;
  if (!DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1), Value(), &itemArea)) return -1;
  const int heads = static_cast<int>(headArea.numberOr(0)), items = static_cast<int>(itemArea.numberOr(0));
  table::WorkArea* h = areas.area(heads);
  table::WorkArea* t = areas.area(items);
  // The lots of the items follow their price where lots are kept.
  const Value beszall = rt::publics::get("beszall");
  table::WorkArea* lots = nullptr;
  int lotsAt = 0;
  if (rt::publics::get("lEgzaktAr").logicalOr(false) && TableDesc::isDescriptor(beszall)) {
    if (!DBSELECT(beszall, Value(false), Value(2), Value(), &lotArea)) return -1;
    lotsAt = static_cast<int>(lotArea.numberOr(0));
    lots = areas.area(lotsAt);
  }
  const table::FieldDef priceDef = t->fieldDef(5);

  try {
    PrinterDevice::setPrintFile(correctionLogPath());
  } catch (const rt::RuntimeError&) {
    say("A " + std::string(kLog) + " napló nem írható: " + correctionLogPath() + "|Nem történt változás.");
    return -1;
  }
  // The log is the printer's output for the run; the screen gets it back on every way out.
  struct ToPrinter {
    std::string& device = rt::currentTask().settings.device;
    std::string was = device;
    ToPrinter() { device = "PRINTER"; }
    ~ToPrinter() {
      device = was;
      PrinterDevice::close();
    }
  } toPrinter;
  bool firstLine = true;
  const auto logLine = [&firstLine](const std::string& text) {
    if (!firstLine) PrinterDevice::devPos(PrinterDevice::prow() + 1, 0);
    firstLine = false;
    PrinterDevice::devOut(text);
  };

  areas.select(items);
  util::callIfExists("MOZIZ", {Value("E"), Value("Korrekció")});
  int counter = 0, corrected = 0, refused = 0;
  for (t->goTop(); !t->eof(); t->skip(1)) {
    util::callIfExists("MOZIZ", {Value(++counter)});
    const Value supply = t->fieldGet(1);
    if (!h->seek(supply, false) || h->eof()) continue;
    const std::string waybill = h->fieldGet(3).stringOr("");
    const size_t at = rt::upper(waybill).find(".DBF");
    if (at == std::string::npos) continue;
    const std::string voucher = rt::upper(rt::alltrim(waybill.substr(0, at)));
    if (voucher.empty() || voucher.size() > voucherWidth) continue;
    const std::string article(rt::rtrim(t->fieldGet(3).stringOr("")));
    // The voucher's own lines only: "123" takes nothing of "1234".
    double price = NAN;
    bool found = false;
    for (bool f = m->seek(Value(rt::padr(voucher, voucherWidth)), false); f && !m->eof(); m->skip(1)) {
      if (rt::upper(rt::alltrim(m->fieldGet(fVoucher).stringOr(""))) != voucher) break;
      if (std::string(rt::rtrim(m->fieldGet(fArticle).stringOr(""))) != article) continue;
      price = m->fieldGet(fPrice).numberOr(NAN);
      found = true;
      break;
    }
    if (!found) continue;
    const Value old = t->fieldGet(5);
    if (std::isfinite(price) && rt::money::same(old.numberOr(0), price)) continue;
    const std::string head = DATATOSTR(supply) + " " + DATATOSTR(t->fieldGet(2)) + " " + DATATOSTR(old) + " ->";
    const Value priceValue = Value::number(price, priceDef.dec);
    if (!std::isfinite(price) || price < 0 || !util::fieldMisfit(priceValue, priceDef).empty()) {
      logLine(head + " " + (std::isfinite(price) ? rt::transform(priceValue, "9999999.99") : std::string("?")) +
              " hibás ár, nem javítva");
      ++refused;
      continue;
    }
    // The item and its lots locked before either is written; the lots first, so a run stopped
    // between leaves the item at its old price and the next run writes both again.
    if (!DB_IO(Value(items), DBIO_RLOCK)) {
      logLine(head + " " + rt::transform(priceValue, "9999999.99") + " zárolt tétel, nem javítva");
      ++refused;
      continue;
    }
    std::vector<uint32_t> lotRecords;
    bool lotsHeld = true;
    if (lots) {
      const Value key = db::BSZT(supply, t->fieldGet(2));
      for (bool f = lots->seek(key, false); f && !lots->eof(); lots->skip(1)) {
        if (db::BSZT(lots->fieldGet(6), lots->fieldGet(7)).stringOr("") != key.stringOr("")) break;
        if (!DB_IO(Value(lotsAt), DBIO_RLOCK)) {
          lotsHeld = false;
          break;
        }
        lotRecords.push_back(lots->recNo());
      }
    }
    if (!lotsHeld) {
      if (lots) DB_IO(Value(lotsAt), DBIO_UNLOCK);
      DB_IO(Value(items), DBIO_UNLOCK);
      logLine(head + " " + rt::transform(priceValue, "9999999.99") + " zárolt beszerzési tétel, nem javítva");
      ++refused;
      continue;
    }
    const double rate = h->fieldGet(7).numberOr(0);
    const double lotPrice = rate != 0 ? rt::money::times(price, rate) : price;
    logLine(head + " " + rt::transform(priceValue, "9999999.99"));
    if (lots) areas.select(lotsAt);
    for (const uint32_t r : lotRecords) {
      lots->goTo(r);
      lots->fieldPut(8, Value::number(rt::roundHalfAway(lotPrice, lots->fieldDef(8).dec), lots->fieldDef(8).dec));
      lots->commit();
    }
    areas.select(items);
    t->fieldPut(5, priceValue);
    t->fieldPut(6, Value::number(price, t->fieldDef(6).dec));
    t->commit();
    if (lots) DB_IO(Value(lotsAt), DBIO_UNLOCK);
    DB_IO(Value(items), DBIO_UNLOCK);
    ++corrected;
  }
  logLine("Javított tételek száma: " + std::to_string(corrected) + (refused ? ", nem javítva: " + std::to_string(refused) : ""));
  logLine("A készlet értéke és az eladások beszerzési értéke a javított árakat a \"Készlet és nyilvántartási érték");
  logLine("regenerálás\" (Regen) lefutása után követi.");
  PrinterDevice::devPos(PrinterDevice::prow() + 1, 0);
  util::callIfExists("MOZIZ", {Value("U")});
  DB_IO(Value(moves), DBIO_CLOSE);
  return corrected;
}

VAB_REGISTER(stock_lots_supply_correction) {
  rt::registerEntryPoint("FKIMASOL", [](Args) { FKIMASOL(); return Value(); }, 0, 0);
  rt::registerEntryPoint("BSZATERT", [](Args) { BSZATERT(); return Value(); }, 0, 0);
}

}  // namespace vab::stock::lots
