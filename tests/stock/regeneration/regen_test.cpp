// The regeneration run end to end: the turnover rebuilt from the documents around the opening
// stock, records of articles without stock keeping removed, the revaluation list, the run's
// single-user mode and mark, and the ways it stops before changing anything.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "db/access/access.h"
#include "other_workstation.h"
#include "platform/rt/files.h"
#include "stock/regeneration/regen.h"
#include "stock/regeneration/regen_fixture.h"

namespace vab::testing {
namespace {

class Regen : public RegenTest {
 protected:
  void SetUp() override {
    RegenTest::SetUp();
    seedMasters();
    seed("agtor", {{{"ASZAM", Value("D-400")}, {"ANEV", Value("Szolgáltatás")}, {"AKESZLKEZ", Value("N")}}});
    rt::publics::set("lNetwork", Value(true));
    rt::registerFunction("NETWORK", [](rt::Args) { return Value(false); });
    rt::registerFunction("KODELLEDIT", [](rt::Args) { return Value(true); });
    rt::registerFunction("GETGEN", [](rt::Args a) { return a[8]; });
    // The dialog: the start date typed and confirmed, or Esc.
    rt::registerFunction("READMODALR", [this](rt::Args a) {
      if (!start) return Value(27);
      std::vector<Value> v{Value(*start)};
      rt::evalBlock(a[1].asArray()->at(1), std::span<Value>(v));
      return Value(3);
    });
    seed("raktar", {stock(1, "A-100", 10, 99, 5), stock(1, "B-200", 0, 7, 0), stock(1, "D-400", 1, 1, 0)});
    seed("bszfej", {{{"BSZLSZAM", Value(11)}, {"BTELEPKOD", Value(1)}, {"BSZLDAT", Value(ymd(2024, 2, 1))}},
                    {{"BSZLSZAM", Value(12)}, {"BTELEPKOD", Value(1)}, {"BSZLDAT", Value(ymd(2024, 3, 6))}}});
    seed("bsztet", {{{"BSZLSZM", Value(11)}, {"BCIKKSZAM", Value("A-100")}, {"BEMENNY", Value::number(2)}, {"BEEGYSAR", Value::number(10)}},
                    {{"BSZLSZM", Value(12)}, {"BCIKKSZAM", Value("A-100")}, {"BEMENNY", Value::number(4)}, {"BEEGYSAR", Value::number(12)}}});
    seed("szlafej", {{{"SZAMLSZAM", Value("H1")}, {"SZALLDAT", Value(ymd(2024, 3, 4))}, {"KTELEPKOD", Value(1)}}});
    seed("szlatet", {{{"SZAMLSZM", Value("H1")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(3)},
                      {"ELEGYSAR", Value::number(100)}}});
  }
  bool markThere() const { return std::filesystem::exists(data_ / "KESZLFUT.TXT"); }
  std::optional<rt::Date> start = ymd(2024, 3, 1);
};

TEST_F(Regen, RebuildsTheTurnover) {
  bool singleInRun = false;
  const auto keszall = *rt::findFunction("KESZALL");
  rt::registerFunction("KESZALL", [&, keszall](rt::Args a) {
    singleInRun = singleUser() && rt::publics::get("lNetwork").logicalOr(false);
    return keszall.fn(a);
  });
  answers = {"I", "I", "N"};  // go on, list, no print
  stock::REGEN();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Az érték regenerálás 2024.03.01 naptól az eladások|nyilvántartási értékét is módosítja !|Folytatja ?",
                                             "Nyomtatott listát kér ?", "A részletes listát kinyomtatja ?"}));
  EXPECT_EQ(stockOf(1, "A-100"), (std::vector<double>{10, 6, 48, 3, 0})) << "2 at the settlement price 0 before, 4 at 12 after, 3 sold at 0";
  EXPECT_EQ(stockOf(1, "B-200"), (std::vector<double>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(stockOf(1, "D-400").empty()) << "an article without stock keeping has no stock record";
  EXPECT_TRUE(singleInRun) << "the run's task alone in single-user mode";
  EXPECT_FALSE(singleUser());
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_FALSE(markThere());
  std::string list;
  ASSERT_TRUE(rt::readFile((data_ / "atertek.prn").string(), list));
  EXPECT_EQ(rt::cp852ToUtf8(list),
            "Mozgás   Bizonylat    Dátum   Rakt. Akt.Me.  Változás    Uj Me.     Akt.Ért.   Elsz.ár        Érték      Uj.Ért.\r\n"
            "A-100          Csavar" + std::string(34, ' ') + "\r\n"  // the name in its field width
            "Kiszállítás       H1 2024.03.04  1     12.00      3.00      9.00         0.00      0.00         0.00         0.00\r\n"
            "Beszállítás       12 2024.03.06  1      9.00      4.00     13.00         0.00     12.00        48.00        48.00");
}

TEST_F(Regen, StopsBeforeChangingAnything) {
  struct Case {
    std::optional<rt::Date> date;
    std::deque<std::string> answers;
  };
  for (const Case& c : {Case{std::nullopt, {}}, Case{ymd(2024, 3, 1), {"N"}}}) {
    start = c.date;
    answers = c.answers;
    stock::REGEN();
    EXPECT_EQ(stockOf(1, "A-100"), (std::vector<double>{10, 99, 0, 5, 0}));
    EXPECT_TRUE(postings.empty());
    EXPECT_FALSE(markThere());
  }
}

TEST_F(Regen, AStandingMarkAsksForARerun) {
  std::ofstream((data_ / "KESZLFUT.TXT").string()) << "";
  start = std::nullopt;
  stock::REGEN();
  EXPECT_EQ(boxes, std::vector<std::string>{"A feldolgozás nem futott le, meg kell ismételni !"});
  EXPECT_TRUE(markThere());
  start = ymd(2024, 3, 1);
  answers = {"", "I", "N"};
  stock::REGEN();
  EXPECT_FALSE(markThere()) << "a full rerun clears it";
}

// Another workstation has the stock table open: the run gets no exclusive hold, says it did not
// run and changes nothing.
TEST_F(Regen, StockTableHeldByAnotherWorkstation) {
  OtherWorkstation other(data_ / "RAKTAR.DBF", OtherWorkstation::Holds::Open);
  ASSERT_TRUE(other.took());
  // The access layer's question whether to try again: given up.
  std::vector<std::string> layer;
  rt::registerFunction("MESSAGEBOX", [&](rt::Args a) {
    layer.push_back(a[3].stringOr(""));
    return Value("N");
  });
  answers = {"I", "N"};
  stock::REGEN();
  other.release();
  EXPECT_FALSE(layer.empty()) << "the layer's message";
  EXPECT_EQ(boxes.back(), "A feldolgozás nem futott le, meg kell ismételni !");
  EXPECT_FALSE(markThere());
  EXPECT_TRUE(postings.empty());
  EXPECT_EQ(stockOf(1, "A-100"), (std::vector<double>{10, 99, 0, 5, 0}));
}

class RegenExact : public Regen {
 protected:
  RegenExact() { exact = true; }
};

// With exact prices: the batch links emptied, receipts made batches again, a sale priced from
// the batches it takes and, where they fall short, listed as uncovered.
TEST_F(RegenExact, SalesPricedFromTheBatches) {
  seed("kgykszl", {{{"KKSZLA", Value("H0")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(1)}, {"KMENNY", Value::number(1)}}});
  covered = 2;
  batchValue = 10;
  answers = {"I", "N", "N"};  // go on, no list, leave the uncovered list
  stock::REGEN();
  EXPECT_EQ(boxes.back(), "Készlettel nem lefedett eladások történtek !");
  EXPECT_TRUE(rowsOf("kgykszl", {1}).empty());
  EXPECT_EQ(receipts, (std::vector<double>{2, 4})) << "both supply lines made batches";
  const auto sale = rowsOf("szlatet", {8});
  EXPECT_DOUBLE_EQ(sale[0][0].numberOr(0), 6.67) << "20 for 3";
  std::string list;
  ASSERT_TRUE(rt::readFile((data_ / "KSZLHIBA.TXT").string(), list));
  EXPECT_NE(list.find("      1.000 Fedezetlen"), std::string::npos) << list;
  EXPECT_FALSE(markThere());
}

// A supply line whose lot could not take all of it (before the start date and after it alike)
// is listed beside the uncovered sales.
TEST_F(RegenExact, ASupplyLineItsLotCouldNotTakeIsListed) {
  rt::registerFunction("BSZHFELDE", [this](rt::Args a) {
    receipts.push_back(a[3].numberOr(0));
    return Value::number(a[3].numberOr(0) == 4 ? 1.5 : 0.5);
  });
  answers = {"I", "N", "N"};
  stock::REGEN();
  EXPECT_EQ(receipts, (std::vector<double>{2, 4}));
  std::string list;
  ASSERT_TRUE(rt::readFile((data_ / "KSZLHIBA.TXT").string(), list));
  EXPECT_NE(list.find("0.500"), std::string::npos) << list;
  EXPECT_NE(list.find("1.500"), std::string::npos) << list;
}

}  // namespace
}  // namespace vab::testing
