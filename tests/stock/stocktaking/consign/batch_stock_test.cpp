// The lots of an article as the consignment stock shows them: where each lot came from (date,
// identification, the document F5 opens), the values, one warehouse's lots through a work
// table, and the keys, the title and the work files as they were once the window is closed.
#include "stock/stocktaking/consignment/consignment.h"

#include "consign_fixture.h"
#include "platform/rt/utf8.h"

namespace vab::testing {
namespace {

using stock::consign::BatchSourceKind;

class ConsignStock : public ConsignTest {
 protected:
  void SetUp() override {
    ConsignTest::SetUp();
    seed("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A-100")}, {"RNYITODAT", Value(day(2024, 1, 2))}}});
    seed("bszfej", {{{"BSZLSZAM", Value(1234567)}, {"BSZLAZON", Value("SZL-7")}, {"BSZLDAT", Value(day(2024, 2, 3))}},
                    {{"BSZLSZAM", Value(12345678)}, {"BSZLAZON", Value("")}, {"BSZLDAT", Value(day(2024, 3, 4))}}});
    seed("forg", {{{"FSZAM", Value(123)}, {"FDATUM", Value(day(2024, 4, 5))}, {"FBERAKTAR", Value(2)}}});
    lots({{1, 1, "A-100", 3, 1, 10, 0, "20240101", 11111111},
          {2, 1, "A-100", 1, 0, 4, 0, "20240102", 22222222},
          {3, 2, "A-100", 5, 5, 11, 0, "20240103", 1234567, 1},
          {4, 1, "A-100", 10, 4, 12.5, 20, "20240104", 12345678, 2},
          {5, 2, "A-100", 2, 0, 9, 0, "20240105", 123},
          {6, 1, "A-100", 1, 0, 1, 0, "20240106", 99999999, 1},
          {7, 2, "A-100", 1, 0, 1, 0, "20240107", 11111111},
          {8, 2, "B-200", 7, 0, 3, 0, "20240101", 123}});
  }
  const Drawn& only() {
    EXPECT_EQ(drawn.size(), 1u);
    return drawn.at(0);
  }
  static std::vector<int> lotNumbers(const Drawn& d) {
    std::vector<int> r;
    for (const auto& row : d.rows) r.push_back(static_cast<int>(row.back().numberOr(0)));
    return r;
  }
};

TEST_F(ConsignStock, EachSourceIsDatedNamedAndOpenedByItsKind) {
  const struct {
    int lot;
    BatchSourceKind kind;
    rt::Date date;
    const char* text;
    const char* opens;  // "" nothing
    std::vector<double> args;
  } cases[] = {
      {1, BatchSourceKind::OpeningStock, day(2024, 1, 2), "Nyitókészlet", "RAKT_KARB", {1, -1, 4}},
      {7, BatchSourceKind::OpeningStock, rt::Date(), "Nyitókészlet", "RAKT_KARB", {2, -1, 4}},  // no stock record
      {2, BatchSourceKind::ValueCredit, rt::Date(), "Ért.sz.jóváírás", "", {}},
      // Seven digits are an incoming supply for the date, the text and F5 alike.
      {3, BatchSourceKind::IncomingSupply, day(2024, 2, 3), "SZL-7", "BSZKARB", {1234567, 4}},
      {4, BatchSourceKind::IncomingSupply, day(2024, 3, 4), "12345678/2", "BSZKARB", {12345678, 4}},
      {6, BatchSourceKind::IncomingSupply, rt::Date(), "99999999/1", "BSZKARB", {99999999, 4}},  // header missing
      {5, BatchSourceKind::GoodsMovement, day(2024, 4, 5), "Egy.forg.bevét", "FORG_KARB", {123, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lot);
    opened.clear();
    ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(c.lot), false));
    EXPECT_EQ(stock::consign::sourceKind(w->fieldGet(6)), c.kind);
    const Value date = rt::callFunction("BBIZDAT");
    ASSERT_TRUE(date.isDate());
    EXPECT_EQ(date.asDate(), c.date);
    const std::string text = rt::callFunction("BSZAZON").stringOr("");
    EXPECT_EQ(text, rt::padr(c.text, 15));
    EXPECT_EQ(rt::utf8Length(text), 15u);
    EXPECT_EQ(table::workAreas().currentArea(), w) << "the lot table stays current";
    EXPECT_EQ(w->recNo(), static_cast<uint32_t>(c.lot));
    rt::callFunction("BIZDISP");
    if (std::string(c.opens).empty()) {
      EXPECT_TRUE(opened.empty());
      continue;
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, c.opens);
    ASSERT_EQ(opened[0].second.size(), c.args.size());
    for (size_t i = 0; i < c.args.size(); ++i) {
      if (c.args[i] == -1) {
        EXPECT_EQ(rt::rtrim(opened[0].second[i].stringOr("")), "A-100");
      } else {
        EXPECT_EQ(opened[0].second[i].numberOr(-9), c.args[i]) << i;
      }
    }
  }
}

