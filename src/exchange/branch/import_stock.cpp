// Stock, machines, worksheets, lots, lot use, the receipt log and the stock-taking files of a
// branch merged at the head office.
#include "exchange/branch/import_stock.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "exchange/branch/import_cash.h"
#include "exchange/branch/import_masters.h"
#include "exchange/branch/merge_rules.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/entry_check.h"
#include "util/lock_wait.h"
#include "util/value_text.h"

namespace vab::branch {

using rt::Value;
namespace fs = std::filesystem;

namespace {

bool described(const char* name) { return TableDesc::isDescriptor(rt::publics::get(name)); }

using rt::text;

using vab::say;

}  // namespace

// ---- stock ---------------------------------------------------------------------------------------

void mergeStock(RecordContext& ctx) {
  table::WorkArea& c = ctx.central;
  table::WorkArea& r = ctx.received;
  const Value warehouse = r.fieldGet(1);
  if (ctx.frame.restricted && !util::logicalIfExists("RAKKELL", {warehouse}, false)) return;
  const Value article = r.fieldGet(2);
  Value stored = article;
  if (ctx.frame.lRazun) {
    stored = Value(RCIKKCSERE(text(article)));
    // This installation takes only the stock of the branch's own warehouse.
    if (warehouse.numberOr(0) != ctx.frame.nKirTelep) return;
  }
  ctx.key = db::RAKKULCS(warehouse, stored);
  ctx.receivedDeleted = r.deleted();
  ctx.copyCount = std::min(c.fieldCount(), r.fieldCount());
  const bool found = merge::seekFound(c, ctx.key);
  if (!found || appendedByStoppedRun(ctx.frame, c)) {
    merge::writeAsNew(ctx, found, [&] {
      merge::copyFields(c, r, 1, ctx.copyCount);
      if (merge::differs(stored, article)) c.fieldPut(2, stored);
    });
    return;
  }
  merge::lock(c);
  if (c.deleted() != ctx.receivedDeleted) {
    if (ctx.receivedDeleted) c.deleteRecord();
    else c.recall();
  } else if (!c.deleted()) {
    // Replaced, not added: the branch's own figures stand. A record deleted on both sides keeps
    // the figures it was deleted with, so the same archive again leaves the table as it was.
    merge::copyFields(c, r, 3, ctx.copyCount);
  }
  ++ctx.frame.nMasolt;
  merge::unlock(c);
}

// ---- machines and worksheets ------------------------------------------------------------------------

namespace {

// Rewrites positions `from` to the copy count when one of them differs.
void rewriteFrom(RecordContext& ctx, int from) {
  table::WorkArea& c = ctx.central;
  table::WorkArea& r = ctx.received;
  for (int i = from; i <= ctx.copyCount; ++i) {
    if (!merge::differs(c.fieldGet(i), r.fieldGet(i))) continue;
    merge::lock(c);
    merge::copyFields(c, r, from, ctx.copyCount);
    merge::unlock(c);
    return;
  }
}

// An existing record of "KIREND\": its deleted flag when it differs, else the rewrite.
void existingInKirend(RecordContext& ctx, int from) {
  if (ctx.central.deleted() != ctx.receivedDeleted) {
    merge::syncDeleted(ctx.central, ctx.receivedDeleted);
    return;
  }
  rewriteFrom(ctx, from);
}

void appendInKirend(RecordContext& ctx, bool found, int ownPos, const Value& own) {
  merge::writeAsNew(ctx, found, [&] {
    merge::copyFields(ctx.central, ctx.received, 1, ctx.copyCount);
    ctx.central.fieldPut(ownPos, own);
  });
}

Value machineCode(const ImportFrame& frame, const Value& code) {
  return Value(frame.cAzon + std::string(rt::rtrim(text(code))));
}

}  // namespace

void mergeMachine(RecordContext& ctx) {
  ctx.key = machineCode(ctx.frame, ctx.received.fieldGet(1));
  ctx.receivedDeleted = ctx.received.deleted();
  ctx.copyCount = std::min(ctx.central.fieldCount(), ctx.received.fieldCount());
  const bool found = merge::seekFound(ctx.central, ctx.key);
  if (!found || appendedByStoppedRun(ctx.frame, ctx.central)) return appendInKirend(ctx, found, 1, ctx.key);
  existingInKirend(ctx, 2);
}

void mergeWorksheet(RecordContext& ctx, const std::vector<std::string>& foreign) {
  ctx.key = ctx.received.fieldGet(1);
  ctx.receivedDeleted = ctx.received.deleted();
  ctx.copyCount = std::min(ctx.central.fieldCount(), ctx.received.fieldCount());
  const bool found = merge::seekFound(ctx.central, ctx.key);
  if (!found || appendedByStoppedRun(ctx.frame, ctx.central))
    return appendInKirend(ctx, found, 2, machineCode(ctx.frame, ctx.received.fieldGet(2)));
  // Worksheet numbers carry no branch id: one of another branch's machine is that branch's.
  const std::string number(rt::alltrim(DATATOSTR(ctx.key)));
  if (std::find(foreign.begin(), foreign.end(), number) != foreign.end()) return;
  existingInKirend(ctx, 3);
}

// ---- lots and lot use ---------------------------------------------------------------------------------

SerialRange lotSerialRange(const ImportFrame& frame, int serialWidth) {
  SerialRange r;
  r.multiplier = std::floor(std::pow(10.0, std::max(serialWidth, 1) - 1));
  r.offset = frame.nKirTelep * r.multiplier;
  return r;
}

SerialRange movementRange(const ImportFrame& frame) {
  auto off = frame.values.find("FORG.OFFSET");
  auto mult = frame.values.find("FORG.MULT");
  if (off != frame.values.end() && mult != frame.values.end())
    return SerialRange{off->second.numberOr(0), mult->second.numberOr(1)};
  // Without the movement section: the branch and the width of the central movement serial.
  int width = 6;
  if (described("FORG")) {
    if (table::WorkArea* c = merge::central("FORG")) width = c->fieldDef(1).len;
  }
  return movementSerialRange(frame, width, width, 0);
}

std::optional<std::string> lotUseDocument(const SerialRange& movements, const std::string& number, size_t width) {
  const double v = rt::val(number).value;
  if (v >= 10000000) return number;
  const auto stored = branchSerial(movements, v);
  if (!stored) return std::nullopt;
  const std::string t = rt::str(*stored, static_cast<int>(width), 0);
  if (t.find('*') != std::string::npos) return std::nullopt;
  return t;
}

namespace {

std::string lineKey(const Value& document, const Value& item) { return text(document) + rt::str(item.numberOr(0), 3, 0); }

}  // namespace

bool mergeLotUse(ImportFrame& frame, table::WorkArea& c, table::WorkArea& r, const SerialRange& lots,
                 const SerialRange& movements) {
  merge::progressOpen(frame, "Felhasználás adminisztráció másolása", r.lastRec());
  const size_t width = r.eof() ? 10 : text(r.fieldGet(1)).size();
  const int n = std::min(c.fieldCount(), r.fieldCount());
  while (!r.eof()) {
    const std::string receivedKey = lineKey(r.fieldGet(1), r.fieldGet(2));
    const std::string centralKey =
        lotUseDocument(movements, text(r.fieldGet(1)), width).value_or(text(r.fieldGet(1))) + rt::str(r.fieldGet(2).numberOr(0), 3, 0);
    std::vector<std::vector<Value>> rows;
    std::vector<uint32_t> records;
    while (!r.eof() && lineKey(r.fieldGet(1), r.fieldGet(2)) == receivedKey) {
      records.push_back(r.recNo());
      std::vector<Value> row;
      for (int i = 1; i <= r.fieldCount(); ++i) row.push_back(r.fieldGet(i));
      row.emplace_back(r.deleted());
      row[0] = Value(lotUseDocument(movements, text(row[0]), width).value_or(text(row[0])));
      if (row.size() > 3) row[2] = Value(branchSerial(lots, row[2].numberOr(0)).value_or(row[2].numberOr(0)), 0);
      rows.push_back(std::move(row));
      ++frame.nOlvas;
      r.skip(1);
    }
    const bool found = merge::seekFound(c, Value(centralKey));
    // Once past the line's central records every further one is appended.
    bool onLine = found;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::vector<Value>& row = rows[i];
      import_detail::beforeWrite("KGYKSZL", records[i]);
      onLine = onLine && !c.eof() && lineKey(c.fieldGet(1), c.fieldGet(2)) == centralKey;
      const bool existing = onLine;
      if (existing) merge::lock(c);
      else if (!merge::append(c)) return false;
      for (int i = 1; i <= n; ++i) c.fieldPut(i, row[static_cast<size_t>(i - 1)]);
      if (row.back().logicalOr(false)) c.deleteRecord();
      else if (existing && c.deleted() && appendedByStoppedRun(frame, c)) c.recall();
      merge::unlock(c);
      if (existing) c.skip(1);
    }
    if (!found) ++frame.nMasolt;
    KIVDBIR(Value(static_cast<long long>(frame.nOlvas)), Value(static_cast<long long>(frame.nMasolt)), Value("másolt"));
  }
  merge::progressClose();
  return true;
}

