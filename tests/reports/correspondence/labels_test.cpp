// Address labels: the layout window and its files, the copies window, and the labels a
// character printer receives (rows, pages, name placement, the first-row check), printed from
// the labels by mark letter.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "correspondence_fixture.h"
#include "master/partners/label_marking.h"
#include "reports/correspondence/address_labels.h"
#include "reports/correspondence/envelope_print.h"
#include "reports/correspondence/envelope_settings.h"
#include "reports/correspondence/label_settings.h"

namespace vab::testing {
namespace {

using namespace correspondence;

class CorrLabels : public CorrespondenceTest {
 protected:
  // The partner table, current, as both the partner and the selection area.
  void print() {
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    const Value area(table::workAreas().current());
    ETIKETT(area, area);
  }
  // Line numbers of a page where a label row starts, and the labels side by side there.
  static std::vector<std::pair<int, int>> rows(const std::vector<std::string>& page) {
    std::vector<std::pair<int, int>> at;
    for (size_t i = 0; i < page.size(); ++i) {
      int n = 0;
      for (size_t pos = 0; (pos = page[i].find("Partner", pos)) != std::string::npos; ++pos) ++n;
      if (n) at.emplace_back(static_cast<int>(i), n);
    }
    return at;
  }
};

TEST_F(CorrLabels, TheLayoutWindowStartsFromItsDefaultsAndWritesBothFiles) {
  script = {{{}, 3}};
  ETIKSET(Value("Címke"), Value("PRETIKET.TXT"));
  ASSERT_EQ(shownValues.size(), 1u);
  std::vector<double> shown;
  for (const Value& v : shownValues[0]) shown.push_back(v.numberOr(-1));
  EXPECT_EQ(shown, (std::vector<double>{1, 9, 0, 0, 55}));
  EXPECT_EQ(file("PRETIKET.TXT"), "1\r\n9\r\n0\r\n0\r\n55");
  EXPECT_EQ(file("PRETST01.TXT"), "1\r\n9\r\n0\r\n0\r\n55");

  // With the own file present both writes go to it; the shared file stays.
  script = {{{Value(2), Value(), Value(), Value::number(4.99, 2)}, 3}};
  ETIKSET(Value("Címke"), Value("PRETIKET.TXT"));
  EXPECT_EQ(file("PRETST01.TXT"), "2\r\n9\r\n0\r\n4.99\r\n55");
  EXPECT_EQ(file("PRETIKET.TXT"), "1\r\n9\r\n0\r\n0\r\n55");

  // Another station without its own file reads the shared one.
  ::setenv("HCIM", "ST02", 1);
  script = {{{}, 27}};
  ETIKSET(Value("Címke"), Value("PRETIKET.TXT"));
  EXPECT_EQ(shownValues.back().at(0).numberOr(-1), 1);
  EXPECT_FALSE(std::filesystem::exists(data_ / "PRETST02.TXT")) << "Esc stores nothing";

  struct Case {
    size_t entry;
    double value;
    bool ok;
  } cases[] = {{0, 0, false}, {0, 3, true},  {0, 4, false},     {1, 5, false},  {1, 6, true},  {1, 11, true},
               {1, 12, false}, {2, 9, true}, {2, 10, false},    {3, 4.99, true}, {3, 5, false}, {3, -0.5, false},
               {4, 10, false}, {4, 11, true}, {4, 69, true},    {4, 70, false}};
  ASSERT_GE(valids.size(), 5u);
  const size_t last = valids.size() - 5;
  for (const Case& c : cases) {
    Value v = Value::number(c.value, 2);
    rt::evalBlock(datas[last + c.entry], std::span<Value>(&v, 1));
    EXPECT_EQ(rt::evalBlock(valids[last + c.entry]).logicalOr(!c.ok), c.ok) << "entry " << c.entry + 1 << " " << c.value;
  }
}

TEST_F(CorrLabels, TheCopiesWindowReadsAgainOnZero) {
  script = {{{}, 27}};
  EXPECT_EQ(ETIKDBB(), 0);
  script = {{{Value(0)}, 3}, {{Value(3)}, 3}};
  EXPECT_EQ(ETIKDBB(), 3);
  EXPECT_EQ(shownValues.size(), 3u) << "the accepted 0 read the window again";
  EXPECT_EQ(shownValues[0].at(0).numberOr(0), 1) << "one copy offered";
}

TEST_F(CorrLabels, RowsAndPagesFollowTheLayout) {
  struct Case {
    const char* layout;  // nullptr: no file
    int partners;
    std::vector<std::vector<std::pair<int, int>>> pages;  // per page: {line, labels side by side}
  } cases[] = {
      {nullptr, 5, {{{0, 2}, {9, 2}, {18, 1}}}},
      {nullptr, 4, {{{0, 2}, {9, 2}}}},
      // 20 lines a page, 9 a label: a row that would pass the page starts the next one.
      {"1\r\n9\r\n0\r\n0\r\n20", 5, {{{0, 1}, {9, 1}}, {{0, 1}, {9, 1}}, {{0, 1}}}},
      // Feeds: 2 before the first row, 1 between rows; each page starts again at its feed.
      {"3\r\n6\r\n2\r\n1\r\n20", 7, {{{2, 3}, {9, 3}}, {{2, 1}}}},
      // 0 on the first line keeps two side by side; 4 across is refused and told.
      {"0\r\n7", 3, {{{0, 2}, {7, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.partners) + " " + (c.layout ? c.layout : "none"));
    table::workAreas().closeAll();
    for (const char* f : {"PARTNER.DBF", "PART_SZ.NTX", "PART_NEV.NTX", "PART_KSH.NTX", "PART_CIM.NTX", "PRETIKET.TXT"})
      std::filesystem::remove(data_ / f);
    makeCatalogueTable("PARTNER");
    if (c.layout) marker("PRETIKET.TXT", c.layout);
    partners(c.partners);
    answers = {"I"};  // the first row printed right
    printed();
    print();
    const auto p = pages(printed());
    ASSERT_EQ(p.size(), c.pages.size() + 1);  // the closing eject leaves an empty page
    for (size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(rows(p[i]), c.pages[i]) << "page " << i + 1;
  }
  marker("PRETIKET.TXT", "4\r\n9");
  answers = {"I"};
  print();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes[boxes.size() - 2].find("PRETIKET.TXT"), std::string::npos) << "told before the first row's question";
}

TEST_F(CorrLabels, NamesAndAddressLinesStandWhereTheLabelSays) {
  const std::string n24(24, 'a'), n25(25, 'b');
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value(n24)}, {"PCIM", Value("Vac|2600|Fo u. 1.||")}},
                   {{"PSZAM", Value(2)}, {"PNEV", Value(n25)}, {"PCIM", Value("Gyor|9021|Hosszu ut 2.||")}},
                   {{"PSZAM", Value(3)}, {"PNEV", Value("Kereskedelmi es Szolgaltato Kft, Nagyon Hosszu Neven")},
                    {"PCIM", Value("Pecs|7600|Ut 3.||")}}});
  answers = {"I"};
  print();
  const auto p = pages(printed());
  ASSERT_GE(p[0].size(), 15u);
  EXPECT_EQ(p[0][0], "     " + n24 + std::string(40 - 5 - 24 + 3, ' ') + std::string(rt::rtrim(rt::padc(n25, 40))));
  EXPECT_EQ(p[0][1], "");
  EXPECT_EQ(p[0][3], std::string(10, ' ') + "Vac" + std::string(43 - 10 - 3 + 10, ' ') + "Gyor");
  EXPECT_EQ(p[0][4], std::string(10, ' ') + rt::padr("Fo u. 1.", 33) + std::string(10, ' ') + "Hosszu ut 2.");
  EXPECT_EQ(p[0][5], std::string(10, ' ') + rt::padr("2600", 33) + std::string(10, ' ') + "9021");
  // A name over 40 characters: cut at the last break within 40, the rest on the second line.
  EXPECT_EQ(p[0][9], std::string(rt::rtrim(rt::padc("Kereskedelmi es Szolgaltato Kft, Nagyon", 40))));
  EXPECT_EQ(p[0][10], "     Hosszu Neven");
}

