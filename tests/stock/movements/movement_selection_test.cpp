// The selective movement list: the criteria of both forms by the movement table's width, the
// passes of criteria, query and browse with their title, keys and work table, the article
// criteria of the list form, the report form's column choice, and an empty selection.
#include <cstdlib>
#include <filesystem>

#include "print/lists/work_tables.h"
#include "stock/movements/movement_fixture.h"
#include "stock/movements/movement_selection.h"

namespace vab::testing {
namespace {

// The field numbers of a criteria field list; a look-up column as 100 × key + field.
std::vector<int> fieldNumbers(const Value& list) {
  std::vector<int> r;
  for (const Value& f : list.asArray()->items)
    r.push_back(f.isArray() ? static_cast<int>(100 * f.asArray()->at(2).numberOr(0) + f.asArray()->at(3).numberOr(0))
                            : static_cast<int>(f.numberOr(0)));
  return r;
}

// A movement table of the first n fields of its layout.
class NarrowMovements : public MovementTest, public ::testing::WithParamInterface<int> {
 protected:
  void extraTables() override {
    const std::filesystem::path file = data_ / "FORG.DBF";
    std::filesystem::remove(file);
    for (const auto& t : db::Catalogue::builtin().tables()) {
      if (t.file != "FORG") continue;
      std::vector<table::FieldDef> fields;
      for (const auto& f : t.fields)
        if (static_cast<int>(fields.size()) < GetParam()) fields.push_back({f.name, f.type, f.width, f.decimals});
      table::createTable(file.string(), fields);
    }
  }
};

TEST_P(NarrowMovements, CriteriaFollowTheTableWidth) {
  std::vector<std::vector<Value>> calls;
  rt::registerFunction("GENLEV", [&](rt::Args a) {
    calls.push_back({a[1], a[3], a[4], a[5], a[6], a[7], a[8]});
    a.ref(11) = Value(" (feltétel)");
    return Value::array({Value::array({Value("x")})});
  });
  const Value list = stock::FORG_LEV2();
  const Value report = stock::FORG_KIM2();
  ASSERT_EQ(calls.size(), 2u);
  const int n = GetParam();
  std::vector<int> listFields{1, 2, 3, 4, 5, 6, 7, 8}, reportFields{1, 2, 3, 4, 5, 6, 602, 603, 608, 7, 8};
  for (int f = 9; f <= 11 && (f == 9 ? n > 8 : n > 9); ++f) {
    listFields.push_back(f);
    reportFields.push_back(f);
  }
  // calls: kind, window, title, fields, specs, and the two widths.
  EXPECT_EQ(fieldNumbers(calls[0][3]), listFields);
  EXPECT_EQ(fieldNumbers(calls[1][3]), reportFields);
  EXPECT_EQ(calls[0][2].stringOr(""), "Egyéb árumozgás leválogatás");
  EXPECT_EQ(calls[0][0].numberOr(-1), 0) << "the kind defaults to 0";
  EXPECT_EQ(calls[0][1].asArray()->at(4).numberOr(0), 60);
  EXPECT_EQ(calls[1][1].asArray()->at(2).numberOr(0), 8);
  EXPECT_EQ(calls[0][5].numberOr(0), 15);
  EXPECT_EQ(calls[0][6].numberOr(0), 35);
  ASSERT_EQ(calls[0][4].asArray()->size(), listFields.size());
  ASSERT_EQ(calls[1][4].asArray()->size(), reportFields.size());
  // The unit criterion is typed in upper case; the price criterion is named for the generator.
  EXPECT_EQ(calls[1][4].asArray()->at(8).asArray()->at(3).stringOr(""), "@!");
  EXPECT_EQ(calls[0][4].asArray()->at(8).asArray()->at(4).stringOr(""), "FERTEK");
  // The result: criteria, field list, criteria text.
  EXPECT_EQ(list.asArray()->size(), 3u);
  EXPECT_EQ(list.asArray()->at(3).stringOr(""), " (feltétel)");
  EXPECT_EQ(fieldNumbers(report.asArray()->at(2)), reportFields);
}

INSTANTIATE_TEST_SUITE_P(Widths, NarrowMovements, ::testing::Values(8, 9, 14));

class MovementSelection : public MovementTest {
 protected:
  static FieldValues line(int number, int out, int in, const char* article, double qty) {
    return {{"FSZAM", Value(number)}, {"FMOZGAS", Value(3)}, {"FKIRAKTAR", Value(out)}, {"FBERAKTAR", Value(in)},
            {"FCIKK", Value(article)}, {"FMENNY", Value::number(qty, 2)}, {"FAR", Value::number(10, 2)},
            {"FDATUM", Value(rt::Date::fromYmd(2024, 5, 2))}};
  }
  void SetUp() override {
    MovementTest::SetUp();
    // Work tables in a folder of this test's own: other test programs running beside it take
    // names in the shared work folder, a name given back here may be theirs a moment later.
    workDirWas_ = std::getenv("VAB_WORK_DIR") ? std::getenv("VAB_WORK_DIR") : "";
    ::setenv("VAB_WORK_DIR", (data_ / "WORK").c_str(), 1);
    // The run's work folder is the program's temporary folder (shared by every test program of
    // the user): this test's own instead.
    std::filesystem::create_directories(data_ / "WORK");
    rt::registerFunction("C_TEMPDIR", [dir = (data_ / "WORK").string() + "/"](rt::Args) { return Value(dir); }, 0, 1);
    seed("forg", {line(1, 1, 2, "A-100", 3), line(2, 2, 1, "B-200", 1), line(3, 1, 2, "A-100", 5), line(4, 2, 1, "A-100", 1)});
    // Criteria windows answer from a queue; an empty answer is a cancel.
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      windows.push_back(a[3]);
      for (const std::string& f : workNames) leftBehind += std::filesystem::exists(f) ? 1 : 0;
      a.ref(11) = Value(" Árukód=A-100");
      if (criteria.empty()) return Value::array({});
      Value c = criteria.front();
      criteria.pop_front();
      return c;
    });
    rt::registerFunction("LEKMMG", [this](rt::Args) {
      ++articleQuestions;
      return Value(wantArticles);
    });
    rt::registerFunction("LEKABLZAR", [this](rt::Args) {
      ++questionCloses;
      return Value(false);
    });
    rt::registerFunction("SORTBEKER", [](rt::Args) { return Value(); });
    // The query: a work table of the records asked for.
    rt::registerFunction("TEMPLSTGEN", [this](rt::Args a) {
      queries.push_back({a[2], a[4]});
      Value name = a[3];
      const Value area = WORKGENA(name, Value::array(std::vector<Value>(selected.begin(), selected.end())));
      workNames.push_back(table::workAreas().area(static_cast<int>(area.numberOr(0)))->file().path());
      a.ref(3) = name;
      return area;
    });
    rt::registerFunction("MMG", [this](rt::Args a) {
      if (a[1].numberOr(0) == 2) ++noData;
      return Value(false);
    });
  }
  std::vector<Value> selected{Value(1), Value(3)};
  std::deque<Value> criteria;
  std::vector<Value> windows;
  std::vector<std::pair<Value, Value>> queries;  // criteria, field list
  void TearDown() override {
    if (workDirWas_.empty()) ::unsetenv("VAB_WORK_DIR");
    else ::setenv("VAB_WORK_DIR", workDirWas_.c_str(), 1);
    MovementTest::TearDown();
  }
  std::string workDirWas_;
  std::vector<std::string> workNames;  // the work tables' files
  bool wantArticles = false;
  int leftBehind = 0, articleQuestions = 0, questionCloses = 0, noData = 0;
};