// ---- receipt log -------------------------------------------------------------------------------------

namespace {

// A receipt range value into a log field of its own type; nothing when it has none.
void putRange(table::WorkArea& log, int pos, const Value& v) {
  if (pos > log.fieldCount() || v.isNil()) return;
  const table::FieldDef f = log.fieldDef(pos);
  Value put = v;
  if (f.type == 'C' && v.isNumeric()) put = Value(std::string(rt::alltrim(DATATOSTR(v))));
  else if (f.type == 'N' && v.isString()) put = Value(rt::val(v.asString()).value, 0);
  if (f.type == 'N' && (!put.isNumeric() || !table::numberFits(put.asNumber(), f))) return;
  if (f.type == 'C' && !put.isString()) return;
  log.fieldPut(pos, put);
}

}  // namespace

bool writeReceiptLog(ImportFrame& frame, table::WorkArea& log) {
  // A stopped run of this archive appended its record already: that one is written again.
  bool again = false;
  if (frame.finishing) {
    log.goBottom();
    again = !log.eof() && appendedByStoppedRun(frame, log);
  }
  import_detail::beforeWrite("MFOGAD", 0);
  if (again) merge::lock(log);
  else if (!merge::append(log)) return false;
  import_detail::beforeWrite("MFOGAD", 1);
  const uint32_t serial = log.lastRec();
  log.fieldPut(1, Value(static_cast<long long>(serial)));
  putRange(log, 2, frame.receipt(kRowInvoices, 1));
  putRange(log, 3, frame.receipt(kRowInvoices, 2));
  putRange(log, 4, frame.receipt(kRowSupplies, 1));
  putRange(log, 5, frame.receipt(kRowSupplies, 2));
  putRange(log, 6, frame.receipt(kRowPartners, 1));
  putRange(log, 7, frame.receipt(kRowPartners, 2));
  putRange(log, 8, frame.receipt(kRowArticles, 1));
  putRange(log, 9, frame.receipt(kRowArticles, 2));
  putRange(log, 10, frame.receipt(kRowMovements, 1));
  putRange(log, 11, frame.receipt(kRowMovements, 2));
  // The sending branch is kept as its id.
  if (log.fieldCount() >= 12) log.fieldPut(12, log.fieldDef(12).type == 'C' ? Value(frame.cAzon) : Value(frame.nKirTelep));
  if (log.fieldCount() >= 13) log.fieldPut(13, Value(rt::clock::today()));
  putRange(log, 14, frame.receipt(kRowCash, 1));
  putRange(log, 15, frame.receipt(kRowCash, 2));
  // A record a stopped run appended may stand on disk as appended: hidden until filled.
  if (log.deleted()) log.recall();
  log.flushRecord();
  return true;
}

