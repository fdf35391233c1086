// The partners and articles of a branch at the head office: when a held partner is written over,
// codes moved into the branch's range or the archive refused, the per-branch numbering's two
// questions asked before anything is written, and articles copied only as far as the two layouts
// agree by name.
#include "exchange/branch/merge_fixture.h"

namespace vab::testing {
namespace {

namespace br = branch;

class MasterMerge : public MergeTest {
 protected:
  static Rec partner(double code, const char* name, const char* address = "Pécs", const char* tax = "") {
    std::vector<Value> v(10);
    v[0] = Value(code, 0);
    v[1] = Value(name);
    v[5] = Value(address);
    v[9] = Value(tax);
    return {v};
  }
  static Rec article(const char* number, const char* name, const char* unit = "db", const char* account = "") {
    return {{Value(number), Value(name), Value(unit), Value(account)}};
  }
};

TEST_F(MasterMerge, WhenAHeldPartnerIsWrittenOver) {
  central("partner", {partner(1, "Ab"), partner(2, "Kovács Bt."), partner(3, "Nagy Kft.", "Pécs", "111"),
                      partner(4, "Szabó Kft.")});
  received("PARTNER", {partner(1, "Abonyi Kft.", "Győr"), partner(2, "Kovács és Társa Bt.", "Győr"),
                       partner(3, "Nagy Kft.", "Pécs", "222"), partner(4, "Szabó Kft.", "Pécs"),
                       {partner(5, "Új Partner").values, true}});
  ASSERT_TRUE(run({br::kSectionPartners}));
  const auto r = rows("partner");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(s(r[0][1]), "Abonyi Kft.") << "a name of two letters counts as missing";
  EXPECT_EQ(s(r[0][5]), "Győr");
  EXPECT_EQ(s(r[1][1]), "Kovács Bt.") << "a name of four letters or more stays";
  EXPECT_EQ(s(r[2][9]), "222") << "the tax number differs";
  EXPECT_EQ(s(r[3][1]), "Szabó Kft.");
  EXPECT_TRUE(r[4].back().asLogical()) << "appended with its deletion mark";
  EXPECT_EQ(frame.receipt(br::kRowPartners, 1).numberOr(0), 1);
  EXPECT_EQ(frame.receipt(br::kRowPartners, 2).numberOr(0), 5);
  // Again: nothing appended, nothing changed.
  const auto before = image("partner");
  ASSERT_TRUE(run({br::kSectionPartners}));
  EXPECT_EQ(image("partner"), before);
}

// The per-branch numbering puts branch 03's partner 123 at 30123: a code field of four digits
// cannot hold it, so the archive is refused with the file, record and field named.
TEST_F(MasterMerge, AConvertedCodeThatDoesNotFitRefusesTheArchive) {
  frame.lRazun = true;
  received("PARTNER", {partner(123, "Kovács Bt.")});
  br::Refusal refusal;
  EXPECT_FALSE(run({br::kSectionPartners}, &refusal));
  EXPECT_EQ(refusal.file, "PARTNER.DBF");
  EXPECT_EQ(refusal.record, 1u);
  EXPECT_EQ(refusal.field, "PSZAM");
  EXPECT_TRUE(rows("partner").empty());
}

// With the per-branch numbering a new article is taken only on "I", a held one with another
// unit or name (in its first 15 characters) is corrected only on "I"; the questions come before
// the first write, in the system's words.
TEST_F(MasterMerge, TheQuestionsOfThePerBranchNumbering) {
  frame.lRazun = true;
  central("agtor", {article("A-1", "Csavar M6"), article("A-2", "Anyacsavar M6 horganyzott", "db"),
                    article("A-3", "Alátét", "db")});
  received("AGTOR", {article("A-1", "Csavar M6", "kg"), article("A-2", "Anyacsavar M6 horganyozva", "db"),
                     article("A-3", "Alátét rugós", "db"), article("N-1", "Szeg", "kg"), article("N-2", "Dübel", "db")});
  answers = {"I", "N", "I", "N"};
  ASSERT_TRUE(run({br::kSectionArticles}));
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], "Eltérés|Cikkszám:A-1           \r\nÉrkező: >kg  Csavar M6                               <|"
                      "Helyi : >db  Csavar M6                               <|Javítja a helyi adatokat ?");
  EXPECT_EQ(boxes[2], "Új adat: N-1            kg |Szeg                                    |Átveszi az új adatot ?");
  const auto r = rows("agtor");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(s(r[0][2]), "kg") << "corrected";
  EXPECT_EQ(s(r[1][1]), "Anyacsavar M6 horganyzott") << "only after the 15th character: no question";
  EXPECT_EQ(s(r[2][1]), "Alátét") << "answered N";
  EXPECT_EQ(s(r[3][0]), "N-1");
}

