// The earlier-day guard of cash vouchers, the cash-voucher setting, the marker-file settings, the
// completion-date guards and the error handler of an evaluated closing text.
#include <filesystem>
#include <fstream>

#include "finledger_fixture.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/task.h"

namespace vab::finance::finledger_test {
namespace {

class FinledgerGuards : public FinledgerTest {
 protected:
  void SetUp() override {
    FinledgerTest::SetUp();
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      menuStart = static_cast<int>(a[4].numberOr(0));
      menuTitle = a[3].stringOr("");
      return Value(menuChoice);
    });
    rt::registerFunction("PARSAV", [this](rt::Args) { return ++saves, Value(); });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { return ++closes, Value(); });
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(root_ + "/" + name, std::ios::binary) << text; }
  bool exists(const std::string& name) { return std::filesystem::exists(root_ + "/" + name); }
  static rt::Date daysAgo(int n) { return rt::addDays(rt::clock::today(), -n); }
  // The error logs written so far in the work directory.
  static int logs() {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(rt::workDir(), ec))
      if (e.path().filename().string().starts_with("XP")) ++n;
    return n;
  }

  int menuChoice = 0, menuStart = 0, saves = 0, closes = 0, lastKey = 13;
  std::string menuTitle;
};

TEST_F(FinledgerGuards, EarlierDayVouchers) {
  const std::string refused = "Korábban rögzített bizonylat, nem módosítható !";
  const std::string modify = "Korábban rögzített bizonylat, valóban módosítani kívánja ?";
  const std::string erase = "Korábban rögzített bizonylat, valóban törölni kívánja ?";
  struct Case {
    int mode;
    Value date;
    int level;
    const char* firm;
    const char* answer;
    bool refuse;
    std::string box;
  };
  const Case cases[] = {
      {2, Value(rt::clock::today()), 5, "DEMO", "", false, ""},
      {2, Value(daysAgo(1)), 5, "DEMO", "I", true, refused},
      {3, Value(daysAgo(1)), 5, "DEMO", "I", true, refused},
      {2, Value(daysAgo(1)), 9, "DEMO", "I", false, modify},
      {3, Value(daysAgo(1)), 9, "DEMO", "N", true, erase},
      {3, Value(daysAgo(1)), 9, "DEMO", "", true, erase},
      {2, Value(daysAgo(1)), 5, "DEMIGU KFT", "J", false, modify},
      {2, Value(daysAgo(1)), 5, "A DEMIGU", "J", true, refused},
      {1, Value(daysAgo(30)), 5, "DEMO", "", false, ""},
      {2, Value(rt::Date()), 5, "DEMO", "", false, ""},
      {2, Value("2020.01.01"), 5, "DEMO", "", false, ""},
  };
  for (const Case& c : cases) {
    boxes.clear();
    answers = {c.answer};
    rt::publics::set("nIllKulcs", Value(c.level));
    rt::publics::set("FelhNev", Value(c.firm));
    EXPECT_EQ(RDATELL(c.mode, c.date), c.refuse) << c.mode << " " << c.level << " " << c.firm;
    EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.firm;
    if (!boxes.empty()) {
      EXPECT_EQ(letters.back(), c.box == refused ? "" : "IN");
    }
  }
  // In the other languages; by name as the voucher form calls it.
  rt::publics::set("nIllKulcs", Value(5));
  rt::publics::set("FelhNev", Value("DEMO"));
  rt::publics::set("R_Nyelv", Value(2));
  EXPECT_TRUE(rt::callFunction("RDATELL", {Value(2), Value(daysAgo(1))}).logicalOr(false));
  EXPECT_EQ(boxes.back(), "Früheres Schein, unmodifizierbar !");
  rt::publics::set("R_Nyelv", Value(3));
  rt::publics::set("nIllKulcs", Value(9));
  answers = {"Y"};
  EXPECT_FALSE(RDATELL(3, Value(daysAgo(1))));
  EXPECT_EQ(boxes.back(), "Previous voucher, really delete ?");
  // Without a level from the log-in the change is refused, not asked.
  rt::publics::release("nIllKulcs");
  answers = {"Y"};
  EXPECT_TRUE(RDATELL(2, Value(daysAgo(1))));
  EXPECT_EQ(boxes.back(), "Previous voucher, unchangeable !");
}

