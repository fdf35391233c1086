// The issues of one lot: a movement's issue at the lot's own price, an invoice's and a delivery
// note's at their line prices, each dated and opened from its own tables; one warehouse's
// issues by the line's or the header's warehouse as the installation keeps them.
#include "stock/stocktaking/consignment/consignment.h"

#include "consign_fixture.h"

namespace vab::testing {
namespace {

class ConsignIssues : public ConsignTest {
 protected:
  void SetUp() override {
    ConsignTest::SetUp();
    lots({{4, 1, "A-100", 10, 4, 12.5, 20, "20240104", 12345678, 2}, {5, 1, "A-100", 3, 1, 7, 0, "20240105", 12345678, 3}});
    seed("forg", {{{"FSZAM", Value(124)}, {"FDATUM", Value(day(2024, 5, 6))}, {"FKIRAKTAR", Value(1)}}});
    seed("szlafej", {{{"SZAMLSZAM", Value("SZ001")}, {"SZALLDAT", Value(day(2024, 5, 7))}, {"KTELEPKOD", Value(1)},
                      {"VRENDSZAM", Value("REF-1")}}});
    seed("szlatet", {{{"SZAMLSZM", Value("SZ001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value(1)},
                      {"ELEGYSAR", Value::number(20, 2)}, {"STRAKTAR", Value(2)}}});
    seed("szallfej", {{{"SZAMLSZAM", Value("SZL01")}, {"SZALLDAT", Value(day(2024, 5, 8))}, {"KTELEPKOD", Value(1)}}});
    seed("szalltet", {{{"SZAMLSZM", Value("SZL01")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value(1)},
                       {"ELEGYSAR", Value::number(30, 2)}, {"STRAKTAR", Value(1)}}});
    links({{"124", 0, 4, 2, ""}, {"SZ001", 1, 4, 1, ""}, {"SZL01", 1, 4, 3, "I"}, {"SZ001", 1, 5, 1, ""}});
  }
  struct LinkRow {
    const char* document;
    int item, lot;
    double quantity;
    const char* flag;
  };
  static void links(const std::vector<LinkRow>& rows) {
    std::vector<FieldValues> r;
    for (const LinkRow& l : rows)
      r.push_back({{"KKSZLA", Value(l.document)}, {"KKSZTET", Value(l.item)}, {"KSORSZ", Value(l.lot)},
                   {"KMENNY", Value::number(l.quantity, 3)}, {"KSZALL", Value(l.flag)}});
    seedTable("kgykszl", r);
  }
  static std::vector<std::string> documents(const Drawn& d) {
    std::vector<std::string> r;
    for (const auto& row : d.rows) r.push_back(std::string(rt::rtrim(row[1].stringOr(""))));
    return r;
  }
  Value inside;
};

TEST_F(ConsignIssues, EachKindOfIssueIsDatedPricedAndOpenedFromItsOwnDocument) {
  hooks.push_back([this](size_t b) {
    for (size_t i = 0; i < 3; ++i) {
      onRow(b, i);
      enter(drawn[b]);
    }
  });
  stock::consign::KONSZKI(Value(4), Value(12345678), Value(2));
  ASSERT_EQ(drawn.size(), 1u);
  const Drawn& d = drawn[0];
  EXPECT_EQ(d.title, "12345678/  2 beszállító felhasználás adminisztrációja");
  EXPECT_EQ(d.help, rt::callFunction("WMG", {Value("K")}).stringOr("") + ",Enter:Bizonylat");
  ASSERT_EQ(d.columns.asArray()->size(), 13u) << "the delivery-note flag is the 13th column";
  EXPECT_EQ(documents(d), (std::vector<std::string>{"124", "SZ001", "SZL01"})) << "lot 4's links only";
  const struct {
    rt::Date date;
    double sale, value, purchase, cost, margin, lineMargin;
    const char* reference;
  } want[] = {
      {day(2024, 5, 6), 12.5, 25, 12.5, 25, 0, 0, ""},  // a movement: the lot's price, no margin
      {day(2024, 5, 7), 20, 20, 12.5, 12.5, 7.5, 7.5, "REF-1"},
      {day(2024, 5, 8), 30, 90, 12.5, 37.5, 17.5, 52.5, ""},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cell(d, i, 1).asDate(), want[i].date);
    EXPECT_DOUBLE_EQ(cell(d, i, 5).numberOr(-1), want[i].sale);
    EXPECT_DOUBLE_EQ(cell(d, i, 6).numberOr(-1), want[i].value);
    EXPECT_DOUBLE_EQ(cell(d, i, 7).numberOr(-1), want[i].purchase);
    EXPECT_DOUBLE_EQ(cell(d, i, 8).numberOr(-1), want[i].cost);
    EXPECT_DOUBLE_EQ(cell(d, i, 9).numberOr(-1), want[i].margin);
    EXPECT_DOUBLE_EQ(cell(d, i, 10).numberOr(-1), want[i].lineMargin);
    EXPECT_EQ(rt::rtrim(cell(d, i, 11).stringOr("?")), want[i].reference);
  }
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].first, "FORG_KARB");
  EXPECT_EQ(opened[0].second[0].numberOr(0), 124);
  EXPECT_EQ(opened[0].second[1].numberOr(0), 4);
  EXPECT_EQ(opened[1].first, "SZAMLAKARB");
  EXPECT_EQ(opened[1].second.size(), 2u) << "an invoice";
  EXPECT_EQ(opened[2].first, "SZAMLAKARB");
  ASSERT_EQ(opened[2].second.size(), 4u);
  EXPECT_EQ(rt::rtrim(opened[2].second[0].stringOr("")), "SZL01");
  EXPECT_TRUE(opened[2].second[3].logicalOr(false)) << "the delivery-note form";
}

TEST_F(ConsignIssues, OneWarehouseTakesTheLinesOrTheHeadersWarehouse) {
  // The invoice's line is in warehouse 2, its header at site 1; the movement and the delivery
  // note issue from 1 both ways.
  const struct {
    bool byLine;
    int warehouse;
    std::vector<std::string> shown;
  } cases[] = {
      {true, 2, {"SZ001"}},
      {false, 2, {}},
      {false, 1, {"124", "SZ001", "SZL01"}},
      {true, 1, {"124", "SZL01"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.byLine) + "/" + std::to_string(c.warehouse));
    drawn.clear();
    boxes.clear();
    const bool byLine = c.byLine;
    rt::registerFunction("LVOSEFEZ", [byLine](rt::Args) { return Value(byLine); });
    const auto before = files();
    stock::consign::KONSZKI(Value(4), Value(12345678), Value(2), Value(c.warehouse));
    if (c.shown.empty()) {
      EXPECT_TRUE(drawn.empty());
      EXPECT_EQ(boxes, (std::vector<std::string>{"Nem volt eladás"}));
    } else {
      ASSERT_EQ(drawn.size(), 1u);
      EXPECT_EQ(documents(drawn[0]), c.shown);
    }
    EXPECT_EQ(files(), before) << "no work table left";
  }
}

TEST_F(ConsignIssues, ALotWithoutLinksSaysSoAndTheKeysStayTheCallers) {
  const Value mine = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||Mine()}"));
  rt::callFunction("SETKEY_R", {Value(-2), mine});
  stock::consign::KONSZKI(Value(6), Value(12345678), Value(0));
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Az adott cikkszámhoz nem tartozik felhasználás adminisztráció adat !"}));
  EXPECT_EQ(titles, (std::vector<std::string>{"Nincs adat !"}));
  // Inside the list the caller's keys are cleared, and back after it.
  hooks.push_back([this](size_t) { inside = key(-2); });
  stock::consign::KONSZKI(Value(5), Value(12345678), Value(0));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].title, "12345678/  0 egyéb forgalom bizonylat felhasználás adminisztrációja");
  EXPECT_TRUE(inside.isNil());
  EXPECT_TRUE(key(-2).asBlock() == mine.asBlock());
}

