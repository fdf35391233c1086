// The invoice number check: runs, gaps and deleted numbers as a table of cases, the selection by
// the period and by the year prefix, and the whole run writing the yearly report in the data
// directory under any date format.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "finance/debtors/dvarh_fixture.h"
#include "finance/debtors/invoice_numbers.h"
#include "platform/rt/settings_scope.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

namespace debtors = finance::debtors;

struct DvarhHeader {
  const char* number;
  rt::Date done;
  bool deleted = false;
};

class DvarhNumbers : public DvarhTest {
 protected:
  void headers(const std::vector<DvarhHeader>& list) {
    for (const DvarhHeader& h : list)
      appendRecord("szlafej", std::vector<std::pair<const char*, Value>>{{"SZAMLSZAM", Value(h.number)}, {"SZALLDAT", Value(h.done)}},
                   h.deleted);
  }
  std::string report(rt::Date from, rt::Date to) {
    Value save;
    EXPECT_TRUE(DBSET(rt::publics::get("szlafej"), save, Value(1)));
    const std::string r = debtors::invoiceNumberReport(from, to);
    DBREST(save);
    return r;
  }
  std::string fileBytes(const std::string& name) const {
    std::ifstream in(data_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

const rt::Date kIn = rt::Date::fromYmd(2019, 5, 10);

TEST_F(DvarhNumbers, RunsGapsAndDeletedNumbers) {
  // Each case performed in a year of its own: the other cases' headers stay outside its period.
  struct Case {
    const char* what;
    int year;
    std::vector<std::pair<const char*, bool>> numbers;  // number, deleted
    std::string bytes;
  } cases[] = {
      {"nothing missing", 2011, {{"2011000001", false}, {"2011000002", false}, {"2011000003", false}}, "2011000001-2011000003"},
      {"a gap", 2012, {{"1", false}, {"2", false}, {"4", false}, {"5", false}}, "1         -2\r\n4         -5"},
      {"deleted inside a run", 2013, {{"1", false}, {"2", true}, {"3", false}}, "1         -3\r\nT\xF6r\xF6lt:\r\n2         \r\n"},
      {"a gap before a deleted number", 2014, {{"1", false}, {"3", true}, {"4", false}},
       "1         -1\r\n3         -4\r\nT\xF6r\xF6lt:\r\n3         \r\n"},
      {"no header in the period", 2015, {}, ""},
  };
  for (const Case& c : cases) {
    std::vector<DvarhHeader> list;
    for (const auto& [number, deleted] : c.numbers) list.push_back({number, rt::Date::fromYmd(c.year, 5, 10), deleted});
    headers(list);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(report(rt::Date::fromYmd(c.year, 1, 1), rt::Date::fromYmd(c.year, 12, 31)), c.bytes);
  }
}

TEST_F(DvarhNumbers, PeriodOrYearPrefixSelects) {
  headers({{"2018000009", rt::Date::fromYmd(2019, 6, 3)},     // another prefix, performed in the period
           {"2019000001", rt::Date::fromYmd(2019, 2, 1)},     // the year's prefix, before the period
           {"2019000002", rt::Date::fromYmd(2020, 1, 4)},     // the year's prefix, after the period
           {"2020000001", rt::Date::fromYmd(2020, 1, 4)}});  // neither
  EXPECT_EQ(report(rt::Date::fromYmd(2019, 6, 1), rt::Date::fromYmd(2019, 6, 30)), "2018000009-2018000009\r\n2019000001-2019000002");
  // Without a first day no number is taken by its prefix, and the last day names the year.
  EXPECT_EQ(report(rt::Date(), rt::Date::fromYmd(2019, 1, 31)), "");
  EXPECT_EQ(debtors::invoiceNumberFileName(rt::Date(), rt::Date::fromYmd(2019, 1, 31)), "SZLASZAM2019.TXT");
}

TEST_F(DvarhNumbers, TheRunWritesTheYearsReportInTheDataDirectoryAndNamesIt) {
  headers({{"2019000001", kIn}, {"2019000002", kIn, true}, {"2019000004", kIn}});
  std::ofstream(data_ / "SZLASZAM2019.TXT", std::ios::binary) << "an older report that is longer than the new one\r\n";
  rt::registerFunction("DATBEKER", [](rt::Args a) {
    EXPECT_EQ(a[2].stringOr(""), "Időszak");
    EXPECT_TRUE(a[3].logicalOr(false));
    return Value::array({Value(rt::Date::fromYmd(2019, 1, 1)), Value(rt::Date::fromYmd(2019, 12, 31))});
  });
  const auto before = [this] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(data_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> files = before();
  {
    rt::DateFormatScope twoDigits("yy.mm.dd");
    debtors::SZSZAMELL();
  }
  EXPECT_EQ(fileBytes("SZLASZAM2019.TXT"), "2019000001-2019000002\r\n2019000004-2019000004\r\nT\xF6r\xF6lt:\r\n2019000002\r\n");
  EXPECT_EQ(before(), files) << "the report took the old one's place; no temporary file is left";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find((data_ / "SZLASZAM2019.TXT").string()), std::string::npos) << boxes[0];

  // Esc in the period dialog writes nothing.
  rt::registerFunction("DATBEKER", [](rt::Args) { return Value(); });
  std::filesystem::remove(data_ / "SZLASZAM2019.TXT");
  boxes.clear();
  debtors::SZSZAMELL();
  EXPECT_FALSE(std::filesystem::exists(data_ / "SZLASZAM2019.TXT"));
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vab::testing
