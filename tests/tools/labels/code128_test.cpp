// Code 128 in code set B: the font string's check character at the bounds of its table, and the
// test page whose two symbols a scanner reads back.
#include <gtest/gtest.h>

#include "labels_fixture.h"
#include "platform/rt/codepage.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "tools/labels/labels.h"

namespace vab::testing {
namespace {

class Code128 : public LabelsTest {};

TEST_F(Code128, TheCheckCharacterFollowsTheFontsTable) {
  struct Case {
    const char* text;
    int check;
  } cases[] = {{"", 33}, {"Manatee", 62}, {"BB", 174}, {"J9", 125}, {"K9", 165}, {"AB", 173}};
  for (const auto& c : cases) {
    const std::string s = labels::CODE128B(c.text);
    EXPECT_EQ(s, rt::chr(209) + c.text + rt::chr(c.check) + rt::chr(224)) << c.text;
    EXPECT_EQ(rt::utf8Length(s), std::string(c.text).size() + 3);
  }
}

TEST_F(Code128, TheTestPageReadsBackInBothSizesAndKeepsTheSampleBytes) {
  labels::BARCODE128();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].direct.logicalOr(false)) << "printed at once without SZLAPROB.TXT";
  // The normal size at 550, the doubled one at 300.
  EXPECT_EQ(scanPage(jobs[0].doc, 0, root_ + "/a.png", 600, {540, 700}), std::vector<std::string>{"Manatee"});
  EXPECT_EQ(scanPage(jobs[0].doc, 0, root_ + "/b.png", 600, {290, 530}), std::vector<std::string>{"Manatee"});
  std::string bytes;
  ASSERT_TRUE(rt::readFile(root_ + "/proba1.txt", bytes));
  EXPECT_EQ(bytes, "\xD1Manatee>\xE0");

  fs::remove(root_ + "/proba1.txt");
  rt::publics::set("SMGrafic", Value(false));
  labels::BARCODE128();
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(fs::exists(root_ + "/proba1.txt"));
  EXPECT_EQ(said, std::vector<std::string>{"Címkenyomtatás csak grafikus módban lehetséges !"});
}

}  // namespace
}  // namespace vab::testing