Value oneCriterion() { return Value::array({Value::array({Value("A-100")})}); }

TEST_F(MovementSelection, PassesUntilTheCriteriaAreCancelled) {
  criteria = {oneCriterion(), oneCriterion()};
  std::vector<int> viewed;
  std::vector<Value> turnover;
  rt::registerFunction("TETBROWSE", [&](rt::Args a) {
    turnover.push_back(a[1]);
    return Value();
  });
  const Value f4Before = rt::callFunction("SETKEY_R", {Value(-3)});
  inBrowse = [&]() -> Value {
    // Enter views the line; F4 opens the other-movement turnover of its warehouse and article.
    const Value shownRecords = browses.back().area;
    table::WorkArea* work = table::workAreas().area(static_cast<int>(shownRecords.numberOr(0)));
    EXPECT_NE(work, nullptr);
    if (!work) return {};
    work->goTop();
    table::WorkArea* forg = table::workAreas().area(table::workAreas().areaOf("forg"));
    forg->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
    table::workAreas().select(forg->number());
    rt::evalBlock(browses.back().enter);
    viewed.push_back(forms.empty() ? 0 : forms.back().mode);
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-3)}));
    return {};
  };
  stock::FORG_LEV();
  ASSERT_EQ(browses.size(), 2u);
  EXPECT_EQ(windows.size(), 3u) << "the criteria window comes back after each browse";
  EXPECT_EQ(articleQuestions, 2) << "the list form asks for article criteria on every pass";
  EXPECT_EQ(browses[0].title, "Egyéb árumozgás leválogatás Árukód=A-100");
  EXPECT_NE(browses[0].help.find(",F4:Részletes adatok"), std::string::npos);
  EXPECT_EQ(articles(browses[0].rows), (std::vector<std::string>{"1/", "3/"}));
  EXPECT_EQ(viewed, (std::vector<int>{4, 4}));
  EXPECT_EQ(turnover.size(), 2u) << "F4: the turnover list of warehouse 1 and A-100 (line 4 arrives there)";
  EXPECT_EQ(TableDesc(rt::publics::get("forg")).title(), "Egyéb forgalom") << "the title is put back";
  EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(-3)}).isBlock(), f4Before.isBlock()) << "F4 is the caller's again";
  // Each pass deleted its work table before the next criteria window.
  ASSERT_EQ(workNames.size(), 2u);
  EXPECT_EQ(leftBehind, 0);
  for (const std::string& file : workNames) EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

