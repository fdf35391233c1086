// The item lists run through: the report criteria's year-and-month range over real queries, the
// further criteria reached through the header and its partner, the article-master kind of the
// invoice list, the report form's chosen columns and totals, and every way out giving back the
// title, the headings, the hot keys, the deleted-record setting, the caller's place and no work
// table.
#include <set>

#include "db/dict/dictionary.h"
#include "platform/rt/error.h"
#include "platform/rt/strings.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/utf8.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/doclists/item_lists.h"
#include "station_process.h"

namespace vab::testing {
namespace {

Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }
Value range(Value from, Value to) { return Value::array({std::move(from), std::move(to)}); }
size_t sizeOf(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }
std::set<uint32_t> asSet(const std::vector<uint32_t>& v) { return {v.begin(), v.end()}; }

// The shared descriptor's own title and heading n, read past any window's view.
std::string sharedTitle(const char* desc) { return rt::publics::get(desc).asArray()->at(1).asArray()->at(2).stringOr(""); }
std::string sharedHeading(const char* desc, size_t n) {
  return rt::publics::get(desc).asArray()->at(3).asArray()->at(n).stringOr("");
}

class ItemLists : public ItemListTest {
 protected:
  // Four headers dated on both sides of the first quarter of 2019, one line each.
  void seedQuarter(const char* head, const char* numberField, const char* dateField, const char* lines,
                   const char* lineNumber, bool textNumbers) {
    const Value dates[] = {date(2018, 12, 31), date(2019, 1, 1), date(2019, 3, 31), date(2019, 4, 1)};
    std::vector<ItemFields> heads, items;
    for (int i = 0; i < 4; ++i) {
      const Value number = textNumbers ? Value("A" + std::to_string(i + 1)) : Value(i + 1);
      heads.push_back({{numberField, number}, {dateField, dates[i]}});
      items.push_back({{lineNumber, number}});
    }
    seed(head, heads);
    seed(lines, items);
  }
};

TEST_F(ItemLists, YearMonthRangeSelectsTheFirstQuarter) {
  rt::DateFormatScope format("yyyy.mm.dd");
  struct Case {
    const char* list;
    std::vector<Value> args;
    const char *head, *numberField, *dateField, *lines, *lineNumber;
    bool textNumbers;
    size_t criterion;  // the year-and-month criterion's position
  };
  const Case cases[] = {
      {"SZLAT_LEV", {Value(0), Value(), Value(true)}, "szlafej", "SZAMLSZAM", "SZALLDAT", "szlatet", "SZAMLSZM", true, 21},
      {"RENDT_LEV", {Value(), Value(true)}, "rendfej", "RRENDSZAM", "RRENDDAT", "rendtet", "RTRENDSZAM", false, 21},
      {"RENDT_LEV", {Value(), Value(true)}, "rendfej", "RRENDSZAM", "RSZALLDAT", "rendtet", "RTRENDSZAM", false, 22},
      {"BSZT_L", {Value(), Value(true)}, "Bszfej", "BSZLSZAM", "BSZLDAT", "Bsztet", "BSZLSZM", false, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " criterion " + std::to_string(c.criterion));
    // Each case on tables of its own.
    for (const char* d : {c.head, c.lines}) {
      DB_IO(rt::publics::get(d), DBIO_CLOSE);
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(true), Value(1)));
      table::workAreas().currentArea()->zap();
      DB_IO(rt::publics::get(d), DBIO_CLOSE);
    }
    seedQuarter(c.head, c.numberField, c.dateField, c.lines, c.lineNumber, c.textNumbers);
    windows.clear();
    browses.clear();
    asked.clear();
    answers = {rowsWith({{c.criterion, range(Value("2019.01"), Value("2019.03"))}})};
    rt::callFunction(c.list, c.args);
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(asSet(browses[0].records), (std::set<uint32_t>{2, 3}));
    EXPECT_EQ(windows.size(), 2u) << "the report window again, then Esc";
    EXPECT_TRUE(asked.empty()) << "the report form asks no further criteria";
    EXPECT_TRUE(browses[0].title.starts_with("Kimutatás a")) << browses[0].title;
    EXPECT_TRUE(workFiles().empty()) << ::testing::PrintToString(workFiles());
  }
}

