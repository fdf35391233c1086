// The advance-payment statement over a few invoices: an advance and its deduction, a credit note
// reversing an advance, a line whose invoice is missing, the only-open filter, the order by short
// name, a partner's total text, the installation that starts from its opening list, and the
// empty statement.
#include "exchange/ledger/advance_statement.h"
#include "sales/helpers/variants.h"
#include "stock/movements/movement_fixture.h"

namespace vab::testing {
namespace {

using rt::Date;

struct Row {
  int payer;
  std::string name, invoice;
  double advances;
  std::string usedBy;
  double used, balance;
  std::string currency, usedCurrency;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << r.payer << " " << r.name << " " << r.invoice << " " << r.advances << r.currency << " " << r.usedBy << " " << r.used
            << r.usedCurrency << " = " << r.balance;
}

class AdvanceStatement : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    sales::variants_detail::reset();
    rt::registerFunction("ELOLEGKOD", [](rt::Args a) { return Value(std::string(rt::rtrim(a[1].stringOr(""))) == "ELO"); });
    seed("partner", {{{"PSZAM", Value(10)}, {"PRNEV", Value("Zeta")}}, {{"PSZAM", Value(20)}, {"PRNEV", Value("Alfa")}},
                     {{"PSZAM", Value(30)}, {"PRNEV", Value("Béta")}}, {{"PSZAM", Value(40)}, {"PRNEV", Value("Ómega")}}});
    invoice("S1", Date::fromYmd(2019, 2, 1), 10, "", "HUF", {{"ELO", 1, 1000}, {"A-100", 2, 50}});
    invoice("S2", Date::fromYmd(2019, 3, 1), 10, "", "HUF", {{"A-100", 3, 900}, {"ELO", -1, 1000}});
    invoice("S3", Date::fromYmd(2019, 3, 5), 20, "Jóváírás", "", {{"ELO", 1, 500}});
    invoice("S4", Date::fromYmd(2019, 4, 1), 20, "", "EUR", {{"ELO", 1, 300.5}});
    invoice("S5", Date::fromYmd(2018, 12, 20), 30, "", "", {{"ELO", 1, 1.5}});
    invoice("S6", Date::fromYmd(2019, 5, 2), 40, "", "HUF", {{"ELO", 2, 0.5}});
    // A line of an invoice that is not there: payer 0, no date.
    seed("szlatet", {{{"SZAMLSZM", Value("S0")}, {"CIKKSZAM", Value("ELO")}, {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(50, 2)}}});
  }
  void TearDown() override {
    sales::variants_detail::reset();
    MovementTest::TearDown();
  }
  static void invoice(const char* number, Date date, int payer, const char* ref, const char* currency,
                      std::vector<std::tuple<const char*, double, double>> lines) {
    seed("szlafej", {{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(date)}, {"VEVOKOD", Value(payer)}, {"FIZETOKOD", Value(payer)},
                      {"VRENDSZAM", Value(ref)}, {"DEVNEM", Value(currency)}}});
    std::vector<FieldValues> rows;
    int item = 0;
    for (const auto& [article, qty, price] : lines)
      rows.push_back({{"SZAMLSZM", Value(number)}, {"TETSZ", Value(++item)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty, 2)},
                      {"ELEGYSAR", Value::number(price, 2)}});
    seed("szlatet", rows);
  }
  static std::vector<Row> statement(bool onlyOpen) {
    std::vector<Row> out;
    for (const auto& r : ledger::advanceStatement(onlyOpen))
      out.push_back({static_cast<int>(r.payer.numberOr(-1)), r.name, std::string(rt::rtrim(r.invoice)), r.advances, std::string(rt::rtrim(r.usedBy)),
                     r.used, r.balance, std::string(rt::rtrim(r.currency)), std::string(rt::rtrim(r.usedCurrency))});
    return out;
  }
};

