// The margin of a line (its forint value at the invoice's rate, no cost for a negative price,
// the lot's special price in the lot-pricing installation, "S" links passed over), the agent
// turnover statement's totals, and a customer's invoices at sale: which invoices are listed,
// the unpaid share in the title, cash customers, and the credit-limit warning.
#include <fstream>

#include "platform/rt/numbers.h"
#include "util/byname.h"

#include "master/partners/partner_browse.h"
#include "platform/rt/clock.h"
#include "reports/agents/agent_margin.h"
#include "reports/agents/agents_fixture.h"
#include "reports/agents/customer_debt.h"

namespace vab::testing {
namespace {

Value range(Value from, Value to) { return Value::array({std::move(from), std::move(to)}); }

class Margin : public AgentsTest {
 protected:
  void replaceTables() override {
    AgentsTest::replaceTables();
    std::ofstream(data_ / "EGZAKTAR.TXT") << "I";
    replaceTable("KGYKSZL", itemLayout("KGYKSZL", 99));
    replaceTable("BESZALL", itemLayout("BESZALL", 99));
  }
  void seedLots() {
    seed("kgykszl", {{{"KKSZLA", Value("I1")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(7)}, {"KSZALL", Value("S")}},
                     {{"KKSZLA", Value("I1")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(8)}},
                     {{"KKSZLA", Value("I2")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(9)}, {"KSZALL", Value("S")}}});
    seed("beszall", {{{"BSZSORSZ", Value(7)}, {"BSZBSZLA", Value(70)}, {"BSZTELADAR", Value::number(44, 2)}},
                     {{"BSZSORSZ", Value(8)}, {"BSZBSZLA", Value(80)}, {"BSZTELADAR", Value::number(55, 2)}},
                     {{"BSZSORSZ", Value(9)}, {"BSZBSZLA", Value(90)}, {"BSZTELADAR", Value::number(66, 2)}}});
  }
  // The margin of line `no`/`item`.
  double marginOf(const char* no, int item) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* l = table::workAreas().currentArea();
    for (l->goTop(); !l->eof(); l->skip(1))
      if (rt::rtrim(l->fieldGet(1).stringOr("")) == no && l->fieldGet(2).asInt() == item) return agents::KERARRES();
    ADD_FAILURE() << no << "/" << item;
    return 0;
  }
};

TEST_F(Margin, LineMarginAndLotPrice) {
  seedHistory();
  seedLots();
  seed("szlatet", {line("I1", 4, "A1", 1, -20, 60)});
  EXPECT_EQ(rt::fixedText(marginOf("I4", 1), 2), "2995.00");  // 10.00 at rate 300, less 1 × 5
  EXPECT_EQ(rt::fixedText(marginOf("I1", 4), 2), "-20.00");   // a negative price: no cost
  EXPECT_EQ(rt::fixedText(marginOf("I1", 1), 2), "80.00");    // the settlement price without the variant
  EXPECT_EQ(agents::ARRESKERES(rt::padr("I3", 10) + rt::str(1, 3)), 0);  // no link
  EXPECT_EQ(agents::ARRESKERES(rt::padr("I1", 10) + rt::str(1, 3)), 55);  // the "S" link passed over
  EXPECT_EQ(agents::RBESZALLIT(rt::padr("I1", 10) + rt::str(1, 3)).numberOr(0), 80);
  EXPECT_EQ(agents::ARRESKERES(rt::padr("I2", 10) + rt::str(1, 3)), 0);   // only an "S" link
  rt::registerFunction("LKATOZE", [](rt::Args) { return Value(true); }, 0, 0);
  EXPECT_EQ(rt::fixedText(marginOf("I1", 1), 2), "90.00");    // 200 less 2 × 55
  EXPECT_EQ(rt::fixedText(marginOf("I2", 1), 2), "60.00");    // no special price: 120 less 60
}

TEST_F(Margin, StatementOfAnAgentWithItsTotals) {
  seedHistory();
  answers = {rowsWith({{1, range(date(2024, 5, 1), date(2024, 5, 31))}, {2, range(Value(1), Value())}})};
  sortOrder = Value::array({Value("5")});
  const Value f5 = util::callIfExists("SETKEY_R", {Value(-4)});
  rt::callFunction("UGYNLST3");
  ASSERT_EQ(shownLists.size(), 1u);
  const Shown& s = shownLists[0];
  EXPECT_EQ(s.title.rfind("Ügynöki forgalom kimutatás", 0), 0u) << s.title;
  EXPECT_EQ(s.help.find("F5"), std::string::npos);
  // Invoice I1 of agent 1: A1 (200 less 120), the service S1 (50), B2 at price 0 (less 15).
  ASSERT_EQ(s.rows.size(), 3u);
  const size_t margin = columnOf(s, "Árrés");
  double sum = 0;
  for (const auto& row : s.rows) {
    sum += row[margin].numberOr(0);
    EXPECT_EQ(rt::alltrim(row.back().stringOr("")), "Kovács");
  }
  EXPECT_EQ(rt::fixedText(sum, 2), "115.00");
  ASSERT_EQ(s.totals.size(), 3u);
  EXPECT_EQ(rt::fixedText(s.totals[2], 2), "115.00");
  EXPECT_EQ(util::callIfExists("SETKEY_R", {Value(-4)}).isBlock(), f5.isBlock());
  EXPECT_TRUE(workFiles().empty());
}

class Debt : public AgentsTest {
 protected:
  void SetUp() override {
    AgentsTest::SetUp();
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      pickerTitle = a[2].asArray()->at(1).stringOr("");
      pickerRows = a[3];
      ++pickers;
      return Value();
    }, 0, -1);
    rt::registerFunction("LKPVEVO", [](rt::Args a) { return Value(a[1].numberOr(0) == 9); }, 0, 1);
    const rt::Date today = rt::clock::today();
    auto inv = [](const char* no, rt::Date d, int customer, double value, int status, const char* ref = "") {
      return ItemFields{{"SZAMLSZAM", Value(no)}, {"SZALLDAT", Value(d)}, {"SZAMLDAT", Value(d)}, {"VEVOKOD", Value(customer)},
                        {"SZOSSZEG", Value::number(value, 2)}, {"LKESZ", Value(status)}, {"VRENDSZAM", Value(ref)}};
    };
    seed("szlafej", {inv("V1", today - 186, 5, 100, 6), inv("V2", today - 186, 5, 200, 1), inv("V3", today - 1826, 5, 300, 1),
                     inv("V4", today - 10, 5, 500, 6), inv("W1", today - 5, 6, 1000, 1), inv("X1", today - 5, 7, 1000, 6),
                     inv("X2", today - 4, 7, 1000, 4), inv("Y1", today - 3, 8, 1000.4, 6, "Jóváírás"), inv("Y2", today - 2, 8, 1000, 1),
                     inv("Z1", today - 2, 9, 1000, 1)});
    std::vector<ItemFields> partners;
    for (int p : {5, 6, 7, 8, 9}) {
      ItemFields f{{"PSZAM", Value(p)}, {"PNEV", Value("Vevő " + std::to_string(p))}, {"PRNEV", Value(" Vevő" + std::to_string(p) + " ")}};
      if (withLimit) f.push_back({"PHKERET", Value(p == 6 ? 1000 : p == 7 ? 1001 : 0)});
      partners.push_back(f);
    }
    seed("partner", partners);
  }
  // VEVENG from the partner list, on partner `code`.
  void onPartner(int code, bool limit = false) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(code), false));
    const int area = table::workAreas().current();
    EXPECT_TRUE(agents::VEVENG(Value(true), Value(1), Value(true), limit ? Value(true) : Value()));
    EXPECT_EQ(table::workAreas().current(), area);
    EXPECT_EQ(table::workAreas().currentArea()->fieldGet(1).numberOr(0), code) << "the partner stays current";
  }
  std::string pickerTitle;
  Value pickerRows;
  int pickers = 0;
};

