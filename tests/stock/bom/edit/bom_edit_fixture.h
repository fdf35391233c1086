// What the bill window, row form and valued list tests share: a data directory with a bill
// table of three, four or five fields, a product P made of A (2) and the sub-assembly S (1), S
// made of B (3), settlement prices and stock of the material warehouse, and a browse stand-in
// that records every call and runs the test's keys while the window is "open".
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "stock/forms/stock_forms_fixture.h"
#include "util/workarea_save.h"

namespace vab::testing {

struct BomBrowse {
  std::vector<Value> args;  // the nineteen arguments, 1-based at [i - 1]
  std::string title, help;
  Value window, columns, colours, edit, footer;
  std::vector<uint32_t> shown;  // the records the browse would show, in order
  int windowTop() const { return static_cast<int>(window.asArray()->at(1).numberOr(-1)); }
};

struct BomRow {
  std::string product, component;
  double quantity;
  bool deleted;
};

class BomEditTest : public StockFormTest {
 protected:
  // Fields beyond the dictionary's three.
  virtual int billFields() const { return 3; }

  void extraTables() override {
    std::vector<table::FieldDef> extra;
    if (billFields() >= 4) extra.push_back({"BJMEGJ", 'C', 10, 0});
    if (billFields() >= 5) extra.push_back({"BJERTEK", 'N', 12, 2});
    makeCatalogueTable("BEEPUL", (data_ / "BEEPUL.DBF").string(), extra);
  }

