// The query selection into a work table: the structure and sort key of the work table, what is
// copied, the work-table name, the stop answers, the silent run, the record-number area, the
// header fast path, and the table as another DBF reader sees it.
#include "print/lists/query_select.h"

#include <fstream>

#include "platform/rt/strings.h"
#include "platform/table/python_reader.h"
#include "print/lists/query_fixture.h"
#include "print/print_area_support.h"
#include "util/entry_check.h"
#include "util/value_text.h"

namespace vab::test {
namespace {

using Names = std::vector<std::string>;

// The work drive of the tests and the index-key builder of the work tables, as their module
// gives them.
class SelectSupport {
 public:
  explicit SelectSupport(const std::string& dir)
      : rdrive_("RDRIVE", [dir](rt::Args) { return Value(dir); }),
        indmakr_("INDMAKRGEN", [](rt::Args a) {
          std::string key = a[1].stringOr("");
          const std::string name = a[2].stringOr(""), type = a[3].stringOr("");
          if (!key.empty()) key += "+";
          if (type == "N") return Value(key + "Str(" + name + ")");
          if (type == "C") return Value(key + "HUpper(" + name + ")");
          if (type == "D") return Value(key + "DtoC(" + name + ")");
          if (type == "L") return Value(key + "Log_Disp(" + name + ")");
          return Value();
        }) {}

