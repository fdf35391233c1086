// The warehouse of a line and the stock behind it: the warehouse check (any warehouse for an
// article whose stock is not kept; under the production-number installation only those holding
// the article, the list kept per thread for the next line of the same article), the lot rows of
// an article warehouse after warehouse, the stock list with shared marks, and the production
// numbers of a line.
#include "sales/lines/line_warehouses.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "sales/helpers/named_stand_in.h"
#include "sales/lines/lines_fixture.h"

namespace vab::testing {
namespace {

using namespace sales::lines;

class LineWarehousesTest : public LineFormTest {
 protected:
  void SetUp() override {
    LineFormTest::SetUp();
    line_warehouses_detail::forgetCache();
    seedTable("tphely", std::vector<Fields>{{{"TPSZAM", Value(2)}, {"TPNEV", Value("Raktár 2")}},
                                            {{"TPSZAM", Value(3)}, {"TPNEV", Value("Raktár 3")}}});
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("NOSTOCK")}, {"AKESZLKEZ", Value("N")}},
                                           {{"ASZAM", Value("ITV1")}, {"ACSOP", Value("ITV ")}}});
  }
  // Lot tracking: the lot table and its descriptor, as a data directory that keeps lots has them.
  void lotTable() {
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    rt::callFunction("BSZFILES", {Value(), Value(10)});
  }
  void TearDown() override {
    line_warehouses_detail::forgetCache();
    hotkeys_detail::reset();
    LineFormTest::TearDown();
  }
  void stock(int warehouse, const char* article, double opening, double in = 0, double out = 0, bool deleted = false) {
    add("raktar", {{"RAKSZAM", Value(warehouse)}, {"RASZAM", Value(article)}, {"RNYITOKM", Value(opening, 3)},
                   {"RNOVEKM", Value(in, 3)}, {"RCSOKKM", Value(out, 3)}},
        deleted);
  }
  void lot(int number, int warehouse, const char* article, double received, double issued, const char* production,
           const char* design, bool deleted = false) {
    add("beszall", {{"BSZSORSZ", Value(number)}, {"BSZRAKTAR", Value(warehouse)}, {"BSZCIKK", Value(article)},
                    {"BSZMENNY", Value(received, 3)}, {"BSZKMENNY", Value(issued, 3)}, {"BSZDISPO", Value(production)},
                    {"BSZDESIGN", Value(design)}},
        deleted);
  }
  static Value code(const char* article) { return Value(rt::padr(article, 14)); }
  // The line form on a line of the article, its code at the field's width.
  void entryOf(const char* number, int item, const char* article) {
    entry(number, item, article);
    set(3, code(article));
  }

  // The site numbers the code check sees (the sites table current, as it walks it), and the
  // order it was asked to pick in.
  struct Check {
    std::vector<int> seen;
    double order = 0;
    int calls = 0;
  };
  NamedStandIn codeCheck(Check& c, bool answer = true) {
    return NamedStandIn("KODELLEDIT", [&c, answer](rt::Args a) {
      ++c.calls;
      c.seen.clear();
      c.order = a[5].numberOr(0);
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof(); w->skip(1)) c.seen.push_back(static_cast<int>(w->fieldGet(1).numberOr(0)));
      return Value(answer);
    });
  }
  static NamedStandIn productionSites(bool on) {
    return NamedStandIn("LVOSEFEZ", [on](rt::Args) { return Value(on); });
  }
  int visibleSites() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("tphely"), Value(false), Value(1)));
    int n = 0;
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) ++n;
    return n;
  }
};

TEST_F(LineWarehousesTest, WarehouseCheckOfAnArticleWhoseStockIsNotKeptAcceptsAnyEntry) {
  Check c;
  auto check = codeCheck(c, false);
  auto variant = productionSites(true);
  entry("K", 1, "NOSTOCK");
  EXPECT_TRUE(KRAKTTP());
  EXPECT_EQ(c.calls, 0);
}

