// The supplier order header form on one station: the entries it builds, the numbers it shows
// and draws, what it stores, looks up, refuses and deletes, and the print it offers.
#include <gtest/gtest.h>

#include <optional>

#include "other_workstation.h"
#include "platform/rt/memvar.h"
#include "purchase/shead/supplier_header_fixture.h"
#include "purchase/supplier_orders/supplier_state.h"

namespace vab::testing {
namespace {

using rt::Value;
using purchase::supplier_orders::SRENDFEJFELV;

class SheadForm : public SheadHeaderTest {};

TEST_F(SheadForm, TheEntriesFollowTheTableTheModeAndTheInstallation) {
  struct Case {
    const char* firm;
    int mode;
    std::vector<int> entries;  // field numbers in form order; SVIDAT (13) is in the base table
  } cases[] = {
      {"Demo Kft.", 1, {1, 6, 3, 4, 7, 8, 9, 10, 11, 13, 2}},
      {"RIFOPEZ Kft.", 1, {1, 6, 3, 4, 7, 11, 13, 2}},          // no payment, parity, delivery mode
      {"FOFA Zrt.", 1, {1, 6, 3, 4, 7, 8, 10, 11, 13, 2}},     // no parity
      {"ZOKAVI Kft.", 1, {1, 6, 3, 4, 7, 8, 9, 10, 11, 13, 2}},
      {"ZOKAVI Kft.", 2, {1, 6, 3, 4, 7, 8, 9, 10, 11, 13, 12, 2}},  // the status only when modifying
      {"Demo Kft.", 2, {1, 6, 3, 4, 7, 8, 9, 10, 11, 13, 2}},
  };
  seedOrder("srendfej", 2025100004);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + " mode " + std::to_string(c.mode));
    rt::publics::set("FelhNev", Value(c.firm));
    sales::variants_detail::reset();
    form(c.mode, c.mode == 1 ? Value(0) : Value::number(2025100004));
    EXPECT_EQ(entryFields(), c.entries);
    // The number last, shown only, moved up beside the first entries at column 53.
    const auto& last = fields.asArray()->items.back().asArray()->items;
    ASSERT_GE(last.size(), 7u);
    EXPECT_TRUE(last[6].logicalOr(false));
    const int n = static_cast<int>(c.entries.size());
    const auto& pos = positions.asArray()->items;
    ASSERT_EQ(pos.size(), c.entries.size());
    for (size_t i = 0; i + 1 < pos.size(); ++i) EXPECT_TRUE(pos[i].isNil());
    EXPECT_EQ(pos.back().asArray()->at(1).numberOr(0), 2 - n);
    EXPECT_EQ(pos.back().asArray()->at(2).numberOr(0), 53);
    EXPECT_EQ(purchase::supplier_orders::supplierFormState().nFejSorKorr, n - 2);
  }
}

TEST_F(SheadForm, OptionalFieldsFollowInTheirOwnOrderWhereverTheTableHasThem) {
  closeDataDir();
  start({{"SFELADO", 'N', 4, 0}, {"SBMEGJ", 'C', 30, 0}, {"SUGYNOK", 'N', 4, 0}, {"SDEVIZA", 'C', 3, 0}, {"SAZONOSIT", 'C', 10, 0}});
  rt::publics::set("FelhNev", Value("DEGANUZ Kft."));
  sales::variants_detail::reset();
  form(1);
  // SAZONOSIT 18, SVIDAT 13, SDEVIZA 17, SUGYNOK 16, SBMEGJ 15, SFELADO 14, then the number.
  EXPECT_EQ(entryFields(), (std::vector<int>{1, 6, 3, 4, 7, 8, 9, 10, 11, 18, 13, 17, 16, 15, 14, 2}));
  rt::publics::set("FelhNev", Value("Demo Kft."));
  sales::variants_detail::reset();
  form(1);
  EXPECT_EQ(entryFields(), (std::vector<int>{1, 6, 3, 4, 7, 8, 9, 10, 11, 18, 13, 17, 16, 14, 2}));  // SBMEGJ only there
}

