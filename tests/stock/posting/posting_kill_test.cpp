// A workstation killed while it posts: a child process posts a 5-line invoice to stock and writes
// a return transfer, and is killed (SIGKILL) before its N-th write to a table or index file, for
// N over the whole run. After each kill the tables open whole, in the engine and in python3-dbf
// alike; no stock key and no day's movement is there twice; and the stock rebuild brings the
// stock to what the documents left in the tables say.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "killed_child.h"
#include "platform/table/python_reader.h"
#include "stock/maintenance/stock_rebuild.h"
#include "stock/posting/line_posting.h"
#include "stock/posting/posting_fixture.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

// Each table as python3-dbf reads it: one line per record, fields joined by "|", "*" for a
// deleted record; numbers with three decimals, a blank number as 0.
const char* kReadTables = R"PY(
import sys, dbf
out = open(sys.argv[1], 'w', encoding='utf-8')
for path, names in zip(sys.argv[2::2], sys.argv[3::2]):
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    out.write('#%s %d\n' % (path.rsplit('/', 1)[-1], len(t)))
    for r in t:
        cells = []
        for n in names.split(','):
            v = r[n.lower()]
            if v is None:
                v = 0
            cells.append('%.3f' % v if isinstance(v, (int, float)) else str(v).strip())
        out.write('|'.join(cells) + ('|*' if dbf.is_deleted(r) else '') + '\n')
    t.close()
)PY";

struct Table {
  const char* desc;
  const char* file;
  std::vector<const char*> fields;
};
const std::vector<Table> kTables = {{"raktar", "RAKTAR.DBF", {"RAKSZAM", "RASZAM", "RNYITOKM", "RNOVEKM", "RCSOKKM"}},
                                    {"szlatet", "SZLATET.DBF", {"SZAMLSZM", "TETSZ", "CIKKSZAM", "ELMENNY", "CFAJTA"}},
                                    {"forg", "FORG.DBF", {"FSZAM", "FKIRAKTAR", "FBERAKTAR", "FCIKK", "FMENNY", "FBIZSZAM"}}};

class PostingKilled : public PostingTest {
 protected:
  void extraTables() override {
    for (const char* t : {"BSZFEJ", "BSZTET", "SZLAFEJ", "SZLATET", "SZALLFEJ", "SZALLTET", "FORG"})
      if (!fs::exists(data_ / (std::string(t) + ".DBF"))) makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
  }
  void SetUp() override {
    PostingTest::SetUp();
    rt::clock::setFixedLocal(2024, 6, 30, 12);
    formatWas_ = rt::currentTask().settings.dateFormat;
    rt::currentTask().settings.dateFormat = "yyyy.mm.dd";
    for (const char* n : {"MOZIZ", "KIVDBIR", "MEDIT"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("NETWORK", [](rt::Args) { return Value(false); });
    seed("agtor", {{{"ASZAM", Value("A-100")}, {"AELSZAR", Value::number(100)}},
                   {{"ASZAM", Value("B-200")}, {"AELSZAR", Value::number(50)}},
                   {{"ASZAM", Value("C-300")}, {"AELSZAR", Value::number(7)}},
                   {{"ASZAM", Value("D-400")}, {"AELSZAR", Value::number(3)}}});
    // C-300 and D-400 have no stock record yet: the posting appends them.
    seed("raktar", {stock(1, "A-100", 20), stock(1, "B-200", 20)});
    seed("szlafej", {{{"SZAMLSZAM", Value("SZ1")}, {"SZALLDAT", Value(rt::clock::today())}, {"KTELEPKOD", Value(1)}}});
    std::vector<FieldValues> lines;
    const struct {
      const char* article;
      double qty;
    } items[] = {{"A-100", 3}, {"B-200", 2}, {"C-300", 1}, {"D-400", 4}, {"A-100", 1}};
    int item = 0;
    for (const auto& i : items)
      lines.push_back({{"SZAMLSZM", Value("SZ1")}, {"TETSZ", Value(++item)}, {"CIKKSZAM", Value(i.article)},
                       {"ELMENNY", Value::number(i.qty)}, {"ELEGYSAR", Value::number(150)}, {"STRAKTAR", Value(1)}});
    seed("szlatet", lines);
    table::workAreas().closeAll();
    pristine_ = dir_ / "PRISTINE";
    fs::create_directories(pristine_);
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) fs::copy_file(e.path(), pristine_ / e.path().filename());
  }
  void TearDown() override {
    rt::currentTask().settings.dateFormat = formatWas_;
    rt::clock::setFixed(std::nullopt);
    PostingTest::TearDown();
  }

  // The data directory as it was before the posting.
  void restore() {
    table::workAreas().closeAll();
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(pristine_)) fs::copy_file(e.path(), data_ / e.path().filename());
  }

