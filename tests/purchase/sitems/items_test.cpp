// The item maintenance of supplier orders and requests: its caption, columns, footers and item
// form for domestic and foreign suppliers and with the optional item fields, the modes and what
// they return, the first row of a new order, the keys, the window under the header form, the
// totals kept per item form, and ME3ELL's write and lock. The browse is played by a stand-in
// that does what the clerk would; one test drives the real browse in a function thread.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "db/engine/engine.h"
#include "other_workstation.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "purchase/sitems/sitems_fixture.h"
#include "purchase/supplier_orders/items.h"
#include "purchase/supplier_orders/supplier_state.h"

namespace vab::testing {
namespace {

using purchase::supplier_orders::SRTETKARB;
using purchase::supplier_orders::SupplierItemsArgs;
using rt::Value;
namespace so = purchase::supplier_orders;

class SitemsItems : public SitemsTest {
 protected:
  void SetUp() override { open(); }
  void open(const std::function<void()>& beforeOpen = {}) {
    start(beforeOpen);
    if (const rt::FunctionInfo* f = rt::findFunction("TETBROWSE")) realBrowse = *f;
    rt::registerFunction("APPDESKTOPY", [](rt::Args) { return Value(600); });
    rt::registerFunction("MMG", [this](rt::Args) {
      boxes.push_back("MMG");
      return Value(mmgYes);
    });
    rt::registerFunction("WMG", [](rt::Args a) { return Value("[" + a[1].stringOr("") + "]"); });
    browse({});
  }

  int run(const Value& number, int mode, bool offer = false) {
    SupplierItemsArgs a;
    a.nRendSzam = number;
    a.nJel = mode;
    a.lAj = offer;
    return SRTETKARB(a);
  }
  int run(double number, int mode, bool offer = false) { return run(Value::number(number), mode, offer); }

  // What each call of the browse saw; each call runs the next step (none: it leaves with Esc).
  struct Seen {
    std::vector<Value> args;
    Value fldVez, fldPos, sums, bBlock;
    std::string caption, keyHelp;
    std::map<int, Value> keys;
    uint32_t recno = 0;
    Value row1, row2;
    bool eof = false;
  };
  using Step = std::function<Value(Seen&)>;
  void browse(std::vector<Step> steps) {
    steps_ = std::move(steps);
    rt::registerFunction("TETBROWSE", [this](rt::Args a) {
      Seen s;
      for (size_t i = 1; i <= a.count(); ++i) s.args.push_back(a[i]);
      s.fldVez = var("TBFldVez");
      s.fldPos = var("TBFldPos");
      s.sums = var("aTetSumBlock");
      s.bBlock = var("bBlock");
      s.caption = a[3].asArray()->at(1).stringOr("");
      s.keyHelp = a[3].asArray()->at(2).stringOr("");
      for (int k : {-2, -3, -8}) s.keys[k] = SETKEY_R(k);
      table::WorkArea* w = table::workAreas().currentArea();
      s.recno = w ? w->recNo() : 0;
      s.eof = !w || w->eof();
      if (w && !w->eof()) {
        s.row1 = w->fieldGet(1);
        s.row2 = w->fieldGet(2);
      }
      Value r;
      if (!steps_.empty()) {
        Step step = steps_.front();
        steps_.erase(steps_.begin());
        r = step(s);
      }
      seen.push_back(s);
      return r;
    });
  }
  static Value var(const char* n) {
    Value v;
    return rt::findVar(n, v) ? v : Value();
  }
  static Value el(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }
  // A column's heading, or its field number.
  static std::string columnText(const Value& c) {
    return c.isArray() ? el(c, 1).stringOr("?") : "#" + std::to_string(static_cast<int>(c.numberOr(0)));
  }
  static std::vector<std::string> columns(const Seen& s) {
    std::vector<std::string> out;
    for (const Value& c : s.args[3].asArray()->items) out.push_back(columnText(c));
    return out;
  }
  static std::vector<int> sumColumns(const Seen& s) {
    std::vector<int> out;
    for (const Value& p : s.sums.asArray()->items) out.push_back(static_cast<int>(el(p, 1).numberOr(0)));
    return out;
  }
  // The form's entries: a field as "#n", a computed entry by its heading.
  static std::vector<std::string> entries(const Seen& s) {
    std::vector<std::string> out;
    for (const Value& e : s.fldVez.asArray()->items) out.push_back(columnText(el(e, 1)));
    return out;
  }
  static std::vector<size_t> besideEntries(const Seen& s) {
    std::vector<size_t> out;
    const auto& p = s.fldPos.asArray()->items;
    for (size_t i = 0; i < p.size(); ++i)
      if (p[i].isArray()) out.push_back(i + 1);
    return out;
  }
  std::string footer(const Seen& s, size_t n) {
    const Value b = el(el(s.sums, n), 2);
    Value argv[] = {val(fakeObj())};
    return std::string(rt::alltrim(rt::evalBlock(b, argv).stringOr("?")));
  }