 private:
  StandIn rdrive_, indmakr_;
};

class SelectTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    detail::resetKivdbir();
    work_ = dir_ / "wrk";
    std::filesystem::create_directories(work_);
    support_ = std::make_unique<SelectSupport>(work_.string() + "/");
    base_ = makeBase({{"ABCD", 5, date(2024, 1, 5), true},
                      {"abc", 10, date(2024, 2, 10), false},
                      {"XABC", 15, date(2024, 3, 15), true},
                      {"AB", 20, date(2024, 4, 20), false},
                      {"XCD", 25, date(2024, 5, 25), true},
                      {"Bela", 30, date(2024, 6, 30), false},
                      {"Cecil", 35, date(2024, 7, 5), true},
                      {"Anna", 40, date(2024, 8, 10), false}});
  }
  void TearDown() override {
    support_.reset();
    QueryTest::TearDown();
  }
  Value none() { return arr({row({}), row({}), row({}), row({}), row({})}); }
  Value crit(int field, const Value& r) {
    Value c = none();
    c.asArray()->items[static_cast<size_t>(field - 1)] = r;
    return c;
  }
  Value sor(std::vector<std::string> entries) {
    std::vector<Value> v;
    for (auto& e : entries) v.push_back(Value(e));
    return arr(v);
  }
  Value fields() { return arr({Value(1), Value(2), Value(3), Value(4), Value(5)}); }
  Value run(const Value& aSor, const Value& aFelt, std::string& name, const QueryOptions& o = {}) {
    return TEMPLSTGEN(aSor, aFelt, name, fields(), o);
  }
  QueryOptions silent() {
    QueryOptions o;
    o.silent = Value(true);
    return o;
  }
  std::vector<std::string> workFiles() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(work_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Field `f` of every record of the work area, in its index order.
  std::vector<std::string> column(int area, int f) {
    std::vector<std::string> out;
    table::WorkArea& w = *table::workAreas().area(area);
    for (w.goTop(); !w.eof(); w.skip()) {
      const Value v = w.fieldGet(f);
      out.push_back(v.isNumeric() ? LTRIMSTR(v) : std::string(rt::rtrim(v.stringOr("?"))));
    }
    return out;
  }
  std::string structure(int area) {
    std::string s;
    for (const auto& f : table::workAreas().area(area)->structure())
      s += (s.empty() ? "" : ";") + f.name + " " + f.type + std::to_string(f.len) + "." + std::to_string(f.dec);
    return s;
  }
  std::filesystem::path work_;
  std::unique_ptr<SelectSupport> support_;
  int base_ = 0;
};

TEST_F(SelectTest, NothingSetGivesTheBaseAreaAndNoFile) {
  std::string name = "101010";
  EXPECT_EQ(run(sor({"", ""}), none(), name, silent()).numberOr(0), base_);
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(SelectTest, TheWorkTableHasTheSortColumnsAndTheirKey) {
  struct Case {
    std::vector<std::string> sor;
    std::string structure, key;
  } cases[] = {
      {{"3"}, "REKSZAM N6.0;DATUM D8.0", "DATUM"},
      {{"2"}, "REKSZAM N6.0;SZAM N8.2", "SZAM"},
      {{"", "1"}, "REKSZAM N6.0;NEV C40.0", "HUpper(NEV)"},
      {{"2", "1", "3"}, "REKSZAM N6.0;SZAM N8.2;NEV C40.0;DATUM D8.0", "Str(SZAM)+HUpper(NEV)+DtoC(DATUM)"},
      {{"5", "4"}, "REKSZAM N6.0;MEGJ C20.0;AKTIV C1.0", "HUpper(MEGJ)+HUpper(AKTIV)"},
  };
  int n = 0;
  for (auto& c : cases) {
    std::string name = "20000" + std::to_string(n++);
    const Value area = run(sor(c.sor), none(), name, silent());
    ASSERT_TRUE(area.isNumeric()) << c.key;
    EXPECT_EQ(structure(static_cast<int>(area.asInt())), c.structure);
    table::WorkArea& w = *table::workAreas().area(static_cast<int>(area.asInt()));
    EXPECT_EQ(w.orderKey(1), c.key);
    EXPECT_EQ(w.lastRec(), 8u);
    Value sortFields;
    ASSERT_TRUE(rt::findVar("aSortField", sortFields));
    EXPECT_EQ(sortFields.asArray()->size() + 1, static_cast<size_t>(w.fieldCount()));
    EXPECT_TRUE(std::filesystem::exists(work_ / ("WD" + name + ".DBF")));
    EXPECT_TRUE(std::filesystem::exists(work_ / ("WI" + name + ".NTX")));
    table::workAreas().close(static_cast<int>(area.asInt()));
    table::workAreas().select(base_);
  }
  // The logical column holds the yes/no letter.
  std::string name = "300000";
  const Value area = run(sor({"4"}), none(), name, silent());
  EXPECT_EQ(column(static_cast<int>(area.asInt()), 2), (Names{"I", "I", "I", "I", "N", "N", "N", "N"}));
}

TEST_F(SelectTest, CriteriaWithoutSortKeepScanOrderAndNoIndex) {
  std::string name = "400000";
  const Value area = run(sor({}), crit(2, row(Value(10), Value(30))), name, silent());
  ASSERT_TRUE(area.isNumeric());
  const int a = static_cast<int>(area.asInt());
  EXPECT_EQ(structure(a), "REKSZAM N6.0");
  EXPECT_EQ(table::workAreas().area(a)->orderCount(), 0);
  EXPECT_EQ(column(a, 1), (Names{"2", "3", "4", "5", "6"}));
  EXPECT_EQ(workFiles(), (Names{"WD400000.DBF"}));
}

TEST_F(SelectTest, SelectedRecordsAreSortedAndTheBaseIsLeftAsItWas) {
  table::WorkArea& b = *table::workAreas().area(base_);
  b.goTo(6);
  std::string name = "500000";
  const Value area = run(sor({"1"}), crit(2, row(Value(10), Value(30))), name, silent());
  const int a = static_cast<int>(area.asInt());
  EXPECT_EQ(column(a, 2), (Names{"AB", "abc", "Bela", "XABC", "XCD"}));
  EXPECT_EQ(column(a, 1), (Names{"4", "2", "6", "3", "5"}));
  EXPECT_EQ(table::workAreas().current(), base_);
  EXPECT_EQ(b.recNo(), 6u);
  EXPECT_EQ(b.order(), 0);
}

TEST_F(SelectTest, ATakenNameIsCountedUp) {
  std::ofstream(work_ / "WD123999.DBF") << "";
  std::string name = "123999";
  ASSERT_TRUE(run(sor({"1"}), none(), name, silent()).isNumeric());
  EXPECT_EQ(name, "124000");
  EXPECT_TRUE(std::filesystem::exists(work_ / "WD124000.DBF"));
}

TEST_F(SelectTest, TheRecordNumberFieldWidensWithTheBaseTable) {
  // Tables written straight to disk, one-character records, the last one "X".
  for (uint32_t count : {999999u, 1000000u, 1000001u}) {
    SCOPED_TRACE(count);
    table::workAreas().closeAll();
    const std::string file = (dir_ / "BIG.DBF").string();
    table::createTable(file, {{"A", 'C', 1, 0}}, table::Engine::DbfNtx);
    {
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(4);
      const unsigned char n[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                  static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
      f.write(reinterpret_cast<const char*>(n), 4);
      f.seekp(0, std::ios::end);
      f.seekp(static_cast<std::streamoff>(f.tellp()) - 1);  // over the end-of-file mark
      std::string recs(static_cast<size_t>(count) * 2, ' ');
      recs.back() = 'X';
      f.write(recs.data(), static_cast<std::streamsize>(recs.size()));
      f.put('\x1a');
    }
    table::OpenSpec spec;
    spec.file = file;
    spec.shared = false;
    table::workAreas().use(spec, 0);
    std::vector<table::FieldDef> s;
    TEMPSTRUGEN(sor({"1"}), arr({Value(1)}), s);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].len, count >= 1000000 ? 7 : 6);
    if (count != 1000000) continue;
    // The last record selected: its number fits, and the work table holds it.
    std::string name = "700000";
    const Value area = TEMPLSTGEN(sor({}), arr({row(Value("X"), Value("X"))}), name, arr({Value(1)}), silent());
    ASSERT_TRUE(area.isNumeric());
    EXPECT_EQ(column(static_cast<int>(area.asInt()), 1), Names{"1000000"});
  }
}

TEST_F(SelectTest, ARunEndedByARuntimeErrorLeavesNoWorkTable) {
  QueryOptions o = silent();
  o.afterCopy = Value(rt::CodeBlock::fromFunction([](rt::Args) -> Value {
    rt::throwError(rt::makeError(rt::EG_DATAWIDTH, "REPLACE", "Data width error"));
  }));
  for (const char* sortBy : {"", "1"}) {
    SCOPED_TRACE(sortBy);
    std::string name = "710000";
    EXPECT_THROW(run(*sortBy ? sor({sortBy}) : sor({}), crit(2, row(Value(10), Value(30))), name, o), rt::RuntimeError);
    EXPECT_TRUE(workFiles().empty());
  }
}

// The stop button, then each answer of the question.
TEST_F(SelectTest, StopAnswers) {
  int stopAt = 0, calls = 0;
  std::string answer;
  StandIn mozi("MOZIZ", [&](rt::Args) { return Value(++calls == stopAt); });
  StandIn box("RMESSAGEBOX", [&](rt::Args) { return Value(answer); });
  table::WorkArea& b = *table::workAreas().area(base_);
  {
    // List: what was copied up to the stop (at the fourth record), indexed.
    stopAt = 1, calls = 0, answer = "L";
    std::string name = "600000";
    const Value area = run(sor({"1"}), none(), name);
    ASSERT_TRUE(area.isNumeric());
    const int a = static_cast<int>(area.asInt());
    EXPECT_EQ(column(a, 2), (Names{"AB", "abc", "ABCD", "XABC"}));
    EXPECT_EQ(table::workAreas().area(a)->orderCount(), 1);
  }
  {
    // Continue: everything.
    stopAt = 1, calls = 0, answer = "F";
    std::string name = "610000";
    const Value area = run(sor({"1"}), none(), name);
    EXPECT_EQ(column(static_cast<int>(area.asInt()), 1).size(), 8u);
  }
  {
    // Exit: nothing returned, the work table closed and gone, the base as it was.
    table::workAreas().select(base_);
    b.goTo(5);
    stopAt = 1, calls = 0, answer = "K";
    std::string name = "620000";
    const int before = static_cast<int>(table::workAreas().usedAreas().size());
    EXPECT_TRUE(run(sor({"1"}), none(), name).isNil());
    EXPECT_FALSE(std::filesystem::exists(work_ / "WD620000.DBF"));
    EXPECT_FALSE(std::filesystem::exists(work_ / "WI620000.NTX"));
    EXPECT_EQ(static_cast<int>(table::workAreas().usedAreas().size()), before);
    EXPECT_EQ(table::workAreas().current(), base_);
    EXPECT_EQ(b.recNo(), 5u);
    EXPECT_EQ(b.order(), 0);
  }
}

TEST_F(SelectTest, ASilentRunShowsNothingAndCannotBeStopped) {
  int calls = 0;
  StandIn mozi("MOZIZ", [&](rt::Args) {
    ++calls;
    return Value(true);
  });
  std::string name = "700000";
  const Value area = run(sor({"1"}), none(), name, silent());
  EXPECT_EQ(column(static_cast<int>(area.asInt()), 1).size(), 8u);
  EXPECT_EQ(calls, 0);
}

TEST_F(SelectTest, ARecordNumberAreaNamesTheRecordsToVisit) {
  const std::string file = (dir_ / "NW.DBF").string();
  table::createTable(file, {{"REKSZAM", 'N', 6, 0}}, table::Engine::DbfNtx);
  table::OpenSpec spec;
  spec.file = file;
  spec.shared = false;
  const int nw = table::workAreas().use(spec, 0);
  for (int r : {5, 2, 7}) {
    table::workAreas().area(nw)->append();
    table::workAreas().area(nw)->fieldPut(1, Value(r));
  }
  table::workAreas().select(base_);
  QueryOptions o = silent();
  o.nWork = Value(nw);
  std::string name = "800000";
  const Value area = run(sor({}), crit(2, row({}, Value(1000))), name, o);
  EXPECT_EQ(column(static_cast<int>(area.asInt()), 1), (Names{"5", "2", "7"}));
}

TEST_F(SelectTest, TheWorkTableReadsInPython) {
  if (::access(table::testing::kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  std::string name = "900000";
  const Value area = run(sor({"2", "1", "4"}), crit(2, row(Value(30), Value(40))), name, silent());
  table::workAreas().close(static_cast<int>(area.asInt()));
  const char* const script = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open()
with open(sys.argv[2], 'w', encoding='utf-8') as out:
    out.write(';'.join(t.field_names) + '\n')
    for r in t:
        out.write('|'.join(str(v).strip() for v in r) + '\n')
t.close()
)";
  const std::string out = (dir_ / "out.txt").string();
  ASSERT_EQ(table::testing::runPython((dir_ / "read.py").string(), script, {(work_ / ("WD" + name + ".DBF")).string(), out}), 0);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (Names{"rekszam;szam;nev;aktiv", "6|30.0|Bela|N", "7|35.0|Cecil|I", "8|40.0|Anna|N"}));
}

class SelectInvoiceTest : public InvoiceQueryTest {
 protected:
  void SetUp() override {
    InvoiceQueryTest::SetUp();
    detail::resetKivdbir();
    std::filesystem::create_directories(dir_ / "wrk");
    support_ = std::make_unique<SelectSupport>((dir_ / "wrk").string() + "/");
    makeSampleInvoices(3);
  }
  void TearDown() override {
    support_.reset();
    InvoiceQueryTest::TearDown();
  }
  std::vector<std::string> pairs(int area) {
    std::vector<std::string> out;
    table::WorkArea& w = *table::workAreas().area(area);
    table::WorkArea& items = *table::workAreas().area(itemArea);
    for (w.goTop(); !w.eof(); w.skip()) {
      items.goTo(static_cast<uint32_t>(w.fieldGet(1).asInt()));
      out.push_back(std::string(rt::rtrim(items.fieldGet(1).stringOr(""))) + "/" + std::string(rt::rtrim(w.fieldGet(2).stringOr(""))));
    }
    return out;
  }
  std::unique_ptr<SelectSupport> support_;
};

// Lines of the invoices in a header date range, sorted by article, found through the header.
TEST_F(SelectInvoiceTest, HeaderDateRangeSelectsTheLinesOfItsInvoices) {
  const Value crit = arr({row({}), row(date(2024, 2, 1), date(2024, 3, 31)), row({}), row({})});
  std::string name = "110000";
  QueryOptions o;
  o.silent = Value(true);
  const Value area = TEMPLSTGEN(arr({Value("1")}), crit, name, itemFields(), o);
  ASSERT_TRUE(area.isNumeric());
  EXPECT_EQ(pairs(static_cast<int>(area.asInt())), (Names{"S003/C1", "S006/C1", "S002/C1", "S003/C2", "S006/C2", "S002/C2", "S003/C3", "S006/C3", "S002/C3"}));
  EXPECT_EQ(table::workAreas().current(), itemArea);
  EXPECT_EQ(table::workAreas().area(itemArea)->order(), 1);
}

// List in the key scan ends only the current invoice's lines.
TEST_F(SelectInvoiceTest, ListInTheKeyScanGoesOnWithTheNextInvoice) {
  int calls = 0;
  StandIn mozi("MOZIZ", [&](rt::Args) { return Value(++calls == 1); });
  StandIn box("RMESSAGEBOX", [](rt::Args) { return Value("L"); });
  const Value crit = arr({row({}), row(date(2024, 2, 1), date(2024, 3, 31)), row({}), row({})});
  std::string name = "120000";
  const Value area = TEMPLSTGEN(arr({Value("1")}), crit, name, itemFields());
  ASSERT_TRUE(area.isNumeric());
  // The first report comes at the fourth visited line: S003's three lines, then S006's first.
  EXPECT_EQ(pairs(static_cast<int>(area.asInt())), (Names{"S003/C1", "S006/C1", "S002/C1", "S003/C2", "S002/C2", "S003/C3", "S002/C3"}));
}

}  // namespace
}  // namespace vab::test