  // Runs the posting in a child killed before its `killAt`-th write (0: never). The number of
  // writes the child made when it was not killed, or -1 when it was killed.
  int runChild(int killAt) {
    return runKilledChild(killAt, [] {
      if (!DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1))) return false;
      table::workAreas().currentArea()->goTo(1);
      stock::LinePosting p;
      p.document = Value("SZ1");
      p.direction = 1;
      p.firstRecord = 1;
      p.warehouse = Value(1);
      return stock::KESZLETMOD(p).empty() && stock::BIZATMOZG(Value(3), Value(1), Value("B-200"), 2, Value::number(50));
    });
  }

  // Every record of the table through the engine, as the python script writes it.
  static std::vector<std::string> engineRows(const Table& t) {
    std::vector<std::string> rows;
    EXPECT_TRUE(DBSELECT(rt::publics::get(t.desc), Value(false), Value(1))) << t.desc;
    table::WorkArea* wa = table::workAreas().currentArea();
    if (!wa) return rows;
    bool& hide = rt::currentTask().settings.deleted;
    const bool hid = hide;
    hide = false;
    wa->setOrder(0);
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      std::string line;
      for (const char* f : t.fields) {
        const Value v = wa->fieldGet(f);
        line += (line.empty() ? "" : "|") + (v.isNumeric() ? rt::fixedText(v.asNumber(), 3) : std::string(rt::alltrim(v.stringOr(""))));
      }
      rows.push_back(line + (wa->deleted() ? "|*" : ""));
    }
    wa->setOrder(1);
    hide = hid;
    return rows;
  }

  // What python3-dbf reads of each table, by table file.
  std::map<std::string, std::vector<std::string>> pythonRows() const {
    std::vector<std::string> args{(dir_ / "tables.txt").string()};
    for (const Table& t : kTables) {
      args.push_back((data_ / t.file).string());
      std::string names;
      for (const char* f : t.fields) names += (names.empty() ? "" : ",") + std::string(f);
      args.push_back(names);
    }
    EXPECT_EQ(table::testing::runPython((dir_ / "read.py").string(), kReadTables, args), 0);
    std::map<std::string, std::vector<std::string>> rows;
    std::ifstream in(dir_ / "tables.txt");
    std::string line, current;
    while (std::getline(in, line)) {
      if (line.starts_with("#")) current = line.substr(1, line.find(' ') - 1);
      else rows[current].push_back(line);
    }
    return rows;
  }

  // The current quantity of every live stock record by warehouse and article; a key that is
  // there twice, or one its index does not find, fails the test. A blank record (no warehouse,
  // no article) is the append of a posting killed before the record's first write: the table
  // layer gives a record its keys with that write, so it has none to be found by, and it holds
  // no stock.
  static std::map<std::string, double> stockByKey(const std::string& when) {
    std::map<std::string, double> q;
    EXPECT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    std::vector<std::pair<uint32_t, Value>> keys;
    wa->setOrder(0);
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      if (wa->deleted()) continue;
      const std::string key = std::to_string(wa->fieldGet(1).asInt()) + "/" + std::string(rt::rtrim(wa->fieldGet(2).stringOr("")));
      EXPECT_FALSE(q.count(key)) << when << ": stock key twice " << key;
      q[key] = wa->fieldGet(3).numberOr(0) + wa->fieldGet(6).numberOr(0) - wa->fieldGet(8).numberOr(0);
      if (key != "0/") keys.push_back({wa->recNo(), wa->fieldGet(2)});
    }
    wa->setOrder(1);
    for (const auto& [rec, article] : keys) {
      wa->goTo(rec);
      const Value key = wa->keyValue();
      EXPECT_TRUE(wa->seek(key, false)) << when << ": the index misses record " << rec;
    }
    return q;
  }

  // The cells of a row, empty ones too.
  static std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> c{""};
    for (const char ch : row) {
      if (ch == '|') c.emplace_back();
      else c.back() += ch;
    }
    return c;
  }

  // The stock the documents in the tables give: the opening stock, less the invoice's lines,
  // with the movements out of and into their warehouses.
  static std::map<std::string, double> stockOfDocuments(const std::string& when) {
    std::map<std::string, double> q{{"1/A-100", 20}, {"1/B-200", 20}};
    for (const std::string& r : engineRows(kTables[1])) {
      if (r.ends_with("|*")) continue;
      const std::vector<std::string> c = cells(r);
      q["1/" + c[2]] -= rt::parseNumber(c[3]);
    }
    std::set<std::string> movements;
    for (const std::string& r : engineRows(kTables[2])) {
      if (r.ends_with("|*")) continue;
      const std::vector<std::string> c = cells(r);
      const int out = static_cast<int>(rt::parseNumber(c[1])), in = static_cast<int>(rt::parseNumber(c[2]));
      EXPECT_TRUE(movements.insert(c[5] + "/" + c[3] + "/" + c[1]).second) << when << ": the day's movement twice";
      q[std::to_string(out) + "/" + c[3]] -= rt::parseNumber(c[4]);
      q[std::to_string(in) + "/" + c[3]] += rt::parseNumber(c[4]);
    }
    return q;
  }

  // The posting killed at write points over the run, each followed by the checks.
  void sweep(bool everyWrite);

  fs::path pristine_;
  std::string formatWas_;
};

