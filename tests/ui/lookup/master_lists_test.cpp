// The article, partner and goods-group lists over stand-ins for the browse and the work-table
// builder: never inside themselves, the list order by marker file, the goods group's articles
// without "_" names, the sort orders offered, and the pick into the article picker's field.
#include "ui/lookup/master_lists.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/switches.h"

namespace vab::lookup::master_lists_test {

using rt::Value;
using vab::testing::ix;
using vab::testing::openSpec;

// An entry field as the picker's form has one: GetData and SetData over a value.
class StubField : public rt::Object {
 public:
  explicit StubField(Value v) : value(std::move(v)) {}
  std::string className() const override { return "tdcXget"; }
  Value callMethod(std::string_view name, rt::Args a) override {
    if (rt::upperName(name) == "GETDATA") return value;
    if (rt::upperName(name) == "SETDATA") value = a[1];
    return {};
  }
  Value value;
};

struct BrowseCall {
  int order;
  std::vector<std::string> orderNames;
  std::vector<std::string> rows;  // names of the work table's articles, by its REKSZAM
  std::string title;
};

class MasterLists : public vab::testing::DataDirTest {
 protected:
  MasterLists() : DataDirTest("lists", "I", [](int) {}) {}
  void resetState() override { switches_detail::reset(); }

  void SetUp() override {
    DataDirTest::SetUp();
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      BrowseCall c;
      table::WorkArea* wa = table::workAreas().currentArea();
      c.order = wa ? wa->order() : -1;
      Value names;
      if (rt::findVar("aOrdNev", names) && names.isArray())
        for (const Value& n : names.asArray()->items) c.orderNames.push_back(n.stringOr(""));
      c.title = a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : "";
      if (a[13].isNumeric()) {
        table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].asInt()));
        for (uint32_t r = 1; r <= w->lastRec(); ++r) {
          w->goTo(r);
          wa->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
          c.rows.push_back(std::string(rt::rtrim(wa->fieldGet(2).stringOr(""))));
        }
      }
      calls.push_back(c);
      if (inside) inside();
      return browseAnswer;
    }, 0, 17);
    // The work-table builder: the source records that pass, by record number.
    rt::registerFunction("WORKGEN", [this](rt::Args a) -> Value {
      table::WorkArea* src = table::workAreas().currentArea();
      const int srcArea = table::workAreas().current();
      std::vector<uint32_t> recs;
      for (; !src->eof() && rt::evalBlock(a[2], {}).logicalOr(false); src->skip())
        if (rt::evalBlock(a[3], {}).logicalOr(false)) recs.push_back(src->recNo());
      keyCount = a[4].isArray() ? a[4].asArray()->size() : 0;
      if (recs.empty()) return {};
      const std::string file = root_ + "/WD" + a[1].stringOr("") + ".DBF";
      table::createTable(file, {{"REKSZAM", 'N', 10, 0}});
      const int w = table::workAreas().use(openSpec(file, "WD" + a[1].stringOr("")));
      for (uint32_t r : recs) {
        table::workAreas().area(w)->append();
        table::workAreas().area(w)->fieldPut(1, Value::number(r));
      }
      table::workAreas().select(srcArea);
      return Value(w);
    }, 0, 4);
    rt::registerFunction("WORKDEL", [this](rt::Args a) {
      ++workDeleted;
      table::workAreas().close(static_cast<int>(a[2].asInt()));
      return Value();
    }, 0, 2);
    rt::registerFunction("MMG", [this](rt::Args) { ++noData; return Value(); }, 0, 1);
  }
  void TearDown() override {
    for (const char* f : {"KODBROWSE", "WORKGEN", "WORKDEL", "MMG"}) rt::unregisterFunction(f);
    form::entry_state_detail::reset();
    DataDirTest::TearDown();
  }

  void makeArticles(bool barcode) {
    std::vector<table::FieldDef> f{{"ASZAM", 'C', 6, 0}, {"ANEV", 'C', 30, 0}, {"AME", 'C', 3, 0}, {"AFOKSZ", 'C', 8, 0},
                                   {"AVTSZ", 'C', 8, 0}, {"AAFA", 'C', 2, 0},  {"AAR1", 'N', 10, 2}, {"ACSOP", 'C', 4, 0}};
    if (barcode) f.push_back({"AVONALKOD", 'C', 13, 0});
    table::createTable(root_ + "/AGTOR.DBF", f);
    IndexSpec code = ix("AGTOR_SZ", "ASZAM"), name = ix("AGTOR_NV", "UPPER(LEFT(ANEV,25))"), group = ix("AGTOR_CS", "ACSOP+ASZAM");
    code.title = Value("Cikkszám");
    name.title = Value("Megnevezés");
    rt::publics::set("agtor", makeDescriptor(TableHead{"AGTOR", "Árutörzs", false, {}}, {}, {}, {code, name, group}));
    const int a = table::workAreas().use(openSpec(root_ + "/AGTOR.DBF", "FILL"));
    auto* wa = table::workAreas().area(a);
    struct A {
      const char* code;
      const char* name;
      const char* group;
    } rows[] = {{"A1", "Alma", "GY"}, {"A2", "_Régi alma", "GY"}, {"B1", "Bab", "ZO"}, {"A3", "Körte", "GY"}};
    for (const auto& r : rows) {
      wa->append();
      wa->fieldPut(1, Value(r.code));
      wa->fieldPut(2, Value(r.name));
      wa->fieldPut(8, Value(r.group));
      wa->commit();
    }
    table::workAreas().close(a);
  }

  std::vector<BrowseCall> calls;
  std::function<void()> inside;
  Value browseAnswer = Value::array();
  size_t keyCount = 0;
  int workDeleted = 0, noData = 0;
};

