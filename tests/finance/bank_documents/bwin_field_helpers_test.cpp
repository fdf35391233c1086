// The bank form's field helpers and checks: the amount that may only grow, the statement number
// that may only be cleared, the remark an advance payment needs, the placement of a long form,
// the secondary-account switch, the texts, the partner check, the rate pre-fill, the reopening
// of a statement and the own-account look-up.
#include <gtest/gtest.h>

#include "finance/bank_documents/bank_window.h"
#include "finance/bank_documents/bwin_fixture.h"
#include "finance/bank_posting/currency_arith.h"

namespace vab::finance::bank::bwin_test {
namespace {

class BwinHelpers : public BwinTest {};

TEST_F(BwinHelpers, AmountStatementAndRemarkChecks) {
  EXPECT_TRUE(bankOSSZELL(Value(100.0, 2), Value(100.0, 2)));
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(bankOSSZELL(Value(99.99, 2), Value(100.0, 2)));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "A számla értékénél csak nagyobb vagy egyenlő lehet !");

  struct Statement {
    double stored, entered;
    bool ok;
  };
  for (const Statement& c : {Statement{12, 12, true}, Statement{12, 0, true}, Statement{12, 13, false},
                             Statement{0, 13, false}, Statement{0, 0, true}})
    EXPECT_EQ(KIVELL(Value(c.stored, 0), Value(c.entered, 0)), c.ok) << c.stored << " -> " << c.entered;

  struct Remark {
    int advance;
    const char* remark;
    bool ok;
  };
  for (const Remark& c : {Remark{1, "1234", false}, Remark{1, "  1234   ", false}, Remark{1, "12345", true},
                          Remark{0, "", true}}) {
    rt::PrivateScope scope;
    Value a = formArray(scope, kHuf);
    a.asArray()->at(kElo) = Value(c.advance);
    a.asArray()->at(kKozlem) = Value(rt::padr(c.remark, 40));
    messages.clear();
    EXPECT_EQ(BBMEGJELL(), c.ok) << c.remark;
    ASSERT_EQ(messages.size(), c.ok ? 0u : 1u);
    if (!c.ok) {
      EXPECT_EQ(messages[0], "A közlemény mezőbe írja be a proforma|vagy a jutalék előleg számla számát !");
    }
  }
}

TEST_F(BwinHelpers, LongFormsArePlacedAndWidened) {
  // `n` entries ending in the currency amounts, the forint amount and the installation field.
  auto shown = [](int n) {
    std::vector<Value> specs;
    const int tail[] = {kDevertek, kSzdevert, kFaj, kOsszeg};
    for (int i = 0; i < n; ++i) {
      const int p = i >= n - 4 ? tail[i - (n - 4)] : kSzam;
      specs.push_back(Value::array({Value(p), Value(), Value(), Value()}));
    }
    return Value::array(std::move(specs));
  };
  struct Case {
    int mode, specs;
    bool placed;
    const char* amountPicture;  // picture of the forint amount afterwards, "" none
  };
  for (const Case& c : {Case{1, 22, false, ""}, Case{1, 23, true, ""}, Case{4, 20, false, ""}, Case{4, 21, true, "999,999,999.99"},
                        Case{2, 21, true, ""}, Case{3, 21, true, "999,999,999.99"}}) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.specs));
    const Value list = shown(c.specs);
    Value wide;
    const Value pos = APOSSET(c.mode, list, &wide);
    EXPECT_EQ(pos.isArray(), c.placed);
    EXPECT_EQ(wide.logicalOr(false), c.placed);
    if (!c.placed) continue;
    ASSERT_EQ(pos.asArray()->size(), static_cast<size_t>(c.specs));
    for (int i = 1; i <= c.specs; ++i) {
      const int p = static_cast<int>(list.asArray()->at(i).asArray()->at(1).asNumber());
      const bool pair = p == kDevertek || p == kSzdevert || p == kFaj;
      EXPECT_EQ(pos.asArray()->at(i).isArray(), pair) << "position " << p;
      if (pair) {
        EXPECT_EQ(pos.asArray()->at(i).asArray()->at(2).numberOr(0), 40);
      }
      if (p == kOsszeg) {
        EXPECT_EQ(list.asArray()->at(i).asArray()->at(4).stringOr(""), std::string(c.amountPicture));
      }
    }
  }
  // The edit mark pads a short entry.
  const Value spec = Value::array({Value(kSzam)});
  SETYESNOEDIT(spec, Value(true));
  ASSERT_EQ(spec.asArray()->size(), 7u);
  EXPECT_TRUE(spec.asArray()->at(7).logicalOr(false));
}

