// The bank-rate row form: the middle rate proposed on entry, the dollar-rate fill from the
// middle rates and the rate fill from the dollar rate through the day's USD row, the USD row's
// own check, a day without a USD row, the layout cut to the table, a deleted row.
#include "master/currencies/bank_rate_form.h"

#include <gtest/gtest.h>

#include "master/currencies/rate_fixture.h"

namespace vab::testing {
namespace {

using V = std::vector<Value>;

class BankRateForm : public RateTest {
 protected:
  void setUpTable(int fields, bool withUsd) {
    bankModel(fields);
    std::vector<RateRow> r;
    auto row = [&](const char* dev, double unit, double buy, double sell, double middle) {
      RateRow x{{"ARDEV", Value(dev)}, {"AREGYS", num(unit)}, {"ARVETEL", num(buy)}, {"ARELAD", num(sell)}, {"ARKOZEP", num(middle)}};
      r.push_back(x);
    };
    row("JPY", 100, 0, 0, 270);
    if (withUsd) row("USD", 1, 295, 305, 300);
    rows("arfm", r);
    ASSERT_TRUE(DBSELECT(rt::publics::get("arfm"), Value(false), Value(1)));
    onRow("JPY");
  }
  void onRow(const char* code) {
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(std::string(code)), false)) << code;
  }
  // The form as a user works it: `script` runs with the layout and aGet, then the form answers `key`.
  void userForm(std::function<void(const Value& fields, Value& aGet)> script, int key) {
    stub("AGETINP", [this, script, key](rt::Args a) {
      ++forms;
      formTitle = a[3].asArray()->at(1).stringOr("");
      layout = a[4];
      Value* get = rt::varRef("aGet");
      if (script) script(a[4], *get);
      return Value(key);
    });
  }
  static Value when(const Value& fields, int n) { return (*fields.asArray()->at(static_cast<size_t>(n)).asArray()->at(2).asBlock())(); }
  static Value valid(const Value& fields, int n) { return (*fields.asArray()->at(static_cast<size_t>(n)).asArray()->at(3).asBlock())(); }

  int forms = 0;
  std::string formTitle;
  Value layout;
};

TEST_F(BankRateForm, TheMiddleRateIsProposedOnlyWhenEmpty) {
  setUpTable(7, true);
  std::vector<double> seen;
  userForm([&](const Value& f, Value& get) {
    get.asArray()->at(3) = Value(300);
    get.asArray()->at(4) = Value(310);
    get.asArray()->at(5) = Value(0);
    EXPECT_TRUE(when(f, 5).logicalOr(false));
    seen.push_back(get.asArray()->at(5).numberOr(0));
    get.asArray()->at(5) = Value(303);
    EXPECT_TRUE(when(f, 5).logicalOr(false));
    seen.push_back(get.asArray()->at(5).numberOr(0));
    // The mean of 380.0001 and 380.0002 is 380.00015 (380.00014999999996 in doubles, which a
    // field of four decimals would store as 380.0001).
    get.asArray()->at(3) = Value::number(380.0001, 4);
    get.asArray()->at(4) = Value::number(380.0002, 4);
    get.asArray()->at(5) = Value(0);
    EXPECT_TRUE(when(f, 5).logicalOr(false));
    seen.push_back(get.asArray()->at(5).numberOr(0));
  }, 27);
  currencies::SDBKARB(rt::publics::get("arfm"), Value(3), Value(2));
  EXPECT_EQ(seen, (std::vector<double>{305, 303, 380.00015}));
}

