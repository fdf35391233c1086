// The invoice print settings chosen in one-question windows: what each offers and marks, what an
// answer stores and saves, and that Esc changes nothing.
#include "sales/helpers/print_type.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "box_menu_recorder.h"
#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "sales/helpers/order_switches.h"

namespace vab::sales::print_type_test {

using rt::Value;

class PrintType : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    order_switches_detail::reset();
    rt::publics::set("P_ASZAM_", Value("9999999999"));
    rt::publics::set("SMSzNyTip", Value(1));
    rt::publics::set("SMPtarGep", Value(false));
    vab::testing::recordBoxMenu(
        [this](const vab::testing::BoxMenuCall& c) {
          entries = c.entries;
          helps = c.helps;
          title = c.title;
          start = c.start;
          left = c.left;
          right = c.right;
          last = c.last;
        },
        [this] { return answer; });
    rt::registerFunction("PARSAV", [this](rt::Args) {
      ++saved;
      return Value();
    });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) {
      ++closed;
      return Value();
    });
  }
  void TearDown() override {
    order_switches_detail::reset();
    HelpersTest::TearDown();
  }
  void modeFile(const char* text) {
    if (text) std::ofstream(root_ + "/TETELAFA.TXT", std::ios::binary) << text;
    else std::filesystem::remove(root_ + "/TETELAFA.TXT");
  }
  std::string modeFileText() {
    std::ifstream in(root_ + "/TETELAFA.TXT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : std::string("<none>");
  }
  static Value setting(const char* name) {
    Value v;
    rt::findVar(name, v);
    return v;
  }

  int answer = 0, start = 0, saved = 0, closed = 0;
  double left = 0, right = 0, last = 0;
  std::vector<std::string> entries, helps;
  std::string title;
};

TEST_F(PrintType, PrintTypeOffersTheThirdLayoutOnlyForShortArticleCodes) {
  SZNYTVAL();
  EXPECT_EQ(entries, (std::vector<std::string>{"Nyomtatás üres lapra I.", "Nyomtatás üres lapra II.",
                                               "Nyomtatás nyomtatványra I.", "Nyomtatás nyomtatványra II."}));
  EXPECT_EQ(helps[0], "A tétel ÁFA és bruttó értékek 2 sorban");
  EXPECT_EQ(helps[3], "A tétel ÁFA és bruttó értékek 1 sorban");
  EXPECT_EQ(title, "Válasszon !");
  EXPECT_EQ(left, 20);
  EXPECT_EQ(right, 60);
  EXPECT_EQ(last, 2);
  rt::publics::set("P_ASZAM_", Value("999999"));
  SZNYTVAL();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[4], "Nyomtatás üres lapra III.");
  EXPECT_EQ(helps[4], "A tétel ÁFA és bruttó értékek 1 sorban, egységár Áfa rovattal");
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(saved, 0);  // escaped both times
}

TEST_F(PrintType, TheStoredCombinationIsMarked) {
  rt::publics::set("P_ASZAM_", Value("999999"));
  const struct {
    int type;
    const char* file;
    int marked;
  } cases[] = {
      {1, nullptr, 1}, {1, "2", 2}, {2, "1", 3}, {2, "2", 4},
      {1, "9", 5},     // mode 3 on blank paper: the third layout that stores it
      {1, "abc", 1},   // not a number: mode 1
  };
  for (const auto& c : cases) {
    rt::publics::set("SMSzNyTip", Value(c.type));
    modeFile(c.file);
    SZNYTVAL();
    EXPECT_EQ(start, c.marked) << c.type << " " << (c.file ? c.file : "-");
  }
  rt::publics::set("P_ASZAM_", Value("9999999"));
  rt::publics::set("SMSzNyTip", Value(1));
  modeFile("3");
  SZNYTVAL();
  EXPECT_GE(start, 1);
  EXPECT_LE(start, 4);
}

TEST_F(PrintType, AnAnswerStoresTheTypeAndTheModeAtOnce) {
  rt::publics::set("P_ASZAM_", Value("999999"));
  modeFile("1");
  int mode = 0;
  TETELAFA(mode);
  ASSERT_EQ(mode, 1);
  const struct {
    int answer;
    const char* file;
    int type;
  } cases[] = {{4, "2", 2}, {5, "3", 1}, {3, "1", 2}, {2, "2", 1}, {1, "1", 1}};
  int saves = 0;
  for (const auto& c : cases) {
    answer = c.answer;
    rt::callFunction("SZNYTVAL");
    EXPECT_EQ(modeFileText(), c.file) << c.answer;
    EXPECT_EQ(setting("SMSzNyTip").numberOr(0), c.type) << c.answer;
    EXPECT_EQ(saved, ++saves);
    TETELAFA(mode);  // printing sees the new mode at once
    EXPECT_EQ(std::to_string(mode), c.file) << c.answer;
  }
}

TEST_F(PrintType, EscapeChangesNothing) {
  modeFile("2");
  rt::publics::set("SMSzNyTip", Value(2));
  rt::publics::set("SMPLSzov", Value(true));
  rt::publics::set("SMPtarGep", Value(true));
  answer = 0;
  SZNYTVAL();
  SZPSZVAL();
  PTARGEPVAN();
  EXPECT_EQ(modeFileText(), "2");
  EXPECT_EQ(setting("SMSzNyTip").numberOr(0), 2);
  EXPECT_TRUE(setting("SMPLSzov").logicalOr(false));
  EXPECT_TRUE(setting("SMPtarGep").logicalOr(false));
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(closed, 3);
}

TEST_F(PrintType, CopyTextIsCreatedWhereTheSettingsLackIt) {
  ASSERT_FALSE(rt::varExists("SMPLSzov"));
  answer = 2;
  SZPSZVAL();
  EXPECT_EQ(entries, (std::vector<std::string>{"\"n. példány\" szöveg", "\"n. eredeti nyomtatás\" szöveg"}));
  EXPECT_EQ(helps, entries);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(right, 57);
  EXPECT_TRUE(setting("SMPLSzov").logicalOr(false));
  EXPECT_EQ(saved, 1);
  answer = 1;
  SZPSZVAL();
  EXPECT_EQ(start, 2);
  EXPECT_FALSE(setting("SMPLSzov").logicalOr(true));
}

TEST_F(PrintType, CashRegisterChoice) {
  answer = 2;
  rt::callFunction("PTARGEPVAN");
  EXPECT_EQ(entries, (std::vector<std::string>{"Pénztárgép nincs", "Pénztárgép van"}));
  EXPECT_EQ(helps, (std::vector<std::string>{"Pénztárgép nincs", "Pénztárgép csatlakozik a rendszerhez"}));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(left, 15);
  EXPECT_EQ(right, 55);
  EXPECT_TRUE(setting("SMPtarGep").logicalOr(false));
  answer = 1;
  PTARGEPVAN();
  EXPECT_EQ(start, 2);
  EXPECT_FALSE(setting("SMPtarGep").logicalOr(true));
  EXPECT_EQ(saved, 2);
  EXPECT_TRUE(rt::isEntryPoint("PTARGEPVAN") && rt::isEntryPoint("SZNYTVAL") && rt::isEntryPoint("SZPSZVAL"));
}

}  // namespace vab::sales::print_type_test
