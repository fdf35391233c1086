// The partner selection list over stand-ins for the criteria window, the sort choice, the list
// builder and the browse window: one pass after the other with their own work tables, what each
// mode shows and binds, and what every pass puts back.
#include "master/partners/partner_select.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "db/dict/dictionary.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/texts/keyhelp.h"

namespace vab::partners::select_test {

using rt::Value;
using vab::testing::ix;
using vab::testing::openSpec;

constexpr int F2 = -1, F3 = -2, F4 = -3, F5 = -4, F6 = -5, F7 = -6, F9 = -8;

Value key(int k) { return rt::callFunction("SETKEY_R", {Value(k)}); }
std::string src(const Value& b) { return b.isBlock() ? b.asBlock()->source() : std::string(); }
Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

struct Shown {
  std::string title, help, descTitle, head16;
  std::vector<Value> columns, colours;
  Value enter, rowSource;
  std::map<int, std::string> keys;
  bool deletedHidden = true;
  std::vector<std::string> deletedBefore;  // work tables deleted before this browse opened
};

class PartnerSelect : public vab::testing::DataDirTest {
 protected:
  PartnerSelect() : DataDirTest("partlev", "I", [](int) {}) {}

  void SetUp() override {
    DataDirTest::SetUp();
    makePartners();
    rt::registerFunction("PART_LEV2", [this](rt::Args) {
      ++criteriaAsked;
      if (criteria.empty()) return arr({arr({}), arr({}), Value("Partnerek leválogatása"), Value("")});
      const std::string text = criteria.front();
      criteria.pop_front();
      return arr({arr({arr({Value(1), Value("A")})}), arr({Value(1)}), Value("Partnerek leválogatása"), Value(text)});
    }, 0, 2);
    rt::registerFunction("SORTBEKER", [](rt::Args a) {
      a.ref(1) = arr({Value(2)});
      return Value();
    }, 1, 3);
    rt::registerFunction("GLEVSORT", [](rt::Args) { return Value(" / név"); }, 3, 3);
    rt::registerFunction("TIME", [this](rt::Args) {
      ++clock;
      return Value("10:00:0" + std::to_string(clock));
    }, 0, 0);
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { ++windowsClosed; return Value(); }, 0, 0);
    rt::registerFunction("MMG", [this](rt::Args a) { messages.push_back(a[1].asInt()); return Value(); }, 0, 1);
    // The list: a work table of as many rows as the queue says, in the data directory.
    rt::registerFunction("TEMPLSTGEN", [this](rt::Args a) {
      const std::string name = a[3].stringOr("");
      built.push_back(name);
      const int rows = listRows.empty() ? 0 : listRows.front();
      if (!listRows.empty()) listRows.pop_front();
      const std::string path = root_ + "/" + name + ".DBF";
      table::createTable(path, {{"RECNO", 'N', 10, 0}});
      const int area = table::workAreas().use(openSpec(path, "W" + name));
      for (int i = 1; i <= rows; ++i) {
        table::workAreas().area(area)->append();
        table::workAreas().area(area)->fieldPut(1, Value(i));
      }
      return Value(area);
    }, 4, 4);
    rt::registerFunction("WORKDEL", [this](rt::Args a) {
      const std::string name = a[1].stringOr("");
      deleted.push_back(name);
      if (a[2].numberOr(0) > 0) table::workAreas().close(static_cast<int>(a[2].numberOr(0)));
      std::filesystem::remove(root_ + "/" + name + ".DBF");
      return Value();
    }, 1, 2);
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Shown s;
      s.title = a[3].asArray()->at(1).stringOr("");
      s.help = a[3].asArray()->at(2).stringOr("");
      s.descTitle = TableDesc(rt::publics::get("partner")).title();
      if (a[4].isArray()) s.columns = a[4].asArray()->items;
      if (a[8].isArray()) s.colours = a[8].asArray()->items;
      s.enter = a[12];
      s.rowSource = a[13];
      for (int k : {F2, F3, F4, F5, F6, F7, F9}) s.keys[k] = src(key(k));
      s.deletedHidden = rt::currentTask().settings.deleted;
      s.deletedBefore = deleted;
      if (rt::Array* h = db::headingsOf(rt::publics::get("partner")); h && h->size() >= 16) s.head16 = h->at(16).stringOr("");
      shown.push_back(s);
      if (inside) inside();
      return Value::array();
    }, 0, 19);
  }

  // Partners "A" (marked for labels) and a deleted "C", 22 fields.
  void makePartners() {
    std::vector<table::FieldDef> f{{"PKOD", 'C', 6, 0}, {"PNEV", 'C', 40, 0}, {"PRNEV", 'C', 20, 0}};
    for (int i = 4; i <= 22; ++i) f.push_back({"P" + std::to_string(i), 'C', 30, 0});
    table::createTable(root_ + "/PARTNER.DBF", f);
    std::vector<Value> heads;
    for (size_t i = 1; i <= f.size(); ++i) heads.push_back(Value("H" + std::to_string(i)));
    rt::publics::set("partner", makeDescriptor(TableHead{"PARTNER", "Partnerek", false, {}}, Value::array(heads),
                                               Value::array(heads), {ix("PARTNER1", "PKOD")}));
    rt::publics::set("PartLstSp", arr({Value(1), Value(2), Value(3)}));
    const int a = table::workAreas().use(openSpec(root_ + "/PARTNER.DBF", "FILL"));
    auto* wa = table::workAreas().area(a);
    wa->append();
    wa->fieldPut(1, Value("A"));
    wa->fieldPut(2, Value("Árvíztűrő Tükörfúrógép Kereskedelmi és Szolgáltató Kft."));
    wa->fieldPut(6, Value("Budapest, Fő utca 1. második emelet"));
    wa->fieldPut(18, Value("X"));
    wa->append();
    wa->fieldPut(1, Value("C"));
    wa->deleteRecord();
    wa->commit();
    table::workAreas().close(a);
  }
  void touch(const std::string& file) { std::ofstream(root_ + "/" + file) << "x"; }
  // The colour the first rule gives the partner `code` (the partner table current on it).
  Value colourOn(const Value& rule, const char* code) {
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goTop();
    while (!wa->eof() && wa->fieldGet(1).stringOr("").substr(0, 1) != code) wa->skip(1);
    return rule.asBlock()->call(rt::Args{});
  }
  static std::vector<double> nums(const Value& v) {
    std::vector<double> r;
    for (const Value& x : v.asArray()->items) r.push_back(x.numberOr(0));
    return r;
  }

  std::deque<std::string> criteria;
  std::deque<int> listRows;
  std::vector<std::string> built, deleted;
  std::vector<int64_t> messages;
  std::vector<Shown> shown;
  std::function<void()> inside;
  int criteriaAsked = 0, windowsClosed = 0, clock = 0;
};

