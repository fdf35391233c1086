// The bill windows of one product (its own rows; all levels valued), their cell checks, the
// close-down that removes rows left without a product, and the row form.
#include <memory>

#include "other_workstation.h"
#include "platform/rt/registry.h"
#include "stock/bom/edit/bom_edit_fixture.h"
#include "stock/bom/maintenance.h"
#include "ui/lookup/lookup_common.h"

namespace vab::testing {
namespace {

using stock::bom::BEEPKARB;
using stock::bom::BEEPT_LST;
using stock::bom::BEEPT_LSTR;

class BomWindows : public BomEditTest {};

// A browse object that the row form and the close-down talk to, and a limited browse's state.
struct FakeBrowse : rt::Object {
  std::vector<std::string> calls;
  Value members;
  std::string className() const override { return "FAKEBROWSE"; }
  Value getMember(std::string_view name) override { return rt::upper(name) == "CWBFILENEV" ? members : Value(); }
  Value callMethod(std::string_view name, rt::Args) override {
    calls.push_back(rt::upper(name));
    return {};
  }
};

std::vector<double> numbers(const Value& pair) {
  std::vector<double> r;
  if (pair.isArray())
    for (const Value& v : pair.asArray()->items) r.push_back(v.numberOr(-1));
  return r;
}

// The row under the cell, locked as the cell edit locks it.
void editRow(uint32_t rec) {
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(rec);
  ASSERT_TRUE(w->dbrlock(rec));
}

Value componentCheck(const BomBrowse& b) { return b.edit.asArray()->at(1); }
bool runCheck(const Value& blk) { return blk.isBlock() && (*blk.asBlock())().logicalOr(false); }

TEST_F(BomWindows, OwnRowsWindowShowsTheProductsRowsAndPutsEverythingBack) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(2)));
  table::WorkArea* art = table::workAreas().currentArea();
  art->goBottom();
  const int area = table::workAreas().current();
  const uint32_t rec = art->recNo();
  rt::callFunction("SETKEY_R", {Value(-2), lookup::common::check([] { return true; }, "{||.T.}")});

  EXPECT_TRUE(rt::callFunction("BEEPT_LST", {Value("P")}).isNil());
  // The caller gets back its area, order, record, the table title and its keys.
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(table::workAreas().currentArea()->order(), 2);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), rec);
  EXPECT_EQ(TableDesc(rt::publics::get("beepul")).title(), "Beépülési jegyzék");
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-2)}).isBlock());
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-8)}).isNil());
  rt::callFunction("SETKEY_R", {Value(-2), Value()});
  ASSERT_EQ(bomBrowses.size(), 1u);
  const BomBrowse& b = bomBrowses[0];
  EXPECT_EQ(b.title, "A(z) P Termék termék beépülési jegyzéke");
  EXPECT_EQ(b.help, rt::callFunction("WMG", {Value("K")}).stringOr("") + ",F3:Új,Enter:Módosít,F9:Töröl");
  EXPECT_EQ(b.windowTop(), 1);
  ASSERT_EQ(b.columns.asArray()->size(), 6u);
  EXPECT_EQ(heading(b, 5).stringOr(""), "Tel.készl.");
  EXPECT_EQ(heading(b, 6).stringOr(""), "Alapanyag;költség");
  EXPECT_EQ(b.shown, (std::vector<uint32_t>{recordOf("P", "A"), recordOf("P", "S")}));
  // The stock of the material warehouse (2), and the colour of a row with a bill of its own.
  ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(1)));
  goTo(recordOf("P", "A"));
  EXPECT_EQ(cell(b, 5).numberOr(-1), 20);
  EXPECT_EQ(numbers((*b.colours.asArray()->at(1).asBlock())()), (std::vector<double>{3, 4}));
  goTo(recordOf("P", "S"));
  EXPECT_EQ(numbers((*b.colours.asArray()->at(1).asBlock())()), (std::vector<double>{1, 2}));
  // Only the component and the quantity are edited in the cell.
  const auto& edit = b.edit.asArray()->items;
  ASSERT_EQ(edit.size(), 6u);
  EXPECT_TRUE(edit[0].isBlock());
  EXPECT_TRUE(edit[1].isNil());
  for (size_t i = 2; i < edit.size(); ++i) EXPECT_TRUE(edit[i].isLogical() && !edit[i].asLogical()) << i;

}

