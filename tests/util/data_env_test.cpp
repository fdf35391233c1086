// The data environment choice: the rows of the archived years, switching the path list and the
// main window's title, going back to exactly the saved list, no stacking, no choice, no archives;
// a running function window keeps the list it started with.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "db/data_dir_fixture.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "util/data_env.h"

namespace vab {
namespace {

using rt::Value;

class DataEnvTest : public testing::DataDirTest {
 protected:
  DataEnvTest() : DataDirTest("menu0", "N", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    resetSavedPath();
    gui::test::app();
    root_win_ = gui::Window::createDialog("VAB", {0, 0}, {400, 300});
    root_win_->cargo = Value("VAB 1.0");
    rt::registerFunction("ROOTWINDOW", [w = root_win_](rt::Args) { return Value(rt::ObjectPtr(w)); });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { ++closed_; return Value(); });
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      calls_.push_back({a[1], a[2], a[3], a[4], a[5]});
      const int pick = answers_.empty() ? 0 : answers_.front();
      if (!answers_.empty()) answers_.pop_front();
      return Value(pick);
    });
    rt::publics::set("FelhNev", "Minta Kft.");
    std::ofstream(std::filesystem::path(root_) / "SETPATH.DEF") << "/srv/kozos/\r\n";
  }
  void TearDown() override {
    for (const char* f : {"ROOTWINDOW", "ABLAKZAR", "BOXMENU"}) rt::unregisterFunction(f);
    root_win_->destroy();
    resetSavedPath();
    DataDirTest::TearDown();
  }
  void dirs(std::initializer_list<const char*> names) {
    for (const char* n : names) std::filesystem::create_directories(std::filesystem::path(root_) / n);
  }
  static std::vector<std::string> strings(const Value& a) {
    std::vector<std::string> out;
    for (const Value& v : a.asArray()->items) out.push_back(v.isArray() ? v.asArray()->at(1).stringOr("?") : v.stringOr("?"));
    return out;
  }
  std::shared_ptr<gui::Window> root_win_;
  std::deque<int> answers_;
  std::vector<std::vector<Value>> calls_;
  int closed_ = 0;
};

TEST_F(DataEnvTest, WithoutArchivesNothingIsShown) {
  dirs({"ADAT", "B2018"});
  std::ofstream(std::filesystem::path(root_) / "A2016.TXT") << "x";
  EXPECT_EQ(MENU0(), "");
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(closed_, 0);
  EXPECT_EQ(root_win_->title(), "VAB");
}

TEST_F(DataEnvTest, SwitchingYearsAndBack) {
  dirs({"A2017", "A2019", "A2018", "A1X"});
  const std::vector<std::string> saved = {"", "/srv/kozos/"};
  answers_ = {3, 2, 0, 1};
  EXPECT_EQ(MENU0(), "2018 év");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(strings(calls_[0][0]), (std::vector<std::string>{"Aktuális adatok", "2019 év", "2018 év", "2017 év", "1X év"}));
  EXPECT_EQ(strings(calls_[0][1]), (std::vector<std::string>{"Aktuális adatok", "2019 évi archív adatok",
                                                             "2018 évi archív adatok", "2017 évi archív adatok",
                                                             "1X évi archív adatok"}));
  EXPECT_EQ(calls_[0][2].stringOr(""), "Adatkörnyezet");
  EXPECT_EQ(calls_[0][3].numberOr(0), 1);
  EXPECT_EQ(strings(GETPATH()), (std::vector<std::string>{"A2018\\", "", "/srv/kozos/"}));
  EXPECT_EQ(strings(GETSAVPATH()), saved);
  EXPECT_EQ(root_win_->title(), "VAB 1.0" + std::string(15, ' ') + "Minta Kft. 2018 év");

  // The year in use comes preselected; another year replaces it.
  EXPECT_EQ(MENU0(), "2019 év");
  EXPECT_EQ(calls_[1][3].numberOr(0), 3);
  EXPECT_EQ(strings(GETPATH()), (std::vector<std::string>{"A2019\\", "", "/srv/kozos/"}));

  // Left without a choice: nothing changes.
  EXPECT_EQ(MENU0(), "");
  EXPECT_EQ(strings(GETPATH()), (std::vector<std::string>{"A2019\\", "", "/srv/kozos/"}));
  EXPECT_EQ(root_win_->title(), "VAB 1.0" + std::string(15, ' ') + "Minta Kft. 2019 év");

  EXPECT_EQ(MENU0(), "Aktuális adatok");
  EXPECT_EQ(strings(GETPATH()), saved);
  EXPECT_EQ(closed_, 4);  // the box's window closed each time
}

TEST_F(DataEnvTest, ARunningWindowKeepsItsYear) {
  dirs({"A2018"});
  std::ofstream(std::filesystem::path(root_) / "ADAT.DBF") << "current";
  std::ofstream(std::filesystem::path(root_) / "A2018" / "ADAT.DBF") << "2018";
  rt::Task running("running");
  {
    rt::TaskScope ts(running);
    rt::setTaskDataDir(root_);
    EXPECT_EQ(FILEPATH("ADAT.DBF"), "ADAT.DBF");
  }
  answers_ = {2};
  EXPECT_EQ(MENU0(), "2018 év");
  EXPECT_EQ(FILEPATH("ADAT.DBF"), "A2018\\ADAT.DBF");
  {
    rt::TaskScope ts(running);
    EXPECT_EQ(FILEPATH("ADAT.DBF"), "ADAT.DBF");  // started on the current data
  }
  rt::Task later("later");
  {
    rt::TaskScope ts(later);
    rt::setTaskDataDir(root_);
    EXPECT_EQ(FILEPATH("ADAT.DBF"), "A2018\\ADAT.DBF");
  }
}

}  // namespace
}  // namespace vab
