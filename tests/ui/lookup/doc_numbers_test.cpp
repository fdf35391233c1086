// Document numbers from the per-year counters (text and numeric forms, sites, widths, numbers
// already taken, a reservation given up) and the open quantities of order lines.
#include "ui/lookup/doc_numbers.h"

#include <gtest/gtest.h>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"

namespace vab::lookup::doc_numbers_test {

using rt::Date;
using rt::Value;
using vab::testing::ix;
using vab::testing::openSpec;

class DocNumbers : public vab::testing::DataDirTest {
 protected:
  explicit DocNumbers(std::string answer = "I") : DataDirTest("docnum", std::move(answer), [](int) {}) {}

  void makeCounters(bool fourFields = false) {
    std::vector<table::FieldDef> f{{"ALLNEV", 'C', 8, 0}, {"ALLSORSZ", 'N', 10, 0}, {"ALLEV", 'N', 4, 0}};
    if (fourFields) f.push_back({"EZRED", 'C', 1, 0});
    table::createTable(root_ + "/ALLOMANY.DBF", f);
    rt::publics::set("allomany", makeDescriptor(TableHead{"ALLOMANY", "Counters", false, {}}, {}, {},
                                                {ix("ALL_NEV", "ALLNEV"), ix("ALL_NEVS", "ALLNEV+STR(ALLEV,4)")}));
  }
  void setRow(const std::string& name, double value, int year) {
    const int a = table::workAreas().use(openSpec(root_ + "/ALLOMANY.DBF", "SETROW"));
    auto* wa = table::workAreas().area(a);
    ASSERT_TRUE(wa->append());
    wa->fieldPut(1, Value(name));
    wa->fieldPut(2, Value::number(value));
    wa->fieldPut(3, Value(year));
    wa->commit();
    table::workAreas().close(a);
  }
  // The header table, current, with a number field of the type and width given.
  table::WorkArea* header(char type, int width, std::vector<Value> numbers = {}) {
    table::createTable(root_ + "/SZLAFEJ.DBF", {{"SZLASZ", type, width, 0}, {"SZLADAT", 'D', 8, 0}});
    const int a = table::workAreas().use(openSpec(root_ + "/SZLAFEJ.DBF", "SZLAFEJ"));
    auto* wa = table::workAreas().area(a);
    for (const Value& n : numbers) {
      EXPECT_TRUE(wa->append());
      wa->fieldPut(1, n);
      wa->commit();
    }
    wa->goTop();
    return wa;
  }
  // SZLASZGEN into element 1 of a fresh two-element array.
  Value number(int year, bool reserve = false, bool* ok = nullptr, int mode = 1) {
    Value a = Value::array({Value("old"), Value()});
    const bool r = SZLASZGEN(Value(mode), a, Value(1), Value(1), Value(Date::fromYmd(year, 3, 4)), {}, {}, Value(reserve));
    if (ok) *ok = r;
    return a.asArray()->at(1);
  }
};

TEST_F(DocNumbers, TextAndNumericFormsBySite) {
  makeCounters();
  header('C', 8);
  struct Case {
    int site;
    const char* want;
  } text[] = {{1, "19100001"}, {11, "19B00001"}, {0, "19000001"}};
  for (const auto& c : text) {
    rt::publics::set("nTphKod", Value(c.site));
    EXPECT_EQ(number(2019).stringOr("?"), c.want) << c.site;
  }
  table::workAreas().closeAll();
  header('N', 8);
  rt::publics::set("nTphKod", Value(11));
  EXPECT_DOUBLE_EQ(number(2019).numberOr(0), 19150001);
  rt::publics::set("nTphKod", Value(1));
  EXPECT_DOUBLE_EQ(number(2019).numberOr(0), 19100001);
  // Another mode than a new record changes nothing.
  EXPECT_EQ(number(2019, false, nullptr, 2).stringOr(""), "old");
}

TEST_F(DocNumbers, ProvisionalReadsReservedAdvancesPerYear) {
  makeCounters();
  setRow("SZLAFEJ ", 41, 2019);
  header('C', 10);
  rt::publics::set("nTphKod", Value(1));
  EXPECT_EQ(number(2019).stringOr(""), "19100042  ");  // a wider field is padded
  EXPECT_EQ(number(2019).stringOr(""), "19100042  ");  // nothing was written
  EXPECT_EQ(number(2019, true).stringOr(""), "19100042  ");
  EXPECT_EQ(number(2019).stringOr(""), "19100043  ");
  EXPECT_EQ(number(2020, true).stringOr(""), "20100001  ");  // a new year's counter starts at 1
}

TEST_F(DocNumbers, FourDigitYearKeepsItsDigitsInANarrowField) {
  makeCounters(true);
  rt::publics::set("nTphKod", Value(1));
  header('C', 10);
  EXPECT_EQ(number(2019).stringOr(""), "2019100001");
  table::workAreas().closeAll();
  header('C', 8);
  EXPECT_EQ(number(2019).stringOr(""), "19100001");
  table::workAreas().closeAll();
  header('N', 8);
  EXPECT_DOUBLE_EQ(number(2019).numberOr(0), 19100001);
}

TEST_F(DocNumbers, ReservedNumberAlreadyInTheTableIsPassedOver) {
  makeCounters();
  rt::publics::set("nTphKod", Value(1));
  auto* wa = header('C', 8, {Value("19100001"), Value("19100002"), Value("19100004")});
  wa->goTo(3);
  EXPECT_EQ(number(2019, true).stringOr(""), "19100003");
  EXPECT_EQ(wa->recNo(), 3u);
  EXPECT_EQ(number(2019, true).stringOr(""), "19100005");
}

class DocNumbersDeclined : public DocNumbers {
 protected:
  DocNumbersDeclined() : DocNumbers("N") {}
};

TEST_F(DocNumbersDeclined, CancelledReservationLeavesNoNumber) {
  makeCounters();
  setRow("SZLAFEJ ", 5, 2019);
  rt::publics::set("nTphKod", Value(1));
  // Another workstation holds the counter row.
  const int other = table::workAreas().use(openSpec(root_ + "/ALLOMANY.DBF", "OTHER"));
  table::workAreas().area(other)->goTo(1);
  ASSERT_TRUE(table::workAreas().area(other)->rlock());
  header('C', 8);
  bool ok = true;
  EXPECT_EQ(number(2019, true, &ok).stringOr("?"), "        ");
  EXPECT_FALSE(ok);
  table::workAreas().close(other);
  EXPECT_EQ(number(2019, true, &ok).stringOr(""), "19100006");
  EXPECT_TRUE(ok);
}

TEST_F(DocNumbers, OpenOrderQuantities) {
  auto lines = [&](const char* name, const char* article, int delivered) {
    std::vector<table::FieldDef> f{{"SZAM", 'C', 6, 0}, {"TETEL", 'N', 3, 0}, {article, 'C', 6, 0}, {"MENNY", 'N', 10, 2},
                                   {"EGYEB", 'N', 10, 2}, {"SZALL1", 'N', 10, 2}, {"SZALL2", 'N', 10, 2}};
    table::createTable(root_ + "/" + name + ".DBF", f);
    rt::publics::set(name, makeDescriptor(TableHead{name, name, false, {}}, {}, {},
                                          {ix((std::string(name) + "1").c_str(), "SZAM"),
                                           ix((std::string(name) + "2").c_str(), "STR(TETEL,3)"),
                                           ix((std::string(name) + "3").c_str(), article)}));
    const int a = table::workAreas().use(openSpec(root_ + "/" + name + ".DBF", "FILL"));
    auto* wa = table::workAreas().area(a);
    struct L {
      const char* code;
      double ordered, delivered;
      bool deleted;
    } rows[] = {{"A", 10, 4, false}, {"A", 10, 12, false}, {"A", 5, 0, true}, {"AB", 7, 0, false}, {"A", 3, 3, false}};
    for (const auto& r : rows) {
      ASSERT_TRUE(wa->append());
      wa->fieldPut(3, Value(r.code));
      wa->fieldPut(4, Value::number(r.ordered));
      wa->fieldPut(delivered, Value::number(r.delivered));
      if (r.deleted) wa->deleteRecord();
      wa->commit();
    }
    table::workAreas().close(a);
  };
  lines("SRENDTET", "STCIKKSZAM", 6);
  lines("RENDTET", "RTCIKKSZAM", 7);
  // The caller stands on record 2 of its own table in order 1.
  auto* own = header('C', 8, {Value("X1"), Value("X2"), Value("X3")});
  table::WorkArea::IndexCreate byNumber;
  byNumber.bagPath = root_ + "/SZLASZ";
  byNumber.keyText = "SZLASZ";
  own->createIndex(byNumber);
  own->setOrder(1);
  own->goTo(2);
  const int ownArea = table::workAreas().current();
  const int ownOrder = own->order();
  EXPECT_DOUBLE_EQ(SUMSREND(Value("A     ")), 6);
  EXPECT_DOUBLE_EQ(SUMREND(Value("A     ")), 6);
  EXPECT_DOUBLE_EQ(SUMSREND(Value("AB    ")), 7);
  EXPECT_DOUBLE_EQ(SUMREND(Value("Q     ")), 0);
  EXPECT_EQ(table::workAreas().current(), ownArea);
  EXPECT_EQ(own->order(), ownOrder);
  EXPECT_EQ(own->recNo(), 2u);
}

TEST_F(DocNumbers, MessageTitles) {
  rt::publics::set("R_Nyelv", Value(3));
  EXPECT_EQ(HMG(1), "Error !");
  EXPECT_EQ(HMG(2), "No data !");
  EXPECT_EQ(HMG(3), "");
}

}  // namespace vab::lookup::doc_numbers_test