TEST_F(Debt, InvoicesListedAndTheUnpaidShare) {
  onPartner(5);
  std::vector<std::string> listed;
  for (const agents::DebtRow& r : agents::lastDebtRows()) listed.push_back(std::string(rt::rtrim(r.number.stringOr(""))) + " " + r.paidText);
  // Paid and 186 days old, or older than 1825 days: not listed.
  EXPECT_EQ(listed, (std::vector<std::string>{"V2 Nem !!!", "V4 Igen   "}));
  EXPECT_EQ(pickerTitle, "Vevő5 700.- forg., 500.- fiz., 29 % fizetetlen");
  ASSERT_TRUE(pickerRows.isArray());
  EXPECT_EQ(pickerRows.asArray()->at(2).asArray()->at(8).logicalOr(false), true) << "a paid row is marked";
  struct Case {
    int customer;
    const char* title;
  } cases[] = {{6, "Vevő6 1,000.- forg., 0.- fiz., ** % fizetetlen"},
               {7, "Vevő7 2,000.- forg., 1,000.- fiz., 50 % fizetetlen"},
               {8, "Vevő8 0.- forg., -1,000.- fiz.,  0 % fizetetlen"}};
  for (const Case& c : cases) {
    onPartner(c.customer);
    EXPECT_EQ(pickerTitle, c.title);
  }
  EXPECT_EQ(agents::lastDebtRows().front().value, -1000);  // a credit note of 1,000.4
  const int shown = pickers;
  onPartner(9);  // a cash customer
  EXPECT_EQ(pickers, shown);
  // From an entry form: a later mode does nothing; the customer of the form's values otherwise.
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array({Value(), Value(rt::clock::today()), Value(), Value(), Value(6), Value(7)}));
  EXPECT_TRUE(agents::VEVENG(Value(true), Value(2), Value(), Value()));
  EXPECT_EQ(pickers, shown);
  EXPECT_TRUE(agents::VEVENG(Value(false), Value(1), Value(), Value()));
  EXPECT_EQ(pickers, shown + 1);
  EXPECT_EQ(pickerTitle, cases[1].title);
}