TEST_F(LineWarehousesTest, WarehouseCheckOffersEveryWarehouseOutsideTheProductionInstallation) {
  stock(3, "A27", 5);
  Check c;
  auto check = codeCheck(c, false);
  auto variant = productionSites(false);
  onLines();
  const int lines = table::workAreas().current();
  entry("K", 1, "A27");
  EXPECT_FALSE(KRAKTTP());  // the code check's answer
  EXPECT_EQ(c.seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(c.order, 1);
  EXPECT_EQ(table::workAreas().current(), lines);
  // A sites table with its name order too: the picker goes by name.
  Value desc = rt::publics::get("tphely");
  desc.asArray()->items.push_back(desc.asArray()->items.back());
  KRAKTTP();
  EXPECT_EQ(c.order, 2);
}

TEST_F(LineWarehousesTest, ProductionInstallationOffersOnlyWarehousesHoldingTheArticleAndKeepsTheListForTheArticle) {
  stock(1, "A27", 5);
  stock(2, "A27", 1, 0, 1);   // nothing left
  stock(3, "A27", 0, 4, 1);
  stock(2, "A18", 2);
  Check c;
  auto check = codeCheck(c);
  auto variant = productionSites(true);
  onLines();
  const int lines = table::workAreas().current();
  entryOf("K", 1, "A27");
  EXPECT_TRUE(KRAKTTP());
  EXPECT_EQ(c.seen, (std::vector<int>{1, 3}));
  EXPECT_EQ(table::workAreas().current(), lines);
  EXPECT_EQ(visibleSites(), 3);  // the filter lived only during the check
  onLines();

  // The second line of the same article: the list of the first check, stock changes unseen.
  stock(2, "A27", 7);
  entryOf("K", 2, "A27");
  EXPECT_TRUE(KRAKTTP());
  EXPECT_EQ(c.seen, (std::vector<int>{1, 3}));
  // Another article refreshes it; back to the first article it is read again.
  entryOf("K", 3, "A18");
  EXPECT_TRUE(KRAKTTP());
  EXPECT_EQ(c.seen, (std::vector<int>{2}));
  entryOf("K", 4, "A27");
  EXPECT_TRUE(KRAKTTP());
  EXPECT_EQ(c.seen, (std::vector<int>{1, 2, 3}));

  // No stock anywhere: every warehouse is refused by an empty table.
  entryOf("K", 5, "A05");
  KRAKTTP();
  EXPECT_TRUE(c.seen.empty());
}

TEST_F(LineWarehousesTest, EachLineEditorThreadKeepsItsOwnWarehouseList) {
  stock(1, "A27", 5);
  stock(2, "A18", 5);
  Check c;
  auto check = codeCheck(c);
  auto variant = productionSites(true);
  entryOf("K", 1, "A27");
  EXPECT_TRUE(KRAKTTP());
  {
    rt::Task other("second editor");
    rt::TaskScope in(other);
    rt::setTaskDataDir(data_.string());
    rt::PrivateScope scope;
    scope.declare("aGet", Value::array({Value("L"), Value(1), code("A18"), Value(1)}));
    EXPECT_TRUE(KRAKTTP());
    EXPECT_EQ(c.seen, (std::vector<int>{2}));
    table::workAreas().closeAll();
  }
  // This thread's list still names the first article's warehouse: a new stock record of it in
  // warehouse 3 stays unseen.
  stock(3, "A27", 5);
  EXPECT_TRUE(KRAKTTP());
  EXPECT_EQ(c.seen, (std::vector<int>{1}));
}

struct LotRow {
  int warehouse;
  double remaining;
  std::string production;
};

std::vector<LotRow> lotRows(const Value& rows, const char* article) {
  std::vector<LotRow> out;
  for (const Value& r : rows.asArray()->items) {
    const auto& e = r.asArray()->items;
    EXPECT_EQ(e.size(), 6u);
    EXPECT_EQ(rt::rtrim(e[0].stringOr("")), article);
    EXPECT_EQ(e[3].numberOr(-1), 0);
    EXPECT_TRUE(e[5].isLogical() && !e[5].asLogical());
    out.push_back({static_cast<int>(e[1].numberOr(0)), e[2].numberOr(0), std::string(rt::rtrim(e[4].stringOr("")))});
  }
  return out;
}

TEST_F(LineWarehousesTest, LotsOfAnArticleComeWarehouseAfterWarehouseEachOnce) {
  lotTable();
  // The stock table's article order: warehouse 2 was recorded first.
  stock(2, "A27", 3);
  stock(1, "A27", 4);
  stock(3, "A27", 1, 0, 1);      // stock 0: its lot with a remainder stays out
  stock(4, "A27", 2, 0, 5);      // negative
  stock(5, "A27", 9, 0, 0, true);  // deleted stock record
  stock(1, "A270", 4);
  lot(10, 1, "A27", 5, 2, "P-10", "20250102");
  lot(11, 1, "A27", 4, 4, "P-11", "20250101");  // used up
  lot(12, 1, "A27", 2, 0, "P-12", "20250101");
  lot(13, 1, "A27", 6, 0, "P-13", "20241231", true);  // deleted
  lot(20, 2, "A27", 3, 1, "P-20", "20250105");
  lot(30, 3, "A27", 5, 0, "P-30", "20250101");
  lot(40, 4, "A27", 5, 0, "P-40", "20250101");
  lot(50, 5, "A27", 5, 0, "P-50", "20250101");
  lot(60, 1, "A18", 5, 0, "P-60", "20250101");
  lot(70, 1, "A270", 5, 0, "P-70", "20250101");
  onLines();
  const int lines = table::workAreas().current();
  const Value rows = RAKKESZLGY(code("A27"));
  EXPECT_EQ(table::workAreas().current(), lines);
  const auto got = lotRows(rows, "A27");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].warehouse, 2);
  EXPECT_EQ(got[0].remaining, 2);
  EXPECT_EQ(got[0].production, "P-20");
  EXPECT_EQ(got[1].warehouse, 1);
  EXPECT_EQ(got[1].production, "P-12");
  EXPECT_EQ(got[1].remaining, 2);
  EXPECT_EQ(got[2].warehouse, 1);
  EXPECT_EQ(got[2].production, "P-10");
  EXPECT_EQ(got[2].remaining, 3);
  // By name, with the take-over's unused second argument.
  EXPECT_EQ(rt::callFunction("RAKKESZLGY", {code("A27"), Value(0)}).asArray()->size(), 3u);
  EXPECT_TRUE(RAKKESZLGY(code("A05")).asArray()->items.empty());
}