TEST_F(ConsignStock, AllWarehousesBrowseTheArticlesLotsWithTheirValues) {
  rt::publics::set("lFemir", Value(false));
  const std::string before = TableDesc(rt::publics::get("beszall")).title();
  stock::consign::KONSZKESZL(Value("A-100"));
  const Drawn& d = only();
  EXPECT_EQ(d.title, "A-100 Csavar beszállításai");
  EXPECT_EQ(d.help, rt::callFunction("WMG", {Value("K")}).stringOr("") + ",Enter:Kiszállításai,F5:Bizonylat");
  EXPECT_EQ(lotNumbers(d), (std::vector<int>{1, 2, 3, 4, 5, 6, 7})) << "the article's lots only, in design order";
  EXPECT_TRUE(d.work.isNil()) << "bounded, no work table";
  ASSERT_EQ(d.columns.asArray()->size(), 12u);
  EXPECT_EQ(d.edit.asArray()->size(), 12u);
  const double win[] = {1, 1, 23, 76};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(d.window.asArray()->at(i + 1).numberOr(0), win[i]);
  // Lot 4: 10 received at 12.50, 4 used.
  EXPECT_EQ(text(cell(d, 3, 2)), rt::padr("12345678/2", 15));
  EXPECT_EQ(cell(d, 3, 1).asDate(), day(2024, 3, 4));
  EXPECT_DOUBLE_EQ(cell(d, 3, 5).numberOr(0), 125);
  EXPECT_DOUBLE_EQ(cell(d, 3, 7).numberOr(0), 6);
  EXPECT_DOUBLE_EQ(cell(d, 3, 8).numberOr(0), 75);
  EXPECT_DOUBLE_EQ(cell(d, 3, 9).numberOr(0), 1);   // warehouse
  EXPECT_DOUBLE_EQ(cell(d, 3, 10).numberOr(0), 12345678);
  ASSERT_EQ(d.sums.asArray()->size(), 5u);
  EXPECT_EQ(d.sums.asArray()->at(1).numberOr(0), 4);
  EXPECT_EQ(d.sums.asArray()->at(3).numberOr(0), 5);
  EXPECT_EQ(TableDesc(rt::publics::get("beszall")).title(), before);
}

TEST_F(ConsignStock, WithSalePricesTheStockIsAlsoValuedNetAndGross) {
  rt::publics::set("lFemir", Value(true));
  stock::consign::KONSZKESZL(Value("A-100"));
  const Drawn& d = only();
  ASSERT_EQ(d.columns.asArray()->size(), 15u);
  EXPECT_EQ(d.sums.asArray()->size(), 7u);
  // Lot 4: 6 left at 20 net, VAT 27 %.
  EXPECT_DOUBLE_EQ(cell(d, 3, 7).numberOr(0), 20);
  EXPECT_DOUBLE_EQ(cell(d, 3, 8).numberOr(0), 6);
  EXPECT_DOUBLE_EQ(cell(d, 3, 10).numberOr(0), 120);
  EXPECT_DOUBLE_EQ(cell(d, 3, 11).numberOr(0), 152.4);
  EXPECT_DOUBLE_EQ(cell(d, 3, 15).numberOr(0), 4);
}

TEST_F(ConsignStock, OneWarehouseShowsItsUndeletedLotsThroughAWorkTableThatGoes) {
  lots({{9, 2, "A-100", 4, 0, 2, 0, "20240108"}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_TRUE(w->seek(Value(9), false));
  ASSERT_TRUE(DB_IO(rt::publics::get("beszall"), DBIO_RLOCK));
  w->deleteRecord();
  DB_IO(rt::publics::get("beszall"), DBIO_UNLOCK);
  const auto before = files();
  stock::consign::KONSZKESZL(Value("A-100"), Value(2));
  const Drawn& d = only();
  EXPECT_EQ(lotNumbers(d), (std::vector<int>{3, 5, 7}));
  EXPECT_TRUE(d.work.isNumeric());
  EXPECT_EQ(files(), before) << "no work table left";
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ConsignStock, NothingToShowSaysSo) {
  const struct {
    Value article, warehouse;
    std::string title, text;
  } cases[] = {
      {Value("C-300"), Value(), "Nincs adat !", "Az adott cikkszámhoz nem tartozik bevételezés adminisztráció adat !"},
      {Value("B-200"), Value(1), "", "Nem volt egyéb árumozgás"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    boxes.clear();
    titles.clear();
    const auto before = files();
    stock::consign::KONSZKESZL(c.article, c.warehouse);
    EXPECT_TRUE(drawn.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], c.text);
    if (!c.title.empty()) {
      EXPECT_EQ(titles[0], c.title);
    }
    EXPECT_EQ(files(), before);
  }
}

TEST_F(ConsignStock, F5OpensTheSourceAndAfterTheIssuesAndTheWindowTheCallersKeysAreBack) {
  const Value mine = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||Mine()}"));
  rt::callFunction("SETKEY_R", {Value(-4), mine});
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  const int caller = table::workAreas().current();
  // Enter on lot 4 (no issues in warehouse 2), Esc, Enter again, then F5.
  hooks.push_back([this](size_t b) {
    onRow(b, 2);  // warehouse 1: lots 1, 2, 4, 6
    enter(drawn[b]);
    enter(drawn[b]);
    onRow(b, 2);
    rt::evalBlock(key(-4));
  });
  stock::consign::KONSZKESZL(Value("A-100"), Value(1));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, "BSZKARB");
  EXPECT_EQ(opened[0].second[0].numberOr(0), 12345678);
  EXPECT_TRUE(key(-4).asBlock() == mine.asBlock()) << "the caller's F5 is back";
  EXPECT_EQ(table::workAreas().current(), caller);
}

}  // namespace
}  // namespace vab::testing
