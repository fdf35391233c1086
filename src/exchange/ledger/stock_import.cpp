// The article tables and the opening stock of warehouse 1 rebuilt from the stock workbook.
//
// The run asks before it changes anything, since every article (of both article tables) and the
// stock of every warehouse are replaced. It reads the workbook whole, takes the three tables to
// itself, builds each new table beside the old one and only then swaps all three in (the old
// files kept as ".BAK" beside them). A journal names the swaps before the first: a run stopped
// in the middle of them is completed by the next run, so the tables never stand half replaced.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "exchange/ledger/run_files.h"
#include "exchange/ledger/sheet_common.h"
#include "exchange/ledger/sheet_imports.h"
#include "platform/office/sheet_app.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::ledger {

using office::SheetCell;
using rt::Value;
using sheets::say;

namespace {

namespace fs = std::filesystem;

constexpr const char* kJournal = "RIFOPEHR.JRN";
constexpr std::uint32_t kColumns = 110;  // A to DF
// Data rows (from 1 in the range) whose second size group runs one column further.
constexpr int kLongRows[] = {6, 360, 388, 420, 447};

std::string journalPath() { return runFile(kJournal); }

// The size label of a column of the first row.
std::string sizeLabel(const SheetCell& c) {
  if (c.kind == SheetCell::Kind::Number) return std::string(rt::alltrim(rt::str(c.number, 3, 0)));
  if (c.kind == SheetCell::Kind::Text) return rt::strtran(rt::upper(c.text), "CM", "");
  return {};
}

struct Article {
  std::string code;
  Value name, e, g;
};

struct Built {
  std::vector<Article> first, second;  // AGTOR, RAGTOR in the order they were made
  std::map<std::string, size_t> inFirst, inSecond;
  std::vector<std::pair<std::string, double>> stock;
  std::map<std::string, size_t> inStock;
  std::string log;
  // The first code longer than the article code field, with its sheet row.
  std::string tooLong;
  int tooLongRow = 0;
};

// Columns of a group, from 1: [from, to].
struct Group {
  std::uint32_t from, to;
};

bool anyFilled(const std::vector<SheetCell>& row, Group g) {
  for (std::uint32_t c = g.from; c <= g.to && c <= row.size(); ++c)
    if (!row[c - 1].empty()) return true;
  return false;
}

void buildRows(const std::vector<SheetCell>& labels, const std::vector<std::vector<SheetCell>>& rows, size_t width, Built& b) {
  double grand = 0;
  util::callIfExists("MOZIZ", {Value("E"), Value("Készlet adatok feldolgozása"), Value(), Value(), Value::number(double(rows.size()))});
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::vector<SheetCell>& r = rows[i];
    const int n = static_cast<int>(i + 1);
    util::callIfExists("MOZIZ", {Value::number(double(n))});
    if (r[1].empty()) continue;
    const std::string product = rt::str(sheets::cellNumber(r[0]), 4, 0);
    const std::string partF = r[5].kind == SheetCell::Kind::Number ? rt::str(r[5].number, 10, 0) : r[5].text;
    const std::string partB = r[1].kind == SheetCell::Kind::Number ? sheets::wholeText(r[1].number) : r[1].text;
    const std::string base = product + "-" + partB + "-" + partF;
    bool longRow = false;
    for (int l : kLongRows) longRow = longRow || l == n;
    const Group g2{9, longRow ? 71u : 70u}, g1{8, 8}, g3{longRow ? 72u : 71u, 99}, g4{100, kColumns};
    Group chosen{0, 0};
    if (anyFilled(r, g2)) chosen = g2;
    else if (!r[7].empty()) chosen = g1;
    else if (anyFilled(r, g3)) chosen = g3;
    else if (anyFilled(r, g4)) chosen = g4;
    else continue;
    double total = 0;
    for (std::uint32_t c = chosen.from; c <= chosen.to && c <= r.size(); ++c) {
      const SheetCell& cell = r[c - 1];
      // Column H never has a size label.
      const std::string label = c == 8 ? std::string() : sizeLabel(labels[c - 1]);
      const std::string code = label.empty() ? base : base + "-" + label;
      if (rt::utf8Length(code) > width && b.tooLong.empty()) {
        b.tooLong = code;
        b.tooLongRow = n + 2;
      }
      const bool filled = !cell.empty();
      auto& list = filled ? b.first : b.second;
      auto& index = filled ? b.inFirst : b.inSecond;
      if (!index.count(code)) {
        index[code] = list.size();
        list.push_back({code, r[2].kind == SheetCell::Kind::Number ? Value(sheets::wholeText(r[2].number)) : Value(r[2].text),
                        r[4].empty() ? Value() : r[4].kind == SheetCell::Kind::Number ? Value::number(r[4].number) : Value(r[4].text),
                        r[6].empty() ? Value() : r[6].kind == SheetCell::Kind::Number ? Value::number(r[6].number) : Value(std::string(rt::rtrim(r[6].text)))});
      }
      if (!filled) continue;
      const double q = sheets::cellNumber(cell);
      total += q;
      if (auto it = b.inStock.find(code); it != b.inStock.end()) b.stock[it->second].second += q;
      else {
        b.inStock[code] = b.stock.size();
        b.stock.push_back({code, q});
      }
    }
    b.log += product + "\t" + rt::str(total, 6, 0) + "\r\n";
    grand += total;
  }
  util::callIfExists("MOZIZ", {Value("U")});
  b.log += "\r\nMind\t" + rt::str(grand, 6, 0);
}

