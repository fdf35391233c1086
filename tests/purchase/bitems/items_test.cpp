// The item entry of incoming supplies: the browse's columns and footers by currency and with or
// without the item's warehouse, the item form's field table and the order of its checks, the
// modes on stored supplies and what they return, the work copy of a new supply with the marked
// open order rows as its first items, the leave question, and the save at Ctrl+Enter. The browse
// is played by a stand-in that does what the clerk would (the real one is driven elsewhere).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "other_workstation.h"
#include "purchase/bitems/bitems_fixture.h"
#include "sales/helpers/order_switches.h"

namespace vab::testing {
namespace {

class BitemsItems : public BitemsTest {
 protected:
  void SetUp() override { open(); }
  void open(const std::function<void()>& beforeOpen = {}) {
    start(beforeOpen);
    browse({});
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      pickerHeadings = a[4];
      for (size_t i = 0; i < a[3].asArray()->size() && i < marks.size(); ++i) {
        Value row = a[3].asArray()->at(i + 1);
        row.asArray()->items.back() = Value(marks[i]);
      }
      return Value(true);
    });
  }

  // What each call of the browse saw; each call runs the next step (none: Esc).
  struct Seen {
    std::vector<Value> args;
    Value fldVez, fldPos, sums, lstBlock;
    std::string caption, keyHelp, alias;
    std::map<int, Value> keys;
    uint32_t recno = 0;
    std::vector<std::string> values;  // the computed columns' values on the current row
    std::vector<std::string> footers;
  };
  using Step = std::function<Value(Seen&, rt::Args&)>;
  void browse(std::vector<Step> steps) {
    steps_ = std::move(steps);
    rt::registerFunction("TETBROWSE", [this](rt::Args a) {
      Seen s;
      for (size_t i = 1; i <= a.count(); ++i) s.args.push_back(a[i]);
      s.fldVez = var("TBFldVez");
      s.fldPos = var("TBFldPos");
      s.sums = var("aTetSumBlock");
      s.lstBlock = var("TBLstBlock");
      s.caption = a[3].asArray()->at(1).stringOr("");
      s.keyHelp = a[3].asArray()->at(2).stringOr("");
      for (int k : {-2, -3}) s.keys[k] = SETKEY_R(k);
      table::WorkArea* w = table::workAreas().currentArea();
      s.recno = w ? w->recNo() : 0;
      s.alias = w ? rt::upper(w->alias()) : "";
      for (const Value& c : a[4].asArray()->items)
        if (c.isArray()) s.values.push_back(rt::fixedText(rt::evalBlock(el(c, 2)).numberOr(-1), 2));
      for (const Value& p : s.sums.asArray()->items) {
        Value argv[] = {Value()};
        s.footers.push_back(rt::evalBlock(el(p, 2), argv).stringOr("?"));
      }
      Value r;
      a.ref(17) = Value(27);
      if (!steps_.empty()) {
        Step step = steps_.front();
        steps_.erase(steps_.begin());
        r = step(s, a);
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
  static std::vector<std::string> entries(const Seen& s) {
    std::vector<std::string> out;
    for (const Value& e : s.fldVez.asArray()->items) out.push_back(columnText(el(e, 1)));
    return out;
  }
  static std::vector<size_t> positioned(const Seen& s) {
    std::vector<size_t> out;
    const auto& p = s.fldPos.asArray()->items;
    for (size_t i = 0; i < p.size(); ++i)
      if (p[i].isArray()) out.push_back(i + 1);
    return out;
  }
  static std::vector<size_t> shownOnly(const Seen& s) {
    std::vector<size_t> out;
    const auto& f = s.fldVez.asArray()->items;
    for (size_t i = 0; i < f.size(); ++i)
      if (el(f[i], 7).numberOr(0) == 1) out.push_back(i + 1);
    return out;
  }
  // The browse's exit block, as Ctrl+Enter evaluates it.
  static Value ctrlEnter(Seen& s, rt::Args& a) {
    a.ref(17) = Value(10);
    return rt::evalBlock(s.args[5]);
  }
  // The older item table, without the item's own warehouse.
  void olderItems() {
    TearDown();
    open([this] {
      table::createTable((data_ / "BSZTET.DBF").string(),
                         {{"BSZLSZM", 'N', 10, 0}, {"BTETSZ", 'N', 2, 0}, {"BCIKKSZAM", 'C', 14, 0}, {"BEMENNY", 'N', 10, 2},
                          {"BEEGYSAR", 'N', 10, 2}, {"BEELSZAR", 'N', 10, 2}, {"BRTHIVATK", 'M', 10, 0}, {"BERVDAT", 'D', 8, 0},
                          {"BTELADAR", 'N', 12, 2}});
      for (const char* index : {"BSZT_SZ.NTX", "BSZT_CK.NTX"}) std::filesystem::remove(data_ / index);
    });
  }

  std::vector<Seen> seen;
  std::vector<bool> marks;
  Value pickerHeadings;

 private:
  std::vector<Step> steps_;
};

// Domestic and foreign layouts, with and without the item's warehouse: the headings, the values
// of the computed columns on an item of 3 × 100.00 (VAT 27 %, EUR at 400), and the footers,
// which stay under the same columns when the warehouse comes second.
TEST_F(BitemsItems, ColumnsAndFootersByLayout) {
  struct Case {
    bool older;
    const char* currency;
    double rate;
    std::vector<std::string> columns, values, footers;
    std::vector<int> sums;
  } cases[] = {
      {true, "HUF", 1, {"#2", "#3", "#4", "#5", "Me.e.", "Érték Ft", "Áru megnevezése", "ÁFA érték", "Bruttó", "#6", "Ért.elsz.áron"},
       {"300.00", "81.00", "381.00", "0.00"}, {"S1", "S2", "S3", "S4"}, {6, 8, 9, 11}},
      {true, "", 1, {"#2", "#3", "#4", "#5", "Me.e.", "Érték Ft", "Áru megnevezése", "ÁFA érték", "Bruttó", "#6", "Ért.elsz.áron"},
       {"300.00", "81.00", "381.00", "0.00"}, {"S1", "S2", "S3", "S4"}, {6, 8, 9, 11}},
      {true, "EUR", 400, {"#2", "#3", "#4", "#5", "Me.e.", "Érték EUR", "Áru megnevezése", "Érték Ft", "Egységár Ft", "#6", "Ért.elsz.áron"},
       {"300.00", "120000.00", "40000.00", "0.00"}, {"S1", "S2x400", "C40000.00", "S4"}, {6, 8, 9, 11}},
      {false, "HUF", 1, {"#2", "#8", "#3", "#4", "#5", "Me.e.", "Érték Ft", "Áru megnevezése", "ÁFA érték", "Bruttó", "#6", "Ért.elsz.áron"},
       {"300.00", "81.00", "381.00", "0.00"}, {"S1", "S2", "S3", "S4"}, {7, 9, 10, 12}},
      {false, "EUR", 400, {"#2", "#8", "#3", "#4", "#5", "Me.e.", "Érték EUR", "Áru megnevezése", "Érték Ft", "Egységár Ft", "#6", "Ért.elsz.áron"},
       {"300.00", "120000.00", "40000.00", "0.00"}, {"S1", "S2x400", "C40000.00", "S4"}, {7, 9, 10, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + (c.older ? " older" : " warehouse"));
    if (c.older) olderItems();
    else {
      TearDown();
      open();
    }
    seen.clear();
    storedSupply(7, {{"A1", 3, 100}}, c.currency, c.rate);
    EXPECT_EQ(run(7, 4), 0);
    ASSERT_EQ(seen.size(), 1u);
    const Seen& s = seen[0];
    EXPECT_EQ(columns(s), c.columns);
    // Value, then the two layout columns, then the settlement value (no settlement price here).
    std::vector<std::string> values{s.values[1], s.values[3], s.values[4], s.values[5]};
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(sumColumns(s), c.sums);
    EXPECT_EQ(s.footers, c.footers);
    EXPECT_EQ(s.args[13].asArray()->size(), c.columns.size()) << "one edit flag per column, none editable";
    for (const Value& f : s.args[13].asArray()->items) EXPECT_FALSE(f.logicalOr(true));
  }
}

// The item form by layout: its entries, the ones only shown, the totals beside the item values,
// and the warehouse third when the items carry one.
TEST_F(BitemsItems, ItemFormByLayout) {
  const std::vector<std::string> domestic{"#2", "#3", "#4", "#5", "Me.e.", "ÁFA kulcs", "Nettó érték", "Számla netto ", "ÁFA érték",
                                          "Számla ÁFA   ", "Bruttó érték", "Számla brutto", "#6", "Ért.elsz.áron"};
  const std::vector<std::string> foreign{"#2", "#3", "#4", "#5", "Me.e.", "Egységár Ft", "Érték EUR", "Számla érték", "Érték Ft",
                                         "Számla érték Ft", "#6", "Ért.elsz.áron"};
  auto withWarehouse = [](std::vector<std::string> v) {
    v.insert(v.begin() + 2, "#8");
    return v;
  };
  struct Case {
    bool older;
    const char* currency;
    std::vector<std::string> entries;
    std::vector<size_t> beside, shown;
  } cases[] = {
      {true, "HUF", domestic, {8, 10, 12, 14}, {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {true, "EUR", foreign, {8, 10, 12}, {1, 5, 6, 7, 8, 9, 10, 11, 12}},
      {false, "HUF", withWarehouse(domestic), {9, 11, 13, 15}, {1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {false, "EUR", withWarehouse(foreign), {9, 11, 13}, {1, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + (c.older ? " older" : " warehouse"));
    if (c.older) olderItems();
    else {
      TearDown();
      open();
    }
    seen.clear();
    storedSupply(7, {{"A1", 3, 100}}, c.currency, 400);
    run(7, 4);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(entries(seen[0]), c.entries);
    EXPECT_EQ(positioned(seen[0]), c.beside);
    EXPECT_EQ(shownOnly(seen[0]), c.shown);
    EXPECT_EQ(seen[0].fldPos.asArray()->size(), c.entries.size());
  }
}

// The checks of the item form run in order and stop at the first that fails: the article is
// checked, then what follows from it is refreshed and the price proposed (the foreign form
// proposes first); a quantity or price of 0 is refused before the stock check; with the item's
// warehouse the checks count one entry further and the stock check takes that warehouse.
TEST_F(BitemsItems, ItemFormChecksInOrder) {
  bool articleOk = true;
  struct Case {
    bool older;
    const char* currency;
    bool articleKnown;
    double qty, price;
    std::vector<std::string> article, quantity, price_;
    bool quantityOk, priceOk;
  } cases[] = {
      {true, "HUF", true, 2, 50, {"AGKODELL", "BSTETSZAM(5,6)", "ELSZARBEIR"}, {"BSTETSZAM(7)", "VANARUGB"}, {"BSTETSZAM(7)"}, true, true},
      {true, "HUF", false, 2, 50, {"AGKODELL"}, {"BSTETSZAM(7)", "VANARUGB"}, {"BSTETSZAM(7)"}, true, true},
      {true, "HUF", true, 0, 0, {"AGKODELL", "BSTETSZAM(5,6)", "ELSZARBEIR"}, {"BSTETSZAM(7)"}, {"BSTETSZAM(7)"}, false, false},
      {true, "EUR", true, 2, 50, {"AGKODELL", "ELSZARBEIR", "BSTETSZAM(5,5)"}, {"BSTETSZAM(6)", "VANARUGB"}, {"BSTETSZAM(6)"}, true, true},
      {false, "HUF", true, 2, 50, {"AGKODELL", "BSTETSZAM(6,7)", "ELSZARBEIR"}, {"BSTETSZAM(7)", "VANARUGBR(8)"}, {"BSTETSZAM(7)"}, true, true},
      {false, "EUR", true, 0, 50, {"AGKODELL", "BSTETSZAM(6,7)", "ELSZARBEIR"}, {"BSTETSZAM(7)"}, {"BSTETSZAM(7)"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + (c.older ? " older" : " warehouse") + " qty " + std::to_string(c.qty));
    if (c.older) olderItems();
    else {
      TearDown();
      open();
    }
    rt::registerFunction("AGKODELL", [&articleOk, this](rt::Args) { return calls.push_back("AGKODELL"), Value(articleOk); });
    articleOk = c.articleKnown;
    seen.clear();
    storedSupply(7, {{"A1", 3, 100}}, c.currency, 400);
    run(7, 4);
    ASSERT_EQ(seen.size(), 1u);
    const auto& f = seen[0].fldVez.asArray()->items;
    const size_t d = c.older ? 0 : 1;
    // The form's values: the item's fields by position.
    std::vector<Value> form(12);
    form[3] = Value(c.qty, 2);
    form[4] = Value(c.price, 2);
    rt::PrivateScope sc;
    sc.declare("aGet", Value::array(form));
    calls.clear();
    EXPECT_EQ(rt::evalBlock(el(f[1], 3)).logicalOr(false), c.articleKnown);
    EXPECT_EQ(calls, c.article);
    calls.clear();
    EXPECT_EQ(rt::evalBlock(el(f[2 + d], 3)).logicalOr(false), c.quantityOk);
    EXPECT_EQ(calls, c.quantity);
    calls.clear();
    EXPECT_EQ(rt::evalBlock(el(f[3 + d], 3)).logicalOr(false), c.priceOk);
    EXPECT_EQ(calls, c.price_);
    // Entering the article refreshes every computed entry from the first one.
    calls.clear();
    rt::evalBlock(el(f[1], 2));
    EXPECT_EQ(calls, std::vector<std::string>{c.older ? "BSTETSZAM(5)" : "BSTETSZAM(6)"});
  }
}

// The warehouse entry: on a credit note the credit-note warehouse check, otherwise the code is
// checked against the site table (its name shown); their answer decides.
TEST_F(BitemsItems, WarehouseEntryCheck) {
  std::vector<std::string> checks;
  rt::registerFunction("KRAKTTP", [&checks](rt::Args) { return checks.push_back("KRAKTTP"), Value(false); });
  rt::registerFunction("KODELLEDIT", [&checks](rt::Args a) {
    checks.push_back("KODELLEDIT " + rt::upper(TableDesc(a[1]).alias()) + " " + rt::fixedText(a[5].numberOr(0), 0));
    return Value(false);
  });
  for (bool credit : {false, true}) {
    SCOPED_TRACE(credit);
    creditNote = credit;
    seen.clear();
    checks.clear();
    storedSupply(credit ? 8 : 7, {{"A1", credit ? -3.0 : 3.0, 100}});
    run(credit ? 8 : 7, 4);
    ASSERT_EQ(seen.size(), 1u);
    const Value store = seen[0].fldVez.asArray()->at(3);
    EXPECT_EQ(el(store, 1).numberOr(0), 8);
    EXPECT_FALSE(rt::evalBlock(el(store, 3)).logicalOr(true)) << "a refused warehouse keeps the cursor";
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].substr(0, 7), credit ? "KRAKTTP" : "KODELLE");
    if (!credit) {
      EXPECT_EQ(checks[0].substr(0, 17), "KODELLEDIT TPHELY");
    }
    EXPECT_EQ(rt::upper(TableDesc(el(el(store, 5), 1)).alias()), "TPHELY");
  }
}

// Stored supplies: viewing returns 0 whatever the key; a deletion asks its confirmation as soon
// as the browse opens and returns the first item only on yes; without items neither opens a
// browse, the line error is shown and 0 returned. Both show every computed entry of a stored
// item at once.
TEST_F(BitemsItems, ViewAndDeleteModes) {
  struct Case {
    int mode;
    bool items, yes;
    bool first;
    std::vector<std::string> boxes;
  } cases[] = {
      {4, true, false, false, {}},
      {3, true, true, true, {"MMG"}},
      {3, true, false, false, {"MMG"}},
      {4, false, false, false, {"Tétel hiba|A tételek hiányoznak,|vagy nem elérhetők !"}},
      {3, false, true, false, {"Tétel hiba|A tételek hiányoznak,|vagy nem elérhetők !"}},
  };
  double number = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.items ? " items" : " none") + (c.yes ? " yes" : " no"));
    seen.clear();
    boxes.clear();
    mmgYes = c.yes;
    ++number;
    storedSupply(number, c.items ? std::vector<std::tuple<const char*, double, double>>{{"A1", 1, 10}, {"A2", 2, 20}}
                                 : std::vector<std::tuple<const char*, double, double>>{});
    // The stand-in opens as the real browse would: a numeric start block is processed as its key.
    browse({[](Seen& s, rt::Args& a) {
      const Value start = el(s.args[2], 3);
      if (!start.isNil() && rt::evalBlock(start).numberOr(0) == 10) return ctrlEnter(s, a);
      return Value();
    }});
    const int r = run(number, c.mode);
    EXPECT_EQ(boxes, c.boxes);
    if (!c.items) {
      EXPECT_TRUE(seen.empty());
      EXPECT_EQ(r, 0);
      continue;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, rt::fixedText(number, 0) + " számú beszállító tételei");
    EXPECT_EQ(seen[0].keyHelp, "[KS]");
    EXPECT_EQ(seen[0].alias, "BSZTET");
    EXPECT_FALSE(seen[0].args[6].logicalOr(true)) << "no new line";
    EXPECT_EQ(el(el(seen[0].args[0], 1), 1).stringOr(""), el(el(rt::publics::get("bsztet"), 1), 1).stringOr("")) << "the real items";
    calls.clear();
    rt::evalBlock(seen[0].lstBlock);
    EXPECT_EQ(calls, std::vector<std::string>{"BSTETSZAM()"});
    EXPECT_EQ(r == 0, !c.first);
    if (c.first) {
      EXPECT_EQ(static_cast<uint32_t>(r), seen[0].recno);
    }
  }
}

// F3 shows the article's lots when exact settlement prices are kept and the supply is not a
// credit note; F4 the supplier-order items of an item, in view mode under LW_C only.
TEST_F(BitemsItems, LotAndOrderKeys) {
  struct Case {
    const char* firm;
    bool exact, credit;
    int mode;
    std::string help;
  } cases[] = {
      {"TESZT KFT", false, false, 4, "[KS]"},
      {"TIMEP KFT", false, false, 4, "[KS],F4:Száll.megrendelések"},
      {"TIMEP KFT", false, false, 3, "[KS]"},
      {"TESZT KFT", true, false, 4, "[KS],F3:Árak"},
      {"TESZT KFT", true, true, 4, "[KS]"},
  };
  std::vector<std::string> shown;
  rt::registerFunction("BSRTETDISP", [&shown](rt::Args a) { return shown.push_back("BSRTETDISP " + a[1].stringOr("")), Value(); });
  rt::registerFunction("ARUKESZLE", [&shown](rt::Args a) {
    return shown.push_back("ARUKESZLE " + std::string(rt::rtrim(a[2].stringOr(""))) + (a[3].logicalOr(true) ? " new" : "")), Value();
  });
  double number = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + " " + std::to_string(c.mode));
    rt::publics::set("FelhNev", Value(c.firm));
    sales::variants_detail::reset();
    creditNote = c.credit;
    seen.clear();
    shown.clear();
    storedSupply(++number, {{"A1", 1, 10}});
    scope_->declare("lEgzaktAr", Value(c.exact));
    browse({[](Seen& s, rt::Args&) {
      for (int k : {-2, -3})
        if (!s.keys[k].isNil()) rt::evalBlock(s.keys[k]);
      return Value("N");
    }});
    run(number, c.mode);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].keyHelp, c.help);
    std::vector<std::string> want;
    if (c.help.find("F3") != std::string::npos) want.push_back("ARUKESZLE A1");
    if (c.help.find("F4") != std::string::npos) want.push_back("BSRTETDISP ");
    EXPECT_EQ(shown, want);
    EXPECT_TRUE(SETKEY_R(-2).isNil() && SETKEY_R(-3).isNil()) << "the keys are given back";
  }
}

// A new supply: the marked open order rows become its first items, in list order, numbered from
// 1, with the quantity still to deliver and the order's unit price, in either row layout;
// without rows (or none marked) one empty item 1 opens the form at once. The browse runs on this
// entry's work copy, the real items untouched.
TEST_F(BitemsItems, NewSupplyTakesTheMarkedOrderRows) {
  const std::vector<std::vector<Value>> usual{
      {Value("A1"), Value(10.0, 2), Value(500), Value(1), Value("Csavar"), Value(12.5, 2), Value(false)},
      {Value("A2"), Value(8.0, 2), Value(500), Value(2), Value("Anya"), Value(20.0, 2), Value(false)}};
  const std::vector<std::vector<Value>> magerend{
      {Value(500), Value("Csavar"), Value(12.0, 2), Value("     10.00"), Value(12.5, 2), Value("A1"), Value(1), Value(ymd(2025, 3, 1)), Value(false)},
      {Value(500), Value("Anya"), Value(8.0, 2), Value("      8.00"), Value(20.0, 2), Value("A2"), Value(2), Value(ymd(2025, 3, 1)), Value(false)}};
  struct Case {
    bool magerend;
    std::vector<std::vector<Value>> rows;
    std::vector<bool> marks;
    std::vector<std::string> items;
  } cases[] = {
      {false, usual, {true, true}, {"0 1 A1 10.00 12.50", "0 2 A2 8.00 20.00"}},
      {false, usual, {false, true}, {"0 1 A2 8.00 20.00"}},
      {false, usual, {false, false}, {"0 1  0.00 0.00"}},
      {false, {}, {}, {"0 1  0.00 0.00"}},
      {true, magerend, {true, true}, {"0 1 A1 10.00 12.50", "0 2 A2 8.00 20.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows.size()) + (c.magerend ? " MAGEREND" : ""));
    if (c.magerend) std::ofstream(data_ / "MAGEREND.TXT") << "1";
    sales::order_switches_detail::reset();
    seen.clear();
    pickerHeadings = Value();
    marks = c.marks;
    orderRows(c.rows);
    newHeader();
    std::vector<std::string> items;
    std::string shared;
    browse({[&items, &shared, this](Seen& s, rt::Args&) {
      shared = el(el(rt::publics::get("bsztet"), 1), 1).stringOr("");
      items = rows(var("bsztet"));
      table::workAreas().select(s.alias);
      return Value();
    }});
    answers = {"N"};
    EXPECT_EQ(run(0, 1), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(rt::upper(shared), "BSZTET") << "other windows keep the real item table";
    EXPECT_EQ(seen[0].alias, "BSZTETA");
    EXPECT_EQ(el(el(seen[0].args[0], 1), 1).stringOr(""), "BSZTETA");
    EXPECT_TRUE(seen[0].args[6].logicalOr(false)) << "an empty line opens its form at once";
    EXPECT_EQ(seen[0].keyHelp, "[KNMj]");
    EXPECT_EQ(seen[0].caption, "0 számú beszállító tételei");
    if (!c.rows.empty()) {
      const std::vector<Value>& h = pickerHeadings.asArray()->items;
      ASSERT_EQ(h.size(), c.magerend ? 8u : 6u);
      EXPECT_EQ(h[c.magerend ? 3 : 1].stringOr(""), "Szállítandó");
    }
    // The marks stay in the rows for the posting.
    auto& st = purchase::supplies::supplyEntryState();
    for (size_t i = 0; i < c.marks.size(); ++i) EXPECT_EQ(el(st.aSzRendTet.asArray()->at(i + 1), c.magerend ? 9 : 7).logicalOr(false), c.marks[i]);
    EXPECT_EQ(rows(rt::publics::get("bsztet")), std::vector<std::string>{});
    if (c.magerend) std::filesystem::remove(data_ / "MAGEREND.TXT");
  }
  sales::order_switches_detail::reset();
}

// Leaving a new supply asks first: Esc with a right total asks about the storno, a wrong total
// about correcting it (a credit note in its own words). "Nem" throws the supply away: nothing in
// the real tables, both work files gone; another answer opens the browse again on the first
// item, with the browse built anew.
TEST_F(BitemsItems, LeaveQuestion) {
  struct Case {
    bool esc, wrong, credit;
    std::string box;
  } cases[] = {
      {true, false, false, "Kilépés stornozással|Stornozás következik !|Vissza kíván térni a javításhoz ?"},
      {false, true, false, "Érték hiba !|Negatív vagy 0 érték !|Javítja ?"},
      {true, true, false, "Érték hiba !|Negatív vagy 0 érték !|Javítja ?"},
      {false, true, true, "Érték hiba !|A mennyiség vagy az ár negatív kell legyen !|Javítja ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    for (const char* answer : {"I", "N"}) {
      SCOPED_TRACE(answer);
      creditNote = c.credit;
      seen.clear();
      boxes.clear();
      orderRows({});
      newHeader();
      const bool esc = c.esc;
      // The total comes from the item itself: a quantity of the wrong sign (an empty credit
      // note is wrong already, its total being 0).
      const double wrongQty = c.credit ? 2 : -2, rightQty = -wrongQty;
      auto setItem = [](double qty) {
        table::WorkArea* w = table::workAreas().currentArea();
        const Value desc = var("bsztet");
        EXPECT_TRUE(DB_IO(desc, DBIO_RLOCK));
        w->fieldPut("BCIKKSZAM", Value("A1"));
        w->fieldPut("BEMENNY", Value(qty, 2));
        w->fieldPut("BEEGYSAR", Value(100.0, 2));
        DB_IO(desc, DBIO_COMMIT);
      };
      const bool wrongItem = c.wrong && !c.credit;
      // The first pass leaves (Esc or a confirmed Ctrl+Enter); a second pass leaves with Esc.
      browse({[esc, wrongItem, wrongQty, setItem](Seen& s, rt::Args& a) {
                if (wrongItem) setItem(wrongQty);
                if (esc) return Value();
                a.ref(17) = Value(10);
                (void)s;
                return Value(true);
              },
              [rightQty, setItem](Seen&, rt::Args&) {
                setItem(rightQty);
                return Value();
              }});
      answers = {answer, "N"};
      EXPECT_EQ(run(0, 1), 0);
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes[0], c.box);
      EXPECT_EQ(seen.size(), std::string(answer) == "N" ? 1u : 2u);
      if (seen.size() == 2) {
        EXPECT_EQ(seen[1].recno, seen[0].recno) << "back on the first item";
        EXPECT_TRUE(seen[1].args[4].isNil()) << "the browse is built anew";
      }
      EXPECT_FALSE(workFile("BSZFEJ"));
      EXPECT_FALSE(workFile("BSZTET"));
      EXPECT_EQ(rows(rt::publics::get("bsztet")), std::vector<std::string>{});
      DBSELECT(rt::publics::get("bszfej"), Value(false), Value(0));
      EXPECT_EQ(table::workAreas().currentArea()->lastRec(), 0u);
      EXPECT_EQ(el(el(var("bsztet"), 1), 1).stringOr(""), el(el(rt::publics::get("bsztet"), 1), 1).stringOr(""));
    }
  }
}

// Ctrl+Enter asks the stock-change confirmation; "Nem" keeps the browse open and stores nothing.
// "Igen" stores the supply as one unit: the header under the counter's number (also in the
// header form's values), the filled items in entry order keeping their places (an empty first
// item still counts), the work copies gone; the first stored item is returned.
TEST_F(BitemsItems, CtrlEnterStoresTheSupply) {
  orderRows({});
  newHeader();
  auto fill = [](Seen&, rt::Args&) {
    // The clerk's items: the first left empty, two filled.
    table::WorkArea* w = table::workAreas().currentArea();
    const Value desc = var("bsztet");
    for (auto [article, qty, price] : {std::tuple{"A1", 3.0, 100.0}, std::tuple{"A2", 2.0, 50.0}}) {
      EXPECT_TRUE(DB_IO(desc, DBIO_APPEND));
      w->fieldPut("BSZLSZM", Value(0));
      w->fieldPut("BTETSZ", Value(static_cast<int>(w->recNo())));
      w->fieldPut("BCIKKSZAM", Value(article));
      w->fieldPut("BEMENNY", Value(qty, 2));
      w->fieldPut("BEEGYSAR", Value(price, 2));
      DB_IO(desc, DBIO_COMMIT);
      DB_IO(desc, DBIO_UNLOCK);
    }
    return Value(2);  // a key the browse ends with: opened again
  };
  bool confirmedNo = false;
  browse({fill, [&confirmedNo](Seen& s, rt::Args& a) {
            const Value r = ctrlEnter(s, a);
            confirmedNo = !r.logicalOr(true);
            return r;
          },
          ctrlEnter});
  answers = {"N", "I"};
  const int first = run(0, 1);
  EXPECT_TRUE(confirmedNo);
  ASSERT_GE(boxes.size(), 2u) << ::testing::PrintToString(boxes) << " passes " << seen.size();
  EXPECT_EQ(boxes[0].rfind("Készletmódosítás következik !|", 0), 0u) << boxes[0];
  EXPECT_EQ(seen.size(), 3u) << "stored at the second Ctrl+Enter";
  const double number = el(headerGet, 2).numberOr(0);
  EXPECT_GT(number, 0);
  const std::string n = rt::fixedText(number, 0);
  EXPECT_EQ(rows(rt::publics::get("bsztet")), (std::vector<std::string>{n + " 2 A1 3.00 100.00", n + " 3 A2 2.00 50.00"}));
  ASSERT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1)));
  table::WorkArea* items = table::workAreas().currentArea();
  ASSERT_TRUE(items->seek(Value::number(number), false));
  EXPECT_EQ(static_cast<uint32_t>(first), items->recNo());
  DBSELECT(rt::publics::get("bszfej"), Value(false), Value(1));
  table::WorkArea* head = table::workAreas().currentArea();
  ASSERT_TRUE(head->seek(Value::number(number), false));
  EXPECT_EQ(head->fieldGet("BSZALLKOD").numberOr(0), 10);
  EXPECT_FALSE(workFile("BSZFEJ"));
  EXPECT_FALSE(workFile("BSZTET"));
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// An article record held by another workstation and given up: the save changes nothing, says
// so and keeps the entry on its work copies; once the record is free, Ctrl+Enter stores it.
TEST_F(BitemsItems, AStoreGivenUpKeepsTheEntryOnItsWorkCopies) {
  orderRows({{Value("A1"), Value(4.0, 2), Value(500), Value(1), Value("Csavar"), Value(12.5, 2), Value(false)}});
  marks = {true};
  newHeader();
  std::unique_ptr<OtherWorkstation> other;
  std::vector<std::string> kept;
  browse({[&other, this](Seen& s, rt::Args& a) {
            other = std::make_unique<OtherWorkstation>(data_ / "AGTOR.DBF", OtherWorkstation::Holds::Record, 1);
            EXPECT_TRUE(other->took());
            table::workAreas().select(s.alias);
            return ctrlEnter(s, a);
          },
          [&other, &kept, this](Seen& s, rt::Args& a) {
            kept = rows(var("bsztet"));
            EXPECT_EQ(rows(rt::publics::get("bsztet")), std::vector<std::string>{}) << "nothing stored";
            other->release();
            table::workAreas().select(s.alias);
            return ctrlEnter(s, a);
          }});
  answers = {"I", "N", "N", "N", "N"};
  rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
    boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
    // The confirmation yes; a retry question given up.
    const bool confirm = a[2].stringOr("").rfind("Készletmódosítás", 0) == 0;
    return Value(confirm ? "I" : "N");
  });
  // The access layer's retry question, given up.
  rt::registerFunction("MESSAGEBOX", [this](rt::Args a) { return boxes.push_back("retry|" + a[3].stringOr("")), Value("N"); });
  const int first = run(0, 1);
  EXPECT_EQ(kept, std::vector<std::string>{"0 1 A1 4.00 12.50"});
  bool told = false;
  for (const std::string& b : boxes) told = told || b.find("nem került mentésre") != std::string::npos;
  EXPECT_TRUE(told) << ::testing::PrintToString(boxes);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_GT(first, 0);
  const std::string n = rt::fixedText(el(headerGet, 2).numberOr(0), 0);
  EXPECT_EQ(rows(rt::publics::get("bsztet")), std::vector<std::string>{n + " 1 A1 4.00 12.50"});
  EXPECT_FALSE(workFile("BSZFEJ"));
  EXPECT_FALSE(workFile("BSZTET"));
}

}  // namespace
}  // namespace vab::testing