TEST_F(BwinHelpers, SecondaryAccountAndTexts) {
  rt::PrivateScope scope;
  Value a = formArray(scope, kHuf);
  a.asArray()->at(kFokm) = Value("591      ");
  rt::publics::set("lKett", Value(false));
  Value flag;
  active(true, "611");
  EXPECT_TRUE(OTOSB(flag, a));
  EXPECT_FALSE(flag.logicalOr(true));
  EXPECT_EQ(a.asArray()->at(kFokm).stringOr(""), "591      ");

  EXPECT_EQ(BBI_WMG("1"), "Bankbizonylat ");
  EXPECT_EQ(BBI_WMG("3"), "Nemlétező bankbizonylat");
  EXPECT_EQ(BBI_WMG("5"), "Bankbizonylat leválogatás");
  EXPECT_EQ(BBI_WMG("6"), "");
  EXPECT_EQ(rt::callFunction("BBI_WMG", {Value("4")}).stringOr(""), "A keresett bizonylat száma :");
}

TEST_F(BwinHelpers, StatementReopenedAndOwnAccountLookedUp) {
  KIVNEMZART(Value(2));
  KIVNEMZART(Value(99));  // no such statement: nothing written
  ASSERT_TRUE(DBSELECT(kivonat(), Value(false), Value(1)));
  table::WorkArea* k = table::workAreas().currentArea();
  ASSERT_TRUE(k->seek(Value(2)));
  EXPECT_FALSE(k->fieldGet(8).logicalOr(true));
  EXPECT_EQ(k->lastRec(), 2u);

  EXPECT_TRUE(VANSCSEKK(Value(rt::padr(kEur, 26))));
  EXPECT_FALSE(VANSCSEKK(Value(kEur)));  // the whole number, trailing blanks counted
  EXPECT_FALSE(VANSCSEKK(Value(rt::padr("11700000", 26))));

  EXPECT_TRUE(BTDATNINCS(Value::array()));
  EXPECT_FALSE(BTDATNINCS(Value::array({Value::array({Value(kSzam)}), Value::array({Value(kTelj)})})));
  EXPECT_EQ(KBPGDN(), 3);
}

TEST_F(BwinHelpers, RateFilledOnlyWhenEmpty) {
  std::vector<Value> asked;
  standIn("DEVARFSET", [&asked](rt::Args a) {
    asked.assign(a.span().begin(), a.span().end());
    return Value(true);
  });
  rt::PrivateScope scope;
  Value a = formArray(scope, kEur);
  a.asArray()->at(kDevszorz) = Value(391.5, 5);
  a.asArray()->at(kDeviza) = Value("   ");
  EXPECT_TRUE(BSZSET(kDeviza, kDevszorz));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(a.asArray()->at(kDeviza).stringOr(""), "   ");

  a.asArray()->at(kDevszorz) = Value(0);
  a.asArray()->at(kTelj) = Value(rt::Date());
  a.asArray()->at(kTipus) = Value("+ABK");
  EXPECT_TRUE(BSZSET(kDeviza, kDevszorz));
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_EQ(asked[0].numberOr(0), kDevszorz);
  EXPECT_EQ(asked[1].stringOr(""), "EUR");    // the account's currency
  EXPECT_TRUE(asked[2].isDate() && asked[2].asDate().empty());  // no date, no statement
  EXPECT_TRUE(asked[3].logicalOr(false));    // a receipt
  EXPECT_EQ(asked[4].stringOr(""), "OTP B");  // the bank's name, five characters
}

}  // namespace
}  // namespace vab::finance::bank::bwin_test