TEST_F(SheadForm, TheWindowMovesDownOnlyOnADesktopHigherThan768) {
  rt::registerFunction("DEF_FONTHEIGHT", [](rt::Args) { return Value(16); });
  for (const auto& [desktop, row] : std::vector<std::pair<int, int>>{{768, 0}, {700, 0}, {1024, 4}}) {
    SCOPED_TRACE(desktop);
    rt::registerFunction("APPDESKTOPY", [d = desktop](rt::Args) { return Value(d); });
    form(1);
    EXPECT_EQ(window.asArray()->at(1).numberOr(-1), row);
  }
}

TEST_F(SheadForm, EscInANewFormLeavesNoRecordAndNoCounterStepAndEndsTheRun) {
  EXPECT_FALSE(form(1));
  EXPECT_FALSE(form(1));
  ASSERT_EQ(shownNumbers.size(), 2u);
  EXPECT_EQ(shownNumbers[0].numberOr(0), 2025100001.0);
  EXPECT_EQ(shownNumbers[1].numberOr(0), 2025100001.0);
  EXPECT_TRUE(liveNumbers().empty());
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(boxes.empty());  // nothing asked, no print offered

  // New orders one after the other until a form is left: two stored, the third form ends it.
  forms = 0;
  int k = 0;
  clerk = [&] {
    rt::Value(aGet).asArray()->items[6] = Value(rt::clock::today());
    return ++k <= 2 ? 3 : 27;
  };
  SRENDFEJFELV(Value());
  EXPECT_EQ(forms, 3);
  EXPECT_EQ(liveNumbers(), (std::vector<double>{2025100001, 2025100002}));
  EXPECT_TRUE(liveNumbers("srendfja").empty());
}

TEST_F(SheadForm, TheDatesAreCheckedAndTheDeadlinesYearPicksTheCounter) {
  struct Case {
    int mode;
    int field;
    rt::Date value;
    bool passes;
    double shown;  // the number in the form afterwards
  } cases[] = {
      {1, 3, rt::Date::fromYmd(2025, 3, 11), false, 2025100001},  // ordered tomorrow
      {1, 3, rt::Date::fromYmd(2025, 3, 10), true, 2025100001},
      {1, 7, rt::Date::fromYmd(2025, 3, 9), false, 2025100001},   // a past deadline in a new order
      {1, 7, rt::Date(), false, 2025100001},
      {1, 7, rt::Date::fromYmd(2026, 1, 5), true, 2026100001},    // next year's counter
      {2, 7, rt::Date::fromYmd(2025, 3, 9), true, 2025100004},    // a stored order keeps its deadline
      {2, 3, rt::Date::fromYmd(2025, 3, 11), false, 2025100004},
  };
  seedOrder("srendfej", 2025100004);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.field) + " " + c.value.dtos());
    bool passed = !c.passes;
    clerk = [&] {
      passed = type(c.field, Value(c.value));
      return 27;
    };
    form(c.mode, c.mode == 1 ? Value(0) : Value::number(2025100004));
    EXPECT_EQ(passed, c.passes);
    EXPECT_EQ(aGet.asArray()->at(2).numberOr(0), c.shown);
  }
  // Stored with a deadline in the next year: that year's number, the item maintenance on it.
  clerk = [this] {
    type(7, Value(rt::Date::fromYmd(2026, 1, 5)));
    return 3;
  };
  EXPECT_TRUE(form(1));
  EXPECT_EQ(liveNumbers(), (std::vector<double>{2025100004, 2026100001}));
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back(), (std::vector<double>{2026100001, 1, 1, 0}));
}