TEST_F(LineWarehousesTest, LotsOfOneWarehouseAreAppendedToTheGivenList) {
  lotTable();
  lot(10, 1, "A27", 5, 2, "P-10", "20250102");
  lot(20, 2, "A27", 3, 1, "P-20", "20250105");
  Value rows = Value::array({Value("kept")});
  RAKKESZTSZ(Value(2), code("A27"), rows);
  ASSERT_EQ(rows.asArray()->size(), 2u);
  EXPECT_EQ(rows.asArray()->at(1).stringOr(""), "kept");
  EXPECT_EQ(rows.asArray()->at(2).asArray()->at(5).stringOr(""), rt::padr("P-20", 15));
  RAKKESZTSZ(Value(7), code("A27"), rows);
  EXPECT_EQ(rows.asArray()->size(), 2u);
}

TEST_F(LineWarehousesTest, WithoutLotTrackingThereAreNoLots) {
  stock(1, "A27", 4);
  ASSERT_FALSE(TableDesc::isDescriptor(rt::publics::get("beszall")));
  EXPECT_TRUE(RAKKESZLGY(code("A27")).asArray()->items.empty());
}

TEST_F(LineWarehousesTest, StockListShowsTheLotsOfEveryOrderLineOfTheArticleAndKeepsMarksOnTheirRows) {
  lotTable();
  stock(1, "A27", 4);
  stock(1, "A18", 4);
  lot(10, 1, "A27", 5, 2, "P-10", "20250102");
  lot(12, 1, "A27", 2, 0, "P-12", "20250101");
  lot(60, 1, "A18", 5, 0, "P-60", "20250101");
  // Three taken-over order lines: two of A27, one of A18, and one whose article has no lots.
  const Value lists = Value::array({RAKKESZLGY(code("A27")), RAKKESZLGY(code("A18")), Value::array({}), RAKKESZLGY(code("A27"))});
  const Value callerF4(rt::macroBlock("{||'caller'}"));
  SETKEY_R(-3, callerF4);
  struct Shown {
    Value window, title, rows, headings, colour;
    Value f4 = Value("not called");
    std::vector<Value> marks;
  } shown;
  NamedStandIn picker("BVALASZT", [&](rt::Args a) {
    shown = {a[1], a[2], a[3], a[4], a[6], SETKEY_R(-3), {a[5], a[9]}};
    if (a[3].asArray()->size() >= 3) a[3].asArray()->at(3).asArray()->at(6) = Value(true);  // "+" on the third row
    return Value();
  });
  TSZJELOL(Value::array({Value(1), code("A27")}), lists);
  ASSERT_TRUE(shown.rows.isArray());
  ASSERT_EQ(shown.rows.asArray()->size(), 4u);  // each lot once for each of the two order lines
  EXPECT_EQ(rt::rtrim(shown.rows.asArray()->at(1).asArray()->at(5).stringOr("")), "P-12");
  EXPECT_EQ(rt::rtrim(shown.rows.asArray()->at(3).asArray()->at(5).stringOr("")), "P-12");
  // The mark stays on the second order line's own row.
  EXPECT_TRUE(lists.asArray()->at(4).asArray()->at(1).asArray()->at(6).asLogical());
  EXPECT_FALSE(lists.asArray()->at(1).asArray()->at(1).asArray()->at(6).asLogical());
  EXPECT_EQ(shown.title.asArray()->at(1).stringOr(""), "Készlet lista raktáranként termelési számokkal");
  EXPECT_EQ(shown.title.asArray()->at(2).stringOr(""), rt::callFunction("WMG", {Value("KP")}).stringOr("") + ",F4:Részletek");
  std::vector<std::string> headings;
  for (const Value& h : shown.headings.asArray()->items) headings.push_back(h.stringOr("?"));
  EXPECT_EQ(headings, (std::vector<std::string>{"Cikkszám", "Tárhely", "Készlet", "Kijelölt", "Termelési szám", "", ""}));
  EXPECT_EQ(shown.colour.stringOr(""), "{|x|if(TColor(6),{7,8},{15,8})}");
  EXPECT_EQ(shown.window.asArray()->size(), 8u);
  EXPECT_EQ(shown.window.asArray()->at(4).numberOr(0), 67);
  EXPECT_TRUE(shown.marks[0].asLogical() && shown.marks[1].asLogical());
  // The editor's F4 is off inside the list and back after it.
  EXPECT_TRUE(shown.f4.isNil());
  EXPECT_EQ(SETKEY_R(-3).asBlock(), callerF4.asBlock());

  // An article no order line has: an empty list is shown.
  TSZJELOL(Value::array({Value(1), code("A05")}), lists);
  EXPECT_TRUE(shown.rows.asArray()->items.empty());
}