TEST_F(PartnerSelect, EscapeOnTheFirstCriteriaEndsAtOnce) {
  PARTLEV(Value());
  EXPECT_EQ(criteriaAsked, 1);
  EXPECT_EQ(windowsClosed, 1);
  EXPECT_TRUE(built.empty());
  EXPECT_TRUE(shown.empty());
}

TEST_F(PartnerSelect, EachPassHasItsOwnWorkTableAndPutsBackWhatItChanged) {
  criteria = {" Kód: A", " Kód: A", " Kód: B"};
  listRows = {2, 0, 1};
  const Value f2Before = key(F2);
  PARTLEV(Value());
  EXPECT_EQ(criteriaAsked, 4);
  EXPECT_EQ(built, (std::vector<std::string>{"100001", "100002", "100003"}));
  EXPECT_EQ(deleted, built);  // every pass's table, the empty one too
  EXPECT_EQ(messages, (std::vector<int64_t>{2}));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].deletedBefore, (std::vector<std::string>{"100001", "100002"}));
  const Shown& s = shown[0];
  EXPECT_EQ(s.title, "Partnerek leválogatása Kód: A / név");
  EXPECT_EQ(s.descTitle, s.title);
  EXPECT_EQ(s.head16, "H16" + std::string(15, ' '));
  EXPECT_EQ(s.help, WMG("KS") + ",F2:Módosít,F4:Forgalom,F5:Boríték nyomtatás");
  EXPECT_EQ(src(s.enter), "{||PartKarb(FieldGet(1),4)}");
  EXPECT_EQ(s.keys.at(F2), "{||PartKarb(FieldGet(1),2)}");
  EXPECT_TRUE(s.rowSource.numberOr(0) > 0);
  ASSERT_EQ(s.colours.size(), 1u);
  // Back as before: the descriptor title, the heading, the keys, the public column list.
  EXPECT_EQ(TableDesc(rt::publics::get("partner")).title(), "Partnerek");
  EXPECT_EQ(db::headingsOf(rt::publics::get("partner"))->at(16).stringOr(""), "H16");
  EXPECT_EQ(src(key(F2)), src(f2Before));
  EXPECT_EQ(nums(rt::publics::get("PartLstSp")), (std::vector<double>{1, 2, 3}));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/100003.DBF"));
}