TEST_F(SheadForm, CodeEntriesAskTheirTablesAndRefuseWhatTheCheckRefuses) {
  // The code check answers for the table it is asked about: only code 1 exists there.
  std::vector<std::string> asked;
  rt::registerFunction("KODELL", [&](rt::Args a) {
    const std::string alias = rt::lower(TableDesc(a[1]).alias());
    asked.push_back(alias + (a[3].logicalOr(true) ? " empty" : " required"));
    const size_t slot = alias == "tphely" ? 1 : alias == "fizmod" ? 8 : alias == "szallmod" ? 10 : 6;
    const Value v = aGet.asArray()->at(slot);
    return Value(v.numberOr(0) == 1 || rt::alltrim(v.stringOr("")) == "1");
  });
  struct Case {
    int field;
    Value value;
    bool passes;
    const char* asks;
  } cases[] = {
      {1, Value(1), true, "tphely required"},   {1, Value(9), false, "tphely required"},  {1, Value(0), false, "tphely required"},
      {8, Value("1"), true, "fizmod required"}, {8, Value("X"), false, "fizmod required"},
      {10, Value(1), true, "szallmod required"}, {10, Value(5), false, "szallmod required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.field));
    asked.clear();
    bool passed = !c.passes;
    clerk = [&] {
      passed = type(c.field, c.value);
      return 27;
    };
    form(1);
    EXPECT_EQ(passed, c.passes);
    EXPECT_EQ(asked, std::vector<std::string>{c.asks});
  }
}

TEST_F(SheadForm, AStoredHeaderOpensItsItemsAndOffersTheLetterInItsOwnWords) {
  struct Case {
    bool offer;
    const char* answer;
    const char* question;
    bool printed;
  } cases[] = {
      {false, "I", "A megrendelést kinyomtatja ?", true},
      {true, "I", "Az ajánlatkérést kinyomtatja ?", true},
      {false, "N", "A megrendelést kinyomtatja ?", false},
  };
  double expected = 2025100001;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question + std::string(" ") + c.answer);
    boxes.clear();
    letters.clear();
    items.clear();
    clerk = [this] {
      type(7, Value(rt::Date::fromYmd(2025, 4, 1)));
      type(4, Value("Nagy Béla"));
      return 3;
    };
    answers = {c.answer};
    EXPECT_TRUE(form(1, Value(0), c.offer));
    const double number = c.offer ? 2025100001 : expected++;
    EXPECT_EQ(formTitle, c.offer ? "Ajánlatfej adatok felvitele" : "Szállítói rendelésfej adatok felvitele");
    EXPECT_EQ(items, (std::vector<std::vector<double>>{{number, 1, 1, c.offer ? 1.0 : 0.0}}));
    EXPECT_EQ(boxes, std::vector<std::string>{c.question});
    if (c.printed) EXPECT_EQ(letters, (std::vector<std::vector<double>>{{number, 1, c.offer ? 1.0 : 0.0}}));
    else EXPECT_TRUE(letters.empty());
    const auto all = stored(c.offer ? "srendfja" : "srendfej", {"SUGYINT", "SSZALLDAT", "STELEPKOD", "SRENDDAT"});
    ASSERT_FALSE(all.empty());
    const auto& h = all.back();
    EXPECT_EQ(h.number.numberOr(0), number);
    EXPECT_EQ(rt::rtrim(h.values.at("SUGYINT").stringOr("")), "Nagy Béla");
    EXPECT_EQ(h.values.at("SSZALLDAT").asDate(), rt::Date::fromYmd(2025, 4, 1));
    EXPECT_EQ(h.values.at("SRENDDAT").asDate(), rt::clock::today());
  }
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(SheadForm, AFailedAppendCostsNoNumberAndOffersNoPrint) {
  // While the clerk types, another station takes the header table; the clerk gives up the wait.
  std::optional<OtherWorkstation> other;
  clerk = [&] {
    type(7, Value(rt::clock::today()));
    other.emplace(data_ / "SRENDFEJ.DBF", OtherWorkstation::Holds::File);
    return other->took() ? 3 : 27;
  };
  answers = {"N", "N", "N", "N"};
  EXPECT_FALSE(form(1));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "A rendelés nem került mentésre !");
  for (const auto& b : boxes) EXPECT_EQ(b.find("kinyomtatja"), std::string::npos) << b;
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(letters.empty());
  ASSERT_TRUE(other && other->took());
  other.reset();
  EXPECT_TRUE(liveNumbers().empty());
  clerk = [] { return 3; };
  // The counter did not move: the next order gets the number first shown.
  answers = {"N"};
  EXPECT_TRUE(form(1));
  EXPECT_EQ(liveNumbers(), std::vector<double>{2025100001});
}

