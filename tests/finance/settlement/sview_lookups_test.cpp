// The look-ups the views read other documents with (a bank document's amount in an invoice's
// currency, with and without the invoice-currency fields; a header field by invoice number), and
// opening a listed document read-only by its kind text.
#include "finance/settlement/linked_documents.h"
#include "finance/settlement/sview_fixture.h"

namespace vab::testing::sview {
namespace {

using namespace finance::settle;

class SviewLookups : public SviewTest {};

TEST_F(SviewLookups, BankDocumentAmountInACurrency) {
  bank(1, 0, "+BKI", d(2024, 5, 2), 40000, "EUR", 100, 400);             // a EUR document
  bank(2, 0, "+BKI", d(2024, 5, 2), 80000, "", 0, 0, "EUR", 200);        // forints paying EUR invoices
  const struct {
    int serial;
    const char* currency;
    double amount;
  } cases[] = {{1, "", 40000}, {1, "EUR", 100}, {1, "USD", 40000}, {2, "EUR", 200}, {2, "USD", 80000}, {2, "", 80000}};
  ASSERT_TRUE(DBSELECT(rt::publics::get("bankbiz"), Value(false), Value(1)));
  table::WorkArea& w = *table::workAreas().currentArea();
  for (const auto& c : cases) {
    ASSERT_TRUE(w.seek(Value(c.serial), false));
    EXPECT_DOUBLE_EQ(BBDEVOSSZD(Value(c.currency)), c.amount) << c.serial << " " << c.currency;
  }
  // A bank table without the invoice-currency fields.
  table::workAreas().closeAll();
  rt::publics::set("DEVIZAS", Value(false));
  makeTable("BANKBIZ", "bankbiz", finance::BANKBSTRU(true), {"BBSORSZAM"});
  bank(3, 0, "+BKI", d(2024, 5, 2), 40000, "EUR", 100, 400);
  ASSERT_TRUE(DBSELECT(rt::publics::get("bankbiz"), Value(false), Value(1)));
  table::WorkArea& plain = *table::workAreas().currentArea();
  ASSERT_EQ(plain.fieldPos("BBSZDEVIZA"), 0);
  ASSERT_TRUE(plain.seek(Value(3), false));
  EXPECT_DOUBLE_EQ(BBDEVOSSZD(Value("EUR")), 100);
  EXPECT_DOUBLE_EQ(BBDEVOSSZD(Value("USD")), 40000);
}

TEST_F(SviewLookups, HeaderFieldsByNumber) {
  sale("S1", d(2024, 4, 1), d(2024, 4, 15), 1000, "", "EUR", 401.5);
  supply(501, "A-1", d(2024, 4, 3), d(2024, 4, 17), 700);
  EXPECT_EQ(cellText(KODKIFKS(Value("S1"), Value(19))), "EUR");
  EXPECT_EQ(cellText(KODKIFKS(Value("S1"), Value(20))), "401.50000");
  EXPECT_EQ(cellText(KODKIFBS(Value(501), Value(12))), "700.00");
  EXPECT_EQ(cellText(KODKIFKS(Value("NINCS"), Value(19))), "") << "not found: the field's empty value";
}

TEST_F(SviewLookups, OpeningAListedDocument) {
  const struct {
    const char* kind;
    Value number;
    Value numericCash;
    std::string opened;
  } cases[] = {
      {"Száll. számla", Value("      1234"), Value(), "BSZKARB(N:1234,4)"},
      {"Ért. jóváírás", Value("2024/00012"), Value(), "SZAMLAKARB(C:2024/00012,4)"},
      {"Banki kiadás", Value("7"), Value(), "BBIZ_KARB(N:7,4)"},
      {"Pénzt. bevétel", Value("17"), Value(true), "PTAR_KARB(N:17,4)"},
      {"Pénzt. bevétel", Value("17"), Value(false), "PTAR_KARB(C:17,4)"},
  };
  sale("S1", d(2024, 4, 1), d(2024, 4, 15), 1000);
  sale("S2", d(2024, 4, 1), d(2024, 4, 15), 1000);
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  const int area = table::workAreas().current();
  table::workAreas().currentArea()->goTo(2);
  const Value f5(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }));
  rt::callFunction("SETKEY_R", {Value(-4), f5});
  for (const auto& c : cases) {
    // The opened form sees no key of the caller.
    rt::registerFunction(c.opened.substr(0, c.opened.find('(')), [&](rt::Args a) {
      EXPECT_TRUE(keyBlock(-4).isNil()) << c.kind;
      opened.push_back(c.opened.substr(0, c.opened.find('(')) + "(" + (a[1].isNumeric() ? "N:" : "C:") + cellText(a[1]) + "," +
                       cellText(a[2]) + ")");
      table::workAreas().select(0);
      return Value();
    });
    opened.clear();
    SZMEGNEZ(Value(c.kind), c.number, c.numericCash);
    EXPECT_EQ(opened, (std::vector<std::string>{c.opened})) << c.kind;
    EXPECT_EQ(table::workAreas().current(), area) << c.kind;
    EXPECT_EQ(table::workAreas().currentArea()->recNo(), 2u) << c.kind;
    EXPECT_TRUE(keyBlock(-4).isBlock()) << "the caller's key is back";
  }
  rt::callFunction("SETKEY_R", {Value(-4), Value()});
}

TEST_F(SviewLookups, TheInvoiceCardIsNamedAsMissing) {
  makeTable("WDROWS", "wdrows", {{"W1", 'C', 15, 0}}, {}, {{Value("Ért. számla")}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("wdrows"), Value(false), Value(0)));
  const int area = table::workAreas().current();
  BSZLAKARTON();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("SzlaKarton"), std::string::npos) << messages[0];
  EXPECT_EQ(table::workAreas().current(), area);
}

}  // namespace
}  // namespace vab::testing::sview
