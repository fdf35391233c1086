// Partner discounts by product group: the column of a group by group record or, under the
// switch, by column name or digit; the look-up leaving the caller where it stood; the row form
// (a partner with a row opens it for change, deletion only when accepted, the wide layout from 23
// fields, a row held by another workstation); the list's modes, keys and deleted rows.
#include "master/prices/partner_discounts.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <functional>

#include "master/partners/partner_fixture.h"
#include "other_workstation.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"

namespace vab::testing {

namespace {
struct FormSeen {
  std::string title;
  int mode = 0;
  Value window, fields, positions;
  std::vector<Value> values;
};
}  // namespace

class PartnerDiscounts : public PartnerTest {
 protected:
  // The discount table with `columns` discount columns named PKEDV1..., or by `names`.
  void makeDiscountTable(int columns, std::vector<std::string> names = {}) {
    table::workAreas().closeAll();
    std::filesystem::remove(data_ / "PARTKEDV.DBF");
    std::filesystem::remove(data_ / "PARTKKOD.NTX");
    std::vector<table::FieldDef> f{{"PARTKOD", 'N', 4, 0}};
    for (int i = 1; i <= columns; ++i) names.push_back("PKEDV" + std::to_string(i));
    for (const std::string& n : names) f.push_back({n, 'N', 5, 2});
    table::createTable((data_ / "PARTKEDV.DBF").string(), f);
    rt::callFunction("FILES");
    ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("partkedv")));
  }
  void groups(int n) {
    std::vector<FieldValues> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({{"ACSOPKOD", Value(std::string(1, static_cast<char>('A' + i - 1)))}, {"ACSOPNEV", Value("Csoport " + std::to_string(i))}});
    seed("arucsop", rows);
  }
  void SetUp() override {
    PartnerTest::SetUp();
    // Deleted records hidden, as the start-up sets it.
    hiddenBefore_ = rt::currentTask().settings.deleted;
    rt::currentTask().settings.deleted = true;
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      FormSeen seen;
      seen.window = a[2];
      seen.title = a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : "";
      seen.fields = a[4];
      seen.mode = static_cast<int>(a[5].numberOr(0));
      seen.positions = a[6];
      Value get;
      rt::findVar("aGet", get);
      if (get.isArray()) seen.values = get.asArray()->items;
      forms.push_back(seen);
      if (typing.empty()) return Value(27);
      auto typed = typing.front();
      typing.pop_front();
      for (const auto& [i, v] : typed.second) get.asArray()->at(i) = v;
      return Value(typed.first);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("MMG", [this](rt::Args a) {
      ++deleteQuestions;
      return Value(a[1].numberOr(0) == 1 && deleteAnswer);
    });
  }

  std::vector<std::vector<double>> rows() {
    std::vector<std::vector<double>> out;
    const Value desc = rt::publics::get("partkedv");
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      std::vector<double> r;
      for (int i = 1; i <= wa->fieldCount(); ++i) r.push_back(wa->fieldGet(i).numberOr(-1));
      out.push_back(r);
    }
    return out;
  }

  void TearDown() override {
    rt::currentTask().settings.deleted = hiddenBefore_;
    PartnerTest::TearDown();
  }

  // The delete form on the first row.
  bool deleteRow() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("partkedv"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTop();
    return rt::callFunction("PARTKEDV", {Value(3)}).logicalOr(false);
  }

  std::vector<FormSeen> forms;
  std::deque<std::pair<int, std::vector<std::pair<size_t, Value>>>> typing;
  bool deleteAnswer = false;
  int deleteQuestions = 0;
  bool hiddenBefore_ = true;
};

TEST_F(PartnerDiscounts, WithoutTheTableTheMenuEntriesSaySo) {
  ASSERT_TRUE(rt::publics::get("partkedv").isNil());
  rt::callFunction("PKEDVFELV");
  rt::callFunction("PKEDVLST", {Value(2)});
  EXPECT_EQ(boxes, std::vector<std::string>(2, "Nincs partner kedvezmény állomány (PARTKEDV.DBF) !"));
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(rt::callFunction("PARTKEDVAD", {Value(1), Value("A-1")}).numberOr(-1), 0);
}

