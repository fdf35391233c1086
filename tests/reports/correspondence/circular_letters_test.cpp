// Circular letters: which templates are offered and in which order, their subject lines, the
// name and address the templates read, one letter a partner (or the current one only), reached
// from the partner browse's F7.
#include <gtest/gtest.h>

#include "correspondence_fixture.h"
#include "master/partners/partner_browse.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/types.h"
#include "reports/correspondence/letter_template.h"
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

// Two windows at once, one writing letters whose template sets its own date format: the format
// holds for the letters only, in their window; afterwards that window shows and reads dates as
// before and its output is back on the screen, also when a runtime error ended the letters. The
// other window's dates are its own all along.
TEST_F(CorrLetters, ATemplatesDateFormatEndsWithItsLettersInTheirOwnWindow) {
  const char* templ = "@RDF('mm/dd/yy')@@DTOC(STOD('20190301'))@";
  marker("KORLEVEL.TXT", templ);
  marker("GKMGREND.TXT", templ);
  partners(2);
  const rt::Date first = rt::Date::fromYmd(2019, 3, 1);
  int step = 0;
  bool fail = false;
  std::string inLetter;
  auto awaitStep = [&step](int n) {
    for (int i = 0; step < n && i < 20000; ++i) gui::sleep(1);
    EXPECT_GE(step, n);
  };
  // The letter as printed, then its clerk's wait (a preview) while the other window works.
  rt::registerFunction("MEMKIIR", [&](rt::Args a) {
    reports::MEMKIIR(a[1], a[2], a[3], a[4], a[5]);
    inLetter = rt::dtoc(first);
    if (step == 0) {
      step = 1;
      awaitStep(2);
    }
    if (fail) throw rt::RuntimeError(rt::makeError(rt::EG_ARG, "MEMKIIR", "Argument error"));
    return Value();
  });
  struct Case {
    const char* what;
    bool circular;  // KORLEVEL, else GKADATIR
    bool fail;
  } cases[] = {{"letters", true, false}, {"letters ended by an error", true, true},
               {"form", false, false}, {"form ended by an error", false, true}};
  for (const Case& c : cases) {
    step = 0;
    fail = c.fail;
    inLetter.clear();
    std::string after, otherDuring, device, error;
    rt::Date typed;
    bool century = false;
    int areaBefore = -1, areaAfter = -2;
    auto writer = gui::test::startThread([&] {
      print::PrinterDevice::setPrintFile(out_);  // the window's own printer, as the fixture's
      rt::PrivateScope vars;
      vars.declare("aGkSzamla", Value::array({Value("1")}));
      ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
      const Value area(table::workAreas().current());
      areaBefore = table::workAreas().current();
      try {
        if (c.circular) KORLEVEL(area, area, Value(false));
        else GKADATIR();
      } catch (const rt::RuntimeError& e) {
        error = e.what();
      }
      after = rt::dtoc(first);
      typed = rt::ctod("2019.03.04");
      device = rt::currentTask().settings.device;
      century = rt::currentTask().settings.century;
      areaAfter = table::workAreas().current();
      table::workAreas().closeAll();
      print::PrinterDevice::close();
    });
    auto other = gui::test::startThread([&] {
      awaitStep(1);
      otherDuring = rt::dtoc(first);
      step = 2;
    });
    ASSERT_TRUE(gui::test::waitThreadEnd(*writer, 30000)) << c.what;
    ASSERT_TRUE(gui::test::waitThreadEnd(*other, 30000)) << c.what;
    EXPECT_EQ(inLetter, "03/01/19") << c.what;
    EXPECT_EQ(otherDuring, "2019.03.01") << c.what;
    EXPECT_EQ(after, "2019.03.01") << c.what;
    EXPECT_EQ(typed, rt::Date::fromYmd(2019, 3, 4)) << c.what << ": a date typed afterwards is read year first";
    EXPECT_EQ(device, "SCREEN") << c.what;
    EXPECT_TRUE(century) << c.what;
    EXPECT_EQ(areaAfter, areaBefore) << c.what;
    EXPECT_EQ(!error.empty(), c.fail) << c.what << " " << error;
    printed();
  }
}

}  // namespace
}  // namespace vab::testing
