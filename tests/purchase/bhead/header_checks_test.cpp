// The header checks as the form runs them: the delivery date's limit and the number it reads
// for its year, the currency and rate pair, the duplicate warning of a supplier document, the
// due date and the numeric undo guard.
#include <gtest/gtest.h>

#include "purchase/bhead/supply_header_fixture.h"
#include "purchase/supplies/header_checks.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace ps = purchase::supplies;

class BheadChecks : public SupplyHeaderTest {
 protected:
  // Runs one new (or stored) form in which `clerkDoes` plays the clerk and then leaves.
  void inForm(int mode, const std::function<void()>& clerkDoes, double number = 0) {
    clerk = [clerkDoes] {
      clerkDoes();
      return 27;
    };
    form(mode, Value::number(number));
  }
};

TEST_F(BheadChecks, TheDeliveryDateGoesBack600DaysAndPicksTheCounterOfItsYear) {
  const rt::Date today = rt::clock::today();
  struct Case {
    const char* what;
    rt::Date date;
    bool passes;
    double shown;
  } cases[] = {
      {"600 days back", today + (-600), true, 2023100001},
      {"601 days back", today + (-601), false, 2025100001},
      {"empty", rt::Date(), false, 2025100001},
      {"today", today, true, 2025100001},
      {"next year", ymd(2026, 2, 1), true, 2026100001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool passed = !c.passes;
    inForm(1, [&] { passed = type(4, Value(c.date)); });
    EXPECT_EQ(passed, c.passes);
    EXPECT_EQ(aGet.asArray()->at(2).numberOr(0), c.shown);
  }
  // A stored supply keeps its number whatever the date.
  seedSupply(2025100007);
  inForm(2, [&] { EXPECT_TRUE(type(4, Value(ymd(2024, 6, 1)))); }, 2025100007);
  EXPECT_EQ(aGet.asArray()->at(2).numberOr(0), 2025100007);
}

TEST_F(BheadChecks, AtTheTurnOfTheYearTheDeliveryDatesYearCounts) {
  rt::clock::setFixedLocal(2025, 1, 2, 9);
  inForm(1, [&] { EXPECT_TRUE(type(4, Value(ymd(2024, 12, 31)))); });
  EXPECT_EQ(shownNumbers.back().numberOr(0), 2025100001) << "the form opens on today's year";
  EXPECT_EQ(aGet.asArray()->at(2).numberOr(0), 2024100001) << "the delivery date's year draws from the 2024 counter";
}

TEST_F(BheadChecks, ADateInAClosedPeriodIsRefused) {
  seedTable("naplo", std::vector<Row>{{{"NKEZDNAP", Value(ymd(2025, 2, 1))}, {"NVEGNAP", Value(ymd(2025, 2, 28))}}});
  bool passed = true;
  inForm(1, [&] { passed = type(4, Value(ymd(2025, 2, 14))); });
  EXPECT_FALSE(passed);
  EXPECT_EQ(boxes, std::vector<std::string>{"Lezárt időszak !"});
}

TEST_F(BheadChecks, TheRateIsEnteredOnlyForAForeignCurrencyAndProposedWhenEmpty) {
  std::vector<std::vector<Value>> asked;
  rt::registerFunction("DEVARFSET", [&](rt::Args a) {
    asked.push_back({a[1], a[2], a[3], a[4]});
    rt::varRef("aGet")->asArray()->items[6] = Value(401.23456, 5);
    return Value(true);
  });
  struct Case {
    const char* what;
    const char* currency;
    double rateBefore;
    bool credit;
    bool enters;
    double rateAfter;
    size_t proposals;
  } cases[] = {
      {"forints force rate 1", "HUF", 390, false, false, 1, 0},
      {"forints at 1 stay", "HUF", 1, false, false, 1, 0},
      {"a typed rate stays", "EUR", 390, false, true, 390, 0},
      {"an empty rate is proposed", "EUR", 0, false, true, 401.23456, 1},
      {"a credit note asks the buying rate", "EUR", 0, true, true, 401.23456, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    rt::PrivateScope scope;
    scope.declare("lJovair", Value(c.credit));
    bool entered = !c.enters;
    inForm(1, [&] {
      auto& g = aGet.asArray()->items;
      g[5] = Value(c.currency);
      g[6] = Value::number(c.rateBefore);
      entered = enters(7);
    });
    EXPECT_EQ(entered, c.enters);
    EXPECT_DOUBLE_EQ(aGet.asArray()->at(7).numberOr(0), c.rateAfter);
    ASSERT_EQ(asked.size(), c.proposals);
    if (c.proposals) {
      EXPECT_EQ(asked[0][0].numberOr(0), 7);
      EXPECT_EQ(asked[0][1].stringOr(""), "EUR");
      EXPECT_EQ(asked[0][2].asDate(), rt::clock::today());
      EXPECT_EQ(asked[0][3].logicalOr(false), c.credit);
    }
  }
  // Each time the cursor enters an emptied rate it is proposed anew; 0 is not a rate.
  asked.clear();
  inForm(1, [&] {
    auto& g = aGet.asArray()->items;
    g[5] = Value("USD");
    enters(7);
    g[6] = Value(0);
    enters(7);
    g[6] = Value(0);
    EXPECT_FALSE(type(7, Value(0)));
    EXPECT_TRUE(type(7, Value::number(355.5)));
  });
  EXPECT_EQ(asked.size(), 2u);
  // Without the rate table's routine nothing is proposed.
  rt::unregisterFunction("DEVARFSET");
  inForm(1, [&] {
    auto& g = aGet.asArray()->items;
    g[5] = Value("EUR");
    g[6] = Value(0);
    enters(7);
  });
  EXPECT_EQ(aGet.asArray()->at(7).numberOr(-1), 0);
}

TEST_F(BheadChecks, ASupplierDocumentRecordedTwiceIsAskedAbout) {
  seedSupply(5, "SZL-77", ymd(2025, 3, 1), 10);
  struct Case {
    const char* what;
    int mode;
    int supplier;
    const char* doc;
    int key;
    const char* answer;
    bool passes;
    bool asked;
  } cases[] = {
      {"same supplier, yes", 1, 10, "SZL-77", 13, "I", true, true},
      {"same supplier, no", 1, 10, "SZL-77", 13, "N", false, true},
      {"another supplier", 1, 11, "SZL-77", 13, "N", true, false},
      {"another document", 1, 10, "SZL-78", 13, "N", true, false},
      {"accepted with PgDn", 1, 10, "SZL-77", 3, "N", true, false},
      {"a change does not warn", 2, 10, "SZL-77", 13, "N", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    answers = {c.answer};
    bool passed = !c.passes;
    inForm(c.mode, [&] {
      aGet.asArray()->items[4] = Value(c.supplier);
      lastKey(c.key);
      passed = type(3, Value(rt::padr(c.doc, 20)));
    }, c.mode == 1 ? 0 : 5);
    EXPECT_EQ(passed, c.passes);
    EXPECT_EQ(boxes, c.asked ? std::vector<std::string>{"Az adott szállító valószínűleg már rögzített !|Jóváhagyja ?"} : std::vector<std::string>{});
  }
  // Where the installation requires the number, an empty one is refused without a word.
  rt::publics::set("FelhNev", Value("VOZOVE-KU Kft."));
  sales::variants_detail::reset();
  boxes.clear();
  bool passed = true;
  inForm(1, [&] {
    lastKey(13);
    passed = type(3, Value(std::string(20, ' ')));
  });
  EXPECT_FALSE(passed);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BheadChecks, TheDueDateIsNotBeforeTheDeliveryDate) {
  struct Case {
    rt::Date due;
    bool passes;
  } cases[] = {{ymd(2025, 3, 9), false}, {ymd(2025, 3, 10), true}, {ymd(2025, 4, 10), true}, {rt::Date(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.due.dtos());
    boxes.clear();
    bool passed = !c.passes;
    inForm(1, [&] { passed = type(8, Value(c.due)); });
    EXPECT_EQ(passed, c.passes);
    EXPECT_EQ(boxes.empty(), c.passes);
  }
}

// An entry field as the guard sees it: the clerk's edit buffer, the value on entering, and
// whether it was put back.
class GuardedEntry : public rt::Object {
 public:
  GuardedEntry(std::string buffer, double original) : buffer_(std::move(buffer)), original_(original) {}
  std::string className() const override { return "GUARDEDENTRY"; }
  Value getMember(std::string_view) override { return {}; }
  void setMember(std::string_view, const Value&) override {}
  Value callMethod(std::string_view name, rt::Args) override {
    const std::string n = rt::upper(name);
    if (n == "GETEDITBUFFER") return Value(buffer_);
    if (n == "GETORIGINAL") return Value::number(original_);
    if (n == "UNDO") undone = true;
    return {};
  }
  bool undone = false;

 private:
  std::string buffer_;
  double original_;
};

TEST_F(BheadChecks, TheNumericGuardPutsBackAChangedValueInChangeModeOnly) {
  struct Case {
    int mode;
    const char* buffer;
    double original;
    bool undone;
  } cases[] = {{2, "  12.50", 12.5, false}, {2, "  13.00", 12.5, true}, {1, "  13.00", 12.5, false}, {4, "9", 1, false}};
  for (const Case& c : cases) {
    auto entry = std::make_shared<GuardedEntry>(c.buffer, c.original);
    rt::registerFunction("XGETACTIVE", [entry](rt::Args) { return Value(rt::ObjectPtr(entry)); });
    EXPECT_TRUE(ps::NEMVALT(Value(c.mode)));
    EXPECT_EQ(entry->undone, c.undone) << c.mode << " " << c.buffer;
  }
}

}  // namespace
}  // namespace vab::testing
