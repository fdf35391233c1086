// The lot stock window of an article (rows per purchase price with value and margin, or per
// sale price), its margins after the article form, the lot value, the price groups of the
// stock-taking sheet and the quantity of an article on the document's other lines.
#include "platform/rt/macro.h"
#include "stock/lots/lot_views.h"
#include "stock/lots/views/lot_view_fixture.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using stock::lots::ARUKERT;
using stock::lots::ARUKESZLE;
using stock::lots::GRKESZL;
using stock::lots::R_OSSZARU;

class LotViews : public LotViewTest {};

TEST_F(LotViews, PurchasePriceRowsWithValueMarginAndTotals) {
  lots({{1, 1, "A-100", 5, 3, 100, 0, "20240101"},
        {2, 1, "A-100", 7, 4, 100, 0, "20240102"},
        {3, 1, "A-100", 4, 3, 120, 0, "20240103"},
        {4, 1, "A-100", 9, 9, 90, 0, "20240104"},    // used up: never shown
        {5, 2, "A-100", 8, 0, 70, 0, "20240101"},    // another warehouse
        {6, 1, "B-200", 8, 0, 60, 0, "20240101"}});  // another article
  const int here = table::workAreas().current();
  const Value rows = ARUKESZLE(Value(1), Value("A-100"), Value());
  ASSERT_EQ(choices.size(), 1u);
  const auto& c = choices[0];
  ASSERT_EQ(c.rows.size(), 3u);
  EXPECT_EQ(numbers(c.rows[0]), (std::vector<double>{100, 5, 500.00, 150}));
  EXPECT_EQ(numbers(c.rows[1]), (std::vector<double>{120, 1, 120.00, 125}));
  EXPECT_EQ(numbers(c.rows[2]), (std::vector<double>{0, 6, 620.00, 145}));
  EXPECT_EQ(c.title, "Csavar (150.00,-) készlete");
  EXPECT_EQ(c.headings, (std::vector<std::string>{"Beszerz.ár", "Mennyiség", "Érték", "Haszon-;kulcs %"}));
  EXPECT_EQ(c.window.asArray()->at(2).numberOr(0), 11);
  EXPECT_EQ(c.help, rt::callFunction("WMG", {Value("K")}).stringOr("") + ",F3:Cikk módosítás");
  EXPECT_EQ(rows.asArray()->size(), 3u);
  EXPECT_EQ(table::workAreas().current(), here);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(LotViews, APriceOfZeroHasMarginZero) {
  lots({{1, 1, "A-100", 3, 0, 0}});
  ARUKESZLE(Value(1), Value("A-100"), Value());
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(numbers(choices[0].rows[0]), (std::vector<double>{0, 3, 0, 0}));
  EXPECT_EQ(numbers(choices[0].rows[1]), (std::vector<double>{0, 3, 0, 0}));
}

TEST_F(LotViews, NoLotInStockSaysSoAndOpensNothing) {
  lots({{1, 1, "A-100", 4, 4, 100}});
  const Value rows = ARUKESZLE(Value(1), Value("A-100"), Value());
  EXPECT_EQ(rows.asArray()->size(), 0u);
  EXPECT_TRUE(choices.empty());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nincs készlet adat !"}));
}

TEST_F(LotViews, TheSupplyLineUnderEntryIsOneRowMore) {
  seedTable("bsztet", std::vector<FieldValues>{{{"BSZLSZM", Value(9)}, {"BTETSZ", Value(1)}, {"BCIKKSZAM", Value("A-100")},
                                                {"BEMENNY", Value::number(4, 2)}, {"BEEGYSAR", Value::number(110, 2)}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  ARUKESZLE(Value(1), Value("A-100"), Value(true));
  ASSERT_EQ(choices.size(), 1u);
  ASSERT_EQ(choices[0].rows.size(), 2u);
  EXPECT_EQ(numbers(choices[0].rows[0]), (std::vector<double>{110, 4, 440, 136}));
}

TEST_F(LotViews, SalePriceRowsUnderTheVariant) {
  rt::publics::set("lFemir", true);
  lots({{1, 1, "A-100", 2, 0, 80, 99.5}, {2, 1, "A-100", 3, 1, 85, 99.5}, {3, 1, "A-100", 1, 0, 90, 120}});
  ARUKESZLE(Value(1), Value("A-100"), Value());
  ASSERT_EQ(choices.size(), 1u);
  const auto& c = choices[0];
  ASSERT_EQ(c.rows.size(), 2u);
  EXPECT_EQ(numbers(c.rows[0]), (std::vector<double>{99.5, 126, 4}));
  EXPECT_EQ(numbers(c.rows[1]), (std::vector<double>{120, 152, 1}));
  EXPECT_EQ(c.title, "Csavar készletei");
  EXPECT_EQ(c.headings, (std::vector<std::string>{"Nettó;elad.ár", "Bruttó;elad.ár", "Mennyiség"}));
  EXPECT_EQ(c.window.asArray()->at(2).numberOr(0), 25);
  EXPECT_EQ(c.help, rt::callFunction("WMG", {Value("K")}).stringOr(""));
}

// F3 in the window opens the article form; a form saved with key 3 shows the new margins.
TEST_F(LotViews, TheArticleFormSavedRecomputesTheMargins) {
  lots({{1, 1, "A-100", 5, 0, 100}, {2, 1, "A-100", 1, 0, 120}});
  struct Case {
    int key;
    std::vector<double> margins;
  };
  for (const Case& k : {Case{3, {200, 167, 194}}, Case{27, {150, 125, 145}}}) {
    choices.clear();
    std::vector<std::string> opened;
    int refreshed = 0;
    rt::registerFunction("AGTOR_KARB", [&, k](rt::Args a) {
      opened.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + "/" + std::to_string(a[2].asInt()));
      Value save;
      EXPECT_TRUE(DBSET(rt::publics::get("agtor"), save, Value(1)));
      table::WorkArea* w = table::workAreas().currentArea();
      EXPECT_TRUE(w->seek(Value("A-100"), false));
      EXPECT_TRUE(DB_IO(rt::publics::get("agtor"), DBIO_RLOCK));
      w->fieldPut("AAR1", Value::number(200, 2));
      DB_IO(rt::publics::get("agtor"), DBIO_COMMIT);
      DB_IO(rt::publics::get("agtor"), DBIO_UNLOCK);
      DBREST(save);
      form::SETGETLASTKEY(Value(k.key));
      return Value();
    });
    inChoice = [&](rt::Args a) {
      const Value f3 = rt::callFunction("SETKEY_R", {Value(-2)});
      EXPECT_TRUE(f3.isBlock());
      // The window's own browse object counts its redraws.
      struct Browse : rt::Object {
        int& n;
        explicit Browse(int& c) : n(c) {}
        std::string className() const override { return "TESTBROWSE"; }
        Value getMember(std::string_view) override { return {}; }
        Value callMethod(std::string_view name, rt::Args) override {
          if (rt::upper(name) == "REFRESHALL") ++n;
          return {};
        }
      };
      Value obj(rt::ObjectPtr(std::make_shared<Browse>(refreshed)));
      if (f3.isBlock()) (*f3.asBlock())(a[3].asArray()->at(1), obj, Value(1));
      return Value(false);
    };
    const Value rows = ARUKESZLE(Value(1), Value("A-100"), Value());
    EXPECT_EQ(opened, (std::vector<std::string>{"A-100/2"}));
    std::vector<double> margins;
    for (const Value& r : rows.asArray()->items) margins.push_back(r.asArray()->at(4).numberOr(-1));
    EXPECT_EQ(margins, k.margins) << k.key;
    EXPECT_EQ(refreshed, k.key == 3 ? 1 : 0);
    // The keys the window set are gone with it.
    EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-2)}).isNil());
    Value save;
    ASSERT_TRUE(DBSET(rt::publics::get("agtor"), save, Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value("A-100"), false));
    ASSERT_TRUE(DB_IO(rt::publics::get("agtor"), DBIO_RLOCK));
    w->fieldPut("AAR1", Value::number(150, 2));
    DB_IO(rt::publics::get("agtor"), DBIO_COMMIT);
    DB_IO(rt::publics::get("agtor"), DBIO_UNLOCK);
    DBREST(save);
  }
  form::SETGETLASTKEY(Value(0));
}

