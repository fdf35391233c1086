// The switch between the current data and an archive year: the folders offered newest first,
// the choice box opened on the active year, the path list built on the list from before the
// first switch and the root window's title. The refusal beside another open function is tested
// with functions started from the program's menu.
#include "tools/maintenance/year_path.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/screen/rootwin.h"
#include "master/master_fixture.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::testing {
namespace {

using rt::Value;

class YearPath : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("evvalt");
    openDataDir();
    tools::year_path_detail::reset();
    PATHGEN();
    for (const char* d : {"A2013", "A2015", "A2014", "AB12"}) std::filesystem::create_directories(data_ / d);
    std::ofstream(data_ / "A2015.DBF") << "x";
    std::ofstream(data_ / "A2016") << "x";
    root_ = gui::Window::createDialog("VAB", {0, 0}, {400, 300});
    root_->cargo = Value("Kereskedelem");
    ROOTWINDOW(root_);
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      captions.clear();
      for (const Value& c : a[1].asArray()->items) captions.push_back(c.asArray()->items[0].stringOr(""));
      helps = a[2].asArray()->items.size() >= 2 ? a[2].asArray()->items[1].stringOr("") : "";
      start = static_cast<int>(a[4].numberOr(0));
      return Value(choose);
    });
  }
  void TearDown() override {
    ROOTWINDOW(nullptr);
    root_->destroy();
    SETPATH(Value());
    tools::year_path_detail::reset();
    closeDataDir();
  }
  static std::vector<std::string> path() {
    std::vector<std::string> out;
    const Value p = GETPATH();
    if (p.isArray())
      for (const Value& v : p.asArray()->items) out.push_back(v.stringOr("?"));
    return out;
  }
  std::shared_ptr<gui::Window> root_;
  std::vector<std::string> captions;
  std::string helps;
  int start = 0, choose = 0;
};

TEST_F(YearPath, ArchiveYearsNewestFirstAndBackToTheListFromBeforeTheFirstSwitch) {
  const std::vector<std::string> base = path();
  choose = 3;  // 2015, 2014, ...: the second year
  rt::callFunction("EVVALT");
  EXPECT_EQ(captions, (std::vector<std::string>{"Aktuális adatok", "2016 év", "2015 év", "2014 év", "2013 év"}));
  EXPECT_EQ(helps, "2016 évi archív adatok");
  EXPECT_EQ(start, 1);
  std::vector<std::string> want{"A2015/"};
  want.insert(want.end(), base.begin(), base.end());
  EXPECT_EQ(path(), want);
  EXPECT_EQ(root_->title(), "Kereskedelem" + std::string(15, ' ') + "2015 év");
  // Tables are found in the year's folder first.
  std::ofstream(data_ / "A2015" / "PROBA.TXT") << "x";
  EXPECT_EQ(FILEPATH("PROBA.TXT"), "A2015/PROBA.TXT");

  // The box opens on the active year; another year replaces it, not added to it.
  choose = 5;
  rt::callFunction("EVVALT");
  EXPECT_EQ(start, 3);
  want[0] = "A2013/";
  EXPECT_EQ(path(), want);
  // Esc changes nothing; "Aktuális adatok" restores the list and the plain title.
  choose = 0;
  rt::callFunction("EVVALT");
  EXPECT_EQ(path(), want);
  choose = 1;
  rt::callFunction("EVVALT");
  EXPECT_EQ(path(), base);
  EXPECT_EQ(root_->title(), "Kereskedelem");
}

TEST_F(YearPath, WithoutArchiveFoldersNothingIsAskedAndNothingChanges) {
  for (const char* d : {"A2013", "A2015", "A2014"}) std::filesystem::remove_all(data_ / d);
  std::filesystem::remove(data_ / "A2016");
  std::vector<std::string> said;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) { return said.push_back(a[3].stringOr("")), Value(); });
  const std::vector<std::string> base = path();
  start = -1;
  rt::callFunction("EVVALT");
  EXPECT_EQ(start, -1);
  EXPECT_EQ(path(), base);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("nincs archív év"), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