// A value into a field of its kind: a number into a numeric field, text into a character one.
void putFitting(table::WorkArea& wa, int field, const Value& v) {
  if (v.isNil() || field > wa.fieldCount()) return;
  const char type = wa.fieldDef(field).type;
  if (type == 'N' || type == 'F') {
    wa.fieldPut(field, v.isNumeric() ? v : Value::number(rt::val(v.stringOr("")).value));
  } else if (type == 'C' || type == 'M') {
    wa.fieldPut(field, v.isNumeric() ? Value(sheets::wholeText(v.asNumber())) : v);
  }
}

// One table to be replaced: its file, the copy made beside it and the backup of the old one.
struct Swap {
  Value desc;
  std::string table, fresh, backup;
};

std::string encode(const std::vector<Swap>& swaps) {
  std::string out;
  for (const Swap& s : swaps) out += s.table + "\t" + s.fresh + "\t" + s.backup + "\n";
  return out;
}

// The copy of `from`'s structure with the records `fill` appends; its path, or "" after saying
// why it could not be made.
std::string buildCopy(table::WorkArea& from, const std::function<void(table::WorkArea&)>& fill) {
  const std::string dir = fs::path(from.file().path()).parent_path().string();
  std::string path;
  try {
    path = rt::createUniqueFile(dir, "~RIFO", ".DBF");
    table::createTable(path, from.structure(), from.file().engine());
    table::OpenSpec os;
    os.file = path;
    os.alias = "RIFOCOPY";
    os.shared = false;
    os.engine = from.file().engine();
    auto& areas = table::workAreas();
    const int back = areas.current();
    const int n = areas.use(os);
    if (n == 0) throw std::runtime_error("cannot open " + path);
    fill(*areas.area(n));
    areas.area(n)->commit();
    areas.close(n);
    if (back > 0) areas.select(back);
  } catch (const std::exception& e) {
    say("A(z) " + fs::path(from.file().path()).filename().string() + " új példánya nem készíthető el !|" + e.what());
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
    return {};
  }
  return path;
}

// Puts every copy in place of its table, the old file kept as the backup; a swap done already
// (its copy gone) is passed over.
bool swapIn(const std::vector<Swap>& swaps, bool fresh) {
  for (const Swap& s : swaps) {
    std::error_code ec;
    if (!fs::exists(s.fresh, ec)) continue;
    if (fs::exists(s.table, ec)) {
      fs::remove(s.backup, ec);
      if (::link(s.table.c_str(), s.backup.c_str()) != 0) return false;
    }
    if (::rename(s.fresh.c_str(), s.table.c_str()) != 0) return false;
    rt::syncDir(fs::path(s.table).parent_path().string());
    if (fresh) sheet_imports_detail::step("swapped");
  }
  return true;
}