// Which installations write a held article over: with UJRAFELD.TXT every one (under SUPIP only
// those whose received ledger account begins with 9); under B.ILAFOZ one whose watched prices
// differ, not one that differs only in its name; under LMEPOV no article is merged at all.
TEST_F(MasterMerge, WhichInstallationsWriteAHeldArticleOver) {
  struct Case {
    const char* firm;
    const char* markerFile;
    std::vector<std::string> names;  // the central names afterwards, then N-1 when taken
  } const cases[] = {
      {"Demo Kft.", "UJRAFELD.TXT", {"Új 1", "Új 2", "Új 3"}},
      {"SUPIP Kft.", "UJRAFELD.TXT", {"Régi 1", "Új 2", "Új 3"}},
      {"B.ILAFOZ Kft.", "", {"Régi 1", "Új 2", "Új 3"}},
      {"Demo Kft.", "", {"Régi 1", "Régi 2", "Új 3"}},
      {"Demo Kft.", "MEPOV.TXT", {"Régi 1", "Régi 2"}},
  };
  auto art = [](const char* number, const char* name, const char* account, double settlement) {
    std::vector<Value> v(13);
    v[0] = Value(number);
    v[1] = Value(name);
    v[2] = Value("db");
    v[3] = Value(account);
    v[12] = Value(settlement, 2);
    return Rec{v};
  };
  for (const Case& c : cases) {
    centralTable("AGTOR", "ASZAM");
    rt::publics::set("agtor", rt::publics::get("AGTOR"));
    central("AGTOR", {art("A-1", "Régi 1", "111", 10), art("A-2", "Régi 2", "911", 10)});
    received("AGTOR", {art("A-1", "Új 1", "111", 10), art("A-2", "Új 2", "911", 12), art("N-1", "Új 3", "111", 1)});
    rt::publics::set("FelhNev", Value(c.firm));
    for (const char* m : {"UJRAFELD.TXT", "MEPOV.TXT"}) std::filesystem::remove(data_ / m);
    if (*c.markerFile) marker(c.markerFile);
    ASSERT_TRUE(run({br::kSectionArticles}));
    std::vector<std::string> names;
    for (const auto& r : rows("AGTOR")) names.push_back(s(r[1]));
    EXPECT_EQ(names, c.names) << c.firm << " " << c.markerFile;
  }
}

// A received layout whose fifth field has another name: only fields 1 to 4 are copied, for a new
// and a written-over article alike (UJRAFELD.TXT asks for the writing over).
TEST_F(MasterMerge, ArticlesAreCopiedAsFarAsTheNamesAgree) {
  marker("UJRAFELD.TXT");
  auto fields = catalogueFields("AGTOR");
  fields[4].name = "AMASIK";
  central("agtor", {{{Value("A-1"), Value("Régi"), Value("db"), Value("111"), Value("ITJ-0")}}});
  received("AGTOR", {{{Value("A-1"), Value("Új név"), Value("kg"), Value("222"), Value("ITJ-1")}},
                     {{Value("A-2"), Value("Másik"), Value("db"), Value("333"), Value("ITJ-2")}}},
           fields);
  ASSERT_TRUE(run({br::kSectionArticles}));
  const auto r = rows("agtor");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(s(r[0][1]), "Új név");
  EXPECT_EQ(s(r[0][4]), "ITJ-0");
  EXPECT_EQ(s(r[1][3]), "333");
  EXPECT_EQ(s(r[1][4]), "");
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vab::testing
