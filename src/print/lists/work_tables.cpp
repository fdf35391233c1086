#include "print/lists/work_tables.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <functional>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "util/byname.h"
#include "util/entry_check.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;
namespace fs = std::filesystem;

namespace {

// Record numbers up to this fit the six digits REKSZAM has always had; larger tables get ten.
constexpr uint32_t kSixDigitRecords = 999999;

int rekszamWidth(double largest) { return largest > kSixDigitRecords ? 10 : 6; }

// Where work files go: the work directory, else the task's data directory (never the process's
// current directory, which is nobody's data directory here).
std::string filesDir(const std::string& drive) {
  if (!drive.empty()) return drive;
  std::string d = rt::taskDataDir();
  if (!d.empty() && d.back() != '/') d += '/';
  return d;
}

std::string nameText(const Value& cWork) {
  if (cWork.isString() && !cWork.asString().empty()) return std::string(rt::alltrim(cWork.asString()));
  std::string t = rt::clock::timeString();
  std::erase(t, ':');
  return t;
}

// Claims a free name "WD" + digits in dir (counting the digits up) and leaves it in cWork.
void claimName(const std::string& dir, Value& cWork) {
  std::string name = nameText(cWork);
  WDBNEVELL(dir + "WD", name);
  cWork = Value(name);
}

// A new area for a work table: never the caller's current one, even while that holds no table,
// so that going back to it leaves the work table where the caller can reach it by its number.
int freeAreaBeside(int current) {
  table::WorkAreas& was = table::workAreas();
  for (int n = 1;; ++n)
    if (n != current && !was.area(n)) return n;
}

bool truth(const Value& block) {
  if (!block.isBlock()) return true;
  return block.asBlock()->call(rt::Args{}).logicalOr(false);
}

void eraseFile(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  if (auto real = rt::findInDir(p.parent_path().string(), p.filename().string())) fs::remove(p.parent_path() / *real, ec);
}

bool existsFile(const std::string& path) {
  fs::path p(path);
  return rt::findInDir(p.parent_path().string(), p.filename().string()).has_value();
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The definition of a key field from the value its block gives on the first record.
table::FieldDef keyField(const std::string& name, const Value& v) {
  const std::string text = DATATOSTR(v);
  table::FieldDef f{name, 'C', 0, 0};
  switch (v.type()) {
    case rt::Type::Character:
      f.type = 'C';
      // A blank first value must still give a field; a later, wider value is refused, not cut.
      f.len = std::max<int>(1, static_cast<int>(rt::utf8Length(text)));
      break;
    case rt::Type::Numeric:
      f.type = 'N';
      f.len = static_cast<int>(text.size());
      f.dec = DECPOS(v, text);
      break;
    case rt::Type::Date: f.type = 'D', f.len = 8; break;
    case rt::Type::Logical: f.type = 'L', f.len = 1; break;
    default:
      rt::throwError(rt::makeError(rt::EG_DATATYPE, "WORKGEN", "Data type error", {v}));
  }
  return f;
}

// Stores a key value; a text wider than its field is an error (a cut key would sort wrongly).
void putKey(table::WorkArea& w, int pos, const table::FieldDef& f, const Value& v) {
  if (f.type == 'C' && v.isString() && rt::utf8Length(rt::rtrim(v.asString())) > static_cast<size_t>(f.len))
    rt::throwError(rt::makeError(rt::EG_DATAWIDTH, "WORKGEN", "Data width error: " + f.name, {v}));
  w.fieldPut(pos, v);
}

bool isAnswer(const std::string& answer, const char* letters) {
  return !answer.empty() && std::string_view(letters).find(static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])))) !=
                                std::string_view::npos;
}