// ---- stock-taking files ------------------------------------------------------------------------------

namespace {

bool digitsOnly(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  return true;
}

// The digits of a received name PREFIX<digits>.DBF (any case), "" when it is not one.
std::string digitsOf(const std::string& name, const char* prefix) {
  const std::string up = rt::upper(name);
  if (!up.starts_with(prefix) || !up.ends_with(".DBF")) return {};
  const std::string digits = up.substr(3, up.size() - 7);
  return digitsOnly(digits) ? digits : std::string();
}

struct Stamp {
  bool exists = false;
  int64_t seconds = 0;
};

Stamp stampOf(const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return {};
  return {true, static_cast<int64_t>(st.st_mtim.tv_sec)};
}

bool copyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!rt::writeFileReplacing(to, bytes.str())) return false;
  // The copy keeps the received file's time, so that the next import compares alike.
  std::error_code ec;
  fs::last_write_time(to, fs::last_write_time(from, ec), ec);
  return true;
}

}  // namespace

bool copyStockTakingFiles(const ImportFrame& frame, std::vector<std::string>* notCopied) {
  std::vector<std::pair<std::string, std::string>> counts;  // received name, digits
  std::vector<std::string> companions;                      // received RAK names
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(frame.cFogadDir, ec)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || e.is_symlink()) continue;
    const std::string up = rt::upper(name);
    if (up.starts_with("LEL") && up.ends_with(".DBF")) counts.push_back({name, digitsOf(name, "LEL")});
    if (!digitsOf(name, "RAK").empty()) companions.push_back(name);
  }
  if (counts.size() <= 1) return true;
  bool ok = true;
  int64_t copies = 0;
  for (const auto& [name, digits] : counts) {
    if (digits.empty()) continue;
    // The branch digit goes into one character of the name.
    if (frame.nKirTelep < 0 || frame.nKirTelep > 9) {
      if (notCopied) notCopied->push_back(name);
      continue;
    }
    const std::string branch = std::to_string(frame.nKirTelep);
    const std::string local = rt::resolveTaskPath("LE" + branch + digits + ".DBF");
    const std::string received = frame.cFogadDir + name;
    const Stamp have = stampOf(local), got = stampOf(received);
    if (have.exists && have.seconds >= got.seconds) continue;
    // The companions first: the count file, with the received file's time, is the mark that
    // its pair was copied whole, so a run stopped between them copies both again.
    bool companionsCopied = true;
    for (const std::string& comp : companions) {
      if (digitsOf(comp, "RAK") != digits) continue;
      import_detail::beforeWrite("LELTAR", ++copies);
      if (!copyFile(frame.cFogadDir + comp, rt::resolveTaskPath("RA" + branch + digits + ".DBF"))) companionsCopied = false;
    }
    if (!companionsCopied) {
      ok = false;
      continue;
    }
    import_detail::beforeWrite("LELTAR", ++copies);
    if (!copyFile(received, local)) ok = false;
  }
  return ok;
}