TEST_F(CorrLabels, WideLabelsOfTheInstallationSwitch) {
  rt::registerFunction("LVOGAP", [](rt::Args) { return Value(true); });
  EXPECT_TRUE(LVOGAPM());
  partners(2);
  answers = {"I"};
  print();
  const std::string bytes = printed();
  const auto p = pages(bytes);
  EXPECT_EQ(p[0][0].find("Partner 2"), 48u + 5u) << "labels 45 wide";
  EXPECT_NE(bytes.find("\x1bM"), std::string::npos);
  rt::registerFunction("LVOGAP", [](rt::Args) { return Value(false); });
  EXPECT_FALSE(LVOGAPM());
}

TEST_F(CorrLabels, TheFirstRowCheckRestartsTheSelectionOrLetsItRun) {
  marker("PRETIKET.TXT", "1\r\n9\r\n0\r\n0\r\n69");
  partners(3);
  // Not right, start again: the selection from its first partner; then right: no more asking.
  answers = {"N", "I", "I"};
  print();
  const auto p = pages(printed());
  std::vector<std::string> names;
  for (const auto& page : p)
    for (const auto& l : page)
      if (l.find("Partner") != std::string::npos) names.push_back(std::string(rt::alltrim(l)));
  EXPECT_EQ(names, (std::vector<std::string>{"Partner 1", "Partner 1", "Partner 2", "Partner 3"}));
  size_t asked = 0;
  for (const std::string& b : boxes) asked += b == "A nyomtatás hibátlan ?";
  EXPECT_EQ(asked, 2u);
  EXPECT_EQ(answers.size(), 0u);
}