  std::vector<Seen> seen;
  rt::FunctionInfo realBrowse;
  bool mmgYes = false;

 private:
  std::vector<Step> steps_;
};

// The caption names the order or request; a foreign supplier gets no VAT or gross columns, no
// VAT entries and one footer; the order totals stand beside the line values.
TEST_F(SitemsItems, CaptionColumnsFootersAndFormByKind) {
  const std::vector<std::string> domesticColumns{"#2", "#3", "#4", "#5", "Me.e.", "Érték", "Áru megnevezése", "ÁFA", "ÁFA Ft", "Bruttó érték", "#6"};
  const std::vector<std::string> foreignColumns{"#2", "#3", "#4", "#5", "Me.e.", "Érték", "Áru megnevezése", "ÁFA", "#6"};
  struct Case {
    bool offer;
    int supplier;
    const char* caption;
    std::vector<std::string> columns;
    std::vector<int> sums;
    std::vector<std::string> entries;
    std::vector<size_t> beside;
  } cases[] = {
      {false, 1, "123 számú rendelés tételei", domesticColumns, {6, 9, 10},
       {"#2", "#3", "#4", "#5", "Me.e.", "ÁFA kulcs", "Netto érték", "Rendelés Nettó", "ÁFA érték", "Rendelés ÁFA", "Bruttó érték",
        "Rendelés Bruttó"},
       {8, 10, 12}},
      {true, 1, "123 számú ajánlat tételei", domesticColumns, {6, 9, 10},
       {"#2", "#3", "#4", "#5", "Me.e.", "ÁFA kulcs", "Netto érték", "Ajánlat Nettó", "ÁFA érték", "Ajánlat ÁFA", "Bruttó érték",
        "Ajánlat Bruttó"},
       {8, 10, 12}},
      {false, 2, "123 számú rendelés tételei", foreignColumns, {6}, {"#2", "#3", "#4", "#5", "Me.e.", "Netto érték", "Rendelés Nettó"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption + std::string(c.supplier == 2 ? " foreign" : ""));
    seen.clear();
    header(123, c.supplier, c.offer);
    item(123, 1, "A27", 1, 1000, false, c.offer);
    EXPECT_EQ(run(123, 4, c.offer), 0);
    ASSERT_EQ(seen.size(), 1u);
    const Seen& s = seen[0];
    EXPECT_EQ(s.caption, c.caption);
    // The order's own item table, on its first item.
    EXPECT_EQ(rt::upper(el(el(s.args[0], 1), 1).stringOr("")), c.offer ? "SRENDTTA" : "SRENDTET");
    EXPECT_FALSE(s.eof);
    // The item table's title is the caption while the browse runs, and only then.
    EXPECT_EQ(el(el(s.args[0], 1), 2).stringOr(""), c.caption);
    EXPECT_NE(el(el(rt::publics::get(c.offer ? "srendtta" : "srendtet"), 1), 2).stringOr(""), c.caption);
    EXPECT_EQ(columns(s), c.columns);
    EXPECT_EQ(sumColumns(s), c.sums);
    EXPECT_EQ(entries(s), c.entries);
    EXPECT_EQ(besideEntries(s), c.beside);
    EXPECT_EQ(s.args[13].asArray()->size(), c.columns.size()) << "one edit flag per column";
    EXPECT_FALSE(s.args[6].logicalOr(true)) << "view mode edits nothing";
    EXPECT_EQ(s.args[14].numberOr(0), 123);
  }
}

// An item table keyed by a character order number: the number stands in the caption unchanged.
TEST_F(SitemsItems, ACharacterOrderNumberStandsInTheCaptionUnchanged) {
  TearDown();
  open([this] {
    table::createTable((data_ / "SRENDTET.DBF").string(), {{"STRENDSZAM", 'C', 10, 0}, {"STTETSZ", 'N', 2, 0}, {"STCIKKSZAM", 'C', 14, 0},
                                                           {"STMENNY", 'N', 10, 2}, {"STEGYSAR", 'N', 12, 2}, {"STSZMENNY", 'N', 10, 2}});
    for (const char* index : {"SRTET_SZ.NTX", "SRTET_FT.NTX", "SRTET_CK.NTX"}) std::filesystem::remove(data_ / index);
  });
  header(1);
  EXPECT_EQ(run(Value("R-77 "), 4), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "R-77  számú rendelés tételei");
}

// With the discount and note fields, the discount column comes before the delivered quantity
// and the note last; the discount entry follows the price, the note entry stands before the
// unit; the footers stay under columns 9 and 10 and the totals beside the line values. The
// note's heading is filled in this browse's own view of the table only.
TEST_F(SitemsItems, DiscountAndNoteFields) {
  TearDown();
  open([this] {
    makeCatalogueTable("SRENDTET", (data_ / "SRENDTET.DBF").string(), {{"STARENGEDM", 'N', 5, 2}, {"STMEGJ", 'C', 30, 0}});
  });
  header(5);
  item(5, 1, "A27", 1, 1000);
  EXPECT_EQ(run(5, 2), 0);
  ASSERT_EQ(seen.size(), 1u);
  const Seen& s = seen[0];
  EXPECT_EQ(columns(s), (std::vector<std::string>{"#2", "#3", "#4", "#5", "Me.e.", "Érték", "Áru megnevezése", "ÁFA", "ÁFA Ft", "Bruttó érték", "#9", "#6", "#10"}));
  EXPECT_EQ(sumColumns(s), (std::vector<int>{6, 9, 10}));
  EXPECT_EQ(entries(s), (std::vector<std::string>{"#2", "#3", "#4", "#5", "#9", "#10", "Me.e.", "ÁFA kulcs", "Netto érték", "Rendelés Nettó",
                                                  "ÁFA érték", "Rendelés ÁFA", "Bruttó érték", "Rendelés Bruttó"}));
  EXPECT_EQ(besideEntries(s), (std::vector<size_t>{10, 12, 14}));
  EXPECT_EQ(el(el(s.args[0], 2), 10).stringOr(""), "Megjegyzés");
  EXPECT_NE(el(el(rt::publics::get("srendtet"), 2), 10).stringOr(""), "Megjegyzés") << "the shared descriptor stays as it was";
}

// The installation with its own column order: the standard columns rearranged, the footers
// under its net, gross and VAT columns; F3 shows the stock and F9 deletes in a new order too.
TEST_F(SitemsItems, TheInstallationsOwnColumnOrder) {
  firm("FOFA KFT");
  struct Case {
    int supplier;
    std::vector<std::string> columns;
    std::vector<int> sums;
  } cases[] = {{1, {"#2", "#3", "Áru megnevezése", "#4", "Me.e.", "#5", "Érték", "ÁFA", "Bruttó érték", "ÁFA Ft", "#6"}, {7, 9, 10}},
               {2, {"#2", "#3", "Áru megnevezése", "#4", "Me.e.", "#5", "Érték", "ÁFA", "#6"}, {7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.supplier);
    seen.clear();
    header(9, c.supplier);
    EXPECT_EQ(run(9, 1), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(columns(seen[0]), c.columns);
    EXPECT_EQ(sumColumns(seen[0]), c.sums);
    EXPECT_TRUE(seen[0].keys[-2].isBlock());
    EXPECT_TRUE(seen[0].keys[-8].isBlock());
    EXPECT_EQ(seen[0].keyHelp, "[KNMj],F3:Készletet mutat,F9:Tétel törlés");
    EXPECT_TRUE(el(seen[0].args[2], 4).isBlock()) << "the name column fitted to the window";
  }
}

// What each mode returns and how often the browse opens: a yes letter confirms in modes 2 and 3
// only; a number reopens the browse in modes 1 to 3 (after 23 with an Esc queued); an order
// without items says so and returns 0.
TEST_F(SitemsItems, ModesResultsAndPasses) {
  struct Case {
    const char* name;
    int mode;
    bool items;
    std::vector<Value> results;
    bool firstRecord;  // the result is the first item's record
    size_t passes;
    bool escQueued;
    bool missing;
  } cases[] = {
      {"delete, yes", 3, true, {Value("I")}, true, 1, false, false},
      {"delete, no", 3, true, {Value("N")}, false, 1, false, false},
      {"modify, yes", 2, true, {Value("J")}, true, 1, false, false},
      {"modify, Esc", 2, true, {Value()}, false, 1, false, false},
      {"view, yes", 4, true, {Value("I")}, false, 1, false, false},
      {"view, a key", 4, true, {Value(23)}, false, 1, false, false},
      {"new, yes", 1, false, {Value("I")}, false, 1, false, false},
      {"modify, Tab then Esc", 2, true, {Value(9), Value()}, false, 2, false, false},
      {"delete, Ctrl+W", 3, true, {Value(23), Value("I")}, true, 2, true, false},
      {"delete without items", 3, false, {Value("I")}, false, 1, false, true},
  };
  double number = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    boxes.clear();
    gui::clearEvents();
    header(++number);
    if (c.items) {
      item(number, 1, "A27", 1, 1000);
      item(number, 2, "Z0", 2, 100);
    }
    std::vector<Step> steps;
    for (const Value& r : c.results) steps.push_back([r](Seen&) { return r; });
    browse(steps);
    const int result = run(number, c.mode);
    EXPECT_EQ(seen.size(), c.passes);
    uint32_t first = 0;
    if (c.items) first = onItems(number)->recNo();
    EXPECT_EQ(result, c.firstRecord ? static_cast<int>(first) : 0);
    const gui::Event next = gui::peekEvent();
    EXPECT_EQ(gui::keyOf(next) == gui::key::Esc, c.escQueued);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "A tételek hiányoznak,|vagy nem elérhetők !") > 0, c.missing);
    if (c.items && c.mode >= 2) {
      EXPECT_EQ(seen[0].recno, first) << "the browse starts on the first item";
      EXPECT_EQ(two(var("OsszFt").numberOr(-1)), "1200.00") << "the footer's net";
    }
    gui::clearEvents();
  }
}

// Delete mode asks the standard question as its row action and starts with it; the keys and
// help line follow the mode.
TEST_F(SitemsItems, DeleteQuestionKeysAndHelp) {
  header(11);
  item(11, 1, "A27", 1, 1000);
  mmgYes = true;
  Value asked;
  browse({[&](Seen& s) {
    asked = rt::evalBlock(s.bBlock);
    return asked;
  }});
  EXPECT_GT(run(11, 3), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(asked.stringOr(""), "I");
  EXPECT_EQ(rt::evalBlock(el(seen[0].args[2], 3)).numberOr(0), 10);
  EXPECT_TRUE(seen[0].args[6].logicalOr(false)) << "delete mode is an edit mode";
  EXPECT_EQ(seen[0].keyHelp, "[KS]");
  struct Case {
    int mode;
    const char* help;
    bool f9;
  } cases[] = {{1, "[KNMj]", false}, {2, "[KNMj],F9:Tétel törlés", true}, {4, "[KS]", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    seen.clear();
    browse({});
    run(11, c.mode);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].keyHelp, c.help);
    EXPECT_EQ(seen[0].keys[-8].isBlock(), c.f9);
    EXPECT_FALSE(SETKEY_R(-8).isBlock()) << "the keys are given back";
  }
}

// A new order's first row (item 1 of the order) stands ready when the browse opens; left empty it
// is removed when the browse ends, filled it stays.
TEST_F(SitemsItems, TheFirstRowOfANewOrder) {
  struct Case {
    bool fill;
    std::vector<std::string> rows;
  } cases[] = {{false, {}}, {true, {"22 1 A27 2 1000.00"}}};
  double number = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    seen.clear();
    header(++number);
    DB_CLOSEALL();
    const bool fill = c.fill;
    browse({[fill](Seen&) {
      if (fill) {
        table::WorkArea* w = table::workAreas().currentArea();
        EXPECT_TRUE(w->rlock());
        w->fieldPut(3, Value("A27"));
        w->fieldPut(4, Value(2.0, 2));
        w->fieldPut(5, Value(1000.0, 2));
        w->commit();
        w->unlockAll();
      }
      return Value();
    }});
    EXPECT_EQ(run(number, 1), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].row1.numberOr(0), number);
    EXPECT_EQ(seen[0].row2.numberOr(0), 1);
    std::vector<std::string> mine;
    for (const std::string& r : rows("srendtet"))
      if (r.rfind(rt::fixedText(number, 0) + " ", 0) == 0) mine.push_back(r);
    EXPECT_EQ(mine, c.rows);
    table::WorkArea* w = onItems(number);
    w->goTo(seen[0].recno);
    EXPECT_EQ(w->deleted(), !c.fill) << "the empty first row is removed";
  }
}