TEST_F(SheadForm, AStoredHeaderIsLookedUpAndAMissingOrDeletedOneIsRefused) {
  seedOrder("srendfej", 2025100005);
  seedOrder("srendfej", 2025100007, 7, true);
  seedOrder("srendfja", 2025100009);
  struct Case {
    double number;
    int mode;
    bool offer;
    bool result;
    bool shown;  // the form opened
  } cases[] = {{2025100007, 2, false, false, false}, {2025100007, 4, false, false, false}, {2025100099, 3, false, false, false},
               {2025100009, 4, false, false, false}, {2025100005, 4, true, false, false},  {2025100005, 4, false, true, true},
               {2025100009, 4, true, true, true},    {2025100005, 2, false, false, true}};  // modify left with Esc
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " mode " + std::to_string(c.mode));
    boxes.clear();
    titles.clear();
    forms = 0;
    items.clear();
    EXPECT_EQ(form(c.mode, Value::number(c.number), c.offer), c.result);
    const bool found = c.shown;
    EXPECT_EQ(forms, found ? 1 : 0);
    if (!found) {
      EXPECT_EQ(boxes, std::vector<std::string>{"Nemlétező azonosító"});
      EXPECT_EQ(titles, std::vector<std::string>{"Hibaüzenet !"});
      EXPECT_TRUE(items.empty());
    } else {
      EXPECT_EQ(aGet.asArray()->at(2).numberOr(0), c.number);
      EXPECT_EQ(items.size(), c.result ? 1u : 0u);  // items after a view, none after Esc in a change
    }
  }
}

TEST_F(SheadForm, AChangeIsWrittenOnlyWhenAcceptedAndNotWhileAnotherStationHoldsTheHeader) {
  seedOrder("srendfej", 2025100005);
  clerk = [this] {
    type(4, Value("Szabó Éva"));
    return 27;
  };
  EXPECT_FALSE(form(2, Value::number(2025100005)));
  EXPECT_EQ(rt::rtrim(stored("srendfej", {"SUGYINT"})[0].values["SUGYINT"].stringOr("")), "Kiss Anna");
  clerk = [this] {
    type(4, Value("Szabó Éva"));
    return 3;
  };
  answers = {"N"};
  EXPECT_TRUE(form(2, Value::number(2025100005)));
  EXPECT_EQ(rt::rtrim(stored("srendfej", {"SUGYINT"})[0].values["SUGYINT"].stringOr("")), "Szabó Éva");
  EXPECT_EQ(boxes, std::vector<std::string>{"A megrendelést kinyomtatja ?"});
  EXPECT_EQ(items.back(), (std::vector<double>{2025100005, 2, 1, 0}));

  OtherWorkstation other(data_ / "SRENDFEJ.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  forms = 0;
  answers = {"N", "N", "N"};
  EXPECT_FALSE(form(2, Value::number(2025100005)));
  EXPECT_FALSE(form(3, Value::number(2025100005)));
  EXPECT_EQ(forms, 0);
  EXPECT_TRUE(form(4, Value::number(2025100005)));  // viewed all the same
}

TEST_F(SheadForm, ADeletionTakesEveryItemFirstOrDeletesNothing) {
  struct Case {
    const char* name;
    int items;
    int confirm;        // the item maintenance's answer
    bool lockedItem;    // another station holds item 2
    bool hungarian;
    bool result;
    const char* message;
  } cases[] = {
      {"confirmed", 3, 1, false, true, true, nullptr},
      {"declined", 3, 0, false, true, false, nullptr},
      {"no items", 0, 0, false, true, false, nullptr},
      {"item held", 3, 1, true, true, false, "Lefogott adatrekord, nem törölhető !"},
      {"item held, German", 3, 1, true, false, false, "Besetzte Datenrecord !"},
  };
  double number = 2025100010;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    seedOrder("srendfej", number);
    seedItems("srendtet", number, c.items);
    seedItems("srendtet", number + 1000, 1);  // another order's item stays
    rt::publics::set("lHun", Value(c.hungarian));
    rt::publics::set("R_Nyelv", Value(c.hungarian ? 1 : 2));
    rt::publics::set("lTorolt", Value(false));
    boxes.clear();
    titles.clear();
    items.clear();
    itemMaintenance = [&](const Value&, int) { return Value(c.confirm); };
    std::unique_ptr<OtherWorkstation> other;
    if (c.lockedItem) {
      uint32_t rec = 0;
      const auto all = stored("srendtet");
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i].number.numberOr(0) == number && rec == 0) rec = static_cast<uint32_t>(i + 2);
      other = std::make_unique<OtherWorkstation>(data_ / "SRENDTET.DBF", OtherWorkstation::Holds::Record, rec);
      ASSERT_TRUE(other->took());
    }
    EXPECT_EQ(form(3, Value::number(number)), c.result);
    other.reset();
    EXPECT_EQ(items, (std::vector<std::vector<double>>{{number, 3, 1, 0}}));  // asked once, in delete mode
    int liveItems = 0, otherItems = 0;
    for (const auto& s : stored("srendtet")) {
      if (s.deleted) continue;
      if (s.number.numberOr(0) == number) ++liveItems;
      if (s.number.numberOr(0) == number + 1000) ++otherItems;
    }
    const auto heads = liveNumbers();
    const bool headerLeft = std::find(heads.begin(), heads.end(), number) != heads.end();
    EXPECT_EQ(headerLeft, !c.result);
    EXPECT_EQ(liveItems, c.result ? 0 : c.items);
    EXPECT_EQ(otherItems, 1);
    EXPECT_EQ(rt::publics::get("lTorolt").logicalOr(false), c.result);
    if (c.message) {
      EXPECT_EQ(boxes, std::vector<std::string>{c.message});
      EXPECT_EQ(titles.back(), c.hungarian ? "Hibaüzenet !" : "Fehlermeldung !");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
}