TEST_F(LineWarehousesTest, ProductionNumbersOfALine) {
  struct Call {
    Value article, warehouse, quantity, previous;
  };
  std::vector<Call> calls;
  NamedStandIn choose("TERMSZAMGY", [&](rt::Args a) {
    calls.push_back({a[1], a[2], a[3], a[4]});
    a.ref(4) = Value::array({Value::array({a[3], Value("P-1"), Value(10)})});
    return Value(true);
  });
  // aGet with the line's warehouse at 12.
  auto get = [](int line, const char* article, double qty, int warehouse) {
    std::vector<Value> v(14);
    v[1] = Value(line);
    v[2] = code(article);
    v[3] = Value(qty, 2);
    v[11] = Value(warehouse);
    return Value::array(std::move(v));
  };
  Value choices;
  // Line 150 on a fresh editor: the choices grow to 150; an article without production numbers
  // leaves its slot empty.
  EXPECT_TRUE(TETTERMSZAM(get(150, "A27", 2, 1), choices, Value(12)));
  ASSERT_TRUE(choices.isArray());
  EXPECT_EQ(choices.asArray()->size(), 150u);
  EXPECT_TRUE(calls.empty());

  EXPECT_TRUE(TETTERMSZAM(get(3, "ITV1", 2, 4), choices, Value(12)));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].warehouse.numberOr(0), 4);
  EXPECT_EQ(calls[0].quantity.numberOr(0), 2);
  EXPECT_TRUE(calls[0].previous.isNil());
  const Value chosen = choices.asArray()->at(3);
  ASSERT_TRUE(chosen.isArray());
  // The next visit hands the choice back; another article kind clears it.
  EXPECT_TRUE(TETTERMSZAM(get(3, "ITV1", 5, 4), choices, Value(12)));
  EXPECT_EQ(calls[1].previous.asArray(), chosen.asArray());
  EXPECT_TRUE(TETTERMSZAM(get(3, "A27", 5, 4), choices, Value(12)));
  EXPECT_TRUE(choices.asArray()->at(3).isNil());
  EXPECT_EQ(choices.asArray()->size(), 150u);

  // By name, the choices by reference.
  std::vector<Value> args{get(1, "A27", 1, 1), Value(), Value(12)};
  EXPECT_TRUE(rt::callFunction("TETTERMSZAM", rt::Args(std::span<Value>(args))).asLogical());
  EXPECT_EQ(args[1].asArray()->size(), 100u);
}

