// Settling invoices while a new bank document is entered: the defaults taken from the invoices a
// caller chose, the remark naming them, the selection made inside a statement (and leaving the
// window when it gives nothing or no credit note), the rounding difference of the window's
// total, and the cash-flow choice.
#include <gtest/gtest.h>

#include "finance/bank_documents/entry_settling.h"
#include "finance/bank_posting/bank_switches.h"
#include "blist_fixture.h"

namespace vab::finance::bank::blist_test {

class BlistEntrySettling : public BlistTest {
 protected:
  void SetUp() override {
    BlistTest::SetUp();
    supplierInvoice(15, "SZ-15", 7, d(2026, 3, 20), "12345678-1");
    supplierInvoice(16, "SZ-16", 7, d(2026, 3, 25));
    supplierInvoice(17, "J:SZ-17", 7, d(2026, 3, 26));
    salesInvoice("1002", 7, d(2026, 3, 15));
    salesInvoice("1003", 7, d(2026, 3, 16), "Jóváírás");
    resetBankSwitches();
  }
  void TearDown() override {
    resetBankSwitches();
    BlistTest::TearDown();
  }
  static EntrySettling fresh(const char* kind, bool credit = false) {
    EntrySettling s;
    s.aGet = Value::array(std::vector<Value>(25));
    s.kind = kind;
    s.creditNotes = credit;
    return s;
  }
  static Value at(const EntrySettling& s, int pos) { return s.aGet.asArray()->at(static_cast<size_t>(pos)); }
  static Value choice(const char* kind, std::vector<Value> amounts, std::vector<Value> numbers) {
    return Value::array({Value(kind), Value(7), d(2026, 3, 9), Value::array(std::move(amounts)), Value::array(std::move(numbers))});
  }
};

TEST_F(BlistEntrySettling, RemarkNamesTheInvoices) {
  struct Case {
    std::vector<Value> numbers;
    const char* side;
    bool credit;
    std::string remark;
  } cases[] = {
      {{Value("15"), Value("16")}, "K", false, "15;16 KS telj."},
      {{Value("2345")}, "K", false, "2345 KS telj."},
      {{Value("2345")}, "B", true, "2345 BJ telj."},
      {{Value::number(15), Value::number(16)}, "B", false, "15;16 BS telj."},
      {{Value(" 7 ")}, "", false, "7 szla telj."},
      {{Value("A-1000000001"), Value("A-1000000002"), Value("A-1000000003")}, "K", false,
       "A-1000000001;A-1000000002;A-1000000003 K"},  // cut at 40
  };
  for (const Case& c : cases) {
    const std::string r = settlementRemark(Value::array(c.numbers), c.side, c.credit);
    EXPECT_EQ(r, rt::padr(c.remark, 40)) << c.remark;
  }
}

TEST_F(BlistEntrySettling, DefaultsFromTheChosenInvoices) {
  // A payment kind ending in AT pays supplier invoices 15 and 16.
  EntrySettling s = fresh("-UAT");
  settleChosenInvoices(s, choice("-UAT", {Value::number(-100, 2), Value::number(50, 2)}, {Value::number(15), Value::number(16)}));
  EXPECT_EQ(s.side, "B");
  EXPECT_EQ(std::string(rt::rtrim(at(s, kSzam).stringOr(""))), "SZ-15");
  EXPECT_DOUBLE_EQ(at(s, kOsszeg).numberOr(0), 150);
  EXPECT_EQ(at(s, kParner).numberOr(0), 7);
  EXPECT_EQ(at(s, kFizeth).asDate(), rt::Date::fromYmd(2026, 3, 20));
  EXPECT_EQ(std::string(rt::rtrim(at(s, kPcsekk).stringOr(""))), "12345678-1");  // the invoice's account
  EXPECT_EQ(std::string(rt::rtrim(at(s, kFok).stringOr(""))), "454");          // the supplier account
  EXPECT_EQ(at(s, kTelj).asDate(), rt::Date::fromYmd(2026, 3, 9));
  // "-AT " ends in T and a blank: no invoice number, no side; the partner's own account number.
  EntrySettling t = fresh("-AT ");
  settleChosenInvoices(t, choice("-AT ", {Value(), Value::number(50, 2)}, {Value::number(15), Value::number(16)}));
  EXPECT_EQ(t.side, "");
  EXPECT_TRUE(at(t, kSzam).isNil());
  EXPECT_DOUBLE_EQ(at(t, kOsszeg).numberOr(0), 50);  // the NIL amount adds nothing
  EXPECT_EQ(std::string(rt::rtrim(at(t, kPcsekk).stringOr(""))), "99999999-1");
  // A collection of a supplier credit note: its number and due date, the other account side.
  EntrySettling c = fresh("+UIN", true);
  settleChosenInvoices(c, choice("+UIN", {Value::number(30, 2)}, {Value::number(17)}));
  EXPECT_EQ(std::string(rt::rtrim(at(c, kSzam).stringOr(""))), "J:SZ-17");
  EXPECT_EQ(at(c, kFizeth).asDate(), rt::Date::fromYmd(2026, 3, 26));
  EXPECT_EQ(c.partnerField, "PSZALLF");
}

TEST_F(BlistEntrySettling, NonBankMovementRemarkAndRounding) {
  rt::PrivateScope scope;
  scope.declare("OsszFt", Value::number(151, 2));
  EntrySettling s = fresh("+NBM");
  s.side = "K";
  const Value ch = choice("+NBM", {Value::number(100, 2), Value(), Value::number(-50, 2)}, {Value("2345")});
  settleNonBankMovement(s, ch);
  EXPECT_EQ(at(s, kKozlem).stringOr(""), rt::padr("2345 KS telj.", 40));
  nonBankRounding(s, ch);
  EXPECT_DOUBLE_EQ(s.rounding.numberOr(-1), 1);
  EntrySettling c = fresh("+NBM", true);
  c.side = "B";
  settleNonBankMovement(c, ch);
  EXPECT_EQ(at(c, kKozlem).stringOr(""), rt::padr("2345 BJ telj.", 40));
  // Without amounts the whole total is the difference.
  nonBankRounding(c, Value::array({Value("+NBM"), Value(7)}));
  EXPECT_DOUBLE_EQ(c.rounding.numberOr(-1), 151);
}

TEST_F(BlistEntrySettling, SelectionInsideAStatement) {
  rt::PrivateScope scope;
  scope.declare("OsszFt", Value::number(151, 2));
  std::vector<std::vector<Value>> calls;
  Value answer;
  const auto selection = [&](const char* name) {
    stand(name, [&, name](rt::Args a) {
      std::vector<Value> got{Value(name)};
      for (size_t i = 1; i <= a.count(); ++i) got.push_back(a[i]);
      calls.push_back(got);
      return answer;
    });
  };
  selection("SZLASEL");
  selection("BSZLASEL");
  struct Case {
    const char* what;
    const char* kind;
    bool credit;
    Value chosen;
    bool ok;
    const char* routine;
    std::string side, remark, message;
    double amount, rounding;
  } cases[] = {
      {"collection", "+AT ", false,
       Value::array({Value(), Value(7), Value(), Value::array({Value::number(100, 2), Value(), Value::number(50, 2)}),
                     Value::array({Value("1002"), Value("1003"), Value("1004")})}),
       true, "SZLASEL", "K", "1002;1003;1004 KS telj.", "", 150, 1},
      {"nothing chosen", "+AT ", false, Value(), false, "SZLASEL", "", "", "", 0, 0},
      {"payment", "-AT ", false,
       Value::array({Value(), Value(7), Value(), Value::array({Value::number(151, 2)}), Value::array({Value::number(15)})}), true,
       "BSZLASEL", "B", "15 BS telj.", "", 151, 0},
      {"credit mode, no credit note", "-AT ", true,
       Value::array({Value(), Value(7), Value(), Value::array({Value::number(10, 2)}), Value::array({Value("1002")})}), false, "SZLASEL",
       "", "", "Csak jóváírással rendelhető össze !", 0, 0},
      {"credit mode, a credit note", "-AT ", true,
       Value::array({Value(), Value(7), Value(), Value::array({Value::number(10, 2)}), Value::array({Value("1003")})}), true, "SZLASEL",
       "K", "1003 KJ telj.", "", 10, 141},
  };
  for (const Case& c : cases) {
    calls.clear();
    messages.clear();
    answer = c.chosen;
    EntrySettling s = fresh(c.kind, c.credit);
    EXPECT_EQ(selectAndSettle(s), c.ok) << c.what;
    ASSERT_EQ(calls.size(), 1u) << c.what;
    EXPECT_EQ(calls[0][0].stringOr(""), c.routine) << c.what;
    // The states offered, no kind, the third argument true; the credit flag fifth only in credit mode.
    ASSERT_GE(calls[0].size(), 4u);
    EXPECT_EQ(calls[0][1].asArray()->size(), 4u) << c.what;
    EXPECT_TRUE(calls[0][3].logicalOr(false)) << c.what;
    EXPECT_EQ(calls[0].size(), c.credit ? 6u : 4u) << c.what;
    EXPECT_EQ(messages.empty() ? std::string() : messages.back(), c.message) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(s.side, c.side) << c.what;
    EXPECT_EQ(at(s, kKozlem).stringOr(""), rt::padr(c.remark, 40)) << c.what;
    EXPECT_DOUBLE_EQ(at(s, kOsszeg).numberOr(-1), c.amount) << c.what;
    EXPECT_DOUBLE_EQ(s.rounding.numberOr(-1), c.rounding) << c.what;
    EXPECT_EQ(at(s, kParner).numberOr(0), 7) << c.what;
    EXPECT_EQ(std::string(rt::rtrim(at(s, kPcsekk).stringOr(""))), "99999999-1") << c.what;
  }
}

TEST_F(BlistEntrySettling, CashFlowChoice) {
  EXPECT_EQ(cashFlowEntries(""), (std::vector<std::string>{"Forintos", "Nem Forintos", "Számlától eltérő devizában befolyt"}));
  EXPECT_EQ(cashFlowEntries("EUR"),
            (std::vector<std::string>{"EUR devizanemben történt", "Nem EUR devizanemben történt", "Számlától eltérő devizában befolyt"}));
  struct Case {
    int choice;
    const char* currency;
    bool doc, entry, other;
  } cases[] = {{0, "", false, false, false}, {1, "EUR", false, false, false}, {2, "", true, true, false},
               {2, "EUR", true, true, true},  {3, "", true, true, true},        {3, "EUR", true, true, true}};
  for (const Case& c : cases) {
    const CashFlow f = cashFlowFlags(c.choice, c.currency);
    EXPECT_EQ(f.currencyDocument, c.doc) << c.choice << c.currency;
    EXPECT_EQ(f.currencyEntry, c.entry) << c.choice << c.currency;
    EXPECT_EQ(f.otherCurrency, c.other) << c.choice << c.currency;
  }
  rt::publics::set("DEVIZAS", Value(true));
  resetBankSwitches();
  EXPECT_TRUE(cashFlowAsked("+EG ", false));
  EXPECT_FALSE(cashFlowAsked("+XEG", false));
  EXPECT_FALSE(cashFlowAsked("+EG ", true));
  rt::publics::set("DEVIZAS", Value(false));
  resetBankSwitches();
  EXPECT_FALSE(cashFlowAsked("+EG ", false));
  // The box as it is asked.
  Value title;
  stand("BOXMENU", [&](rt::Args a) {
    title = a[3];
    return Value(2);
  });
  const CashFlow f = cashFlowChoice(Value("11111111-22222222"));
  EXPECT_EQ(title.stringOr(""), "Pénzforgalom");
  EXPECT_TRUE(f.currencyDocument);
  EXPECT_FALSE(f.otherCurrency);  // an account without a currency record: forint
}

}  // namespace vab::finance::bank::blist_test