TEST_F(BankRateForm, TheFillsThroughTheUsdRowAsATable) {
  setUpTable(7, true);
  struct Case {
    const char* what;
    V get;  // code, unit, buying, selling, middle, dollar, "1 $"
    const char* step;
    bool result;
    V after;
  };
  const Case cases[] = {
      {"dollar rate of 100 units from the middle rates", {Value("JPY"), Value(100), Value(0), Value(0), Value(270), Value(0), Value(0)}, "USD",
       true, {Value("JPY"), Value(100), Value(0), Value(0), Value(270), num(0.9), Value(0)}},
      {"only the dollar rate is rounded, to five places", {Value("JPY"), Value(1), Value(0), Value(0), Value(100), Value(0), Value(0)}, "USD",
       true, {Value("JPY"), Value(1), Value(0), Value(0), Value(100), num(0.33333), Value(0)}},
      {"buying, selling and middle from the dollar rate", {Value("JPY"), Value(100), Value(0), Value(0), Value(0), num(0.9), Value(0)}, "ZOO",
       true, {Value("JPY"), Value(100), num(2.655), num(2.745), num(2.7), num(0.9), Value(0)}},
      {"a typed buying rate is kept", {Value("JPY"), Value(100), num(2.5), Value(0), Value(0), num(0.9), Value(0)}, "ZOO", true,
       {Value("JPY"), Value(100), num(2.5), num(2.745), num(2.6225), num(0.9), Value(0)}},
      {"typed rates and middle are all kept", {Value("JPY"), Value(100), num(2.5), num(2.6), num(2.4), num(0.9), Value(0)}, "ZOO",
       true, {Value("JPY"), Value(100), num(2.5), num(2.6), num(2.4), num(0.9), Value(0)}},
      {"no dollar rate and no selling rate does not pass", {Value("JPY"), Value(100), num(2.5), Value(0), Value(0), Value(0), Value(0)},
       "ZOO", false, {Value("JPY"), Value(100), num(2.5), Value(0), Value(0), Value(0), Value(0)}},
      {"the USD row's dollar rate is its stored unit", {Value("USD"), Value(10), Value(295), Value(305), Value(300), Value(0), Value(0)},
       "USD", true, {Value("USD"), Value(10), Value(295), Value(305), Value(300), Value(1), Value(0)}},
      {"the USD row passes while its dollar rate is its unit", {Value("USD"), Value(1), Value(295), Value(305), Value(300), Value(1), Value(0)},
       "ZOO", true, {Value("USD"), Value(1), Value(295), Value(305), Value(300), Value(1), Value(0)}},
      {"a unit changed without the dollar rate fails", {Value("USD"), Value(10), Value(295), Value(305), Value(300), Value(1), Value(0)},
       "ZOO", false, {Value("USD"), Value(10), Value(295), Value(305), Value(300), Value(1), Value(0)}},
  };
  for (const Case& c : cases) {
    onRow(c.get[0].stringOr("") == "USD" ? "USD" : "JPY");
    const uint32_t rec = table::workAreas().currentArea()->recNo();
    rt::PrivateScope scope;
    Value& get = scope.declare("aGet", Value::array(c.get));
    EXPECT_EQ(currencies::TOLTEK(Value(c.step), c.get[0]), c.result) << c.what;
    for (size_t i = 1; i < c.after.size(); ++i)
      EXPECT_NEAR(get.asArray()->at(i + 1).numberOr(-1), c.after[i].numberOr(0), 1e-9) << c.what << " element " << i + 1;
    EXPECT_EQ(show(table::workAreas().currentArea()->recNo()), show(rec)) << c.what;
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BankRateForm, ADayWithoutAUsdRowAsksForItAndTheDollarFieldFails) {
  setUpTable(7, false);
  rt::PrivateScope scope;
  Value& get = scope.declare("aGet", Value::array({Value("JPY"), Value(100), Value(0), Value(0), Value(270), Value(0), Value(0)}));
  // The fill leaves the dollar rate empty, the check fails with the question for the USD rates.
  EXPECT_TRUE(currencies::TOLTEK(Value("USD"), Value("JPY")));
  EXPECT_EQ(get.asArray()->at(6).numberOr(-1), 0);
  get.asArray()->at(6) = num(0.9);
  EXPECT_FALSE(currencies::TOLTEK(Value("ZOO"), Value("JPY")));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Az adott napra, bankra és \"USD\"-ra nincsen adat !|Kérem előbb azt pótolja !");
}

TEST_F(BankRateForm, AnAcceptedFormWritesTheRowAndEscLeavesIt) {
  setUpTable(7, true);
  userForm([&](const Value& f, Value& get) {
    EXPECT_EQ(text(get.asArray()->at(1)), "JPY");
    EXPECT_TRUE(when(f, 6).logicalOr(false));  // empty dollar rate: filled from the middle rates
    EXPECT_TRUE(valid(f, 6).logicalOr(false));
    EXPECT_TRUE(valid(f, 2).logicalOr(false));
    get.asArray()->at(2) = Value(0);
    EXPECT_FALSE(valid(f, 2).logicalOr(true));  // a unit must be above 0
    get.asArray()->at(2) = Value(100);
  }, 3);
  const Value code = currencies::SDBKARB(rt::publics::get("arfm"), Value(3), Value(2));
  EXPECT_EQ(text(code), "JPY");
  EXPECT_EQ(formTitle, "Devizaárfolyam módosítása");
  // The currency is shown, not typed, in a change.
  EXPECT_EQ(show(layout.asArray()->at(1).asArray()->at(7)), show(Value(true)));
  table::WorkArea* w = table::workAreas().currentArea();
  onRow("JPY");
  EXPECT_NEAR(w->fieldGet(6).numberOr(0), 0.9, 1e-9);
  EXPECT_NEAR(w->fieldGet(3).numberOr(0), 2.655, 1e-9);

  userForm([](const Value&, Value& get) { get.asArray()->at(5) = Value(999); }, 27);
  currencies::SDBKARB(rt::publics::get("arfm"), Value(3), Value(2));
  onRow("JPY");
  EXPECT_EQ(w->fieldGet(5).numberOr(0), 270);
}

TEST_F(BankRateForm, TheLayoutHasAsManyEntriesAsTheTableHasFields) {
  for (int n : {7, 6, 5}) {
    if (n != 7) {
      TearDown();
      SetUp();
    }
    setUpTable(n, true);
    userForm({}, 27);
    currencies::SDBKARB(rt::publics::get("arfm"), Value(3), Value(2));
    ASSERT_TRUE(layout.isArray()) << n;
    EXPECT_EQ(layout.asArray()->size(), static_cast<size_t>(n));
  }
}

TEST_F(BankRateForm, ADeletedRowGetsNoForm) {
  setUpTable(7, true);
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_TRUE(w->rlock());
  w->deleteRecord();
  w->commit();
  w->unlockAll();
  rt::currentTask().settings.deleted = false;
  onRow("JPY");
  userForm({}, 3);
  EXPECT_EQ(show(currencies::SDBKARB(rt::publics::get("arfm"), Value(3), Value(2))), show(Value(false)));
  EXPECT_EQ(forms, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Törölt adat, nem módosítható !");
  EXPECT_EQ(boxTitles[0], "Nem módosítható !");
}

}  // namespace
}  // namespace vab::testing
