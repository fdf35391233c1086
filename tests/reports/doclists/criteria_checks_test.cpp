// The checks of the code rows of every selective list's criteria window: each row with a check
// calls the code check with its own table and flags (recorded by stand-ins), the rows between them
// have none, the entry form (range, picture) of each checked row, the partner picker's columns in
// both installations, the bank row in excise mode, and the view action of the listed documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/doclists/order_lists.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

// A call as text: a table descriptor by its variable's name, blocks as "B", trailing NILs left
// out (an argument not given is NIL).
class Recorder {
 public:
  std::string describe(const Value& v) const {
    if (TableDesc::isDescriptor(v)) {
      for (const char* n : kTables)
        if (rt::valuesEqual(v, rt::publics::get(n), true)) return n;
      return "?table";
    }
    if (v.isNil()) return "NIL";
    if (v.isLogical()) return v.asLogical() ? ".T." : ".F.";
    if (v.isNumeric()) return std::to_string(v.asInt());
    if (v.isString()) return "\"" + v.asString() + "\"";
    if (v.isBlock()) return "B";
    if (v.isArray()) {
      std::string s = "{";
      for (size_t i = 1; i <= v.asArray()->size(); ++i) s += (i > 1 ? "," : "") + describe(v.asArray()->at(i));
      return s + "}";
    }
    return "?";
  }
  std::string call(const std::string& fn, rt::Args a) const {
    size_t n = a.count();
    while (n > 0 && a[n].isNil()) --n;
    std::string s = fn + "(";
    for (size_t i = 1; i <= n; ++i) s += (i > 1 ? "," : "") + describe(a[i]);
    return s + ")";
  }

  static constexpr const char* kTables[] = {"tphely", "partner", "SZALLMOD", "fizmod", "bank", "deviza",
                                             "orszag", "megye",   "agtor",    "meegys"};
};

// What the checks are expected to call.
const std::string kSite = "KODELLEDIT(tphely,.F.,.T.)";
const std::string kPartnerText = "KODELLEDIT(partner,.F.,.T.,.T.,2,{1,2,3,4,5,6,7},2)";
const std::string kPartnerBare = "KODELLEDIT(partner,.F.,.T.,NIL,2,{1,2,3,4,5,6,7},2)";
const std::string kDelivery = "KODELLEDIT(SZALLMOD,.F.,.T.,.T.)";
// The payment mode's pick list, opened by KODELL, is recorded after it.
const std::string kPayment = "KODELL(fizmod,B,.T.,.T.,NIL,4,.T.);KODEDIT(fizmod,1,.F.,1,{8},NIL,4)";
const std::string kBank = "KODELLEDIT(bank,.T.,.T.,.T.)";
const std::string kCurrency = "KODELLEDIT(deviza,.F.,.T.,.T.,NIL,{1,2,3,4})";
const std::string kCountry = "KODELLEDIT(orszag,.T.,.T.,.T.)";
const std::string kCounty = "KODELLEDIT(megye,.T.,.T.,.T.)";
const std::string kArticle = "KODELLEDIT(agtor,.F.,.T.,.T.,5,{1,2,3,4})";
const std::string kUnit = "KODELLEDIT(meegys,.F.,.T.,.T.,NIL,{9},NIL,3)";
const std::string kGroup = "ACSOPELL(.T.)";
const std::string kGroupText = "ACSOPELL(.T.,.T.)";
const std::string kLetter = "GLELL(\" SMJ\")";
const std::string kArticleCode = "AGKOD_E()";  // the item tables' own article rows

// Range flag and picture of a checked row.
struct Form {
  bool range;
  std::string picture;
};
Form formOf(const std::string& check, bool oneGroupEntry) {
  if (check == kSite) return {true, ""};
  if (check == kGroup || check == kGroupText) return {!oneGroupEntry, "@!"};
  if (check == kPayment || check == kCurrency || check == kCountry || check == kCounty || check == kUnit) return {false, "@!"};
  if (check == kLetter) return {false, "!"};
  return {false, ""};
}

struct ListCase {
  const char* list;
  std::map<size_t, std::string> checks;  // row → the call its check makes; every other row has none
};

class CriteriaChecks : public ItemListTest {
 protected:
  void SetUp() override {
    ItemListTest::SetUp();
    for (const char* fn : {"KODELLEDIT", "KODELL", "KODEDIT", "ACSOPELL", "GLELL", "AGKOD_E"}) {
      rt::registerFunction(fn, [this, name = std::string(fn)](rt::Args a) {
        calls.push_back(rec.call(name, a));
        // The payment mode's pick list is opened as KODELL would open it.
        if (name == "KODELL" && a[2].isBlock()) rt::evalBlock(a[2]);
        return Value(answer);
      });
    }
    rt::registerFunction("AGLSTSOR", [](rt::Args) { return Value(5); }, 0, 0);
    rt::registerFunction("MEFLDSPEC", [](rt::Args) { return Value::array({Value(9)}); }, 0, 0);
    rt::registerFunction("FIZMFLDSPEC", [](rt::Args) { return Value::array({Value(8)}); }, 0, 0);
    rt::registerFunction("ZAFATLINE", [this](rt::Args) { return Value(zafatline); }, 0, 0);
    rt::registerFunction("NEVCIMKIFP", [](rt::Args) { return Value("Név, cím"); }, 0, 1);
    rt::registerFunction("LW_C", [](rt::Args) { return Value(false); }, 0, 0);
    rt::publics::set("nFMMezo", Value(4));
    rt::publics::set("nMEMezo", Value(3));
    rt::publics::set("lJovedeki", Value(false));
  }

