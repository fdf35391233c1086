// The advance invoices a final invoice names: the numbers as written, their sum, and the split of
// one advance over the final invoice's VAT rates with its deduction.
#include <map>
#include <tuple>

#include "invoice_print_fixture.h"
#include "sales/invoice_print/advance_invoices.h"

namespace vab::testing {
namespace {

class AdvanceInvoicesTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    invoice("2025000001", {{"SZOSSZEG", Value(1270, 2)}});
    invoice("2025000002", {{"SZOSSZEG", Value(635, 2)}, {"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)},
                           {"DEVOSSZEG", Value(1.5, 2)}});
    invoice("99000001", {{"SZOSSZEG", Value(500, 2)}});
    invoice("99000002", {{"SZOSSZEG", Value(300, 2)}});
    invoice("2025000010", {{"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 20))}});
    invoice("A0000010");
  }
};

TEST_F(AdvanceInvoicesTest, NumbersAsWrittenAreCutAndCompleted) {
  struct Case {
    const char* beside;  // the current record's number
    const char* written;
    int length;          // what comes in
    const char* number;
    int took;
  } cases[] = {
      {"2025000010", "2025000001", 10, "2025000001", 10},
      {"2025000010", "99000001,9", 10, "99000001  ", 8},   // the comma ends it
      {"2025000010", "123456789 ", 10, "123456789 ", 9},   // nine characters: padded to ten
      {"2025000010", "9900001   ", 10, "9900001   ", 8},   // the old numbering: seven are enough
      {"2025000010", "1234567   ", 10, "", 8},             // seven of the present one are not
      {"2025000010", " 202500000", 10, "", 8},             // a blank right after the prefix
      {"A0000010", "99000001  ", 10, "1999000001", 10},    // beside an uncompleted number: the century
      {"A0000010", "01000001  ", 10, "", 10},              // eight of the present numbering are too few
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.beside) + " " + c.written);
    standOn(c.beside);
    int length = c.length;
    EXPECT_EQ(sales::ELOSZLASZAM(c.written, length), c.number);
    EXPECT_EQ(length, c.took);
  }
  standOn("2025000010");
  EXPECT_EQ(sales::SZSZAMKIEG("01000001"), "01000001  ");
  standOn("A0000010");
  EXPECT_EQ(sales::SZSZAMKIEG("01000001"), "2001000001");
  EXPECT_EQ(sales::SZSZAMKIEG("99000001"), "1999000001");
  EXPECT_EQ(sales::SZSZAMKIEG("2025000001"), "2025000001");
}

TEST_F(AdvanceInvoicesTest, TheAdvancesOfAReferenceAddUp) {
  struct Case {
    const char* reference;
    bool currency;
    double total;
  } cases[] = {
      {"E:2025000001", false, 1270},
      {"e:2025000001,2025000002", false, 1905},
      {"R:2025000001/2025000002", false, 1905},
      {"E:99000001,99000002", false, 800},                 // old numbers of eight characters
      {"E:2025000001,2025009999,2025000002", false, 1270},  // one not found ends the sum
      {"E: 2025000001", false, 0},
      {"Jóváírás 2025000001", false, 0},
      {"E:2025000002", true, 1.5},                          // the value in the currency
  };
  table::WorkArea* h = standOn("2025000010");
  h->setOrder(2);
  const uint32_t rec = h->recNo();
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(sales::ELOSZOSSZ(c.reference, c.currency, false), c.total) << c.reference;
    EXPECT_EQ(h->recNo(), rec);
    EXPECT_EQ(h->order(), 2);
  }
}

TEST_F(AdvanceInvoicesTest, ARateChangeBetweenTheDatesRecomputesTheAdvance) {
  stand("AFAVALT2006", [](rt::Args) { return Value(true); });
  Value seenDate;
  stand("SZLAOSSZ", [&](rt::Args a) {
    rt::findVar("dTeljDatV", seenDate);
    EXPECT_TRUE(a[4].logicalOr(false));  // the lines read again
    return Value::number(a[8].logicalOr(false) ? 2 : 1300);
  });
  standOn("2025000010");
  EXPECT_DOUBLE_EQ(sales::ELOSZOSSZ("E:2025000001", false, false), 1300);
  ASSERT_TRUE(seenDate.isDate());
  EXPECT_TRUE(seenDate.asDate() == rt::Date::fromYmd(2025, 3, 20));
  // The print asks for the stored amounts.
  EXPECT_DOUBLE_EQ(sales::ELOSZOSSZ("E:2025000001", false, true), 1270);
  // In the currency only an advance with a rate is recomputed.
  EXPECT_DOUBLE_EQ(sales::ELOSZOSSZ("E:2025000001,2025000002", true, false), 2);
}

// The split of advance invoices: their lines' amounts by VAT code as the totals give them.
class AdvanceSplitTest : public AdvanceInvoicesTest {
 protected:
  void SetUp() override {
    AdvanceInvoicesTest::SetUp();
    seedTable("fado", std::vector<Fields>{{{"FAKOD", Value("27")}}, {{"FAKOD", Value("25")}}, {{"FAKOD", Value(" 5")}},
                                          {{"FAKOD", Value("27")}}, {{"FAKOD", Value(" 0")}}});
    stand("SZLAOSSZ", [this](rt::Args a) {
      asked.push_back(a[3].stringOr(""));
      const auto it = amounts.find({std::string(rt::rtrim(a[1].stringOr(""))), a[3].stringOr("")});
      if (it == amounts.end()) return Value::number(0);
      return Value::number(a[2].logicalOr(false) ? it->second.first : it->second.second);
    });
  }
  // The final invoice's rates {percent, row, code} with their net and VAT.
  void finalRates(std::vector<std::tuple<double, const char*, double, double>> r) {
    std::vector<Value> rows, n, v;
    for (size_t i = 0; i < r.size(); ++i) {
      rows.push_back(Value::array({Value::number(std::get<0>(r[i])), Value(static_cast<int>(i + 1)), Value(std::get<1>(r[i]))}));
      n.push_back(Value::number(std::get<2>(r[i])));
      v.push_back(Value::number(std::get<3>(r[i])));
    }
    rates = Value::array(rows);
    nets = Value::array(n);
    vats = Value::array(v);
  }
  void split(const char* number, const Value& sign = {}, bool rateChangeOnly = false) {
    sales::ELOSZBONT(Value(number), vats, nets, rates, elVats, elNets, elRates, sign, rateChangeOnly);
  }
  static std::vector<double> of(const Value& a) {
    std::vector<double> out;
    for (const Value& x : a.asArray()->items) out.push_back(x.numberOr(0));
    return out;
  }

