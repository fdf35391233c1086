// The graphic order letter: its item rows, the VAT breakdown of a forint order (rounded nets that
// add up, the exempt code, text order of the codes), the subtotal and currency caption of a
// foreign-currency order, discounts and surcharges, skipped items and the header routine's calls.
#include <gtest/gtest.h>

#include "letter_fixture.h"

namespace vab::testing {
namespace {

using sales::order_print::VatEntry;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class GraphicLetter : public LetterTest {
 protected:
  void SetUp() override {
    LetterTest::SetUp();
    stand("VIFEJNYOM", [this](rt::Args a) {
      const int page = static_cast<int>(a[1].numberOr(0)) + 1;
      heads.push_back("p" + std::to_string(page) + " lang" + std::to_string(a[2].asInt()) + (a[3].logicalOr(false) ? " offer" : ""));
      a.ref(1) = Value(page);
      R_SAY(num("K_ROW") + 12, num("K_POS"), Value("ORDER HEAD"));
      return Value();
    });
  }
  void item(double order, int n, const char* article, double qty, double price, double discount = 0, bool deleted = false) {
    appendRecord("rendtet", Row{{"RTRENDSZAM", Value::number(order)}, {"RTTETSZ", Value(n)}, {"RTCIKKSZAM", Value(article)},
                                {"RTMENNY", Value::number(qty, 2)}, {"RTEGYSAR", Value::number(price, 2)},
                                {"RTARENGEDM", Value::number(discount, 1)}},
                 deleted);
    table::workAreas().closeAll();
  }
  // LEVELP1 in characters into "out.prn", as text.
  std::string graphicText(double number) {
    marker("PRRENDAJ.TXT", "out.prn");
    std::filesystem::remove(data_ / "out.prn");
    sales::order_print::usePrintTables(false);
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
    table::workAreas().currentArea()->seek(Value::number(number));
    sales::order_print::LEVELP1(Value::number(number), Value(false), Value(false));
    return plain(rt::cp852ToUtf8(fileText("out.prn")));
  }
  std::vector<std::string> heads;
};

TEST(GraphicLetterNets, RoundedNetsAddUpToTheTotal) {
  struct Case {
    std::vector<double> nets;
    std::vector<double> want;
  } cases[] = {
      {{1000, 250}, {1000, 250}},
      {{100.4, 200.4}, {100.8, 200}},      // both moved by 0.4: the first takes the difference
      {{100.6, 200.3}, {100.9, 200}},      // 0.4 against 0.3: the first
      {{10.2, 20.5, 30.45}, {10, 21.15, 30}},  // 0.5 moved most
      {{99.5, 0.5}, {99, 1}},             // rounded 100 + 1: the first moved as far, and takes -1
  };
  for (const Case& c : cases) {
    std::vector<VatEntry> e;
    double total = 0;
    for (double n : c.nets) e.push_back({"27", 27, n, 0}), total += n;
    sales::order_print::roundNets(e, total);
    double sum = 0;
    for (size_t i = 0; i < e.size(); ++i) {
      EXPECT_NEAR(e[i].net, c.want[i], 1e-9) << i;
      sum += e[i].net;
    }
    EXPECT_NEAR(sum, total, 1e-9);
  }
}

TEST_F(GraphicLetter, ForintOrderBreaksTheVatDownByCode) {
  item(50, 1, "A27", 2, 1000);
  item(50, 2, "A5", 1, 400);
  item(50, 3, "AX", 1, 300);
  item(50, 4, "A27", 0, 999);        // quantity 0: not printed, not numbered
  item(50, 5, "A27", 1, 777, 0, true);  // deleted
  const std::string t = graphicText(50);
  const std::vector<std::string> lines = textLines(t);
  EXPECT_EQ(heads, std::vector<std::string>{"p1 lang1"});
  auto find = [&lines](const std::string& part) {
    return std::find_if(lines.begin(), lines.end(), [&part](const std::string& l) { return has(l, part); });
  };
  // Positions 1..3, none for the skipped items.
  EXPECT_NE(find(" 1 Csavar"), lines.end()) << t;
  EXPECT_NE(find(" 3 Mentes"), lines.end()) << t;
  EXPECT_EQ(find(" 4 "), lines.end()) << t;
  EXPECT_FALSE(has(t, "777"));
  // The breakdown in text order of the codes: exempt, 27, 5.
  auto exempt = find("Adómentes:"), at27 = find("27 % ÁFA :"), at5 = find("5  % ÁFA :");
  ASSERT_NE(exempt, lines.end()) << t;
  ASSERT_NE(at27, lines.end()) << t;
  ASSERT_NE(at5, lines.end()) << t;
  EXPECT_LT(exempt, at27);
  EXPECT_LT(at27, at5);
  EXPECT_TRUE(has(*at27, "2.000,-")) << *at27;
  EXPECT_TRUE(has(*at27, "540,-")) << *at27;
  EXPECT_TRUE(has(*at27, "2.540,-")) << *at27;
  EXPECT_TRUE(has(*at5, "400,-") && has(*at5, "20,-") && has(*at5, "420,-")) << *at5;
  auto total = find("Végösszeg :");
  ASSERT_NE(total, lines.end()) << t;
  EXPECT_TRUE(has(*total, "3.260,-")) << *total;  // 2700 net + 560 VAT
  EXPECT_TRUE(has(t, "Budapest,MDY(20250310)")) << t;
  EXPECT_TRUE(has(t, "RENDZAR szöveg"));
  EXPECT_TRUE(has(t, "Harmadik feltétel szövege"));
}

TEST_F(GraphicLetter, ForeignOrderHasNoVatAndTheCurrencyInItsTotal) {
  item(51, 1, "A27", 2, 10);
  marker("IDNYSZLA.TXT", "");
  language = "A";
  const std::string t = graphicText(51);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(heads, std::vector<std::string>{"p1 lang3"});
  const std::vector<std::string> lines = textLines(t);
  auto row2 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return has(l, "A27") && has(l, "DB"); });
  ASSERT_NE(row2, lines.end()) << t;
  EXPECT_TRUE(has(*row2, " 0 ")) << *row2;
  EXPECT_TRUE(has(t, "Subtotal :")) << t;
  EXPECT_TRUE(has(t, "Total EUR :")) << t;
  EXPECT_FALSE(has(t, "ÁFA :"));
}