TEST_F(BomWindows, CellRefusesTheProductAndAnyComponentThatHoldsIt) {
  bill({{"", "", 0}});
  const uint32_t blank = recordOf("", "");
  std::vector<std::tuple<std::string, bool, std::string>> seen;
  inBomBrowse = [&](size_t) {
    const Value blk = componentCheck(bomBrowses.back());
    struct Case {
      const char* typed;
      bool accepted;
    };
    // S is made of B: S itself, and P (which holds S), would close a cycle.
    for (const Case& c : {Case{"S", false}, Case{"P", false}, Case{"C", true}}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(1)));
      editRow(blank);
      activate(Value(c.typed));
      const bool ok = runCheck(blk);
      seen.emplace_back(c.typed, ok, std::string(rt::rtrim(table::workAreas().currentArea()->fieldGet(1).stringOr(""))));
      EXPECT_EQ(ok, c.accepted) << c.typed;
    }
  };
  BEEPT_LST(Value("S"));
  ASSERT_EQ(seen.size(), 3u);
  // The accepted component's row now belongs to the window's product.
  EXPECT_EQ(std::get<2>(seen[2]), "S");
  EXPECT_EQ(std::get<2>(seen[0]), "");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BomWindows, ANewComponentMayBeMadeOnTheSpotButTheCellStillWaits) {
  for (const char* answer : {"I", "N"}) {
    SCOPED_TRACE(answer);
    articleForms.clear();
    boxes.clear();
    titles.clear();
    answers = {answer};
    bool ok = true;
    inBomBrowse = [&](size_t) {
      ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(1)));
      goTo(recordOf("P", "A"));
      activate(Value("X-1"));
      ok = runCheck(componentCheck(bomBrowses.back()));
    };
    BEEPT_LST(Value("P"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(titles, (std::vector<std::string>{"Nincs a törzsben !"}));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Új adatként rögzíti ?"}));
    EXPECT_EQ(articleForms, std::string(answer) == "I" ? std::vector<std::string>{"X-1/1"} : std::vector<std::string>{});
  }
}

TEST_F(BomWindows, ExplodedWindowListsEveryLevelOrOnlyTheBaseMaterials) {
  BEEPT_LSTR(Value("P"));
  BEEPT_LSTR(Value("P"), Value(true));
  ASSERT_EQ(bomBrowses.size(), 2u);
  ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(1)));
  EXPECT_EQ(pairs(bomBrowses[0].shown), (std::vector<std::string>{"P>A", "P>S", "S>B"}));
  EXPECT_EQ(pairs(bomBrowses[1].shown), (std::vector<std::string>{"P>A", "S>B"}));
  EXPECT_EQ(bomBrowses[0].help, rt::callFunction("WMG", {Value("K")}).stringOr("") + ",Enter:Módosít,F9:Töröl");
  // A product without rows: an empty list.
  BEEPT_LSTR(Value("C"));
  BEEPT_LST(Value("C"));
  EXPECT_TRUE(bomBrowses[2].shown.empty());
  EXPECT_TRUE(bomBrowses[3].shown.empty());
}

// More rows than the window's record list was once sized for: every one is listed.
TEST_F(BomWindows, ExplodedWindowListsABillOfMoreThanFiveHundredRows) {
  std::vector<std::tuple<const char*, const char*, double>> rows;
  for (int i = 0; i < 300; ++i) rows.emplace_back("Q", "S", 1);
  bill(rows);
  BEEPT_LSTR(Value("Q"));
  ASSERT_EQ(bomBrowses.size(), 1u);
  // 300 rows of Q, each followed by S's own row.
  EXPECT_EQ(bomBrowses[0].shown.size(), 600u);
}

