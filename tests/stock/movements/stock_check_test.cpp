// The stock-availability check of quantity entries: tolerance, booked quantity, the question
// and its answers, strict mode with other lines, the switches, pack barcodes and packing units;
// and the average stock price.
#include "stock/movements/movement_fixture.h"
#include "ui/lookup/doc_numbers.h"

namespace vab::testing {
namespace {

class StockCheck : public MovementTest {
 protected:
  // VANARU with `qty` typed into the active entry; the entry's value afterwards.
  bool check(double qty, double booked = 0, Value refuse = {}, Value credit = {}, const char* article = "A-100",
             int warehouse = 1) {
    activate(Value::number(qty, 2));
    return stock::VANARU(Value(warehouse), Value(article), Value::number(qty, 2), Value::number(booked), Value(), refuse,
                         credit);
  }
  double entry() { return rt::callFunction("GETVAR").numberOr(-1); }
};

TEST_F(StockCheck, ShortagesAskOrCorrect) {
  seed("raktar", {opening(1, "A-100", 10, 1000), opening(1, "B-200", 5, 50)});
  const struct {
    const char* name;
    const char* article;
    double qty, booked;
    const char* answer;
    bool refuse;
    bool ok;
    double after;
    bool asked;
  } cases[] = {
      {"within the tolerance", "A-100", 10.01, 0, "", false, true, 10.01, false},
      {"short: yes", "A-100", 10.02, 0, "I", false, true, 10.02, true},
      {"short: no corrects", "A-100", 10.02, 0, "N", false, true, 10, true},
      {"short: no refuses", "A-100", 10.02, 0, "N", true, false, 10.02, true},
      {"booked by the line", "B-200", 8, 3, "", false, true, 8, false},
      {"nothing asked for", "A-100", 0, 0, "", true, true, 0, false},
      {"no stock record: no", "C-300", 2, 0, "N", false, true, 0, true},
      {"no stock record: refused", "C-300", 2, 0, "N", true, false, 2, true},
  };
  for (const auto& c : cases) {
    boxes.clear();
    answers = {c.answer};
    EXPECT_EQ(check(c.qty, c.booked, c.refuse ? Value(true) : Value(), {}, c.article), c.ok) << c.name;
    EXPECT_DOUBLE_EQ(entry(), c.after) << c.name;
    EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u) << c.name;
  }
  boxes.clear();
  answers = {"N"};
  check(10.02);
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs raktáron a kért mennyiség !|10.00 van !|Készlet értékelési hibát okoz !|Jóváhagyja ?"});
  EXPECT_EQ(titles.back(), lookup::HMG(1));
}

TEST_F(StockCheck, SwitchesAndCreditLines) {
  seed("raktar", {opening(1, "A-100", 1, 10)});
  // An article that keeps no stock and a credit line pass unasked.
  seed("agtor", {{{"ASZAM", Value("D-400")}, {"AKESZLKEZ", Value("N")}}});
  EXPECT_TRUE(check(50, 0, Value(true), {}, "D-400"));
  EXPECT_TRUE(check(50, 0, Value(true), Value(true)));
  EXPECT_TRUE(boxes.empty());
  // The stock check switched off by its marker file: read once per run.
  marker("KESZLETN.TXT");
  stock::stock_check_detail::resetForTests();
  EXPECT_TRUE(check(50, 0, Value(true)));
  std::filesystem::remove(data_ / "KESZLETN.TXT");
  EXPECT_TRUE(check(50, 0, Value(true))) << "the switch is kept for the run";
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StockCheck, StrictModeCountsTheOtherLines) {
  seed("raktar", {opening(1, "A-100", 4, 40)});
  marker("KESZLETZ.TXT");
  rt::registerFunction("R_OSSZARU", [](rt::Args) { return Value::number(3); });
  EXPECT_FALSE(check(2));
  EXPECT_TRUE(check(1));
  EXPECT_FALSE(check(1, 0, {}, {}, "C-300")) << "no stock record is refused";
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Nincs raktáron a kért mennyiség !|4.00 van !|További tételeken 3.00 felhasználás található !|Javítsa !",
                       "Nincs raktáron a kért anyag !"}));
}

TEST_F(StockCheck, PackBarcodeMultipliesOnce) {
  seed("raktar", {opening(1, "A-100", 30, 300)});
  rt::publics::set("nVKodSzorz", Value(12));
  EXPECT_TRUE(check(2));
  EXPECT_DOUBLE_EQ(entry(), 24) << "the pack barcode multiplies once";
  EXPECT_TRUE(check(2));
  EXPECT_DOUBLE_EQ(entry(), 2);
}

TEST_F(StockCheck, PackingUnitQuestion) {
  seed("raktar", {opening(1, "A-100", 30, 300)});
  rt::publics::set("lAgMeEll", Value(true));
  rt::publics::set("lAgMeEgys", Value(6));
  answers = {"N"};
  EXPECT_FALSE(check(10));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A mennyiség nem egész számú többszöröse|a csomagolási egységnek (6.00)|Jóváhagyja ?");
  EXPECT_TRUE(check(12));
  EXPECT_EQ(boxes.size(), 1u) << "a whole multiple is not asked";
}

TEST_F(StockCheck, AveragePrice) {
  seed("agtor", {{{"ASZAM", Value("E-500")}, {"AELSZAR", Value::number(7.5)}}});
  // Warehouse 4: 0.1 opening and 0.2 in, 0.3 out, which in binary fractions leaves 5.6e-17.
  FieldValues spent = opening(4, "E-500", 0.1, 1.5);
  spent.insert(spent.end(), {{"RNOVEKM", Value(0.2, 3)}, {"RNOVEKE", Value(3.0, 2)}, {"RCSOKKM", Value(0.3, 3)}, {"RCSOKKE", Value(4.45, 2)}});
  seed("raktar", {opening(1, "E-500", 4, 50), opening(2, "E-500", 0, 0), spent});
  EXPECT_DOUBLE_EQ(stock::ATLAR(Value(1), Value("E-500")), 12.5);
  EXPECT_DOUBLE_EQ(stock::ATLAR(Value(0), Value("E-500")), 7.5);
  EXPECT_DOUBLE_EQ(stock::ATLAR(Value(3), Value("E-500")), 7.5) << "no stock record";
  EXPECT_DOUBLE_EQ(stock::ATLAR(Value(2), Value("E-500")), 7.5) << "nothing left";
  EXPECT_DOUBLE_EQ(stock::ATLAR(Value(4), Value("E-500")), 7.5) << "nothing left of thousandths";
}

}  // namespace
}  // namespace vab::testing
