// Screen texts by code and language, the hand-typed cash-invoice number (cancelled numbers stay
// taken), the line value as text with the lock it takes given back, and the pro-forma print.
#include "sales/invoices/screen_texts.h"

#include "sales/invoices/invoice_fixture.h"

namespace vab::testing {
namespace {

class ScreenTextsTest : public InvoiceTest {};

TEST_F(ScreenTextsTest, TextsByWholeCodeAndLanguage) {
  struct Case {
    int lang;
    const char* code;
    const char* text;
  } cases[] = {
      {1, "1", "Számla adat "},
      {1, "11", ".sz.szállító"},
      {1, "15", "Kinyomtatott számla már nem módosítható !"},
      {1, "14", ""},
      {1, "10", ""},
      {1, "", ""},
      {2, "12", "Rechnungsnummer:"},
      {2, "4", "Rechnungsnummer:"},
      {3, "13", "Waybill "},
      {3, "6", "Credit note"},
  };
  for (const Case& c : cases) {
    rt::publics::set("R_Nyelv", c.lang);
    EXPECT_EQ(sales::SZ_WMG(c.code), c.text) << c.lang << " " << c.code;
  }
}

TEST_F(ScreenTextsTest, HandTypedCashNumbers) {
  invoice("2025000001");
  add("szlafej", {{"SZAMLSZAM", Value("2025000002")}}, true);  // cancelled: its number stays taken
  invoice("2025000003");
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(2)));
  table::WorkArea* h = table::workAreas().currentArea();
  h->goTo(3);
  const char* first = "KP számlaszám nem kezdődhet 9 vagy alfás karakterrel !";
  const char* taken = "Van már ilyen számlaszám !";
  struct Case {
    const char* number;
    bool ok;
    const char* box;  // nullptr: none
  } cases[] = {
      {"8000000001", true, nullptr},  {"0000000001", true, nullptr}, {"9000000001", false, first},
      {"A000000001", false, first},   {"2025000001", false, taken},  {"2025000002", false, taken},
      {"          ", false, nullptr},
  };
  for (const Case& c : cases) {
    boxes.clear();
    EXPECT_EQ(sales::NINCSSZLA(Value(c.number)), c.ok) << c.number;
    EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.number;
    EXPECT_EQ(table::workAreas().currentArea(), h);
    EXPECT_EQ(h->recNo(), 3u) << c.number;
    EXPECT_EQ(h->order(), 2) << c.number;
  }
}

TEST_F(ScreenTextsTest, LineValueTextAndItsLock) {
  invoice("D");
  line("D", "A27", 1, 12.5, "27");
  const int area = table::workAreas().current();
  table::WorkArea* l = table::workAreas().currentArea();
  ASSERT_FALSE(l->isLocked(l->recNo()));
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  EXPECT_EQ(sales::ARSZAM(Value(), Value(area)), "      12.50");
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_FALSE(l->isLocked(l->recNo()));  // the lock it took is given back
  ASSERT_TRUE(l->rlock());
  rt::publics::set("FelhNev", Value("B.I. Kft"));
  EXPECT_EQ(sales::ARSZAM(Value(), Value(area)), "       12.50");
  EXPECT_TRUE(l->isLocked(l->recNo()));  // the caller's lock stays
}

TEST_F(ScreenTextsTest, ProFormaPrintsTheRowsDocument) {
  add("szallfej", {{"SZAMLSZAM", Value("S1")}});
  std::vector<Value> args;
  bool proforma = false;
  rt::registerFunction("SZAMLANYOM", [&](rt::Args a) {
    args.assign(a.span().begin(), a.span().end());
    proforma = rt::varExists("Proforma");
    return Value();
  });
  sales::PRPROFORMA(Value("S1"));
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0].stringOr(""), rt::padr("S1", 10));
  EXPECT_TRUE(args[1].isNil());
  EXPECT_TRUE(args[2].logicalOr(false));
  EXPECT_TRUE(proforma);
  EXPECT_FALSE(rt::varExists("Proforma"));
}

}  // namespace
}  // namespace vab::testing
