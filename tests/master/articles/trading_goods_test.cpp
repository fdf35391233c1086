// The daily rebuild of the trading-goods table over a data directory whose article table has the
// trading-goods mark: the date file in the user's configuration folder decides, the rebuild takes
// the marked articles that are not deleted, and a table in use elsewhere is left as it was with
// no date written.
#include "master/articles/trading_goods.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "master/articles/article_fixture.h"
#include "other_workstation.h"
#include "platform/rt/arrays.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"

namespace vab::testing {

class TradingGoods : public ArticleTest {
 protected:
  void SetUp() override {
    if (const char* was = std::getenv("XDG_CONFIG_HOME")) xdgWas_ = was;
    ArticleTest::SetUp();
    table::workAreas().closeAll();
    ::setenv("XDG_CONFIG_HOME", (dir_ / "cfg").string().c_str(), 1);
    // The article table with the trading-goods mark, and the trading-goods table of its layout
    // holding a row of an earlier day.
    makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(), {{"ABTO", 'C', 1, 0}});
    makeCatalogueTable("AGTOR", (data_ / "AGTORK.DBF").string(), {{"ABTO", 'C', 1, 0}});
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = e.path().filename().string();
      if (n.rfind("AGTOR_", 0) == 0) std::filesystem::remove(e.path());
    }
    {
      table::OpenSpec spec;
      spec.file = (data_ / "AGTORK.DBF").string();
      spec.alias = "OLDK";
      spec.shared = false;
      const int a = table::workAreas().use(spec);
      ASSERT_GT(a, 0);
      table::WorkArea* w = table::workAreas().area(a);
      ASSERT_TRUE(w->append());
      w->fieldPut("ASZAM", Value("OLD"));
      w->commit();
      table::workAreas().close(a);
    }
    openDataDir();
    seed("agtor", {{{"ASZAM", Value("A-1")}, {"ANEV", Value("Alma")}, {"ABTO", Value("X")}},
                   {{"ASZAM", Value("B-1")}, {"ANEV", Value("Bab")}},
                   {{"ASZAM", Value("C-1")}, {"ANEV", Value("Cékla")}, {"ABTO", Value("1")}}});
    seed("agtor", {{{"ASZAM", Value("D-1")}, {"ANEV", Value("Dió")}, {"ABTO", Value("X")}}}, true);
    std::filesystem::create_directories(std::filesystem::path(articles::cikklistPath()).parent_path());
  }

  void TearDown() override {
    ArticleTest::TearDown();
    if (xdgWas_) ::setenv("XDG_CONFIG_HOME", xdgWas_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }

  static void writeDateFile(const std::string& text) {
    std::ofstream(articles::cikklistPath(), std::ios::binary | std::ios::trunc) << text;
  }
  static std::string dateFile() {
    std::ifstream in(articles::cikklistPath(), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // The codes in AGTORK in record order, read through a handle of its own.
  std::string trading() {
    table::OpenSpec spec;
    spec.file = (data_ / "AGTORK.DBF").string();
    spec.alias = "SEEK";
    const int a = table::workAreas().use(spec);
    if (a <= 0) return "?";
    table::WorkArea* w = table::workAreas().area(a);
    std::string out;
    for (w->goTop(); !w->eof(); w->skip()) out += std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) + ";";
    table::workAreas().close(a);
    return out;
  }

  void setMark(const char* code, const char* mark) {
    table::WorkArea* w = onArticle(code);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->rlock());
    w->fieldPut("ABTO", Value(mark));
    w->commit();
    w->unlockAll();
    table::workAreas().close(w->number());
  }

  std::optional<std::string> xdgWas_;
};

struct DateCase {
  std::optional<std::string> file;
  const char* codes;
  const char* fileAfter;
};

class TradingGoodsDates : public TradingGoods, public ::testing::WithParamInterface<DateCase> {};

// "today" is 2024.03.31 under the fixed clock.
TEST_P(TradingGoodsDates, TheDateFileDecidesAndTheMarkedLiveArticlesAreCopied) {
  const DateCase& c = GetParam();
  ASSERT_EQ(0u, articles::cikklistPath().rfind((dir_ / "cfg").string(), 0)) << articles::cikklistPath();
  if (c.file) writeDateFile(*c.file);
  EXPECT_EQ("OLD;", trading());
  rt::callFunction("NAPISZURES");
  EXPECT_EQ(c.codes, trading());
  if (c.fileAfter) EXPECT_EQ(c.fileAfter, dateFile());
  else EXPECT_FALSE(articles::VANKERCIKK());
}

INSTANTIATE_TEST_SUITE_P(Cases, TradingGoodsDates,
                         ::testing::Values(DateCase{std::nullopt, "OLD;", nullptr},
                                           DateCase{"2024.03.31", "OLD;", "2024.03.31"},
                                           DateCase{"2024.04.02", "OLD;", "2024.04.02"},
                                           DateCase{"2024.03.30", "A-1;C-1;", "2024.03.31"},
                                           DateCase{"", "A-1;C-1;", "2024.03.31"},
                                           DateCase{"nem dátum", "A-1;C-1;", "2024.03.31"}));

TEST_F(TradingGoods, AnUnmarkedArticleLeavesAtTheNextDaysRebuildAndTheIndexesFollow) {
  writeDateFile("");
  rt::callFunction("NAPISZURES");
  EXPECT_EQ("A-1;C-1;", trading());
  setMark("A-1", " ");
  rt::callFunction("NAPISZURES");  // same day: nothing happens
  EXPECT_EQ("A-1;C-1;", trading());
  rt::clock::setFixedLocal(2024, 4, 1, 8);
  rt::callFunction("NAPISZURES");
  EXPECT_EQ("C-1;", trading());
  EXPECT_EQ("2024.04.01", dateFile());
  // The code index was built over the new contents.
  Value desc(rt::aclone(*rt::publics::get("agtor").asArray()));
  desc.asArray()->at(1).asArray()->at(1) = Value("AGTORK");
  desc.asArray()->at(4).asArray()->at(1) = Value("AGTORKSZ");
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  table::WorkArea* k = table::workAreas().currentArea();
  EXPECT_TRUE(k->seek(Value("C-1")));
  EXPECT_FALSE(k->seek(Value("A-1")));
}

TEST_F(TradingGoods, ATableInUseElsewhereStaysAsItWasAndNoDateIsWritten) {
  writeDateFile("2024.03.30");
  // Another workstation (a process of its own) has the table open and reads it.
  OtherWorkstation other(data_ / "AGTORK.DBF", OtherWorkstation::Holds::Open);
  ASSERT_TRUE(other.took());
  EXPECT_FALSE(articles::HCIKKSZUR());
  rt::callFunction("NAPISZURES");
  EXPECT_EQ("2024.03.30", dateFile());
  EXPECT_EQ("OLD;", trading());
  other.release();
  EXPECT_EQ("OLD;", trading());
  rt::callFunction("NAPISZURES");
  EXPECT_EQ("A-1;C-1;", trading());
  EXPECT_EQ("2024.03.31", dateFile());
}

}  // namespace vab::testing
