// The voucher layout of the VOZOVE installation: goods and packaging blocks with their subtotals,
// the packaging bounds, the prices (movement price, article field, promotion, gross), the rows
// per page, the returned-packaging form, and a number that is not there.
#include <gtest/gtest.h>

#include <filesystem>

#include "master/master_fixture.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "platform/rt/strings.h"
#include "stock/movement_prints/print_fixture.h"
#include "stock/movement_prints/vozove_voucher.h"

namespace vab::testing {
namespace {

class VozoveVoucher : public MovementPrintTest {
 protected:
  void extraTables() override { makeCatalogueTable("SPECAR", (data_ / "SPECAR.DBF").string()); }
  void SetUp() override {
    MovementPrintTest::SetUp();
    seed("agtor", {{{"ASZAM", Value("G-1")}, {"ANEV", Value("Sör")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                    {"AAR1", Value(100, 2)}, {"AKALKAR", Value(77, 2)}, {"AAR2", Value(90, 2)}},
                   {{"ASZAM", Value("7999")}, {"ANEV", Value("Bor")}, {"AAFA", Value("27")}},
                   {{"ASZAM", Value("8000")}, {"ANEV", Value("Rekesz")}, {"AAFA", Value("27")}},
                   {{"ASZAM", Value("8999")}, {"ANEV", Value("Palack")}, {"AAFA", Value("27")}},
                   {{"ASZAM", Value("9000")}, {"ANEV", Value("Víz")}, {"AAFA", Value("27")}}});
    // The header stand-in: raises the page, names it, and leaves the row below its headings.
    rt::registerFunction("FFEJNYOM", [this](rt::Args a) {
      const int page = static_cast<int>(a[1].numberOr(0)) + 1;
      a.ref(1) = Value(page);
      if (page > 1) {  // as the real header: a new page from the second call on
        RPAGECLOSE();
        RPAGEINIT(Value(page));
      }
      headerArgs = {a[2], a[3], a[4], a[5], a[6]};
      R_SAY(6, 0, Value("FEJ " + std::to_string(page)));
      R_SAY(8, 0, Value(""));
      return Value();
    });
  }
  // A movement line of kind 3 from warehouse 1 to 2 on one day.
  static void line(int number, const char* article, double qty, double price, const char* voucher = "B-1", int kind = 3) {
    seed("forg", {{{"FSZAM", Value(number)}, {"FMOZGAS", Value(kind)}, {"FKIRAKTAR", Value(1)}, {"FBERAKTAR", Value(2)},
                   {"FDATUM", Value(rt::Date::fromYmd(2024, 5, 16))}, {"FCIKK", Value(article)}, {"FMENNY", Value::number(qty)},
                   {"FAR", Value(price, 2)}, {"FBIZSZAM", Value(voucher)}}});
  }
  void print(const Value& key, const Value& byVoucher = {}, const Value& third = {}, std::deque<std::string> a = {}) {
    answers = std::move(a);
    boxes.clear();
    pdf.reset();
    stock::FVOZNYOM(key, byVoucher, third);
  }
  // The texts at columns 0, 63 and 74 after the header, in print order, and the item rows' articles.
  std::vector<std::string> totals() const {
    std::vector<std::string> out;
    for (const auto& t : pdf->texts)
      if ((t.col == 63 || t.text == "Göngyöleg") && t.row > 8) out.push_back(t.text);
      else if (t.col == 74 && t.row > 8 && pdf->at(t.row, 63) == "Összesen:") out.back() += " " + std::string(rt::alltrim(t.text));
    return out;
  }
  std::vector<std::string> articlesPrinted() const {
    std::vector<std::string> out;
    for (const auto& t : pdf->texts)
      if (t.col == 41 && t.row > 8) out.push_back(t.text);
    return out;
  }
  std::vector<Value> headerArgs;
  bool promoted = false;
};

TEST_F(VozoveVoucher, GoodsThenPackagingEachWithItsSubtotal) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, double>> lines;
    std::vector<std::string> articles;
    std::vector<std::string> totals;
  } cases[] = {
      {"goods only", {{"G-1", 3}}, {"G-1"}, {"Összesen: 381", "Göngyöleg", "Összesen: 0", "Összesen: 381"}},
      {"packaging only", {{"8000", 1}}, {"8000"}, {"Összesen: 127", "Összesen: 127"}},
      {"all zero", {{"G-1", 0}, {"8000", 0}}, {}, {}},
      {"bounds", {{"8000", 1}, {"7999", 1}, {"8999", 1}, {"9000", 1}}, {"7999", "9000", "8000", "8999"},
       {"Összesen: 254", "Göngyöleg", "Összesen: 254", "Összesen: 508"}},
  };
  int number = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int first = number;
    for (const auto& [article, qty] : c.lines) line(number++, article, qty, 100, c.name);
    ++number;
    // A line of another movement kind ends the movement.
    line(number++, "G-1", 5, 100, "X", 1);
    print(Value(first));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(articlesPrinted(), c.articles);
    EXPECT_EQ(totals(), c.totals);
    EXPECT_NE(pdf->find("Göngyöleg visszáru").row, -1) << "the returned-packaging form";
    EXPECT_NE(pdf->find(" átadó ").row, -1);
  }
}