TEST_F(FinledgerGuards, EarlierDayVouchersOfTheFunctionInstallation) {
  rt::registerFunction("FUNKCIO", [](rt::Args) { return Value(true); });
  EXPECT_FALSE(RDATELL(2, Value(daysAgo(3))));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(RDATELL(2, Value(daysAgo(4))));
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(FinledgerGuards, CashVoucherSetting) {
  rt::publics::release("SMPBizKell");
  // No value yet, no marker: choice 2 offered; Escape sets false.
  SZPBVAL();
  EXPECT_EQ(menuStart, 2);
  EXPECT_EQ(menuTitle, "Válasszon !");
  EXPECT_EQ(rt::publics::get("SMPBizKell").logicalOr(true), false);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(closes, 1);
  // Escape when it holds false changes nothing.
  SZPBVAL();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(closes, 2);
  // Choice 1: true, saved, the marker written in the data directory; then offered first.
  menuChoice = 1;
  SZPBVAL();
  EXPECT_TRUE(rt::publics::get("SMPBizKell").logicalOr(false));
  EXPECT_EQ(saves, 2);
  ASSERT_TRUE(exists("SZPBKELL.TXT"));
  rt::publics::set("SMPBizKell", Value(false));
  menuChoice = 2;
  SZPBVAL();
  EXPECT_EQ(menuStart, 1);  // the marker makes choice 1 the preselected one
  EXPECT_FALSE(rt::publics::get("SMPBizKell").logicalOr(true));
  EXPECT_FALSE(exists("SZPBKELL.TXT"));
  EXPECT_EQ(closes, 4);
  // The start-up reaches it as an entry point.
  EXPECT_TRUE(rt::functionExists("SZPBVAL"));
}

TEST_F(FinledgerGuards, MarkerSettings) {
  struct Case {
    const char* content;
    int szlaselen;
  };
  const Case cases[] = {{"10", 0}, {"11", 11}, {"59", 59}, {"60", 0}, {"abc", 0}, {"", 0}, {"  25\r\n", 25}};
  for (const Case& c : cases) {
    ledger_detail::resetSettings();
    write("SZLASLEN.TXT", c.content);
    EXPECT_EQ(SZLASELLEN(), c.szlaselen) << c.content;
  }
  // Kept for the run: a changed file is seen at the next start only.
  write("SZLASLEN.TXT", "30");
  EXPECT_EQ(SZLASELLEN(), 25);
  // JCINDEX: the number, 0 without the file; binary content gives 0 and one quiet log line.
  ledger_detail::resetSettings();
  EXPECT_EQ(JCINDEX(), 0);
  ledger_detail::resetSettings();
  write("JCINDEX.TXT", "3");
  EXPECT_EQ(JCINDEX(), 3);
  ledger_detail::resetSettings();
  const int before = logs();
  write("JCINDEX.TXT", std::string("\x01\x02\x00\xff", 4));
  EXPECT_EQ(JCINDEX(), 0);
  EXPECT_EQ(logs(), before + 1);
  // KOMPKONT: the marker, kept.
  EXPECT_FALSE(KOMPKONT());
  write("KOMPKONT.TXT", "");
  EXPECT_FALSE(KOMPKONT());
  ledger_detail::resetSettings();
  EXPECT_TRUE(KOMPKONT());
  // BMPELTOL: read on every call.
  EXPECT_EQ(BMPELTOL(), 0);
  write("BMPELTOL.TXT", "7");
  EXPECT_EQ(BMPELTOL(), 7);
  // LMUNKASZAM follows the variable.
  EXPECT_FALSE(LMUNKASZAM());
  rt::publics::set("lMunkaszam", Value(true));
  EXPECT_TRUE(LMUNKASZAM());
  // SZAFAKERD asks only with AFAKERD.TXT.
  EXPECT_FALSE(SZAFAKERD());
  EXPECT_TRUE(boxes.empty());
  write("AFAKERD.TXT", "");
  ledger_detail::resetSettings();
  answers = {"M", "A"};
  EXPECT_TRUE(SZAFAKERD());
  EXPECT_FALSE(SZAFAKERD());
  EXPECT_EQ(boxes.front(), "Áfás vagy áfa mentes számla ?");
  EXPECT_EQ(letters.front(), "AÁM");
  // The message window of the finance modules.
  rt::publics::set("MSGSZIN", Value("W+/R"));
  const Value w = MESSAGW();
  ASSERT_EQ(w.asArray()->items.size(), 8u);
  EXPECT_EQ(w.asArray()->at(2).numberOr(0), 10);
  EXPECT_EQ(w.asArray()->at(4).numberOr(0), 67);
  EXPECT_EQ(w.asArray()->at(5).stringOr(""), "W+/R");
}

TEST_F(FinledgerGuards, InvoiceIssuedLongAfterCompletion) {
  ledger_detail::setMainThreadTest([] { return false; });
  rt::registerFunction("NLASTKEY", [this](rt::Args) { return Value(lastKey); });
  struct Case {
    rt::Date done, issued;
    int key;
    const char* answer;
    bool ok;
    bool asked;
  };
  const Case cases[] = {
      {rt::Date::fromYmd(2008, 1, 2), rt::Date::fromYmd(2008, 1, 17), 13, "", true, false},
      {rt::Date::fromYmd(2008, 1, 2), rt::Date::fromYmd(2008, 1, 18), 13, "I", true, true},
      {rt::Date::fromYmd(2008, 1, 2), rt::Date::fromYmd(2008, 1, 18), 13, "N", false, true},
      {rt::Date::fromYmd(2007, 12, 1), rt::Date::fromYmd(2008, 1, 31), 13, "", true, false},
      {rt::Date::fromYmd(2008, 1, 2), rt::Date::fromYmd(2008, 1, 18), 3, "", true, false},
      {rt::Date::fromYmd(2008, 2, 1), rt::Date::fromYmd(2008, 1, 1), 13, "", true, false},
  };
  for (const Case& c : cases) {
    boxes.clear();
    answers = {c.answer};
    lastKey = c.key;
    rt::publics::set("aGet", Value::array({Value(1), Value(c.done), Value(c.issued)}));
    EXPECT_EQ(SZDELTERELL(), c.ok) << c.done.dtos() << " " << c.issued.dtos();
    EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u) << c.done.dtos() << " " << c.issued.dtos();
  }
  // In the main thread nothing is asked.
  ledger_detail::setMainThreadTest([] { return true; });
  lastKey = 13;
  answers = {"N"};
  rt::publics::set("aGet", Value::array({Value(1), Value(rt::Date::fromYmd(2008, 1, 2)), Value(rt::Date::fromYmd(2008, 3, 1))}));
  EXPECT_TRUE(SZDELTERELL());
  rt::publics::release("aGet");
}

