// The remark editor of a document line and the contract-text editor with its code check.
#include "sales/helpers/remark_editors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "helpers_fixture.h"
#include "named_stand_in.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/fieldput.h"

namespace vab::sales::remark_editors_test {

using rt::Value;
using testing::NamedStandIn;

// An entry field that answers its value.
class Entry : public rt::Object {
 public:
  explicit Entry(Value v) : value(std::move(v)) {}
  Value value;
  std::string className() const override { return "Entry"; }
  Value callMethod(std::string_view n, rt::Args) override { return rt::upper(n) == "GETDATA" ? value : Value(); }
};

Value aGetSlot(size_t n) {
  Value aGet;
  if (!rt::findVar("aGet", aGet) || !aGet.isArray() || aGet.asArray()->size() < n) return Value();
  return aGet.asArray()->at(n);
}
void setAGet(size_t n, const Value& v) {
  Value aGet;
  ASSERT_TRUE(rt::findVar("aGet", aGet) && aGet.isArray() && aGet.asArray()->size() >= n);
  aGet.asArray()->at(n) = v;
}

class Editors : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    for (const char* n : {"AGETGEN", "AGETMEGJR", "ABLAKZAR", "SAVSETK", "RESTSETK", "GETKBROWS"})
      stands.push_back(std::make_unique<NamedStandIn>(n, [this, n](rt::Args a) {
        calls.push_back(n);
        if (std::string(n) == "AGETGEN") generated = a[1];
        return Value();
      }));
    stands.push_back(std::make_unique<NamedStandIn>("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("N");
    }));
    stands.push_back(std::make_unique<NamedStandIn>("GETSET", [this](rt::Args a) {
      sets.emplace_back(a[1].numberOr(0), a[2]);
      return Value();
    }));
  }
  void TearDown() override {
    stands.clear();
    HelpersTest::TearDown();
  }
  // The form: records the mode and title it was opened with, fills aGet and ends with `exit`.
  void form(int exit, std::map<size_t, Value> values) {
    stands.push_back(std::make_unique<NamedStandIn>("AGETINP", [this, exit, values](rt::Args a) {
      calls.push_back("AGETINP");
      formModes.push_back(static_cast<int>(a[5].numberOr(0)));
      formTitles.push_back(a[3].stringOr(""));
      formDesc = a[1];
      for (const auto& [n, v] : values) setAGet(n, v);
      return Value(exit);
    }));
  }
  Value contracts() {
    return makeTable("SZERZKOD", "szerzkod", {{"SZMODKOD", 'N', 2, 0}, {"SZMODSZOV", 'M', 10, 0}}, {"SZMODKOD"},
                     {{Value(1), Value("Első")}, {Value(2), Value("Második")}});
  }
  std::vector<std::pair<int, std::string>> rows(const Value& desc) {
    std::vector<std::pair<int, std::string>> out;
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w.lastRec(); ++r) {
      w.goTo(r);
      out.emplace_back(static_cast<int>(w.fieldGet(1).numberOr(0)), std::string(rt::rtrim(w.fieldGet(2).stringOr(""))));
    }
    return out;
  }
  int count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }

  std::vector<std::unique_ptr<NamedStandIn>> stands;
  std::vector<std::string> calls, boxes, formTitles;
  std::vector<int> formModes;
  std::vector<std::pair<double, Value>> sets;
  Value generated, formDesc;
};

TEST_F(Editors, TheCodeOfAContractStaysAndANewOneMustBeNew) {
  const Value desc = contracts();
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(2);
  struct Case {
    int mode;
    int stored, typed;
    bool want, snapsBack, said;
  } cases[] = {
      {2, 2, 2, true, false, false}, {2, 2, 7, false, true, false}, {3, 2, 1, false, true, false},
      {1, 0, 7, true, false, false}, {1, 0, 1, false, false, true},  // mode 1 refuses a code the table has
  };
  for (const auto& c : cases) {
    sets.clear();
    boxes.clear();
    NamedStandIn active("XGETACTIVE", [&](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<Entry>(Value(c.typed)))); });
    EXPECT_EQ(SZELL(Value(c.stored), Value(c.mode)), c.want) << c.mode << " " << c.typed;
    ASSERT_EQ(sets.size(), c.snapsBack ? 1u : 0u) << c.mode << " " << c.typed;
    if (c.snapsBack) {
      EXPECT_EQ(sets[0].second.numberOr(-1), c.stored);
    }
    EXPECT_EQ(boxes.size(), c.said ? 1u : 0u) << c.mode << " " << c.typed;
    EXPECT_EQ(table::workAreas().currentArea()->recNo(), 2u);
  }
}

