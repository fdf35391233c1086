// The order and offer header form: the standard entries and their layout, the provisional
// number and its year, the look-up refusals, the save with the item entry, the stored total,
// the follow-up and print questions, and the deletion with every record locked first.
#include <gtest/gtest.h>

#include <fstream>

#include "db/counters/counters.h"
#include "other_workstation.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "docstore/write_unit.h"
#include "sales/orders/order_state.h"
#include "sales/orders/header/order_header_fixture.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using rt::Value;

std::vector<int> fieldNumbers(const Value& fields) {
  std::vector<int> out;
  for (const Value& s : fields.asArray()->items) out.push_back(static_cast<int>(s.asArray()->at(1).numberOr(0)));
  return out;
}

class OrderHeader : public OrderHeaderTest {
 protected:
  void seedOrder(const char* desc, double number, bool deleted = false, int customer = 1) {
    seedTable(desc, std::vector<Row>{{{"RRENDSZAM", Value::number(number)}, {"RRENDDAT", Value(rt::clock::today())}, {"RVEVOKOD", Value(customer)},
                                      {"RTELEPKOD", Value(1)}}},
              deleted);
  }
  void seedItems(const char* desc, double number, int count) {
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i)
      rows.push_back({{"RTRENDSZAM", Value::number(number)}, {"RTTETSZ", Value(i)}, {"RTCIKKSZAM", Value("123")}, {"RTMENNY", Value(1)}});
    seedTable(desc, rows);
  }
  // The record of a stored header, for another station to lock.
  uint32_t recordOf(const char* desc, double number) {
    const auto all = stored(desc);
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].number.numberOr(-1) == number) return static_cast<uint32_t>(i + 1);
    return 0;
  }
};

TEST_F(OrderHeader, ANewFormShowsTheStandardEntriesAndTheProvisionalNumberOnTheFirstRow) {
  struct Case {
    bool offer;
    std::vector<int> entries;
  } cases[] = {
      // An offer takes no offer number: the twelve standard entries and the number.
      {true, {1, 6, 3, 4, 5, 8, 7, 9, 10, 11, 12, 13, 2}},
      // The order table has the offer-number field: it comes third, after the customer.
      {false, {1, 6, 19, 3, 4, 5, 8, 7, 9, 10, 11, 12, 13, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offer ? "offer" : "order");
    EXPECT_FALSE(form(1, Value(0), c.offer));  // left with Esc
    EXPECT_EQ(fieldNumbers(fields), c.entries);
    const auto n = static_cast<int>(c.entries.size());
    ASSERT_EQ(positions.asArray()->size(), c.entries.size());
    // The number: shown only, at column 50 of the first row.
    EXPECT_TRUE(fields.asArray()->at(n).asArray()->at(7).logicalOr(false));
    const Value last = positions.asArray()->at(n);
    ASSERT_TRUE(last.isArray());
    EXPECT_EQ(last.asArray()->at(1).numberOr(0), 2 - n);
    EXPECT_EQ(last.asArray()->at(2).numberOr(0), 50);
    EXPECT_EQ(sales::orders::orderFormState().sFejPlusSor.numberOr(0), n - 2);
    EXPECT_EQ(aGet.asArray()->at(2).numberOr(0), 2025100001.0);
    EXPECT_EQ(rt::rtrim(aGet.asArray()->at(10).stringOr("")), "Telephelyünk");
    EXPECT_TRUE(sales::orders::orderFormState().sTetelek.isNil());
  }
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(stored("rendfej").empty());
}

TEST_F(OrderHeader, NumbersAreDrawnAtSaveOnlyFromEachTablesOwnCounter) {
  // Esc reserves nothing: the next form shows the same number.
  EXPECT_FALSE(form(1));
  EXPECT_FALSE(form(1));
  ASSERT_EQ(shownNumbers.size(), 2u);
  EXPECT_EQ(shownNumbers[0].numberOr(0), 2025100001.0);
  EXPECT_EQ(shownNumbers[1].numberOr(0), 2025100001.0);
  clerk = [] { return 3; };
  answers = {"N"};
  EXPECT_TRUE(form(1));
  answers = {"N"};
  EXPECT_TRUE(form(1, Value(0), true));  // an offer the same day
  answers = {"N"};
  EXPECT_TRUE(form(1));
  const auto orders = stored("rendfej"), offers = stored("rendfeja");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].number.numberOr(0), 2025100001.0);
  EXPECT_EQ(orders[1].number.numberOr(0), 2025100002.0);
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].number.numberOr(0), 2025100001.0);
  // The item entry runs for the saved number in the same mode.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].first.numberOr(0), 2025100001.0);
  EXPECT_EQ(items[1].second.numberOr(0), 1);
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
}