TEST_F(FinledgerGuards, CompletionDateVariant) {
  table("szlafej", "SZLAFEJ", {{"VRENDSZAM", 'C', 15, 0}, {"SZMEGJ", 'C', 60, 0}},
        {{Value(".123"), Value("")}, {Value("R-1"), Value("Teljesítés: szállító(k) szerint")}, {Value("R-2"), Value("")}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(1);
  EXPECT_TRUE(PRMODTELJDAT());
  w->goTo(2);
  EXPECT_FALSE(PRMODTELJDAT());  // the note counts only with the variant on
  EXPECT_FALSE(MODTELJDATKELL());
  // A firm name of the function installation: recomputed after the switch of firm names.
  bool funkcio = false;
  rt::registerFunction("FUNKCIO", [&funkcio](rt::Args) { return Value(funkcio); });
  funkcio = true;
  EXPECT_FALSE(MODTELJDATKELL());  // same firm name: the kept answer
  rt::publics::set("FelhNev", Value("MASIK KFT."));
  EXPECT_TRUE(MODTELJDATKELL());
  funkcio = false;
  EXPECT_TRUE(PRMODTELJDAT());  // row 2's note, the variant on
  w->goTo(3);
  EXPECT_FALSE(PRMODTELJDAT());
  rt::publics::set("FelhNev", Value("GATOPAZ BT."));
  write("MODTLJDT.TXT", "");
  EXPECT_TRUE(PRMODTELJDAT());  // recomputed: the marker; the firm code
}

TEST_F(FinledgerGuards, EvaluatedTextUnderTheHandler) {
  write("x", "keep me");
  // The caller's own handler, which must see none of these errors and be back afterwards.
  int callerSaw = 0;
  const Value callers(rt::errorHandlerBlock([&callerSaw](rt::ErrorInfo&) { return ++callerSaw, Value(false); }));
  const Value before = rt::setErrorBlock(callers);
  const int logsBefore = logs();
  EXPECT_EQ(evaluateGuarded("FERASE('x')"), "");
  EXPECT_TRUE(exists("x"));
  EXPECT_EQ(logs(), logsBefore + 1);
  // A runtime error inside an allowed text: empty as well, one more log line.
  EXPECT_EQ(evaluateGuarded("SUBSTR('abc', 1, 2) + 1"), "");
  EXPECT_EQ(logs(), logsBefore + 2);
  // A good text gives its value; the caller's handler is back.
  EXPECT_EQ(evaluateGuarded("'Köszönjük: ' + UPPER('vásárlását')"), "Köszönjük: VÁSÁRLÁSÁT");
  EXPECT_EQ(logs(), logsBefore + 2);
  EXPECT_EQ(rt::currentTask().errorBlock.asBlock(), callers.asBlock());
  EXPECT_EQ(callerSaw, 0);
  rt::setErrorBlock(before);
  EXPECT_TRUE(rt::functionExists("MAKRERR"));
}

}  // namespace
}  // namespace vab::finance::finledger_test