// The item form's checks: a zero quantity is refused; the article check proposes the price and
// recomputes the entries after it.
TEST_F(SitemsItems, TheItemFormRefusesAZeroQuantity) {
  header(31);
  item(31, 1, "A27", 1, 1000);
  run(31, 2);
  ASSERT_EQ(seen.size(), 1u);
  const Value quantity = el(seen[0].fldVez, 3);
  ASSERT_EQ(el(quantity, 1).numberOr(0), 4);
  for (double q : {0.0, 2.0, -1.0}) {
    SCOPED_TRACE(q);
    rt::PrivateScope form;
    form.declare("aGet", Value::array({Value::number(31), Value(1), Value("A27"), Value(q, 2), Value(1000.0, 2)}));
    EXPECT_EQ(rt::evalBlock(el(quantity, 3)).logicalOr(true), q != 0);
  }
}

// The footers and the form's running totals belong to their item form: a second item form in
// another thread sums its own order between this one's net and VAT footers.
TEST_F(SitemsItems, EachItemFormKeepsItsOwnTotals) {
  header(41);
  item(41, 1, "A27", 1, 1000);
  item(41, 2, "A27", 1, 500);
  item(41, 3, "Z0", 2, 100);
  header(42);
  item(42, 1, "A27", 1, 10);
  std::vector<std::string> mine, other, byName;
  browse({[&](Seen& s) {
    mine.push_back(footer(s, 1));
    {
      rt::Task t("other window");
      rt::TaskScope in(t);
      rt::setTaskDataDir(data_.string());
      rt::PrivateScope sc;
      sc.declare("aGet", Value::array({Value(1), Value::number(42), Value(), Value(), Value(), Value(1)}));
      browse({[&](Seen& o) {
        other.push_back(footer(o, 1));
        other.push_back(footer(o, 2));
        other.emplace_back(rt::alltrim(rt::callFunction("STETSUMSTR", {Value(2), Value(), val(fakeObj())}).stringOr("?")));
        return Value();
      }});
      run(42, 4);
      table::workAreas().closeAll();
    }
    mine.push_back(footer(s, 2));
    mine.push_back(footer(s, 3));
    byName.emplace_back(rt::alltrim(rt::callFunction("STETSUMSTR", {Value(2), Value(), val(fakeObj())}).stringOr("?")));
    return Value();
  }});
  onItems(41);
  run(41, 4);
  EXPECT_EQ(mine, (std::vector<std::string>{"1700.00", "405.00", "2105.00"}));
  EXPECT_EQ(other, (std::vector<std::string>{"10.00", "3.00", "3.00"}));
  EXPECT_EQ(byName, std::vector<std::string>{"405.00"}) << "the registered footer reads the open form's totals";
}

