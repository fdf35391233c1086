// Receiving the accompanying files: copied into the transfer folder, checked, and removed at the
// source only once they arrived.
#include <gtest/gtest.h>

#include <filesystem>

#include "branch_fixture.h"
#include "exchange/branch/receive.h"

namespace vab::testing {

namespace fs = std::filesystem;
using rt::Value;

class ReceiveFiles : public BranchTest {
 protected:
  std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root_ + "/" + dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ReceiveFiles, CopiesCheckAndRemoveAtTheSource) {
  struct Case {
    const char* what;
    int choice;
    const char* feladcel;           // nullptr: no file
    std::vector<std::string> there;  // at the source
    bool articles;
    bool blockSecond;  // 02.DBF cannot arrive (its place is taken), the clerk gives up
    bool result;
    std::vector<std::string> source, local;  // afterwards
    const char* message;
  };
  const std::vector<Case> cases = {
      {"network, with the article master", 3, "src/", {"01.DBF", "02.dbf", "K_AGTOR.DBF", "SZALLKOD.TXT", "X.DBF"}, true,
       false, true, {"K_AGTOR.DBF", "X.DBF"}, {"01.DBF", "02.dbf", "K_AGTOR.DBF", "SZALLKOD.TXT"}, nullptr},
      {"diskette of the drive map, no article master", 1, nullptr, {"01.DBF", "K_AGTOR.DBF"}, false, false, true,
       {"K_AGTOR.DBF"}, {"01.DBF"}, nullptr},
      {"a file that did not arrive stays", 3, "src/", {"01.DBF", "02.DBF", "SZALLKOD.TXT"}, false, true, false,
       {"02.DBF", "SZALLKOD.TXT"}, {"01.DBF", "02.DBF", "SZALLKOD.TXT"}, "src/02.DBF"},
      {"nothing to receive, stale files do not count", 3, "src/", {}, false, false, false, {}, {"05.DBF"},
       "A másolás nem volt eredményes, ismételje meg !"},
      {"network without FELADCEL.TXT", 3, nullptr, {"01.DBF"}, false, false, false, {"01.DBF"}, {"05.DBF"},
       "A másolás cél területe nem található !"},
      {"the network folder is the transfer folder", 3, "TOVABBIT\\", {"01.DBF"}, false, false, true, {"01.DBF"},
       {"05.DBF"}, nullptr},
      {"menu left", 0, "src/", {"01.DBF"}, false, false, false, {"01.DBF"}, {"05.DBF"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    emptyDataDir();
    fs::create_directories(root_ + "/src");
    for (const std::string& f : c.there) write("src/" + f, "data of " + f);
    write("TOVABBIT/05.DBF", "stale");
    if (c.feladcel) write("FELADCEL.TXT", c.feladcel);
    rt::clearDriveRoots();
    rt::setDriveRoot('A', root_ + "/src");
    if (c.blockSecond) fs::create_directories(root_ + "/TOVABBIT/02.DBF/x");
    menuAnswers = {c.choice};
    boxAnswers = {"N"};
    EXPECT_EQ(branch::FBEMASOL(c.articles ? Value(true) : Value()), c.result);
    EXPECT_EQ(menus.back().title, "Adatok bemásolása");
    EXPECT_EQ(names("src"), c.source);
    std::vector<std::string> local = names("TOVABBIT");
    local.erase(std::remove(local.begin(), local.end(), "05.DBF"), local.end());
    std::vector<std::string> want = c.local;
    want.erase(std::remove(want.begin(), want.end(), "05.DBF"), want.end());
    EXPECT_EQ(local, want);
    if (c.message) { EXPECT_TRUE(shown(c.message)) << (boxes.empty() ? "" : boxes.back().text); }
    if (c.result && c.choice == 3 && std::string(c.feladcel) == "src/") {
      std::ifstream in(root_ + "/TOVABBIT/01.DBF");
      std::string text;
      std::getline(in, text);
      EXPECT_EQ(text, "data of 01.DBF");
    }
    for (const std::string& f : names("TOVABBIT")) EXPECT_NE(f[0], '.') << "a temporary copy left: " << f;
  }
}

}  // namespace vab::testing
