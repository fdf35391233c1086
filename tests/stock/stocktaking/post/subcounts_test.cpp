// Posting the sub-counts of a count (LEL40315_12.DBF, LEL40315_13.DBF) one after the other under
// the count's main name: each gets its own marker, the names come back, a run stopped half-way
// is put right first, and a second run posts nothing again.
#include "stock/stocktaking/post/count_post_fixture.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

class SubCountTest : public CountPostTest {
 protected:
  void extraTables() override {
    CountPostTest::extraTables();
    makeCatalogueTable("LELTAR", path("LEL40315_12.DBF"));
    makeCatalogueTable("LELTAR", path("LEL40315_13.DBF"));
  }
  void SetUp() override {
    CountPostTest::SetUp();
    frozen({{12, "A-100", 5, 50}, {13, "B-200", 1, 20}});
    lines({{"C-300", 9}});  // the main count itself: never posted here
    lines({{"A-100", 3}}, "LEL40315_12.DBF");
    lines({{"B-200", 4}}, "LEL40315_13.DBF");
  }
  const std::vector<PostedCorrection> expected{{11, 12, 0, "20240315", "A-100", 2, 10, "L240315C"}, {10, 0, 13, "20240315", "B-200", 3, 20, "L240315N"}};

  void checkPosted() {
    EXPECT_EQ(movements(), expected);
    EXPECT_EQ(live(12, "A-100"), 3);
    EXPECT_EQ(live(13, "B-200"), 4);
    EXPECT_EQ(text("LEL40315_12.TXT"), okMarker());
    EXPECT_EQ(text("LEL40315_13.TXT"), okMarker());
    EXPECT_FALSE(fs::exists(data_ / "LEL40315.TXT"));
    EXPECT_FALSE(fs::exists(data_ / "LEL40315_.DBF"));
    EXPECT_EQ(text("LRK40315.TXT"), "13");
    EXPECT_EQ(countLines(), (std::vector<CountedLine>{{"C-300", 9}}));
    EXPECT_EQ(countLines("LEL40315_12.DBF"), (std::vector<CountedLine>{{"A-100", 3}}));
    EXPECT_EQ(countLines("LEL40315_13.DBF"), (std::vector<CountedLine>{{"B-200", 4}}));
  }
};

TEST_F(SubCountTest, EachSubCountIsPostedForItsWarehouseOnce) {
  answers = {"I"};
  rt::callFunction("LELTFELDMIND");
  checkPosted();
  // Again: both are done and skipped.
  answers = {"I"};
  rt::callFunction("LELTFELDMIND");
  checkPosted();
}

TEST_F(SubCountTest, NotStartedNothingIsRenamed) {
  answers = {"N"};
  rt::callFunction("LELTFELDMIND");
  EXPECT_TRUE(movements().empty());
  EXPECT_TRUE(fs::exists(data_ / "LEL40315_12.DBF"));
  EXPECT_FALSE(fs::exists(data_ / "LEL40315_.DBF"));
}

// A run stopped while a sub-count stood under the main name: the next run gives every file its
// own name back first, then posts.
TEST_F(SubCountTest, ARunStoppedHalfWayIsPutRightFirst) {
  table::workAreas().closeAll();
  fs::rename(data_ / "LEL40315.DBF", data_ / "LEL40315_.DBF");
  fs::rename(data_ / "LEL40315_12.DBF", data_ / "LEL40315.DBF");
  std::ofstream(data_ / "LRK40315.TXT") << "12";
  answers = {"I"};
  rt::callFunction("LELTFELDMIND");
  checkPosted();
}

// A rename that cannot be made (the name taken) stops the run with the names as they were.
TEST_F(SubCountTest, ARenameThatFailsPutsTheNamesBack) {
  table::workAreas().closeAll();
  fs::create_directory(data_ / "LEL40315_.DBF");
  answers = {"I"};
  rt::callFunction("LELTFELDMIND");
  EXPECT_TRUE(shown("A leltár állomány átnevezése nem sikerült"));
  EXPECT_TRUE(movements().empty());
  for (const char* f : {"LEL40315.DBF", "LEL40315_12.DBF", "LEL40315_13.DBF"}) EXPECT_TRUE(fs::is_regular_file(data_ / f)) << f;
}

}  // namespace
}  // namespace vab::testing