TEST_F(PartnerDiscounts, TheColumnOfTheArticlesGroup) {
  groups(4);
  makeDiscountTable(3);
  seed("agtor", {{{"ASZAM", Value("A-1")}, {"ACSOP", Value("C")}},
                 {{"ASZAM", Value("A-2")}},
                 {{"ASZAM", Value("A-3")}, {"ACSOP", Value("X")}},
                 {{"ASZAM", Value("A-4")}, {"ACSOP", Value("D")}},
                 {{"ASZAM", Value("A-5")}, {"ACSOP", Value("A")}}});
  seed("partkedv", {{{"PARTKOD", Value(1)}, {"PKEDV1", Value(5.0, 2)}, {"PKEDV2", Value(7.5, 2)}, {"PKEDV3", Value(10.0, 2)}}});
  const struct {
    int partner;
    const char* article;
    double expected;
  } cases[] = {{1, "A-1", 10}, {1, "A-5", 5}, {1, "A-2", 0}, {1, "A-3", 0}, {1, "A-4", 0}, {1, "A-9", 0}, {2, "A-1", 0}};
  // The caller's table, order and record stay.
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* mine = table::workAreas().currentArea();
  mine->goTo(2);
  for (const auto& c : cases) {
    EXPECT_EQ(rt::callFunction("PARTKEDVAD", {Value(c.partner), Value(c.article)}).numberOr(-1), c.expected)
        << c.partner << " " << c.article;
    EXPECT_EQ(table::workAreas().currentArea(), mine);
    EXPECT_EQ(mine->recNo(), 2u);
    EXPECT_EQ(mine->order(), 1);
  }
}

TEST_F(PartnerDiscounts, UnderTheSwitchColumnsByNameOrDigit) {
  rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(true); }, 0, 0);
  const struct {
    bool named;
    const char* group;
    int expected;
  } cases[] = {{true, "1/1", 1}, {true, "1/2", -1}, {true, "2/1 ", 2}, {false, "3", 3}, {false, "10", 0}, {false, "0", 0}, {false, "9", 9}};
  for (bool named : {true, false}) {
    if (named) makeDiscountTable(0, {"PCSOP11", "PCSOP21"});
    else makeDiscountTable(9);
    ASSERT_TRUE(DBSELECT(rt::publics::get("partkedv"), Value(false), Value(1)));
    for (const auto& c : cases)
      if (c.named == named) {
        EXPECT_EQ(rt::callFunction("ACSOPKERES", {Value(c.group)}).numberOr(-9), c.expected) << c.group;
      }
  }
}

TEST_F(PartnerDiscounts, TheRowFormNewChangedAndDeleted) {
  groups(2);
  makeDiscountTable(2);
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Első Kft.")}}, {{"PSZAM", Value(3)}, {"PNEV", Value("Harmadik")}}});
  seed("partkedv", {{{"PARTKOD", Value(1)}, {"PKEDV1", Value(5.0, 2)}}});
  int refreshed = 0;
  rt::registerFunction("REFRESHBROWSE", [&refreshed](rt::Args) {
    ++refreshed;
    return Value();
  });
  // A partner that has a row: the form changes it.
  typing = {{3, {{3, Value(8.0, 2)}}}};
  EXPECT_TRUE(rt::callFunction("PARTKEDV", {Value(1), Value(1)}).logicalOr(false));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "Kedvezmény adat módosítása");
  EXPECT_EQ(forms[0].mode, 2);
  EXPECT_EQ(forms[0].fields.asArray()->size(), 3u);
  EXPECT_TRUE(forms[0].fields.asArray()->at(1).asArray()->at(7).logicalOr(false));
  EXPECT_EQ(forms[0].window.asArray()->at(4).numberOr(0), 61);
  EXPECT_TRUE(forms[0].positions.isNil());
  EXPECT_EQ(refreshed, 1);
  // New rows one after the other until a form is left.
  forms.clear();
  typing = {{3, {{1, Value(3)}, {2, Value(2.5, 2)}}}, {27, {}}};
  rt::callFunction("PKEDVFELV");
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0].title, "Kedvezmény adat felvitele");
  EXPECT_EQ(rows(), (std::vector<std::vector<double>>{{1, 5, 8}, {3, 2.5, 0}}));
  // Deleting asks only when the form is accepted.
  typing = {{27, {}}};
  deleteAnswer = true;
  refreshed = 0;
  EXPECT_FALSE(deleteRow());
  EXPECT_EQ(deleteQuestions, 0);
  EXPECT_EQ(refreshed, 0) << "a form left with Esc refreshes nothing";
  EXPECT_EQ(rows().size(), 2u);
  typing = {{3, {}}};
  deleteAnswer = false;
  EXPECT_FALSE(deleteRow());
  EXPECT_EQ(deleteQuestions, 1);
  typing = {{3, {}}};
  deleteAnswer = true;
  EXPECT_TRUE(deleteRow());
  EXPECT_EQ(rows(), (std::vector<std::vector<double>>{{3, 2.5, 0}}));
  EXPECT_EQ(forms.back().title, "Kedvezmény adat törlése");
}