TEST_F(ConsignIssues, PricesOfMissingDocumentsAndLots) {
  // A link whose invoice line is not there is priced 0; a lot not there costs 0.
  links({{"SZ404", 1, 4, 1, ""}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("kgykszl"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_TRUE(w->seek(Value(rt::padr("SZ404", 10) + "  1"), false));
  EXPECT_EQ(stock::consign::KSZAR(w->fieldGet(1), w->fieldGet(2)), 0);
  EXPECT_TRUE(stock::consign::KSTRAK().isNil());
  EXPECT_EQ(stock::consign::BSZAR(Value(77)), 0);
  EXPECT_EQ(stock::consign::BSZAR(Value(4)), 12.5);
  EXPECT_EQ(table::workAreas().currentArea(), w);
}

// An installation whose link table has no delivery-note flag.
class ConsignShortLinks : public ConsignTest {
 protected:
  void extraTables() override {
    ConsignTest::extraTables();
    table::createTable((data_ / "KGYKSZL.DBF").string(),
                       {{"KKSZLA", 'C', 10, 0}, {"KKSZTET", 'N', 3, 0}, {"KSORSZ", 'N', 10, 0}, {"KMENNY", 'N', 12, 3}});
  }
};

TEST_F(ConsignShortLinks, FourFieldLinksShowTwelveColumnsAndCountAsInvoices) {
  lots({{4, 1, "A-100", 10, 4, 12.5, 20, "20240104", 12345678, 2}});
  seed("szlafej", {{{"SZAMLSZAM", Value("SZ001")}, {"SZALLDAT", Value(day(2024, 5, 7))}}});
  seedTable("kgykszl", std::vector<FieldValues>{{{"KKSZLA", Value("SZ001")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(4)},
                                                 {"KMENNY", Value::number(1, 3)}}});
  hooks.push_back([this](size_t b) {
    onRow(b, 0);
    enter(drawn[b]);
  });
  stock::consign::KONSZKI(Value(4), Value(12345678), Value(2));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].columns.asArray()->size(), 12u);
  EXPECT_EQ(cell(drawn[0], 0, 1).asDate(), day(2024, 5, 7));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, "SZAMLAKARB");
  EXPECT_EQ(opened[0].second.size(), 2u);
}

}  // namespace
}  // namespace vab::testing
