// Letter PDF names: only letters, digits, "_" and "-" stay; a file already there is kept and the
// next letter takes the next free name, also when two stations ask at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/files.h"
#include "reports/correspondence/letter_pdf.h"

namespace vab::reports {
namespace {

namespace fs = std::filesystem;

class LetterPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vab-letterpdf-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "DATA");
    rt::setTaskDataDir((dir_ / "DATA").string());
  }
  void TearDown() override {
    rt::setTaskDataDir("");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(LetterPdfTest, NamesKeepOnlySafeCharactersAndNeverReplaceAFile) {
  for (auto [stem, name] : std::vector<std::pair<std::string, std::string>>{
           {"K_Kovács Kft. 2019/03", "K_KovácsKft201903"},
           {"../../etc/passwd", "etcpasswd"},
           {"--help", "help"},
           {"a;rm -rf $(x)", "arm-rfx"},
           {"./\\", "level"},
       })
    EXPECT_EQ(letterPdfStem(stem), name) << stem;
  // The installation's folder above the data directory, through the path layer.
  const std::string folder = letterPdfFolder("..\\OLMU\\PDFDIR\\");
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::equivalent(folder, dir_ / "OLMU" / "PDFDIR"));
  std::ofstream(fs::path(folder) / "K_Kovacs.pdf") << "first";
  const std::string second = letterPdfPath(folder, "K_Kovacs");
  const std::string third = letterPdfPath(folder, "K_Kovacs");
  EXPECT_EQ(fs::path(second).filename(), "K_Kovacs_2.pdf");
  EXPECT_EQ(fs::path(third).filename(), "K_Kovacs_3.pdf");
  std::string kept;
  ASSERT_TRUE(rt::readFile((fs::path(folder) / "K_Kovacs.pdf").string(), kept));
  EXPECT_EQ(kept, "first");
  // Two processes asking at once get two names.
  const pid_t child = ::fork();
  if (child == 0) {
    for (int i = 0; i < 20; ++i) letterPdfPath(folder, "K_Egyutt");
    ::_exit(0);
  }
  for (int i = 0; i < 20; ++i) letterPdfPath(folder, "K_Egyutt");
  int status = 0;
  ::waitpid(child, &status, 0);
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().starts_with("K_Egyutt")) names.insert(e.path().filename().string());
  EXPECT_EQ(names.size(), 40u);
  // A folder that cannot be made gives no name.
  std::ofstream(dir_ / "DATA" / "FILE") << "x";
  EXPECT_EQ(letterPdfFolder("FILE/SUB"), "");
}

}  // namespace
}  // namespace vab::reports
