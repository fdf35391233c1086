// The master data copied into a sibling installation's hand-over folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "exchange/ledger/ledger_fixture.h"
#include "exchange/ledger/sibling_refresh.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using rt::Value;

class SiblingRefresh : public LedgerTest {
 protected:
  // The data directory is a folder of its own, so that "..\MSATAD" lies inside the test's folder.
  void SetUp() override {
    LedgerTest::SetUp();
    base_ = root_;
    root_ = base_ + "/data";
    fs::create_directories(root_);
    rt::setTaskDataDir(root_);
  }
  void TearDown() override {
    table::workAreas().closeAll();
    root_ = base_;
    LedgerTest::TearDown();
  }

  void masters(bool withEan) {
    const auto a = catalogueFields("AGTOR");
    makeTable("AGTOR", "agtor", a, {"ASZAM"},
              {row(a, {{"ASZAM", Value("B2")}, {"ANEV", Value("Második")}}), row(a, {{"ASZAM", Value("A1")}, {"ANEV", Value("Első")}}),
               row(a, {{"*", Value()}, {"ASZAM", Value("X9")}, {"ANEV", Value("Törölt")}})});
    if (withEan) {
      const auto e = catalogueFields("EAN");
      makeTable("EAN", "ean", e, {"ARUKOD"}, {row(e, {{"ARUKOD", Value("A1")}, {"EANKOD", Value(599123456789.0, 0)}})});
    }
    const auto r = catalogueFields("RAKTAR");
    makeTable("RAKTAR", "raktar", r, {"Str(RAKSZAM,3)+RASZAM"}, {row(r, {{"RAKSZAM", Value(1)}, {"RASZAM", Value("A1")}})});
    const auto p = catalogueFields("PARTNER");
    makeTable("PARTNER", "partner", p, {"PSZAM"},
              {row(p, {{"PSZAM", Value(7)}, {"PNEV", Value("Vevő Kft")}, {"PMEGJ", Value("Megjegyzés a memóban")}})});
  }

  std::vector<std::string> copied(const std::string& dir, const std::string& file, int field = 1) {
    return records(dir + "/" + file + ".DBF", field);
  }
  static std::vector<std::string> leftovers(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n != "AGTOR.DBF" && n != "EAN.DBF" && n != "RAKTAR.DBF" && n != "PARTNER.DBF" && n != "PARTNER.DBT") out.push_back(n);
    }
    return out;
  }

  std::string base_;
};

TEST_F(SiblingRefresh, BesideTheDataDirectoryWithALogLineEach) {
  masters(true);
  const std::string out = base_ + "/MSATAD";
  fs::create_directories(out);
  std::ofstream(out + "/AGTOR.DBF", std::ios::binary) << "an older copy";
  std::string log;
  EXPECT_TRUE(ledger::VOZPGFRISS([&](const std::string& line) { log += line; }));
  EXPECT_EQ(log, "..\\MSATAD\\AGTOR OK\r\n..\\MSATAD\\EAN OK\r\n..\\MSATAD\\RAKTAR OK\r\n..\\MSATAD\\PARTNER OK\r\n");
  EXPECT_EQ(copied(out, "AGTOR"), (std::vector<std::string>{"A1", "B2"}));  // index order, no deleted record
  EXPECT_EQ(copied(out, "EAN", 2), (std::vector<std::string>{"599123456789"}));
  EXPECT_EQ(copied(out, "RAKTAR", 2), (std::vector<std::string>{"A1"}));
  EXPECT_EQ(copied(out, "PARTNER", 2), (std::vector<std::string>{"Vevő Kft"}));
  {
    table::OpenSpec spec = openSpec(out + "/PARTNER.DBF", "PEEK");
    spec.readOnly = true;
    const int n = table::workAreas().use(spec, 0);
    ASSERT_NE(n, 0);
    table::workAreas().area(n)->goTop();
    EXPECT_EQ(table::workAreas().area(n)->fieldGet("PMEGJ").stringOr(""), "Megjegyzés a memóban");
    table::workAreas().close(n);
  }
  EXPECT_TRUE(leftovers(out).empty()) << ::testing::PrintToString(leftovers(out));
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(fs::exists(root_ + "/MSATAD"));
}