// The browse under the header form: the default window without a row count from the form; with
// one, its top row below the form's last entry.
TEST_F(SitemsItems, TheWindowUnderTheHeaderForm) {
  header(51);
  struct Case {
    int korr;
    double top;
  } cases[] = {{0, 11}, {6, 21}, {12, 27}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.korr);
    seen.clear();
    so::supplierFormState().nFejSorKorr = c.korr;
    run(51, 4);
    ASSERT_EQ(seen.size(), 1u);
    const Value w = seen[0].args[1];
    EXPECT_EQ(el(w, 1).numberOr(0), c.top);
    if (c.korr > 0) {
      EXPECT_GT(el(w, 1).numberOr(0), 11 + c.korr + 2) << "below the form's last entry";
    }
    EXPECT_EQ(el(w, 3).numberOr(0), 25);
    EXPECT_EQ(el(w, 4).numberOr(0), 78);
  }
}

// ME3ELL: the article's currency purchase price into the item's unit price, and the lock it
// took given back; 0 changes nothing; an item another workstation holds stays unwritten.
TEST_F(SitemsItems, TheCurrencyPurchasePriceIntoTheItem) {
  TearDown();
  open([this] { makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(), {{"ADEVBEAR", 'N', 12, 2}}); });
  seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("E27")}, {"AAFA", Value("27")}, {"ADEVBEAR", Value::number(12.34, 2)}}});
  header(61);
  item(61, 1, "E27", 1, 5);
  auto onItem = [this] {
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value("E27"), false));
    onItems(61);
  };
  onItem();
  table::WorkArea* w = table::workAreas().currentArea();
  EXPECT_FALSE(so::ME3ELL(Value(0)));
  EXPECT_EQ(two(w->fieldGet(5).numberOr(0)), "5.00");
  EXPECT_TRUE(so::ME3ELL(Value(1)));
  EXPECT_EQ(two(w->fieldGet(5).numberOr(0)), "12.34");
  EXPECT_FALSE(w->isLocked(w->recNo())) << "the lock taken is given back";
  // A lock the form holds stays.
  ASSERT_TRUE(w->rlock());
  w->fieldPut(5, Value(5.0, 2));
  EXPECT_TRUE(so::ME3ELL(Value(1)));
  EXPECT_TRUE(w->isLocked(w->recNo()));
  w->fieldPut(5, Value(5.0, 2));
  w->commit();
  w->unlockAll();
  DB_CLOSEALL();
  {
    OtherWorkstation other(data_ / "SRENDTET.DBF", OtherWorkstation::Holds::Record, 1);
    ASSERT_TRUE(other.took());
    onItem();
    boxes.clear();
    EXPECT_FALSE(so::ME3ELL(Value(1)));
    EXPECT_FALSE(boxes.empty()) << "the refused lock was told";
  }
  DB_CLOSEALL();
  EXPECT_EQ(rows("srendtet"), std::vector<std::string>{"61 1 E27 1 5.00"});
}

