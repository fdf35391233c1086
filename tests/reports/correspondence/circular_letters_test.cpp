// Circular letters: which templates are offered and in which order, their subject lines, the
// name and address the templates read, one letter a partner (or the current one only), reached
// from the partner browse's F7.
#include <gtest/gtest.h>

#include "correspondence_fixture.h"
#include "master/partners/partner_browse.h"
#include "platform/rt/types.h"
#include "reports/correspondence/circular_letters.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using namespace correspondence;

class CorrLetters : public CorrespondenceTest {
 protected:
  struct Letter {
    std::string templ, name, rest, city;
    bool formFeed, newPage;
  };
  void SetUp() override {
    CorrespondenceTest::SetUp();
    rt::registerFunction("MEMKIIR", [this](rt::Args a) {
      const Value addr = util::varValue("aCegCim");
      letters.push_back({a[1].stringOr(""), util::varValue("cCegNev").stringOr("?"), util::varValue("cCegNevF").stringOr("?"),
                         addr.isArray() && addr.asArray()->size() >= 1 ? addr.asArray()->at(1).stringOr("") : "?",
                         a[3].logicalOr(false), !rt::isEmpty(a[5]) && a[5].logicalOr(true)});
      return Value();
    });
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      boxItems.clear();
      boxHints.clear();
      for (const Value& i : a[1].asArray()->items) boxItems.push_back(i.asArray()->at(1).stringOr(""));
      for (const Value& h : a[2].asArray()->items) boxHints.push_back(h.stringOr(""));
      return Value(boxChoice);
    });
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      progress.push_back(a[1].isString() ? a[1].asString() : "n");
      return Value(false);
    });
  }
  std::vector<Letter> letters;
  std::vector<std::string> boxItems, boxHints, progress;
  int boxChoice = 1;
};

TEST(CorrLetterTemplates, OfferedInTheOrderOfTheirNumber) {
  EXPECT_EQ(circularTemplates({"KORLEV10.TXT", "KORLEVX.TXT", "KORLEV2.TXT", "KORLEVEL.TXT", "KORLEV0.TXT", "korlev3.txt",
                               "LEVEL.TXT", "KORLEV2.BAK"}),
            (std::vector<std::string>{"KORLEVEL.TXT", "KORLEV2.TXT", "korlev3.txt", "KORLEV10.TXT"}));
}

TEST_F(CorrLetters, TheChoiceShowsEachTemplatesNumberAndSubject) {
  marker("KORLEVEL.TXT", "Tisztelt @cCegNev@ !\r\n\r\nTárgy: akció\r\n");
  marker("KORLEV2.TXT", "\r\n  Első sor  \r\nMásodik");
  marker("KORLEV10.TXT", "");
  marker("KORLEVX.TXT", "Tárgy: nem ajánlott");
  marker("KORLEV3.TXT", "Sor\r\nT\xa0rgy: k\xa2" "d lap\r\n");  // an older template in the DOS code page
  partners(1);
  boxChoice = 3;
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const Value area(table::workAreas().current());
  KORLEVEL(area, area, Value(true));
  EXPECT_EQ(boxItems, (std::vector<std::string>{" 1 körlevél", " 2 körlevél", " 3 körlevél", " 4 körlevél"}));
  EXPECT_EQ(boxHints, (std::vector<std::string>{"KORLEVEL.TXT Tárgy: akció", "KORLEV2.TXT Első sor", "KORLEV3.TXT Tárgy: kód lap",
                                                "KORLEV10.TXT "}));
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].templ, "KORLEV3.TXT");
  // Esc in the box prints nothing.
  boxChoice = 0;
  KORLEVEL(area, area, Value(true));
  EXPECT_EQ(letters.size(), 1u);
}

TEST_F(CorrLetters, OneLetterAPartnerEachAfterTheFirstOnANewPage) {
  marker("KORLEVEL.TXT", "x");
  const std::string name55 = "Kereskedelmi es Szolgaltato Korlatolt Felelossegu Tarsa";
  ASSERT_EQ(name55.size(), 55u);
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value(name55)}, {"PCIM", Value("Vac|2600|U 1.||")}},
                   {{"PSZAM", Value(2)}, {"PNEV", Value("Beta")}, {"PCIM", Value("Gyor|9021|U 2.||")}},
                   {{"PSZAM", Value(3)}, {"PNEV", Value("Gamma")}, {"PCIM", Value("Pecs|7600|U 3.||")}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  table::WorkArea* wa = table::workAreas().currentArea();
  const Value area(table::workAreas().current());
  wa->goTo(2);
  KORLEVEL(area, area, Value(false));
  ASSERT_EQ(letters.size(), 3u);
  EXPECT_EQ(letters[0].name, "Kereskedelmi es Szolgaltato Korlatolt");
  EXPECT_EQ(letters[0].rest, "Felelossegu Tarsa");
  EXPECT_EQ(letters[1].name, "Beta");
  EXPECT_EQ(letters[1].rest, "");
  EXPECT_EQ(letters[2].city, "Pecs");
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(letters[i].formFeed);
    EXPECT_EQ(letters[i].newPage, i > 0) << i;
  }
  EXPECT_EQ(progress.front(), "E");
  EXPECT_EQ(progress.back(), "U");
  EXPECT_EQ(wa->recNo(), 2u) << "the list stays on its row";
  EXPECT_EQ(util::varValue("cCegNev").isNil(), true) << "the letter's variables end with the run";
}

TEST_F(CorrLetters, ThePartnerBrowsesF7WritesToThePartnerUnderTheCursor) {
  marker("KORLEVEL.TXT", "x");
  partners(3);
  rt::registerFunction("KODBROWSE", [](rt::Args) {
    table::workAreas().currentArea()->goTo(2);
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-6)}));
    return Value::array();
  });
  partners::PARTLST(Value(4));
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].name, "Partner 2");
  EXPECT_FALSE(letters[0].newPage);
  EXPECT_TRUE(progress.empty()) << "one letter: no progress window";
}

TEST_F(CorrLetters, WithoutTheMainTemplateOrTheFormDataNothingIsPrinted) {
  partners(1);
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const Value area(table::workAreas().current());
  KORLEVEL(area, area, Value(true));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Nincs KORLEVEL.TXT állomány !");
  marker("GKMGREND.TXT", "x");
  rt::PrivateScope scope;
  scope.declare("aGkSzamla", Value::array({Value(""), Value("x")}));
  GKADATIR();
  EXPECT_TRUE(letters.empty());
  EXPECT_EQ(printed(), "") << "no print job opened";
  scope.declare("aGkSzamla", Value::array({Value("1")}));
  GKADATIR();
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].templ, "GKMGREND.TXT");
}

}  // namespace
}  // namespace vab::testing
