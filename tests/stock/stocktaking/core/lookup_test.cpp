// The article field of count entry with numeric article numbers: a quantity typed ahead, an
// article number, a barcode, a scale label with its weight (our own tables, and the plug-ins of
// the installation that has them), the tones, and the plug-ins missing.
#include <gtest/gtest.h>

#include "platform/gui/events.h"
#include "platform/gui/taskstate.h"
#include "stock/stocktaking/core/count_fixture.h"
#include "stock/stocktaking/lookup.h"

namespace vab::testing {
namespace {

using namespace stock::count;
using Rows = std::vector<std::vector<std::pair<const char*, Value>>>;

// The active entry field: what is put into it and whether it moves on.
class CountEntryField : public rt::Object {
 public:
  std::string className() const override { return "COUNTFIELD"; }
  Value getMember(std::string_view name) override {
    if (rt::upper(name) == "SUBSCRIPT") return Value::array({Value(2)});
    return {};
  }
  void setMember(std::string_view name, const Value& v) override {
    if (rt::upper(name) == "EXITSTATE") exitState = static_cast<int>(v.numberOr(0));
  }
  Value callMethod(std::string_view name, rt::Args a) override {
    if (rt::upper(name) == "SETDATA") value = a[1];
    return {};
  }
  Value value;
  int exitState = 0;
};

class CountLookup : public CountTest {
 protected:
  void extraTables() override { makeCatalogueTable("EAN", (data_ / "EAN.DBF").string()); }
  void SetUp() override {
    CountTest::SetUp();
    rt::publics::set("A_KULCS", Value(0));
    seedTable("ean", Rows{{{"ARUKOD", Value("777")}, {"EANKOD", Value::number(12345678)}, {"EANMENNY", Value::number(6)}}});
    field = std::make_shared<CountEntryField>();
    rt::registerFunction("XGETACTIVE", [this](rt::Args) { return Value(rt::ObjectPtr(field)); });
    rt::registerFunction("GETVAR", [this](rt::Args) { return typed; });
    rt::registerFunction("GETSET", [this](rt::Args a) {
      next.emplace_back(a[1].numberOr(0), a[2].numberOr(-1));
      return Value();
    });
    rt::registerFunction("KODKIF", [](rt::Args a) {
      const double n = a[2].numberOr(0);
      return Value(n == 123456 ? "Trappista sajt" : n == 3456 ? "Pálpusztai" : "");
    });
    // The standard code check refuses article 0, accepts the rest.
    rt::registerFunction("KODELL", [this](rt::Args) {
      ++codeChecks;
      return Value(field->value.numberOr(-1) != 0);
    });
    setToneHook([this](double hz, double) { tones.push_back(hz); });
    gui::guiState(rt::currentTask()).lastKey = 13;
  }
  void TearDown() override {
    setToneHook({});
    gui::guiState(rt::currentTask()).lastKey = 0;
    CountTest::TearDown();
  }
  std::shared_ptr<CountEntryField> field;
  Value typed;
  std::vector<std::pair<double, double>> next;  // (field, value) put into the next field
  std::vector<double> tones;
  int codeChecks = 0;
};

TEST_F(CountLookup, OurOwnTables) {
  const struct {
    double typed;
    bool accepted;
    double article;  // what the field shows; -1: left alone
    std::vector<std::pair<double, double>> next;
    std::vector<double> tones;
    int checks;
    int exitState;
  } cases[] = {
      // a quantity typed ahead of the scan: the cursor stays in the article field
      {25, false, 0, {{3, 25}}, {}, 0, 0},
      // not a quantity: checked as the article number
      {9999, true, -1, {}, {}, 1, 0},
      // a barcode of the barcode table
      {12345678, true, 777, {}, {392}, 0, 5},
      // a scale label: article 123456, 1500 grams, the check digit left out
      {1234560015005, true, 123456, {{3, 1.5}}, {392}, 0, 5},
      // a scale label of an article that does not exist
      {9876540015005, false, 0, {}, {261.7}, 1, 5},
      // ten digits, no barcode: no scale label either, the article check decides
      {1234567890, true, -1, {}, {}, 1, 0},
  };
  for (const auto& c : cases) {
    field->value = Value(-1);
    field->exitState = 0;
    next.clear();
    tones.clear();
    codeChecks = 0;
    rt::publics::set("nVKodSzorz", Value(0));
    typed = Value::number(c.typed);
    EXPECT_EQ(VCIKKSZAM(Value(false)), c.accepted) << c.typed;
    EXPECT_EQ(field->value.numberOr(-2), c.article) << c.typed;
    EXPECT_EQ(next, c.next) << c.typed;
    EXPECT_EQ(tones, c.tones) << c.typed;
    EXPECT_EQ(codeChecks, c.checks) << c.typed;
    EXPECT_EQ(field->exitState, c.exitState) << c.typed;
  }
  typed = Value::number(12345678);
  EXPECT_EQ(VKKERESU1(typed).numberOr(0), 777);
  EXPECT_EQ(rt::publics::get("nVKodSzorz").numberOr(0), 6) << "the barcode's multiplier";
  EXPECT_TRUE(rt::isEmpty(VKKERESU1(Value::number(87654321))));
  EXPECT_EQ(rt::publics::get("nVKodSzorz").numberOr(0), 1);
}

// The second set through the look-ups called by name: the barcode table's article, the scale
// item (characters 3 to 6) as the article of that number.
TEST_F(CountLookup, TheLookUpsCalledByName) {
  typed = Value::number(1234560015005);
  EXPECT_TRUE(VCIKKSZAML(Value(true)));
  EXPECT_EQ(field->value.numberOr(0), 3456) << "characters 3 to 6: the scale item";
  EXPECT_EQ(next, (std::vector<std::pair<double, double>>{{3, 1.5}}));
  EXPECT_EQ(codeChecks, 1);
  EXPECT_EQ(gui::lastKey(), 0);
  // A scale item that names no article: the low tone, 0 in the field, the quantity untouched.
  next.clear();
  tones.clear();
  typed = Value::number(1299990015005);
  EXPECT_FALSE(VCIKKSZAML(Value(true)));
  EXPECT_EQ(field->value.numberOr(-1), 0);
  EXPECT_TRUE(next.empty());
  EXPECT_EQ(tones, std::vector<double>{261.7});

  // A barcode: the barcode table's article.
  typed = Value::number(12345678);
  EXPECT_TRUE(VCIKKSZAML(Value(true)));
  EXPECT_EQ(field->value.numberOr(0), 777);
  // By name as the import calls them: NIL for a code or an item that is not there.
  EXPECT_EQ(rt::callFunction("VKKeresU", {Value::number(12345678)}).numberOr(0), 777);
  EXPECT_TRUE(rt::callFunction("VKKeresU", {Value::number(87654321)}).isNil());
  EXPECT_EQ(rt::callFunction("PluKeres", {Value(3456)}).numberOr(0), 3456);
  EXPECT_TRUE(rt::callFunction("PluKeres", {Value(9999)}).isNil());
  EXPECT_TRUE(rt::callFunction("PluKeres", {Value(0)}).isNil());

  // Typed and left with Tab: no check at all; with Enter the check runs.
  codeChecks = 0;
  typed = Value(42);
  gui::guiState(rt::currentTask()).lastKey = 9;
  EXPECT_TRUE(VCIKKSZAML(Value(true)));
  EXPECT_EQ(codeChecks, 0);
  gui::guiState(rt::currentTask()).lastKey = 13;
  EXPECT_TRUE(VCIKKSZAML(Value(true)));
  EXPECT_EQ(codeChecks, 1);
}

// The "Fogy.ár " column of the second set's pick list: the sale price I of the article under the
// cursor with its VAT.
TEST_F(CountLookup, TheConsumerPriceOfTheArticleUnderTheCursor) {
  seedTable("agtor", Rows{{{"ASZAM", Value("P-1")}, {"ANEV", Value("Paprika")}, {"AAFA", Value("27")}, {"AAR1", Value::number(100, 2)}},
                          {{"ASZAM", Value("P-2")}, {"ANEV", Value("Kenyér")}, {"AAFA", Value("5")}, {"AAR1", Value::number(33.33, 2)}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_TRUE(w->seek(Value(rt::padr("P-1", 14)), false));
  EXPECT_EQ(rt::callFunction("BrAr1", {Value(7)}).numberOr(0), 127);
  ASSERT_TRUE(w->seek(Value(rt::padr("P-2", 14)), false));
  EXPECT_DOUBLE_EQ(rt::callFunction("BrAr1", {Value(7)}).numberOr(0), 35.0);  // 34.9965, to tenths
}

// An installation without the look-ups (taken away here): the entry says so.
TEST_F(CountLookup, WithoutTheLookUpsTheEntrySaysSo) {
  rt::unregisterFunction("VKKeresU");
  rt::unregisterFunction("PluKeres");
  typed = Value::number(1234560015005);
  EXPECT_FALSE(VCIKKSZAML(Value(true)));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("VKKeresU"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("PluKeres"), std::string::npos) << boxes[1];
  EXPECT_EQ(field->value.numberOr(-1), 0);
  EXPECT_EQ(tones, std::vector<double>{261.7});
  EXPECT_TRUE(next.empty());
}

}  // namespace
}  // namespace vab::testing