TEST_F(ItemLists, InvoiceKindSelectsItsArticleMaster) {
  seed("szlafej", {{{"SZAMLSZAM", Value("A1")}}});
  seed("szlatet", {{{"SZAMLSZM", Value("A1")}, {"CFAJTA", Value("")}},
                   {{"SZAMLSZM", Value("A1")}, {"CFAJTA", Value("1")}},
                   {{"SZAMLSZM", Value("A1")}, {"CFAJTA", Value("2")}}});
  const std::string headingBefore = sharedHeading("szlatet", 11);
  std::vector<std::string> remarkHeadings;
  inBrowse = [&] { remarkHeadings.push_back(db::headingsOf(rt::publics::get("szlatet"))->at(11).stringOr("")); };
  // Two passes of each kind: the article-master row is the last of every query.
  answers = {rowsWith({}), rowsWith({})};
  doclists::SZLAT_LEV(Value(0));
  answers = {rowsWith({}), rowsWith({})};
  doclists::SZLAT_LEV(Value(1));
  ASSERT_EQ(browses.size(), 4u);
  EXPECT_EQ(asSet(browses[0].records), (std::set<uint32_t>{1, 2}));
  EXPECT_EQ(asSet(browses[1].records), (std::set<uint32_t>{1, 2}));
  EXPECT_EQ(asSet(browses[2].records), (std::set<uint32_t>{3}));
  // Only the other master's columns: the article name comes from agtor1.
  EXPECT_EQ(sizeOf(browses[2].columns), sizeOf(rt::publics::get("SzlaT1LstSp")));
  // The remark column is 30 wide in the list's window only, and the same after several passes.
  ASSERT_EQ(remarkHeadings.size(), 4u);
  for (const std::string& h : remarkHeadings) EXPECT_EQ(rt::utf8Length(h), 30u) << "'" << h << "'";
  EXPECT_EQ(sharedHeading("szlatet", 11), headingBefore);
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(ItemLists, HeaderAndPartnerCriteriaReachThePayingFirm) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PRNEV", Value("ALFA")}}, {{"PSZAM", Value(2)}, {"PRNEV", Value("BETA")}}});
  // A1: bought by ALFA, paid by BETA; A2: bought by BETA, paid by ALFA.
  seed("szlafej", {{{"SZAMLSZAM", Value("A1")}, {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(2)}},
                   {{"SZAMLSZAM", Value("A2")}, {"VEVOKOD", Value(2)}, {"FIZETOKOD", Value(1)}}});
  seed("szlatet", {{{"SZAMLSZM", Value("A1")}}, {{"SZAMLSZM", Value("A2")}}});
  std::vector<Value> placements;
  // The header criteria: one criterion on the invoice number, left empty.
  rt::registerFunction("SZLAF_LEV2", [&](rt::Args a) {
    placements.push_back(a[1]);
    return Value::array({Value::array({range(Value(), Value())}), Value::array({Value(1)}), Value(""), Value(" fej")});
  });
  // The partner criteria: short name "ALFA"; Esc where the test says so.
  bool partnerEsc = false;
  rt::registerFunction("PART_LEV2", [&](rt::Args a) {
    placements.push_back(a[1]);
    if (partnerEsc) return Value::array({Value::array({}), Value::array({}), Value(""), Value("")});
    return Value::array({Value::array({Value::array({Value("ALFA")})}), Value::array({Value(3)}), Value(""), Value(" partner")});
  });
  int extraWindows = 0;
  rt::registerFunction("PART_LEV22", [&](rt::Args) {
    ++extraWindows;
    return Value::array({Value::array({}), Value::array({}), Value(""), Value("")});
  });

  std::vector<int> sortLimits;
  rt::registerFunction("SORTBEKER", [&](rt::Args a) {
    sortLimits.push_back(a[2].asInt());
    a.ref(1) = Value();
    return Value();
  });
  furtherWanted = {{2, true}, {3, true}, {9, true}};
  answers = {rowsWith({})};
  doclists::SZLAT_LEV(Value(0));
  ASSERT_EQ(browses.size(), 1u);
  // Sorting offers every criterion of the item, header and partner windows, not the article-master row.
  EXPECT_EQ(sortLimits, (std::vector<int>{static_cast<int>(sizeOf(windows[0].fields)) + 2}));
  EXPECT_EQ(browses[0].records, (std::vector<uint32_t>{2})) << "the payer's partner data decide, not the customer's";
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3})) << "no extra partner question outside that installation";
  EXPECT_NE(browses[0].title.find(" (1) fej partner"), std::string::npos) << browses[0].title;
  // The windows stand beside the item window: numbered after the rows collected so far.
  const size_t itemRows = sizeOf(windows[0].fields);
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_EQ(placements[0].numberOr(0), static_cast<double>(itemRows));
  EXPECT_EQ(placements[1].numberOr(0), static_cast<double>(itemRows + 1));
  // The partner columns join the list through the header's paying-firm field.
  bool partnerColumn = false;
  for (const Value& col : browses[0].columns.asArray()->items)
    if (itemFieldNumbers(Value::array({col})) == std::vector<int>{10600 + 1}) partnerColumn = true;
  EXPECT_TRUE(partnerColumn) << "the partner code through the header's field 6";

  // No header criteria: no partner question.
  browses.clear();
  asked.clear();
  furtherWanted = {{3, true}};
  answers = {rowsWith({})};
  doclists::SZLAT_LEV(Value(0));
  EXPECT_EQ(asked, (std::vector<int>{1, 2}));
  EXPECT_EQ(asSet(browses.at(0).records), (std::set<uint32_t>{1, 2}));

  // Esc in the partner window drops its criteria and closes that window at once.
  browses.clear();
  asked.clear();
  furtherClosed = 0;
  partnerEsc = true;
  furtherWanted = {{2, true}, {3, true}, {9, true}};
  rt::publics::set("FelhNev", Value("SUTU KFT"));
  answers = {rowsWith({})};
  doclists::SZLAT_LEV(Value(0));
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3})) << "the extra partner question needs partner criteria";
  EXPECT_EQ(extraWindows, 0);
  EXPECT_EQ(asSet(browses.at(0).records), (std::set<uint32_t>{1, 2}));
  EXPECT_EQ(furtherClosed, 2) << "the partner window at Esc, the header window before the query";

  // With partner criteria the installation gets the extra question.
  asked.clear();
  partnerEsc = false;
  answers = {rowsWith({})};
  doclists::SZLAT_LEV(Value(0));
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 9}));
  EXPECT_EQ(extraWindows, 1);
  rt::publics::set("FelhNev", Value(""));
}