TEST_F(CorrLabels, LabelsByMarkLetterPrintTheMarkedPartners) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Jelolt Egy")}, {"PJEL", Value("C")}, {"PCIM", Value("Vac|2600|U 1.||")}},
                   {{"PSZAM", Value(2)}, {"PNEV", Value("Nem Jelolt")}, {"PCIM", Value("Vac|2600|U 1.||")}},
                   {{"PSZAM", Value(3)}, {"PNEV", Value("Jelolt Ketto")}, {"PJEL", Value("C")}, {"PCIM", Value("Gyor|9021|U 2.||")}}});
  // The query's work table: the record numbers of the partners carrying the letter.
  rt::registerFunction("TEMPLSTGEN", [this](rt::Args) {
    const std::string file = (dir_ / "WDLAB.DBF").string();
    table::createTable(file, {{"RECNO", 'N', 8, 0}});
    table::OpenSpec spec;
    spec.file = file;
    spec.alias = "WDLAB";
    const int area = table::workAreas().use(spec, 0);
    table::WorkArea* w = table::workAreas().area(area);
    for (int r : {1, 3}) {
      w->append();
      w->fieldPut(1, Value(r));
    }
    return Value(area);
  });
  rt::registerFunction("WORKDEL", [](rt::Args a) {
    table::workAreas().close(static_cast<int>(a[2].numberOr(0)));
    return Value();
  });
  script = {{{Value("c")}, 3}, {{}, 27}};
  answers = {"I"};
  partners::ETIKPRINT();
  const auto p = pages(printed());
  ASSERT_FALSE(p[0].empty());
  EXPECT_EQ(p[0][0], "     " + rt::padr("Jelolt Egy", 38) + "     Jelolt Ketto");
  EXPECT_EQ(p[0][3], std::string(10, ' ') + rt::padr("Vac", 33) + std::string(10, ' ') + "Gyor");
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// A settings file planted too large to be one: named to the user, nothing printed from it and
// nothing written over it.
TEST_F(CorrLabels, APlantedOversizedSettingsFileIsNamedAndNothingIsPrintedOrWritten) {
  partners(2);
  const std::string big(100 * 1024, '7');
  struct Case {
    const char* file;
    std::function<void()> run;
  } cases[] = {
      {"PRBORIT1.TXT", [] { BORITPR(Value(1), Value(1)); }},
      {"PRBORIT2.TXT", [this] {
         script = {{{}, 3}};
         answers = {"N"};
         BORITSET(Value(2));
       }},
      {"PRETIKET.TXT", [this] { print(); }},
      {"PRETIKET.TXT", [this] {
         script = {{{}, 3}};
         ETIKSET(Value("Címke"), Value("PRETIKET.TXT"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    marker(c.file, big);
    boxes.clear();
    printed();
    c.run();
    EXPECT_EQ(printed(), "");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.front().find(c.file), std::string::npos) << boxes.front();
    EXPECT_EQ(file(c.file), big);
    EXPECT_FALSE(std::filesystem::exists(data_ / "PRB2ST01.TXT"));
    EXPECT_FALSE(std::filesystem::exists(data_ / "PRETST01.TXT"));
  }
}

}  // namespace
}  // namespace vab::testing