TEST_F(LineWarehousesTest, ProductionNumbersWithoutTheLotModuleSaySoAndNeverRefuse) {
  rt::unregisterFunction("TERMSZAMGY");
  Value choices;
  std::vector<Value> v(14);
  v[1] = Value(2);
  v[2] = code("ITV1");
  EXPECT_TRUE(TETTERMSZAM(Value::array(std::move(v)), choices, Value(12)));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el ebben a változatban."), std::string::npos);
  EXPECT_TRUE(choices.asArray()->at(2).isNil());
}

TEST_F(LineWarehousesTest, ProductionNumbersOfALineAreChosenFromTheLotsOfItsWarehouse) {
  lotTable();
  lot(10, 4, "ITV1", 5, 2, "P-10", "20250101");
  lot(11, 4, "ITV1", 4, 0, "P-11", "20250102");
  lot(12, 1, "ITV1", 9, 0, "P-12", "20250101");
  Value typed;
  NamedStandIn getvar("GETVAR", [&](rt::Args) { return typed; });
  std::vector<double> offered;
  // The clerk types 3 and 2 into the chosen-quantity column; the window's own check takes them.
  NamedStandIn browse("KODBROWSE", [&](rt::Args a) {
    table::WorkArea* w = table::workAreas().currentArea();
    const Value check = a[14].asArray()->at(2).asArray()->at(1);
    for (w->goTop(); !w->eof(); w->skip(1)) offered.push_back(w->fieldGet(1).numberOr(0));
    for (const auto& [rec, q] : std::vector<std::pair<uint32_t, double>>{{1, 3}, {2, 2}}) {
      w->goTo(rec);
      typed = Value::number(q);
      if (rt::evalBlock(check).logicalOr(false)) {
        w->rlock();
        w->fieldPut(3, typed);
        w->commit();
      }
    }
    return Value::array({});
  });
  std::vector<Value> v(14);
  v[1] = Value(3);
  v[2] = code("ITV1");
  v[3] = Value(5, 2);
  v[11] = Value(4);
  Value choices;
  EXPECT_TRUE(TETTERMSZAM(Value::array(std::move(v)), choices, Value(12)));
  EXPECT_EQ(offered, (std::vector<double>{10, 11}));
  const Value chosen = choices.asArray()->at(3);
  ASSERT_TRUE(chosen.isArray());
  ASSERT_EQ(chosen.asArray()->size(), 2u);
  EXPECT_EQ(chosen.asArray()->at(1).asArray()->at(1).numberOr(0), 3);
  EXPECT_EQ(chosen.asArray()->at(1).asArray()->at(3).numberOr(0), 10);
  EXPECT_EQ(rt::rtrim(chosen.asArray()->at(2).asArray()->at(2).stringOr("")), "P-11");
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vab::testing
