// The incoming-supply header form: what refuses it before the form, the entries it builds per
// mode and table, a new supply on its work copy (PRIVATE to the entering task), the change,
// view, price-correction and delete roads, and the article turnover card's supply view.
#include <gtest/gtest.h>

#include "master/articles/turnover.h"
#include "other_workstation.h"
#include "platform/gui/testdriver.h"
#include "purchase/bhead/supply_header_fixture.h"
#include "util/callstack.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace ps = purchase::supplies;

class BheadForm : public SupplyHeaderTest {};

TEST_F(BheadForm, RefusalsComeBeforeTheFormInTheirOrder) {
  struct Case {
    const char* what;
    int mode;
    double number;
    const char* title;
    const char* text;
  } cases[] = {
      {"unknown number", 2, 99, "Hibaüzenet !", "Nemlétező számlaszám"},
      {"closed period", 2, 11, "", "Lezárt időszak !"},
      {"closed period, delete", 3, 11, "", "Lezárt időszak !"},
      {"printed", 2, 12, "NYOMTATOTT SZÁLLÍTÓ", "Már nem módosíthatja !"},
      {"deleted", 2, 13, "STORNIROZOTT SZÁLLÍTÓ", "Már nem módosíthatja !"},
      {"deleted, delete", 3, 13, "STORNIROZOTT SZÁLLÍTÓ", "Már nem módosíthatja !"},
      {"closed before printed and deleted", 2, 16, "", "Lezárt időszak !"},
      {"printed before deleted", 2, 17, "NYOMTATOTT SZÁLLÍTÓ", "Már nem módosíthatja !"},
  };
  seedTable("naplo", std::vector<Row>{{{"NKEZDNAP", Value(ymd(2025, 1, 1))}, {"NVEGNAP", Value(ymd(2025, 1, 31))}}});
  seedSupply(11, "SZ-11", ymd(2025, 1, 15));
  seedSupply(12, "SZ-12", ymd(2025, 3, 3), 10, 1);
  seedSupply(13, "SZ-13", ymd(2025, 3, 3), 10, 0, true);
  seedSupply(16, "SZ-16", ymd(2025, 1, 20), 10, 1, true);
  seedSupply(17, "SZ-17", ymd(2025, 3, 3), 10, 1, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    titles.clear();
    forms = 0;
    const int here = table::workAreas().current();
    bool& hidden = rt::currentTask().settings.deleted;
    hidden = true;
    EXPECT_FALSE(form(c.mode, Value::number(c.number)));
    EXPECT_EQ(forms, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], c.text);
    EXPECT_EQ(titles[0], c.title);
    EXPECT_EQ(table::workAreas().current(), here);
    EXPECT_TRUE(hidden) << "the deleted-records setting is put back";
  }
  // A printed supply may still be deleted: the form is shown.
  boxes.clear();
  form(3, Value::number(12));
  EXPECT_EQ(forms, 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BheadForm, ASecondNewEntryAnArchiveYearAndARecordHeldElsewhereAreRefused) {
  seedSupply(14);
  // A new entry while another thread has one open: the main thread counts as thread 1.
  {
    VAB_PROC("BSZKARB");
    bool second = true;
    auto t = gui::test::startThread([&] { second = form(1); });
    ASSERT_TRUE(gui::test::waitThreadEnd(*t));
    EXPECT_FALSE(second);
    EXPECT_EQ(boxes, std::vector<std::string>{"Az adott funkcióból csak egy példány lehet aktív !"});
    EXPECT_EQ(forms, 0);
  }
  // The header record locked by a second workstation: after the retries the clerk gives up.
  boxes.clear();
  {
    OtherWorkstation other(data_ / "BSZFEJ.DBF", OtherWorkstation::Holds::Record, 1);
    ASSERT_TRUE(other.took());
    answers = {"N", "N", "N"};
    EXPECT_FALSE(form(2, Value::number(14)));
    EXPECT_FALSE(boxes.empty());
    EXPECT_EQ(forms, 0);
  }
  // Viewing needs no lock.
  EXPECT_TRUE(form(4, Value::number(14)));
  // An archive year's data: "N" to the question refuses every mode below view.
  seedSupply(15);
  rt::callFunction("SETPATH", {Value::array({Value("A2024\\")})});
  forms = 0;
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    boxes.clear();
    answers = {"N"};
    EXPECT_FALSE(form(mode, Value::number(mode == 1 ? 0 : 15)));
    EXPECT_EQ(boxes, std::vector<std::string>{"Az archívált rendszerben dolgozik !|Folytatni kívánja ?"});
    EXPECT_EQ(forms, 0);
  }
  EXPECT_TRUE(workFiles().empty());
  rt::callFunction("SETPATH", {Value::array({})});
}

