// The day's production received into stock from the production workbook.
//
// The run, one at a time (a lock file beside the tables):
// - the workbook is read whole and checked; an .xls is refused before anything is posted, since
//   its quantity cells could not be set back to 0;
// - the workbook as it stands is copied to napiter0 (the state before the last run); napiterm
//   itself stays until the marked copy replaces it in one step;
// - the rows to take are written into a journal first; each receipt is a movement unit of its
//   own (numbered and posted by the movement unit), followed by its material consumption, and
//   the journal records each step before and after it is taken;
// - the marks (column C set to 0) are saved, and only then the journal goes.
// A run that stops anywhere leaves the journal: the next run finishes it (a step whose records
// are found written is not taken again) and saves the marks before it does anything else.
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "db/access/access.h"
#include "exchange/ledger/run_files.h"
#include "exchange/ledger/sheet_common.h"
#include "exchange/ledger/sheet_imports.h"
#include "platform/office/sheet_app.h"
#include "platform/office/xls_sheet.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/movements/movement_rules.h"
#include "stock/movements/movement_unit.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::ledger {

using office::SheetCell;
using rt::Value;
using sheets::say;

namespace sheet_imports_detail {
namespace {
std::function<void(const std::string&)>& hook() {
  static std::function<void(const std::string&)> h;
  return h;
}
}  // namespace
void setStepHook(std::function<void(const std::string&)> h) { hook() = std::move(h); }
void step(const std::string& name) {
  if (hook()) hook()(name);
}
}  // namespace sheet_imports_detail

namespace {

namespace fs = std::filesystem;

constexpr const char* kJournal = "TERMFORG.JRN";
constexpr const char* kLock = "TERMFORG.LCK";
constexpr int kDefaultKind = 21;
constexpr int kWarehouse = 1;

// Where a row stands. Posting and Consuming carry the movement table's record count from
// before the step: what a stopped step wrote is found after it.
enum class State : char { Waiting = 'W', Posting = 'P', Received = 'R', Consuming = 'M', Done = 'D', Failed = 'X' };

struct Row {
  unsigned sheet = 0;  // from 1
  std::uint32_t row = 0;  // from 1
  Value code;
  double qty = 0, price = 0;
  State state = State::Waiting;
  std::uint32_t mark = 0;
};

struct Run {
  std::string workbook;  // the file name of napiterm in the data directory
  rt::Date date;
  int kind = kDefaultKind;
  bool consume = false;
  std::vector<Row> rows;
};

std::string hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out.empty() ? "-" : out;
}

std::optional<std::string> unhex(const std::string& s) {
  if (s == "-") return std::string();
  if (s.size() % 2) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < s.size(); i += 2) {
    auto d = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    const int a = d(s[i]), b = d(s[i + 1]);
    if (a < 0 || b < 0) return std::nullopt;
    out += static_cast<char>(a * 16 + b);
  }
  return out;
}

std::string encode(const Run& r) {
  std::string out = "TERMTOFORG 1\n";
  out += "workbook " + hex(r.workbook) + "\n";
  out += "date " + r.date.dtos() + "\n";
  out += "kind " + std::to_string(r.kind) + "\n";
  out += std::string("consume ") + (r.consume ? "1" : "0") + "\n";
  for (const Row& w : r.rows) {
    out += "row " + std::to_string(w.sheet) + " " + std::to_string(w.row) + " ";
    out += w.code.isNumeric() ? "N " + rt::fixedText(w.code.asNumber(), 0) : "C " + hex(w.code.stringOr(""));
    out += " " + rt::fixedText(w.qty, 6) + " " + rt::fixedText(w.price, 6) + " " + static_cast<char>(w.state) + " " +
           std::to_string(w.mark) + "\n";
  }
  return out + "end\n";
}

