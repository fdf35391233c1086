// The lot price rows of an article for each kind of line (sale kinds by sale price, purchase
// kinds by purchase and sale price), net of the document's other lines; their display texts and
// the window they move; the line checks on them.
#include "platform/rt/picture.h"
#include "stock/lots/price_rows.h"
#include "stock/lots/views/lot_view_fixture.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using stock::lots::ARGFELTOLT;
using stock::lots::FEMJARELL;
using stock::lots::VANADOTTAR;
using stock::lots::VANFEMIRARU;

Value window() { return Value::array({Value(4), Value(55), Value(11), Value(75), Value(), Value(true), Value(3), Value(1)}); }

std::vector<std::vector<double>> table(const Value& rows) {
  std::vector<std::vector<double>> r;
  for (const Value& row : rows.asArray()->items) r.push_back(numbers(row));
  return r;
}

class PriceRows : public LotViewTest {
 protected:
  void SetUp() override {
    LotViewTest::SetUp();
    lots({{1, 1, "A-100", 5, 3, 80, 99.99, "20240101"},    // 2 left
          {2, 1, "A-100", 4, 0, 80, 120, "20240102"},      // 4 left
          {3, 1, "A-100", 6, 5, 90, 99.99, "20240103"},    // 1 left
          {4, 1, "A-100", 3, 3, 70, 110, "20240104"},      // used up
          {5, 1, "A-100", 2, 0, 60, 130, "20240105"},      // never used
          {6, 2, "A-100", 9, 0, 80, 99.99, "20240101"}});  // another warehouse
  }
  // An invoice line table with lines of (article, quantity, price); the first line is current.
  int invoiceLines(const std::vector<std::tuple<const char*, double, double>>& lines) {
    // The lines of an earlier document go first.
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
    table::WorkArea* old = table::workAreas().currentArea();
    for (old->goTop(); !old->eof(); old->skip(1)) {
      if (old->deleted()) continue;
      EXPECT_TRUE(DB_IO(rt::publics::get("szlatet"), DBIO_RLOCK));
      old->deleteRecord();
      DB_IO(rt::publics::get("szlatet"), DBIO_COMMIT);
      DB_IO(rt::publics::get("szlatet"), DBIO_UNLOCK);
    }
    std::vector<FieldValues> rows;
    int n = 0;
    for (const auto& [a, q, p] : lines)
      rows.push_back({{"SZAMLSZM", Value("1")}, {"TETSZ", Value(++n)}, {"CIKKSZAM", Value(a)}, {"ELMENNY", Value::number(q, 2)},
                      {"ELEGYSAR", Value::number(p, 2)}});
    seedTable("szlatet", rows);
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof() && w->deleted(); w->skip(1)) {
    }
    return table::workAreas().current();
  }
  Value rowsOf(int kind, const Value& area = Value(), const Value& win = Value(), bool withCurrent = false, std::vector<std::string>* texts = nullptr) {
    Value rows;
    const Value display = ARGFELTOLT(Value(1), win, area, rows, Value(kind), Value("9999.99"), Value("A-100"), Value(withCurrent));
    if (texts)
      for (const Value& d : display.asArray()->items) texts->push_back(d.asArray()->at(1).stringOr(""));
    return rows;
  }
};

TEST_F(PriceRows, SaleKindsBySalePricePurchaseKindsByBothPrices) {
  EXPECT_EQ(table(rowsOf(0)), (std::vector<std::vector<double>>{{99.99, 3, 99.99}, {120, 4, 120}, {130, 2, 130}}));
  EXPECT_EQ(table(rowsOf(4)), (std::vector<std::vector<double>>{{80, 2, 99.99}, {80, 4, 120}, {90, 1, 99.99}, {60, 2, 130}}));
  // On a credit note a lot gives what was used of it; a lot never used gives nothing.
  rt::PrivateScope scope;
  scope.declare("lJovair", Value(true));
  EXPECT_EQ(table(rowsOf(1)), (std::vector<std::vector<double>>{{110, 3, 110}, {99.99, 8, 99.99}}));
  EXPECT_EQ(table(rowsOf(0)), (std::vector<std::vector<double>>{{99.99, 3, 99.99}, {120, 4, 120}, {130, 2, 130}}));
}

