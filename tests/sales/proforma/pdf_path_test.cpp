// Where a pro-forma's PDF copy lies, for the writer of the copy and the e-mail that attaches it.
#include "sales/proforma/pdf_path.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vab::proforma {
namespace {

using rt::Value;

TEST(ProformaPdfPath, PrefixFollowsTheInstallationFolderInAnyCase) {
  struct Case {
    const char* dir;
    const char* prefix;
  };
  const Case cases[] = {
      {"/srv/Vab/adat", "../../"},   // one level below, other letter case
      {"/srv/VAB/", "../"},          // the folder itself, trailing separator ignored
      {"/srv/vab", "../"},
      {"C:\\VAB\\ADAT", "../../"},   // a stored Windows path
      {"/srv/firm/data", ""},        // elsewhere: inside the directory
  };
  for (const Case& c : cases) EXPECT_EQ(folderPrefix(c.dir, "vab"), c.prefix) << c.dir;
  EXPECT_EQ(folderPrefix("/srv/vab/adat", ""), "");
}

TEST(ProformaPdfPath, NameAndWholePath) {
  EXPECT_EQ(pdfFileName(Value("R-17"), Value(57LL)), "ER-17_57.pdf");
  EXPECT_EQ(pdfFileName(Value("R-17"), Value(57.0, 0)), "ER-17_57.pdf");
  unsetenv("VAB_INSTALL_FOLDER");
  EXPECT_EQ(pdfPath(Value("R-17"), Value(57LL), "/srv/VAB/DATA/"), "/srv/ESZLAPDF/ER-17_57.pdf");
  EXPECT_EQ(pdfPath(Value("R-17"), Value(57LL), "/srv/firm"), "/srv/firm/ESZLAPDF/ER-17_57.pdf");
  setenv("VAB_INSTALL_FOLDER", "Keres", 1);
  EXPECT_EQ(pdfPath(Value("8"), Value(3LL), "/opt/keres/x"), "/opt/ESZLAPDF/E8_3.pdf");
  unsetenv("VAB_INSTALL_FOLDER");
}

}  // namespace
}  // namespace vab::proforma