TEST_F(GraphicLetter, ForeignOrderWithoutTheDialogIsHungarian) {
  item(51, 1, "A27", 2, 10);
  const std::string t = graphicText(51);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(has(t, "Összesen :")) << t;
  EXPECT_TRUE(has(t, "Végösszeg :")) << t;
  EXPECT_FALSE(has(t, "EUR :"));
}

TEST_F(GraphicLetter, DiscountAndSurchargeNotes) {
  item(50, 1, "A27", 1, 1000, 10);
  item(50, 2, "A5", 1, 1000, -5);
  const std::string t = graphicText(50);
  EXPECT_TRUE(has(t, "Áreng.: 10.0%")) << t;
  EXPECT_TRUE(has(t, "Felár :  5.0%")) << t;
}

TEST_F(GraphicLetter, InPdf) {
  item(50, 1, "A27", 2, 1000);
  item(50, 2, "AX", 1, 300);
  const std::string t = pdf([] {
    sales::order_print::usePrintTables(false);
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
    sales::order_print::LEVELP1(Value(50), Value(false), Value(false));
  });
  for (const char* part : {"ORDER HEAD", "Csavar", "Adómentes:", "27 % ÁFA :", "2.540,-", "Végösszeg :", "2.840,-", "RENDZAR szöveg"})
    EXPECT_TRUE(has(t, part)) << part << "\n" << t;
  EXPECT_EQ(heads, std::vector<std::string>{"p1 lang1"});
}

TEST_F(GraphicLetter, NoItemsPrintsTheHeaderOnly) {
  const std::string t = graphicText(50);
  EXPECT_TRUE(has(t, "ORDER HEAD"));
  EXPECT_FALSE(has(t, "Végösszeg"));
  EXPECT_FALSE(has(t, "RENDZAR"));
}

}  // namespace
}  // namespace vab::testing
