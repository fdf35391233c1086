// Marking the articles and partners that no document of this or the two previous years names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "exchange/ledger/ledger_fixture.h"
#include "exchange/ledger/usage_marks.h"
#include "other_workstation.h"
#include "platform/rt/clock.h"

namespace vab::testing {
namespace {

using rt::Value;

class UsageMarks : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    rt::clock::setFixedLocal(2026, 3, 14);
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    LedgerTest::TearDown();
  }

  // A document table of the catalogue in the data directory or in the folder `sub`, one row per
  // code at the field `field`.
  void document(const std::string& sub, const std::string& file, const std::string& field, const std::vector<Named>& rows) {
    const auto fields = catalogueFields(file);
    const std::string dir = sub.empty() ? root_ : root_ + "/" + sub;
    std::filesystem::create_directories(dir);
    table::createTable(dir + "/" + file + ".DBF", fields);
    table::OpenSpec spec = openSpec(dir + "/" + file + ".DBF", "DOC");
    const int n = table::workAreas().use(spec, 0);
    table::WorkArea& w = *table::workAreas().area(n);
    for (const auto& r : rows) {
      ASSERT_TRUE(w.append());
      for (const auto& [name, v] : r)
        if (name != "*") w.fieldPut(name == "@" ? field : name, v);
      for (const auto& [name, v] : r)
        if (name == "*") w.deleteRecord();
    }
    w.commit();
    table::workAreas().close(n);
  }

  // The master's names by code, in record order.
  std::map<std::string, std::string> names(const std::string& file) {
    std::map<std::string, std::string> out;
    table::OpenSpec spec = openSpec(root_ + "/" + file + ".DBF", "PEEK");
    spec.readOnly = true;
    const int n = table::workAreas().use(spec, 0);
    table::WorkArea* w = table::workAreas().area(n);
    rt::currentTask().settings.deleted = false;
    for (uint32_t r = 1; w && r <= w->lastRec(); ++r) {
      w->goTo(r);
      const Value code = w->fieldGet(1);
      out[code.isString() ? rt_trim(code.asString()) : std::to_string(code.asInt())] = rt_trim(w->fieldGet(2).stringOr(""));
    }
    rt::currentTask().settings.deleted = true;
    table::workAreas().close(n);
    return out;
  }

  void articles(const std::vector<Named>& rows) {
    auto fields = catalogueFields("AGTOR");
    fields[1].len = 12;  // a narrow name field, so that a name can fill it
    std::vector<std::vector<Value>> data;
    for (const auto& r : rows) data.push_back(row(fields, r));
    makeTable("AGTOR", "agtor", fields, {"ASZAM", "Upper(ANEV)"}, data);
  }
};

TEST_F(UsageMarks, ArticlesNamedNowhereInThreeYearsAreMarked) {
  articles({{{"ASZAM", Value("NOW")}, {"ANEV", Value("Számlán")}},
            {{"ASZAM", Value("NOTE")}, {"ANEV", Value("Szállítón")}},
            {{"ASZAM", Value("MOVE")}, {"ANEV", Value("Mozgáson")}},
            {{"ASZAM", Value("LAST")}, {"ANEV", Value("Tavaly")}},
            {{"ASZAM", Value("OLD")}, {"ANEV", Value("Két éve")}},
            {{"ASZAM", Value("OLDER")}, {"ANEV", Value("Három éve")}},
            {{"ASZAM", Value("NOSZLA")}, {"ANEV", Value("Csak FORG")}},
            {{"ASZAM", Value("DEADLN")}, {"ANEV", Value("Törölt sor")}},
            {{"ASZAM", Value("FREE")}, {"ANEV", Value("Szabad")}},
            {{"ASZAM", Value("DONE")}, {"ANEV", Value("~Jelölt")}},
            {{"ASZAM", Value("FULL")}, {"ANEV", Value("Tizenkét btű")}},
            {{"*", Value()}, {"ASZAM", Value("GONE")}, {"ANEV", Value("Törölt")}}});
  document("", "SZLATET", "CIKKSZAM", {{{"@", Value("NOW")}}, {{"*", Value()}, {"@", Value("DEADLN")}}});
  document("", "SZALLTET", "CIKKSZAM", {{{"@", Value("NOTE")}}});
  document("", "FORG", "FCIKK", {{{"@", Value("MOVE")}}});
  document("A2025", "SZLATET", "CIKKSZAM", {{{"@", Value("LAST")}}});
  document("A2025", "FORG", "FCIKK", {{{"@", Value("OLD")}}});
  // A year folder without its invoice lines is no archive, whatever else it holds.
  document("A2024", "FORG", "FCIKK", {{{"@", Value("NOSZLA")}}});
  document("A2023", "SZLATET", "CIKKSZAM", {{{"@", Value("OLDER")}}});  // three years ago: not counted

  ledger::CARCH();
  const std::map<std::string, std::string> want{
      {"NOW", "Számlán"},     {"NOTE", "Szállítón"},     {"MOVE", "Mozgáson"},   {"LAST", "Tavaly"},
      {"OLD", "Két éve"},     {"OLDER", "~Három éve"},   {"NOSZLA", "~Csak FORG"}, {"DEADLN", "~Törölt sor"},
      {"FREE", "~Szabad"},    {"DONE", "~Jelölt"},       {"FULL", "Tizenkét btű"}, {"GONE", "Törölt"}};
  EXPECT_EQ(names("AGTOR"), want);
  EXPECT_EQ(ledger::unmarkedFullNames(), (std::vector<std::string>{"FULL Tizenkét btű"}));
  // One message: the full name. The archive's missing delivery-note lines are passed over.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes.back().text.find("FULL Tizenkét btű"), std::string::npos) << boxes.back().text;
  EXPECT_EQ(progress.front(), "Cikktörzs feldolgozása");
  EXPECT_NE(std::find(progress.begin(), progress.end(), "Cikktörzs aktualizálása"), progress.end());
  EXPECT_TRUE(workFiles("CARCH").empty()) << ::testing::PrintToString(workFiles("CARCH"));

  // Again: nothing changes.
  ledger::CARCH();
  EXPECT_EQ(names("AGTOR"), want);
  EXPECT_TRUE(workFiles("CARCH").empty());
}