TEST_F(Editors, TheContractFormWritesOnlyWhatWasSaved) {
  struct Case {
    int mode, exit;
    size_t record;  // the current record when the editor starts
    std::map<size_t, Value> typed;
    std::vector<std::pair<int, std::string>> want;
    bool released;  // the form's state given back unsaved
  } cases[] = {
      {1, 3, 1, {{1, Value(5)}, {2, Value("Ötödik")}}, {{1, "Első"}, {2, "Második"}, {5, "Ötödik"}}, false},
      // Another workstation stored the code while the form was open.
      {1, 3, 1, {{1, Value(2)}, {2, Value("Más")}}, {{1, "Első"}, {2, "Második"}}, true},
      {2, 3, 2, {{2, Value("Javított")}}, {{1, "Első"}, {2, "Javított"}}, false},
      {2, 27, 2, {{2, Value("Javított")}}, {{1, "Első"}, {2, "Második"}}, true},
      {4, 3, 2, {{2, Value("Javított")}}, {{1, "Első"}, {2, "Második"}}, true},
  };
  for (const auto& c : cases) {
    const Value desc = contracts();
    calls.clear();
    form(c.exit, c.typed);
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(static_cast<uint32_t>(c.record));
    SZERZKARB(Value(), Value(c.mode));
    ASSERT_EQ(formTitles.back(), "Szerződés adatok");
    EXPECT_EQ(formModes.back(), c.mode);
    EXPECT_EQ(count("AGETMEGJR"), c.released ? 1 : 0) << c.mode << "/" << c.exit;
    EXPECT_EQ(count("ABLAKZAR"), 1) << c.mode << "/" << c.exit;
    EXPECT_FALSE(REKLOCKOLT(w->recNo())) << c.mode << "/" << c.exit;
    EXPECT_EQ(rows(desc), c.want) << c.mode << "/" << c.exit;
    stands.pop_back();
    table::workAreas().closeAll();
  }
}

TEST_F(Editors, AContractHeldByAnotherWorkstationOpensNoForm) {
  const Value desc = contracts();
  form(3, {{2, Value("Javított")}});
  NamedStandIn giveUp("MESSAGEBOX", [](rt::Args) { return Value("N"); });
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  table::WorkArea* mine = table::workAreas().currentArea();
  const int area = mine->number();
  mine->goTo(1);
  // A second handle on the file holds the record, as another workstation would.
  table::OpenSpec other = vab::testing::openSpec(root_ + "/SZERZKOD.DBF", "MASIK");
  const int otherArea = table::workAreas().use(other);
  ASSERT_GT(otherArea, 0);
  table::workAreas().area(otherArea)->goTo(1);
  ASSERT_TRUE(table::workAreas().area(otherArea)->rlock());
  table::workAreas().select(area);
  SZERZKARB(Value(), Value(2));
  EXPECT_TRUE(formModes.empty());
  EXPECT_EQ(count("ABLAKZAR"), 0);
  table::workAreas().close(otherArea);
  EXPECT_EQ(rows(desc), (std::vector<std::pair<int, std::string>>{{1, "Első"}, {2, "Második"}}));
}

TEST_F(Editors, ALinesRemarkIsEditedAsAChangeOnceItHasOne) {
  NamedStandIn position("MEGJMEZOPOS", [](rt::Args) { return Value(4); });
  struct Case {
    int mode, exit;
    const char* before;
    int formMode;
    const char* after;
  } cases[] = {
      {1, 3, "régi", 2, "új"}, {1, 3, "", 1, "új"}, {2, 27, "régi", 2, "régi"}, {4, 3, "régi", 4, "régi"}, {2, 3, "régi", 2, "új"},
  };
  for (const auto& c : cases) {
    const Value lines = makeTable("SZLATET", "szlatet", {{"T1", 'C', 1, 0}, {"T2", 'C', 1, 0}, {"TCIKK", 'C', 10, 0}, {"TMEGJ", 'C', 40, 0}},
                                  {"TCIKK"}, {{Value(), Value(), Value("A1"), Value(c.before)}});
    calls.clear();
    form(c.exit, {{4, Value("új")}});
    ASSERT_TRUE(DBSELECT(lines, Value(false), Value(1)));
    table::workAreas().currentArea()->goTop();
    SZMEGJE(Value(c.mode), lines);
    EXPECT_EQ(formModes.back(), c.formMode) << c.mode << " " << c.before;
    EXPECT_EQ(formTitles.back(), "Tétel megjegyzés");
    EXPECT_EQ(count("AGETMEGJR"), 1);
    EXPECT_EQ(count("ABLAKZAR"), 1);
    EXPECT_EQ(std::string(rt::rtrim(table::workAreas().currentArea()->fieldGet(4).stringOr(""))), c.after) << c.mode << " " << c.before;
    stands.pop_back();
    table::workAreas().closeAll();
  }
}

