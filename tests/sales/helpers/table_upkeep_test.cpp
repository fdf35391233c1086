// Restoring a deleted browse row, the field-appending conversions (read back by python3-dbf) and
// the clean-up of empty stock rows, also while another workstation holds the table.
#include "sales/helpers/table_upkeep.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"

namespace vab::sales::table_upkeep_test {

using rt::Value;

class Browse : public rt::Object {
 public:
  std::string className() const override { return "KBROWSE"; }
  rt::Value callMethod(std::string_view n, rt::Args) override {
    calls.emplace_back(n);
    return {};
  }
  std::vector<std::string> calls;
};

class TableUpkeep : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("N");
    });
    table_upkeep_detail::setProgramEnd([this] { ++ends; });
  }
  void TearDown() override {
    table_upkeep_detail::setProgramEnd({});
    HelpersTest::TearDown();
  }
  std::vector<std::string> fieldNames(const Value& desc) {
    EXPECT_TRUE(DBSELECT(desc));
    std::vector<std::string> out;
    for (const auto& f : table::workAreas().currentArea()->structure()) out.push_back(f.name);
    table::workAreas().close(table::workAreas().current());
    return out;
  }
  // python3-dbf reads the table: its field names and the first field of every record.
  std::string readByPython(const std::string& file) {
    const std::string out = root_ + "/py.out";
    const int rc = table::testing::runPython(root_ + "/read.py", R"PY(
import dbf, sys
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
with open(sys.argv[2], 'w') as o:
    o.write(','.join(t.field_names) + '|' + ','.join(str(r[0]).strip() for r in t))
)PY", {root_ + "/" + file, out});
    EXPECT_EQ(rc, 0);
    std::ifstream in(out);
    std::string s;
    std::getline(in, s);
    return s;
  }
  // A child process that opens the table shared and holds it (with a record lock when given)
  // until release() is called.
  struct Holder {
    pid_t pid = -1;
    int done[2] = {-1, -1};
    void release() {
      if (pid <= 0) return;
      (void)!::write(done[1], "x", 1);
      int status = 0;
      ::waitpid(pid, &status, 0);
      pid = -1;
    }
    ~Holder() { release(); }
  };
  void hold(Holder& h, const std::string& file, uint32_t lockRecord = 0) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(h.done), 0);
    h.pid = ::fork();
    if (h.pid == 0) {
      table::OpenSpec spec;
      spec.file = root_ + "/" + file;
      spec.alias = "OTHER";
      table::workAreas().use(spec);
      char c = 'O';
      if (lockRecord && !table::workAreas().currentArea()->dbrlock(lockRecord)) c = 'F';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(h.done[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'O');
  }

  std::vector<std::string> boxes;
  std::string answer = "I";
  int ends = 0;
};

TEST_F(TableUpkeep, RestoreAsksAndTakesTheRecordLock) {
  const Value desc = makeTable("KODOK", "kodok", {{"KOD", 'C', 4, 0}}, {"KOD"}, {{Value("A")}, {Value("B")}});
  auto browse = std::make_shared<Browse>();
  rt::registerFunction("GETKBROWS", [&](rt::Args) { return Value(rt::ObjectPtr(browse)); });
  ASSERT_TRUE(DBSELECT(desc));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(2);
  ASSERT_TRUE(w->rlock());
  w->deleteRecord();
  w->unlockAll();
  w->commit();

  struct Step {
    const char* answer;
    bool heldElsewhere;
    bool deletedAfter;
  } steps[] = {{"N", false, true}, {"I", true, true}, {"I", false, false}};
  for (const auto& s : steps) {
    Holder h;
    if (s.heldElsewhere) hold(h, "KODOK.DBF", 2);
    answer = s.answer;
    boxes.clear();
    browse->calls.clear();
    w->goTo(2);
    RVISSZA(desc);
    h.release();
    w->goTo(2);
    EXPECT_EQ(w->deleted(), s.deletedAfter) << s.answer << s.heldElsewhere;
    EXPECT_EQ(boxes.front(), "A törölt adatsor visszaállítható ?");
    EXPECT_EQ(browse->calls.size(), s.deletedAfter ? 0u : 1u);
    EXPECT_FALSE(w->isLocked(2));
  }
  ASSERT_EQ(browse->calls.size(), 1u);
  EXPECT_EQ(browse->calls[0], "RefreshCurrent");
}