TEST_F(PriceRows, TheDocumentsOtherLinesLowerTheRowOfTheirPrice) {
  const int lines = invoiceLines({{"A-100", 1, 120}, {"A-100", 3, 99.99}, {"A-100", 5, 120}, {"A-100", 2, 77}, {"B-200", 1, 130}});
  EXPECT_EQ(table(rowsOf(1, Value(lines))), (std::vector<std::vector<double>>{{99.99, 0, 99.99}, {120, -1, 120}, {130, 2, 130}}));
  EXPECT_EQ(table(rowsOf(1, Value(lines), Value(), true)), (std::vector<std::vector<double>>{{99.99, 0, 99.99}, {120, -2, 120}, {130, 2, 130}}));
  EXPECT_EQ(table::workAreas().current(), lines);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 1u);
  // The goods-movement form counts no lines.
  EXPECT_EQ(table(rowsOf(4, Value(lines))).size(), 4u);
  EXPECT_EQ(table(rowsOf(4, Value(lines)))[1], (std::vector<double>{80, 4, 120}));
  // A credit note's lines carry negative quantities: they lower what may be credited.
  rt::PrivateScope scope;
  scope.declare("lJovair", Value(true));
  const int credit = invoiceLines({{"A-100", -1, 110}, {"A-100", -2, 110}});
  EXPECT_EQ(table(rowsOf(1, Value(credit))), (std::vector<std::vector<double>>{{110, 1, 110}, {99.99, 8, 99.99}}));
}

TEST_F(PriceRows, DisplayTextsGrossPricesAndTheWindow) {
  struct Case {
    int kind;
    double left, top;
    std::vector<std::string> texts;
  };
  const std::string sale = rt::transform(Value::number(99.99, 2), "9999.99") + " N" + rt::transform(Value::number(127, 1), "9999.99") + " B" +
                           rt::transform(Value::number(3, 3), "9999999.99") + " db ";
  const std::string purchase = "80.00 Besz.ár" + rt::transform(Value::number(2, 3), "9999999.99") + " db " +
                               rt::transform(Value::number(99.99, 2), "9999.99") + " N.ea.ár" +
                               rt::transform(Value::number(127, 1), "9999.99") + " B.ea.ár";
  for (const Case& c : {Case{0, 26, 4, {sale}}, Case{5, 1, 4, {purchase}}}) {
    SCOPED_TRACE(c.kind);
    const Value win = window();
    std::vector<std::string> texts;
    const Value rows = rowsOf(c.kind, Value(), win, false, &texts);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], c.texts[0]);
    EXPECT_EQ(win.asArray()->at(2).numberOr(0), c.left);
    EXPECT_EQ(win.asArray()->at(1).numberOr(0), c.top);
    // The gross price (99.99 at 27 per cent: 126.9873) stands in the purchase kinds' rows.
    if (c.kind == 5) {
      EXPECT_EQ(rows.asArray()->at(1).asArray()->at(4).numberOr(0), 127.0);
    }
  }
  // Five rows put the window at the top; an article without lots moves it all the same.
  lots({{7, 1, "A-100", 1, 0, 10, 1}, {8, 1, "A-100", 1, 0, 11, 2}});
  Value win = window();
  std::vector<std::string> texts;
  rowsOf(0, Value(), win, false, &texts);
  EXPECT_EQ(texts.size(), 5u);
  EXPECT_EQ(win.asArray()->at(1).numberOr(0), 1);
  win = window();
  Value rows;
  EXPECT_EQ(ARGFELTOLT(Value(1), win, Value(), rows, Value(5), Value(), Value("B-200"), Value()).asArray()->size(), 0u);
  EXPECT_EQ(rows.asArray()->size(), 0u);
  EXPECT_EQ(win.asArray()->at(2).numberOr(0), 1);
  EXPECT_EQ(win.asArray()->at(1).numberOr(0), 4);
}

TEST_F(PriceRows, TheLineQuantityAgainstTheRowOfItsPrice) {
  const int lines = invoiceLines({{"A-100", 0, 120}, {"A-100", 1, 120}});
  struct Case {
    double quantity;
    bool ok;
  };
  for (const Case& c : {Case{3, true}, Case{3.001, false}, Case{0.5, true}}) {
    table::workAreas().select(lines);
    EXPECT_EQ(VANFEMIRARU(Value(1), Value("A-100"), Value::number(c.quantity, 3)), c.ok) << c.quantity;
  }
  // A line at a price without a row, and a table of no line kind.
  table::workAreas().currentArea()->skip(1);
  ASSERT_TRUE(DB_IO(Value(lines), DBIO_RLOCK));
  table::workAreas().currentArea()->fieldPut(5, Value::number(121, 2));
  DB_IO(Value(lines), DBIO_COMMIT);
  DB_IO(Value(lines), DBIO_UNLOCK);
  EXPECT_FALSE(VANFEMIRARU(Value(1), Value("A-100"), Value::number(1, 3)));
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  EXPECT_FALSE(VANFEMIRARU(Value(1), Value("A-100"), Value::number(1, 3)));
}