namespace vab::test {
namespace {

// A computed column is sized by its first record's text; a longer value later is stored whole.
TEST_F(SelectTest, AComputedColumnGrowsForALongerValue) {
  const Value trimmed(rt::CodeBlock::fromFunction(
      [](rt::Args) { return Value(std::string(rt::rtrim(table::workAreas().need("t").fieldGet(1).stringOr("")))); }));
  const Value cols = arr({arr({Value("Név"), trimmed}), Value(2)});
  std::string name = "130000";
  QueryOptions o = silent();
  const Value area = TEMPLSTGEN(sor({"1"}), arr({row({}), row(Value(25), Value(40))}), name, cols, o);
  ASSERT_TRUE(area.isNumeric());
  const int a = static_cast<int>(area.asInt());
  EXPECT_EQ(column(a, 2), (Names{"Anna", "Bela", "Cecil", "XCD"}));
  EXPECT_EQ(table::workAreas().area(a)->orderKey(1), "HUpper(WORK1)");
  EXPECT_GE(table::workAreas().area(a)->structure()[1].len, 5);
}

// Each task reads the sort columns of its own last work table.
TEST_F(SelectTest, EachTaskHasItsOwnSortColumns) {
  std::vector<table::FieldDef> s;
  TEMPSTRUGEN(sor({"1"}), fields(), s);
  {
    rt::Task other("other");
    rt::TaskScope in(other);
    makeBase({{"X", 1, date(2024, 1, 1), true}}, "MASIK");
    TEMPSTRUGEN(sor({"2", "3", "4"}), fields(), s);
    Value mine;
    ASSERT_TRUE(rt::findVar("aSortField", mine));
    EXPECT_EQ(mine.asArray()->size(), 3u);
    table::workAreas().closeAll();
  }
  Value mine;
  ASSERT_TRUE(rt::findVar("aSortField", mine));
  EXPECT_EQ(mine.asArray()->size(), 1u);
  EXPECT_FALSE(rt::publics::exists("aSortField"));
}

}  // namespace
}  // namespace vab::test
