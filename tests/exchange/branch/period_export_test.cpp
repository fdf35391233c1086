// The text-file transfer: the site passes over the document tables and the run that records it.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "branch_fixture.h"
#include "exchange/branch/export.h"
#include "exchange/branch/period_export.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "station_process.h"
#include "util/byname.h"

namespace vab::testing {

namespace fs = std::filesystem;
using rt::Value;

namespace {
rt::Date day(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }
}  // namespace

class PeriodExport : public BranchTest {
 protected:
  void SetUp() override {
    // The functions this test stands in for are put back afterwards: the program's own forms
    // and switches serve the other tests of the run.
    for (const char* name : {"LRAZUN", "GETGEN", "READMODALR", "HELPCOLLECT", "HELPCLOSE", "GET_ELL", "KODBROWSE"}) {
      if (const rt::FunctionInfo* f = rt::findFunction(name)) saved_.push_back(*f);
      else missing_.push_back(name);
    }
    BranchTest::SetUp();
    branch::TOVABBBOX();
    rt::clock::setFixedLocal(2026, 3, 14, 10);
    razun(true);
    rt::publics::set("lEv2000", Value(false));
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    BranchTest::TearDown();
    for (const auto& f : saved_) rt::registerFunction(f);
    for (const auto& n : missing_) rt::unregisterFunction(n);
  }
  std::vector<rt::FunctionInfo> saved_;
  std::vector<std::string> missing_;
  void razun(bool on) {
    rt::registerFunction("LRAZUN", [on](rt::Args) { return Value(on); });
  }

  // Sites 1 and 3 with names, 2 with an empty one; invoices, supplies and movements of sites 1
  // and 3; an empty transfer log.
  void branchData(bool ev2000 = false) {
    rt::publics::set("lEv2000", Value(ev2000));
    makeTable("TPHELY", "tphely", {{"TPSZAM", 'N', 3, 0}, {"TPNEV", 'C', 30, 0}}, {"TPSZAM"},
              {{Value(1), Value("Központ")}, {Value(2), Value("")}, {Value(3), Value("Győr")}});
    auto n = [ev2000](const char* site, int serial) {
      return Value(std::string(ev2000 ? "2026" : "26") + site + "/" + std::to_string(10000 + serial).substr(1));
    };
    makeTable("SZLAFEJ", "szlafej",
              {{"SZAMLSZAM", 'C', 10, 0}, {"SZALLDAT", 'D', 8, 0}, {"VRENDSZAM", 'C', 20, 0}, {"SZOSSZEG", 'N', 14, 2},
               {"TMEGJ", 'M', 10, 0}, {"LKESZ", 'L', 1, 0}},
              {"SZAMLSZAM"},
              {{n("1", 1), Value(day(2026, 1, 5)), Value("Kőbánya \"ő\""), Value::number(1234.5, 2), Value(), Value(true)},
               {n("3", 2), Value(day(2026, 1, 31)), Value("Győr"), Value::number(-7, 2), Value(), Value(false)},
               {n("3", 3), Value(day(2026, 2, 1)), Value(), Value::number(0, 2), Value(), Value(false)},
               {Value("*"), n("3", 4), Value(day(2026, 1, 20)), Value(), Value(), Value(), Value(false)}},
              "Számlafej");
    makeTable("SZLATET", "szlatet", {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 2, 0}, {"ELMENNY", 'N', 9, 2}},
              {"SZAMLSZM"},
              {{n("1", 1), Value(1), Value::number(2.5, 2)},
               {n("3", 2), Value(1), Value::number(1, 2)},
               {n("3", 3), Value(1), Value::number(3, 2)},
               {n("3", 9), Value(1), Value::number(9, 2)}},  // a line without its header
              "Számlatétel");
    makeTable("BSZFEJ", "bszfej", {{"BTELEPKOD", 'N', 3, 0}, {"BSZLSZAM", 'N', 10, 0}, {"BSZLAZON", 'C', 20, 0}, {"BSZLDAT", 'D', 8, 0}},
              {"BSZLSZAM"},
              {{Value(3), Value::number(2630000001.0, 0), Value("SZ-1"), Value(day(2026, 1, 10))},
               {Value(1), Value::number(2610000002.0, 0), Value("SZ-2"), Value(day(2026, 1, 11))}},
              "Beszállítás");
    makeTable("BSZTET", "bsztet", {{"BSZLSZM", 'N', 10, 0}, {"BTETSZ", 'N', 2, 0}}, {"BSZLSZM"},
              {{Value::number(2630000001.0, 0), Value(1)}}, "Beszállítás tétel");
    makeTable("FORG", "forg",
              {{"FSZAM", 'N', 6, 0}, {"FMOZGAS", 'N', 2, 0}, {"FKIRAKTAR", 'N', 3, 0}, {"FBERAKTAR", 'N', 3, 0},
               {"FDATUM", 'D', 8, 0}},
              {"FSZAM"},
              {{Value(300001), Value(1), Value(9), Value(1), Value(day(2026, 1, 2))},
               {Value(300002), Value(1), Value(19), Value(1), Value(day(2026, 1, 2))},
               {Value(300003), Value(1), Value(1), Value(109), Value(day(2026, 1, 2))},
               {Value(100004), Value(1), Value(1), Value(2), Value(day(2026, 1, 2))}},
              "Egyéb forgalom");
    makeTable("RAKTAR", "raktar", {{"RAKSZAM", 'N', 3, 0}, {"RASZAM", 'C', 14, 0}}, {"Str(RAKSZAM,3)+RASZAM"},
              {{Value(1), Value("A1")}}, "Készlet");
    makeTransferLog();
    table::workAreas().closeAll();
  }

