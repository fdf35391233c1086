#include "ui/entry/browse_search.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/taskstate.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/form/form_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <vector>

namespace vab::entry::browse_search_test {

using rt::Date;
using rt::Value;

// A one-field table of the given values, open in a work area of its own while it lives; the
// selected area stays the caller's.
struct ScratchTable {
  ScratchTable(const std::string& name, table::FieldDef field, const std::vector<Value>& values)
      : dir(std::filesystem::temp_directory_path() / ("vab_browsesearch_" + std::to_string(::getpid()) + "_" + name)) {
    std::filesystem::create_directories(dir);
    const std::string file = (dir / (name + ".DBF")).string();
    table::createTable(file, {field});
    table::OpenSpec spec;
    spec.file = file;
    area = table::workAreas().use(spec, 0);
    a = table::workAreas().area(area);
    for (const Value& v : values) {
      a->append();
      a->fieldPut(1, v);
    }
    table::workAreas().select(caller);
  }
  ~ScratchTable() {
    table::workAreas().close(area);
    std::filesystem::remove_all(dir);
  }
  // Makes an index on `key` the area's active order.
  void order(const std::string& key) {
    table::workAreas().select(area);
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (dir / "ORDER1").string();
    ic.keyText = key;
    a->createIndex(ic);
    table::workAreas().select(caller);
  }
  std::filesystem::path dir;
  int caller = table::workAreas().current();
  int area = 0;
  table::WorkArea* a = nullptr;
};

TEST(BrowseSearchKeys, ActiveOrderKeyOfAnArea) {
  ScratchTable t("SZAMLA", {"SZAM", 'N', 6, 0}, {Value(17), Value(123)});
  const int caller = t.caller, area = t.area;
  EXPECT_EQ(INDXTIP(area).asNumber(), 0);  // no active order
  t.order("SZAM");
  t.a->goTo(2);
  EXPECT_EQ(INDXTIP(area).asNumber(), 123);
  EXPECT_EQ(INDXTIP(area, true).asString(), "   123");  // the key's width
  EXPECT_EQ(table::workAreas().current(), caller);
}

using BrowseDataStandIn = testing::BrowseDataStandIn;

Value numbers(std::vector<int> ns) {
  std::vector<Value> items(ns.begin(), ns.end());
  return Value::array(std::move(items));
}

TEST(BrowseSearchKeys, SeekOnTheBrowsesOrder) {
  ScratchTable t("GYUMOLCS", {"KOD", 'C', 6, 0}, {Value("ALMA"), Value("BARACK"), Value("BODZA"), Value("CITROM")});
  const int caller = t.caller, area = t.area;
  table::WorkArea* a = t.a;
  struct Case {
    const char* order;
    const char* typed;
    Value filter, list, keys;
    bool moved;
    int recno;
    Value row;
  };
  Value onlyBodza = Value(rt::CodeBlock::fromFunction([a](rt::Args) { return Value(a->recNo() == 3); }));
  const Case cases[] = {
      {"KOD", "B", {}, {}, {}, true, 2, {}},
      {"KOD", "ZZ", {}, {}, {}, false, 1, {}},  // past the end: stays
      {"KOD", "b", {}, {}, {}, false, 1, {}},   // sought as typed
      {"SUBSTR(HUPPER(KOD),1,6)", "b", {}, {}, {}, true, 2, {}},  // sought as its collation key
      {"KOD", "B", onlyBodza, {}, {}, true, 3, {}},
      {"KOD", "B", {}, numbers({4, 3}), {}, true, 3, Value(2)},  // BARACK is not listed
      {"KOD", "B", {}, numbers({1}), {}, false, 1, {}},        // no B listed
      {"KOD", "BO", {}, numbers({4, 3}), Value::array({Value("CITROM"), Value("BODZA ")}), true, 3, Value(2)},
      {"KOD", "X", {}, numbers({4, 3}), Value::array({Value("CITROM"), Value("BODZA ")}), false, 1, {}},
  };
  for (const Case& c : cases) {
    t.order(c.order);
    a->goTo(1);
    BrowseDataStandIn data;
    data.members = {{"NDBWORK", Value(area)}, {"BFILTER", c.filter}, {"CWBFILENEV", c.list}, {"AINDKEY", c.keys}};
    EXPECT_EQ(SEARCH(Value(c.typed), data), c.moved) << c.order << " " << c.typed;
    EXPECT_EQ(a->recNo(), static_cast<uint32_t>(c.recno)) << c.order << " " << c.typed;
    EXPECT_TRUE(rt::valuesEqual(data.getMember("NROW"), c.row, true)) << c.order << " " << c.typed;
    EXPECT_EQ(table::workAreas().current(), caller);
  }
}

// A browse over a work table whose field 1 holds the record number of the table selected by the
// caller: the caller's table follows every move of the browse and stays where it was when the
// browse does not move.
TEST(BrowseSearchKeys, TheLinkedTableFollowsTheBrowse) {
  ScratchTable linked("TETEL", {"NEV", 'C', 6, 0}, {Value("E1"), Value("E2"), Value("E3")});
  table::WorkAreas& areas = table::workAreas();
  const std::string file = (linked.dir / "MUNKA.DBF").string();
  table::createTable(file, {{"REC", 'N', 4, 0}, {"KOD", 'C', 6, 0}});
  table::OpenSpec spec;
  spec.file = file;
  const int area = areas.use(spec, 0);
  table::WorkArea* b = areas.area(area);
  const std::pair<int, const char*> rows[] = {{3, "ALMA"}, {1, "BODZA"}, {2, "CITROM"}};
  for (const auto& [rec, kod] : rows) {
    b->append();
    b->fieldPut(1, Value(rec));
    b->fieldPut(2, Value(kod));
  }
  table::WorkArea::IndexCreate ic;
  ic.bagPath = (linked.dir / "MUNKA1").string();
  ic.keyText = "KOD";
  b->createIndex(ic);
  areas.select(linked.area);
  struct Case {
    const char* typed;
    Value list;
    uint32_t browseRec, linkedRec;
  } cases[] = {
      {"B", {}, 2, 1},
      {"C", numbers({3}), 3, 2},
      {"B", numbers({1}), 1, 3},  // only outside the list: neither moves
      {"ZZ", {}, 1, 3},           // past the end: neither moves
  };
  for (const Case& c : cases) {
    b->goTo(1);
    linked.a->goTo(3);  // the record that belongs to the browse's first row
    BrowseDataStandIn data;
    data.members = {{"NDBWORK", Value(area)}, {"CWBFILENEV", c.list}};
    SEARCH(Value(c.typed), data);
    EXPECT_EQ(b->recNo(), c.browseRec) << c.typed;
    EXPECT_EQ(linked.a->recNo(), c.linkedRec) << c.typed;
    EXPECT_EQ(areas.current(), linked.area);
  }
  areas.close(area);
}

// Runs with a date format under epoch 1950 and gives the previous settings back.
class BrowseSearchDates : public ::testing::Test {
 protected:
  void SetUp() override { rt::currentTask().settings.epoch = 1950; }
  void TearDown() override { rt::currentTask().settings = saved_; }
  static void use(const std::string& format) { rt::setDateFormat(rt::currentTask().settings, format); }
  rt::Settings saved_ = rt::currentTask().settings;
};

TEST(BrowseSearchKeys, SearchCharacters) {
  struct Case {
    int key;
    bool searches;
  };
  const Case cases[] = {{'A', true},  {'z', true},   {'0', true},  {' ', true},   {'@', true},  {8, true},
                        {'-', true},  {'/', true},   {'%', true},  {13, false},   {27, false},  {65575, false},
                        {0, false},   {'*', false}, {'(', false},
                        {0xDF, false},   // ß: a letter, but none of the Hungarian capitals
                        {0x100, false},  // Ā
                        {0x94, false},   // a control character (ö's byte in code page 852)
                        {0xB5, false}};  // µ (Á's byte in code page 852)
  for (const Case& c : cases) EXPECT_EQ(ISSEARCHCH(c.key), c.searches) << c.key;
}

// Every Hungarian letter starts a search, as the keyboard gives it: a key press on a control
// becomes the key code the GUI layer queues.
TEST(BrowseSearchKeys, EveryHungarianLetterSearches) {
  gui::test::app();
  auto w = gui::Window::createDialog("keres", {50, 50}, {300, 150});
  auto f = gui::makeControl<gui::EntryField>(*w, {10, 60}, {200, 24});
  w->show();
  gui::clearEvents();
  const std::u32string letters = U"áéíóöőúüűÁÉÍÓÖŐÚÜŰ";
  for (char32_t ch : letters) {
    QKeyEvent e(QEvent::KeyPress, static_cast<int>(QChar::toUpper(ch)),
                QChar::isUpper(ch) ? Qt::ShiftModifier : Qt::NoModifier, QString::fromUcs4(&ch, 1));
    QCoreApplication::sendEvent(f->widget(), &e);
  }
  std::vector<int> codes;
  int& last = gui::guiState(rt::currentTask()).lastKey;  // put back afterwards: other tests read it
  const int lastBefore = last;
  Value mp1, mp2, target;
  while (int code = gui::appEvent(mp1, mp2, target, 1))
    if (code == gui::ev::Keyboard) codes.push_back(static_cast<int>(mp1.numberOr(0)));
  last = lastBefore;
  w->destroy();
  gui::clearEvents();
  ASSERT_EQ(codes.size(), letters.size());
  for (int code : codes) EXPECT_TRUE(ISSEARCHCH(code)) << code;
}

TEST(BrowseSearchKeys, MinusRefusedWhileDeclaredNotEmpty) {
  EXPECT_FALSE(MINUSZNEM());
  rt::PrivateScope s;
  s.declare("SMINUSZNEM", Value(""));
  EXPECT_FALSE(MINUSZNEM());
  EXPECT_TRUE(ISSEARCHCH('-'));
  s.declare("SMINUSZNEM", Value(true));
  EXPECT_TRUE(MINUSZNEM());
  EXPECT_FALSE(ISSEARCHCH('-'));
  EXPECT_TRUE(ISSEARCHCH('A'));
}

TEST_F(BrowseSearchDates, DisplayAndDateKeys) {
  use("yyyy.mm.dd");
  EXPECT_EQ(DATFORMLEN(), 10);
  const std::pair<const char*, const char*> longCases[] = {
      {"", ""}, {"202", "202"}, {"2024", "2024."}, {"20241", "2024.1"}, {"202412", "2024.12."},
      {"2024123", "2024.12.3"}, {"20241231", "2024.12.31"}};
  for (const auto& [in, out] : longCases) EXPECT_EQ(CDATDISP(in), out) << in;
  EXPECT_TRUE(L_DAT("D", Value()));
  // The text test asks for dots at the 5th and 7th characters, so a stored date text
  // ("yyyy.mm.dd", dots at 5 and 8) is not searched as a date.
  EXPECT_FALSE(L_DAT("C", Value("2024.12.31")));
  EXPECT_TRUE(L_DAT("C", Value("2024.1.231")));
  EXPECT_FALSE(L_DAT("C", Value("24.1.2.31")));
  EXPECT_FALSE(L_DAT("N", Value(20241231.0, 0)));

  use("yy.mm.dd");
  EXPECT_EQ(DATFORMLEN(), 8);
  const std::pair<const char*, const char*> shortCases[] = {
      {"2", "2"}, {"24", "24."}, {"241", "24.1"}, {"2412", "24.12."}, {"24123", "24.12.3"}};
  for (const auto& [in, out] : shortCases) EXPECT_EQ(CDATDISP(in), out) << in;
  EXPECT_FALSE(L_DAT("C", Value("24.12.31")));  // likewise: dots at 3 and 5 are asked for
  EXPECT_TRUE(L_DAT("C", Value("24.1.231")));
  EXPECT_FALSE(L_DAT("C", Value("2024.1.231")));
}

TEST_F(BrowseSearchDates, DigitsCompleteToTheFirstValidDateAtOrAfterThem) {
  struct Case {
    const char* format;
    const char* digits;
    Date date;
  };
  const Case cases[] = {
      {"yyyy.mm.dd", "2024", Date::fromYmd(2024, 1, 1)},
      {"yyyy.mm.dd", "20240", Date::fromYmd(2024, 1, 1)},   // lone month digit 0: January
      {"yyyy.mm.dd", "20241", Date::fromYmd(2024, 10, 1)},  // 1: October (10 to 12)
      {"yyyy.mm.dd", "20242", Date::fromYmd(2025, 1, 1)},   // 2 to 9: no such month this year
      {"yyyy.mm.dd", "20249", Date::fromYmd(2025, 1, 1)},
      {"yyyy.mm.dd", "99992", Date()},                      // past the last date
      {"yyyy.mm.dd", "202402", Date::fromYmd(2024, 2, 1)},
      {"yyyy.mm.dd", "202400", Date::fromYmd(2024, 1, 1)},
      {"yyyy.mm.dd", "202413", Date::fromYmd(2025, 1, 1)},
      {"yyyy.mm.dd", "2024021", Date::fromYmd(2024, 2, 10)},  // lone day digit: its first day
      {"yyyy.mm.dd", "2024020", Date::fromYmd(2024, 2, 1)},
      {"yyyy.mm.dd", "2024023", Date::fromYmd(2024, 3, 1)},   // no 30th of February
      {"yyyy.mm.dd", "2024123", Date::fromYmd(2024, 12, 30)},
      {"yyyy.mm.dd", "2024124", Date::fromYmd(2025, 1, 1)},
      {"yyyy.mm.dd", "20240229", Date::fromYmd(2024, 2, 29)},
      {"yyyy.mm.dd", "21000229", Date::fromYmd(2100, 3, 1)},  // 2100 is no leap year
      {"yyyy.mm.dd", "", Date()},
      {"yyyy.mm.dd", "2024a", Date()},
      {"yyyy.mm.dd", "202401011", Date()},
      {"yy.mm.dd", "24", Date::fromYmd(2024, 1, 1)},
      {"yy.mm.dd", "241", Date::fromYmd(2024, 10, 1)},
      {"yy.mm.dd", "245", Date::fromYmd(2025, 1, 1)},
      {"yy.mm.dd", "995", Date::fromYmd(2000, 1, 1)},  // 1999 under epoch 1950, then its next year
      {"yy.mm.dd", "240615", Date::fromYmd(2024, 6, 15)},
  };
  for (const Case& c : cases) {
    use(c.format);
    EXPECT_EQ(DTOCSEARCH(c.digits), c.date) << c.format << " " << c.digits;
  }
}

}  // namespace vab::entry::browse_search_test