  // The criteria options of a list's criteria window.
  Value specsOf(const std::string& list) {
    if (list == "RENDLEV") return doclists::orderCriteriaPlan(false).specs;
    if (list == "SRENDLEV") return doclists::ownOrderCriteriaPlan().specs;
    windows.clear();
    answers.push_back(rowsWith({}));
    rt::callFunction(list, std::vector<Value>{});
    return windows.empty() ? Value() : windows.back().specs;
  }

  // What running the check of option `spec` calls.
  std::string run(const Value& spec) {
    calls.clear();
    const Value check = spec.isArray() && spec.asArray()->size() >= 2 ? spec.asArray()->at(2) : Value();
    if (!check.isBlock()) return "";
    rt::evalBlock(check);
    std::string s;
    for (const std::string& c : calls) s += (s.empty() ? "" : ";") + c;
    return s.empty() ? "(no call)" : s;
  }

  Recorder rec;
  std::vector<std::string> calls;
  bool answer = true, zafatline = false;
};

TEST_F(CriteriaChecks, EveryListRowCallsItsCheckWithItsArguments) {
  const std::vector<ListCase> cases = {
      {"SZLAF_LEV2", {{1, kSite}, {6, kPartnerText}, {7, kPartnerText}, {9, kBank}, {11, kPayment}, {15, kCurrency}}},
      {"SZLAT_LEV2", {{3, kArticleCode}, {10, kSite}, {11, kLetter}}},
      {"SZLAT_KIM2",
       {{1, kSite}, {5, kPartnerText}, {7, kCountry}, {8, kCounty}, {10, kPartnerText}, {11, kPayment}, {12, kArticle},
        {14, kGroup}, {15, kUnit}, {22, kCurrency}}},
      {"RENDF_LEV2", {{1, kSite}, {6, kPartnerBare}, {7, kPartnerBare}, {9, kPayment}, {11, kDelivery}, {14, kCurrency}}},
      {"RENDT_LEV2", {{3, kArticleCode}}},
      {"RENDT_KIM2",
       {{1, kSite}, {4, kPartnerText}, {6, kCountry}, {7, kCounty}, {9, kPartnerText}, {10, kPayment}, {11, kArticle},
        {13, kGroup}, {14, kUnit}, {23, kCurrency}}},
      {"RENDLEV",
       {{2, kArticleCode}, {3, kPartnerText}, {10, kDelivery}, {11, kPartnerText}, {12, kPayment}, {14, kGroupText}, {17, kCurrency}}},
      {"SRENDLEV", {{1, kSite}, {4, kArticleCode}, {5, kPartnerText}, {10, kDelivery}, {11, kPayment}, {13, kGroup}}},
      {"BSZF_LEV2", {{1, kSite}, {5, kPartnerBare}, {6, kCurrency}}},
      {"BSZT_LEV2", {{3, kArticleCode}, {9, kSite}}},
      {"BSZT_KIM2",
       {{1, kSite}, {4, kCurrency}, {5, kPartnerText}, {7, kCountry}, {8, kCounty}, {9, kArticle}, {11, kGroup}, {12, kUnit}}},
      {"SRENDF_LEV2", {{1, kSite}, {6, kPartnerBare}, {8, kPayment}, {10, kDelivery}}},
      {"SRENDT_LEV2", {{3, kArticleCode}}},
      {"SRENDT_KIM2",
       {{3, kPartnerText}, {5, kCountry}, {6, kCounty}, {7, kPayment}, {8, kArticle}, {10, kGroup}, {11, kUnit}}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.list);
    const Value specs = specsOf(c.list);
    ASSERT_TRUE(specs.isArray());
    const size_t rows = specs.asArray()->size();
    for (size_t row = 1; row <= rows; ++row) {
      const Value spec = specs.asArray()->at(row);
      const auto want = c.checks.find(row);
      EXPECT_EQ(run(spec), want == c.checks.end() ? "" : want->second) << "row " << row;
      if (want == c.checks.end() || want->second == kArticleCode) continue;
      const Form f = formOf(want->second, std::string(c.list) == "RENDLEV");
      EXPECT_EQ(spec.asArray()->at(1).logicalOr(false), f.range) << "row " << row << ": from and to";
      const Value picture = spec.asArray()->size() >= 3 ? spec.asArray()->at(3) : Value();
      EXPECT_EQ(picture.stringOr(""), f.picture) << "row " << row << ": picture";
    }
    EXPECT_GE(rows, c.checks.rbegin()->first);
  }
}