// The supplier-return check of a supply line: enough free lots pass, a shortage offers the lot
// rows, no lot at all or a positive quantity with a price refuses.
TEST_F(PriceRows, TheSupplierReturnCheck) {
  freeQuantityStandIn();
  rt::publics::set("lFemir", true);
  struct Case {
    const char* name;
    double quantity, price;
    const char* article;
    Value chosen;
    bool ok;
    double price5, gross8;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"nothing returned, no price", 0, 0, "A-100", Value(), true, 0, 0, {}},
      {"a price without a return", 0, 5, "A-100", Value(), false, 5, 0,
       {"Az adatmegadás hibás !|Visszáru esetén a mennyiség vagy az ár negatív kell legyen !"}},
      {"free lots cover it", -2, 80, "A-100", Value(), true, 80, 0, {}},
      {"short: the clerk picks a row", -20, 80, "A-100", Value::number(90, 2), true, 90, 127.0,
       {"Nincs a hivatkozott mennyiségű áru|az adott egységárú termékből !"}},
      {"short: left with Esc", -20, 80, "A-100", Value(false), true, 80, 0,
       {"Nincs a hivatkozott mennyiségű áru|az adott egységárú termékből !"}},
      {"no lot of the article", -1, 80, "B-200", Value(), false, 80, 0, {"Nincs készlet a hivatkozott termékből !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    choices.clear();
    inChoice = [&c](rt::Args) { return c.chosen; };
    seedTable("bsztet", std::vector<FieldValues>{{{"BSZLSZM", Value(9)}, {"BTETSZ", Value(1)}, {"BCIKKSZAM", Value(c.article)},
                                                  {"BEMENNY", Value::number(c.quantity, 2)}, {"BEEGYSAR", Value::number(c.price, 2)}}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goBottom();
    const int here = table::workAreas().current();
    EXPECT_EQ(VANADOTTAR(Value(1), Value::number(c.price, 2)), c.ok);
    EXPECT_EQ(table::workAreas().current(), here);
    EXPECT_EQ(w->fieldGet(5).numberOr(-1), c.price5);
    EXPECT_EQ(w->fieldGet(8).numberOr(-1), c.gross8);
    EXPECT_EQ(boxes, c.said);
    if (!c.chosen.isNil()) {
      ASSERT_EQ(choices.size(), 1u);
      EXPECT_EQ(choices[0].title, "A hivatkozott cikkszám készlet adatai");
      EXPECT_EQ(choices[0].headings, (std::vector<std::string>{"Egységár", "Mennyiség", "N.elad.ár", "Br.elad.ár"}));
    }
  }
}

TEST_F(PriceRows, TheCreditNotePriceCheck) {
  struct Case {
    const char* name;
    double quantity, price, typed, original;
    bool ok;
    double after;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"a quantity credit keeps its price", -2, 100, 90, 100, true, 100, {"Mennyiségi jóváírásnál az árat nem változtathatja !"}},
      {"an unchanged price", -2, 100, 100, 100, true, 100, {}},
      {"a price credit", 3, 0, 0, 0, true, 0, {}},
      {"quantity and price both positive", 3, 10, 10, 10, false, 10, {"Az adatmegadás hibás !|Jóváírás esetén a mennyiség vagy az ár negatív kell legyen !"}},
  };
  rt::registerFunction("ACTAGTOR", [](rt::Args) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    return Value(table::workAreas().current());
  });
  struct Field : StockEntry {
    Value original;
    Field(Value v, Value o) : StockEntry(std::move(v)), original(std::move(o)) {}
    Value callMethod(std::string_view name, rt::Args a) override {
      if (rt::upper(name) == "GETORIGINAL") return original;
      return StockEntry::callMethod(name, a);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    const int lines = invoiceLines({{"A-100", c.quantity, c.price}});
    auto field = std::make_shared<Field>(Value::number(c.typed, 2), Value::number(c.original, 2));
    form::SETOGETACTIVE(Value(rt::ObjectPtr(field)));
    table::workAreas().select(lines);
    table::workAreas().currentArea()->goBottom();
    EXPECT_EQ(FEMJARELL(), c.ok);
    EXPECT_EQ(field->value.numberOr(-1), c.after);
    EXPECT_EQ(boxes, c.said);
  }
}

}  // namespace
}  // namespace vab::testing
