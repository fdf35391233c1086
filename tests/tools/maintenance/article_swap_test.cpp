// The article-code swap: chains resolved, a cycle refused, stock rows merged into one, the old
// articles' names marked once (a full name left whole and named), and a log per table.
#include <gtest/gtest.h>

#include <map>

#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;

class ArticleSwap : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("akodjav");
    openDataDir();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("I");
    });
  }
  void TearDown() override { closeDataDir(); }
  void swaps(const std::vector<std::pair<const char*, const char*>>& pairs) {
    const std::string path = (data_ / "AGCSERE.DBF").string();
    std::filesystem::remove(path);
    table::createTable(path, {{"AGCROL", 'C', 14, 0}, {"AGCRA", 'C', 14, 0}});
    const int area = table::workAreas().use({path, "", true, false, {}});
    table::WorkArea* w = table::workAreas().area(area);
    for (const auto& [from, to] : pairs) {
      ASSERT_TRUE(w->append());
      w->fieldPut(1, Value(from));
      w->fieldPut(2, Value(to));
    }
    w->commit();
    table::workAreas().close(area);
  }
  void rows(const char* var, const std::vector<std::vector<std::pair<int, Value>>>& rs) {
    const Value d = rt::publics::get(var);
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea* a = table::workAreas().currentArea();
    for (const auto& r : rs) {
      ASSERT_TRUE(a->append());
      for (const auto& [f, v] : r) a->fieldPut(f, v);
    }
    a->commit();
    DB_IO(d, DBIO_CLOSE);
  }
  // Every live row's fields, as text joined by "|".
  std::vector<std::string> live(const char* var, std::vector<int> fields) {
    std::vector<std::string> out;
    const Value d = rt::publics::get(var);
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea* a = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= a->lastRec(); ++r) {
      a->goTo(r);
      if (a->deleted()) continue;
      std::string row;
      for (int f : fields) {
        const Value v = a->fieldGet(f);
        row += (v.isNumeric() ? rt::str(v.asNumber(), 10, 0) : std::string(v.stringOr(""))) + "|";
      }
      out.emplace_back(rt::alltrim(row));
    }
    DB_IO(d, DBIO_CLOSE);
    for (auto& s : out) {
      std::string t;
      for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != ' ') t += s[i];
      s = t;
    }
    return out;
  }
  std::vector<std::string> boxes;
};

TEST_F(ArticleSwap, ChainsGoToTheirEndStockRowsMergeAndOldNamesAreMarkedOnce) {
  // A to B and B to C: both to C. An empty new number and an unchanged one are ignored; the
  // first pair of an old number wins.
  swaps({{"A", "B"}, {"B", "C"}, {"D", ""}, {"E", "E"}, {"A", "X"}});
  rows("agtor", {{{1, Value("A")}, {2, Value("Alma")}},
                 {{1, Value("B")}, {2, Value("_Barack")}},
                 {{1, Value("C")}, {2, Value("Citrom")}},
                 {{1, Value("D")}, {2, Value("Dinnye")}}});
  rows("szlatet", {{{1, Value("S1")}, {3, Value("A")}}, {{1, Value("S1")}, {3, Value("B")}}, {{1, Value("S2")}, {3, Value("D")}},
                   {{1, Value("S3")}, {3, Value("A")}}, {{1, Value("S4")}, {3, Value("A")}}, {{1, Value("S5")}, {3, Value("A")}}});
  // Warehouse 1: A opening 5 and C opening 3, one row of 8 after; warehouse 2: only B.
  rows("raktar", {{{1, Value(1)}, {2, Value("A")}, {3, Value::number(5, 3)}, {4, Value::number(500, 2)}, {6, Value::number(1, 3)}},
                  {{1, Value(1)}, {2, Value("C")}, {3, Value::number(3, 3)}, {4, Value::number(300, 2)}, {8, Value::number(2, 3)}},
                  {{1, Value(2)}, {2, Value("B")}, {3, Value::number(7, 3)}}});
  rt::callFunction("AKODJAV");
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("2 cikkszám cseréje"), std::string::npos) << boxes[0];
  EXPECT_EQ(live("szlatet", {1, 3}), (std::vector<std::string>{"S1|C|", "S1|C|", "S2|D|", "S3|C|", "S4|C|", "S5|C|"}));
  EXPECT_EQ(live("raktar", {1, 2, 3, 4, 6, 8}), (std::vector<std::string>{"1|C|8|800|1|2|", "2|C|7|0|0|0|"}));
  EXPECT_EQ(live("agtor", {1, 2}), (std::vector<std::string>{"A|_Alma|", "B|_Barack|", "C|Citrom|", "D|Dinnye|"}));
  const std::string& log = boxes.back();
  EXPECT_NE(log.find(rt::padr("SZLATET", 10) + " állományban         5 db csere történt\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(rt::padr("RAKTAR", 10) + " állományban         2 db csere történt\r\n"), std::string::npos) << log;
  // A second run finds nothing left to swap and marks nothing again.
  boxes.clear();
  rt::callFunction("AKODJAV");
  EXPECT_EQ(boxes.back(), "Nem történt csere.");
  EXPECT_EQ(live("agtor", {1, 2}), (std::vector<std::string>{"A|_Alma|", "B|_Barack|", "C|Citrom|", "D|Dinnye|"}));
}

TEST_F(ArticleSwap, ACycleRefusesAndAFullNameStaysWholeAndNamed) {
  swaps({{"A", "B"}, {"B", "A"}});
  rows("szlatet", {{{1, Value("S1")}, {3, Value("A")}}});
  rt::callFunction("AKODJAV");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("körbe érnek"), std::string::npos) << boxes[0];
  EXPECT_EQ(live("szlatet", {3}), std::vector<std::string>{"A|"});

  boxes.clear();
  swaps({{"A", "C"}});
  rows("agtor", {{{1, Value("A")}, {2, Value(std::string(40, 'N'))}}});
  rt::callFunction("AKODJAV");
  EXPECT_EQ(live("szlatet", {3}), std::vector<std::string>{"C|"});
  EXPECT_EQ(live("agtor", {2}), std::vector<std::string>{std::string(40, 'N') + "|"});
  EXPECT_NE(boxes.back().find("jelöletlenek maradtak: A"), std::string::npos) << boxes.back();
}

}  // namespace
}  // namespace vab::testing
