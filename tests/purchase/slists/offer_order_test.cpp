// A supplier offer turned into an order and an order into an offer: the items numbered anew
// without the deleted ones, the header taken over under a new number, the refusals (no live
// items, "Nem", too many items), an earlier conversion named in the question, a kill before
// each write, two stations; and the header browse with its F7.
#include <gtest/gtest.h>

#include "platform/rt/numbers.h"
#include "purchase/supplier_orders/offer_order.h"
#include "sales/conversions/conversions_fixture.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::vector<std::pair<std::string, Value>>;
namespace so = purchase::supplier_orders;

class SlistsOfferOrder : public ConversionTest {
 protected:
  void SetUp() override {
    open("slconv");
    seedTable("srendfja", std::vector<Fields>{{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(300)}, {"SRENDDAT", Value(rt::Date::fromYmd(2025, 3, 1))},
                                              {"SUGYINT", Value("Kiss Anna")}, {"SSZALLKOD", Value(7)},
                                              {"SSZALLDAT", Value(rt::Date::fromYmd(2025, 4, 1))}, {"SPARITAS", Value("DAP")}}});
    seedTable("srendtta", std::vector<Fields>{item(300, 1, "A1", 10, 2.5), item(300, 3, "A3", 30, 4)});
    appendRecord("srendtta", item(300, 2, "A2", 20, 3), true);
  }
  // A new data directory, the tables of the last one closed first.
  void fresh() {
    table::workAreas().closeAll();
    SetUp();
  }
  static Fields item(int number, int no, const char* art, double qty, double price) {
    return {{"STRENDSZAM", Value(number)}, {"STTETSZ", Value(no)}, {"STCIKKSZAM", Value(art)}, {"STMENNY", Value(qty, 2)},
            {"STEGYSAR", Value(price, 2)}, {"STHET", Value(no % 80 + 10)}};
  }
  // Converts the document `number` of the source header table the way F7 does: standing on it.
  void convert(int number, bool offer) {
    standOn(offer ? "srendfja" : "srendfej", 1);
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof() && w->fieldGet(2).numberOr(0) != number; w->skip()) {
    }
    so::SAJTOREND(Value(number), Value(offer));
  }
  // "number/item article qty price week" of every live item.
  std::vector<std::string> items(const char* desc) {
    std::vector<std::string> out;
    for (const auto& r : records(desc))
      out.push_back(rt::fixedText(r[0].numberOr(0), 0) + "/" + rt::fixedText(r[1].numberOr(0), 0) + " " +
                    std::string(rt::rtrim(r[2].stringOr(""))) + " " + rt::fixedText(r[3].numberOr(0), 2) + " " +
                    rt::fixedText(r[4].numberOr(0), 2) + " w" + rt::fixedText(r[6].numberOr(0), 0));
    return out;
  }
  std::vector<std::vector<Value>> opened;
  NamedStandIn form_{"SRENDFKARB", [this](rt::Args a) {
                       opened.push_back({a[1], a[2], a[3]});
                       return Value(true);
                     }};
  std::vector<std::string> progress;
  NamedStandIn progress_{"MUKJELZ", [this](rt::Args a) {
                           progress.push_back(a[1].stringOr(""));
                           return Value();
                         }};
};