TEST_F(BheadForm, TheEntriesFollowTheModeTheTableAndThePrivilege) {
  struct Case {
    int mode;
    int level;
    std::vector<int> entries;
    bool siteShownOnly;
  } cases[] = {
      {1, 9, {1, 5, 3, 4, 14, 15, 6, 7, 8, 10, 2}, false},
      {2, 9, {1, 5, 3, 4, 14, 15, 6, 7, 8, 10, 2}, true},
      {4, 5, {1, 5, 3, 4, 14, 15, 6, 7, 8, 10, 2}, true},
      {4, 9, {1, 5, 3, 4, 14, 15, 6, 7, 8, 10, 12, 13, 2}, true},  // entry date and recorder for level 9
  };
  seedSupply(21);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.level));
    rt::publics::set("nIllKulcs", c.level);
    form(c.mode, Value::number(c.mode == 1 ? 0 : 21));
    EXPECT_EQ(entryFields(), c.entries);
    const auto& list = fields.asArray()->items;
    EXPECT_EQ(list.front().asArray()->at(7).isNil(), !c.siteShownOnly);
    EXPECT_TRUE(list.back().asArray()->at(7).logicalOr(false)) << "the number is shown only";
    // The number back on the first row at column 48; the recorder beside the entry date.
    const auto& pos = positions.asArray()->items;
    ASSERT_EQ(pos.size(), list.size());
    const int ownRows = c.level == 9 && c.mode == 4 ? 12 : 11;
    EXPECT_EQ(pos.back().asArray()->at(1).numberOr(0), 2 - ownRows);
    EXPECT_EQ(pos.back().asArray()->at(2).numberOr(0), 48);
    if (c.entries.size() == 13) {
      EXPECT_EQ(pos[11].asArray()->at(2).numberOr(0), 35);
    }
    EXPECT_EQ(ps::supplyEntryState().headerRows, ownRows - 2);
    EXPECT_EQ(formTitle, "Beszállító fejléc adatok");
  }
}

TEST_F(BheadForm, ATableWithoutOrderNumberOrEntryDateHasNeitherRow) {
  closeDataDir();
  makeDataDir("bhead-old");
  // An older header table: the first eleven fields only.
  table::createTable((data_ / "BSZFEJ.DBF").string(),
                     {{"BTELEPKOD", 'N', 3, 0}, {"BSZLSZAM", 'N', 10, 0}, {"BSZLAZON", 'C', 20, 0}, {"BSZLDAT", 'D', 8, 0},
                      {"BSZALLKOD", 'N', 4, 0}, {"BDEVIZA", 'C', 3, 0}, {"BDEVSZORZ", 'N', 9, 5}, {"BFIZHAT", 'D', 8, 0},
                      {"BFIZETETT", 'N', 14, 2}, {"BMEGJ", 'M', 10, 0}, {"BKESZ", 'N', 1, 0}});
  openDataDir();
  rt::clock::setFixedLocal(2025, 3, 10, 10);
  rt::publics::set("nTphKod", 1);
  rt::publics::set("nRogz", 7);
  rt::publics::set("nIllKulcs", 9);
  standIns();
  clerk = [this] {
    type(5, Value(10));
    return 3;
  };
  rt::registerFunction("KODELL", [](rt::Args) { return Value(true); });
  EXPECT_TRUE(form(1));
  EXPECT_EQ(entryFields(), (std::vector<int>{1, 5, 3, 4, 6, 7, 8, 10, 2}));
  EXPECT_EQ(ps::supplyEntryState().headerRows, 7);
}