TEST_F(OrderHeader, ACounterAtTheEndOfItsSitesRangeRefusesAndAppendsNothing) {
  // The year's counter stands on 99,998: 99,999 is the site's last number, the next would be
  // the next site's first.
  ASSERT_EQ(UJSORSZ(Value("rendfej"), Value(99998), Value(rt::clock::today()), Value(true)).numberOr(0), 1);
  clerk = [] { return 3; };
  answers = {"N"};
  EXPECT_TRUE(form(1));
  ASSERT_EQ(stored("rendfej").size(), 1u);
  EXPECT_EQ(stored("rendfej")[0].number.numberOr(0), 2025199999.0);
  boxes.clear();
  EXPECT_FALSE(form(1));
  EXPECT_EQ(stored("rendfej").size(), 1u) << "nothing appended";
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("bizonylatszámai elfogytak (99999)"), std::string::npos) << boxes[0];
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(OrderHeader, TheDateAndTheDeadlineGiveTheNumbersYear) {
  struct Case {
    int y, m, d;       // today
    int field;         // the date typed
    rt::Date value;
    bool passes;
    double number;     // the provisional number afterwards
  } cases[] = {
      {2025, 3, 10, 3, rt::Date::fromYmd(2025, 3, 11), false, 2025100001},  // tomorrow: stuck
      {2025, 3, 10, 3, rt::Date::fromYmd(2025, 3, 10), true, 2025100001},
      {2025, 12, 30, 8, rt::Date::fromYmd(2026, 1, 5), true, 2026100001},   // the deadline's year numbers it
      {2025, 12, 30, 8, rt::Date::fromYmd(2024, 12, 31), false, 2025100001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dtos());
    rt::clock::setFixedLocal(c.y, c.m, c.d, 10);
    bool passed = !c.passes;
    clerk = [&] {
      passed = type(c.field, Value(c.value));
      return 27;
    };
    form(1);
    EXPECT_EQ(passed, c.passes);
    EXPECT_EQ(aGet.asArray()->at(2).numberOr(0), c.number);
  }
  // Saved on 30 December with a deadline of 5 January: the new year's number.
  clerk = [this] {
    type(8, Value(rt::Date::fromYmd(2026, 1, 5)));
    return 3;
  };
  answers = {"N"};
  EXPECT_TRUE(form(1));
  const auto orders = stored("rendfej");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].number.numberOr(0), 2026100001.0);
}

TEST_F(OrderHeader, AStoredDocumentIsLookedUpAndADeletedOneIsRefused) {
  seedOrder("rendfej", 2025100005);
  seedOrder("rendfej", 2025100007, true);
  struct Case {
    double number;
    int mode;
    bool result;
    bool formShown;
  } cases[] = {{2025100007, 2, false, false}, {2025100007, 4, false, false}, {2025100099, 3, false, false},
               {2025100005, 4, true, true},   {2025100005, 2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " mode " + std::to_string(c.mode));
    boxes.clear();
    forms = 0;
    const int area = table::workAreas().current();
    EXPECT_EQ(form(c.mode, Value::number(c.number)), c.result);
    EXPECT_EQ(forms, c.formShown ? 1 : 0);
    if (!c.formShown) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], "Nemlétező azonosító");
    } else {
      EXPECT_EQ(aGet.asArray()->at(2).numberOr(0), c.number);
    }
    EXPECT_EQ(table::workAreas().current(), area);
  }
}

TEST_F(OrderHeader, ARecordLockedElsewhereIsViewedButNotChanged) {
  seedOrder("rendfej", 2025100005);
  const uint32_t rec = recordOf("rendfej", 2025100005);
  table::workAreas().closeAll();
  OtherWorkstation other(data_ / "RENDFEJ.DBF", OtherWorkstation::Holds::Record, rec);
  ASSERT_TRUE(other.took());
  EXPECT_TRUE(form(4, Value::number(2025100005)));
  EXPECT_EQ(forms, 1);
  EXPECT_EQ(items.size(), 1u);  // the item entry shows the items
  forms = 0;
  answers = {"N"};
  EXPECT_FALSE(form(2, Value::number(2025100005)));
  EXPECT_EQ(forms, 0);
}