// The exploded window lists rows of S below P: a cell there would move S's row into P's bill.
TEST_F(BomWindows, ExplodedWindowEditsOnlyTheWindowProductsOwnRows) {
  std::vector<bool> component, quantity;
  inBomBrowse = [&](size_t) {
    const BomBrowse& b = bomBrowses.back();
    for (const char* c : {"A", "B"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(1)));
      editRow(recordOf(c[0] == 'A' ? "P" : "S", c));
      activate(Value("C"));
      component.push_back(runCheck(b.edit.asArray()->at(1)));
      quantity.push_back(runCheck(b.edit.asArray()->at(2)));
    }
  };
  BEEPT_LSTR(Value("P"));
  EXPECT_EQ(component, (std::vector<bool>{true, false}));
  EXPECT_EQ(quantity, (std::vector<bool>{true, false}));
  EXPECT_EQ(recordOf("S", "B") > 0, true);
}

class BomFieldCounts : public BomEditTest, public ::testing::WithParamInterface<int> {
 protected:
  int billFields() const override { return GetParam(); }
};

TEST_P(BomFieldCounts, ExplodedColumnsAndTheFooterFollowTheTable) {
  Value footer;
  inBomBrowse = [&](size_t) {
    const BomBrowse& b = bomBrowses.back();
    if (!b.footer.isArray()) return;
    const Value pair = b.footer.asArray()->at(1);
    EXPECT_EQ(pair.asArray()->at(1).numberOr(0), 7);
    footer = (*pair.asArray()->at(2).asBlock())(Value());
  };
  BEEPT_LSTR(Value("P"));
  ASSERT_EQ(bomBrowses.size(), 1u);
  const BomBrowse& b = bomBrowses[0];
  const size_t want = GetParam() == 3 ? 5 : GetParam() == 4 ? 7 : 8;
  EXPECT_EQ(b.columns.asArray()->size(), want);
  EXPECT_EQ(b.edit.asArray()->size(), want);
  if (GetParam() == 3) {
    EXPECT_TRUE(footer.isNil());
    return;
  }
  // P>A 2 x 4.50, P>S 0 (S has its own bill), S>B 3 x 2.25.
  EXPECT_EQ(footer.stringOr(""), "SUM:15.75");
  ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(1)));
  double sum = 0;
  for (uint32_t r : b.shown) {
    goTo(r);
    sum += cell(b, 7).numberOr(0);
  }
  EXPECT_DOUBLE_EQ(sum, 15.75);
  EXPECT_EQ(heading(b, 7).stringOr(""), "Alapanyag;költség");
}

INSTANTIATE_TEST_SUITE_P(Fields, BomFieldCounts, ::testing::Values(3, 4, 5));

// ---- close-down ------------------------------------------------------------------------------

TEST_F(BomWindows, CloseDownRemovesRowsLeftWithoutAProduct) {
  bill({{"", "", 0}, {"", "C", 1}});
  BEEPT_LST(Value("P"));
  const auto rows = billRows();
  ASSERT_EQ(rows.size(), 3u);
  for (const BomRow& r : rows) EXPECT_FALSE(r.product.empty());
  EXPECT_TRUE(boxes.empty());
}

// A caller that browses the bill table itself keeps its table open: the rows are only deleted.
TEST_F(BomWindows, CloseDownLeavesTheTableOfACallerThatBrowsesIt) {
  bill({{"", "", 0}});
  Value area;
  ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(2), Value(), &area));
  BEEPT_LST(Value("P"));
  EXPECT_NE(table::workAreas().area(static_cast<int>(area.numberOr(0))), nullptr);
  const auto rows = billRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[3].deleted);
}