// Each check gives back what its code check answers, and the checks built once follow the
// installation at every run.
TEST_F(CriteriaChecks, ChecksAnswerWhatTheirCodeCheckAnswersAndFollowTheInstallation) {
  const Value specs = specsOf("RENDT_KIM2");
  for (size_t row : {1u, 4u, 6u, 10u, 11u, 13u, 14u, 23u}) {
    const Value check = specs.asArray()->at(row).asArray()->at(2);
    for (bool a : {true, false}) {
      answer = a;
      EXPECT_EQ(rt::evalBlock(check).logicalOr(!a), a) << "row " << row;
    }
  }
  // The same partner check, the installation switched on after the window was built: the
  // picker shows the code, "Név és cím" (the partner's name and address), telephone, delivery
  // address and county.
  const Value partner = specs.asArray()->at(4).asArray()->at(2);
  zafatline = true;
  EXPECT_EQ(run(specs.asArray()->at(4)), "KODELLEDIT(partner,.F.,.T.,.T.,2,{1,{\"Név és cím\",B,\"C\"},8,7,5},2)");
  Value columns;
  rt::registerFunction("KODELLEDIT", [&columns](rt::Args a) {
    columns = a[6];
    return Value(true);
  });
  rt::evalBlock(partner);
  ASSERT_EQ(columns.asArray()->size(), 5u);
  EXPECT_EQ(rt::evalBlock(columns.asArray()->at(2).asArray()->at(2)).stringOr(""), "Név, cím");
  zafatline = false;
  rt::evalBlock(partner);
  EXPECT_EQ(columns.asArray()->size(), 7u);
}

// With "JOVEDEKI.TXT" beside the data the dictionary puts the installation in excise mode: the
// bank row takes any text without asking the bank table; without it the bank table decides.
TEST_F(CriteriaChecks, BankRowTakesAnyTextInExciseMode) {
  const Value specs = specsOf("SZLAF_LEV2");
  const Value bank = specs.asArray()->at(9);
  answer = false;
  const std::filesystem::path marker = data_ / "JOVEDEKI.TXT";
  std::ofstream(marker) << "x";
  rt::callFunction("FILES");
  ASSERT_TRUE(rt::publics::get("lJovedeki").logicalOr(false));
  calls.clear();
  EXPECT_TRUE(rt::evalBlock(bank.asArray()->at(2)).logicalOr(false));
  EXPECT_TRUE(calls.empty());
  std::filesystem::remove(marker);
  rt::callFunction("FILES");
  ASSERT_FALSE(rt::publics::get("lJovedeki").logicalOr(true));
  EXPECT_EQ(run(bank), kBank);
  EXPECT_FALSE(rt::evalBlock(bank.asArray()->at(2)).logicalOr(true));
}


// The entry a check reads: its value, changed in this visit.
class EmptyEntry : public rt::Object {
 public:
  explicit EmptyEntry(Value v) : value_(std::move(v)) {}
  std::string className() const override { return "EMPTYENTRY"; }
  Value getMember(std::string_view name) override { return rt::upper(name) == "CHANGED" ? Value(true) : Value(); }
  Value callMethod(std::string_view name, rt::Args) override { return rt::upper(name) == "GETDATA" ? value_ : Value(); }
  // What a check keeps in the entry (the code it now holds, as a real entry's original).
  void setMember(std::string_view, const Value&) override {}

 private:
  Value value_;
};

class RealChecks : public ItemListTest {
 protected:
  void SetUp() override {
    ItemListTest::SetUp();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value("");
    });
  }
  void TearDown() override {
    form::SETOGETACTIVE(Value());
    ItemListTest::TearDown();
  }
  std::vector<std::string> messages;
};

// No code row requires a value: the real code checks take an empty entry without a word.
TEST_F(RealChecks, EveryCodeCheckTakesAnEmptyValue) {
  rt::publics::set("lJovedeki", Value(false));
  const std::vector<std::pair<const char*, Value>> checks = {
      {"site", doclists::siteCheck()},
      {"partner with text", doclists::partnerCheck(true)},
      {"partner", doclists::partnerCheck(false)},
      {"delivery mode", doclists::deliveryModeCheck()},
      {"payment mode", doclists::paymentModeCheck()},
      {"bank", doclists::bankCheck()},
      {"currency", doclists::currencyCheck()},
      {"country", doclists::countryCheck()},
      {"county", doclists::countyCheck()},
      {"article", doclists::articleCheck()},
      {"unit", doclists::unitCheck()},
      {"group", doclists::articleGroupCheck(false)},
      {"group with text", doclists::articleGroupCheck(true)},
  };
  for (const Value& empty : {Value(""), Value(0)}) {
    form::SETOGETACTIVE(Value(std::make_shared<EmptyEntry>(empty)));
    for (const auto& [what, check] : checks) {
      SCOPED_TRACE(what);
      messages.clear();
      EXPECT_TRUE(rt::evalBlock(check).logicalOr(false));
      EXPECT_TRUE(messages.empty()) << messages.front();
    }
  }
}

}  // namespace
}  // namespace vab::testing
