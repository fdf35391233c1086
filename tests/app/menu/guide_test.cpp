// The user's guide follows the menu plan: every submenu and item the program puts into an empty
// menu table has its line in docs/guide.md, under its caption in quotes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu/menutable.h"
#include "test_paths.h"

namespace vab {
namespace {

TEST(UsersGuide, NamesEveryRowOfTheMenuPlan) {
  std::ifstream in(std::string(VAB_TEST_SOURCE_DIR) + "/../docs/guide.md");
  ASSERT_TRUE(in) << "docs/guide.md";
  std::stringstream text;
  text << in.rdbuf();
  const std::string guide = text.str();
  const std::vector<std::string> captions = menugen_detail::planCaptions();
  ASSERT_GT(captions.size(), 100u);
  std::vector<std::string> missing;
  for (const std::string& c : captions)
    if (guide.find("\"" + c + "\"") == std::string::npos) missing.push_back(c);
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace
}  // namespace vab