TEST_F(BomWindows, CloseDownBesideAnotherStationNeitherWaitsNorPacks) {
  bill({{"", "", 0}, {"", "C", 1}});
  const uint32_t held = recordOf("", "C");
  struct Case {
    const char* name;
    OtherWorkstation::Holds holds;
    std::vector<bool> deleted;  // of the two empty-product rows
  };
  for (const Case& c : {Case{"table open there", OtherWorkstation::Holds::Open, {true, true}},
                        Case{"row being filled there", OtherWorkstation::Holds::Record, {true, false}}}) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    if (c.holds == OtherWorkstation::Holds::Record) {
      // The first case left both rows deleted: bring them back.
      Value save;
      ASSERT_TRUE(DBSET(rt::publics::get("beepul"), save, Value(0)));
      table::WorkArea* w = table::workAreas().currentArea();
      bool& hide = rt::currentTask().settings.deleted;
      const bool was = hide;
      hide = false;
      for (w->goTop(); !w->eof(); w->skip(1))
        if (w->deleted() && w->dbrlock(w->recNo())) {
          w->recall();
          w->dbrunlock(w->recNo());
        }
      hide = was;
      w->commit();
      DBREST(save);
    }
    // This task holds nothing of the table: only the other station does.
    table::workAreas().closeAll();
    OtherWorkstation other(data_ / "BEEPUL.DBF", c.holds, held);
    ASSERT_TRUE(other.took());
    BEEPT_LST(Value("P"));
    const auto rows = billRows();
    ASSERT_EQ(rows.size(), 5u);
    std::vector<bool> deleted;
    for (const BomRow& r : rows)
      if (r.product.empty()) deleted.push_back(r.deleted);
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_TRUE(boxes.empty());
  }
}

// ---- nesting ---------------------------------------------------------------------------------

TEST_F(BomWindows, ANestedWindowOpensOneRowLowerAndNeedsAProduct) {
  int parentTop = 5;
  rt::registerFunction("GETABLAK", [&](rt::Args) {
    return Value::array({Value(parentTop), Value(3), Value(24), Value(74), Value(), Value(), Value()});
  });
  std::vector<Value> nested;
  inBomBrowse = [&](size_t depth) {
    if (depth != 1) return;
    BEEPT_LSTR(Value("S"));
    parentTop = 20;
    BEEPT_LST(Value("S"));
    // An empty product inside the window opens nothing.
    nested.push_back(BEEPT_LST(Value("")));
  };
  BEEPT_LST(Value("P"));
  ASSERT_EQ(bomBrowses.size(), 3u);
  EXPECT_EQ(bomBrowses[0].windowTop(), 1);
  EXPECT_EQ(bomBrowses[1].windowTop(), 6);
  EXPECT_EQ(bomBrowses[2].windowTop(), 20);
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_TRUE(nested[0].isNil());
}

// ---- the row form ----------------------------------------------------------------------------

TEST_F(BomWindows, RowFormAddsChangesAndViews) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(1)));
  typing.push_back({3, {{2, Value("C")}, {3, Value::number(2.5, 3)}}});
  EXPECT_TRUE(rt::callFunction("BEEPKARB", {Value("P"), Value(1)}).logicalOr(false));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "Beépülési jegyzékfelvitele");
  EXPECT_EQ(forms[0].mode, 1);
  EXPECT_EQ(std::string(rt::rtrim(forms[0].values[0].stringOr(""))), "P");
  ASSERT_EQ(forms[0].fields.asArray()->size(), 3u);
  EXPECT_GT(recordOf("P", "C"), 0u);

  // Change: the current row, under its lock.
  goTo(recordOf("P", "C"));
  typing.push_back({3, {{3, Value::number(4, 3)}}});
  EXPECT_TRUE(BEEPKARB(Value("P"), Value(2)));
  // Left with Esc: nothing written.
  goTo(recordOf("P", "C"));
  EXPECT_FALSE(BEEPKARB(Value("P"), Value(2)));
  // View: shown, nothing locked or written.
  goTo(recordOf("P", "C"));
  OtherWorkstation other(data_ / "BEEPUL.DBF", OtherWorkstation::Holds::Record, recordOf("P", "C"));
  ASSERT_TRUE(other.took());
  EXPECT_FALSE(BEEPKARB(Value("P"), Value(4)));
  ASSERT_EQ(forms.size(), 4u);
  EXPECT_EQ(forms[3].title, "Beépülési jegyzékmegjelenítése");
  double q = 0;
  for (const BomRow& r : billRows())
    if (r.product == "P" && r.component == "C") q = r.quantity;
  EXPECT_EQ(q, 4);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BomWindows, RowFormRefusesARowAnotherStationHolds) {
  OtherWorkstation other(data_ / "BEEPUL.DBF", OtherWorkstation::Holds::Record, recordOf("P", "A"));
  ASSERT_TRUE(other.took());
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });  // the retry question: no
  for (int mode : {2, 3}) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(1)));
    goTo(recordOf("P", "A"));
    EXPECT_FALSE(BEEPKARB(Value("P"), Value(mode))) << mode;
  }
  EXPECT_TRUE(forms.empty());
}