// Two windows each hold a selection list open: each sees its own list's title and headings
// (widened once, not twice), every other window the partner table's own; whichever closes
// first, and when one ends in a runtime error, nothing is left behind.
TEST_F(PartnerSelect, AListsTitleAndHeadingsStayInItsOwnWindow) {
  gui::test::app();
  const std::string wide = "H16" + std::string(15, ' ');
  auto sharedTitle = [] { return TableDesc(rt::publics::get("partner")).title(); };
  auto sharedHead16 = [] { return db::headingsOf(rt::publics::get("partner"))->at(16).stringOr(""); };
  struct Case {
    bool firstClosesFirst, firstFails;
  } cases[] = {{true, false}, {false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firstClosesFirst ? "first closes first" : "second closes first") + (c.firstFails ? ", with an error" : ""));
    shown.clear();
    bool release[2] = {false, false}, probe[2] = {false, false};
    std::string probed[2];
    inside = [&, fails = c.firstFails] {
      const size_t me = shown.size() - 1;  // no switch since the stand-in recorded this list
      while (!release[me]) {
        if (probe[me]) {
          probed[me] = TableDesc(rt::publics::get("partner")).title() + "|" + db::headingsOf(rt::publics::get("partner"))->at(16).stringOr("");
          probe[me] = false;
        }
        gui::sleep(5);
      }
      if (me == 0 && fails) rt::argError("KODBROWSE");
    };
    auto window = [this] {
      rt::setTaskDataDir(root_);
      PARTLEV(Value());
    };
    criteria = {" Kód: A"};
    listRows = {1};
    auto first = gui::test::startThread(window);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return shown.size() == 1; }));
    criteria = {" Kód: B"};
    listRows = {1};
    auto second = gui::test::startThread(window);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return shown.size() == 2; }));

    EXPECT_EQ(shown[0].descTitle, "Partnerek leválogatása Kód: A / név");
    EXPECT_EQ(shown[1].descTitle, "Partnerek leválogatása Kód: B / név");
    EXPECT_EQ(shown[0].head16, wide);
    EXPECT_EQ(shown[1].head16, wide);
    EXPECT_EQ(sharedTitle(), "Partnerek");  // this window, the main one, sees the table's own
    EXPECT_EQ(sharedHead16(), "H16");

    const int closes = c.firstClosesFirst ? 0 : 1, stays = 1 - closes;
    release[closes] = true;
    ASSERT_TRUE(gui::test::waitThreadEnd(closes == 0 ? *first : *second));
    probe[stays] = true;
    ASSERT_TRUE(gui::test::pumpUntil([&] { return !probe[stays]; }));
    EXPECT_EQ(probed[stays], shown[static_cast<size_t>(stays)].descTitle + "|" + wide);
    EXPECT_EQ(sharedTitle(), "Partnerek");
    EXPECT_EQ(sharedHead16(), "H16");
    release[stays] = true;
    ASSERT_TRUE(gui::test::waitThreadEnd(stays == 0 ? *first : *second));

    EXPECT_EQ(first->lastError().empty(), !c.firstFails);
    EXPECT_TRUE(second->lastError().empty()) << second->lastError();
    EXPECT_EQ(sharedTitle(), "Partnerek");
    EXPECT_EQ(sharedHead16(), "H16");
    EXPECT_EQ(rt::publics::get("partner").asArray()->at(1).asArray()->at(2).stringOr(""), "Partnerek");
  }
  inside = nullptr;
}