TEST_F(OrderHeader, ASavedOrderStoresItsTotalAndOffersThePrintUnlessTheMarkerFileSaysNo) {
  clerk = [] { return 3; };
  itemEntry = [](const Value&, int) {
    rt::assignVar("nOsszErtek", Value::number(3175, 1));
    return Value(1);
  };
  answers = {"I"};
  EXPECT_TRUE(form(1));
  auto orders = stored("rendfej", {"ROSSZERTEK"});
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].field("ROSSZERTEK").numberOr(0), 3175);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Nyomtatás indítható ?");
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].numberOr(0), 2025100001.0);
  // The header is given back: another station may lock it now.
  OtherWorkstation other(data_ / "RENDFEJ.DBF", OtherWorkstation::Holds::Record, 1);
  EXPECT_TRUE(other.took());
  other.release();

  std::ofstream(data_ / "RVNEMPRN.TXT") << "";
  boxes.clear();
  letters.clear();
  EXPECT_TRUE(form(1));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(letters.empty());
  EXPECT_EQ(stored("rendfej").size(), 2u);
}

TEST_F(OrderHeader, OnlyAChangedOrderAsksTheFollowUpQuestions) {
  rt::publics::set("FelhNev", "LUSA Kft.");
  std::ofstream(data_ / "RVNEMPRN.TXT") << "";
  seedOrder("rendfej", 2025100005);
  seedOrder("rendfeja", 2025100005);
  clerk = [] { return 3; };
  struct Case {
    bool offer;
    size_t questions;
    double status;
  } cases[] = {{true, 0, 0}, {false, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offer ? "offer" : "order");
    boxes.clear();
    answers = {"I"};
    EXPECT_TRUE(form(2, Value::number(2025100005), c.offer));
    ASSERT_EQ(boxes.size(), c.questions);
    if (c.questions) {
      EXPECT_EQ(boxes[0], "A rendelés kiszállításra|való előkészítése kész ?");
    }
    EXPECT_EQ(stored(c.offer ? "rendfeja" : "rendfej", {"RKESZ"})[0].field("RKESZ").numberOr(-1), c.status);
  }
}

TEST_F(OrderHeader, ADeletionLocksEveryRecordFirstAndDeletesAllOrNothing) {
  seedOrder("rendfej", 2025100005);
  seedItems("rendtet", 2025100005, 3);
  seedItems("rendtet", 2025100006, 1);
  struct Case {
    const char* name;
    int confirm;        // the item entry's answer
    uint32_t heldItem;  // an item record another station holds (0: none)
    bool result;
    bool deleted;
    const char* box;
  } cases[] = {{"not confirmed", 0, 0, false, false, nullptr},
               {"an item held elsewhere", 1, 2, false, false, "Lefogott adatrekord, nem törölhető !"},
               {"confirmed", 1, 0, true, true, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    itemEntry = [&](const Value&, int) { return Value(c.confirm); };
    boxes.clear();
    rt::publics::set("lTorolt", false);
    table::workAreas().closeAll();
    std::unique_ptr<OtherWorkstation> other;
    if (c.heldItem) {
      other = std::make_unique<OtherWorkstation>(data_ / "RENDTET.DBF", OtherWorkstation::Holds::Record, c.heldItem);
      ASSERT_TRUE(other->took());
    }
    EXPECT_EQ(form(3, Value::number(2025100005)), c.result);
    other.reset();
    EXPECT_EQ(items.back().second.numberOr(0), 3);
    const auto head = stored("rendfej");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0].deleted, c.deleted);
    const auto lines = stored("rendtet");
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines) EXPECT_EQ(l.deleted, c.deleted && l.number.numberOr(0) == 2025100005.0);
    if (c.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], c.box);
    }
    EXPECT_EQ(rt::publics::get("lTorolt").logicalOr(false), c.deleted);
  }
  EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
}