TEST_F(SiblingRefresh, IntoTheSubfolderOfASiblingThatLivesBelow) {
  masters(true);
  write("KVAB/SZALLFEJ.DBF", "");
  fs::create_directories(root_ + "/MSATAD");
  EXPECT_TRUE(ledger::VOZPGFRISS());
  EXPECT_EQ(notices, (std::vector<std::string>{"AGTOR másolása folyik", "EAN másolása folyik", "RAKTAR másolása folyik",
                                               "PARTNER másolása folyik"}));
  EXPECT_EQ(closed, 4);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "A törzsadatok átadása kész (MSATAD\\).");
  EXPECT_EQ(copied(root_ + "/MSATAD", "AGTOR"), (std::vector<std::string>{"A1", "B2"}));
  EXPECT_FALSE(fs::exists(base_ + "/MSATAD"));
  // The tables are closed afterwards.
  EXPECT_EQ(table::workAreas().areaOf("AGTOR"), 0);
}

TEST_F(SiblingRefresh, WithoutBarcodesOrWithoutTheFolder) {
  masters(false);
  std::string log;
  EXPECT_FALSE(ledger::VOZPGFRISS([&](const std::string& line) { log += line; }));
  EXPECT_NE(log.find("MSATAD"), std::string::npos) << log;  // no folder: said, nothing written

  fs::create_directories(base_ + "/MSATAD");
  log.clear();
  EXPECT_TRUE(ledger::VOZPGFRISS([&](const std::string& line) { log += line; }));
  EXPECT_NE(log.find("EAN"), std::string::npos);
  EXPECT_NE(log.find("..\\MSATAD\\PARTNER OK"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(base_ + "/MSATAD/EAN.DBF"));
  ledger::VOZPGFRISS();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find("EAN"), std::string::npos);
}

TEST_F(SiblingRefresh, ALinkPlantedInTheFolderIsReplacedNotFollowed) {
  masters(true);
  const std::string out = base_ + "/MSATAD";
  fs::create_directories(out);
  std::ofstream(base_ + "/precious.txt", std::ios::binary) << "keep";
  fs::create_symlink(base_ + "/precious.txt", out + "/AGTOR.DBF");
  EXPECT_TRUE(ledger::VOZPGFRISS([](const std::string&) {}));
  EXPECT_FALSE(fs::is_symlink(out + "/AGTOR.DBF"));
  EXPECT_EQ(copied(out, "AGTOR"), (std::vector<std::string>{"A1", "B2"}));
  std::ifstream in(base_ + "/precious.txt");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");
}

TEST_F(SiblingRefresh, ByNameTheLogMustBeATextFileOpenForWriting) {
  masters(true);
  fs::create_directories(base_ + "/MSATAD");
  const std::string logPath = base_ + "/FRISS.TXT";
  const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  rt::callFunction("VOZPGFRISS", {Value(fd)});
  ::close(fd);
  std::ifstream in(logPath, std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(log, "..\\MSATAD\\AGTOR OK\r\n..\\MSATAD\\EAN OK\r\n..\\MSATAD\\RAKTAR OK\r\n..\\MSATAD\\PARTNER OK\r\n");
  EXPECT_TRUE(boxes.empty());

  // A handle of anything else (here a table, read only) writes nothing and is said.
  const std::string table = root_ + "/AGTOR.DBF";
  const auto before = fs::file_size(table);
  const int other = ::open(table.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  rt::callFunction("VOZPGFRISS", {Value(other)});
  ::close(other);
  EXPECT_EQ(fs::file_size(table), before);
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace vab::testing
