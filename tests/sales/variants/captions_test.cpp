#include "sales/variants/captions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

class CaptionsTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("captions");
    openDataDir();
  }
  void TearDown() override { closeDataDir(); }
};

TEST_F(CaptionsTest, CaptionsByNumberAndLanguage) {
  const struct {
    int caption, language;
    const char* firm;
    const char* text;
  } cases[] = {
      {2, 3, "", "I N V O I C E"},     {2, 2, "", " RECHNUNG "},   {9, 2, "", "Total :"},
      {9, 3, "", "Total :"},           {4, 3, "", "The Consignee"}, {4, 3, "Vab-S Kft", "Customer"},
      {4, 3, "ZAVOBU MED", "Customer"}, {4, 2, "VAB-S", "Käufer"},   {4, 1, "VAB-S", "Vevő"},
      {3, 3, "VAB-S", "Supplier"},     {22, 1, "", "Ügyintézőjük : "}, {1, 4, "", ".page"},
      {0, 1, "", ""},                  {23, 2, "", ""},
  };
  for (const auto& c : cases) {
    rt::publics::set("FelhNev", c.firm);
    EXPECT_EQ(sales::IDSTR(c.caption, c.language), c.text) << c.caption << "/" << c.language << " " << c.firm;
  }
  EXPECT_EQ(rt::callFunction("IDSTR", {Value(19), Value(2)}).stringOr(""), "Gutschrift");
}

TEST_F(CaptionsTest, LanguageIndexOfADocumentCode) {
  const struct {
    const char* code;
    int index;
  } cases[] = {{"", 1}, {"M", 1}, {"X", 1}, {"N", 2}, {"A", 3}, {"O", 4}};
  for (const auto& c : cases) EXPECT_EQ(sales::NYELVPOS(c.code), c.index) << c.code;
}

TEST_F(CaptionsTest, RussianCaptionWithoutItsTableIsEmpty) {
  EXPECT_EQ(sales::OROSZSZOV(1), "");
  EXPECT_EQ(rt::callFunction("OROSZSZOV", {Value(3)}).stringOr("x"), "");
}

TEST_F(CaptionsTest, NameOfACodeInTheDocumentLanguage) {
  seedTable("meegys", std::vector<Fields>{{{"KOD", Value("DB")}, {"NEV", Value("darab")}, {"NEVN", Value("Stück")}}});
  seedTable("fizmod", std::vector<Fields>{{{"FIKOD", Value("K")}, {"FINEV", Value("  készpénz ")}, {"FINEVA", Value("Cash")}},
                                          {{"FIKOD", Value("A")}, {"FINEV", Value("átutalás")}}});
  const Value units = rt::publics::get("meegys"), modes = rt::publics::get("fizmod");
  const struct {  // codes as stored, in their field's width
    Value table, language;
    const char* code;
    const char* name;
  } cases[] = {
      {units, Value("N"), "DB ", "Stück"}, {units, Value(2), "DB ", "Stück"},   {units, Value("A"), "DB ", "DB"},
      {units, Value("M"), "DB ", "DB"},    {units, Value(""), "DB ", "darab"},  {modes, Value(3), "K ", "Cash"},
      {modes, Value("A"), "K ", "Cash"},   {modes, Value("N"), "K ", "készpénz"}, {modes, Value("A"), "A ", "átutalás"},
      {modes, Value(1), "K ", "készpénz"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sales::IDKODNEV(c.table, c.language, Value(c.code)), c.name)
        << c.code << " " << c.language.stringOr(std::to_string(c.language.numberOr(0)));
}

}  // namespace
}  // namespace vab::testing