TEST_F(BomWindows, DeleteAsksAfterTheFormAndDeletesOnlyOnYes) {
  for (bool yes : {false, true}) {
    deleteAnswers = {yes};
    ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(1)));
    goTo(recordOf("P", "A"));
    EXPECT_EQ(BEEPKARB(Value("P"), Value(3)), yes);
    bool deleted = false;
    for (const BomRow& r : billRows())
      if (r.product == "P" && r.component == "A") deleted = r.deleted;
    EXPECT_EQ(deleted, yes);
  }
  EXPECT_EQ(forms.back().title, "Beépülési jegyzéktörlése");
}

// The component field's check: the article must exist, and the pair must not close a cycle.
TEST_F(BomWindows, RowFormTestsTheCycleLikeTheCell) {
  rt::registerFunction("KODELLEDIT", [](rt::Args) { return Value(true); });
  std::vector<bool> results;
  inForm = [&] {
    Value get;
    ASSERT_TRUE(rt::findVar("aGet", get));
    const Value valid = forms.back().fields.asArray()->at(2).asArray()->at(3);
    for (const char* c : {"S", "P", "C"}) {
      get.asArray()->at(2) = Value(c);
      results.push_back(runCheck(valid));
    }
  };
  BEEPKARB(Value("S"), Value(1));
  EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
  // The quantity must be above zero.
  inForm = [&] {
    Value get;
    ASSERT_TRUE(rt::findVar("aGet", get));
    const Value valid = forms.back().fields.asArray()->at(3).asArray()->at(3);
    for (double q : {0.0, -1.0, 0.5}) {
      get.asArray()->at(3) = Value::number(q, 3);
      results.push_back(runCheck(valid));
    }
  };
  results.clear();
  BEEPKARB(Value("S"), Value(1));
  EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
}

TEST_F(BomWindows, ANewProductsPlaceholderIsFilledInInsteadOfAdded) {
  typing.push_back({3, {{1, Value("C")}}});
  EXPECT_TRUE(BEEPKARB(Value(), Value(1), Value(1)));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].fields.asArray()->size(), 1u);
  const uint32_t placeholder = recordOf("C", "");
  ASSERT_GT(placeholder, 0u);

  auto browse = std::make_shared<FakeBrowse>();
  browse->members = Value::array({Value(static_cast<int>(placeholder))});
  const Value obj{rt::ObjectPtr(browse)};
  rt::registerFunction("GETKBROWS", [obj](rt::Args) { return obj; });
  rt::registerFunction("GETKBROWSDATA", [obj](rt::Args) { return obj; });
  for (int mode : {1, 3, 4}) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(1)));
    goTo(placeholder);
    BEEPKARB(Value("C"), Value(mode));
    EXPECT_EQ(forms.back().mode, 2) << mode;
  }
  typing.push_back({3, {{2, Value("A")}, {3, Value::number(1, 3)}}});
  goTo(placeholder);
  EXPECT_TRUE(BEEPKARB(Value("C"), Value(1)));
  EXPECT_EQ(recordOf("C", ""), 0u);
  EXPECT_EQ(recordOf("C", "A"), placeholder);
}

}  // namespace
}  // namespace vab::testing
