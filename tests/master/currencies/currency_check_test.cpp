// The currency-code check of entry fields against the table the rate model gives: the currency
// list of the forint rates (not the rates themselves), or the dictionary's own list.
#include "currency_fixture.h"
#include "ui/entry/code_check.h"
#include "ui/entry_form_support.h"
#include "ui/lookup/field_rules.h"

namespace vab::testing::currencies {
namespace {

using namespace vab::testing::entry_form;

class CurCodeCheck : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    entry::code_check_detail::reset();
  }
  void TearDown() override {
    dir.close();
    EntryFormTest::TearDown();
  }
  void start(const RateFiles& files) {
    dir.make(files);
    dir.open();
    stand("GET_ERROR", [this](rt::Args a) {
      errors.push_back(a[2].stringOr(""));
      return Value();
    });
  }
  // The code typed into an active field and left with Enter, checked as the forms check it (or
  // by the given check block).
  bool typed(const std::string& code, const Value& check = {}) {
    entry::code_check_detail::reset();
    auto var = std::make_shared<Value>(Value(code));
    vars.push_back(var);
    auto f = getAt(Value(1), Value(1), var);
    f->setMember("cOriginal", Value(""));
    f->setMember("changed", Value(true));
    form::SETOGETACTIVE(obj(f));
    form::SETGETLASTKEY(Value(gui::key::Enter));
    if (check.isBlock()) return rt::evalBlock(check).logicalOr(false);
    return rt::callFunction("V_DEVIZA", {Value(false), Value(true)}).logicalOr(false);
  }
  CurrencyDir dir;
  std::vector<std::string> errors;
  std::vector<std::shared_ptr<Value>> vars;
};

TEST_F(CurCodeCheck, TheRateModelsCurrencyList) {
  start({"DATED4", true});
  dir.seed("deviza0", {{{"DEVKOD0", Value("EUR")}, {"DEV0NEV", Value("Euro")}, {"DEV0EGYS", Value(1)}}});
  dir.seed("deviza", {{{"DEVKOD", Value("USD")}, {"DEVDAT", Value(ymd(2019, 3, 4))}}});
  EXPECT_TRUE(typed("EUR"));
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(typed("XYZ"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, errors[0].find('|')), "Hibás kód !");
  EXPECT_FALSE(typed("USD"));  // a rate is no currency of the list
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(CurCodeCheck, WithoutRateTablesTheDictionarysList) {
  start({});
  dir.seed("deviza", {{{"DEVKOD", Value("CHF")}, {"DEVNEV", Value("Svájci frank")}}});
  EXPECT_TRUE(typed("CHF"));
  EXPECT_FALSE(typed("XYZ"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, errors[0].find('|')), "Hibás kód !");
}

TEST_F(CurCodeCheck, TheCashDesksCurrencyField) {
  start({"DATED4", true});
  dir.seed("deviza0", {{{"DEVKOD0", Value("EUR")}, {"DEV0NEV", Value("Euro")}, {"DEV0EGYS", Value(1)}}});
  // The cash-desk table's rules: its fourth field is the currency.
  table::createTable(dir.file("PENZTAR.DBF"), {{"PKOD", 'N', 2, 0}, {"PNEV", 'C', 20, 0}, {"PFOK", 'C', 9, 0},
                                               {"PDEV", 'C', 3, 0}, {"PMEGJ", 'C', 10, 0}});
  const Value titles = Value::array({Value("a"), Value("b"), Value("c"), Value("d"), Value("e")});
  const Value desc = makeDescriptor(TableHead{"PENZTAR", "Pénztárak", false, {}}, titles, titles);
  const Value rules = lookup::KODELLGEN(desc);
  ASSERT_TRUE(rules.isArray());
  const Value check = rules.asArray()->at(4);
  ASSERT_TRUE(check.isBlock());
  ASSERT_TRUE(DBSELECT(desc));  // the record editor stands on the cash-desk table
  EXPECT_TRUE(typed("eur", check));  // upper-cased first
  EXPECT_FALSE(typed("XYZ", check));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, errors[0].find('|')), "Hibás kód !");
}

}  // namespace
}  // namespace vab::testing::currencies