// The real browse in a function thread: the new order's empty first row opens its form at once,
// whose input a stand-in plays; the accepted row is stored as item 1 of the order, the next
// row's form is left with Esc and writes nothing; a first row left empty goes again.
TEST_F(SitemsItems, TheRealBrowseStoresTheFirstRow) {
  rt::registerFunction(realBrowse);
  rt::registerFunction("RMAXROW", [](rt::Args) { return Value(30); });
  rt::registerFunction("APPDESKTOPY", [](rt::Args) { return Value(800); });
  rt::registerFunction("ABLAKNYIT", [](rt::Args a) {
    auto w = gui::Window::createDialog(a[2].isArray() ? a[2].asArray()->items[0].stringOr("") : a[2].stringOr(""), {0, 300}, {640, 400});
    return Value(rt::ObjectPtr(w));
  });
  struct Case {
    double number;
    bool accept;
    std::vector<std::string> rows;
  } cases[] = {{71, true, {"71 1 A27 3 100.00"}}, {72, false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    header(c.number);
    DB_CLOSEALL();
    int forms = 0;
    const bool accept = c.accept;
    rt::registerFunction("AGETINP", [&forms, accept](rt::Args) {
      // The first form takes the row; the next one (a further row) is left with Esc.
      if (++forms > 1 || !accept) return Value(27);
      auto& g = rt::varRef("aGet")->asArray()->items;
      g[2] = Value("A27");
      g[3] = Value(3.0, 2);
      g[4] = Value(100.0, 2);
      return Value(3);
    });
    int result = -1;
    const Value head = headerGet;
    const double number = c.number;
    auto t = gui::test::startThread([&result, head, number, this] {
      rt::PrivateScope sc;
      sc.declare("aGet", head);
      result = run(number, 1);
    });
    auto w = gui::test::waitWindow(*t, "tételei");
    ASSERT_TRUE(w);
    EXPECT_NE(w->title().find(rt::fixedText(c.number, 0) + " számú rendelés tételei"), std::string::npos) << w->title();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }));
    gui::test::sendKey(*t, gui::key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(forms, accept ? 2 : 1);
    std::vector<std::string> mine;
    for (const std::string& r : rows("srendtet"))
      if (r.rfind(rt::fixedText(c.number, 0) + " ", 0) == 0) mine.push_back(r);
    EXPECT_EQ(mine, c.rows);
  }
}

}  // namespace
}  // namespace vab::testing