rt::Date localDate(const fs::path& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return {};
  std::tm tm{};
  const time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  return rt::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The tables a work file belongs to: itself for a table, the table beside a memo file, and for
// an index both the table of the same name and the "WD" table of the same digits.
bool fileHeld(const std::string& dir, const std::string& name) {
  const std::string up = upper(name);
  const size_t dot = up.rfind('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : up.substr(dot);
  std::vector<std::string> tables;
  if (ext == ".DBF") tables.push_back(dir + name);
  else tables.push_back(dir + base + ".DBF");
  if (ext != ".DBF" && ext != ".DBT" && ext != ".FPT" && base.size() > 2) tables.push_back(dir + "WD" + base.substr(2) + ".DBF");
  for (const std::string& t : tables) {
    fs::path p(t);
    auto real = rt::findInDir(p.parent_path().string(), p.filename().string());
    if (real && table::tableHeld((p.parent_path() / *real).string())) return true;
  }
  return false;
}

}  // namespace

std::string RDRIVE() {
  const std::string dir = util::callIfExists("C_TEMPDIR").stringOr("");
  if (dir.empty()) return "";
  return dir.back() == '/' || dir.back() == '\\' ? dir : dir + "/";
}

std::string RDRIVEGEN(Value& aPathSave) {
  const std::string dir = RDRIVE();
  aPathSave = GETPATH();
  if (dir.empty()) return dir;
  std::vector<Value> items = aPathSave.isArray() ? aPathSave.asArray()->items : std::vector<Value>{};
  for (const Value& v : items)
    if (v.isString() && rt::sameFileName(v.asString(), dir)) return dir;
  items.emplace_back(dir);
  SETPATH(Value::array(std::move(items)));
  return dir;
}

int DECPOS(const Value& value, const std::string& text) {
  if (!value.isNumeric()) return 0;
  const size_t dot = text.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

Value WORKGEN(Value& cWork, const Value& bWhile, const Value& bFor, const Value& xKeys, const Value& nWork,
              const Value& lFromWork, const Value& lNoProgress, const Value& bEach, const Value& lBackward) {
  VAB_PROC("WORKGEN");
  table::WorkAreas& was = table::workAreas();
  const int src = was.current();
  table::WorkArea* source = &was.need("WORKGEN");
  const uint32_t startRec = source->recNo();
  const uint32_t srcCount = source->lastRec();
  const std::string drive = RDRIVE();
  const std::string dir = filesDir(drive);
  rt::assignVar("aSortField", Value::array({Value(2)}));
  const bool backward = !rt::isEmpty(lBackward);
  const bool fromWork = !rt::isEmpty(lFromWork);
  int work = nWork.isNumeric() ? static_cast<int>(nWork.asInt()) : 0;
  int work0 = 0;
  if (fromWork) {
    work0 = work;
    table::WorkArea* w0 = was.area(work0);
    if (!w0) rt::throwError(rt::makeError(rt::EG_NOTABLE, "WORKGEN", "Work area not in use", {nWork}));
    // The walk starts on the record the older table's current row points to.
    if (!w0->eof()) source->goTo(static_cast<uint32_t>(w0->fieldGet(1).numberOr(0)));
  }

  const bool single = xKeys.isBlock();
  std::vector<rt::BlockPtr> keys;
  if (single) {
    keys.push_back(xKeys.asBlock());
  } else if (xKeys.isArray()) {
    for (const Value& k : xKeys.asArray()->items) {
      if (!k.isBlock()) rt::argError("WORKGEN", {xKeys});
      keys.push_back(k.asBlock());
    }
  }
  std::vector<table::FieldDef> fields{{"REKSZAM", 'N', rekszamWidth(srcCount), 0}};
  for (size_t i = 0; i < keys.size(); ++i)
    fields.push_back(keyField(single ? "W" : "W" + std::to_string(i + 1), keys[i]->call(rt::Args{})));

  bool created = false;
  bool progress = false;
  std::function<void()> makeIndexes;
  auto cleanUp = [&] {
    if (progress) util::callIfExists("MOZIZ", {Value("U")});
    progress = false;
    was.select(src);
    if (table::WorkArea* s = was.area(src)) s->goTo(startRec);
    if (created) WORKDEL(cWork, work ? Value(work) : Value());
  };

  try {
    if (work == 0 || fromWork) {
      work = 0;
      claimName(dir, cWork);
      created = true;
      const std::string name = cWork.asString();
      table::createTable(dir + "WD" + name + ".DBF", fields, table::Engine::DbfNtx);
      work = was.use({dir + "WD" + name + ".DBF", "", false, false, table::Engine::DbfNtx});
      if (work == 0) rt::throwError(rt::makeError(rt::EG_OPEN, "WORKGEN", "Open error", {cWork}, "DBFNTX"));
      // The indexes of a new table are built once it is filled: one sorted build each instead
      // of a key insert per row and index.
      makeIndexes = [&was, work, single, dir, name, fields, count = keys.size()] {
        table::WorkArea& w = *was.area(work);
        if (single) {
          table::WorkArea::IndexCreate ic;
          ic.bagPath = dir + "WI" + name + ".NTX";
          ic.keyText = "W";
          w.createIndex(ic);
        } else if (count > 0) {
          const bool server = LADSDBE();
          std::vector<std::string> bags;
          for (size_t i = 1; i <= count; ++i) {
            const std::string fld = "W" + std::to_string(i);
            const std::string key = fields[i].type == 'C' ? (server ? "Upper(" : "HUpper(") + fld + ")" : fld;
            bags.push_back(dir + fld + name + ".NTX");
            table::WorkArea::IndexCreate ic;
            ic.bagPath = bags.back();
            ic.keyText = key;
            w.createIndex(ic);
          }
          w.clearIndexes();
          for (const std::string& b : bags) w.addIndexFile(b);
          w.setOrder(1);
        }
      };
      was.select(src);
    }
    table::WorkArea* w = was.area(work);
    if (!w) rt::throwError(rt::makeError(rt::EG_NOTABLE, "WORKGEN", "Work area not in use", {nWork}));
    const std::vector<table::FieldDef> workFields = w->structure();
    table::WorkArea* w0 = work0 ? was.area(work0) : nullptr;

    auto atEnd = [&] { return w0 ? w0->eof() : backward ? source->bof() : source->eof(); };
    auto step = [&] {
      if (w0) {
        w0->skip(1);
        if (!w0->eof()) source->goTo(static_cast<uint32_t>(w0->fieldGet(1).numberOr(0)));
      } else {
        source->skip(backward ? -1 : 1);
      }
    };

    progress = rt::isEmpty(lNoProgress);
    const uint64_t refresh = std::max<uint64_t>(5, srcCount / 50);
    if (progress) util::callIfExists("MOZIZ", {Value("E"), Value(), Value(src), Value(true)});
    uint64_t visited = 0;
    // The work table's rows, counted here: the window shows every tenth as it is written.
    uint64_t rows = w->lastRec();
    bool stop = false;
    std::string answer;
    while (truth(bWhile) && !atEnd()) {
      bool tenth = false;
      if (truth(bFor)) {
        const uint32_t recno = source->recNo();
        if (w->append()) tenth = ++rows % 10 == 0;
        w->fieldPut(1, Value(static_cast<double>(recno), 0));
        for (size_t i = 0; i < keys.size(); ++i) putKey(*w, static_cast<int>(i) + 2, workFields[i + 1], keys[i]->call(rt::Args{}));
        if (bEach.isBlock()) bEach.asBlock()->call(rt::Args{});
      }
      // At every step of the source and when a tenth row is written: never on every record
      // visited while the count stands (records passed over, a count still 0).
      if (progress && (visited % refresh == 0 || tenth)) {
        Value r;
        KIVDBIR(Value(static_cast<double>(visited), 0), Value(static_cast<double>(rows), 0), {}, &r);
        if (r.logicalOr(false)) stop = true;
      }
      ++visited;
      step();
      if (stop) {
        stop = false;
        answer = LMEGALLIT();
        if (isAnswer(answer, "FWC")) continue;
        break;
      }
    }
    if (progress) KIVDBIR(Value(static_cast<double>(visited), 0), Value(static_cast<double>(w->lastRec()), 0));
    if (makeIndexes) {
      w->writeBack();
      makeIndexes();
    }
    w->commit();
    w->goTop();
    was.select(src);
    source->goTo(startRec);
    if (progress) util::callIfExists("MOZIZ", {Value("U")});
    progress = false;
    if (w->lastRec() == 0 || isAnswer(answer, "KVE")) {
      WORKDEL(cWork, Value(work));
      return Value();
    }
    return Value(work);
  } catch (...) {
    cleanUp();
    throw;
  }
}

Value WORKGENA(Value& cWork, const Value& aRecNos) {
  VAB_PROC("WORKGENA");
  table::WorkAreas& was = table::workAreas();
  const int back = was.current();
  const std::string dir = filesDir(RDRIVE());
  double largest = 0;
  const std::vector<Value> recnos = aRecNos.isArray() ? aRecNos.asArray()->items : std::vector<Value>{};
  for (const Value& r : recnos) largest = std::max(largest, r.numberOr(0));
  claimName(dir, cWork);
  const std::string path = dir + "WD" + cWork.asString() + ".DBF";
  int work = 0;
  try {
    table::createTable(path, {{"REKSZAM", 'N', rekszamWidth(largest), 0}});
    work = was.use({path, "", false, false, std::nullopt}, freeAreaBeside(back));
    if (work == 0) rt::throwError(rt::makeError(rt::EG_OPEN, "WORKGENA", "Open error", {cWork}));
    table::WorkArea& w = *was.area(work);
    for (const Value& r : recnos) {
      w.append();
      w.fieldPut(1, Value(r.numberOr(0), 0));
    }
    w.commit();
    w.goTop();
  } catch (...) {
    was.select(back);
    WORKDEL(cWork, work ? Value(work) : Value());
    throw;
  }
  was.select(back);
  return Value(work);
}

void WORKDEL(const Value& cWork, const Value& nWork) {
  VAB_PROC("WORKDEL");
  table::WorkAreas& was = table::workAreas();
  const std::string dir = filesDir(RDRIVE());
  std::string ext = ".NTX";
  if (table::WorkArea* cur = was.currentArea()) ext = cur->indexExtension();
  const int n = nWork.isNumeric() ? static_cast<int>(nWork.asInt()) : 0;
  if (n && n != was.current()) {
    if (table::WorkArea* w = was.area(n)) {
      ext = w->indexExtension();
      was.close(n);
    }
  }
  const std::string name = cWork.stringOr("");
  if (name.empty()) return;
  const bool whole = std::toupper(static_cast<unsigned char>(name[0])) == 'W';
  const std::string tablePrefix = whole ? "" : "WD";
  const std::string indexPrefix = whole ? "" : "WI";
  const std::string digits = whole ? (name.size() > 2 ? name.substr(2) : "") : name;
  // The index names of both engines: the current area need not be the work table's.
  const std::string other = upper(ext) == ".CDX" ? ".NTX" : ".CDX";
  const std::string table = dir + tablePrefix + name;
  // Memo files too: nothing else would ever erase them but the next day's clean-up.
  eraseFile(table + ".DBT");
  eraseFile(table + ".FPT");
  eraseFile(dir + indexPrefix + name + ext);
  eraseFile(dir + indexPrefix + name + other);
  for (int i = 1; i <= 9; ++i) {
    const std::string base = dir + "W" + std::to_string(i) + digits;
    if (!existsFile(base + ext)) break;
    eraseFile(base + ext);
  }
  // The table last: its file holds the name, and a task that claims the name anew must find none
  // of the other files left to be erased under it.
  eraseFile(table + ".DBF");
}

void WORKDELOLDB(const std::vector<WorkFileEntry>& entries, const std::string& dir, bool nameCheck) {
  const rt::Date today = rt::clock::today();
  for (const WorkFileEntry& e : entries) {
    if (e.date.empty() || !(e.date < today)) continue;
    if (nameCheck) {
      if (e.name.size() < 2) continue;
      const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(e.name[1])));
      if (std::string_view("SD123456789").find(second) == std::string_view::npos) continue;
    }
    // Another workstation's or window's table still open since an earlier day stays.
    if (fileHeld(dir, e.name)) continue;
    std::error_code ec;
    fs::remove(fs::path(dir) / e.name, ec);
  }
}

