// The disposition lists: the lots of an article or of an incoming item with their remaining
// quantity, the F8 order choice, the deliveries of a lot and the dispositions of an invoice item,
// the no-data message, and the code look-ups.
#include "stock/lots/dispo/dispo_fixture.h"
#include "stock/lots/dispositions/lists.h"

namespace vab::testing {
namespace {

using namespace stock::dispo;

class DispoLists : public DispoTest {
 protected:
  void SetUp() override {
    DispoTest::SetUp();
    seed("bszfej", {{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(500)}, {"BSZLAZON", Value("SZL-77")},
                     {"BSZLDAT", Value(rt::Date::fromYmd(2025, 2, 3))}}});
  }
  static void link(const char* doc, int item, int lotNo, double q) {
    seed("kgykszl", {{{"KKSZLA", Value(doc)}, {"KKSZTET", Value(item)}, {"KSORSZ", Value(lotNo)}, {"KMENNY", Value::number(q)}}});
  }
  // The lot numbers a browse shows, in its order.
  static std::vector<int> lotsShown(const BrowseSeen& b) {
    std::vector<int> r;
    for (const auto& row : b.rows) r.push_back(row[0].asInt());
    return r;
  }
};

TEST_F(DispoLists, LotsOfAnArticleWithTheirStockAndTheOrderChoice) {
  lots({{11, 10, 4, "D2"}, {12, 3, 5, "D3"}, {13, 1, 0, "D3", "X", 1, "A-1000"}, {14, 2, 0, "D0", "X", 1, "B-200"}});
  // Lot 12 came with another supply.
  ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(1)));
  table::WorkArea* l = table::workAreas().currentArea();
  ASSERT_TRUE(l->seek(Value(12), false));
  ASSERT_TRUE(DB_IO(rt::publics::get("beszall"), DBIO_RLOCK));
  l->fieldPut(6, Value(400));
  DB_IO(rt::publics::get("beszall"), DBIO_COMMIT);
  DB_IO(rt::publics::get("beszall"), DBIO_UNLOCK);
  DB_IO(rt::publics::get("beszall"), DBIO_CLOSE);

  Value orderNames;
  int f8Area = 0;
  rt::registerFunction("ORDVALTBLK", [&](rt::Args a) {
    f8Area = static_cast<int>(a[1].numberOr(0));
    orderNames = a[2];
    return Value(rt::CodeBlock::fromFunction([&f8Area](rt::Args) {
      table::workAreas().area(f8Area)->setOrder(2);
      return Value();
    }));
  });
  const Value callerF5(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }));
  rt::callFunction("SETKEY_R", {Value(-4), callerF5});
  std::vector<std::string> stockTexts;
  std::vector<int> afterF8;
  std::string titleSeen;
  inBrowse = [&] {
    titleSeen = rt::publics::get("beszall").asArray()->at(1).asArray()->at(2).stringOr("");
    // The remaining stock column of each lot.
    const Value column = browses.back().columns.asArray()->at(7);
    table::WorkArea* work = table::workAreas().area(static_cast<int>(browses.back().area.numberOr(0)));
    table::WorkArea* lw = table::workAreas().area(table::workAreas().areaOf("BESZALL"));
    for (work->goTop(); !work->eof(); work->skip(1)) {
      lw->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
      stockTexts.push_back(rt::evalBlock(column.asArray()->at(2)).stringOr(""));
    }
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-7)}));
    for (work->goTop(); !work->eof(); work->skip(1)) {
      lw->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
      afterF8.push_back(lw->fieldGet(1).asInt());
    }
    return Value();
  };
  const int here = table::workAreas().current();
  DISPOKESZL(Value(rt::padr("A-100", 14)), Value(), Value());
  ASSERT_EQ(browses.size(), 1u);
  const BrowseSeen& b = browses[0];
  EXPECT_EQ(b.title, "A-100 Szövet diszpozíciói") << "the task's view carries the list title";
  EXPECT_EQ(titleSeen, "Beszállítás adminisztráció") << "the shared descriptor keeps its title";
  EXPECT_EQ(lotsShown(b), (std::vector<int>{11, 12})) << "by disposition code; A-1000 and B-200 are other articles";
  EXPECT_EQ(stockTexts, (std::vector<std::string>{"      6.000", "     -2.000"}));
  EXPECT_EQ(afterF8, (std::vector<int>{12, 11})) << "by document number after F8: 400 before 500";
  EXPECT_EQ(orderNames.asArray()->at(1).stringOr(""), "Diszpozíció");
  EXPECT_EQ(orderNames.asArray()->at(2).stringOr(""), "Bejövő számla száma");
  EXPECT_EQ(b.help, rt::callFunction("WMG", {Value("K")}).stringOr("") + ",Enter:Kiszállításai,F5:Beszállító,F8:Sorrend váltás");
  EXPECT_EQ(b.sums.asArray()->size(), 3u);
  // After the list: keys, title, area as before, the work table gone.
  EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(-4)}).asBlock(), callerF5.asBlock());
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-7)}).isNil());
  EXPECT_EQ(TableDesc(rt::publics::get("beszall")).title(), "Beszállítás adminisztráció");
  EXPECT_EQ(table::workAreas().current(), here);
  EXPECT_EQ(table::workAreas().area(f8Area), nullptr);
}