std::optional<Run> decode(const std::string& text) {
  std::istringstream in(text);
  std::string line, word;
  Run r;
  if (!std::getline(in, line) || line != "TERMTOFORG 1") return std::nullopt;
  bool ended = false;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    l >> word;
    if (word == "end") {
      ended = true;
      break;
    }
    std::string a, b, c, d, e, f, g, h;
    if (word == "workbook") {
      l >> a;
      const auto name = unhex(a);
      if (!name) return std::nullopt;
      r.workbook = *name;
    } else if (word == "date") {
      l >> a;
      r.date = rt::Date::stod(a);
    } else if (word == "kind") {
      l >> a;
      r.kind = static_cast<int>(rt::parseNumber(a));
    } else if (word == "consume") {
      l >> a;
      r.consume = a == "1";
    } else if (word == "row") {
      if (!(l >> a >> b >> c >> d >> e >> f >> g >> h)) return std::nullopt;
      Row w;
      w.sheet = static_cast<unsigned>(rt::parseNumber(a));
      w.row = static_cast<std::uint32_t>(rt::parseNumber(b));
      if (c == "N") {
        w.code = Value::number(rt::parseNumber(d));
      } else {
        const auto code = unhex(d);
        if (!code) return std::nullopt;
        w.code = Value(*code);
      }
      w.qty = rt::parseNumber(e);
      w.price = rt::parseNumber(f);
      w.state = static_cast<State>(g.empty() ? 'X' : g[0]);
      w.mark = static_cast<std::uint32_t>(rt::parseNumber(h));
      r.rows.push_back(std::move(w));
    } else {
      return std::nullopt;
    }
  }
  if (!ended || r.date.empty() || r.workbook.empty() || r.workbook.find('/') != std::string::npos) return std::nullopt;
  return r;
}

std::string journalPath() { return runFile(kJournal); }

bool saveJournal(const Run& r) {
  std::string err;
  return rt::writeFileAtomic(journalPath(), encode(r), &err);
}

// The movement table's record count.
std::uint32_t movementCount() {
  Value area;
  if (!DBSELECT(rt::publics::get("forg"), Value(false), Value(1), Value(), &area)) return 0;
  table::WorkArea* wa = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  return wa ? wa->lastRec() : 0;
}

bool sameCode(const Value& a, const Value& b) {
  if (a.isNumeric() || b.isNumeric()) return a.numberOr(-1) == b.numberOr(-2);
  return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
}

// Whether a record after `after` holds what the predicate looks for (deleted ones passed over).
template <class Match>
bool writtenAfter(std::uint32_t after, Match match) {
  Value area;
  if (!DBSELECT(rt::publics::get("forg"), Value(false), Value(1), Value(), &area)) return false;
  table::WorkArea* wa = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!wa) return false;
  const std::uint32_t last = wa->lastRec();
  const std::uint32_t here = wa->recNo();
  bool found = false;
  for (std::uint32_t r = after + 1; r <= last && !found; ++r) {
    wa->goTo(r);
    if (!wa->eof() && !wa->deleted() && match(*wa)) found = true;
  }
  wa->goTo(here);
  return found;
}

bool receiptWritten(const Run& run, const Row& w) {
  return writtenAfter(w.mark, [&](table::WorkArea& wa) {
    return wa.fieldGet(2).numberOr(0) == run.kind && wa.fieldGet(4).numberOr(0) == kWarehouse && wa.fieldGet(5).isDate() &&
           wa.fieldGet(5).asDate() == run.date && sameCode(wa.fieldGet(6), w.code) &&
           std::fabs(wa.fieldGet(7).numberOr(0) - w.qty) < 0.005;
  });
}

bool consumptionWritten(const Run& run, const Row& w) {
  const double material = stock::ANYAGRAK();
  return writtenAfter(w.mark, [&](table::WorkArea& wa) {
    return wa.fieldGet(3).numberOr(0) == material && wa.fieldGet(2).numberOr(0) != run.kind && wa.fieldGet(5).isDate() &&
           wa.fieldGet(5).asDate() == run.date;
  });
}

enum class Posted { Yes, No, Stopped };

// One receipt as a movement unit of its own: numbered from the "FORG" counter (or after the
// highest record) and posted into the receiving warehouse by the unit.
Posted postReceipt(const Run& run, const Row& w) {
  const std::uint32_t fields = [] {
    Value area;
    if (!DBSELECT(rt::publics::get("forg"), Value(false), Value(1), Value(), &area)) return 0;
    table::WorkArea* wa = table::workAreas().area(static_cast<int>(area.numberOr(0)));
    return wa ? wa->fieldCount() : 0;
  }();
  if (fields < 8) return Posted::No;
  std::vector<Value> v(fields);
  v[1] = Value(run.kind);
  v[3] = Value(kWarehouse);
  v[4] = Value(run.date);
  v[5] = w.code;
  v[6] = Value::number(w.qty, 2);
  v[7] = Value::number(w.price, 2);
  stock::MovementUnit unit;
  unit.kind = "TERMTOFORG";
  stock::MovementOp op;
  op.values = Value::array(std::move(v));
  unit.ops.push_back(std::move(op));
  switch (stock::writeMovementUnit(unit)) {
    case stock::MovementOutcome::Written:
      return Posted::Yes;
    case stock::MovementOutcome::Left:
      return Posted::Stopped;
    default:
      return Posted::No;
  }
}

