// What the item-list tests share: a new data directory (tables may be replaced by narrower or
// wider layouts first), work tables in a folder of the test's own, rows written by field name,
// and stand-ins of the windows: criteria windows answering from a queue (an empty answer is
// Esc), the further-table questions answering from a map, the sort dialog, the column chooser
// and the browse, each recording what it was given.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/types.h"

namespace vab::testing {

using rt::Value;
using ItemFields = std::vector<std::pair<const char*, Value>>;

// A catalogue table's layout cut to its first n fields, with `extra` fields after them.
inline std::vector<table::FieldDef> itemLayout(const char* file, size_t n, const std::vector<table::FieldDef>& extra = {}) {
  std::vector<table::FieldDef> fields;
  for (const auto& t : db::Catalogue::builtin().tables()) {
    if (t.file != file) continue;
    for (const auto& f : t.fields)
      if (fields.size() < n) fields.push_back({f.name, f.type, f.width, f.decimals});
  }
  fields.insert(fields.end(), extra.begin(), extra.end());
  return fields;
}

// The numbers of a criteria field list: a field as its number, a look-up {d, k, f} as
// 100 × k + f, a two-level look-up {d, k, {p, k2, f}} as 10000 × k + 100 × k2 + f, a computed
// column as -1.
inline std::vector<int> itemFieldNumbers(const Value& list) {
  std::vector<int> r;
  if (!list.isArray()) return r;
  for (const Value& f : list.asArray()->items) {
    if (f.isNumeric()) r.push_back(f.asInt());
    else if (f.isArray() && f.asArray()->size() >= 3 && f.asArray()->at(1).isArray() && f.asArray()->at(3).isArray() &&
             f.asArray()->at(3).asArray()->size() >= 3 && f.asArray()->at(3).asArray()->at(1).isArray() &&
             f.asArray()->at(3).asArray()->at(3).isNumeric()) {
      const auto& in = *f.asArray()->at(3).asArray();
      r.push_back(10000 * f.asArray()->at(2).asInt() + 100 * in.at(2).asInt() + in.at(3).asInt());
    } else if (f.isArray() && f.asArray()->size() >= 3 && f.asArray()->at(1).isArray() && f.asArray()->at(3).isNumeric()) {
      r.push_back(100 * f.asArray()->at(2).asInt() + f.asArray()->at(3).asInt());
    } else {
      r.push_back(-1);
    }
  }
  return r;
}

class ItemListTest : public MasterTest {
 protected:
  struct Window {
    Value table, window, title, fields, specs, width;
  };
  struct Browse {
    std::string title, help;
    Value columns, sums, enter, area;
    std::vector<uint32_t> records;  // the item records shown, in browse order
  };

  void SetUp() override {
    makeDataDir("itemlist");
    replaceTables();
    openDataDir();
    workDirWas_ = std::getenv("VAB_WORK_DIR") ? std::getenv("VAB_WORK_DIR") : "";
    work_ = data_ / "WORK";
    std::filesystem::create_directories(work_);
    ::setenv("VAB_WORK_DIR", work_.c_str(), 1);
    rt::registerFunction("C_TEMPDIR", [dir = work_.string() + "/"](rt::Args) { return Value(dir); }, 0, 1);
    rt::clock::setFixedLocal(2024, 5, 15, 12);
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      windows.push_back({a[2], a[3], a[4], a[5], a[6], a[8]});
      if (inCriteria) inCriteria();
      a.ref(11) = Value(" (" + std::to_string(windows.size()) + ")");
      if (answers.empty()) return Value::array({});
      std::function<Value(const Value&)> next = answers.front();
      answers.pop_front();
      return next(a[5]);
    });
    rt::registerFunction("LEKMMG", [this](rt::Args a) {
      const int code = a[1].asInt();
      asked.push_back(code);
      const bool yes = furtherWanted.count(code) && furtherWanted[code];
      if (a.count() >= 2) a.ref(2) = Value(yes);
      return Value(yes);
    });
    rt::registerFunction("LEKABLZAR", [this](rt::Args a) {
      if (a[1].logicalOr(false)) ++furtherClosed;
      return Value(false);
    });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) {
      ++closed;
      return Value();
    });
    rt::registerFunction("SORTBEKER", [this](rt::Args a) {
      a.ref(1) = sortOrder;
      return Value();
    });
    rt::registerFunction("MMG", [this](rt::Args a) {
      if (a[1].numberOr(0) == 2) ++noData;
      return Value(false);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Browse b;
      b.title = TableDesc(a[1]).title();
      b.help = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
      b.columns = a[4];
      b.sums = a[5];
      b.enter = a[12];
      b.area = a[13];
      b.records = shown(a[13]);
      browses.push_back(b);
      if (inBrowse) inBrowse();
      return Value();
    });
  }

  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    if (workDirWas_.empty()) ::unsetenv("VAB_WORK_DIR");
    else ::setenv("VAB_WORK_DIR", workDirWas_.c_str(), 1);
    closeDataDir();
  }

  // Tables a test replaces before the dictionary runs.
  virtual void replaceTables() {}
  void replaceTable(const char* file, const std::vector<table::FieldDef>& fields) {
    const std::filesystem::path path = data_ / (std::string(file) + ".DBF");
    std::filesystem::remove(path);
    table::createTable(path.string(), fields);
  }

  // The work files ("WD…", "WI…") in the work folder and the data directory.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& dir : {work_, data_})
      for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string n = rt::upper(e.path().filename().string());
        if (n.starts_with("WD") || n.starts_with("WI")) names.push_back(e.path().string());
      }
    return names;
  }

  // The item records a browse shows: those the work table points to, else the table itself.
  static std::vector<uint32_t> shown(const Value& area) {
    std::vector<uint32_t> r;
    auto& areas = table::workAreas();
    table::WorkArea* items = areas.currentArea();
    const int n = static_cast<int>(area.numberOr(0));
    table::WorkArea* work = n > 0 ? areas.area(n) : nullptr;
    if (!items || !work) return r;
    const uint32_t rec = work->recNo();
    if (work == items) {
      for (work->goTop(); !work->eof(); work->skip(1)) r.push_back(work->recNo());
    } else {
      for (work->goTop(); !work->eof(); work->skip(1)) r.push_back(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
    }
    work->goTo(rec);
    return r;
  }

  // Criteria rows for a field list: every row empty but those given (1-based position → row).
  static std::function<Value(const Value&)> rowsWith(std::map<size_t, Value> set) {
    return [set](const Value& fields) {
      std::vector<Value> rows;
      for (size_t i = 1; i <= fields.asArray()->size(); ++i)
        rows.push_back(set.count(i) ? set.at(i) : Value::array({Value(), Value()}));
      return Value::array(std::move(rows));
    };
  }

  static void seed(const char* desc, const std::vector<ItemFields>& rows) { seedTable(desc, rows); }

  std::vector<Window> windows;
  std::deque<std::function<Value(const Value&)>> answers;
  std::function<void()> inCriteria, inBrowse;
  std::map<int, bool> furtherWanted;
  std::vector<int> asked;
  std::vector<Browse> browses;
  Value sortOrder;
  int furtherClosed = 0, closed = 0, noData = 0;
  std::filesystem::path work_;
  std::string workDirWas_;
};

}  // namespace vab::testing