TEST_F(SlistsOfferOrder, AnOfferBecomesAnOrderOfItsLiveItemsNumberedAnew) {
  convert(300, true);
  EXPECT_EQ(boxes, (std::vector<std::string>{"A rendelés készítés indítható ?"}));
  EXPECT_EQ(progress, (std::vector<std::string>{"Az ajánlat feldolgozása folyik"}));
  const auto heads = records("srendfej");
  ASSERT_EQ(heads.size(), 1u);
  const double number = heads[0][1].numberOr(0);
  EXPECT_GT(number, 0);
  EXPECT_NE(number, 300);
  EXPECT_EQ(heads[0][0].numberOr(0), 1);
  EXPECT_EQ(heads[0][2].asDate(), rt::Date::fromYmd(2025, 3, 1));
  EXPECT_EQ(std::string(rt::rtrim(heads[0][3].stringOr(""))), "Kiss Anna");
  EXPECT_TRUE(rt::isEmpty(heads[0][4])) << "an empty field stays empty";
  EXPECT_EQ(heads[0][5].numberOr(0), 7);
  EXPECT_EQ(heads[0][6].asDate(), rt::Date::fromYmd(2025, 4, 1));
  EXPECT_EQ(std::string(rt::rtrim(heads[0][8].stringOr(""))), "DAP");
  const std::string n = rt::fixedText(number, 0);
  EXPECT_EQ(items("srendtet"), (std::vector<std::string>{n + "/1 A1 10.00 2.50 w11", n + "/2 A3 30.00 4.00 w13"}));
  // The offer stays as it was; the new order opens to be changed.
  EXPECT_EQ(records("srendfja").size(), 1u);
  EXPECT_EQ(records("srendtta").size(), 2u);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0][0].numberOr(0), number);
  EXPECT_EQ(opened[0][1].numberOr(0), 2);
  EXPECT_FALSE(opened[0][2].logicalOr(true));
}

TEST_F(SlistsOfferOrder, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::vector<std::string> answers;
    std::string lastBox;
  };
  const std::vector<Case> cases{
      {"answered no", [] {}, {"N"}, "A rendelés készítés indítható ?"},
      {"every item deleted", [] {
         ASSERT_TRUE(DBSELECT(rt::publics::get("srendtta"), Value(false), Value(1)));
         table::WorkArea* w = table::workAreas().currentArea();
         for (w->goTop(); !w->eof(); w->skip()) {
           ASSERT_TRUE(w->dbrlock(w->recNo()));
           w->deleteRecord();
           w->dbrunlock(w->recNo());
         }
         w->commit();
       }, {"I"}, "A rendelés generálás sikertelen volt !"},
  };
  for (const Case& c : cases) {
    fresh();
    boxes.clear();
    opened.clear();
    c.prepare();
    answers.assign(c.answers.begin(), c.answers.end());
    convert(300, true);
    ASSERT_FALSE(boxes.empty()) << c.name;
    EXPECT_EQ(boxes.back(), c.lastBox) << c.name;
    EXPECT_TRUE(records("srendfej").empty()) << c.name;
    EXPECT_TRUE(records("srendtet").empty()) << c.name;
    EXPECT_TRUE(opened.empty()) << c.name;
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0) << c.name;
  }
}

TEST_F(SlistsOfferOrder, MoreItemsThanTheItemNumberCountsMakeNothing) {
  std::vector<Fields> many;
  for (int i = 3; i <= 100; ++i) many.push_back(item(300, i % 90 + 1, "A9", 1, 1));
  seedTable("srendtta", many);  // 100 live items: one more than two digits count
  convert(300, true);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("(99)"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("100"), std::string::npos) << boxes[0];
  EXPECT_TRUE(records("srendfej").empty());
  EXPECT_TRUE(records("srendtet").empty());
  EXPECT_TRUE(opened.empty());
}

TEST_F(SlistsOfferOrder, AnOrderBecomesAnOfferAndAnEarlierOneIsNamed) {
  convert(300, true);
  const double order = records("srendfej")[0][1].numberOr(0);
  // The order back into an offer: the offer tables, the offer's form.
  boxes.clear();
  convert(static_cast<int>(order), false);
  // The offer it came from has the same supplier and items: named.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Ugyanettől a szállítótól ugyanezekkel a tételekkel már van ajánlat: 300 !|Az ajánlat készítés indítható ?");
  ASSERT_EQ(records("srendfja").size(), 2u);
  const double offer = records("srendfja")[1][1].numberOr(0);
  EXPECT_NE(offer, 300);
  EXPECT_EQ(items("srendtta").size(), 4u);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1][0].numberOr(0), offer);
  EXPECT_TRUE(opened[1][2].logicalOr(false));
  // The offer again: the order made from it is named in the question; "Nem" makes nothing.
  boxes.clear();
  answers = {"N"};
  convert(300, true);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(rt::fixedText(order, 0)), std::string::npos) << boxes[0];
  EXPECT_TRUE(boxes[0].ends_with("|A rendelés készítés indítható ?")) << boxes[0];
  EXPECT_EQ(records("srendfej").size(), 1u);
}