TEST_F(MasterLists, ListsNeverOpenInsideThemselves) {
  makeArticles(false);
  table::createTable(root_ + "/PARTNER.DBF", {{"PKOD", 'C', 6, 0}, {"PNEV", 'C', 30, 0}});
  rt::publics::set("partner", makeDescriptor(TableHead{"PARTNER", "Partnerek", false, {}}, {}, {},
                                             {ix("PART_KOD", "PKOD"), ix("PART_NEV", "UPPER(PNEV)")}));
  inside = [] { AGLIST(); };
  AGLIST();
  EXPECT_EQ(calls.size(), 1u);
  inside = [] { PTLIST(); };
  PTLIST();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].order, 2);  // by name
  // Each list opens from inside the other.
  inside = [this] {
    inside = nullptr;
    PTLIST();
  };
  AGLIST();
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(MasterLists, MarkerFileSetsTheOrderOfArticleLists) {
  makeArticles(false);
  AGLIST();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].order, 2);
  ACSOPLIST(Value("GY  "), Value::array({Value(1), Value(2)}));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].orderNames, (std::vector<std::string>{"Megnevezés", "Cikkszám"}));
  switches_detail::reset();
  std::ofstream(root_ + "/ACIKKSOR.TXT") << "";
  AGLIST();
  EXPECT_EQ(calls[2].order, 1);
  ACSOPLIST(Value("GY  "), Value::array({Value(1), Value(2)}));
  EXPECT_EQ(calls[3].orderNames, (std::vector<std::string>{"Cikkszám", "Megnevezés"}));
}

TEST_F(MasterLists, GroupListLeavesOutUnderscoreNamesAndCleansUp) {
  makeArticles(true);
  // The caller stands on an article record of its own.
  DBSELECT(rt::publics::get("agtor"), Value(false), Value(1));
  table::WorkArea* art = table::workAreas().currentArea();
  art->goTo(3);
  const Value r = ACSOPLIST(Value("GY  "), Value::array({Value(1), Value(2)}));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rows, (std::vector<std::string>{"Alma", "Körte"}));
  EXPECT_EQ(calls[0].orderNames, (std::vector<std::string>{"Megnevezés", "Cikkszám", "Vonalkód"}));
  EXPECT_EQ(keyCount, 3u);
  EXPECT_EQ(calls[0].title, "Árutörzs GY árucsoport");
  EXPECT_EQ(TableDesc(rt::publics::get("agtor")).title(), "Árutörzs");
  EXPECT_EQ(workDeleted, 1);
  EXPECT_EQ(table::workAreas().currentArea(), art);
  EXPECT_EQ(art->recNo(), 3u);
  EXPECT_TRUE(r.isArray());
  // A group without articles: the no-data message, no browse.
  ACSOPLIST(Value("XX  "), Value::array({Value(1)}));
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(noData, 1);
}

TEST_F(MasterLists, PickWritesIntoThePickerFieldOnlyWhenTypesAgree) {
  makeArticles(false);
  browseAnswer = Value::array({Value("A3    "), Value("Körte")});
  struct Case {
    Value fieldValue;
    bool written;
  } cases[] = {{Value("      "), true}, {Value(0), false}};
  for (const auto& c : cases) {
    auto field = std::make_shared<StubField>(c.fieldValue);
    form::SETOGETACTIVE(Value(rt::ObjectPtr(field)));
    DBSELECT(rt::publics::get("agtor"), Value(false), Value(1));
    table::WorkArea* art = table::workAreas().currentArea();
    art->goTo(2);
    {
      VAB_PROC("CIKKEDIT");
      ACSOPLIST(Value("GY  "), Value::array({Value(1), Value(2)}), Value(true));
    }
    EXPECT_EQ(field->value.isString() && field->value.asString() == "A3    ", c.written);
    if (!c.written) {  // back on the record it was on
      EXPECT_EQ(art->recNo(), 2u);
    }
  }
  // Outside the picker nothing is written.
  auto field = std::make_shared<StubField>(Value("      "));
  form::SETOGETACTIVE(Value(rt::ObjectPtr(field)));
  ACSOPLIST(Value("GY  "), Value::array({Value(1)}), Value(true));
  EXPECT_EQ(field->value.asString(), "      ");
}

TEST_F(MasterLists, GroupPickerStartsAtTheFirstGroupAndAnswersNilWithoutChoice) {
  table::createTable(root_ + "/ARUCSOP.DBF", {{"ACSOPKOD", 'C', 4, 0}, {"ACSOPNEV", 'C', 30, 0}});
  rt::publics::set("arucsop", makeDescriptor(TableHead{"ARUCSOP", "Árucsoportok", false, {}}));
  const int a = table::workAreas().use(openSpec(root_ + "/ARUCSOP.DBF", "FILL"));
  for (const char* g : {"ZO", "GY"}) {
    table::workAreas().area(a)->append();
    table::workAreas().area(a)->fieldPut(1, Value(g));
  }
  table::workAreas().close(a);
  uint32_t startRec = 0;
  inside = [&] { startRec = table::workAreas().currentArea()->recNo(); };
  EXPECT_TRUE(ACSOPSEL(Value("GY  ")).isNil());
  EXPECT_EQ(startRec, 1u);
  browseAnswer = Value::array({Value("GY  ")});
  EXPECT_EQ(ACSOPSEL(Value("GY  ")).stringOr(""), "GY  ");
}

}  // namespace vab::lookup::master_lists_test