TEST_F(DispoLists, ScopeOfAShortArticleCodeAndOfAnIncomingItem) {
  lots({{21, 1, 0, "D1", "X", 1, "A-100"}, {22, 1, 0, "D2", "X", 1, "A-105"}, {23, 1, 0, "D3", "X", 1, "B-200"}});
  DISPOKESZL(Value("A-1"), Value(), Value());
  DISPOKESZL(Value(""), Value(500), Value(1));
  DISPOKESZL(Value(""), Value(500), Value(2));
  ASSERT_EQ(browses.size(), 2u);
  EXPECT_EQ(lotsShown(browses[0]), (std::vector<int>{21, 22}));
  EXPECT_EQ(browses[1].title, "Beszállító tétel diszpozíciói");
  EXPECT_EQ(lotsShown(browses[1]), (std::vector<int>{21, 22, 23}));
  EXPECT_EQ(boxes, std::vector<std::string>{"Az adott cikkhez nem tartozik diszpozíciós forgalmi adat !"});
  EXPECT_EQ(titles, std::vector<std::string>{"Nincs adat !"});
}

TEST_F(DispoLists, DeliveriesOfALotAndDispositionsOfAnInvoiceItem) {
  lots({{31, 5, 3, "D7", "MINTA"}, {32, 5, 1, "D8", "CSIKOS"}});
  link("SZ1", 1, 31, 2);
  link("SZ1", 2, 31, 1);
  link("SZ2", 1, 32, 1);
  link("SZ1", 2, 99, 1);
  std::vector<Value> opened;
  rt::registerFunction("SZAMLAKARB", [&](rt::Args a) {
    opened.push_back(a[1]);
    opened.push_back(a[2]);
    return Value();
  });
  std::vector<std::string> shown;
  inBrowse = [&] {
    const BrowseSeen& b = browses.back();
    table::WorkArea* w = table::workAreas().area(table::workAreas().areaOf("KGYKSZL"));
    shown.clear();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (rt::evalBlock(b.top).logicalOr(true) || rt::evalBlock(b.bottom).logicalOr(true)) continue;
      shown.push_back(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) + "/" + std::to_string(w->fieldGet(2).asInt()) + " " +
                      rt::evalBlock(b.columns.asArray()->at(5).asArray()->at(2)).stringOr(""));
    }
    if (b.enter.isBlock()) {
      w->goTop();
      rt::evalBlock(b.enter);
    }
    return Value();
  };
  DIPOKI(Value(31), Value(500), Value(), Value());
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].title, "SZL-77 kiszállításai");
  EXPECT_EQ(shown, (std::vector<std::string>{"SZ1/1 " + rt::padr("D7", 15), "SZ1/2 " + rt::padr("D7", 15)}));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(rt::rtrim(opened[0].stringOr("")), "SZ1");
  EXPECT_EQ(opened[1].numberOr(0), 4);

  DIPOKI(Value(31), Value(), Value(rt::padr("SZ1", 10)), Value(2));
  ASSERT_EQ(browses.size(), 2u);
  EXPECT_EQ(browses[1].title, "Számlatétel diszpozíciói");
  EXPECT_TRUE(browses[1].enter.isNil());
  EXPECT_EQ(shown, (std::vector<std::string>{"SZ1/2 " + rt::padr("D7", 15), "SZ1/2 " + std::string(15, ' ')}));

  // No links, or a lot without a document to look an item up by: the message.
  DIPOKI(Value(33), Value(500), Value(), Value());
  DIPOKI(Value(31), Value(), Value(), Value());
  EXPECT_EQ(browses.size(), 2u);
  EXPECT_EQ(boxes, std::vector<std::string>(2, "Az adott cikkhez nem tartozik diszpozíciós forgalmi adat !"));
  EXPECT_EQ(TableDesc(rt::publics::get("kgykszl")).title(), "Felhasználás adminisztráció");
}

TEST_F(DispoLists, CodesOfLotsAndOfAnInvoiceItem) {
  lots({{41, 5, 3, "D7", "MINTA"}});
  link("SZ1       ", 1, 41, 2);
  link("SZ1       ", 1, 98, 1);
  link("SZ1       ", 2, 41, 1);
  EXPECT_EQ(DISPOSZAM(Value(41)).stringOr(""), rt::padr("D7", 15));
  EXPECT_EQ(DISPOSZAM(Value(98)).stringOr(""), std::string(15, ' '));
  const Value pair = DISPDESSZAM(Value(98));
  EXPECT_EQ(pair.asArray()->at(2).stringOr(""), std::string(10, ' '));
  const int here = table::workAreas().current();
  const Value des = DISPDES(Value("SZ1       "), Value(1));
  EXPECT_EQ(table::workAreas().current(), here);
  ASSERT_EQ(des.asArray()->size(), 2u);
  const auto& first = des.asArray()->at(1).asArray()->items;
  EXPECT_EQ(first[0].numberOr(0), 2);
  EXPECT_EQ(first[1].stringOr(""), rt::padr("D7", 15));
  EXPECT_EQ(first[2].stringOr(""), rt::padr("MINTA", 10));
  const auto& second = des.asArray()->at(2).asArray()->items;
  EXPECT_EQ(second[1].stringOr(""), std::string(15, ' '));
  // The invoice number must be the stored one exactly; an item without links gives nothing.
  EXPECT_EQ(DISPDES(Value("SZ1"), Value(1)).asArray()->size(), 0u);
  EXPECT_EQ(DISPDES(Value("SZ1       "), Value(3)).asArray()->size(), 0u);
}

}  // namespace
}  // namespace vab::testing
