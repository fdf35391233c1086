// The invoice links of bank documents: the natural side first and the other side after it,
// fitting the links into a reduced amount (and leaving them as they were when the list is left
// without fitting), the list of documents with their invoices and the removal of one link.
#include <gtest/gtest.h>

#include "finance/bank_documents/matching.h"
#include "blist_fixture.h"

namespace vab::finance::bank::blist_test {

class BlistLinks : public BlistTest {
 protected:
  std::vector<double> supplierValues(double serial) {
    std::vector<double> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("bszamban"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (w.goTop(); !w.eof(); w.skip(1))
      if (w.fieldGet(2).numberOr(0) == serial) out.push_back(w.fieldGet(3).numberOr(0));
    table::workAreas().close(w.number());
    return out;
  }
};

TEST_F(BlistLinks, NaturalSideFirstThenTheOther) {
  doc(1, "+AT ", 100);
  supplierLink(15, 1, 100);  // a receipt settling a supplier credit note
  doc(2, "-AT ", 50);
  supplierLink(16, 2, 50);
  doc(3, "+AT ", 10);
  salesLink("1001", 4, 10);  // deleted first link of document 4
  {
    EXPECT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTop();
    ASSERT_TRUE(w.dbrlock(w.recNo()));
    w.deleteRecord();
    w.unlockAll();
    table::workAreas().close(w.number());
  }
  std::vector<std::string> settled;
  stand("SZKESZALL", [&](rt::Args a) {
    settled.push_back(std::to_string(a[1].asArray()->size()) + a[2].stringOr(""));
    return Value(true);
  });
  ASSERT_EQ(BSKVISZ(Value(1), "B").size(), 1u);
  EXPECT_EQ(BSKVISZ(Value(1), "B")[0].numberOr(0), 15);
  EXPECT_EQ(BSKVISZ(Value(2), "K")[0].numberOr(0), 16);
  EXPECT_TRUE(BSKVISZ(Value(3), "B").empty());
  std::string side = "+";
  EXPECT_EQ(BBSZKESZALL(Value(1), side).size(), 1u);
  EXPECT_EQ(side, "-");
  side = "+";
  EXPECT_TRUE(BBSZKESZALL(Value(3), side).empty());
  EXPECT_EQ(settled, (std::vector<std::string>{"1-"}));
  struct Case {
    double serial;
    bool supplier, sales;
  } cases[] = {{1, true, false}, {2, true, false}, {3, false, false}, {4, false, false}, {0, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(VANBESZLA(Value::number(c.serial)), c.supplier) << c.serial;
    EXPECT_EQ(VANKISZLA(Value::number(c.serial)), c.sales) << c.serial;
  }
}

TEST_F(BlistLinks, FittingTheLinksIntoAReducedAmount) {
  // Each round of the list sets the values given for it (an empty round changes nothing).
  struct Case {
    const char* what;
    std::vector<std::vector<double>> rounds;
    std::optional<double> result;
    std::vector<double> stored;
    int shown;
    std::vector<double> links;
  } cases[] = {
      {"below the amount, left: the links' total", {{}}, 70, {50, 20}, 1, {50, 20}},
      {"the amount already, left: nothing to fit", {{}}, std::nullopt, {60, 20}, 1, {60, 20}},
      {"100 cut to 75", {{60, 15}}, 75, {60, 15}, 1, {60, 40}},
      {"still above, then fitted", {{60, 30}, {50, 30}}, 80, {50, 30}, 2, {60, 40}},
      {"left without a change: Esc", {{}}, std::nullopt, {60, 40}, 1, {60, 40}},
      {"changed, then left: the links come back", {{60, 30}, {}}, std::nullopt, {60, 40}, 2, {60, 40}},
  };
  supplierLink(17, 99, 500);  // another document's link, never shown nor changed
  double serial = 10;
  for (const Case& c : cases) {
    ++serial;
    supplierLink(15, serial, c.links[0]);
    supplierLink(16, serial, c.links[1]);
    int shown = 0;
    std::vector<double> firstRows;
    stand("KODBROWSE", [&](rt::Args a) {
      table::WorkArea* w = table::workAreas().currentArea();
      const Value top = a[10], bottom = a[11];
      if (shown == 0)
        for (; !bottom.asBlock()->call({}).logicalOr(true); w->skip(1)) firstRows.push_back(w->fieldGet(1).numberOr(0));
      EXPECT_TRUE(a[9].logicalOr(false));
      const size_t round = static_cast<size_t>(shown++);
      const std::vector<double>& set = round < c.rounds.size() ? c.rounds[round] : std::vector<double>{};
      w->seek(Value::number(serial), false);
      for (double v : set) {
        EXPECT_TRUE(w->dbrlock(w->recNo()));
        w->fieldPut(3, Value::number(v, 2));
        w->unlockAll();
        w->skip(1);
      }
      (void)top;
      return Value();
    });
    const std::optional<double> got = RESZFIZF(Value::number(serial), "-", 80);
    EXPECT_EQ(got, c.result) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_EQ(firstRows, (std::vector<double>{15, 16})) << c.what;
    EXPECT_EQ(supplierValues(serial), c.stored) << c.what;
    EXPECT_EQ(supplierValues(99), (std::vector<double>{500})) << c.what;
  }
}

TEST_F(BlistLinks, TheListShowsTheFirstInvoiceAndWhetherThereAreMore) {
  doc(1, "+AT ", 100);
  salesLink("1001", 1, 60);
  salesLink("1002", 1, 40);
  doc(2, "-AT ", 30);
  doc(3, "-AT ", 20);
  supplierLink(16, 3, 20);
  std::vector<std::string> linked;
  std::vector<std::pair<double, double>> sides;
  stand("KODBROWSE", [&](rt::Args a) {
    table::WorkArea* w = table::workAreas().currentArea();
    const auto& cols = a[4].asArray()->items;
    for (w->goTop(); !w->eof(); w->skip(1)) {
      linked.push_back(cols[3].asArray()->at(2).asBlock()->call({}).stringOr("?"));
      sides.emplace_back(cols[4].asArray()->at(2).asBlock()->call({}).numberOr(-1), cols[5].asArray()->at(2).asBlock()->call({}).numberOr(-1));
    }
    return Value();
  });
  B_S_LST();
  EXPECT_EQ(linked, (std::vector<std::string>{"1001      +", std::string(11, ' '), "        16 "}));
  EXPECT_EQ(sides, (std::vector<std::pair<double, double>>{{100, 0}, {0, 30}, {0, 20}}));
}

TEST_F(BlistLinks, RemovingTheOnlyLinkAsksAtOnce) {
  doc(1, "+AT ", 100);
  supplierLink(15, 1, 100);  // on the other side of a receipt
  std::vector<std::string> calls;
  stand("KAPOCS", [&](rt::Args a) {
    calls.push_back(a[1].stringOr("") + std::to_string(static_cast<int>(a[2].numberOr(0))) + "/" +
                    std::to_string(static_cast<int>(a[5].numberOr(0))) + a[6].stringOr(""));
    return Value(true);
  });
  stand("SZKESZALL", [&](rt::Args a) {
    calls.push_back("state" + a[2].stringOr(""));
    return Value(true);
  });
  stand("NAPDELL", [](rt::Args) { return Value(true); });
  int listed = 0;
  stand("BSZAMLA", [&](rt::Args) { return ++listed, Value(); });
  answers = {"N"};
  on(1);
  BSKTOR(Value(1), Value("B"), Value());
  EXPECT_EQ(questions, (std::vector<std::string>{"Valóban töröljük a kapcsolatot ?"}));
  EXPECT_TRUE(calls.empty());
  answers = {"I"};
  on(1);
  BSKTOR(Value(1), Value("B"), Value());
  EXPECT_EQ(listed, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"-15/3B", "state-"}));
  // Without links: said, nothing asked.
  doc(2, "+AT ", 10);
  on(2);
  BSKTOR(Value(2), Value("B"), Value());
  EXPECT_EQ(messages.back(), "Nincs számlával összerendelve !");
  EXPECT_EQ(questions.size(), 2u);
}

}  // namespace vab::finance::bank::blist_test