  std::map<std::pair<std::string, std::string>, std::pair<double, double>> amounts;  // {number, code} -> {net, VAT}
  std::vector<std::string> asked;
  Value vats, nets, rates, elVats, elNets, elRates;
};

TEST_F(AdvanceSplitTest, AnAdvanceAtTwentyFiveMeetsTheRowAtTwentySeven) {
  amounts[{"2025000001", "25"}] = {1000, 250};
  finalRates({{27, "27", 3000, 810}});
  table::WorkArea* h = standOn("2025000010");
  const uint32_t rec = h->recNo();
  split("2025000001");
  // The 27 % row loses the advance's net; its VAT is computed again from what is left.
  EXPECT_EQ(of(nets), (std::vector<double>{2000}));
  EXPECT_EQ(of(vats), (std::vector<double>{540}));
  EXPECT_EQ(of(elNets), (std::vector<double>{1000}));
  EXPECT_EQ(of(elVats), (std::vector<double>{250}));
  ASSERT_EQ(elRates.asArray()->size(), 1u);
  EXPECT_EQ(elRates.asArray()->items[0].asArray()->items[0].numberOr(0), 25);
  // Every code of the code table once: the repeated 27 is asked for once.
  EXPECT_EQ(asked.size(), 8u);  // net and VAT of 27, 25, " 5", " 0"
  EXPECT_EQ(h->recNo(), rec);

  // In the rate-change mode only the VAT difference goes.
  finalRates({{27, "27", 3000, 810}});
  elVats = Value();
  split("2025000001", Value(), true);
  EXPECT_EQ(of(nets), (std::vector<double>{3000}));
  EXPECT_EQ(of(vats), (std::vector<double>{790}));  // 810 - (270 - 250)
}

TEST_F(AdvanceSplitTest, AnAdvanceAboveTheInvoiceIsUsedUpToItOnceAsked) {
  amounts[{"2025000001", "27"}] = {2000, 540};
  amounts[{"2025000001", " 5"}] = {300, 15};
  struct Case {
    const char* answer;
    std::vector<double> nets, vats;
  } cases[] = {{"I", {0, 0}, {0, 0}}, {"N", {-500, -100}, {-135, -5}}};
  std::string answer;
  stand("RMESSAGEBOX", [&](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(answer); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    boxes.clear();
    answer = c.answer;
    finalRates({{27, "27", 1500, 405}, {5, " 5", 200, 10}});
    elVats = Value();
    standOn("2025000010");
    split("2025000001");
    EXPECT_EQ(of(nets), c.nets);
    EXPECT_EQ(of(vats), c.vats);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Az előleg értéke meghaladja a számla értékét !|Csak a számla értékéig kívánja felhasználni ?");
  }
}

TEST_F(AdvanceSplitTest, CreditsAddAdvancesAccumulateAndForeignRatesStay) {
  amounts[{"2025000001", "27"}] = {1000, 270};
  amounts[{"99000001", "27"}] = {1000, 270};
  amounts[{"99000001", " 5"}] = {100, 5};
  standOn("2025000010");
  // A credited advance adds to the invoice.
  finalRates({{27, "27", 3000, 810}});
  split("2025000001", Value(-1));
  EXPECT_EQ(of(nets), (std::vector<double>{4000}));
  EXPECT_EQ(of(vats), (std::vector<double>{1080}));
  EXPECT_TRUE(boxes.empty());

  // Two advances into the same arrays: each is deducted once, the advance rows add up; the
  // 5 % the invoice lacks stays in the advance rows only.
  finalRates({{27, "27", 3000, 810}});
  elVats = Value();
  split("2025000001");
  split("99000001");
  EXPECT_EQ(of(nets), (std::vector<double>{1000}));
  EXPECT_EQ(of(vats), (std::vector<double>{270}));
  EXPECT_EQ(of(elNets), (std::vector<double>{2000, 100}));
  EXPECT_EQ(of(elVats), (std::vector<double>{540, 5}));
}

}  // namespace
}  // namespace vab::testing