void consume(const Run& run, const Row& w) {
  util::callIfExists("ANYAGOZ", {Value::number(stock::ANYAGRAK()), w.code, Value::number(w.qty, 2), Value::number(w.price, 2),
                                 Value("+"), Value("u"), Value(), Value(), Value(run.kind), Value(run.date)});
}

// Takes every row of the run that is not done yet; false when a step stopped part way (the
// journal stays for the next run).
bool postRows(Run& run, bool finishing) {
  unsigned sheet = 0;
  bool progress = false;
  auto closeProgress = [&] {
    if (progress) util::callIfExists("MOZIZ", {Value("U")});
    progress = false;
  };
  for (size_t i = 0; i < run.rows.size(); ++i) {
    Row& w = run.rows[i];
    if (w.sheet != sheet) {
      closeProgress();
      sheet = w.sheet;
      size_t count = 0;
      for (const Row& o : run.rows) count += o.sheet == sheet;
      util::callIfExists("MOZIZ", {Value("E"), Value("Termelés adatok feldolgozása"), Value(), Value(), Value::number(double(count))});
      progress = true;
    }
    if (w.state == State::Posting && finishing) w.state = receiptWritten(run, w) ? State::Received : State::Waiting;
    if (w.state == State::Consuming && finishing) w.state = consumptionWritten(run, w) ? State::Done : State::Received;
    if (w.state == State::Waiting) {
      w.mark = movementCount();
      w.state = State::Posting;
      if (!saveJournal(run)) {
        closeProgress();
        return false;
      }
      const Posted p = postReceipt(run, w);
      if (p == Posted::Stopped) {
        closeProgress();
        return false;
      }
      w.state = p == Posted::Yes ? State::Received : State::Failed;
      if (!saveJournal(run)) {
        closeProgress();
        return false;
      }
    }
    if (w.state == State::Received) {
      if (run.consume) {
        w.mark = movementCount();
        w.state = State::Consuming;
        if (!saveJournal(run)) {
          closeProgress();
          return false;
        }
        consume(run, w);
      }
      w.state = State::Done;
      if (!saveJournal(run)) {
        closeProgress();
        return false;
      }
      sheet_imports_detail::step("posted");
    }
    util::callIfExists("MOZIZ", {Value::number(double(i + 1))});
  }
  closeProgress();
  return true;
}

std::string copyName(const std::string& workbook) {
  // "napiterm" with every "m" replaced by "0", the extension kept.
  const fs::path p(workbook);
  std::string stem = p.stem().string();
  for (char& c : stem)
    if (c == 'm' || c == 'M') c = '0';
  return stem + p.extension().string();
}

// The marks of the rows posted written into the workbook as it stands (napiterm, or its copy
// when napiterm is gone) and saved as napiterm in one step. False after saying why.
bool saveMarks(const Run& run) {
  const fs::path dir(rt::taskDataDir());
  const std::string target = (dir / run.workbook).string();
  std::string base = target;
  std::error_code ec;
  if (!fs::exists(base, ec)) base = (dir / copyName(run.workbook)).string();
  office::Workbook wb;
  std::string err = wb.open(base);
  if (err.empty()) {
    for (const Row& w : run.rows)
      if (w.state == State::Done) {
        const std::string n = std::to_string(w.row);
        wb.setRangeValue(w.sheet, "C" + n + ":C" + n, SheetCell::num(0));
      }
    sheet_imports_detail::step("save");
    err = wb.saveAs(target);
  }
  if (err.empty()) return true;
  // The save's guard: the workbook is named; the journal stays, so the next run saves the marks
  // and never takes the rows again.
  util::callIfExists("SAVEERROR", {Value(target)});
  say("A beolvasott sorok jelölése a következő indításkor kerül mentésre.|" + err);
  return false;
}

// Finishes the run a stopped station left; false when it could not be finished now.
bool finishStopped() {
  std::string text;
  if (!rt::readFile(journalPath(), text)) return true;
  auto run = decode(text);
  if (!run) {
    say(std::string("A ") + kJournal + " sérült, a megszakadt termelés bevételezés nem fejezhető be !");
    return false;
  }
  stock::movementUnitsFinish();
  if (!postRows(*run, true)) return false;
  if (!saveMarks(*run)) return false;
  std::error_code ec;
  fs::remove(journalPath(), ec);
  say("A megszakadt termelés bevételezés befejeződött.");
  return true;
}

}  // namespace