TEST_F(ItemLists, ReportFormShowsTheChosenColumnsAndKeepsTheTotals) {
  seed("szlafej", {{{"SZAMLSZAM", Value("A1")}}});
  seed("szlatet", {{{"SZAMLSZM", Value("A1")}, {"ELMENNY", Value::number(2, 2)}}});
  const Value fullBefore = rt::publics::get("SzlaKimSp"), sumsBefore = rt::publics::get("SzlaKimSumSp");
  const size_t fullSize = sizeOf(fullBefore), sumsSize = sizeOf(sumsBefore);
  const Value quantity = fullBefore.asArray()->at(7), value = fullBefore.asArray()->at(9);
  int choosers = 0;
  rt::registerFunction("FIELDSEL", [&](rt::Args a) {
    ++choosers;
    EXPECT_EQ(sizeOf(a[2]), fullSize) << "the report columns are offered";
    a.ref(3) = Value::array({quantity, value});
    a.ref(4) = Value::array({value});
    return a[3];
  });
  answers = {rowsWith({})};
  doclists::SZLAT_LEV(Value(0), Value(true), Value(true));
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(choosers, 1);
  ASSERT_EQ(sizeOf(browses[0].columns), 2u) << "no further table's columns are added";
  EXPECT_EQ(browses[0].columns.asArray()->at(1).asArray(), quantity.asArray());
  ASSERT_EQ(sizeOf(browses[0].sums), 1u);
  EXPECT_EQ(browses[0].sums.asArray()->at(1).asArray(), value.asArray());
  // The chosen totals stay for later runs as a new set; the set other lists held is unchanged.
  EXPECT_EQ(sizeOf(rt::publics::get("SzlaKimSumSp")), 1u);
  EXPECT_EQ(sizeOf(sumsBefore), sumsSize);
  EXPECT_EQ(sizeOf(rt::publics::get("SzlaKimSp")), fullSize);
}

