// The partner discount rows one partner at a time: the record form with its modes and the list
// that shows deleted rows in their own colours.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "master/partners/discount_form.h"
#include "master/partners/partner_fixture.h"

namespace vab::testing {
namespace {

class DiscountForm : public PartnerTest {
 protected:
  void SetUp() override {
    PartnerTest::SetUp();
    hiddenBefore_ = rt::currentTask().settings.deleted;
    rt::currentTask().settings.deleted = true;
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      titles_.push_back(a[3].asArray()->at(1).stringOr(""));
      desc_ = a[1];
      fields_ = a[4];
      positions_ = a[6];
      Value get;
      rt::findVar("aGet", get);
      got_ = get.asArray()->items;
      if (typing.empty()) return Value(27);
      auto [key, typed] = typing.front();
      typing.pop_front();
      for (const auto& [i, v] : typed) get.asArray()->at(i) = v;
      return Value(key);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("MMG", [this](rt::Args) {
      ++questions;
      return Value(deleteAnswer);
    });
    seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Első Kft.")}}, {{"PSZAM", Value(2)}, {"PNEV", Value("Második Bt.")}}});
  }
  void TearDown() override {
    rt::currentTask().settings.deleted = hiddenBefore_;
    PartnerTest::TearDown();
  }
  void makeDiscountTable(int columns) {
    table::workAreas().closeAll();
    std::filesystem::remove(data_ / "PARTKEDV.DBF");
    std::filesystem::remove(data_ / "PARTKKOD.NTX");
    std::vector<table::FieldDef> f{{"PARTKOD", 'N', 4, 0}};
    for (int i = 1; i <= columns; ++i) f.push_back({"PKEDV" + std::to_string(i), 'N', 5, 2});
    table::createTable((data_ / "PARTKEDV.DBF").string(), f);
    rt::callFunction("FILES");
    ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("partkedv")));
  }
  // Partner code and first discount of every row, deleted ones marked negative.
  std::vector<std::pair<double, double>> rows() {
    std::vector<std::pair<double, double>> out;
    rt::currentTask().settings.deleted = false;
    EXPECT_TRUE(DBSELECT(rt::publics::get("partkedv"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1)) out.push_back({wa->deleted() ? -wa->fieldGet(1).numberOr(0) : wa->fieldGet(1).numberOr(0), wa->fieldGet(2).numberOr(0)});
    rt::currentTask().settings.deleted = true;
    return out;
  }
  Value entry(int field, int item) {
    for (const Value& e : fields_.asArray()->items)
      if (e.asArray()->at(1).numberOr(0) == field) return e.asArray()->size() >= static_cast<size_t>(item) ? e.asArray()->at(static_cast<size_t>(item)) : Value();
    ADD_FAILURE() << "no entry " << field;
    return {};
  }
  static bool run(const Value& block) { return (*block.asBlock())().logicalOr(false); }

  std::deque<std::pair<int, std::map<size_t, Value>>> typing;
  std::vector<std::string> titles_;
  std::vector<Value> got_;
  Value desc_, fields_, positions_;
  int questions = 0;
  bool deleteAnswer = false;
  bool hiddenBefore_ = true;
};

TEST_F(DiscountForm, APartnerWithoutARowIsOfferedOne) {
  makeDiscountTable(3);
  answers = {"N"};
  EXPECT_FALSE(partners::ARENGKARB(Value(1), 4));
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs bejegyzés a partnerhez !|Új adatsort rögzít ?"});
  EXPECT_TRUE(titles_.empty());
  answers = {"I"};
  typing = {{3, {{2, Value(7.5, 2)}}}};
  EXPECT_TRUE(partners::ARENGKARB(Value(1), 4));
  ASSERT_EQ(titles_.size(), 1u);
  EXPECT_EQ(titles_[0], "Árengedmény felvitele");
  EXPECT_EQ(got_.at(0).numberOr(0), 1) << "the partner is given";
  EXPECT_FALSE(run(entry(1, 2))) << "the partner code is not entered";
  EXPECT_EQ(rows(), (std::vector<std::pair<double, double>>{{1, 7.5}}));
}

TEST_F(DiscountForm, ValuesMustNotBeNegative) {
  makeDiscountTable(2);
  double typed = 0;
  rt::registerFunction("GETVAR", [&typed](rt::Args) { return Value::number(typed); });
  partners::ARENGKARB(Value(0), 1);
  for (int field : {2, 3})
    for (const auto& [v, ok] : std::vector<std::pair<double, bool>>{{0, true}, {12.5, true}, {-0.01, false}}) {
      typed = v;
      EXPECT_EQ(run(entry(field, 3)), ok) << field << " " << v;
    }
  // Without a partner given, the code is typed and must name a partner.
  EXPECT_TRUE(entry(1, 2).isNil());
  std::vector<Value> asked;
  rt::registerFunction("KODELLEDIT", [&asked](rt::Args a) {
    asked.assign(a.span().begin(), a.span().end());
    return Value(false);
  });
  EXPECT_FALSE(run(entry(1, 3)));
  ASSERT_GE(asked.size(), 7u);
  EXPECT_FALSE(asked[2].logicalOr(true)) << "an empty code is refused";
  EXPECT_EQ(asked[4].numberOr(0), 2);
  EXPECT_EQ(asked[5].asArray()->size(), 4u);
}

TEST_F(DiscountForm, ChangeAndDeleteAskOnlyWhenAccepted) {
  makeDiscountTable(2);
  seed("partkedv", {{{"PARTKOD", Value(1)}, {"PKEDV1", Value(5.0, 2)}}, {{"PARTKOD", Value(2)}, {"PKEDV1", Value(3.0, 2)}}});
  typing = {{3, {{2, Value(6.0, 2)}}}};
  EXPECT_TRUE(partners::ARENGKARB(Value(1), 2));
  EXPECT_EQ(titles_.back(), "Árengedmény módosítása");
  typing = {{27, {}}};
  deleteAnswer = true;
  EXPECT_FALSE(partners::ARENGKARB(Value(2), 3));
  EXPECT_EQ(questions, 0);
  typing = {{3, {}}};
  deleteAnswer = false;
  EXPECT_FALSE(partners::ARENGKARB(Value(2), 3));
  typing = {{3, {}}};
  deleteAnswer = true;
  EXPECT_TRUE(partners::ARENGKARB(Value(2), 3));
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(rows(), (std::vector<std::pair<double, double>>{{1, 6}, {-2, 3}}));
  // Viewing changes nothing even when the form is accepted.
  typing = {{3, {{2, Value(9.0, 2)}}}};
  EXPECT_FALSE(partners::ARENGKARB(Value(1), 4));
  EXPECT_EQ(rows().front().second, 6);
}

TEST_F(DiscountForm, AWideTableShowsFieldNamesInPairsInItsOwnCopy) {
  std::vector<FieldValues> groups;
  for (char g = 'A'; g < 'A' + 22; ++g) groups.push_back({{"ACSOPKOD", Value(std::string(1, g))}, {"ACSOPNEV", Value(std::string("Csoport ") + g)}});
  seed("arucsop", groups);
  for (const auto& [columns, wide] : std::vector<std::pair<int, bool>>{{21, false}, {22, true}}) {
    makeDiscountTable(columns);
    const Value shared = rt::publics::get("partkedv");
    const std::string before = TableDesc(shared).array().at(2).asArray()->at(2).stringOr("");
    partners::ARENGKARB(Value(0), 1);
    const rt::Array& titles = *TableDesc(desc_).array().at(2).asArray();
    EXPECT_EQ(titles.at(2).stringOr(""), wide ? "PKEDV1" : before) << columns;
    EXPECT_EQ(TableDesc(shared).array().at(2).asArray()->at(2).stringOr(""), before) << "the dictionary keeps its titles";
    EXPECT_EQ(positions_.isArray(), wide);
    if (wide) {
      const rt::Array& p = *positions_.asArray();
      EXPECT_TRUE(p.at(2).isNil());
      EXPECT_EQ(p.at(3).asArray()->at(2).numberOr(0), 25);
      EXPECT_TRUE(p.at(4).isNil());
      EXPECT_EQ(p.at(23).asArray()->at(2).numberOr(0), 25);
    }
  }
}

TEST_F(DiscountForm, TheListShowsDeletedRowsInTheirOwnColours) {
  makeDiscountTable(2);
  seed("partkedv", {{{"PARTKOD", Value(1)}, {"PKEDV1", Value(5.0, 2)}}, {{"PARTKOD", Value(2)}, {"PKEDV1", Value(3.0, 2)}}});
  typing = {{3, {}}};
  deleteAnswer = true;
  ASSERT_TRUE(partners::ARENGKARB(Value(2), 3));
  std::map<int, Value> keys;
  rt::registerFunction("SETKEY_R", [&keys](rt::Args a) {
    keys[static_cast<int>(a[1].numberOr(0))] = a[2];
    return Value();
  });
  std::vector<std::string> pairs;
  std::string help;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    help = a[3].asArray()->at(2).stringOr("");
    const Value colour = a[8].asArray()->at(1);
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      const Value pair = (*colour.asBlock())();
      pairs.push_back(std::to_string(static_cast<int>(wa->fieldGet(1).numberOr(0))) + ":" +
                      std::to_string(static_cast<int>(pair.asArray()->at(1).numberOr(0))));
    }
    // F3 opens an empty form whose partner is typed.
    titles_.clear();
    (*keys[-2].asBlock())();
    return Value();
  });
  partners::ARENGLIST();
  EXPECT_EQ(pairs, (std::vector<std::string>{"1:3", "2:1"}));
  EXPECT_TRUE(help.ends_with(",F3:Új adatsor,F4:Módosítás,F9:Törlés")) << help;
  for (int k : {-2, -3, -8}) EXPECT_TRUE(keys[k].isBlock()) << k;
  ASSERT_EQ(titles_.size(), 1u);
  EXPECT_EQ(titles_[0], "Árengedmény felvitele");
  EXPECT_TRUE(rt::currentTask().settings.deleted) << "deleted rows hidden again";
}

}  // namespace
}  // namespace vab::testing