  // The lines of a file of the forwarding folder as stored (CP852, CRLF kept off), "" none.
  std::vector<std::string> file(const std::string& name) {
    std::ifstream in(root_ + "/TOVABBIT/" + name, std::ios::binary);
    if (!in) return {"no file"};
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "a line without CRLF in " << name;
      if (end == std::string::npos) break;
      out.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }
  std::vector<std::string> firstItems(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& l : file(name)) out.push_back(l.substr(0, l.find(',')));
    return out;
  }
  std::vector<std::string> folder() {
    std::vector<std::string> out;
    if (!fs::exists(root_ + "/TOVABBIT")) return out;
    for (const auto& e : fs::directory_iterator(root_ + "/TOVABBIT")) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  void clearFolder() { fs::remove_all(root_ + "/TOVABBIT"); fs::create_directories(root_ + "/TOVABBIT"); }

  // The log's records: serial, invoice range, supply range, movement range, mark.
  std::vector<std::string> logRows() {
    const std::string p = root_ + "/MUSZAK.DBF";
    std::vector<std::vector<std::string>> f;
    for (int i : {1, 2, 3, 4, 5, 10, 11, 12}) f.push_back(records(p, i));
    std::vector<std::string> out;
    for (size_t r = 0; r < f[0].size(); ++r)
      out.push_back(f[0][r] + " " + f[1][r] + "-" + f[2][r] + " " + f[3][r] + "-" + f[4][r] + " " + f[5][r] + "-" +
                    f[6][r] + " " + f[7][r]);
    return out;
  }

  // The period form: each GET's block takes the date given for its name, then PgDn.
  void periodForm(rt::Date from, rt::Date to, std::vector<int> keys = {3}) {
    rt::registerFunction("GETGEN", [](rt::Args a) { return Value::array({a[9], a[8]}); });
    for (const char* name : {"HELPCOLLECT", "HELPCLOSE", "GET_ELL"}) rt::registerFunction(name, [](rt::Args) { return Value(); });
    auto pending = std::make_shared<std::deque<int>>(keys.begin(), keys.end());
    rt::registerFunction("READMODALR", [from, to, pending](rt::Args a) {
      for (const Value& g : a[1].asArray()->items) {
        Value v(g.asArray()->at(1).stringOr("") == "dDatum0" ? from : to);
        rt::evalBlock(g.asArray()->at(2), std::span<Value>(&v, 1));
      }
      int key = 27;
      if (!pending->empty()) {
        key = pending->front();
        pending->pop_front();
      }
      return Value(key);
    });
  }
};