TEST_F(ItemLists, EveryWayOutGivesBackWhatTheListChanged) {
  seed("rendfej", {{{"RRENDSZAM", Value(1)}}});
  seed("rendtet", {{{"RTRENDSZAM", Value(1)}}, {{"RTRENDSZAM", Value(1)}}});
  seed("partner", {{{"PSZAM", Value(1)}}, {{"PSZAM", Value(2)}}, {{"PSZAM", Value(3)}}});
  const std::string titleBefore = sharedTitle("rendtet");
  const Value callerF4 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||Caller()}"));
  for (const bool error : {false, true}) {
    SCOPED_TRACE(error ? "runtime error in the browse" : "Esc in the criteria window");
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    table::WorkArea* caller = table::workAreas().currentArea();
    caller->goTo(2);
    const int callerArea = caller->number();
    rt::callFunction("SETKEY_R", {Value(-3), callerF4});
    rt::currentTask().settings.deleted = false;
    std::string titleInBrowse, sharedInBrowse;
    std::vector<std::string> filesInBrowse;
    bool hiddenInBrowse = false;
    inBrowse = [&] {
      hiddenInBrowse = rt::currentTask().settings.deleted;
      titleInBrowse = TableDesc(rt::publics::get("rendtet")).title();
      sharedInBrowse = sharedTitle("rendtet");
      filesInBrowse = workFiles();
      if (error) throw rt::RuntimeError(rt::ErrorInfo{});
    };
    // The second criteria window leaves a hot key and another area behind.
    inCriteria = [&] {
      if (windows.size() < 2) return;
      rt::callFunction("SETKEY_R", {Value(-3), Value()});
      DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1));
    };
    windows.clear();
    answers = {rowsWith({{1, range(Value(1), Value(1))}})};
    if (error) EXPECT_THROW(doclists::RENDT_LEV(), rt::RuntimeError);
    else doclists::RENDT_LEV();
    EXPECT_TRUE(titleInBrowse.starts_with("Rendeléstételek leválogatása (1)")) << titleInBrowse;
    EXPECT_EQ(sharedInBrowse, titleBefore) << "the shared descriptor keeps its title while the list runs";
    EXPECT_FALSE(filesInBrowse.empty()) << "the pass's work table";
    EXPECT_EQ(sharedTitle("rendtet"), titleBefore);
    EXPECT_EQ(TableDesc(rt::publics::get("rendtet")).title(), titleBefore);
    EXPECT_TRUE(workFiles().empty()) << ::testing::PrintToString(workFiles());
    const Value f4 = rt::callFunction("SETKEY_R", {Value(-3)});
    ASSERT_TRUE(f4.isBlock());
    EXPECT_EQ(f4.asBlock(), callerF4.asBlock()) << "F4 is the caller's";
    EXPECT_TRUE(hiddenInBrowse) << "deleted records are hidden while the list runs";
    EXPECT_FALSE(rt::currentTask().settings.deleted) << "the caller's deleted-record setting";
    EXPECT_EQ(table::workAreas().current(), callerArea);
    EXPECT_EQ(table::workAreas().currentArea()->recNo(), 2u);
  }
  rt::callFunction("SETKEY_R", {Value(-3), Value()});
  rt::currentTask().settings.deleted = true;
}