TEST_F(PartnerSelect, WordLettersTakeF9LastWithEventsAndContracts) {
  touch("ESEMENY.DBF");
  touch("SZERZOD.DBF");
  touch("PSZEMELY.DBF");
  rt::registerFunction("VANWKORLEVEL", [](rt::Args) { return Value(true); }, 0, 0);
  criteria = {" x"};
  listRows = {1};
  PARTLEV(Value(""));
  ASSERT_EQ(shown.size(), 1u);
  const Shown& s = shown[0];
  EXPECT_EQ(s.keys.at(F3), "{||Esem_Karb(,1,FieldGet(1))}");
  EXPECT_EQ(s.keys.at(F6), "{||Esem_Lst(4,FieldGet(1))}");
  EXPECT_EQ(s.keys.at(F7), "{||SZEMLST(FieldGet(1))}");
  EXPECT_EQ(s.keys.at(F9), "{||WKORLEVEL(nWork,@cSablon,@lIsmet,@lMind)}");
  EXPECT_EQ(s.help, WMG("KS") + ",F2:Módosít,F4:Forgalom,F5:Boríték nyomtatás,F3:Kapcsolatfelvétel rögz.,F6:Korábbi kontaktusok"
                                ",F7:Személyek listája,F9:Szerződések listája,F9:Körlevél nyomtatás (Word mintából)");
  ASSERT_EQ(s.colours.size(), 3u);
  EXPECT_EQ(src(s.colours[2]), "{||if(&('EsemVanP')(FieldGet(1)),{1,2},{3,4})}");
  EXPECT_EQ(src(key(F9)), "");  // restored with the others
}

TEST_F(PartnerSelect, LabelMarkingColumnsAndColours) {
  struct Case {
    Value compact;
    std::vector<std::string> headings;  // of the computed columns, in order
    size_t count;
  } cases[] = {{Value(true), {"Rövidített név", "Rövidített cím"}, 11}, {Value(), {}, 11}};
  for (const Case& c : cases) {
    shown.clear();
    criteria = {" x"};
    listRows = {1};
    std::vector<std::string> cells;
    Value marked, plain;
    inside = [&] {
      const Shown& s = shown.back();
      for (const Value& col : s.columns)
        if (col.isArray()) cells.push_back(col.asArray()->at(2).asBlock()->call(rt::Args{}).stringOr(""));
      marked = colourOn(s.colours[0], "A");
      plain = colourOn(s.colours[0], "C");
    };
    rt::currentTask().settings.deleted = false;  // the unmarked partner is the deleted one
    PARTLEV(Value("K"), c.compact);
    rt::currentTask().settings.deleted = true;
    ASSERT_EQ(shown.size(), 1u);
    const Shown& s = shown[0];
    EXPECT_EQ(s.title, "Partner kijelölés");
    EXPECT_EQ(s.help, WMG("K") + ",Kijelöl:F4=Mind,Enter=Aktuális");
    EXPECT_EQ(s.descTitle, "Partnerek");
    EXPECT_EQ(src(s.enter), "{||ETIKJEL(cJel,1)}");
    ASSERT_EQ(s.columns.size(), c.count);
    std::vector<std::string> heads;
    for (const Value& col : s.columns)
      if (col.isArray()) heads.push_back(col.asArray()->at(1).stringOr(""));
    EXPECT_EQ(heads, c.headings);
    if (c.compact.isLogical()) {
      EXPECT_EQ(cells, (std::vector<std::string>{"Árvíztűrő Tükörfúrógép Kereske", "Budapest, Fő utca 1. má"}));
      EXPECT_EQ(s.columns[6].numberOr(0), 18);
    } else {
      EXPECT_EQ(s.columns[3].numberOr(0), 18);
    }
    EXPECT_EQ(nums(marked), (std::vector<double>{5, 6}));
    EXPECT_EQ(nums(plain), (std::vector<double>{1, 2}));
  }
}

