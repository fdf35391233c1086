// Storing a cash-sale invoice: a save that stopped part way (killed, or an append refused) is
// finished by the next start from its first missing line, every line stored and posted once, no
// header without its lines, the stock what the documents give.
#include "sales/lines/cash_sale/sale_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "killed_child.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "sales/lines/cash_sale/cash_sale_fixture.h"
#include "docstore/write_unit.h"
#include "stock/maintenance/stock_rebuild.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using namespace sales::cash_sale;

class SaleSave : public CashSaleTest {
 protected:
  void SetUp() override {
    CashSaleTest::SetUp();
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
    // The stock rebuild's progress window and questions.
    for (const char* n : {"MOZIZ", "KIVDBIR", "MEDIT"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("NETWORK", [](rt::Args) { return Value(false); });
  }

  static SaleDocument document() {
    SaleDocument d;
    d.number = Value(rt::padr("KP0001", 10));
    d.warehouse = Value(1);
    const Value today(rt::clock::today());
    d.header = {{2, today}, {3, today}, {7, Value("KP vásárlás")}, {10, Value("KP ")}, {13, Value(6)}, {23, Value(1)},
                {24, Value("Vevő Béla  ")}};
    d.lines = {{1, Value("123"), Value(3.0, 2), Value(1000.0, 2), Value(0.0, 1), Value("27"), 600, true},
               {3, Value("A27"), Value(2.0, 2), Value(99.99, 2), Value(10.0, 1), Value("27"), 0, true},
               {4, Value("K1"), Value(1.0, 2), Value(50.0, 2), Value(0.0, 1), Value("27"), 0, false}};
    return d;
  }
  std::vector<fs::path> journals() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(data_))
      if (e.path().filename().string().rfind("WU", 0) == 0 && e.path().extension() == ".JRN") out.push_back(e.path());
    return out;
  }
  // Headers with the number; the item numbers of its lines in record order.
  int headerCount(const Value& number) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    int n = 0;
    for (w->goTop(); !w->eof(); w->skip(1)) n += !w->deleted() && w->fieldGet(1).stringOr("") == number.stringOr("");
    return n;
  }
  // Live records without a document number, walked in record order.
  int blankRecords(const char* table) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    int n = 0;
    for (w->goTop(); !w->eof(); w->skip(1)) n += !w->deleted() && rt::isEmpty(w->fieldGet(1));
    return n;
  }
  std::vector<int> items(const Value& number) {
    std::vector<int> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted() && w->fieldGet(1).stringOr("") == number.stringOr("")) out.push_back(static_cast<int>(w->fieldGet(2).asInt()));
    return out;
  }
};