TEST_F(Editors, ADeliveryNoteLineTakesItsOwnDescriptor) {
  NamedStandIn position("MEGJMEZOPOS", [](rt::Args) { return Value(4); });
  const std::vector<table::FieldDef> f{{"T1", 'C', 1, 0}, {"T2", 'C', 1, 0}, {"TCIKK", 'C', 10, 0}, {"TMEGJ", 'C', 40, 0}};
  const Value invoiceLines = makeTable("SZLATET", "szlatet", f, {"TCIKK"}, {});
  const Value noteLines = makeTable("SZALLTET", "szalltet", f, {"TCIKK"}, {{Value(), Value(), Value("A1"), Value("")}});
  form(3, {{4, Value("szállítólevél")}});
  ASSERT_TRUE(DBSELECT(noteLines, Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  SZMEGJE(Value(1), invoiceLines);
  ASSERT_TRUE(formDesc.isArray());
  EXPECT_EQ(formDesc.asArray(), noteLines.asArray());
  EXPECT_EQ(generated.asArray(), noteLines.asArray());
  EXPECT_EQ(std::string(rt::rtrim(table::workAreas().currentArea()->fieldGet(4).stringOr(""))), "szállítólevél");
  // The line entry's call without a descriptor takes the line table's own.
  ASSERT_TRUE(DBSELECT(invoiceLines, Value(false), Value(1)));
  formDesc = Value();
  SZMEGJE(Value(1));  // no line: nothing opens
  EXPECT_TRUE(formDesc.isNil());
  append(invoiceLines, {{Value(), Value(), Value("A1"), Value("")}});
  ASSERT_TRUE(DBSELECT(invoiceLines, Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  SZMEGJE(Value(1));
  EXPECT_EQ(formDesc.asArray(), invoiceLines.asArray());
}

TEST_F(Editors, AMemoRemarkIsOnlyViewedInViewModes) {
  NamedStandIn position("MEGJMEZOPOS", [](rt::Args) { return Value(4); });
  const Value lines = makeTable("SZLATET", "szlatet", {{"T1", 'C', 1, 0}, {"T2", 'C', 1, 0}, {"TCIKK", 'C', 10, 0}, {"TMEGJ", 'M', 10, 0}},
                                {"TCIKK"}, {{Value(), Value(), Value("A1"), Value("első")}, {Value(), Value(), Value("A2"), Value("második")}});
  struct Call {
    bool editable;
    Value step;
  };
  std::vector<Call> medits;
  Value answer;
  NamedStandIn editor("MEDIT", [&](rt::Args a) {
    medits.push_back({a[4].logicalOr(true), a[7]});
    EXPECT_EQ(a[3].stringOr(""), "Tétel megjegyzés");
    return answer;
  });
  ASSERT_TRUE(DBSELECT(lines, Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  struct Case {
    int mode;
    Value answer;
    const char* after;
    bool editable;
  } cases[] = {
      {4, Value("átírva"), "első", false}, {3, Value("átírva"), "első", false}, {2, Value(), "első", true}, {2, Value("átírva"), "átírva", true},
  };
  for (const auto& c : cases) {
    w->goTo(1);
    medits.clear();
    answer = c.answer;
    SZMEGJE(Value(c.mode), lines);
    ASSERT_EQ(medits.size(), 1u);
    EXPECT_EQ(medits[0].editable, c.editable) << c.mode;
    EXPECT_EQ(medits[0].step.isBlock(), !c.editable) << c.mode;
    if (medits[0].step.isBlock()) {
      // The stepping block reads the remark of whatever line the editor moved to.
      w->goTo(2);
      EXPECT_EQ(rt::evalBlock(medits[0].step).stringOr(""), "második");
      w->goTo(1);
    }
    EXPECT_EQ(w->fieldGet(4).stringOr(""), c.after) << c.mode;
  }
  EXPECT_EQ(count("AGETINP"), 0);
}

}  // namespace vab::sales::remark_editors_test