TEST_F(PartnerDiscounts, TwentyThreeFieldsTakeTheWideTwoColumnForm) {
  groups(22);
  for (int columns : {21, 22}) {
    makeDiscountTable(columns);
    forms.clear();
    rt::callFunction("PARTKEDV", {Value(1)});
    ASSERT_EQ(forms.size(), 1u);
    const size_t fields = forms[0].fields.asArray()->size();
    EXPECT_EQ(fields, static_cast<size_t>(columns + 1));
    const bool wide = fields > 22;
    EXPECT_EQ(forms[0].window.asArray()->at(2).numberOr(-1), wide ? 0 : 20) << fields;
    EXPECT_EQ(forms[0].window.asArray()->at(4).numberOr(-1), wide ? 78 : 61) << fields;
    if (!wide) {
      EXPECT_TRUE(forms[0].positions.isNil());
      continue;
    }
    ASSERT_TRUE(forms[0].positions.isArray());
    for (size_t i = 1; i <= fields; ++i) {
      const Value p = forms[0].positions.asArray()->at(static_cast<int64_t>(i));
      const bool beside = i >= 3 && i % 2 == 1;
      EXPECT_EQ(p.isArray(), beside) << i;
      if (beside) {
        EXPECT_EQ(p.asArray()->at(2).numberOr(0), 37);
      }
    }
  }
}

TEST_F(PartnerDiscounts, ARowHeldByAnotherWorkstationOpensNoForm) {
  groups(1);
  makeDiscountTable(1);
  seed("partkedv", {{{"PARTKOD", Value(1)}, {"PKEDV1", Value(5.0, 2)}}});
  OtherWorkstation other(data_ / "PARTKEDV.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });  // the retry question: no
  typing = {{3, {{2, Value(9.0, 2)}}}};
  const bool changed = rt::callFunction("PARTKEDV", {Value(1), Value(1)}).logicalOr(true);
  other.release();
  EXPECT_FALSE(changed);
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(rows(), (std::vector<std::vector<double>>{{1, 5}}));
}

TEST_F(PartnerDiscounts, TheListInItsModes) {
  groups(2);
  makeDiscountTable(2);
  seed("partkedv", {{{"PARTKOD", Value(1)}}, {{"PARTKOD", Value(2)}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("partkedv"), Value(false), Value(1)));
  table::WorkArea* discounts = table::workAreas().currentArea();
  discounts->goTo(2);
  ASSERT_TRUE(discounts->rlock());
  discounts->deleteRecord();
  discounts->commit();
  discounts->unlockAll();
  struct Seen {
    std::string title, help;
    size_t columns = 0;
    Value colours, edit, enter, f3;
    bool deletedShown = false;
    std::vector<double> codes;
  };
  std::vector<Seen> seen;
  rt::registerFunction("KODBROWSE", [&seen](rt::Args a) {
    Seen s;
    s.title = a[3].asArray()->at(1).stringOr("");
    s.help = a[3].asArray()->at(2).stringOr("");
    s.columns = a[4].asArray()->size();
    s.colours = a[8];
    s.enter = a[12];
    s.edit = a[14];
    s.f3 = rt::callFunction("SETKEY_R", {Value(-2)});
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1)) s.codes.push_back(wa->fieldGet(1).numberOr(0));
    seen.push_back(s);
    return Value();
  });
  const Value before = Value(rt::macroBlock("{||1}"));
  rt::callFunction("SETKEY_R", {Value(-2), before});
  rt::callFunction("PKEDVLST");
  rt::callFunction("PKEDVLST", {Value(2)});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, "Partner kedvezmény");
  EXPECT_EQ(seen[0].columns, 4u);
  EXPECT_EQ(seen[0].codes, (std::vector<double>{1, 2})) << "viewing shows deleted rows";
  EXPECT_EQ(seen[1].codes, (std::vector<double>{1})) << "changing hides them";
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_NE(seen[0].help.find(",Áttekintés"), std::string::npos) << seen[0].help;
  EXPECT_EQ(seen[0].help.find("F3"), std::string::npos) << seen[0].help;
  EXPECT_NE(seen[1].help.find(",F3:Felvitel,Módosítás"), std::string::npos) << seen[1].help;
  EXPECT_EQ(seen[0].f3.asBlock(), before.asBlock()) << "F3 only in the changing list";
  EXPECT_NE(seen[1].f3.asBlock(), before.asBlock());
  EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(-2)}).asBlock(), before.asBlock()) << "F3 is put back";
  ASSERT_TRUE(seen[0].edit.isArray());
  EXPECT_EQ(seen[0].edit.asArray()->size(), 4u);
  ASSERT_TRUE(seen[0].colours.isArray());
  // Deleted rows in colours 1 and 2, the others 3 and 4.
  ASSERT_TRUE(DBSELECT(rt::publics::get("partkedv"), Value(false), Value(1)));
  for (uint32_t rec : {1u, 2u}) {
    table::workAreas().currentArea()->goTo(rec);
    const Value colour = rt::evalBlock(seen[0].colours.asArray()->at(1));
    EXPECT_EQ(colour.asArray()->at(1).numberOr(0), rec == 2 ? 1 : 3) << rec;
    EXPECT_EQ(colour.asArray()->at(2).numberOr(0), rec == 2 ? 2 : 4) << rec;
  }
  rt::callFunction("SETKEY_R", {Value(-2), Value()});
}

}  // namespace vab::testing