// ---- the sections ---------------------------------------------------------------------------------------

namespace {

constexpr const char* kKirend = "KIREND\\";
constexpr const char* kForeignWorksheets = "MLAP.FOREIGN";

// The switch to the sub-folder "KIREND\" for the opens of a scope.
class KirendScope {
 public:
  KirendScope() { SETARCHIV(Value(kKirend), Value("_")); }
  ~KirendScope() { SETARCHIV(); }
  KirendScope(const KirendScope&) = delete;
  KirendScope& operator=(const KirendScope&) = delete;
};

// The descriptor of a machine or worksheet table: the installation's own when it describes the
// table, else one keyed on its first field (index order 1 on the machine or worksheet code).
bool kirendDescriptor(const char* name) {
  if (described(name)) return true;
  const std::string path = table::resolveFileName(rt::resolveTaskPath(std::string(kKirend) + name), ".DBF");
  std::string key;
  try {
    const int area = table::workAreas().use({path, std::string("KIRHEAD"), true, true, {}});
    if (area == 0) return false;
    key = table::workAreas().area(area)->fieldName(1);
    table::workAreas().close(area);
  } catch (const rt::RuntimeError&) {
    return false;
  }
  const char* title = std::string_view(name) == "GEP" ? "Gépek" : "Munkalapok";
  rt::publics::set(name, makeDescriptor({name, title, false, {}}, {}, {}, {IndexSpec{name, key}}));
  return true;
}

bool kirendApplies(ImportFrame& frame, const char* name) {
  return receivedExists(frame, name) && VANDBFILE(std::string(kKirend) + name) && kirendDescriptor(name);
}

// The file lock of a central table of "KIREND\", held from now on.
std::optional<Refusal> lockKirend(table::WorkArea& central, const char* name) {
  const bool locked = central.file().fileLocked() ||
                      util::waitForLock([&] { return central.flock(); }, {900, 100, false, Value(central.number()), DBIO_FLOCK});
  if (!locked)
    return Refusal{std::string(kKirend) + name + ".DBF", 0, {}, "Az állományt egy másik munkaállomás használja, semmi sem íródott."};
  return std::nullopt;
}

// The central table of "KIREND\" checked against the received one and held under its file lock
// from now on, so that nothing is written while another station holds it.
std::optional<Refusal> checkKirend(ImportFrame& frame, const char* name) {
  KirendScope scope;
  TableCheck check;
  check.table = name;
  check.keyField = 1;
  check.typesOnly = true;
  table::WorkArea* c = merge::central(name);
  if (!c) return Refusal{std::string(kKirend) + name + ".DBF", 0, {}, "A központi állomány nem nyitható meg."};
  const int centralArea = c->number();
  if (std::string_view(name) == "GEP") {
    const size_t width = static_cast<size_t>(c->fieldDef(1).len);
    // The branch id and the code must fit the central code, or two machines would meet.
    check.eachRecord = [&frame, width](table::WorkArea& r, uint32_t record) -> std::optional<Refusal> {
      if (frame.cAzon.size() + rt::rtrim(text(r.fieldGet(1))).size() > width)
        return Refusal{"GEP.DBF", record, r.fieldName(1), "A gépkód a kirendeltség azonosítójával nem fér el a központi kódmezőben."};
      return std::nullopt;
    };
  }
  if (auto refusal = checkReceived(frame, check)) return refusal;
  table::WorkArea* central = table::workAreas().area(centralArea);
  if (auto refusal = lockKirend(*central, name)) return refusal;
  if (std::string_view(name) != "MLAP") return std::nullopt;
  // Worksheets of another branch's machine are named now and left alone by the merge.
  const int receivedArea = openReceived(frame, "MLAP", "IMPORTQ");
  if (receivedArea == 0) return Refusal{"MLAP.DBF", 0, {}, "Az állomány nem nyitható meg."};
  std::string foreign, shown;
  table::WorkArea& r = *table::workAreas().area(receivedArea);
  for (r.goTo(1); !r.eof(); r.skip(1)) {
    if (!central->seek(r.fieldGet(1), false)) continue;
    if (text(central->fieldGet(2)).starts_with(frame.cAzon)) continue;
    const std::string number(rt::alltrim(DATATOSTR(r.fieldGet(1))));
    foreign += number + "\n";
    shown += (shown.empty() ? "" : ", ") + number;
  }
  table::workAreas().close(receivedArea);
  frame.values[kForeignWorksheets] = Value(foreign);
  if (!shown.empty())
    say("Más kirendeltség gépének munkalapja, nem íródik felül:|" + shown);
  return std::nullopt;
}

std::vector<std::string> linesOf(const Value& v) {
  std::vector<std::string> r;
  const std::string t = v.stringOr("");
  for (size_t at = 0, nl; (nl = t.find('\n', at)) != std::string::npos; at = nl + 1) r.push_back(t.substr(at, nl - at));
  return r;
}

bool writeKirend(ImportFrame& frame, const char* name) {
  // A finish runs no check, perhaps in a process of its own: the descriptor and the file lock
  // the check gives are had here.
  if (frame.finishing && !kirendDescriptor(name)) return false;
  KirendScope scope;
  if (frame.finishing) {
    table::WorkArea* c = merge::central(name);
    if (!c || lockKirend(*c, name)) return false;
  }
  RecordMerge m;
  m.descriptor = name;
  m.received = name;
  m.keyField = 1;
  if (std::string_view(name) == "GEP") {
    m.title = "Gép állomány másolása";
    m.ownRule = mergeMachine;
  } else {
    m.title = "Munkalap állomány másolása";
    const std::vector<std::string> foreign = linesOf(frame.values[kForeignWorksheets]);
    m.ownRule = [foreign](RecordContext& ctx) { mergeWorksheet(ctx, foreign); };
  }
  return recordMerge(frame, m);
}

// ---- lots ----

bool lotsApply(ImportFrame& frame) {
  return cashBlockApplies(frame) && rt::publics::get("lEgzaktAr").logicalOr(false) && receivedExists(frame, "BESZALL") &&
         described("BESZALL");
}

// The text width of the first received serial of a table (its field's width).
int firstSerialWidth(const ImportFrame& frame, const char* table, int pos) {
  const int area = openReceived(frame, table, "IMPORTW");
  if (area == 0) return 0;
  table::WorkArea& r = *table::workAreas().area(area);
  r.goTo(1);
  const int width = r.eof() || pos > r.fieldCount() ? r.fieldDef(std::min(pos, r.fieldCount())).len
                                                    : static_cast<int>(DATATOSTR(r.fieldGet(pos)).size());
  table::workAreas().close(area);
  return width;
}

SerialRange lotsOf(const ImportFrame& frame) {
  auto mult = frame.values.find("BESZALL.MULT");
  if (mult != frame.values.end()) return SerialRange{frame.nKirTelep * mult->second.numberOr(1), mult->second.numberOr(1)};
  return lotSerialRange(frame, 10);
}

std::optional<Refusal> checkLots(ImportFrame& frame) {
  const SerialRange lots = lotSerialRange(frame, firstSerialWidth(frame, "BESZALL", 1));
  frame.values["BESZALL.MULT"] = Value(lots.multiplier, 0);
  const SerialRange movements = movementRange(frame);
  table::WorkArea* c = merge::central("BESZALL");
  if (!c) return Refusal{"BESZALL.DBF", 0, {}, "A központi állomány nem nyitható meg."};
  const table::FieldDef key = c->fieldDef(1);
  const table::FieldDef source = c->fieldDef(6);
  TableCheck check;
  check.table = "BESZALL";
  check.keyField = 1;
  check.eachRecord = [lots, movements, key, source](table::WorkArea& r, uint32_t record) -> std::optional<Refusal> {
    const double serial = r.fieldGet(1).numberOr(0);
    const auto stored = branchSerial(lots, serial);
    if (!stored || !table::numberFits(*stored, key))
      return Refusal{"BESZALL.DBF", record, r.fieldName(1),
                     "A sorszám (" + rt::fixedText(serial, 0) + ") nem fér a kirendeltség számtartományába."};
    const Value doc = r.fieldCount() >= 6 ? r.fieldGet(6) : Value();
    if (doc.isNumeric() && doc.asNumber() < 100000 && !table::numberFits(doc.asNumber() + movements.offset, source))
      return Refusal{"BESZALL.DBF", record, r.fieldName(6), "A bizonylatszám nem fér el a központi mezőben."};
    return std::nullopt;
  };
  return checkReceived(frame, check);
}

bool writeLots(ImportFrame& frame) {
  const SerialRange lots = lotsOf(frame);
  const SerialRange movements = movementRange(frame);
  RecordMerge m;
  m.descriptor = "BESZALL";
  m.received = "BESZALL";
  m.keyField = 1;
  m.title = "Készlet adminisztráció másolása";
  m.keyOf = [lots](RecordContext&, const Value& k) { return Value(branchSerial(lots, k.numberOr(0)).value_or(k.numberOr(0)), 0); };
  m.onAppend = [movements](RecordContext& ctx) {
    if (ctx.central.fieldCount() < 6) return;
    const Value doc = ctx.central.fieldGet(6);
    if (doc.isNumeric() && doc.asNumber() < 100000) ctx.central.fieldPut(6, Value(doc.asNumber() + movements.offset, 0));
  };
  return recordMerge(frame, m);
}

bool lotUseApplies(ImportFrame& frame) {
  return lotsApply(frame) && receivedExists(frame, "KGYKSZL") && described("KGYKSZL") && VANDBFILE("KGYKSZL");
}

std::optional<Refusal> checkLotUse(ImportFrame& frame) {
  const SerialRange lots = lotsOf(frame);
  const SerialRange movements = movementRange(frame);
  table::WorkArea* c = merge::central("KGYKSZL");
  if (!c) return Refusal{"KGYKSZL.DBF", 0, {}, "A központi állomány nem nyitható meg."};
  const table::FieldDef serialField = c->fieldDef(3);
  TableCheck check;
  check.table = "KGYKSZL";
  check.keyField = 1;
  check.eachRecord = [lots, movements, serialField](table::WorkArea& r, uint32_t record) -> std::optional<Refusal> {
    const std::string doc = text(r.fieldGet(1));
    if (!lotUseDocument(movements, doc, doc.size()))
      return Refusal{"KGYKSZL.DBF", record, r.fieldName(1),
                     "A bizonylatszám (" + std::string(rt::alltrim(doc)) + ") nem fér a kirendeltség számtartományába."};
    if (r.fieldCount() >= 3) {
      const double serial = r.fieldGet(3).numberOr(0);
      const auto stored = branchSerial(lots, serial);
      if (!stored || !table::numberFits(*stored, serialField))
        return Refusal{"KGYKSZL.DBF", record, r.fieldName(3),
                       "A sorszám (" + rt::fixedText(serial, 0) + ") nem fér a kirendeltség számtartományába."};
    }
    return std::nullopt;
  };
  return checkReceived(frame, check);
}

bool writeLotUse(ImportFrame& frame) {
  const SerialRange lots = lotsOf(frame);
  const SerialRange movements = movementRange(frame);
  table::WorkArea* c = merge::central("KGYKSZL");
  if (!c) return false;
  const int centralArea = c->number();
  const int receivedArea = openReceived(frame, "KGYKSZL");
  if (receivedArea == 0) return false;
  table::WorkArea& r = *table::workAreas().area(receivedArea);
  r.goTo(1);
  const bool ok = mergeLotUse(frame, *table::workAreas().area(centralArea), r, lots, movements);
  table::workAreas().close(receivedArea);
  return ok;
}

// ---- receipt log ----

bool receiptLogApplies(ImportFrame&) {
  if (!fs::exists(table::resolveFileName(rt::resolveTaskPath("MFOGAD"), ".DBF"))) return false;
  if (described("MFOGAD")) return true;
  const Value desc = util::callIfExists("FILESGGAM");
  if (!TableDesc::isDescriptor(desc)) return false;
  rt::publics::set("MFOGAD", desc);
  return true;
}

bool writeReceipt(ImportFrame& frame) {
  table::WorkArea* log = merge::central("MFOGAD");
  return log && writeReceiptLog(frame, *log);
}

bool writeStockTaking(ImportFrame& frame) {
  std::vector<std::string> notCopied;
  const bool ok = copyStockTakingFiles(frame, &notCopied);
  if (!notCopied.empty()) {
    std::string list;
    for (const std::string& n : notCopied) list += (list.empty() ? "" : ", ") + n;
    say("A " + std::to_string(frame.nKirTelep) + ". kirendeltség leltárállományai nem másolhatók:|" + list +
        "|(a leltárállomány nevében a kirendeltség száma egy jegyű)");
  }
  return ok;
}

std::vector<std::string> none(const ImportFrame&) { return {}; }

}  // namespace