TEST_F(SlistsOfferOrder, AKillBeforeAnyWriteLeavesTheOrderWholeOrAbsent) {
  for (const auto& [step, n] : std::vector<std::pair<std::string, int>>{{"line", 1}, {"line", 2}, {"header", 0}}) {
    fresh();
    EXPECT_EQ(station([&] {
      convert(300, true);
    }, step, n), 3) << step << n;
    // Nothing visible yet: no header before its items.
    EXPECT_TRUE(records("srendfej").empty()) << step << n;
    // The next run finishes it first, and then asks about a new one.
    answers = {"N"};
    convert(300, true);
    const auto heads = records("srendfej");
    ASSERT_EQ(heads.size(), 1u) << step << n;
    const std::string num = rt::fixedText(heads[0][1].numberOr(0), 0);
    EXPECT_EQ(items("srendtet"), (std::vector<std::string>{num + "/1 A1 10.00 2.50 w11", num + "/2 A3 30.00 4.00 w13"})) << step << n;
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  }
}

TEST_F(SlistsOfferOrder, TwoStationsDrawTwoNumbersAndTheNextIsToldOfBoth) {
  // The first station waits at its first item, its number drawn; the second converts meanwhile
  // and waits for the first's save of the order table.
  Paused first = pausedStation([&] { convert(300, true); }, "line", 1);
  ASSERT_GT(first.pid, 0);
  const pid_t second = ::fork();
  if (second == 0) {
    convert(300, true);
    ::_exit(0);
  }
  ::usleep(100 * 1000);
  EXPECT_EQ(resume(first), 0);
  int status = 0;
  ::waitpid(second, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const auto heads = records("srendfej");
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_NE(heads[0][1].numberOr(0), heads[1][1].numberOr(0));
  EXPECT_EQ(items("srendtet").size(), 4u);
  // A third conversion names both orders.
  answers = {"N"};
  convert(300, true);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(rt::fixedText(heads[0][1].numberOr(0), 0) + ", " + rt::fixedText(heads[1][1].numberOr(0), 0)),
            std::string::npos)
      << boxes[0];
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(SlistsOfferOrder, TheBrowseOffersF7ForTheOtherKind) {
  struct Seen {
    std::string help;
    Value columns, enter, f7;
  };
  std::vector<Seen> seen;
  NamedStandIn browse("KODBROWSE", [&](rt::Args a) {
    seen.push_back({a[3].asArray()->at(2).stringOr(""), a[4], a[12], lookup::common::keyOf(lookup::common::F7)});
    // F7 and Enter on the last row: asked, answered no; the form in the list's mode.
    table::WorkArea* w = table::workAreas().currentArea();
    w->goBottom();
    if (!w->eof()) {
      answers = {"N"};
      rt::evalBlock(seen.back().f7);
      rt::evalBlock(seen.back().enter);
    }
    return Value();
  });
  so::SRENDFLST1(Value(), Value(true));
  so::SRENDFLST1(Value(2), Value(false));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].help, WMG("K") + "," + LMG(3) + ",F7:Rendelés");
  EXPECT_EQ(seen[1].help, WMG("K") + "," + LMG(1) + ",F7:Ajánlat");
  EXPECT_EQ(boxes[0], "A rendelés készítés indítható ?");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0][0].numberOr(0), 300);
  EXPECT_EQ(opened[0][1].numberOr(0), 4);
  EXPECT_TRUE(opened[0][2].logicalOr(false));
  EXPECT_EQ(seen[0].columns.asArray()->size(), 11u);
  EXPECT_EQ(seen[0].columns.asArray()->at(1).numberOr(0), 2);
  EXPECT_TRUE(records("srendfej").empty());
  // The hot keys come back when the browse ends.
  EXPECT_TRUE(lookup::common::keyOf(lookup::common::F7).isNil());
}

}  // namespace
}  // namespace vab::testing