// The indexes of every table swapped, made again from the new files.
void reindex(const std::vector<Value>& descs) {
  for (const Value& d : descs) {
    if (!TableDesc::isDescriptor(d)) continue;
    DB_IO(d, DBIO_CLOSE);
    if (DBSELECT(d, Value(true), Value(1))) DBOPENIND(d, Value(1), Value(true));
    DB_IO(d, DBIO_CLOSE);
  }
}

Value descOfTable(const std::string& path) {
  const std::string stem = rt::upper(fs::path(path).stem().string());
  for (const char* name : {"agtor", "ragtor", "raktar"}) {
    const Value d = rt::publics::get(name);
    if (TableDesc::isDescriptor(d) && rt::upper(TableDesc(d).file()) == stem) return d;
  }
  return {};
}

// Settles what a stopped run left: before its first swap the copies go and the tables stay as
// they were; once a swap was made the others are made too. False when that cannot be done now.
bool finishStopped() {
  std::string text;
  if (!rt::readFile(journalPath(), text)) return true;
  std::vector<Swap> swaps;
  std::istringstream in(text);
  std::string line;
  const std::string dir = rt::taskDataDir();
  while (std::getline(in, line)) {
    Swap s;
    std::istringstream l(line);
    if (!std::getline(l, s.table, '\t') || !std::getline(l, s.fresh, '\t') || !std::getline(l, s.backup)) continue;
    // Only files of the data directory are touched.
    const std::string parent = fs::path(s.table).parent_path().string();
    if (parent != fs::path(s.fresh).parent_path().string() || parent != fs::path(s.backup).parent_path().string() ||
        !rt::insideTaskDataDir(s.table))
      continue;
    s.desc = descOfTable(s.table);
    swaps.push_back(std::move(s));
  }
  std::error_code ec;
  bool begun = false;
  for (const Swap& s : swaps) begun = begun || !fs::exists(s.fresh, ec);
  if (!begun) {
    for (const Swap& s : swaps) fs::remove(s.fresh, ec);
    fs::remove(journalPath(), ec);
    return true;
  }
  RunTables held;
  std::vector<Value> descs;
  for (const Swap& s : swaps) {
    if (!held.takeTable(s.desc)) return false;
    descs.push_back(s.desc);
  }
  if (!swapIn(swaps, false)) {
    say("A raktár adatok cseréje nem fejezhető be !");
    return false;
  }
  held.release();
  reindex(descs);
  fs::remove(journalPath(), ec);
  return true;
}

}  // namespace

