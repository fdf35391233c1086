// Site-aware numbering of new document headers: the last number of the year and site continued,
// in the field's own layout, from the counter table or from the table itself, and never the same
// number for two workstations that reserve at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "sales/helpers/document_numbers.h"
#include "docstore/write_unit.h"

namespace vab::sales::site_numbering_test {

using rt::Value;

class SiteNumbering : public vab::testing::HelpersTest {
 protected:
  // PTAR: number field 1 (as given), date field 2; open in order 1 on its first record.
  void headers(char type, int width, const std::vector<std::pair<Value, Value>>& rows, std::vector<int> deleted = {}) {
    desc_ = makeTable("PTAR", "ptar", {{"PSZAM", type, width, 0}, {"PDATUM", 'D', 8, 0}}, {"PSZAM"});
    std::vector<std::vector<Value>> recs;
    for (const auto& [n, d] : rows) recs.push_back({n, d});
    append(desc_, recs);
    ASSERT_TRUE(DBSELECT(desc_, Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (int r : deleted) {
      w.goTo(static_cast<uint32_t>(r));
      ASSERT_TRUE(w.rlock());
      w.deleteRecord();
      w.unlockAll();
    }
    w.goTop();
  }
  Value next(int year, bool reserve = false, int mode = 1) {
    const Value form = Value::array({Value("old"), Value(), Value()});
    EXPECT_TRUE(SZLASZGENP(Value(mode), form, Value(1), Value(1), date(year, 6, 1), Value(2), Value(1), Value(reserve)));
    return form.asArray()->at(1);
  }

  Value desc_;
};

TEST_F(SiteNumbering, ContinuesTheLastNumberOfTheYearAndSite) {
  struct Case {
    const char* what;
    char type;
    int width;
    const char* site;
    std::vector<std::pair<Value, Value>> rows;
    std::vector<int> deleted;
    int year;
    Value want;
  } cases[] = {
      {"empty, text 8", 'C', 8, "1", {}, {}, 2019, Value("19100001")},
      {"empty, number 8", 'N', 8, "1", {}, {}, 2019, Value(19100001)},
      {"empty, text 10", 'C', 10, "1", {}, {}, 2019, Value("2019100001")},
      {"empty, number 10", 'N', 10, "1", {}, {}, 2019, Value(2019100001)},
      {"deleted last", 'C', 8, "1", {{Value("19100004"), date(2019, 1, 5)}, {Value("19100005"), date(2019, 2, 1)}}, {2}, 2019,
       Value("19100006")},
      {"previous year and other site before the range", 'C', 10, "2",
       {{Value("2018200044"), date(2018, 3, 1)}, {Value("2019100007"), date(2019, 3, 1)}}, {}, 2019, Value("2019200001")},
      {"new year", 'N', 8, "1", {{Value(18100120), date(2018, 12, 30)}}, {}, 2019, Value(19100001)},
      {"counters from 99000 on", 'C', 8, "1",
       {{Value("19198999"), date(2019, 1, 1)}, {Value("19199000"), date(2019, 1, 2)}}, {}, 2019, Value("19199001")},
      {"a year of the 2000s with two digits", 'N', 8, "1",
       {{Value(1100004), date(2001, 5, 1)}, {Value(2100001), date(2002, 1, 1)}}, {}, 2001, Value(1100005)},
      {"the last century's two digits", 'C', 8, "1", {{Value("99100041"), date(1999, 4, 1)}}, {}, 1999, Value("99100042")},
  };
  for (const auto& c : cases) {
    table::workAreas().closeAll();
    std::filesystem::remove(root_ + "/PTAR.DBF");
    std::filesystem::remove(root_ + "/PTAR1.NTX");
    rt::publics::set("cTphKod", Value(c.site));
    headers(c.type, c.width, c.rows, c.deleted);
    const Value got = next(c.year);
    if (c.type == 'C') EXPECT_EQ(got.stringOr("?"), c.want.asString()) << c.what;
    else EXPECT_EQ(got.numberOr(-1), c.want.asNumber()) << c.what;
  }
}

TEST_F(SiteNumbering, LeavesTheTableAsItFoundIt) {
  rt::publics::set("cTphKod", Value("1"));
  headers('C', 8, {{Value("19100002"), date(2019, 1, 1)}, {Value("19100001"), date(2019, 1, 1)},
                   {Value("19100003"), date(2019, 1, 1)}}, {3});
  table::WorkArea& w = *table::workAreas().currentArea();
  w.setOrder(0);
  w.goTo(2);
  EXPECT_EQ(next(2019).stringOr(""), "19100004");
  EXPECT_EQ(w.recNo(), 2u);
  EXPECT_EQ(w.order(), 0);
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_EQ(next(2019, false, 2).stringOr(""), "old");  // only a new document is numbered
}

TEST_F(SiteNumbering, CounterKindIsTheAliasWithOtherSites) {
  const Value counters = makeTable("ALLOMANY", "allomany", {{"NEV", 'C', 8, 0}, {"SZAM", 'N', 8, 0}, {"EV", 'N', 4, 0}, {"MEGJ", 'C', 5, 0}},
                                   {"NEV", "NEV+STR(EV,4)"});
  rt::publics::set("lKulcsDbf", Value(true));
  // Sites "" and "1" share the alias's counter; site "2" has its own.
  const struct {
    const char* site;
    const char* first;
    const char* second;
  } cases[] = {{"", "2019000001", "2019000002"}, {"1", "2019100003", "2019100004"}, {"2", "2019200001", "2019200002"}};
  for (const auto& [site, first, second] : cases) {
    rt::publics::set("cTphKod", Value(site));
    headers('C', 10, {});
    EXPECT_EQ(next(2019, false).stringOr(""), first) << site;  // only read
    EXPECT_EQ(next(2019, true).stringOr(""), first) << site;
    EXPECT_EQ(next(2019, true).stringOr(""), second) << site;
    table::workAreas().closeAll();
    std::filesystem::remove(root_ + "/PTAR.DBF");
    std::filesystem::remove(root_ + "/PTAR1.NTX");
  }
  ASSERT_TRUE(DBSELECT(counters, Value(false), Value(1)));
  table::WorkArea& w = *table::workAreas().currentArea();
  std::vector<std::string> kinds;
  for (w.goTop(); !w.eof(); w.skip(1)) kinds.push_back(std::string(rt::alltrim(w.fieldGet(1).stringOr(""))));
  EXPECT_EQ(kinds, (std::vector<std::string>{"PTAR", "PTAR2"}));
}

// Two workstations storing documents at once, numbered by the site numbering: the form shows
// the next number and a reservation holds none; the stored numbers are drawn by the write unit
// under the header table's lock, distinct and without a gap, past the numbers stored before,
// with the counter table or without it.
TEST_F(SiteNumbering, TwoWorkstationsStoringAtOnceTakeDistinctGaplessNumbers) {
  constexpr int kSaves = 5;
  struct Case {
    const char* what;
    bool counterTable;
    std::vector<std::string> stored;  // headers there before
    long first;                       // the counter of the first number drawn
  } cases[] = {{"after the last stored number", false, {"19100007"}, 8}, {"from the counter table", true, {"19100003"}, 1}};
  // The settings it changes are given back as found: later tests of the program run on them.
  const Value kulcs = rt::publics::get("lKulcsDbf"), counters = rt::publics::get("allomany"), site = rt::publics::get("cTphKod");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table::workAreas().closeAll();
    for (const char* f : {"/PTAR.DBF", "/PTAR1.NTX", "/PTARTET.DBF", "/PTARTET1.NTX", "/ALLOMANY.DBF", "/ALLOMANY1.NTX", "/ALLOMANY2.NTX"})
      std::filesystem::remove(root_ + f);
    rt::publics::set("cTphKod", Value("1"));
    rt::publics::set("lKulcsDbf", Value(c.counterTable));
    if (c.counterTable)
      makeTable("ALLOMANY", "allomany", {{"NEV", 'C', 8, 0}, {"SZAM", 'N', 8, 0}, {"EV", 'N', 4, 0}, {"MEGJ", 'C', 5, 0}},
                {"NEV", "NEV+STR(EV,4)"});
    std::vector<std::pair<Value, Value>> rows;
    for (const std::string& n : c.stored) rows.emplace_back(Value(n), date(2019, 1, 1));
    headers('C', 8, rows);
    makeTable("PTARTET", "ptartet", {{"PSZAM", 'C', 8, 0}, {"PTSZ", 'N', 2, 0}, {"PTSZOV", 'C', 10, 0}}, {"PSZAM"});
    const auto number = [](long counter) { return "191" + std::string(5 - std::to_string(counter).size(), '0') + std::to_string(counter); };
    std::string shown = number(c.first);
    if (std::find(c.stored.begin(), c.stored.end(), shown) != c.stored.end()) shown = number(c.first + 1);
    if (!c.counterTable) {
      ASSERT_TRUE(DBSELECT(desc_, Value(false), Value(1)));
      EXPECT_EQ(next(2019, true).stringOr(""), shown);
      EXPECT_EQ(next(2019, true).stringOr(""), shown);  // a reservation holds nothing
    }
    table::workAreas().closeAll();
    int out[2], go[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> kids;
    for (int k = 0; k < 2; ++k) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(out[0]);
        table::workAreas().closeAll();
        char x;
        (void)!::read(go[0], &x, 1);
        for (int i = 0; i < kSaves; ++i) {
          docstore::WriteUnit u;
          u.kind = "PTARPROBA";
          u.headerTable = "ptar";
          u.lineTable = "ptartet";
          u.siteNumbering = true;
          u.numberDateField = 2;
          u.numberDate = date(2019, 6, 1);
          u.header = Value::array({Value(), date(2019, 6, 1)});
          u.lines = Value::array({Value::array({Value(), Value(), Value("tétel")})});
          if (docstore::writeUnitWrite(u) != docstore::WriteOutcome::Written) ::_exit(2);
          const std::string n(rt::rtrim(u.number.stringOr("?")));
          (void)!::write(out[1], (n + "\n").data(), n.size() + 1);
        }
        ::_exit(0);
      }
      kids.push_back(pid);
    }
    ::close(out[1]);
    (void)!::write(go[1], "xx", 2);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t p : kids) {
      int status = 0;
      ::waitpid(p, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::multiset<std::string> reported;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) reported.insert(text.substr(at, nl - at));
    // Every number once, none left out but the ones stored before.
    std::multiset<std::string> want;
    for (long k = c.first; static_cast<int>(want.size()) < 2 * kSaves; ++k)
      if (std::find(c.stored.begin(), c.stored.end(), number(k)) == c.stored.end()) want.insert(number(k));
    EXPECT_EQ(reported, want);
    // Stored as reported: each header with its line.
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(1)));
    table::WorkArea& l = *table::workAreas().currentArea();
    std::multiset<std::string> lines;
    for (l.goTop(); !l.eof(); l.skip(1)) lines.insert(std::string(rt::rtrim(l.fieldGet(1).stringOr(""))));
    EXPECT_EQ(lines, want);
    ASSERT_TRUE(DBSELECT(desc_, Value(false), Value(1)));
    table::WorkArea& h = *table::workAreas().currentArea();
    std::multiset<std::string> heads;
    for (h.goTop(); !h.eof(); h.skip(1)) heads.insert(std::string(rt::rtrim(h.fieldGet(1).stringOr(""))));
    for (const std::string& n : c.stored) want.insert(n);
    EXPECT_EQ(heads, want);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/PTAR.NUM"));
  }
  rt::publics::set("lKulcsDbf", kulcs);
  rt::publics::set("allomany", counters);
  rt::publics::set("cTphKod", site);
}

}  // namespace vab::sales::site_numbering_test