// Runs `body` as a second workstation that is killed where the unit reaches `step` `n`.
void killedAt(const char* step, int n, const std::function<void()>& body) {
  table::workAreas().closeAll();
  const pid_t pid = ::fork();
  if (pid == 0) {
    docstore::write_unit_detail::setWriteHook([step, n](const std::string& s, int i) {
      if (s == step && i == n) ::raise(SIGKILL);
    });
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << status;
}

TEST_F(SaleSave, TheNextStartFinishesABrokenSave) {
  SaleDocument d = document();
  // Killed before its second line: the first is stored and posted, the header is not.
  killedAt("line", 2, [&] { storeSale(d); });
  EXPECT_EQ(stockOf("123"), 7);
  ASSERT_EQ(journals().size(), 1u);
  EXPECT_EQ(headerCount(d.number), 0);
  EXPECT_EQ(items(d.number), std::vector<int>{1});
  EXPECT_EQ(finishBrokenSales(), 1);
  EXPECT_TRUE(journals().empty());
  EXPECT_EQ(headerCount(d.number), 1);
  EXPECT_EQ(items(d.number), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(stockOf("123"), 7);  // posted once
  EXPECT_EQ(stockOf("A27"), 98);
  EXPECT_EQ(fill(headerField("KP0001", "SZOSSZEG")), "4102.00");
  // Nothing more to do the time after.
  EXPECT_EQ(finishBrokenSales(), 0);
  EXPECT_EQ(items(d.number).size(), 3u);
}

// A journal left by the former layout (its image alone, its steps in the file beside it) is
// still finished, and its steps file goes with it; one whose frame claims more than it holds is
// not taken for a unit.
TEST_F(SaleSave, AJournalOfTheFormerLayoutIsFinished) {
  SaleDocument d = document();
  killedAt("step", 2, [&] { storeSale(d); });
  ASSERT_EQ(journals().size(), 1u);
  const fs::path jrn = journals()[0];
  std::string bytes;
  ASSERT_TRUE(rt::readFile(jrn.string(), bytes));
  ASSERT_EQ(bytes.rfind("WUJ ", 0), 0u);
  const size_t nl = bytes.find('\n');
  const size_t len = std::stoul(bytes.substr(4, nl - 4));
  ASSERT_EQ(bytes.substr(nl + 1 + len), "S 1\n");

  const std::string cut = bytes.substr(0, nl + len);  // the frame's last byte missing
  ASSERT_TRUE(rt::writeFileAtomic(jrn.string(), cut));
  EXPECT_EQ(finishBrokenSales(), 0);
  EXPECT_EQ(headerCount(d.number), 0);

  const fs::path stp = fs::path(jrn).replace_extension(".STP");
  ASSERT_TRUE(rt::writeFileAtomic(jrn.string(), bytes.substr(nl + 1, len)));
  ASSERT_TRUE(rt::writeFileAtomic(stp.string(), "S 1\n"));
  EXPECT_EQ(finishBrokenSales(), 1);
  EXPECT_TRUE(journals().empty());
  EXPECT_FALSE(fs::exists(stp));
  EXPECT_EQ(headerCount(d.number), 1);
  EXPECT_EQ(items(d.number), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(stockOf("123"), 7);
  EXPECT_EQ(stockOf("A27"), 98);
}

// Killed between a stored line and its stock posting: the next start leaves the stock the
// documents give (the posting cut short inside the stock record's writes is the sweep below).
TEST_F(SaleSave, APostingCutShortIsMadeExactByTheNextStart) {
  for (const int line : {1, 2}) {
    SCOPED_TRACE(line);
    SaleDocument d = document();
    d.number = Value(rt::padr("KP000" + std::to_string(line + 1), 10));
    const double before123 = stockOf("123"), beforeA27 = stockOf("A27");
    killedAt("step", line + 1, [&] { storeSale(d); });
    EXPECT_EQ(finishBrokenSales(), 1);
    EXPECT_EQ(items(d.number), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(stockOf("123"), before123 - 3);
    EXPECT_EQ(stockOf("A27"), beforeA27 - 2);
  }
}

TEST_F(SaleSave, ALineTableHeldElsewhereStoresNothing) {
  SaleDocument d = document();
  // Another workstation holds the line table locked: the line append is given up.
  table::workAreas().closeAll();
  const pid_t child = [&] {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const bool locked = DBSELECT(rt::publics::get("szlatet"), Value(true), Value(1));
      char c = locked ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      ::pause();
      ::_exit(0);
    }
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    return pid;
  }();
  // Nothing of it is stored, nothing is left to finish: the clerk is told and saves again.
  EXPECT_EQ(storeSale(d), docstore::WriteOutcome::Refused);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(items(d.number).empty());
  EXPECT_EQ(headerCount(d.number), 0);
  EXPECT_TRUE(journals().empty());
  EXPECT_EQ(finishBrokenSales(), 0);
  EXPECT_EQ(storeSale(d), docstore::WriteOutcome::Written);
  EXPECT_EQ(headerCount(d.number), 1);
  EXPECT_EQ(items(d.number), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(stockOf("123"), 7);
}

// A workstation killed before each table write of the save: the next start finishes it, each
// line is there once, the header once with its total, and the stock rebuild gives the stock the
// documents say.
TEST_F(SaleSave, KilledAtEachWriteTheNextStartFinishesTheInvoice) {
  SaleDocument d = document();
  table::workAreas().closeAll();
  const fs::path pristine = dir_ / "PRISTINE";
  fs::create_directories(pristine);
  for (const auto& e : fs::directory_iterator(data_))
    if (e.is_regular_file()) fs::copy_file(e.path(), pristine / e.path().filename());
  auto restore = [&] {
    table::workAreas().closeAll();
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(pristine)) fs::copy_file(e.path(), data_ / e.path().filename());
  };
  // Runs the save in a child killed before its `killAt`-th write (0: never); the writes it made.
  auto runChild = [&](int killAt) {
    return runKilledChild(killAt, [&] { return storeSale(d) == docstore::WriteOutcome::Written; });
  };
  const int writes = runChild(0);
  ASSERT_GT(writes, 5);
  const std::vector<int> wanted{1, 3, 4};
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(writes));
    restore();
    ASSERT_EQ(runChild(n), -1);
    finishBrokenSales();
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(headerCount(d.number), 1);
    EXPECT_EQ(items(d.number), wanted);
    EXPECT_EQ(fill(headerField("KP0001", "SZOSSZEG")), "4102.00");
    EXPECT_EQ(stockOf("123"), 7);
    EXPECT_EQ(stockOf("A27"), 98);
    EXPECT_EQ(blankRecords("szlafej") + blankRecords("szlatet"), 0);
    // The stock rebuild agrees, every few points (a rebuild is slow under the sanitizers).
    if (n % 5 == 1 || n == writes) {
      table::workAreas().closeAll();
      stock::KESZLREG(false);
      EXPECT_EQ(stockOf("123"), 7);
      EXPECT_EQ(stockOf("A27"), 98);
    }
  }
}

}  // namespace
}  // namespace vab::testing