  void SetUp() override {
    StockFormTest::SetUp();
    ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("beepul")));
    seed("agtor", {article("P", "Termék", 0), article("S", "Részegység", 0), article("A", "Alap A", 4.5),
                   article("B", "Alap B", 2.25), article("C", "Csavar", 1)});
    seed("raktar", {stock(2, "A", 20), stock(2, "B", 31), stock(1, "A", 99)});
    bill({{"P", "A", 2}, {"P", "S", 1}, {"S", "B", 3}});
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      BomBrowse b;
      for (size_t i = 1; i <= 19; ++i) b.args.push_back(a[i]);
      b.title = TableDesc(a[1]).title();
      b.window = a[2];
      b.help = a[3].isArray() && a[3].asArray()->size() >= 2 ? a[3].asArray()->at(2).stringOr("") : "";
      b.columns = a[4];
      b.colours = a[8];
      b.edit = a[14];
      b.footer = a[19];
      limitedTo.clear();
      if (a[3].isArray() && a[3].asArray()->size() >= 4 && a[3].asArray()->at(4).isBlock()) (*a[3].asArray()->at(4).asBlock())();
      b.shown = limitedTo.empty() ? scoped(a[10], a[11]) : limitedTo;
      bomBrowses.push_back(b);
      const size_t depth = bomBrowses.size();
      if (inBomBrowse) inBomBrowse(depth);
      return Value();
    });
    rt::registerFunction("SETLIMITED", [this](rt::Args a) {
      limitedTo.clear();
      if (a[1].isArray())
        for (const Value& r : a[1].asArray()->items) limitedTo.push_back(static_cast<uint32_t>(r.numberOr(0)));
      return Value();
    });
    // The footer text of a column sum (the sales helpers are not in this program).
    rt::registerFunction("COLSUMSTR", [](rt::Args a) { return Value("SUM:" + std::string(rt::alltrim(rt::str(a[1].numberOr(0), 12, 2)))); });
    rt::registerFunction("AGTOR_KARB", [this](rt::Args a) {
      articleForms.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + "/" + std::to_string(a[2].asInt()));
      return Value();
    });
  }

  static FieldValues article(const char* code, const char* name, double settlement) {
    return {{"ASZAM", Value(code)}, {"ANEV", Value(name)}, {"AMEE", Value("db")}, {"AELSZAR", Value::number(settlement, 2)}};
  }

  static void bill(const std::vector<std::tuple<const char*, const char*, double>>& rows, bool deleted = false) {
    std::vector<FieldValues> r;
    for (const auto& [p, c, q] : rows) r.push_back({{"BJASZAM", Value(p)}, {"BJAASZAM", Value(c)}, {"BJMENNY", Value::number(q, 3)}});
    seedTable("beepul", r, deleted);
  }

  // Every row of the bill table in record order, deleted ones too.
  static std::vector<BomRow> billRows() {
    std::vector<BomRow> rows;
    Value save;
    EXPECT_TRUE(DBSET(rt::publics::get("beepul"), save, Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    bool& hide = rt::currentTask().settings.deleted;
    const bool was = hide;
    hide = false;
    for (w->goTop(); !w->eof(); w->skip(1))
      rows.push_back({std::string(rt::rtrim(w->fieldGet(1).stringOr(""))), std::string(rt::rtrim(w->fieldGet(2).stringOr(""))),
                      w->fieldGet(3).numberOr(0), w->deleted()});
    hide = was;
    DBREST(save);
    return rows;
  }

  // The record of a row in the bill table, 0 when none.
  static uint32_t recordOf(const char* product, const char* component) {
    Value save;
    EXPECT_TRUE(DBSET(rt::publics::get("beepul"), save, Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    uint32_t found = 0;
    for (w->goTop(); !w->eof() && !found; w->skip(1))
      if (rt::rtrim(w->fieldGet(1).stringOr("")) == product && rt::rtrim(w->fieldGet(2).stringOr("")) == component) found = w->recNo();
    DBREST(save);
    return found;
  }

  // "product>component" of the listed records.
  static std::vector<std::string> pairs(const std::vector<uint32_t>& recs) {
    std::vector<std::string> r;
    table::WorkArea* w = table::workAreas().currentArea();
    const uint32_t here = w->recNo();
    for (uint32_t rec : recs) {
      w->goTo(rec);
      r.push_back(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) + ">" + std::string(rt::rtrim(w->fieldGet(2).stringOr(""))));
    }
    w->goTo(here);
    return r;
  }

  // Column n's value block (a computed column) evaluated on the current record.
  static Value cell(const BomBrowse& b, size_t n) {
    const Value c = b.columns.asArray()->at(n);
    if (c.isNumeric()) return table::workAreas().currentArea()->fieldGet(static_cast<int>(c.asNumber()));
    return (*c.asArray()->at(2).asBlock())();
  }
  static Value heading(const BomBrowse& b, size_t n) {
    const Value c = b.columns.asArray()->at(n);
    return c.isArray() && c.asArray()->at(1).isString() ? c.asArray()->at(1) : Value();
  }
  // Runs the hot key's block as the browse would on its current row.
  static Value press(int key) {
    const Value blk = rt::callFunction("SETKEY_R", {Value(key)});
    EXPECT_TRUE(blk.isBlock()) << key;
    return blk.isBlock() ? (*blk.asBlock())() : Value();
  }
  static void goTo(uint32_t rec) { table::workAreas().currentArea()->goTo(rec); }

  std::vector<BomBrowse> bomBrowses;
  std::vector<uint32_t> limitedTo;
  std::vector<std::string> articleForms;
  std::function<void(size_t depth)> inBomBrowse;

 private:
  // From the current record back and forth as far as the bound blocks admit rows.
  static std::vector<uint32_t> scoped(const Value& top, const Value& bottom) {
    std::vector<uint32_t> recs;
    table::WorkArea* w = table::workAreas().currentArea();
    if (!w || !top.isBlock() || !bottom.isBlock()) return recs;
    const uint32_t here = w->recNo();
    const bool eof = w->eof();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      const bool before = (*top.asBlock())().logicalOr(false);
      const bool after = (*bottom.asBlock())().logicalOr(false);
      if (!before && !after) recs.push_back(w->recNo());
    }
    w->goTo(eof ? w->lastRec() + 1 : here);
    return recs;
  }
};

}  // namespace vab::testing
