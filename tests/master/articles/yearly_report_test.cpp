// The multi-year turnover report: the quantities per article and year from invoices, open
// delivery notes and (asked) the issuing goods movements; the title; the narrowing to articles
// with or without turnover; its work files gone afterwards.
#include <gtest/gtest.h>

#include "master/articles/turnover_fixture.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

struct ReportRow {
  std::string article;
  std::vector<double> years;
  double total = 0;
};

class YearlyReport : public TurnoverTest {
 protected:
  std::vector<std::pair<std::string, std::string>> extraTables() const override {
    return {{"SZALLFEJ", "SZALLFEJ.DBF"}, {"SZALLTET", "SZALLTET.DBF"}};
  }
  void SetUp() override {
    TurnoverTest::SetUp();
    for (const char* n : {"ABLAKNYIT", "SAYGEN", "HELPCOLLECT", "HELPCLOSE"})
      rt::registerFunction(n, [](rt::Args) { return Value(); });
    // The form's fields take the values given, in field order, and the form is accepted.
    rt::registerFunction("GETGEN", [](rt::Args a) { return a[8]; });
    rt::registerFunction("READMODALR", [this](rt::Args a) {
      const auto& gets = a[1].asArray()->items;
      for (size_t i = 0; i < gets.size() && i < form.size(); ++i) {
        std::vector<Value> v{form[i]};
        rt::evalBlock(gets[i], std::span<Value>(v));
      }
      return Value(3);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      titleSeen = a[3].asArray()->at(1).stringOr("");
      helpSeen = a[3].asArray()->at(2).stringOr("");
      table::WorkArea* wa = table::workAreas().currentArea();
      table::WorkArea* via = a[13].isNumeric() ? table::workAreas().area(static_cast<int>(a[13].asNumber())) : nullptr;
      std::vector<ReportRow> got;
      auto take = [&] {
        ReportRow r;
        r.article = std::string(rt::rtrim(wa->fieldGet(1).stringOr("")));
        for (int i = 4; i < wa->fieldCount(); ++i) r.years.push_back(wa->fieldGet(i).numberOr(0));
        r.total = wa->fieldGet(wa->fieldCount()).numberOr(0);
        got.push_back(r);
      };
      if (via) {
        for (via->goTop(); !via->eof(); via->skip()) {
          wa->goTo(static_cast<uint32_t>(via->fieldGet(1).numberOr(0)));
          take();
        }
      } else {
        for (wa->goTop(); !wa->eof(); wa->skip()) take();
      }
      shown.push_back(got);
      return Value::array();
    });
    seed("agtor", {{{"ASZAM", Value("A")}, {"ANEV", Value("Alma")}, {"ACSOP", Value("G1")}},
                   {{"ASZAM", Value("B")}, {"ANEV", Value("Barack")}, {"ACSOP", Value("G1")}},
                   {{"ASZAM", Value("C")}, {"ANEV", Value("Citrom")}, {"ACSOP", Value("G2")}},
                   {{"ASZAM", Value("D")}, {"ANEV", Value("Dinnye")}, {"ACSOP", Value("G1")}}});
    seed("szlafej", {{{"SZAMLSZAM", Value("H1")}, {"SZALLDAT", Value(ymd(2023, 6, 1))}},
                     {{"SZAMLSZAM", Value("H2")}, {"SZALLDAT", Value(ymd(2024, 2, 1))}},
                     {{"SZAMLSZAM", Value("H3")}, {"SZALLDAT", Value(ymd(2022, 12, 31))}}});
    seed("szlatet", {line("H1", "A", 2), line("H2", "A", 3), line("H3", "B", 5), line("H2", "C", 1), line("H9", "C", 50),
                     line("H2", "X", 9)});
    seed("szallfej", {{{"SZAMLSZAM", Value("W7")}, {"SZALLDAT", Value(ymd(2024, 3, 1))}, {"LKESZ", Value(7)}},
                      {{"SZAMLSZAM", Value("W8")}, {"SZALLDAT", Value(ymd(2024, 3, 1))}, {"LKESZ", Value(8)}}});
    seed("szalltet", {line("W7", "A", 1), line("W8", "A", 10)});
    seed("forg", {{{"FSZAM", Value(1)}, {"FKIRAKTAR", Value(1)}, {"FDATUM", Value(ymd(2024, 1, 9))}, {"FCIKK", Value("A")},
                   {"FMENNY", Value::number(4, 2)}},
                  {{"FSZAM", Value(2)}, {"FBERAKTAR", Value(2)}, {"FDATUM", Value(ymd(2024, 1, 9))}, {"FCIKK", Value("B")},
                   {"FMENNY", Value::number(7, 2)}},
                  {{"FSZAM", Value(3)}, {"FKIRAKTAR", Value(2)}, {"FBERAKTAR", Value(5)}, {"FDATUM", Value(ymd(2024, 1, 9))},
                   {"FCIKK", Value("B")}, {"FMENNY", Value::number(1, 2)}}});
  }
  static Row line(const char* number, const char* article, double qty) {
    return {{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty, 2)}};
  }
  int workFiles() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string f = rt::upper(e.path().filename().string());
      n += f.starts_with("WS") || f.starts_with("WX") || f.starts_with("WY") || f.starts_with("WD") ? 1 : 0;
    }
    return n;
  }
  std::vector<Value> form;
  std::string titleSeen, helpSeen;
  std::vector<std::vector<ReportRow>> shown;
};

