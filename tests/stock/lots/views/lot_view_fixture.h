// What the lot view and guard tests share: a data directory with lot tracking on (the lot and
// link tables and "EGZAKTAR.TXT"), articles with VAT and sale price I, lots written by field
// name, the choice window recorded instead of shown, and a stand-in for the lot ledger's free
// quantity that counts the open lots oldest first as that routine does.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db/keys/keys.h"
#include "platform/rt/types.h"
#include "stock/forms/stock_forms_fixture.h"
#include "util/workarea_save.h"

namespace vab::testing {

struct ViewLot {
  int number, warehouse;
  const char* article;
  double received, used, purchase, sale = 0;
  const char* date = "20240101";
  double source = 0, item = 0;
};

struct ChoiceSeen {
  Value window;
  std::string title, help;
  std::vector<Value> rows;
  std::vector<std::string> headings;
};

class LotViewTest : public StockFormTest {
 protected:
  void extraTables() override {
    std::ofstream((data_ / "EGZAKTAR.TXT").string()) << "";
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
  }

  void SetUp() override {
    StockFormTest::SetUp();
    ASSERT_TRUE(rt::publics::get("lEgzaktAr").logicalOr(false));
    seed("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value(" Csavar ")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                    {"AAR1", Value::number(150, 2)}},
                   {{"ASZAM", Value("B-200")}, {"ANEV", Value("Anya")}, {"AMEE", Value("kg")}, {"AAFA", Value("27")},
                    {"AAR1", Value::number(80, 2)}}});
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      ChoiceSeen c;
      c.window = a[1];
      c.title = a[2].isArray() ? a[2].asArray()->at(1).stringOr("") : "";
      c.help = a[2].isArray() ? a[2].asArray()->at(2).stringOr("") : "";
      if (a[3].isArray()) c.rows = a[3].asArray()->items;
      if (a[4].isArray())
        for (const Value& h : a[4].asArray()->items) c.headings.push_back(h.stringOr(""));
      choices.push_back(c);
      return inChoice ? inChoice(a) : Value(false);
    });
  }

  static void lots(const std::vector<ViewLot>& list) {
    std::vector<FieldValues> rows;
    for (const ViewLot& l : list)
      rows.push_back({{"BSZSORSZ", Value(l.number)}, {"BSZRAKTAR", Value(l.warehouse)}, {"BSZCIKK", Value(l.article)},
                      {"BSZMENNY", Value::number(l.received, 3)}, {"BSZKMENNY", Value::number(l.used, 3)},
                      {"BSZBESZAR", Value::number(l.purchase, 2)}, {"BSZTELADAR", Value::number(l.sale, 2)},
                      {"BSZDESIGN", Value(l.date)}, {"BSZBSZLA", Value::number(l.source)}, {"BSZBSZTET", Value::number(l.item)}});
    seedTable("beszall", rows);
  }

  // Lot number -> used quantity, of every lot not deleted.
  static std::map<int, double> usedOfLots() {
    std::map<int, double> used;
    EXPECT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) used[static_cast<int>(w->fieldGet(1).numberOr(0))] = w->fieldGet(5).numberOr(0);
    return used;
  }

  // Every link: document, item, lot, quantity, flag.
  static std::vector<std::tuple<std::string, int, int, double, std::string>> linkRows() {
    std::vector<std::tuple<std::string, int, int, double, std::string>> r;
    EXPECT_TRUE(DBSELECT(rt::publics::get("kgykszl"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      r.emplace_back(w->fieldGet(1).stringOr(""), static_cast<int>(w->fieldGet(2).numberOr(0)), static_cast<int>(w->fieldGet(3).numberOr(0)),
                     w->fieldGet(4).numberOr(0), std::string(rt::rtrim(w->fieldGet(5).stringOr(""))));
    return r;
  }

  // The lot ledger's free quantity of an article's open lots (oldest first); reserving takes
  // what the need still asks of each and lists every open lot.
  void freeQuantityStandIn() {
    rt::registerFunction("SZABADARU", [this](rt::Args a) {
      freeAsked.push_back(a[3].numberOr(0));
      std::vector<Value> list;
      double need = a[3].numberOr(0), total = 0;
      Value save;
      EXPECT_TRUE(DBSET(rt::publics::get("beszall"), save, Value(3)));
      table::WorkArea* w = table::workAreas().currentArea();
      const std::string key = db::RAKSTR(a[1]).stringOr("") + rt::padr(a[2].stringOr(""), 14) + "1";
      for (bool f = w->seek(Value(key), false); f && !w->eof() && w->fieldGet(2).numberOr(0) == a[1].numberOr(0) &&
                                                  rt::rtrim(w->fieldGet(3).stringOr("")) == rt::rtrim(a[2].stringOr(""));
           w->skip(1)) {
        double q = w->fieldGet(4).numberOr(0) - w->fieldGet(5).numberOr(0);
        if (!rt::isEmpty(a[5])) {
          q = std::min(need, q);
          need -= q;
        }
        total += q;
        list.push_back(Value::array({w->fieldGet(1), Value(static_cast<int>(w->recNo())), Value::number(q, 3)}));
      }
      DBREST(save);
      if (staleFree) staleFree(list);
      if (a.count() >= 4) a.ref(4) = Value::array(std::move(list));
      if (a.count() >= 3) a.ref(3) = Value::number(need, 3);
      if (a.count() >= 7) a.ref(7) = freeSale;
      return Value::number(total, 3);
    });
  }

  std::vector<ChoiceSeen> choices;
  std::function<Value(rt::Args)> inChoice;
  std::vector<double> freeAsked;
  std::function<void(std::vector<Value>&)> staleFree;
  Value freeSale;
};

// The numbers of a row, rounded to what it shows.
inline std::vector<double> numbers(const Value& row) {
  std::vector<double> r;
  for (const Value& v : row.asArray()->items) r.push_back(v.isNil() ? -1 : v.numberOr(-9));
  return r;
}

}  // namespace vab::testing