TEST_F(SheadForm, OpeningFromTheItemListLeavesTheListOnTheItemLastVisited) {
  seedOrder("srendfej", 2025100005);
  seedItems("srendtet", 2025100005, 3);
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendtet"), Value(false), Value(1)));
  table::WorkArea* list = table::workAreas().currentArea();
  list->goTo(1);
  itemMaintenance = [](const Value&, int) {
    rt::assignVar("nTBRecMove", Value(3));
    return Value(1);
  };
  EXPECT_TRUE(form(4, Value::number(2025100005)));
  EXPECT_EQ(table::workAreas().currentArea(), list);
  EXPECT_EQ(list->recNo(), 3u);
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

class SheadAddress : public SheadHeaderTest {
 protected:
  void SetUp() override {
    start({{"SSZIRSZAM", 'C', 4, 0}, {"SSZVAROS", 'C', 20, 0}, {"SSZUTCA", 'C', 30, 0}, {"SSZNEV", 'C', 30, 0}, {"SSZMEGJ", 'C', 10, 0}});
  }
};

TEST_F(SheadAddress, TheDeliveryAddressIsEditedOnF4AndStoredOnlyWhenItsWindowWasAccepted) {
  rt::registerFunction("BUSUT", [](rt::Args) { return Value(true); });
  sales::variants_detail::reset();
  // Outside the loop: the clerk's closure is still called by the last form below.
  bool bound = false;
  std::vector<double> addressFields;
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted);
    addressFields.clear();
    rt::registerFunction("RSZCIM", [&, accepted](rt::Args a) {
      for (const Value& s : a[3].asArray()->items) addressFields.push_back(s.asArray()->at(1).numberOr(0));
      aGet.asArray()->items[13] = Value("1111");
      aGet.asArray()->items[14] = Value("Budapest");
      return Value(accepted);
    });
    bound = false;
    clerk = [&] {
      const Value f4 = rt::callFunction("SETKEY_R", {Value(-3)});
      bound = f4.isBlock();
      if (bound) rt::evalBlock(f4);
      return 3;
    };
    answers = {"N"};
    ASSERT_TRUE(form(1));
    EXPECT_TRUE(bound);
    EXPECT_EQ(formHelp, ",F4:Szállítási cím");
    EXPECT_EQ(addressFields, (std::vector<double>{14, 15, 16, 17, 18}));
    EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-3)}).isNil());  // bound only while the form runs
    const auto h = stored("srendfej", {"SSZIRSZAM", "SSZVAROS"}).back();
    EXPECT_EQ(rt::rtrim(h.values.at("SSZVAROS").stringOr("")), accepted ? "Budapest" : "");
  }
  // Without the installation there is no F4 and no address entry.
  rt::registerFunction("BUSUT", [](rt::Args) { return Value(false); });
  sales::variants_detail::reset();
  form(1);
  EXPECT_EQ(formHelp, "");
}

}  // namespace
}  // namespace vab::testing