TEST_F(Debt, CreditLimitWarnsFromTheLimitOn) {
  onPartner(6, true);
  EXPECT_EQ(questions, (std::vector<std::string>{"Az ügyfél tartozása (1,000.-) meghaladja|a megadott határértéket (1,000.-) !"}));
  questions.clear();
  onPartner(7, true);  // 1,000 below 1,001
  onPartner(5, true);  // no limit
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(pickers, 0) << "the limit mode shows no list";
}

class DebtWithoutLimit : public Debt {
 protected:
  void replaceTables() override {
    withLimit = false;
    Debt::replaceTables();
  }
};

TEST_F(DebtWithoutLimit, NoLimitFieldNoWarning) {
  onPartner(6, true);
  EXPECT_TRUE(questions.empty());
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// F6 of the partner list in the installation that shows the customer's turnover: the list of
// the current partner's invoices, with F6 itself off while that list is open.
TEST_F(Debt, F6OfThePartnerList) {
  rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(true); }, 0, 0);
  table::createTable((data_ / "ESEMENY.DBF").string(), {{"EKOD", 'N', 6, 0}});
  Value f6During = Value(false);
  rt::registerFunction("BVALASZT", [&](rt::Args a) {
    pickerTitle = a[2].asArray()->at(1).stringOr("");
    f6During = util::callIfExists("SETKEY_R", {Value(-5)});
    ++pickers;
    return Value();
  }, 0, -1);
  std::string help;
  bool f6Back = false;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    help = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
    table::WorkArea* p = table::workAreas().currentArea();
    if (!p) return Value::array();
    p->goTop();
    while (!p->eof() && p->fieldGet(1).numberOr(0) != 7) p->skip(1);
    EXPECT_FALSE(p->eof());
    const Value f6 = util::callIfExists("SETKEY_R", {Value(-5)});
    EXPECT_TRUE(f6.isBlock());
    if (f6.isBlock()) f6.asBlock()->call(rt::Args{});
    f6Back = util::callIfExists("SETKEY_R", {Value(-5)}).isBlock();
    return Value::array();
  }, 0, -1);
  partners::PARTLST();
  EXPECT_NE(help.find("F6:Vevő részletes forgalma"), std::string::npos) << help;
  EXPECT_EQ(pickers, 1);
  EXPECT_EQ(pickerTitle, "Vevő7 2,000.- forg., 1,000.- fiz., 50 % fizetetlen");
  EXPECT_TRUE(f6During.isNil()) << "F6 is off while the list is open";
  EXPECT_TRUE(f6Back);
}

}  // namespace
}  // namespace vab::testing