TEST_F(BheadForm, ANewSupplyIsWrittenToTheTasksOwnWorkCopyAndTheItemEntryRunsOnIt) {
  rt::registerFunction("KODELL", [](rt::Args) { return Value(true); });
  rt::registerFunction("APPDESKTOPY", [](rt::Args) { return Value(1024); });
  rt::registerFunction("DEF_FONTHEIGHT", [](rt::Args) { return Value(16); });
  Value otherTaskSaw;
  std::map<std::string, Value> workRecord;
  std::vector<std::string> filesDuringItems;
  clerk = [this] {
    type(5, Value(10));
    type(3, Value("SZL-2025/7"));
    return 3;
  };
  itemEntry = [&](const Value&, int) {
    // Another window meanwhile reads the real header table.
    auto t = gui::test::startThread([&] { otherTaskSaw = util::varValue("bszfej"); });
    EXPECT_TRUE(gui::test::waitThreadEnd(*t));
    table::WorkArea* w = table::workAreas().currentArea();
    for (const char* n : {"BSZLSZAM", "BSZLAZON", "BSZLDAT", "BSZALLKOD", "BDEVIZA", "BROGZDAT", "BROGZKOD"}) workRecord[n] = w->fieldGet(n);
    filesDuringItems = workFiles();
    return Value(0);
  };
  EXPECT_TRUE(form(1));
  EXPECT_EQ(modes, std::vector<double>{1});
  EXPECT_EQ(window.asArray()->at(1).numberOr(-1), 4) << "1024 pixels high with 16-pixel cells: 4 rows down";
  ASSERT_EQ(itemCalls, (std::vector<std::pair<double, double>>{{2025100001, 1}}));
  EXPECT_EQ(TableDesc(itemSawHeader).file(), "BSZFEJA");
  EXPECT_EQ(TableDesc(descUsed).file(), "BSZFEJA");
  EXPECT_EQ(TableDesc(otherTaskSaw).file(), "BSZFEJ");
  EXPECT_EQ(TableDesc(rt::publics::get("bszfej")).file(), "BSZFEJ");
  EXPECT_EQ(filesDuringItems, (std::vector<std::string>{"BSZFEJA.DBF", "BSZFEJA.DBT", "BSZFEJA.NTX"}));
  EXPECT_EQ(workRecord["BSZLSZAM"].numberOr(0), 2025100001);
  EXPECT_EQ(rt::rtrim(workRecord["BSZLAZON"].stringOr("")), "SZL-2025/7");
  EXPECT_EQ(workRecord["BSZLDAT"].asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(workRecord["BSZALLKOD"].numberOr(0), 10);
  EXPECT_EQ(workRecord["BDEVIZA"].stringOr(""), "HUF");
  EXPECT_EQ(workRecord["BROGZDAT"].asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(workRecord["BROGZKOD"].numberOr(0), 7);
  // Nothing in the real table until the item entry stores it; the copy is gone afterwards.
  EXPECT_TRUE(headers({"BSZLSZAM"}).empty());
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(BheadForm, EscLeavesNoWorkFileAndEndsTheNewSupplyRun) {
  rt::registerFunction("KODELL", [](rt::Args) { return Value(true); });
  EXPECT_FALSE(form(1));
  EXPECT_TRUE(workFiles().empty());
  EXPECT_TRUE(itemCalls.empty());
  // One supply after another until a form is left; a credit-note run marks each "Visszáru".
  int k = 0;
  std::vector<std::string> docs;
  std::vector<bool> docEntered;
  clerk = [&] {
    docs.emplace_back(rt::rtrim(aGet.asArray()->at(3).stringOr("")));
    docEntered.push_back(enters(3));
    return ++k <= 2 ? 3 : 27;
  };
  ps::BSFFELV(Value(true), Value(true));
  EXPECT_EQ(forms, 4);
  EXPECT_EQ(itemCalls.size(), 2u);
  EXPECT_EQ(docs, (std::vector<std::string>{"Visszáru", "Visszáru", "Visszáru"}));
  EXPECT_EQ(docEntered, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(workFiles().empty());
  EXPECT_FALSE(rt::varExists("lBrutto")) << "the run's own flags end with it";
}

TEST_F(BheadForm, AChangeWritesTheHeaderOnlyAndKeepsItsFirstRecorder) {
  seedSupply(31, "SZ-31");
  rt::registerFunction("KODELL", [](rt::Args) { return Value(true); });
  clerk = [this] {
    type(3, Value("SZ-31/B"));
    return 3;
  };
  EXPECT_TRUE(form(2, Value::number(31)));
  EXPECT_TRUE(itemCalls.empty()) << "a change touches no item";
  const auto h = headers({"BSZLSZAM", "BSZLAZON", "BROGZDAT", "BROGZKOD"});
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].at("BSZLSZAM").numberOr(0), 31);
  EXPECT_EQ(rt::rtrim(h[0].at("BSZLAZON").stringOr("")), "SZ-31/B");
  EXPECT_EQ(h[0].at("BROGZDAT").asDate(), ymd(2025, 3, 3));
  EXPECT_EQ(h[0].at("BROGZKOD").numberOr(0), 3);
  // Left with Esc: nothing changes.
  clerk = [this] {
    type(3, Value("XXX"));
    return 27;
  };
  EXPECT_FALSE(form(2, Value::number(31)));
  EXPECT_EQ(rt::rtrim(headers({"BSZLAZON"})[0].at("BSZLAZON").stringOr("")), "SZ-31/B");
}

TEST_F(BheadForm, ViewAndPriceCorrectionRunTheirFollowersAndTellACreditNote) {
  seedSupply(41, "Visszáru 2025/3");
  seedSupply(42, "SZ-42");
  rt::PrivateScope scope;
  scope.declare("lJovair", Value(false));
  struct Case {
    int mode;
    double number;
    std::vector<std::pair<double, double>> items;
    std::vector<double> corrections;
    bool credit;
  } cases[] = {
      {4, 41, {{41, 4}}, {}, true},
      {5, 42, {}, {42}, false},
      {7, 41, {}, {41}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    itemCalls.clear();
    priceCorrections.clear();
    modes.clear();
    EXPECT_TRUE(form(c.mode, Value::number(c.number)));
    EXPECT_EQ(modes, std::vector<double>{4});
    EXPECT_EQ(itemCalls, c.items);
    EXPECT_EQ(priceCorrections, c.corrections);
    EXPECT_EQ(util::varValue("lJovair").logicalOr(!c.credit), c.credit);
  }
}

TEST_F(BheadForm, ADeleteNeedsTheLotCheckWhileLotsAreKeptAndTheConfirmation) {
  seedSupply(51);
  struct Case {
    const char* what;
    bool lots;
    int lotCheck;  // -1: no lot routine, 0 refuses, 1 allows
    int confirm;   // the item entry's answer: the first item's record, 0 when not confirmed
    std::vector<std::pair<double, double>> items;
    const char* told;
  } cases[] = {
      {"lots kept, no lot routine", true, -1, 1, {}, "BSZSTORNOOK"},
      {"lots drawn on", true, 0, 1, {}, ""},
      {"not confirmed", true, 1, 0, {{51, 3}}, ""},
      {"no lots kept, not confirmed", false, -1, 0, {{51, 3}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::publics::set("lEgzaktAr", c.lots);
    if (c.lotCheck < 0) rt::unregisterFunction("BSZSTORNOOK");
    else rt::registerFunction("BSZSTORNOOK", [ok = c.lotCheck == 1](rt::Args) { return Value(ok); });
    itemCalls.clear();
    boxes.clear();
    itemEntry = [&c](const Value&, int) { return Value(c.confirm); };
    EXPECT_FALSE(form(3, Value::number(51)));
    EXPECT_EQ(itemCalls, c.items);
    if (*c.told) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find(c.told), std::string::npos) << boxes[0];
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    const auto h = headers({"BSZLSZAM"});
    ASSERT_EQ(h.size(), 1u);
    EXPECT_FALSE(h[0].at("deleted").logicalOr(true)) << "nothing written";
  }
}

TEST_F(BheadForm, TheTurnoverCardOpensTheSupplyForViewing) {
  seedSupply(61);
  articles::BIZMEGT(Value("61"), Value("Beszerzés "), Value(1), Value("A1"));
  EXPECT_EQ(modes, std::vector<double>{4});
  EXPECT_EQ(shownNumbers.back().numberOr(0), 61);
  EXPECT_EQ(itemCalls, (std::vector<std::pair<double, double>>{{61, 4}}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BheadForm, TheScreenTextsFollowTheLanguage) {
  struct Case {
    int lang;
    const char* code;
    const char* text;
  } cases[] = {
      {1, "1", "Szállító adat "}, {2, "3", "Falsche Lieferscheinnummer"}, {3, "7", " nr waybill"},
      {1, "9", "NYOMTATOTT SZÁLLÍTÓ"}, {3, "8", "Not editable any more !"}, {1, "0", ""}, {2, "10", ""},
  };
  for (const Case& c : cases) {
    rt::publics::set("R_Nyelv", c.lang);
    EXPECT_EQ(ps::BSZ_WMG(c.code), c.text) << c.lang << " " << c.code;
  }
  rt::publics::set("R_Nyelv", 1);
}

}  // namespace
}  // namespace vab::testing