TEST_F(VozoveVoucher, PricesFromTheMovementTheArticleThePromotionAndGross) {
  line(1, "G-1", 3, 100);
  struct Case {
    const char* kiaru;
    bool third;
    std::deque<std::string> answers;
    const char* price;
    const char* value;
  } cases[] = {
      {nullptr, false, {}, "100.00", "381"},  // the movement's own price, VAT 27
      {nullptr, true, {}, "127.00", "381"},   // gross without asking: AAR1 100 with its VAT
      {"15", false, {"N"}, "60.00", "229"},   // promotional price II in place of price II
      {"12", false, {"N"}, "77.00", "293"},   // field 12 has no promotion
      {"15", false, {"E"}, "100.00", "381"},  // the settlement price whatever the field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kiaru ? c.kiaru : "-") + (c.third ? " gross" : ""));
    if (c.kiaru && !promoted) {
      seed("specar", {{{"SPARCIKK", Value("G-1")}, {"SPARKEZD", Value(rt::Date::fromYmd(2024, 5, 1))},
                       {"SPARVEG", Value(rt::Date::fromYmd(2024, 5, 31))}, {"SPARAR1", Value(50, 2)}, {"SPARAR2", Value(60, 2)}}});
      promoted = true;
    }
    std::filesystem::remove(data_ / "KIARU.TXT");
    if (c.kiaru) file("KIARU.TXT", c.kiaru);
    print(Value(1), Value(), c.third ? Value(true) : Value(), c.answers);
    ASSERT_TRUE(pdf);
    const PrintedText name = pdf->find("Sör");
    ASSERT_NE(name.row, -1);
    std::string price;
    for (const auto& t : pdf->texts)
      if (std::abs(t.row - name.row) < 0.01 && t.text.find('.') != std::string::npos && t.col > 41) price = std::string(rt::alltrim(t.text));
    EXPECT_NE(price.find(c.price), std::string::npos) << price;
    EXPECT_EQ(rt::alltrim(pdf->at(name.row, 74)), c.value);
    EXPECT_EQ(pdf->find("Göngyöleg visszáru").row == -1, c.third) << "no form with the third argument";
    if (c.kiaru) {
      EXPECT_EQ(boxes, std::vector<std::string>{"Válasszon árat, amit a szállítón szerepeltetni kíván  !"});
    }
  }
  // Without article prices the movement's price stays, whatever the field and the promotion say.
  file("FNINCSAR.TXT", "");
  file("KIARU.TXT", "7");
  print(Value(1), Value(), Value(), {"N"});
  EXPECT_EQ(rt::alltrim(pdf->at(pdf->find("Sör").row, 74)), "381");
}

TEST_F(VozoveVoucher, AFullPageTurnsAndShortPagesCountAsSixty) {
  for (int i = 1; i <= 70; ++i) line(i, "G-1", 1, 10);
  for (double rows : {45.0, 62.0}) {
    SCOPED_TRACE(rows);
    rowsPerPage = rows;
    print(Value(1));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->find("FEJ 2").row, 6 + 1000) << "one page turn";
    // The row after the last one on the first page holds no item.
    for (const auto& t : pdf->texts) EXPECT_FALSE(t.row < 1000 && t.row > 61 && t.col == 4) << t.row;
  }
}

TEST_F(VozoveVoucher, AVoucherNumberPrintsItsOwnLinesAndAWrongOneNoJob) {
  line(1, "G-1", 1, 100, "GY-1");
  line(2, "G-1", 2, 100, "GY-10");
  line(3, "9000", 3, 100, "GY-1");
  print(Value("GY-1"), Value(true));
  ASSERT_TRUE(pdf);
  EXPECT_EQ(articlesPrinted(), (std::vector<std::string>{"G-1", "9000"}));
  EXPECT_EQ(headerArgs.at(0).stringOr(""), "GY-1");
  print(Value("NINCS"), Value(true));
  EXPECT_EQ(boxes, std::vector<std::string>{"Hibás bizonylatszám !"});
  EXPECT_FALSE(pdf);
  EXPECT_EQ(previews, 1);
  print(Value(99));
  EXPECT_EQ(boxes, std::vector<std::string>{"Hibás bizonylatszám !"});
  EXPECT_EQ(jobs, 1);
}

}  // namespace
}  // namespace vab::testing