void TERMTOFORG() {
  VAB_PROC("TERMTOFORG");
  const RunLock lock(kLock);
  if (!lock.held()) {
    say("A termelés bevételezés egy másik munkahelyen folyamatban van !");
    return;
  }
  {
    std::error_code ec;
    if (fs::exists(journalPath(), ec)) {
      finishStopped();
      return;
    }
  }
  const Value date = util::callIfExists("DATBEKER", {Value(rt::clock::today()), Value("Termelés bevételezés"), Value(false)});
  if (!date.isDate() || date.asDate().empty()) {
    say("A dátum megadása kötelező !");
    return;
  }
  const std::string path = office::findWorkbook(rt::taskDataDir(), "napiterm");
  if (path.empty()) {
    say("A NAPITERM.XLS nem található !");
    return;
  }
  Run run;
  run.workbook = fs::path(path).filename().string();
  run.date = date.asDate();
  if (const std::string marker = sheets::dataFile("BEEPMOZG.TXT"); !marker.empty()) {
    std::string content;
    rt::readFile(marker, content);
    run.kind = static_cast<int>(rt::val(std::string(rt::left(content, 3))).value);
  }
  if (!sheets::noSpreadsheetRunning()) return;
  // An .xls is read by the system but never written: its rows could be received and their
  // marks not saved, so it is refused before anything is posted.
  if (office::isXlsWorkbook(path)) {
    say("A " + run.workbook + " régi (.xls) formátumú munkafüzet:|a beolvasott sorok jelölése nem menthető vissza.|"
        "Mentse a munkafüzetet .xlsx formátumban (NAPITERM.XLSX) !");
    return;
  }
  office::Workbook wb;
  if (const std::string err = wb.open(path); !err.empty() || !wb.writable()) {
    say("A " + run.workbook + " nem olvasható be:|" + err);
    return;
  }
  run.consume = util::logicalIfExists("L_BEEMOZG", {Value(run.kind)}, false);

  // The rows to take: usable, of an article that exists, with a positive quantity.
  const sheets::CodeKind codes = sheets::articleCodeKind();
  const Value agtor = rt::publics::get("agtor");
  for (unsigned s = 1; s <= wb.worksheetCount(); ++s) {
    const auto rows = wb.rangeValue(s, "A1:D200");
    if (!rows) continue;
    for (size_t i = 0; i < rows->size(); ++i) {
      const std::vector<SheetCell>& r = (*rows)[i];
      if (r[0].empty()) break;
      const bool codeFits = codes.numeric ? r[0].kind == SheetCell::Kind::Number : r[0].kind == SheetCell::Kind::Text;
      if (!codeFits || r[2].kind != SheetCell::Kind::Number || r[3].kind != SheetCell::Kind::Number) continue;
      const Value code = codes.numeric ? Value::number(r[0].number) : Value(sheets::fitted(r[0].text, codes.width));
      if (!(r[2].number > 0)) continue;
      const Value name = lookup::KODKIF(agtor, code, Value(2), Value(false));
      if (rt::isEmpty(name)) continue;
      Row w;
      w.sheet = s;
      w.row = static_cast<std::uint32_t>(i + 1);
      w.code = code;
      w.qty = r[2].number;
      w.price = r[3].number;
      run.rows.push_back(std::move(w));
    }
  }

  // napiterm as it stands is kept as napiter0 before anything is posted.
  {
    std::string bytes, err;
    const std::string copy = (fs::path(rt::taskDataDir()) / copyName(run.workbook)).string();
    if (!rt::readFile(path, bytes, &err) || !rt::writeFileAtomic(copy, bytes, &err)) {
      say("A " + copyName(run.workbook) + " nem készíthető el !|" + err);
      return;
    }
  }
  if (run.rows.empty()) return;
  if (!saveJournal(run)) {
    say(std::string("A ") + kJournal + " nem írható, a termelés bevételezés nem indítható !");
    return;
  }
  if (!postRows(run, false)) {
    say("A termelés bevételezés megszakadt:|a következő indításkor befejeződik.");
    return;
  }
  if (!saveMarks(run)) return;
  std::error_code ec;
  fs::remove(journalPath(), ec);
}

VAB_REGISTER(ledger_production_receipts) {
  rt::registerEntryPoint("TERMTOFORG", [](rt::Args) { TERMTOFORG(); return Value(); }, 0, 0);
}

}  // namespace vab::ledger