TEST_F(YearlyReport, YearsOfInvoicesOpenDeliveryNotesAndIssuesThenNarrowed) {
  form = {Value(2023), Value(2024), Value("")};
  answers = {"I", "T", "I", "V", "I", "N", "N"};
  articles::EVESFRGKIM();
  EXPECT_EQ(titleSeen, "Éves forgalmi statisztika (értékesítésés egyéb felhasználás)\u00A02023 - 2024");
  ASSERT_EQ(shown.size(), 3u);
  ASSERT_EQ(shown[0].size(), 4u);
  const struct {
    const char* article;
    double y2023, y2024, total;
  } want[] = {{"A", 2, 8, 10}, {"B", 0, 1, 1}, {"C", 0, 1, 1}, {"D", 0, 0, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[0][i].article, want[i].article);
    ASSERT_EQ(shown[0][i].years.size(), 2u);
    EXPECT_DOUBLE_EQ(shown[0][i].years[0], want[i].y2023) << want[i].article;
    EXPECT_DOUBLE_EQ(shown[0][i].years[1], want[i].y2024) << want[i].article;
    EXPECT_DOUBLE_EQ(shown[0][i].total, want[i].total) << want[i].article;
  }
  ASSERT_EQ(shown[1].size(), 3u) << "had turnover";
  ASSERT_EQ(shown[2].size(), 1u) << "had none";
  EXPECT_EQ(shown[2][0].article, "D");
  EXPECT_EQ(helpSeen.find("F8"), std::string::npos) << "a narrowed list offers no other order";
  EXPECT_EQ(workFiles(), 0) << "every work file is gone";
}

TEST_F(YearlyReport, OneYearOfOneGroupWithoutOtherUsage) {
  form = {Value(2024), Value(2024), Value("G1")};
  answers = {"N", "T", "N"};
  articles::EVESFRGKIM();
  EXPECT_EQ(titleSeen, "Éves forgalmi statisztika (értékesítés)\u00A02024");
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].size(), 3u);  // A, B, D: C is of another group
  EXPECT_DOUBLE_EQ(shown[0][0].years[0], 4);  // 3 invoiced + 1 on the open delivery note
  EXPECT_DOUBLE_EQ(shown[0][0].total, 4);
  EXPECT_DOUBLE_EQ(shown[0][1].total, 0) << "movements are not asked";
  EXPECT_NE(helpSeen.find(",F3:Készlet,F4:Forgalom,F8:Sorrend váltás"), std::string::npos);
  EXPECT_EQ(workFiles(), 0);
}

TEST_F(YearlyReport, NothingToShowOrToNarrowIsSaid) {
  form = {Value(2024), Value(2024), Value("G9")};
  answers = {"N"};
  articles::EVESFRGKIM();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(boxes.back(), "Nincs az időszakba eső adat !");
  EXPECT_EQ(workFiles(), 0);

  boxes.clear();
  form = {Value(2024), Value(2024), Value("G2")};
  answers = {"N", "N", "N"};  // C had turnover: none without
  articles::EVESFRGKIM();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].size(), 1u) << "the full list follows";
  EXPECT_TRUE(std::count(boxes.begin(), boxes.end(), "Nincs a kérésnek megfelelő adat !|A teljes lista következik !"));
  EXPECT_EQ(workFiles(), 0);
}

TEST_F(YearlyReport, StartedFromTheProcessingMenu) { EXPECT_TRUE(rt::isEntryPoint("EVESFRGKIM")); }

}  // namespace
}  // namespace vab::testing