VAB_REGISTER(branch_import_stock) {
  registerImportSection({kSectionStock,
                         [](ImportFrame& f) { return receivedExists(f, "RAKTAR") && described("RAKTAR"); },
                         [](ImportFrame& f) -> std::optional<Refusal> {
                           TableCheck check;
                           check.table = "RAKTAR";
                           check.keyField = 2;
                           return checkReceived(f, check);
                         },
                         [](const ImportFrame&) { return std::vector<std::string>{"RAKTAR"}; },
                         [](ImportFrame& f) {
                           RecordMerge m;
                           m.descriptor = "RAKTAR";
                           m.received = "RAKTAR";
                           m.keyField = 1;
                           m.title = "Készlet állomány másolása";
                           m.ownRule = mergeStock;
                           return recordMerge(f, m);
                         }});
  registerImportSection({kSectionMachines, [](ImportFrame& f) { return kirendApplies(f, "GEP"); },
                         [](ImportFrame& f) { return checkKirend(f, "GEP"); }, none,
                         [](ImportFrame& f) { return writeKirend(f, "GEP"); }});
  registerImportSection({kSectionWorksheets, [](ImportFrame& f) { return kirendApplies(f, "MLAP"); },
                         [](ImportFrame& f) { return checkKirend(f, "MLAP"); }, none,
                         [](ImportFrame& f) { return writeKirend(f, "MLAP"); }});
  registerImportSection({kSectionLots, lotsApply, checkLots,
                         [](const ImportFrame&) { return std::vector<std::string>{"BESZALL"}; }, writeLots});
  registerImportSection({kSectionLotUse, lotUseApplies, checkLotUse,
                         [](const ImportFrame&) { return std::vector<std::string>{"KGYKSZL"}; }, writeLotUse});
  registerImportSection({kSectionReceiptLog, receiptLogApplies, {},
                         [](const ImportFrame&) { return std::vector<std::string>{"MFOGAD"}; }, writeReceipt});
  registerImportSection({kSectionStockTaking, [](ImportFrame&) { return VANFILE("LELTARIS.TXT"); }, {}, none,
                         writeStockTaking});
}

}  // namespace vab::branch