void WORKDELOLDA(const std::string& mask, const std::string& dir, bool nameCheck) {
  std::vector<std::string> masks{mask};
  if (nameCheck) {
    const std::string up = upper(mask);
    const size_t at = up.rfind(".DBF");
    if (at != std::string::npos) {
      masks.push_back(mask.substr(0, at) + ".DBT");
      masks.push_back(mask.substr(0, at) + ".FPT");
    }
  }
  for (const std::string& m : masks) {
    std::vector<WorkFileEntry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code fe;
      if (!it->is_regular_file(fe)) continue;
      const std::string name = it->path().filename().string();
      if (rt::fileMaskMatch(m, name)) entries.push_back({name, localDate(it->path())});
    }
    WORKDELOLDB(entries, dir, nameCheck);
  }
}

void WORKDELOLD() {
  VAB_PROC("WORKDELOLD");
  const std::string current = filesDir("");
  const std::string work = filesDir(RDRIVE());
  WORKDELOLDA("W*.DBF", current, true);
  WORKDELOLDA("W*.NTX", current, false);
  WORKDELOLDA("W*.DBF", work, true);
  WORKDELOLDA("W*.NTX", work, false);
}

VAB_REGISTER(print_lists_work_tables) {
  using rt::Args;
  rt::registerFunction("RDRIVE", [](Args) { return Value(RDRIVE()); }, 0, 0);
  rt::registerFunction("RDRIVEGEN", [](Args a) {
    Value save;
    const std::string dir = RDRIVEGEN(save);
    if (a.count() >= 1) a.ref(1) = save;
    return Value(dir);
  }, 0, 1);
  rt::registerFunction("DECPOS", [](Args a) { return Value(DECPOS(a[1], a[2].stringOr(""))); }, 2, 2, true);
  rt::registerFunction("WORKGEN", [](Args a) {
    Value name = a[1];
    Value r = WORKGEN(name, a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    if (a.count() >= 1) a.ref(1) = name;
    return r;
  }, 3, 9);
  rt::registerFunction("WORKGENA", [](Args a) {
    Value name = a[1];
    Value r = WORKGENA(name, a[2]);
    if (a.count() >= 1) a.ref(1) = name;
    return r;
  }, 2, 2);
  rt::registerFunction("WORKDEL", [](Args a) {
    WORKDEL(a[1], a[2]);
    return Value();
  }, 1, 2);
  rt::registerFunction("WORKDELOLD", [](Args) {
    WORKDELOLD();
    return Value();
  }, 0, 0);
}

}  // namespace vab