TEST_F(TableUpkeep, ConversionsAppendOnlyMissingFields) {
  struct Case {
    const char* var;
    const char* file;
    std::vector<table::FieldDef> fields;
    void (*run)();
    std::vector<std::string> added;  // empty: left as it was
    bool ends;
  };
  auto numbered = [](int n) {
    std::vector<table::FieldDef> f{{"KOD", 'C', 10, 0}};
    for (int i = 2; i <= n; ++i) f.push_back({"F" + std::to_string(i), 'N', 5, 0});
    return f;
  };
  auto with = [](std::vector<std::string> names) {
    std::vector<table::FieldDef> f{{"KOD", 'C', 10, 0}};
    for (auto& n : names) f.push_back({n, 'N', 8, 2});
    return f;
  };
  Case cases[] = {
      {"szlafej", "SZLAFEJ", numbered(24), SZFEJENGCONV, {"SZKPVEVO", "SZFENG"}, false},
      {"szlafej", "SZLAFEJ", numbered(25), SZFEJENGCONV, {}, false},
      {"agtor", "AGTOR", with({"ANEV"}), AGMESZCONV, {"AMESZORZ"}, true},
      {"agtor", "AGTOR", with({"ATOMEG"}), AGMESZCONV, {}, false},
      {"agtor", "AGTOR", with({"AMESZORZ1"}), AGMESZCONV, {}, false},
      {"agtor", "AGTOR", with({"AMERETX"}), TTAGCONV, {}, false},
      {"agtor", "AGTOR", with({"ANEV"}), TTAGCONV, {"AMERETX", "AMERETY", "AMERETZ", "ASZIN"}, true},
  };
  for (const auto& c : cases) {
    for (const auto& e : std::filesystem::directory_iterator(root_))
      if (rt::upper(e.path().filename().string()).starts_with(c.file)) std::filesystem::remove(e.path());
    const Value desc = makeTable(c.file, c.var, c.fields, {"KOD"}, {{Value("K1")}, {Value("K2")}});
    std::vector<std::string> want;
    for (const auto& f : c.fields) want.push_back(f.name);
    want.insert(want.end(), c.added.begin(), c.added.end());
    ends = 0;
    boxes.clear();
    for (int run = 0; run < 2; ++run) c.run();  // the second run finds nothing to do
    EXPECT_EQ(fieldNames(desc), want) << c.file << " " << c.added.size();
    EXPECT_EQ(ends, c.ends ? 1 : 0) << c.file;
    EXPECT_EQ(boxes.size(), c.ends ? 1u : 0u);
    if (c.ends) {
      EXPECT_EQ(boxes[0], "Konverzió történt, a programot újra kell indítani !");
    }
    std::string names;
    for (const auto& n : want) names += (names.empty() ? "" : ",") + rt::lower(n);
    EXPECT_EQ(readByPython(std::string(c.file) + ".DBF"), names + "|K1,K2");
  }
}

class StockCleanUp : public TableUpkeep {
 protected:
  Value stock(const std::vector<std::vector<double>>& rows) {
    std::vector<std::vector<Value>> r;
    int n = 0;
    for (const auto& amounts : rows) {
      std::vector<Value> row{Value(1), Value("A" + std::to_string(++n))};
      for (size_t i = 0; i < amounts.size(); ++i) {
        if (i == 2) row.emplace_back();  // the opening date stays empty
        row.push_back(Value::number(amounts[i]));
      }
      r.push_back(row);
    }
    return makeTable("RAKTAR", "raktar",
                     {{"RAKSZAM", 'N', 3, 0}, {"RASZAM", 'C', 14, 0}, {"RNYITOKM", 'N', 12, 3}, {"RNYITOKE", 'N', 14, 2},
                      {"RNYITODAT", 'D', 8, 0}, {"RNOVEKM", 'N', 12, 3}, {"RNOVEKE", 'N', 14, 2}, {"RCSOKKM", 'N', 12, 3},
                      {"RCSOKKE", 'N', 14, 2}},
                     {"Str(RAKSZAM,3)+RASZAM", "RASZAM"}, r);
  }
  std::vector<std::string> codes(const Value& desc) {
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    std::vector<std::string> out;
    rt::currentTask().settings.deleted = false;
    for (w->goTop(); !w->eof(); w->skip()) out.push_back(std::string(rt::rtrim(w->fieldGet(2).stringOr(""))));
    rt::currentTask().settings.deleted = true;
    table::workAreas().close(w->number());
    return out;
  }
};

TEST_F(StockCleanUp, RemovesOnlyRowsWithoutOpeningBalanceAndMovements) {
  // opening quantity and value, increase quantity and value, decrease quantity and value
  const Value desc = stock({
      {2, 0},              // A1 kept: opening quantity
      {0, 0},              // A2 removed
      {5, -5},             // A3 kept: an opening balance, though its sum is 0
      {0, 0, 3, 300},      // A4 kept: movements
      {0, 0, 0, 0, 1, 0},  // A5 kept: a decrease
      {0, 0, 0, 0, 0, 0},  // A6 removed
  });
  for (int run = 0; run < 2; ++run) {
    RAKTSET();
    EXPECT_EQ(codes(desc), (std::vector<std::string>{"A1", "A3", "A4", "A5"})) << "packed, deleted rows gone";
  }
  // Each run tells the clerk how many rows it removed.
  EXPECT_EQ(boxes, (std::vector<std::string>{"A nyitókészlet nélküli készletadatok törlése kész.|Törölt sorok: 2",
                                             "A nyitókészlet nélküli készletadatok törlése kész.|Törölt sorok: 0"}));
  EXPECT_TRUE(rt::isEntryPoint("RAKTSET"));
}

TEST_F(StockCleanUp, AnotherWorkstationHoldingTheTableStopsItWithAMessage) {
  const Value desc = stock({{0, 0}, {1, 0}});
  {
    Holder h;
    hold(h, "RAKTAR.DBF");
    RAKTSET();
  }
  EXPECT_EQ(codes(desc), (std::vector<std::string>{"A1", "A2"}));
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("más is használja"), std::string::npos) << boxes.back();
  boxes.clear();
  RAKTSET();
  EXPECT_EQ(codes(desc), (std::vector<std::string>{"A2"}));
}

}  // namespace vab::sales::table_upkeep_test