TEST_F(UsageMarks, NameOrderFollowsTheMarks) {
  articles({{{"ASZAM", Value("A")}, {"ANEV", Value("Alma")}}, {{"ASZAM", Value("B")}, {"ANEV", Value("Banán")}}});
  document("", "SZLATET", "CIKKSZAM", {{{"@", Value("B")}}});
  ledger::CARCH();
  const Value agtor = rt::publics::get("agtor");
  ASSERT_TRUE(DBSELECT(agtor, Value(false), Value(2)));
  table::WorkArea* w = table::workAreas().currentArea();
  EXPECT_TRUE(w->seek(Value("~ALMA")));
  EXPECT_FALSE(w->seek(Value("ALMA")));
}

TEST_F(UsageMarks, PartnersCountEitherCodeFieldAndTheBankLines) {
  const auto fields = catalogueFields("PARTNER");
  std::vector<std::vector<Value>> data;
  for (const auto& [code, name] : std::vector<std::pair<int, const char*>>{
           {1, "Vevő"}, {2, "Csak fizető"}, {3, "Csak bank"}, {4, "Senki"}, {5, "Pénztár"}, {6, "Szállító"}})
    data.push_back(row(fields, {{"PSZAM", Value(code)}, {"PNEV", Value(name)}}));
  makeTable("PARTNER", "partner", fields, {"PSZAM"}, data);
  document("", "SZLAFEJ", "VEVOKOD", {{{"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(2)}}});
  document("", "BANKBIZ", "BBPARNER", {{{"@", Value(3)}}});
  document("", "PTARFEJ", "PTPARKOD", {{{"@", Value(5)}}});
  document("", "BSZFEJ", "BSZALLKOD", {{{"@", Value(6)}}});
  ledger::PARCH();
  const std::map<std::string, std::string> want{{"1", "Vevő"}, {"2", "Csak fizető"}, {"3", "Csak bank"},
                                                {"4", "~Senki"}, {"5", "Pénztár"},   {"6", "Szállító"}};
  EXPECT_EQ(names("PARTNER"), want);
  EXPECT_EQ(progress.front(), "Partnertörzs feldolgozása");
  EXPECT_TRUE(workFiles("PARCH").empty());
}

TEST_F(UsageMarks, EmptyMasterMarksNothing) {
  articles({});
  document("", "SZLATET", "CIKKSZAM", {{{"@", Value("X")}}});
  ledger::CARCH();
  EXPECT_TRUE(names("AGTOR").empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(workFiles("CARCH").empty());
}

TEST_F(UsageMarks, AnArticleTableHeldElsewhereIsLeftAlone) {
  articles({{{"ASZAM", Value("FREE")}, {"ANEV", Value("Szabad")}}});
  table::workAreas().closeAll();
  OtherWorkstation other(root_ + "/AGTOR.DBF", OtherWorkstation::Holds::Open);
  ASSERT_TRUE(other.took());
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
  ledger::CARCH();
  table::workAreas().closeAll();
  other.release();
  EXPECT_EQ(names("AGTOR"), (std::map<std::string, std::string>{{"FREE", "Szabad"}}));
  EXPECT_TRUE(workFiles("CARCH").empty());
}

}  // namespace
}  // namespace vab::testing