TEST_F(MovementSelection, ArticleCriteriaJoinTheMovementCriteria) {
  criteria = {oneCriterion(), oneCriterion()};
  wantArticles = true;
  int articleWindows = 0;
  rt::registerFunction("AGTOR_LEV2", [&](rt::Args a) {
    EXPECT_EQ(a[1].numberOr(0), 1) << "numbered after the movement criteria";
    // The second pass cancels the article criteria.
    if (++articleWindows == 2) return Value::array({Value::array({}), Value::array({}), Value(""), Value("")});
    return Value::array({Value::array({Value::array({Value("VAS")})}), Value::array({Value(8)}), Value(""), Value("")});
  });
  stock::FORG_LEV();
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0].first.asArray()->size(), 2u);
  EXPECT_EQ(queries[1].first.asArray()->size(), 1u) << "cancelled article criteria: movement criteria alone";
  const std::vector<int> fields = fieldNumbers(queries[0].second);
  ASSERT_EQ(fields.size(), 12u);
  EXPECT_EQ(fields.back(), 608) << "the article field through the article code";
  // Closed after each sort, and at once when the article criteria were cancelled.
  EXPECT_EQ(questionCloses, 3);
  const Value columns = browses[0].columns;
  EXPECT_GT(columns.asArray()->size(), rt::publics::get("FORGLstSp").asArray()->size()) << "article columns added";
}

TEST_F(MovementSelection, ReportFormWithAColumnChoice) {
  criteria = {oneCriterion()};
  const Value chosenSums = Value::array({Value(7)});
  rt::registerFunction("FIELDSEL", [&](rt::Args a) {
    EXPECT_EQ(a[3].asArray()->size(), rt::publics::get("FORGKimSp").asArray()->size());
    a.ref(3) = Value::array({Value(1), Value(6)});
    a.ref(4) = chosenSums;
    return Value();
  });
  stock::FORG_LEV(Value(true), Value(true));
  EXPECT_EQ(articleQuestions, 0) << "the report form never asks for article criteria";
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].asArray()->at(2).numberOr(0), 8) << "the report criteria window";
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].columns.asArray()->size(), 2u);
  EXPECT_EQ(browses[0].sums.asArray()->size(), 1u);
  EXPECT_EQ(rt::publics::get("FORGSumSp").asArray()->size(), 1u) << "the chosen sums stay for other browses";
}

TEST_F(MovementSelection, AnEmptySelectionSaysSo) {
  criteria = {oneCriterion()};
  selected.clear();
  stock::FORG_LEV();
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(windows.size(), 2u);
}

}  // namespace
}  // namespace vab::testing