void PostingKilled::sweep(bool everyWrite) {
  // The whole run, not killed: how many writes it makes, and what it leaves.
  const int writes = runChild(0);
  ASSERT_GT(writes, 10);
  EXPECT_EQ(stockByKey("whole run"),
            (std::map<std::string, double>{{"1/A-100", 16}, {"1/B-200", 16}, {"1/C-300", -1}, {"1/D-400", -4}, {"3/B-200", 2}}));
  {
    // python3-dbf reads what the postings wrote: the stock records appended and changed, the
    // lines marked, the day's movement.
    const auto py = pythonRows();
    for (const Table& t : kTables) EXPECT_EQ(engineRows(t), py.count(t.file) ? py.at(t.file) : std::vector<std::string>{}) << t.file;
    ASSERT_TRUE(py.count("RAKTAR.DBF"));
    EXPECT_EQ(py.at("RAKTAR.DBF"), (std::vector<std::string>{"1.000|A-100|20.000|0.000|4.000", "1.000|B-200|20.000|0.000|4.000",
                                                             "1.000|C-300|0.000|0.000|1.000", "1.000|D-400|0.000|0.000|4.000",
                                                             "3.000|B-200|0.000|2.000|0.000"}));
    ASSERT_TRUE(py.count("FORG.DBF"));
    EXPECT_EQ(py.at("FORG.DBF"), (std::vector<std::string>{"1.000|1.000|3.000|B-200|2.000|N320240630"}));
  }
  // Killed before each of the first writes, then at points spread over the run (a bounded
  // number of rounds keeps it short); with `everyWrite`, before each write of the run.
  std::vector<int> points;
  const int step = everyWrite ? 1 : std::max(1, writes / 16);
  for (int n = 1; n <= std::min(8, writes); ++n) points.push_back(n);
  for (int n = 9; n <= writes; n += step) points.push_back(n);
  if (points.back() != writes) points.push_back(writes);
  for (const int n : points) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(writes));
    restore();
    ASSERT_EQ(runChild(n), -1);
    // Whole in the engine and in python3-dbf: the same records.
    const auto py = pythonRows();
    for (const Table& t : kTables) EXPECT_EQ(engineRows(t), py.count(t.file) ? py.at(t.file) : std::vector<std::string>{}) << t.file;
    stockByKey("after the kill");
    const auto documents = stockOfDocuments("after the kill");
    table::workAreas().closeAll();
    stock::KESZLREG(false);
    EXPECT_FALSE(stock::runMarkStands());
    auto rebuilt = stockByKey("after the rebuild");
    for (const auto& [key, q] : documents) {
      EXPECT_EQ(rebuilt.count(key) ? rebuilt[key] : 0, q) << key;
      rebuilt.erase(key);
    }
    for (const auto& [key, q] : rebuilt) EXPECT_EQ(q, 0) << key;
  }
}

TEST_F(PostingKilled, AtWritesSpreadOverTheRunTheTablesStayWholeAndTheRebuildRestoresTheStock) { sweep(false); }

// Every write of the run, among them the kill between the write of an appended stock record's
// key fields and the insertion of its index keys: the index carries its update mark meanwhile, so
// the next posting and the stock rebuild build it again and find the record.
TEST_F(PostingKilled, AtEveryWriteTheTablesStayWholeAndTheRebuildRestoresTheStock) { sweep(true); }

}  // namespace
}  // namespace vab::testing