TEST_F(AdvanceStatement, PerPayerAdvancesUsedAndBalanceByShortName) {
  const std::vector<Row> all{
      {0, "", "", 50, "", 0, 50, "", ""},
      {20, "Alfa", "S4", 300.5, "S3", 500, -199.5, "EUR", "EUR"},  // the credit note counts as used
      {30, "Béta", "S5", 1.5, "", 0, 1.5, "", ""},
      {40, "Ómega", "S6", 1, "", 0, 1, "HUF", "HUF"},
      {10, "Zeta", "S1", 1000, "S2", 1000, 0, "HUF", "HUF"},
  };
  EXPECT_EQ(statement(false), all);
  // Only open: a balance strictly between -1 and 1 goes, 1 itself stays.
  std::vector<Row> open = all;
  open.pop_back();
  EXPECT_EQ(statement(true), open);
}

TEST_F(AdvanceStatement, APartnersTotalText) {
  struct Case {
    int partner;
    const char* want;
  };
  const Case cases[] = {{10, ""}, {20, ""}, {30, "ELŐLEG : 2 HUF"}, {40, ""}, {99, ""}};
  for (const Case& c : cases) EXPECT_EQ(ledger::ELOLEGTETOSSZ(Value(c.partner), Value()), c.want) << c.partner;
  // Currencies are added as they stand; the text names the one of the lowest-numbered invoice.
  invoice("S7", Date::fromYmd(2019, 6, 1), 20, "", "EUR", {{"ELO", 1, 1200}});
  EXPECT_EQ(rt::callFunction("ELOLEGTETOSSZ", {Value(20)}).stringOr(""), "ELŐLEG : 1,001 HUF");
}

TEST_F(AdvanceStatement, TheInstallationStartsFromItsOpeningListAndFrom2019) {
  rt::publics::set("FelhNev", Value("DEGANUZ Kft"));
  sales::variants_detail::reset();
  const auto payers = [](bool onlyOpen) {
    std::vector<int> out;
    for (const Row& r : statement(onlyOpen)) out.push_back(r.payer);
    return out;
  };
  // Backwards from S6: S5 of 2018 is the last line read, so S4 to S0 are not counted.
  EXPECT_EQ(payers(false), (std::vector<int>{1920, 866, 1101, 878, 1923, 662, 756, 30, 40}));
  EXPECT_EQ(payers(true), (std::vector<int>{1920, 866, 1101, 878, 1923, 662, 30, 40}));
  // A line without its invoice read first counts as older and ends the walk at once.
  seed("szlatet", {{{"SZAMLSZM", Value("S9")}, {"CIKKSZAM", Value("ELO")}, {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(7, 2)}}});
  EXPECT_EQ(payers(false), (std::vector<int>{1920, 866, 1101, 878, 1923, 662, 756, 0}));
}

TEST_F(AdvanceStatement, TheStatementIsShownOrSaidEmpty) {
  std::vector<std::string> shown;
  Value pictures;
  rt::registerFunction("BVALASZT", [&](rt::Args a) {
    shown.push_back(a[2].asArray()->at(1).stringOr("") + " " + std::to_string(a[3].asArray()->size()));
    pictures = util::varValue("aAVPicture");
    return Value();
  });
  std::vector<int> said;
  rt::registerFunction("MMG", [&](rt::Args a) { said.push_back(static_cast<int>(a[1].numberOr(0))); return Value(); });
  EXPECT_EQ(ledger::ELOLEGTETOSSZ(Value(), Value()), "");
  EXPECT_EQ(shown, std::vector<std::string>{"Előlegek kimutatása 5"});
  ASSERT_TRUE(pictures.isArray());
  EXPECT_EQ(pictures.asArray()->at(11).stringOr(""), "999 999 999");
  EXPECT_TRUE(said.empty());
  rt::registerFunction("ELOLEGKOD", [](rt::Args) { return Value(false); });
  EXPECT_EQ(ledger::ELOLEGTETOSSZ(Value(), Value(true)), "");
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(said, std::vector<int>{2});
}

}  // namespace
}  // namespace vab::testing