TEST_F(PartnerSelect, DeletionMarkingShowsDeletedPartnersAndTogglesThem) {
  int toggled = 0;
  rt::registerFunction("PARTTOROL", [&](rt::Args) { ++toggled; return Value(); }, 0, 1);
  criteria = {" x"};
  listRows = {1};
  Value deletedColour, liveColour;
  inside = [&] {
    deletedColour = colourOn(shown.back().colours[0], "C");
    liveColour = colourOn(shown.back().colours[0], "A");
    shown.back().enter.asBlock()->call(rt::Args{});
  };
  ASSERT_TRUE(rt::currentTask().settings.deleted);
  PARTLEV(Value(true));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].deletedHidden);
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_EQ(shown[0].help, WMG("K") + ",Enter=Töröl/Nem töröl");
  EXPECT_EQ(nums(deletedColour), (std::vector<double>{5, 6}));
  EXPECT_EQ(nums(liveColour), (std::vector<double>{1, 2}));
  EXPECT_EQ(toggled, 1);
  EXPECT_EQ(shown[0].columns.size(), 3u);
}

TEST_F(PartnerSelect, ExtraCriteriaJoinTheFirstOnlyWhenAskedFor) {
  rt::registerFunction("CSAKBIDOMOZI", [](rt::Args) { return Value(true); }, 0, 0);
  std::deque<bool> answers{true, true, false};
  std::vector<Value> closedWith;
  rt::registerFunction("LEKMMG", [&](rt::Args a) {
    const bool yes = answers.front();
    answers.pop_front();
    a.ref(2) = Value(yes);
    return Value(yes);
  }, 1, 2);
  rt::registerFunction("LEKABLZAR", [&](rt::Args a) { closedWith.push_back(a[1]); return Value(false); }, 0, 1);
  std::deque<bool> extraGiven{true, false};
  rt::registerFunction("PART_LEV22", [&](rt::Args a) {
    EXPECT_EQ(a[1].numberOr(0), 1);
    const bool given = extraGiven.front();
    extraGiven.pop_front();
    if (!given) return arr({arr({}), arr({}), Value("SUTU"), Value("")});
    return arr({arr({arr({Value(27), Value("X")})}), arr({Value(27)}), Value("SUTU"), Value(" Fizmód: X")});
  }, 0, 1);
  std::vector<size_t> criteriaCounts, fieldCounts;
  rt::registerFunction("TEMPLSTGEN", [&](rt::Args a) {
    criteriaCounts.push_back(a[2].asArray()->size());
    fieldCounts.push_back(a[4].asArray()->size());
    return Value(0);
  }, 4, 4);
  criteria = {" a", " b", " c"};
  PARTLEV(Value());
  EXPECT_EQ(criteriaCounts, (std::vector<size_t>{2, 1, 1}));
  EXPECT_EQ(fieldCounts, (std::vector<size_t>{2, 1, 1}));
  // The prompt window is closed once each time it was opened: after the sort order, or at once
  // when the extra window brought nothing (the later close then finds it shut).
  std::vector<bool> closes;
  for (const Value& v : closedWith) closes.push_back(v.logicalOr(false));
  EXPECT_EQ(closes, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(messages, (std::vector<int64_t>{2, 2, 2}));
}

TEST_F(PartnerSelect, StartsFromTheMenuByName) {
  EXPECT_TRUE(rt::isEntryPoint("PARTLEV"));
  rt::callFunction("PARTLEV", std::vector<Value>{});
  EXPECT_EQ(criteriaAsked, 1);
}

}  // namespace vab::partners::select_test