TEST_F(OrderHeader, ARefusedAppendGivesTheNumberBack) {
  // Another handle holds the header table's file lock when the header would be appended; the
  // clerk gives the append up.
  int other = 0;
  docstore::write_unit_detail::setWriteHook([&](const std::string& step, int) {
    if (step != "header") return;
    table::OpenSpec s;
    s.file = (data_ / "RENDFEJ.DBF").string();
    s.alias = "OTHER";
    const int here = table::workAreas().current();
    other = table::workAreas().use(s);
    ASSERT_NE(other, 0);
    ASSERT_TRUE(table::workAreas().area(other)->file().lockFile());
    table::workAreas().select(here);
  });
  clerk = [] { return 3; };
  rt::registerFunction("MESSAGEBOX", [&](rt::Args) {
    if (other) table::workAreas().area(other)->file().unlockAll();
    return Value("N");
  });
  EXPECT_FALSE(form(1));
  docstore::write_unit_detail::setWriteHook({});
  if (other) table::workAreas().close(other);
  EXPECT_TRUE(stored("rendfej").empty());
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  clerk = {};
  form(1);
  EXPECT_EQ(shownNumbers.back().numberOr(0), 2025100001.0);
}

TEST_F(OrderHeader, AChangeIsWrittenAndTheCallersItemBrowseAndKeysComeBack) {
  seedOrder("rendfej", 2025100005);
  seedItems("rendtet", 2025100005, 3);
  std::ofstream(data_ / "RVNEMPRN.TXT") << "";
  // The caller: an item browse on the order's first item, with a hot key of its own.
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
  table::WorkArea* items0 = table::workAreas().currentArea();
  items0->goTo(1);
  const int callerArea = table::workAreas().current();
  const Value own = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||NIL}"));
  rt::callFunction("SETKEY_R", {Value(-2), own});
  // The key is the task's: it goes again however the test ends.
  struct KeyBack {
    ~KeyBack() { lookup::common::setKey(-2, Value()); }
  } keyBack;
  clerk = [this] {
    type(5, Value(rt::padr("REF-7", 20)));
    return 3;
  };
  itemEntry = [](const Value&, int) {
    rt::assignVar("nTBRecMove", Value(3));
    return Value(1);
  };
  EXPECT_TRUE(form(2, Value::number(2025100005)));
  EXPECT_EQ(table::workAreas().current(), callerArea);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 3u);
  const Value key = rt::callFunction("SETKEY_R", {Value(-2)});
  ASSERT_TRUE(key.isBlock());
  EXPECT_EQ(key.asBlock().get(), own.asBlock().get());
  EXPECT_EQ(rt::rtrim(stored("rendfej", {"RVRENDSZAM"})[0].field("RVRENDSZAM").stringOr("")), "REF-7");
  // The header's lock is given back.
  OtherWorkstation other(data_ / "RENDFEJ.DBF", OtherWorkstation::Holds::Record, 1);
  EXPECT_TRUE(other.took());
}

TEST_F(OrderHeader, ThePdfCopyOfOneInstallationHasThePdfSettingForItselfOnly) {
  rt::registerFunction("LKAKUNEZI", [](rt::Args) { return Value(true); });
  rt::publics::set("SMPdf", false);
  std::vector<bool> pdf;
  rt::registerFunction("LEVELP", [&](rt::Args) {
    pdf.push_back(util::varValue("SMPdf").logicalOr(false));
    return Value();
  });
  clerk = [] { return 3; };
  answers = {"I"};
  EXPECT_TRUE(form(1));
  EXPECT_EQ(pdf, (std::vector<bool>{false, true}));
  EXPECT_FALSE(util::varValue("SMPdf").logicalOr(true));
}

TEST_F(OrderHeader, ANumberAnotherHeaderAlreadyHoldsIsNeverWrittenTwice) {
  // Headers the counter does not know of (another site sharing the site digit, a counter set
  // back), one of them deleted: the save passes over both.
  seedOrder("rendfej", 2025100001);
  seedOrder("rendfej", 2025100002, true);
  std::ofstream(data_ / "RVNEMPRN.TXT") << "";
  clerk = [] { return 3; };
  EXPECT_TRUE(form(1));
  const auto orders = stored("rendfej");
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_EQ(orders[2].number.numberOr(0), 2025100003.0);
  EXPECT_EQ(items.back().first.numberOr(0), 2025100003.0);
}

}  // namespace
}  // namespace vab::testing