TEST_F(PeriodExport, EachSiteGetsItsOwnDelimitedFile) {
  branchData();
  fs::create_directories(root_ + "/TOVABBIT");
  Value slots = Value::array(std::vector<Value>(13));
  ASSERT_TRUE(branch::TOVABBIT1(rt::publics::get("szlafej"), Value(), &slots, 3));
  EXPECT_EQ(folder(), (std::vector<std::string>{"F0160314.TXT", "F0360314.TXT"}));
  // Field by field: quoted texts without their blanks, yyyymmdd, "." decimals, no memo, T/F.
  const auto site1 = file("F0160314.TXT");
  ASSERT_EQ(site1.size(), 1u);
  EXPECT_EQ(site1[0], "\"261/0001\",20260105,\"K\x8B" "b\xA0nya \"\"\x8B\"\"\",1234.50,T");
  EXPECT_EQ(file("F0360314.TXT"), (std::vector<std::string>{"\"263/0002\",20260131,\"Gy\x8Br\",-7.00,F",
                                                            "\"263/0003\",20260201,\"\",0.00,F"}));  // the deleted one is left out
  EXPECT_EQ(std::string(rt::alltrim(slots.asArray()->at(3).stringOr(""))), "263/0004");
  // A progress line per visited site; site 2 has no name, sites 4 to 9 are unknown but named.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Számlafej(Győr) állomány másolása"), lines.end());
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Számlafej(") == 0; }), 8);
  EXPECT_EQ(table::workAreas().areaOf("SZLAFEJ"), 0);

  // The movements: warehouse 9 travels, 19 and 109 stay; the site is the number's first digit.
  clearFolder();
  ASSERT_TRUE(branch::TOVABBIT1(rt::publics::get("forg"), Value(), &slots, 11));
  EXPECT_EQ(firstItems("X0360314.TXT"), (std::vector<std::string>{"300001"}));
  EXPECT_EQ(firstItems("X0160314.TXT"), (std::vector<std::string>{"100004"}));
  EXPECT_EQ(slots.asArray()->at(11).numberOr(0), 300003);
  // The supplies carry their site in the number (field 2), the lines keep the headers' position.
  clearFolder();
  ASSERT_TRUE(branch::TOVABBIT1(rt::publics::get("bszfej"), Value(), &slots, 5));
  ASSERT_TRUE(branch::TOVABBIT1(rt::publics::get("bsztet"), Value(), &slots, 5));
  EXPECT_EQ(firstItems("B0360314.TXT"), (std::vector<std::string>{"3"}));
  EXPECT_EQ(firstItems("C0360314.TXT"), (std::vector<std::string>{"2630000001"}));
  EXPECT_EQ(file("C0160314.TXT"), (std::vector<std::string>{"no file"}));
  EXPECT_EQ(slots.asArray()->at(5).numberOr(0), 2630000001.0);

  // From a start key on, the start record included.
  clearFolder();
  ASSERT_TRUE(branch::TOVABBIT1(rt::publics::get("szlatet"), Value("263/0003"), nullptr, 0));
  EXPECT_EQ(firstItems("T0360314.TXT"), (std::vector<std::string>{"\"263/0003\"", "\"263/0009\""}));
  EXPECT_EQ(file("T0160314.TXT"), (std::vector<std::string>{"no file"}));
}

// A pass that reaches its cap of records stops there: the position is the last record the passes
// visited (the same for every site), the clerk is told that the rest goes next time, and the
// next run from that position sends what the cap left.
TEST_F(PeriodExport, APassStoppedAtItsCapContinuesFromItsLastRecordNextTime) {
  branchData();
  fs::create_directories(root_ + "/TOVABBIT");
  struct Limit {
    Limit() { branch::detail::setVisitLimit(2); }
    ~Limit() { branch::detail::setVisitLimit(0); }
  } limit;
  Value slots = Value::array(std::vector<Value>(13));
  // In key order 261/0001 (site 1), 263/0002, 263/0003 (site 3): two records a site.
  ASSERT_TRUE(branch::TOVABBIT1(rt::publics::get("szlafej"), Value(), &slots, 3));
  EXPECT_EQ(firstItems("F0160314.TXT"), (std::vector<std::string>{"\"261/0001\""}));
  EXPECT_EQ(firstItems("F0360314.TXT"), (std::vector<std::string>{"\"263/0002\""}));
  const Value position = slots.asArray()->at(3);
  EXPECT_EQ(std::string(rt::alltrim(position.stringOr(""))), "263/0002");
  EXPECT_TRUE(shown("Számlafej: 2 rekord után a továbbítás megállt.|A többit a következő adattovábbítás küldi."));
  // The lines follow the headers' position unless they were stopped before it.
  ASSERT_TRUE(branch::TOVABBIT1(rt::publics::get("szlatet"), Value(), &slots, 3));
  EXPECT_EQ(std::string(rt::alltrim(slots.asArray()->at(3).stringOr(""))), "263/0002");
  slots.asArray()->items[2] = Value(rt::padr("263/0004", 10));
  ASSERT_TRUE(branch::TOVABBIT1(rt::publics::get("szlatet"), Value(), &slots, 3));
  EXPECT_EQ(std::string(rt::alltrim(slots.asArray()->at(3).stringOr(""))), "263/0002") << "the lines stopped before the headers' position";

  // The next run from there: what the cap left travels, nothing is skipped.
  clearFolder();
  boxes.clear();
  ASSERT_TRUE(branch::TOVABBIT1(rt::publics::get("szlafej"), position, &slots, 3));
  EXPECT_EQ(firstItems("F0360314.TXT"), (std::vector<std::string>{"\"263/0002\"", "\"263/0003\""}));
  EXPECT_EQ(std::string(rt::alltrim(slots.asArray()->at(3).stringOr(""))), "263/0004");
  EXPECT_FALSE(shown("megállt"));

  // A pass that ends within the cap stores the table's last key as before.
  branch::detail::setVisitLimit(3);
  clearFolder();
  ASSERT_TRUE(branch::TOVABBIT1(rt::publics::get("szlafej"), Value(), &slots, 3));
  EXPECT_EQ(firstItems("F0360314.TXT"), (std::vector<std::string>{"\"263/0002\"", "\"263/0003\""}));
  EXPECT_EQ(std::string(rt::alltrim(slots.asArray()->at(3).stringOr(""))), "263/0004");
}

TEST_F(PeriodExport, SiteCharacterSwitchAndPeriod) {
  struct Case {
    const char* what;
    bool razun, ev2000;
    rt::Date from, to;
    std::vector<std::string> headers3, lines3;  // site 3's files
  };
  const rt::Date none;
  const std::vector<Case> cases = {
      {"two-digit years: the third character", true, false, none, none, {"\"263/0002\"", "\"263/0003\""},
       {"\"263/0002\"", "\"263/0003\"", "\"263/0009\""}},
      {"four-digit years: the fifth", true, true, none, none, {"\"20263/0002\"", "\"20263/0003\""},
       {"\"20263/0002\"", "\"20263/0003\"", "\"20263/0009\""}},
      {"switch off: no file", false, false, none, none, {"no file"}, {"no file"}},
      {"period to the month's last day", true, false, day(2026, 1, 1), day(2026, 1, 31), {"\"263/0002\""}, {"\"263/0002\""}},
      {"period without a start", true, false, none, day(2026, 1, 31), {"\"263/0002\""}, {"\"263/0002\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    emptyDataDir();
    branchData(c.ev2000);
    razun(c.razun);
    fs::create_directories(root_ + "/TOVABBIT");
    rt::PrivateScope scope;
    scope.declare("dDatum0", Value(c.from));
    scope.declare("dDatum", Value(c.to));
    Value slots = Value::array(std::vector<Value>(13));
    branch::TOVABBIT1(rt::publics::get("szlafej"), Value(), &slots, 3);
    branch::TOVABBIT1(rt::publics::get("szlatet"), Value(), &slots, 3);
    EXPECT_EQ(firstItems("F0360314.TXT"), c.headers3);
    EXPECT_EQ(firstItems("T0360314.TXT"), c.lines3);
    EXPECT_FALSE(rt::isEmpty(slots.asArray()->at(3)));  // the position is kept with the switch off too
  }
}

TEST_F(PeriodExport, RunModesAndTheLog) {
  struct Case {
    const char* what;
    std::vector<int> menu;
    std::vector<std::string> answers;
    bool earlier;  // a transfer up to 263/0002, supply 2610000002 and movement 300001 in the log
    int periodKey;  // 0: no period form; else its last key
    std::vector<std::string> log;
    std::vector<std::string> site3;  // the invoice file of site 3
  };
  const std::vector<Case> cases = {
      {"partial on an empty log", {1}, {}, false, 0, {"1 -263/0004 0-2630000001 0-300003 1"}, {"\"263/0002\"", "\"263/0003\""}},
      {"partial after a transfer", {1}, {}, true, 0,
       {"1 261/0001-263/0002 0-2610000002 0-300001 1", "2 263/0002-263/0004 2610000002-2630000001 300001-300003 1"},
       {"\"263/0002\"", "\"263/0003\""}},
      {"full after a yes", {2}, {"I"}, true, 0,
       {"1 261/0001-263/0002 0-2610000002 0-300001 1", "2 -263/0004 0-2630000001 0-300003 1"},
       {"\"263/0002\"", "\"263/0003\""}},
      {"full not confirmed", {2}, {"N"}, false, 0, {}, {"no file"}},
      {"mode box left", {0}, {}, false, 0, {}, {"no file"}},
      {"period", {4}, {}, false, 3, {"1 -263/0004 0-2630000001 0-300003 1"}, {"\"263/0002\""}},
      {"period form left", {4}, {}, false, 27, {}, {"no file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    emptyDataDir();
    branchData();
    if (c.earlier)
      append(rt::publics::get("muszak"), {{Value(1), Value("261/0001"), Value("263/0002"), Value(0),
                                           Value::number(2610000002.0, 0), Value(), Value(), Value(), Value(), Value(0),
                                           Value(300001), Value(1), Value(day(2026, 3, 1))}});
    if (c.periodKey) periodForm(day(2026, 1, 1), day(2026, 1, 31), {c.periodKey});
    menuAnswers = std::deque<int>(c.menu.begin(), c.menu.end());
    boxAnswers = std::deque<std::string>(c.answers.begin(), c.answers.end());
    boxes.clear();
    branch::DATAEXP_1();
    EXPECT_EQ(logRows(), c.log);
    EXPECT_EQ(firstItems("F0360314.TXT"), c.site3);
    EXPECT_EQ(menus.back().entries.size(), 4u);
    EXPECT_EQ(menus.back().entries[3], "Adattovábbítás időszakra");
    EXPECT_EQ(table::workAreas().areaOf("MUSZAK"), 0);
    const auto dates = records(root_ + "/MUSZAK.DBF", 13);
    EXPECT_EQ(dates.size(), c.log.size());
  }
}

TEST_F(PeriodExport, RepeatStartsWhereTheChosenTransferStarted) {
  branchData();
  append(rt::publics::get("muszak"),
         {{Value(1), Value(), Value("261/0001"), Value(), Value::number(2610000002.0, 0), Value(), Value(7), Value(), Value(),
           Value(), Value(300001), Value(1), Value(day(2026, 3, 1))},
          {Value(2), Value("261/0001"), Value("263/0002"), Value::number(2610000002.0, 0), Value::number(2630000001.0, 0),
           Value(7), Value(9), Value(), Value(), Value(300001), Value(300003), Value(1), Value(day(2026, 3, 2))}});
  std::string title;
  int browsed = 0;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    title = TableDesc(a[1]).title();
    ++browsed;
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(2);  // the clerk picks the second transfer
    return Value::array({w->fieldGet(1)});
  });
  menuAnswers = {3};
  branch::DATAEXP_1();
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(title, "Továbbítás kezdő elemének kiválasztása");
  EXPECT_EQ(TableDesc(util::varValue("muszak")).title(), "Továbbítás");
  // From the chosen transfer's own start on; the partner range comes over from the last record.
  EXPECT_EQ(firstItems("F0160314.TXT"), (std::vector<std::string>{"\"261/0001\""}));
  EXPECT_EQ(logRows().back(), "3 261/0001-263/0004 2610000002-2630000001 300001-300003 1");
  EXPECT_EQ(records(root_ + "/MUSZAK.DBF", 6).back(), "7");
  EXPECT_EQ(records(root_ + "/MUSZAK.DBF", 7).back(), "9");

  // Esc in the browse: nothing more is recorded.
  rt::registerFunction("KODBROWSE", [](rt::Args) { return Value::array(); });
  menuAnswers = {3};
  branch::DATAEXP_1();
  EXPECT_EQ(logRows().size(), 3u);
}

TEST_F(PeriodExport, TheDateOfTheRecordAndARunThatCouldNotWrite) {
  branchData();
  // The transfer folder cannot be made (a file has its name): said, and nothing recorded.
  write("TOVABBIT", "a file");
  menuAnswers = {2};
  boxAnswers = {"I"};
  branch::DATAEXP_1();
  EXPECT_TRUE(shown("TOVABBIT alkönyvtár létrehozási hiba !"));
  EXPECT_TRUE(records(root_ + "/MUSZAK.DBF").empty());
  fs::remove(root_ + "/TOVABBIT");
  // A file that cannot be written (its name is taken by a folder): named, and no record.
  fs::create_directories(root_ + "/TOVABBIT/F0360314.TXT");
  menuAnswers = {2};
  boxAnswers = {"I"};
  branch::DATAEXP_1();
  EXPECT_TRUE(shown("F0360314.TXT"));
  EXPECT_TRUE(records(root_ + "/MUSZAK.DBF").empty());
  // The other files of the run are there; the next run writes everything again.
  EXPECT_EQ(firstItems("F0160314.TXT"), (std::vector<std::string>{"\"261/0001\""}));
  fs::remove(root_ + "/TOVABBIT/F0360314.TXT");
  menuAnswers = {2};
  boxAnswers = {"I"};
  branch::DATAEXP_1();
  ASSERT_EQ(records(root_ + "/MUSZAK.DBF").size(), 1u);
  table::OpenSpec spec = openSpec(root_ + "/MUSZAK.DBF", "PEEK");
  const int n = table::workAreas().use(spec, 0);
  table::workAreas().area(n)->goTo(1);
  EXPECT_EQ(table::workAreas().area(n)->fieldGet(13).asDate(), day(2026, 3, 14));
  table::workAreas().close(n);
}

TEST_F(PeriodExport, WithAnArgumentOnlyTheStockPassRuns) {
  branchData();
  boxAnswers = {"I"};
  branch::DATAEXP_1(Value("X"));
  EXPECT_TRUE(menus.empty());  // no mode box
  EXPECT_TRUE(shown("Valamennyi adatot továbbítani kívánja ?"));
  EXPECT_EQ(folder(), std::vector<std::string>{});
  EXPECT_EQ(logRows(), (std::vector<std::string>{"1 - 0-0 0-0 1"}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Készlet(Győr) állomány másolása"), lines.end());
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Számlafej(") == 0; }), 0);
}

TEST_F(PeriodExport, AKeyTooWideForTheLogIsNamedNotCut) {
  branchData();
  fs::remove(root_ + "/MUSZAK.DBF");
  makeTransferLog(5);
  table::workAreas().closeAll();
  menuAnswers = {1};
  branch::DATAEXP_1();
  EXPECT_TRUE(shown("MSZLAIG: 263/0004")) << (boxes.empty() ? "" : boxes.back().text);
  EXPECT_TRUE(records(root_ + "/MUSZAK.DBF").empty());
}

TEST_F(PeriodExport, PartialRunsLeaveNoHeaderOrLineBehind) {
  branchData();
  // 120 headers of site 3 with 1000 lines between them, appended in two goes around a run.
  std::vector<std::vector<Value>> heads, items;
  auto number = [](int i) { return Value("263/" + std::to_string(10000 + i).substr(1)); };
  for (int i = 10; i < 130; ++i) heads.push_back({number(i), Value(day(2026, 2, 1))});
  for (int l = 0; l < 1000; ++l) items.push_back({number(10 + l % 120), Value(l / 120 + 1), Value::number(l, 2)});
  auto firstHalf = [](const std::vector<std::vector<Value>>& v, bool first, auto pred) {
    std::vector<std::vector<Value>> out;
    for (const auto& r : v)
      if (pred(r) == first) out.push_back(r);
    return out;
  };
  auto early = [](const std::vector<Value>& r) { return r[0].asString() < "263/0070"; };
  append(rt::publics::get("szlafej"), firstHalf(heads, true, early));
  append(rt::publics::get("szlatet"), firstHalf(items, true, early));
  std::set<std::string> sentLines;
  auto run = [&] {
    clearFolder();
    menuAnswers = {1};
    branch::DATAEXP_1();
    for (const std::string& l : file("T0360314.TXT")) sentLines.insert(l);
  };
  run();
  append(rt::publics::get("szlafej"), firstHalf(heads, false, early));
  append(rt::publics::get("szlatet"), firstHalf(items, false, early));
  run();
  const auto log = logRows();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(0, 11), "1 -263/0069");
  EXPECT_EQ(log[1].substr(0, 20), "2 263/0069-263/0129 ");
  // The second run starts at the first run's last header, so its lines are there again.
  EXPECT_EQ(firstItems("F0360314.TXT").front(), "\"263/0069\"");
  EXPECT_EQ(sentLines.size(), 1000u + 3u);  // every line once, and the three of the fixture
}

TEST_F(PeriodExport, TwoStationsRecordTwoTransfers) {
  branchData();
  auto run = [this] {
    menuAnswers = {1};
    boxAnswers.clear();
    branch::DATAEXP_1();
    return 0;
  };
  const pid_t first = elsewhere(run), second = elsewhere(run);
  EXPECT_EQ(reap(first), 0);
  EXPECT_EQ(reap(second), 0);
  EXPECT_EQ(records(root_ + "/MUSZAK.DBF", 1), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(records(root_ + "/MUSZAK.DBF", 2), (std::vector<std::string>{"", "263/0004"}));
}

}  // namespace vab::testing
