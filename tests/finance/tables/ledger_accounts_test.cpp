// The account fields of the cash and bank forms: the well-formed rule, the general-ledger check
// with its choosers and partner accounts, the secondary chart, and the silent account tests.
#include <filesystem>
#include <fstream>

#include "finledger_fixture.h"
#include "other_workstation.h"
#include "platform/rt/dates.h"

namespace vab::finance::finledger_test {
namespace {

class FinledgerAccounts : public FinledgerTest {
 protected:
  void SetUp() override {
    FinledgerTest::SetUp();
    chart({{Value("311"), Value("Vevők"), Value(true), Value(3)},
           {Value("46"), Value("Adók"), Value(false), Value(0)},
           {Value("466"), Value("Előzetes áfa"), Value(true), Value(0)},
           {Value("4661"), Value("Előzetes áfa 27"), Value(true), Value(0)},
           {Value("52"), Value("Bérköltség"), Value(true), Value(0)},
           {Value("101"), Value("Immateriális"), Value(true), Value(0)},
           {Value("3111"), Value("Vevők belföld"), Value(true), Value(0)}});
    partners({{Value(1234), Value("Alfa Kft."), Value("311")}, {Value(77), Value("Béta Bt."), Value("")}});
  }
  void marker(const char* name) { std::ofstream(root_ + "/" + name) << "1"; }
};

TEST_F(FinledgerAccounts, WellFormedAccountNumbers) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {{"", true},     {"101", true},   {"311", true},  {"5", true},   {"9", true},   {"1", false},
                        {"10", false},  {"100", false},  {"1000", false}, {"0311", false}, {"31A", false}, {"3 11", false},
                        {"12.5", false}, {"-5", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(accountWellFormed(c.text), c.ok) << c.text;
    // The field check refuses a malformed number silently, whatever its arguments.
    if (!c.ok) {
      typed(c.text);
      EXPECT_FALSE(FSZELL(true, true, true, true)) << c.text;
      EXPECT_FALSE(FSZELL_M(false, true)) << c.text;
    }
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(codeChecks.empty());
  typed("101");
  EXPECT_TRUE(rt::callFunction("FSZELL", {Value(true), Value(false)}).logicalOr(false));
}

TEST_F(FinledgerAccounts, PostingModeAndUnchangedFields) {
  // An empty field: accepted outside posting mode, refused in it.
  typed("");
  EXPECT_TRUE(FSZELL(false, false));
  EXPECT_FALSE(FSZELL(true, false));
  EXPECT_EQ(codeChecks, (std::vector<std::string>{"KODELL empty", "KODELL required"}));
  // An account removed from the chart: refused with the message...
  typed("4999", false);
  EXPECT_FALSE(FSZELL(true, false));
  EXPECT_EQ(boxes.back(), "A megadott főkönyvi szám nem létezik !");
  // ...unless UTOKONT.TXT is there and the clerk did not change the field (forcing tests it).
  marker("UTOKONT.TXT");
  boxes.clear();
  EXPECT_TRUE(FSZELL(true, false));
  EXPECT_FALSE(FSZELL(true, false, false, true));
  field->changed = true;
  EXPECT_FALSE(FSZELL(true, false));
  EXPECT_EQ(boxes.size(), 2u);
  // The code check refusing refuses the field.
  typed("101");
  codeCheckAnswer = false;
  EXPECT_FALSE(FSZELL(false, false));
}

TEST_F(FinledgerAccounts, VozoveTakesItsAccountsWithoutLookUp) {
  rt::publics::set("FelhNev", Value("VOZOVE KFT"));
  for (const char* a : {"3119", "4541"}) {
    typed(a);
    EXPECT_TRUE(FSZELL(true, false)) << a;
  }
  EXPECT_TRUE(codeChecks.empty());
  typed("4611");
  EXPECT_FALSE(FSZELL(true, false));
  EXPECT_EQ(boxes.back(), "A megadott főkönyvi szám nem létezik !");
  // Still well-formed only.
  typed("31A");
  EXPECT_FALSE(FSZELL(true, false));
  rt::publics::set("FelhNev", Value("DEMO"));
  typed("3119");
  EXPECT_FALSE(FSZELL(true, false));
}

TEST_F(FinledgerAccounts, PartnerAccounts) {
  // 311 followed by an existing partner: accepted, its name beside the field.
  typed("3111234");
  EXPECT_TRUE(FSZELL(true, true, true));
  EXPECT_EQ(beside, (std::vector<std::string>{"Alfa Kft."}));
  // A partner that does not exist, or one written with a leading 0.
  typed("3119999");
  EXPECT_FALSE(FSZELL(true, true, true));
  EXPECT_EQ(boxes.back(), "9999 partnerszám nem létezik !");
  typed("3110123");
  EXPECT_FALSE(FSZELL(true, true, true));
  EXPECT_EQ(boxes.back(), "0123 partnerszám nem létezik !");
  // The bare 311: the partner chooser; leaving it keeps 311 and accepts.
  typed("311");
  EXPECT_TRUE(FSZELL(true, true, true));
  EXPECT_EQ(choosers, (std::vector<std::string>{"VEVOEDIT"}));
  EXPECT_TRUE(field->sets.empty());
  // Choosing partner 77 writes 31177; the form's table stays where it was.
  Value save;
  ASSERT_TRUE(DBSELECT(rt::publics::get("foksz"), Value(false), Value(2)));
  table::WorkArea* form = table::workAreas().currentArea();
  form->seek(Value(rt::padr("466", 9)));
  const uint32_t rec = form->recNo();
  const int area = table::workAreas().current();
  chosenPartner = 77;
  EXPECT_TRUE(FSZELL(true, true, true));
  EXPECT_EQ(field->sets, (std::vector<std::string>{"31177    "}));
  EXPECT_EQ(beside.back(), "Béta Bt.");
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(form->recNo(), rec);
  EXPECT_EQ(form->order(), 2);
}

TEST_F(FinledgerAccounts, PartnerAccountTooLongIsRefusedNotCut) {
  chart({{Value("3119999"), Value("Hosszú"), Value(true), Value(3)}});
  partners({{Value(1234), Value("Alfa Kft."), Value("")}});
  typed("3119999");
  chosenPartner = 1234;
  EXPECT_FALSE(FOLYO(field->value.stringOr(""), true));
  EXPECT_TRUE(field->sets.empty());
  EXPECT_NE(boxes.back().find("legfeljebb 9 karakter"), std::string::npos);
}

TEST_F(FinledgerAccounts, ParentAccountOpensTheSubAccountChooser) {
  typed("46");
  chosenAccount = "4661";
  EXPECT_TRUE(FSZELL(true, false));
  EXPECT_EQ(choosers, (std::vector<std::string>{"OSZTEDIT 46"}));
  EXPECT_EQ(field->sets, (std::vector<std::string>{"4661"}));
  // Leaving the chooser refuses the field.
  typed("46");
  chosenAccount.clear();
  EXPECT_FALSE(FSZELL(true, false));
  EXPECT_TRUE(boxes.empty());
  // The silent tests.
  EXPECT_FALSE(LEVELELL1(""));
  EXPECT_TRUE(LEVELELL(""));
  EXPECT_FALSE(LEVELELL1("46"));
  EXPECT_TRUE(LEVELELL1("4661"));
  bool card = true;
  EXPECT_FALSE(VANFOK("4999", &card));
  EXPECT_FALSE(card);
  EXPECT_TRUE(VANFOK("46", &card));
  EXPECT_FALSE(card);
}

TEST_F(FinledgerAccounts, ChecksReadBesideAStationHoldingTheChart) {
  // Another workstation edits the chart (file lock): the checks only read it, so they go on.
  testing::OtherWorkstation other(std::filesystem::path(root_) / "FOKSZ.DBF", testing::OtherWorkstation::Holds::File);
  ASSERT_TRUE(other.took());
  typed("4661");
  EXPECT_TRUE(FSZELL(true, false));
  EXPECT_TRUE(FOKSZJO("3111234", "", Value(true)));
  typed("4999");
  EXPECT_FALSE(FSZELL(true, false));
  EXPECT_EQ(boxes, (std::vector<std::string>{"A megadott főkönyvi szám nem létezik !"}));
}

TEST_F(FinledgerAccounts, ChartHandleOpensOnce) {
  const int before = table::workAreas().current();
  const int a = FOKHANDLE();
  EXPECT_GT(a, 0);
  EXPECT_EQ(table::workAreas().current(), before);
  EXPECT_EQ(FOKHANDLE(), a);
  EXPECT_EQ(rt::callFunction("FOKHANDLE").numberOr(0), a);
}

TEST_F(FinledgerAccounts, SecondaryChart) {
  table("fokszm", "FOKSZM", {{"FMSZAM", 'C', 9, 0}, {"FMNEV", 'C', 40, 0}, {"FMKARTON", 'L', 1, 0}},
        {{Value("700"), Value("Munkák"), Value(false)}, {Value("7001"), Value("Munka 1"), Value(true)}},
        {testing::ix("FOKM_VKD", "Val(FMSZAM)"), testing::ix("FOKM_KOD", "FMSZAM")});
  struct Case {
    const char* text;
    bool ok;
    const char* message;
  };
  const Case cases[] = {{"", true, nullptr},
                        {"7001", true, nullptr},
                        {"100", false, nullptr},
                        {"700", false, "A megadott főkönyvi szám nem kartonszintű !"},
                        {"7999", false, "A megadott főkönyvi szám nem létezik !"}};
  for (const Case& c : cases) {
    for (bool first : {false, true}) {
      boxes.clear();
      typed(c.text);
      EXPECT_EQ(FSZELL_M(first, true), c.ok) << c.text;
      EXPECT_EQ(boxes, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.text;
    }
  }
  // No chooser opens for a parent account; the ordinary code check runs with the empty value allowed.
  EXPECT_TRUE(choosers.empty());
  EXPECT_EQ(codeChecks.front(), "KODELLEDIT empty");
  // The criterion field's check on an empty value.
  typed("");
  EXPECT_TRUE(R_FOKELL_M(true, Value()));
  bool card = false;
  EXPECT_TRUE(VANFOK_M("7001", &card));
  EXPECT_TRUE(card);
}

TEST_F(FinledgerAccounts, CodingUsability) {
  table("khkn", "KHKN", {{"KHKNB", 'C', 9, 0}, {"KHKNSZ", 'C', 9, 0}}, {{Value("52"), Value("611")}});
  rt::publics::set("lKett", Value(true));
  struct Case {
    const char* account;
    const char* secondary;
    bool partnerAllowed;
    bool ok;
  };
  const Case cases[] = {
      {"", "611", false, false},      {"52", "611", false, true},    {"52", "", false, false},
      {"52", "52", false, false},     {"311", "", false, true},      {"311", "5", false, false},
      {"4661", "", false, true},      {"46", "", false, false},      {"3111234", "", true, true},
      {"3111234", "", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FOKSZJO(c.account, c.secondary, Value(c.partnerAllowed)), c.ok) << c.account << "/" << c.secondary;
  // With the secondary ledger off only the account counts.
  rt::publics::set("lKett", Value(false));
  EXPECT_TRUE(FOKSZJO("52", "", Value(false)));
  EXPECT_TRUE(FOKSZJO("311", "5", Value("yes")));
  // A blank khkn row matches every account. (The look-up leaves the table open.)
  table::workAreas().closeAll();
  table("khkn", "KHKN", {{"KHKNB", 'C', 9, 0}, {"KHKNSZ", 'C', 9, 0}}, {{Value(""), Value("599")}, {Value("52"), Value("611")}});
  EXPECT_EQ(VAN_KK("311"), (std::vector<std::string>{"599      "}));
  EXPECT_EQ(VAN_KK("52").size(), 2u);
}

TEST_F(FinledgerAccounts, PartnerAccountParts) {
  EXPECT_EQ(PVISZF("3111234"), "311      ");
  std::string part = "x";
  EXPECT_EQ(PVISZ("3111234", &part), 1234);
  EXPECT_EQ(part, "311");
  EXPECT_EQ(PVISZ("4661", &part), 0);
  EXPECT_EQ(part, "4661");
  EXPECT_TRUE(FOLYBONT("311"));
  EXPECT_FALSE(FOLYBONT("4661"));
  EXPECT_FALSE(FOLYBONT("999"));
  EXPECT_EQ(PARTFOK(true), 3);
  EXPECT_EQ(PARTFOK(false), 0);
}

TEST_F(FinledgerAccounts, VatAccounts) {
  table("fado", "FADO", {{"FAKOD", 'C', 2, 0}, {"FASZAZ", 'N', 5, 2}, {"FABEFOK", 'C', 9, 0}},
                        {{Value("27"), Value(27.0, 2), Value("4661")}, {Value("5"), Value(5.0, 2), Value("3111")},
                         {Value("0"), Value(0.0, 2), Value("")}});
  EXPECT_TRUE(AFAFOKSZ("4661"));
  EXPECT_FALSE(AFAFOKSZ("3111"));
  EXPECT_FALSE(AFAFOKSZ(""));
  // The rate table was closed again: this call opened it.
  EXPECT_EQ(table::workAreas().areaOf("FADO"), 0);
  // The list is kept for the run; a later change of the table is not seen.
  ledger_detail::resetVatAccounts();
  table("fado", "FADO", {{"FAKOD", 'C', 2, 0}, {"FASZAZ", 'N', 5, 2}, {"FABEFOK", 'C', 9, 0}},
        {{Value("27"), Value(27.0, 2), Value("466")}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("fado"), Value(false), Value(0)));
  const int here = table::workAreas().current();
  EXPECT_TRUE(AFAFOKSZ("4669"));  // the search with the first two characters matches 466
  EXPECT_FALSE(AFAFOKSZ("3111"));
  // A rate table that was open stays open.
  EXPECT_EQ(table::workAreas().areaOf("FADO"), here);
}

TEST_F(FinledgerAccounts, LastClosedJournalPeriod) {
  // No journal table, or no closed period: 1997-01-01 (a date).
  EXPECT_EQ(UTZARDAT().asDate().dtos(), "19970101");
  table("naplo", "NAPLO", {{"NKEZDNAP", 'D', 8, 0}, {"NVEGNAP", 'D', 8, 0}, {"NKEZDSORSZ", 'N', 6, 0}, {"NALLAPOT", 'C', 1, 0}},
        {{Value(rt::Date::fromYmd(2019, 1, 1)), Value(rt::Date::fromYmd(2019, 1, 31)), Value(1), Value("K")},
         {Value(rt::Date::fromYmd(2019, 2, 1)), Value(rt::Date::fromYmd(2019, 2, 28)), Value(2), Value("K")},
         {Value(rt::Date::fromYmd(2019, 3, 1)), Value(rt::Date::fromYmd(2019, 3, 31)), Value(3), Value("H")}});
  const bool deletedWas = rt::currentTask().settings.deleted;
  rt::currentTask().settings.deleted = false;
  const int here = table::workAreas().current();
  EXPECT_EQ(UTZARDAT().asDate().dtos(), "20190228");
  EXPECT_EQ(rt::currentTask().settings.deleted, false);
  EXPECT_EQ(table::workAreas().current(), here);
  EXPECT_EQ(table::workAreas().areaOf("NAPLO"), 0);
  rt::currentTask().settings.deleted = deletedWas;
}

TEST_F(FinledgerAccounts, PostingState) {
  PFELADVOLT();
  EXPECT_EQ(boxes, (std::vector<std::string>{"A bizonylat főkönyvi feladása már megtörtént,|nem javítható !"}));
  table("ptarfej", "PTARFEJ", {{"PTSZAM", 'N', 10, 0}, {"PTFELAD", 'D', 8, 0}},
        {{Value(1), Value(rt::Date::fromYmd(2024, 1, 5))}, {Value(2), Value(rt::Date())}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(1);
  EXPECT_TRUE(VOLTFELAD(Value(2)));
  EXPECT_FALSE(VOLTFELAD(Value(0)));
  EXPECT_FALSE(VOLTFELAD(Value(7)));
  w->goTo(2);
  EXPECT_FALSE(VOLTFELAD(Value(2)));
}

}  // namespace
}  // namespace vab::finance::finledger_test
