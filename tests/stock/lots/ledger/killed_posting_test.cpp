// A workstation killed while it posts a 5-line invoice with lots: a child process posts it and is
// killed (SIGKILL) before its n-th table write, for every n of the run. After the stock rebuild
// the stock is what the documents give, every lot's used quantity is the sum of its links, no
// lot gives more than it received, and every link belongs to a line of the invoice.
#include <map>

#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/table/python_reader.h"
#include "killed_child.h"
#include "stock/lots/ledger/lot_fixture.h"
#include "stock/maintenance/stock_rebuild.h"
#include "stock/posting/line_posting.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

struct InvoiceLine {
  const char* article;
  double qty;
};
const std::vector<InvoiceLine> kLines{{"A-100", 3}, {"B-200", 2}, {"C-300", 1}, {"D-400", 4}, {"A-100", 1}};

class LotPostingKilled : public LotTest {
 protected:
  void extraTables() override {
    LotTest::extraTables();
    for (const char* t : {"BSZFEJ", "BSZTET", "SZLAFEJ", "SZLATET", "SZALLFEJ", "SZALLTET", "FORG"})
      if (!fs::exists(data_ / (std::string(t) + ".DBF"))) makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
  }
  void SetUp() override {
    LotTest::SetUp();
    rt::clock::setFixedLocal(2024, 6, 30, 12);
    for (const char* n : {"MOZIZ", "KIVDBIR", "MEDIT"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("NETWORK", [](rt::Args) { return Value(false); });
    seed("agtor", {{{"ASZAM", Value("A-100")}, {"AELSZAR", Value::number(100)}},
                   {{"ASZAM", Value("B-200")}, {"AELSZAR", Value::number(50)}},
                   {{"ASZAM", Value("C-300")}, {"AELSZAR", Value::number(7)}},
                   {{"ASZAM", Value("D-400")}, {"AELSZAR", Value::number(3)}}});
    seed("raktar", {stock(1, "A-100", 20), stock(1, "B-200", 20)});
    seed("szlafej", {{{"SZAMLSZAM", Value("SZ1")}, {"SZALLDAT", Value(rt::clock::today())}, {"KTELEPKOD", Value(1)}}});
    std::vector<FieldValues> lines;
    int item = 0;
    for (const InvoiceLine& l : kLines)
      lines.push_back({{"SZAMLSZM", Value("SZ1")}, {"TETSZ", Value(++item)}, {"CIKKSZAM", Value(l.article)},
                       {"ELMENNY", Value::number(l.qty)}, {"ELEGYSAR", Value::number(150)}, {"STRAKTAR", Value(1)}});
    seed("szlatet", lines);
    // A-100 spans two lots, C-300 has none, D-400 is one short.
    addLot(1, 1, "A-100", 2, 0, 100, "20240101");
    addLot(2, 1, "A-100", 5, 0, 110, "20240201");
    addLot(3, 1, "B-200", 10, 0, 50, "20240101");
    addLot(4, 1, "D-400", 3, 0, 7, "20240101");
    table::workAreas().closeAll();
    pristine_ = dir_ / "PRISTINE";
    fs::create_directories(pristine_);
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) fs::copy_file(e.path(), pristine_ / e.path().filename());
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    LotTest::TearDown();
  }
  void restore() {
    table::workAreas().closeAll();
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(pristine_)) fs::copy_file(e.path(), data_ / e.path().filename());
  }
  static bool postInvoice() {
    if (!DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1))) return false;
    table::workAreas().currentArea()->goTo(1);
    stock::LinePosting p;
    p.document = Value("SZ1");
    p.direction = 1;
    p.firstRecord = 1;
    p.warehouse = Value(1);
    stock::KESZLETMOD(p);
    return true;
  }

  // The checks after a run: the lots against their links and the invoice, the stock against
  // the documents.
  void check(const std::string& when) {
    SCOPED_TRACE(when);
    std::map<double, double> linked;
    std::map<int, double> perItem;
    std::map<double, std::string> lotArticle;
    const std::vector<Lot> all = lots();
    for (const Lot& l : all) lotArticle[l.number] = l.article;
    for (const Link& k : links()) {
      linked[k.lot] += k.quantity;
      perItem[k.item] += k.quantity;
      EXPECT_EQ(rt::rtrim(k.document), "SZ1");
      ASSERT_GE(k.item, 1);
      ASSERT_LE(k.item, 5);
      EXPECT_EQ(lotArticle[k.lot], kLines[static_cast<size_t>(k.item - 1)].article) << k.lot;
    }
    for (const auto& [item, q] : perItem) EXPECT_LE(q, kLines[static_cast<size_t>(item - 1)].qty) << item;
    for (const Lot& l : all) {
      EXPECT_EQ(l.used, linked[l.number]) << "lot " << l.number;
      EXPECT_LE(l.used, l.received) << "lot " << l.number;
    }
    const std::map<std::string, double> documents{{"A-100", 16}, {"B-200", 18}, {"C-300", -1}, {"D-400", -4}};
    for (const auto& [article, q] : documents) EXPECT_EQ(stockAtFirstWarehouse(article.c_str()), q) << article;
  }

  fs::path pristine_;
};

TEST_F(LotPostingKilled, AtEveryWriteTheRebuildLeavesLotsAndStockAsTheDocumentsSay) {
  const int writes = runKilledChild(0, postInvoice);
  ASSERT_GT(writes, 10);
  // The whole run: the lots oldest first, what no lot covers left out.
  std::vector<std::string> got;
  for (const Link& k : links()) got.push_back(std::to_string(k.item) + "/" + rt::fixedText(k.lot, 0) + "/" + rt::fixedText(k.quantity, 0));
  EXPECT_EQ(got, (std::vector<std::string>{"1/1/2", "1/2/1", "2/3/2", "4/4/3", "5/2/1"}));
  table::workAreas().closeAll();
  stock::KESZLREG(false);
  check("whole run");
  for (int n = 1; n <= writes; ++n) {
    restore();
    ASSERT_EQ(runKilledChild(n, postInvoice), -1) << n;
    table::workAreas().closeAll();
    stock::KESZLREG(false);
    EXPECT_FALSE(stock::runMarkStands());
    check("killed before write " + std::to_string(n) + " of " + std::to_string(writes));
    if (HasFatalFailure()) return;
  }
  // python3-dbf reads both lot tables as the engine wrote them.
  table::workAreas().closeAll();
  const std::string out = (dir_ / "py.out").string();
  ASSERT_EQ(table::testing::runPython((dir_ / "read.py").string(), R"PY(
import dbf, sys
counts = []
for name in sys.argv[1:3]:
    t = dbf.Table(name); t.open(dbf.READ_ONLY)
    counts.append(str(len(t)))
    t.close()
open(sys.argv[3], 'w').write(' '.join(counts))
)PY", {(data_ / "BESZALL.DBF").string(), (data_ / "KGYKSZL.DBF").string(), out}), 0);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_FALSE(line.empty());
}

}  // namespace
}  // namespace vab::testing
