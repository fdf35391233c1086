// Site-aware numbering of new document headers: the last number of the year and site continued,
// in the field's own layout, from the counter table or from the table itself, and never the same
// number for two workstations that reserve at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "sales/helpers/document_numbers.h"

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

TEST_F(SiteNumbering, TwoWorkstationsReservingAtOnceGetTwoNumbers) {
  rt::publics::set("cTphKod", Value("1"));
  headers('C', 8, {{Value("19100007"), date(2019, 1, 1)}});
  int out[2], go[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // A workstation of its own: its own open of the table.
      table::workAreas().closeAll();
      if (!DBSELECT(desc_, Value(false), Value(1))) ::_exit(1);
      char c;
      (void)!::read(go[0], &c, 1);
      const std::string n = next(2019, true).stringOr("?");
      (void)!::write(out[1], n.data(), n.size());
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  (void)!::write(go[1], "xx", 2);
  std::set<std::string> got;
  for (int k = 0; k < 2; ++k) {
    char buf[8];
    ASSERT_EQ(::read(out[0], buf, 8), 8);
    got.insert(std::string(buf, 8));
  }
  for (pid_t p : kids) ::waitpid(p, nullptr, 0);
  EXPECT_EQ(got, (std::set<std::string>{"19100008", "19100009"}));
  EXPECT_EQ(next(2019, true).stringOr(""), "19100010");
}

}  // namespace vab::sales::site_numbering_test
