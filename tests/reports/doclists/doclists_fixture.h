// A data directory with small document tables for the document-list tests, and stand-ins for
// the windows around the real query: the criteria window (answers queued per call), the
// further-table question, the sort dialog, the progress window and the browse (which records
// what it was shown and can act inside it).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::doclists::test {

using rt::Value;
using vab::testing::ix;
using vab::testing::openSpec;

inline Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
inline Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }
inline Value nums(std::initializer_list<int> ns) {
  std::vector<Value> v;
  for (int n : ns) v.emplace_back(n);
  return arr(std::move(v));
}
inline size_t sizeOf(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }
inline Value at(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }

// What the criteria window was opened with.
struct Asked {
  Value placement, desc, window, fields, specs;
  std::string title;
  int distance = 0, width = 0;
};

// What the browse was shown.
struct Browsed {
  std::string title, help, viewTitle, sharedTitle;
  Value columns, sums, colours, enter, area;
  std::vector<std::string> firstFields;  // field 1 of the listed source records, in list order
  bool deletedHidden = false;
  bool sourceCurrent = false;  // the browse starts on the source table
  double total = 0;            // of the source field `sumField` over the listed rows
};

class DocListTest : public vab::testing::DataDirTest {
 protected:
  DocListTest() : DataDirTest("doclists", "I", [](int) {}) {}

  void SetUp() override {
    DataDirTest::SetUp();
    rt::publics::set("R_Nyelv", Value(1));
    workTablesBefore = workTablesLeft();
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      Asked s{a[1], a[2], a[3], a[5], a[6], a[4].stringOr(""), static_cast<int>(a[7].numberOr(0)), static_cast<int>(a[8].numberOr(0))};
      asked.push_back(s);
      if (answers.empty()) return arr({});
      auto [rows, text] = answers.front();
      answers.pop_front();
      if (a.count() >= 11) a.ref(11) = Value(text);
      return rows;
    }, 0, 11);
    rt::registerFunction("SORTBEKER", [this](rt::Args a) {
      a.ref(1) = sortOrder;
      sortHighest.push_back(static_cast<int>(a[2].numberOr(0)));
      return Value();
    }, 1, 2);
    // The list's own closes counted, and every close passed on: a window the real query opened
    // must still close. The query's progress window, which closes itself, is made only where
    // the program's windows are up, so its close is not the list's and not counted.
    const rt::FunctionInfo* close = rt::findFunction("ABLAKZAR");
    rt::registerFunction("ABLAKZAR", [this, real = close ? close->fn : rt::NativeFn()](rt::Args a) {
      if (rt::procName(0) != "MOZIZ") ++windowsClosed;
      return real ? real(a) : Value();
    }, 0, 1);
    rt::registerFunction("MMG", [this](rt::Args a) { messages.push_back(static_cast<int>(a[1].numberOr(0))); return Value(); }, 0, 1);
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(false); }, 0, 3);
    rt::registerFunction("TIME", [this](rt::Args) { return Value(clock); }, 0, 0);
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Browsed b;
      b.title = at(a[3], 1).stringOr("");
      b.help = at(a[3], 2).stringOr("");
      b.viewTitle = TableDesc(a[1]).title();
      // What another window (a task of its own) reads of the shared descriptor meanwhile.
      std::thread([&] {
        rt::Task other("other window");
        rt::TaskScope inOther(other);
        b.sharedTitle = TableDesc(sharedDesc).title();
      }).join();
      b.columns = a[4];
      b.sums = a[5];
      b.colours = a[8];
      b.enter = a[12];
      b.area = a[13];
      b.deletedHidden = rt::currentTask().settings.deleted;
      table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      table::WorkArea* source = table::workAreas().area(table::workAreas().areaOf(sourceAlias));
      b.sourceCurrent = source && source == table::workAreas().currentArea();
      if (work && source) {
        uint32_t last = 0;
        for (work->goTop(); !work->eof(); work->skip(1)) {
          if (work != source) source->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
          b.firstFields.push_back(text(source->fieldGet(sourceField)));
          if (sumField > 0) b.total += source->fieldGet(sumField).numberOr(0);
          last = source->recNo();
        }
        // The browse stands on the last listed row.
        if (last > 0) source->goTo(last);
      }
      browsed.push_back(b);
      if (inside) inside();
      return arr({});
    }, 0, 19);
  }

  static std::string text(const Value& v) {
    if (v.isString()) return std::string(rt::rtrim(v.asString()));
    if (v.isNumeric()) return std::to_string(v.asInt());
    return {};
  }

  // A table file in the data directory and its PUBLIC descriptor `name`, indexed on `key`.
  void makeTable(const std::string& file, const char* name, const std::vector<table::FieldDef>& fields, const char* key,
                 const std::vector<std::vector<Value>>& records = {}, const std::string& title = "Tábla") {
    table::createTable(root_ + "/" + file + ".DBF", fields);
    std::vector<Value> heads;
    for (const auto& f : fields) heads.emplace_back(f.name);
    rt::publics::set(name, makeDescriptor(TableHead{file, title, false, {}}, arr(heads), arr(heads), {ix((file.substr(0, 7) + "1").c_str(), key)}));
    const int a = table::workAreas().use(openSpec(root_ + "/" + file + ".DBF", "FILL" + file));
    table::WorkArea* wa = table::workAreas().area(a);
    for (const auto& r : records) {
      wa->append();
      for (size_t i = 0; i < r.size(); ++i)
        if (!r[i].isNil()) wa->fieldPut(static_cast<int>(i + 1), r[i]);
    }
    wa->commit();
    table::workAreas().close(a);
  }

  // The work tables ("WD…") left in the work directory.
  static std::vector<std::string> workTablesLeft() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(rt::workDir())) {
      const std::string n = e.path().filename().string();
      if (n.rfind("WD", 0) == 0 || n.rfind("wd", 0) == 0) out.push_back(n);
    }
    return out;
  }

  std::vector<std::string> workTablesBefore;
  std::deque<std::pair<Value, std::string>> answers;  // criteria rows and text per window
  std::vector<Asked> asked;
  std::vector<Browsed> browsed;
  std::vector<int> messages, sortHighest;
  Value sortOrder;
  Value sharedDesc;
  std::string sourceAlias;  // the table the work table's rows come from
  int sourceField = 1, sumField = 0;
  int windowsClosed = 0;
  std::string clock = "10:11:12";
  std::function<void()> inside;
};

}  // namespace vab::doclists::test