void RIFOPEHRAK() {
  VAB_PROC("RIFOPEHRAK");
  const std::string path = office::findWorkbook(rt::taskDataDir(), "raktar");
  if (path.empty()) {
    say("A RAKTAR.XLS nem található !");
    return;
  }
  if (!sheets::noSpreadsheetRunning()) return;
  {
    std::error_code ec;
    if (fs::exists(journalPath(), ec) && !finishStopped()) return;
  }
  const std::string shown = fs::path(path).filename().string();
  std::vector<SheetCell> labels;
  std::vector<std::vector<SheetCell>> rows;
  {
    office::Workbook wb;
    if (const std::string err = wb.open(path); !err.empty()) {
      say("A " + shown + " nem olvasható be:|" + err);
      return;
    }
    labels = (*wb.rangeValue(1, "A1:DF1"))[0];
    rows = *wb.rangeValue(1, "A3:DF453");
  }
  const std::string answer =
      sheets::ask("A " + shown + " betöltése az árutörzs, a második árutörzs|és minden raktár készletének adatait a munkafüzet adataira cseréli !|Folytatható ?");
  if (answer.empty() || answer[0] != 'I') return;

  const Value agtor = rt::publics::get("agtor"), raktar = rt::publics::get("raktar");
  const Value ragtor = VANDBFILE("RAGTOR") ? rt::publics::get("ragtor") : Value();
  RunTables held;
  if (!held.takeTable(raktar) || !held.takeTable(agtor) || !held.takeTable(ragtor)) return;

  // Copies a run stopped before it named them: no run holds them now that the tables are ours.
  {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(rt::taskDataDir(), ec))
      if (e.path().filename().string().rfind("~RIFO", 0) == 0) fs::remove(e.path(), ec);
  }
  Built b;
  {
    table::WorkArea* wa = table::workAreas().area(table::workAreas().areaOf(TableDesc(agtor).alias()));
    buildRows(labels, rows, wa ? static_cast<size_t>(wa->fieldDef(1).len) : 14, b);
    // A code is never cut to fit: cut codes of two sizes would become one article.
    if (!b.tooLong.empty()) {
      say("A " + shown + " " + std::to_string(b.tooLongRow) + ". sorának cikkszáma nem fér el a cikkszám mezőben:|" + b.tooLong +
          "|A táblák nem változtak.");
      return;
    }
  }
  const std::string vat = rt::clock::today() < rt::Date::fromYmd(2012, 1, 1) ? "25" : "27";
  auto& areas = table::workAreas();
  auto areaOf = [&](const Value& d) { return areas.area(areas.areaOf(TableDesc(d).alias())); };
  const auto articles = [&](const std::vector<Article>& list) {
    return [&list, &vat](table::WorkArea& wa) {
      for (const Article& a : list) {
        if (!wa.append()) throw std::runtime_error("append refused");
        wa.fieldPut(1, Value(a.code));
        wa.fieldPut(2, a.name);
        wa.fieldPut(3, Value("DB"));
        wa.fieldPut(4, Value("91"));
        wa.fieldPut(6, Value(vat));
        wa.fieldPut(8, Value(std::string(rt::substr(a.code, 6))));
        putFitting(wa, 19, a.e);
        putFitting(wa, 25, a.e);
        putFitting(wa, 26, a.g);
      }
    };
  };
  std::vector<Swap> swaps;
  const auto add = [&](const Value& d, const std::function<void(table::WorkArea&)>& fill) {
    table::WorkArea* wa = areaOf(d);
    if (!wa) return false;
    Swap s;
    s.desc = d;
    s.table = wa->file().path();
    s.fresh = buildCopy(*wa, fill);
    const fs::path t(s.table);
    s.backup = (t.parent_path() / (t.stem().string() + ".BAK")).string();
    if (s.fresh.empty()) return false;
    swaps.push_back(std::move(s));
    return true;
  };
  const bool built =
      add(raktar,
          [&](table::WorkArea& wa) {
            for (const auto& [code, qty] : b.stock) {
              if (!wa.append()) throw std::runtime_error("append refused");
              wa.fieldPut(1, Value(1));
              wa.fieldPut(2, Value(code));
              wa.fieldPut(3, Value::number(qty, 3));
            }
          }) &&
      add(agtor, articles(b.first)) && (!TableDesc::isDescriptor(ragtor) || add(ragtor, articles(b.second)));
  if (!built) {
    std::error_code ec;
    for (const Swap& s : swaps) fs::remove(s.fresh, ec);
    return;
  }
  std::string err;
  if (!rt::writeFileAtomic(journalPath(), encode(swaps), &err)) {
    std::error_code ec;
    for (const Swap& s : swaps) fs::remove(s.fresh, ec);
    say(std::string("A ") + kJournal + " nem írható, a táblák nem cserélhetők !|" + err);
    return;
  }
  sheet_imports_detail::step("swap");
  if (!swapIn(swaps, true)) {
    say("A raktár adatok cseréje megszakadt: a következő indításkor befejeződik.");
    return;
  }
  held.release();
  std::vector<Value> descs;
  for (const Swap& s : swaps) descs.push_back(s.desc);
  reindex(descs);
  std::error_code ec;
  fs::remove(journalPath(), ec);
  rt::writeFileAtomic((fs::path(rt::taskDataDir()) / "Raktar.TXT").string(), b.log, &err);
}

VAB_REGISTER(ledger_stock_import) {
  rt::registerEntryPoint("RIFOPEHRAK", [](rt::Args) { RIFOPEHRAK(); return Value(); }, 0, 0);
}

}  // namespace vab::ledger
