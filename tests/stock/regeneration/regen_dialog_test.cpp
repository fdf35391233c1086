// The regeneration's start dialog: the start date out of the closed period unless the data
// directory holds the marker, the date always typed anew, the article kept, Esc and confirm.
#include <filesystem>

#include "platform/rt/dates.h"
#include "stock/regeneration/regen_dialog.h"
#include "stock/regeneration/regen_fixture.h"

namespace vab::testing {
namespace {

class RegenDialog : public RegenTest {
 protected:
  void SetUp() override {
    RegenTest::SetUp();
    seedMasters();
    rt::registerFunction("KODELLEDIT", [](rt::Args) { return Value(true); });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      gets.push_back({a[8], a[7], a[9].stringOr("")});
      return Value::array({a[8], a[7]});
    });
    // Each read: the values typed (NIL leaves a field), then every validation run.
    rt::registerFunction("READMODALR", [this](rt::Args a) {
      const auto& list = a[1].asArray()->items;
      std::vector<Value> typed = reads.empty() ? std::vector<Value>{} : reads.front();
      if (!reads.empty()) reads.pop_front();
      shownDate.push_back(rt::evalBlock(list.at(0).asArray()->at(1)));
      bool ok = true;
      for (size_t i = 0; i < list.size(); ++i) {
        const Value set = list[i].asArray()->at(1), valid = list[i].asArray()->at(2);
        if (i < typed.size() && !typed[i].isNil()) {
          std::vector<Value> v{typed[i]};
          rt::evalBlock(set, std::span<Value>(v));
        }
        ok = ok && rt::evalBlock(valid).logicalOr(false);
      }
      if (!keys.empty()) {
        const int k = keys.front();
        keys.pop_front();
        return Value(k);
      }
      // A refusal reads again while there is more to type; then the clerk gives up.
      return Value(ok ? 3 : reads.empty() ? 27 : 0);
    });
  }
  struct Get {
    Value set, valid;
    std::string name;
  };
  std::vector<Get> gets;
  std::deque<std::vector<Value>> reads;
  std::deque<int> keys;
  std::vector<Value> shownDate;
};

TEST_F(RegenDialog, ClosedPeriodCheck) {
  const Value closed(ymd(2024, 3, 31));
  struct Case {
    rt::Date date;
    bool marker;
    bool ok;
  };
  for (const Case& c : {Case{ymd(2024, 3, 31), false, false}, Case{ymd(2024, 4, 1), false, true}, Case{rt::Date(), false, false},
                        Case{ymd(2024, 1, 5), true, true}}) {
    if (c.marker) std::ofstream((data_ / "ARREGZAR.TXT").string()) << "";
    boxes.clear();
    EXPECT_EQ(stock::ZARELL(Value(c.date), closed), c.ok) << rt::dtoc(c.date);
    EXPECT_EQ(boxes, c.ok ? std::vector<std::string>{}
                          : std::vector<std::string>{"A dátum csak későbbi lehet,|mint az előző zárás végdátuma , ami 2024.03.31"});
  }
}

TEST_F(RegenDialog, MarkerElsewhereOnThePathCountsNot) {
  const auto other = dir_ / "OTHER";
  std::filesystem::create_directories(other);
  std::ofstream((other / "ARREGZAR.TXT").string()) << "";
  SETPATH(Value::array({Value(""), Value(other.string() + "/")}));
  ASSERT_FALSE(FILEPATH("ARREGZAR.TXT").empty());
  EXPECT_FALSE(stock::ZARELL(Value(ymd(2024, 1, 5)), Value(ymd(2024, 3, 31))));
}

TEST_F(RegenDialog, DateTypedAnewArticleKept) {
  Value date(ymd(2020, 1, 1)), article(Value("A-100"));
  // First read: a date in the closed period is refused and the form is read again.
  reads = {{Value(ymd(2024, 2, 1))}, {Value(ymd(2024, 4, 2)), Value("B-200")}};
  EXPECT_EQ(stock::ADATBE(date, article, Value(ymd(2024, 3, 31))), 3);
  ASSERT_EQ(shownDate.size(), 2u);
  EXPECT_TRUE(shownDate[0].isDate() && shownDate[0].asDate().empty()) << "the caller's date is never shown";
  EXPECT_EQ(date.asDate().julian(), ymd(2024, 4, 2).julian());
  EXPECT_EQ(rt::rtrim(article.stringOr("")), "B-200");
  ASSERT_GE(gets.size(), 2u);
  EXPECT_EQ(gets[0].name, "dDatTol");
  EXPECT_EQ(gets[1].name, "nCikkszam");
}

TEST_F(RegenDialog, EscGivesUp) {
  Value date(ymd(2020, 1, 1)), article(Value("A-100"));
  keys = {27};
  EXPECT_EQ(stock::ADATBE(date, article, Value(ymd(2024, 3, 31))), 27);
  EXPECT_TRUE(date.asDate().empty());
  EXPECT_EQ(article.stringOr(""), "A-100");
}

}  // namespace
}  // namespace vab::testing