TEST_F(ItemLists, WithoutCriteriaTheBrowseRunsOnTheItemTable) {
  seed("rendtet", {{{"RTRENDSZAM", Value(1)}}, {{"RTRENDSZAM", Value(2)}}});
  answers = {rowsWith({})};
  doclists::RENDT_LEV();
  ASSERT_EQ(browses.size(), 1u);
  const int items = table::workAreas().areaOf("rendtet");
  ASSERT_GT(items, 0) << "the clean-up leaves the item table open";
  EXPECT_EQ(browses[0].area.numberOr(0), items);
  EXPECT_EQ(browses[0].records, (std::vector<uint32_t>{1, 2}));
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(ItemLists, TwoListsInOneSecondKeepTheirOwnWorkTables) {
  seed("rendfej", {{{"RRENDSZAM", Value(1)}}});
  seed("rendtet", {{{"RTRENDSZAM", Value(1)}}});
  seed("Srendtet", {{{"STRENDSZAM", Value(1)}}});
  std::vector<std::string> outer, inner;
  bool nested = false;
  inBrowse = [&] {
    if (nested) {
      inner = workFiles();
      return;
    }
    nested = true;
    outer = workFiles();
    // A second list opened from the first one's browse, in the same second of the clock.
    answers.push_front(rowsWith({{1, range(Value(1), Value(1))}}));
    doclists::SRENDT_L();
  };
  answers = {rowsWith({{1, range(Value(1), Value(1))}})};
  doclists::RENDT_LEV();
  ASSERT_EQ(browses.size(), 2u);
  ASSERT_FALSE(outer.empty());
  EXPECT_EQ(inner.size(), 2 * outer.size()) << "both lists' tables side by side: " << ::testing::PrintToString(inner);
  EXPECT_EQ(browses[0].records, (std::vector<uint32_t>{1}));
  EXPECT_EQ(browses[1].records, (std::vector<uint32_t>{1}));
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(ItemLists, AListOfAnotherStationInTheSameSecondKeepsItsOwnWorkTable) {
  seed("rendfej", {{{"RRENDSZAM", Value(1)}}});
  seed("rendtet", {{{"RTRENDSZAM", Value(1)}}});
  seed("Srendtet", {{{"STRENDSZAM", Value(1)}}, {{"STRENDSZAM", Value(1)}}});
  std::vector<std::string> ours, theirs;
  bool inChild = false;
  int child = -1;
  inBrowse = [&] {
    if (inChild) {
      theirs = workFiles();
      return;
    }
    ours = workFiles();
    // The other station lists its own order lines while this list's work table is open, with
    // the same clock.
    const pid_t pid = elsewhere([&] {
      inChild = true;
      browses.clear();
      answers = {rowsWith({{1, range(Value(1), Value(1))}})};
      doclists::SRENDT_L();
      if (browses.size() != 1 || browses[0].records != std::vector<uint32_t>{1, 2}) return 1;
      if (theirs.size() != 2 * ours.size()) return 2;
      for (const std::string& f : ours)
        if (!std::filesystem::exists(f)) return 3;
      return workFiles() == ours ? 0 : 4;
    });
    child = reap(pid);
    for (const std::string& f : ours) EXPECT_TRUE(std::filesystem::exists(f)) << f;
  };
  answers = {rowsWith({{1, range(Value(1), Value(1))}})};
  doclists::RENDT_LEV();
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(child, 0) << "1: its lines, 2: its own work table beside ours, 3/4: ours touched or its own left";
  EXPECT_EQ(browses.at(0).records, (std::vector<uint32_t>{1}));
  EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace vab::testing