TEST_F(LotViews, LotValueAtPurchaseAndGrossSalePrices) {
  // Each case in a warehouse of its own.
  struct Case {
    const char* name;
    bool femir;
    int warehouse;
    std::vector<ViewLot> lots;
    std::vector<double> want;
  };
  const std::vector<Case> cases = {
      {"no lot in stock", false, 1, {{1, 1, "A-100", 3, 3, 100, 150}}, {0, 0}},
      {"no lot at all, variant", true, 2, {}, {0, 0}},
      {"variant: 2 at 100, sale 150, VAT 27", true, 3, {{3, 3, "A-100", 5, 3, 100, 150}}, {200, 381}},
      {"standard: no sale value", false, 4, {{4, 4, "A-100", 5, 3, 100, 150}, {5, 4, "A-100", 1.5, 0, 10.01, 0}}, {215.015, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::publics::set("lFemir", c.femir);
    if (!c.lots.empty()) lots(c.lots);
    EXPECT_EQ(numbers(ARUKERT(Value(c.warehouse), Value("A-100"))), c.want);
  }
}

TEST_F(LotViews, PriceGroupsBySaleAndPurchasePrice) {
  lots({{1, 1, "A-100", 5, 3, 100, 99.5},
        {2, 1, "A-100", 4, 0, 100, 120},
        {3, 1, "A-100", 1, 0, 100, 99.5},
        {4, 1, "A-100", 6, 6, 100, 50}});
  const Value g = GRKESZL(Value(1), Value("A-100"));
  ASSERT_EQ(g.asArray()->size(), 2u);
  EXPECT_EQ(numbers(g.asArray()->at(1)), (std::vector<double>{100, 126, 3}));
  EXPECT_EQ(numbers(g.asArray()->at(2)), (std::vector<double>{100, 152, 4}));
  EXPECT_EQ(GRKESZL(Value(2), Value("A-100")).asArray()->size(), 0u);
}

TEST_F(LotViews, QuantityOnTheOtherLinesOfTheDocument) {
  // Invoice 1: the line under check (3 of A-100 at warehouse 1) and its other lines.
  seedTable("szlatet", std::vector<FieldValues>{
                           {{"SZAMLSZM", Value("1")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(3, 2)}, {"STRAKTAR", Value(1)}},
                           {{"SZAMLSZM", Value("1")}, {"TETSZ", Value(2)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(2, 2)}, {"STRAKTAR", Value(1)}},
                           {{"SZAMLSZM", Value("1")}, {"TETSZ", Value(3)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(7, 2)}, {"STRAKTAR", Value(2)}},
                           {{"SZAMLSZM", Value("1")}, {"TETSZ", Value(4)}, {"CIKKSZAM", Value("A-1000")}, {"ELMENNY", Value::number(5, 2)}, {"STRAKTAR", Value(1)}},
                           {{"SZAMLSZM", Value("2")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(11, 2)}, {"STRAKTAR", Value(1)}},
                       });
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  const uint32_t line = w->recNo();
  EXPECT_EQ(R_OSSZARU(Value("A-100"), Value(1)), 2);
  EXPECT_EQ(R_OSSZARU(Value("A-100"), Value(2)), 7);
  EXPECT_EQ(w->recNo(), line);
  // In record order the document's lines are picked out just the same.
  w->setOrder(0);
  w->goTo(line);
  EXPECT_EQ(R_OSSZARU(Value("A-100"), Value(1)), 2);

  // A cash-sale work table: every line but the one under check, whatever the warehouse.
  table::createTable((data_ / "WX1.DBF").string(), {{"WXSOR", 'N', 3, 0}, {"WXCIKK", 'C', 14, 0}, {"WXMENNY", 'N', 10, 2}});
  table::OpenSpec spec;
  spec.file = (data_ / "WX1.DBF").string();
  spec.alias = "WX1";
  ASSERT_GT(table::workAreas().use(spec, table::workAreas().freeArea()), 0);
  table::WorkArea* wx = table::workAreas().currentArea();
  for (double q : {1.5, 2.25, 4.0}) {
    ASSERT_TRUE(wx->append());
    wx->fieldPut(2, Value("A-100"));
    wx->fieldPut(3, Value::number(q, 2));
  }
  wx->commit();
  wx->unlockAll();
  wx->goTo(2);
  EXPECT_EQ(R_OSSZARU(Value("A-100"), Value(9)), 5.5);

  // Any other table counts nothing.
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  EXPECT_EQ(R_OSSZARU(Value("A-100"), Value(1)), 0);
}

}  // namespace
}  // namespace vab::testing
