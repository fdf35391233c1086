// A form kept together with the browse it came from: record moves and their repeat guard, the
// wheel, the search typed in the form (numbers on Enter, texts and dates as typed), and the
// refresh of the thread's browse after a save.
#include "ui/form/linked_browse.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_fixture.h"

namespace vab::form::linked_browse_test {
namespace {

using rt::Value;

// The browse as the form drives it: moves the work area's record and counts its redraws.
class BrowseStandIn : public gui::Static {
 public:
  explicit BrowseStandIn(int area) : area_(area) {}
  Value callMethod(std::string_view name, rt::Args args) override {
    const std::string n = rt::upperName(name);
    table::WorkArea* w = table::workAreas().area(area_);
    if (n == "UP") w->skip(-1);
    else if (n == "DOWN") w->skip(1);
    else if (n == "PAGEUP") w->skip(-5);
    else if (n == "PAGEDOWN") w->skip(5);
    else if (n == "GOTOP") w->goTop();
    else if (n == "GOBOTTOM") w->goBottom();
    else if (n == "REFRESHALL") ++all;
    else if (n == "REFRESHCURRENT") ++current;
    else return gui::Static::callMethod(name, args);
    if (w->eof()) w->goBottom();
    if (w->bof()) w->goTop();
    return {};
  }
  int all = 0, current = 0;

 private:
  int area_;
};

using BrowseData = testing::BrowseDataStandIn;

Value obj(const std::shared_ptr<gui::Control>& c) { return Value(rt::ObjectPtr(c)); }

class LinkedBrowse : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir = std::filesystem::temp_directory_path() / ("vab_linkedbrowse_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    caller = table::workAreas().current();
    // The hook counts the form's refills.
    rt::publics::create("bGetUpdateBlk", Value(rt::CodeBlock::fromFunction([this](rt::Args) {
      ++updates;
      return Value();
    })));
    // The running form's values, which a refill reads into.
    rt::publics::create("aGet", Value::array({Value()}));
  }
  void TearDown() override {
    if (win) win->destroy();
    table::workAreas().close(area);
    table::workAreas().select(caller);
    rt::publics::clearAll();
    std::filesystem::remove_all(dir);
  }
  // A table of `n` records with field 1 of the type, values from `value(i)`, indexed on it; a
  // browse window over it, and a form state linked to the browse.
  void open(table::FieldDef field, int n, const std::function<Value(int)>& value) {
    const std::string file = (dir / "T.DBF").string();
    table::createTable(file, {field});
    table::OpenSpec spec;
    spec.file = file;
    area = table::workAreas().use(spec, 0);
    w = table::workAreas().area(area);
    for (int i = 1; i <= n; ++i) {
      w->append();
      w->fieldPut(1, value(i));
    }
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (dir / "T1").string();
    ic.keyText = field.name;
    w->createIndex(ic);
    w->setOrder(1);
    win = gui::Window::createDialog("browse", {0, 0}, {300, 200});
    browse = gui::makeControl<BrowseStandIn>(win->drawingArea(), gui::Point{0, 0}, gui::Size{200, 150}, area);
    browse->cargo = Value::array({Value(area), Value(1), Value("KOD")});
    search = gui::makeControl<gui::Static>(win->drawingArea(), gui::Point{0, 160}, gui::Size{100, 20});
    data = std::make_shared<BrowseData>();
    data->members = {{"NDBWORK", Value(area)}, {"NORDNR", Value(1)}, {"OBROWSE", obj(browse)},
                     {"ORENDKERES", obj(search)}, {"LVANKERESES", Value(true)}, {"ADATABASE", descriptor}};
    win->cargo = Value(rt::ObjectPtr(data));
    state = newForm();
  }
  Value newForm() {
    Value s = GETDATA()->callMethod("New", {});
    std::vector<Value> argv{descriptor, Value::array({Value(1), Value(1), Value(10), Value(40)}), Value::array(),
                            Value(2)};
    s.asObject()->callMethod("Create", rt::Args(std::span<Value>(argv)));
    s.asObject()->setMember("oBrowse", obj(browse));
    s.asObject()->setMember("nFile", Value(area));
    return s;
  }
  void move(int code, Value alt = {}, Value mp2 = {}) {
    GET_MOVE(Value(code), state, Value::array({Value()}), alt, mp2);
  }

  std::filesystem::path dir;
  int caller = 0, area = 0, updates = 0;
  table::WorkArea* w = nullptr;
  std::shared_ptr<gui::Window> win;
  std::shared_ptr<BrowseStandIn> browse;
  std::shared_ptr<gui::Static> search;
  std::shared_ptr<BrowseData> data;
  Value descriptor = Value::array({Value::array({Value("T")})});
  Value state;
};

Value number(int i) { return Value(i); }

TEST_F(LinkedBrowse, MovesAndTheirRepeatGuard) {
  open({"SZAM", 'N', 5, 0}, 30, number);
  table::workAreas().select(area);
  struct Step {
    const char* what;
    int code;
    uint32_t from;  // 0: where the last step left it
    uint32_t to;
    int redraws, updates;
  } steps[] = {
      {"last record, Ctrl+Down", 589864, 30, 30, 1, 0},
      {"the same again does nothing at all", 589864, 0, 30, 0, 0},
      {"down from 10", 2, 10, 11, 1, 1},
      {"down again from 11 moves too", 2, 0, 12, 1, 1},
      {"first record", 5, 0, 1, 1, 1},
      {"a code outside the table moves nothing", 9, 0, 1, 1, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.from) w->goTo(s.from);
    const int redraws = browse->all, before = updates;
    move(s.code);
    EXPECT_EQ(w->recNo(), s.to);
    EXPECT_EQ(browse->all - redraws, s.redraws);
    EXPECT_EQ(updates - before, s.updates);
  }
  // A form that opens afresh does not inherit the guard of another form.
  w->goTo(30);
  move(6);
  state = newForm();
  const int redraws = browse->all;
  move(6);
  EXPECT_EQ(browse->all - redraws, 1);
}

TEST_F(LinkedBrowse, TheWheelMovesTenRows) {
  open({"SZAM", 'N', 5, 0}, 30, number);
  table::workAreas().select(area);
  w->goTo(3);
  move(gui::ev::Wheel, Value(gui::ev::Wheel), Value::array({Value(0), Value(-120)}));
  EXPECT_EQ(w->recNo(), 13u);
  EXPECT_EQ(updates, 1);
  move(gui::ev::Wheel, Value(gui::ev::Wheel), Value::array({Value(0), Value(120)}));
  EXPECT_EQ(w->recNo(), 3u);
  EXPECT_EQ(updates, 2);
}

TEST_F(LinkedBrowse, NumbersAreSoughtOnEnter) {
  open({"SZAM", 'N', 5, 0}, 200, number);
  table::workAreas().select(area);
  w->goTo(1);
  std::string typed;
  for (int k : {'1', '2', '3'}) GT_KERES(k, typed, state);
  EXPECT_EQ(typed, "123");
  EXPECT_EQ(search->caption(), "123");
  EXPECT_EQ(w->recNo(), 1u);  // only collected so far
  GT_KERES(13, typed, state);
  EXPECT_EQ(w->recNo(), 123u);
  EXPECT_EQ(typed, "");
  EXPECT_EQ(search->caption(), "");
  EXPECT_EQ(updates, 4);  // each shown digit and the find refill the form
  for (int k : {int('9'), int('9'), int('9'), 13}) GT_KERES(k, typed, state);
  EXPECT_EQ(w->recNo(), 123u);  // not found: stays
  EXPECT_EQ(typed, "");
}

TEST_F(LinkedBrowse, TextsAndDatesAreSoughtAsTyped) {
  open({"NEV", 'C', 25, 0}, 3, [](int i) { return Value(std::string(1, static_cast<char>('A' + i)) + "LMA"); });
  table::workAreas().select(area);
  w->goTo(1);
  std::string typed;
  GT_KERES(8, typed, state);
  EXPECT_EQ(typed, "");  // Backspace on an empty text
  GT_KERES('c', typed, state);  // a key on the first field is sought in capitals
  EXPECT_EQ(typed, "C");
  EXPECT_EQ(w->fieldGet(1).asString().substr(0, 4), "CLMA");
  for (int i = 0; i < 25; ++i) GT_KERES('X', typed, state);
  EXPECT_EQ(typed.size(), 20u);  // at most 20 characters
  GT_KERES(8, typed, state);
  EXPECT_EQ(typed.size(), 19u);
}

TEST_F(LinkedBrowse, DateKeysTakeEightDigits) {
  rt::Settings saved = rt::currentTask().settings;
  rt::setDateFormat(rt::currentTask().settings, "yyyy.mm.dd");
  open({"DATUM", 'D', 8, 0}, 3, [](int i) { return Value(rt::Date::fromYmd(2024, i, 15)); });
  table::workAreas().select(area);
  w->goTo(1);
  std::string typed;
  for (char c : std::string("2024031599")) GT_KERES(c, typed, state);
  EXPECT_EQ(typed, "20240315");
  EXPECT_EQ(search->caption(), "2024.03.15");
  EXPECT_EQ(w->recNo(), 3u);
  rt::currentTask().settings = saved;
}

TEST_F(LinkedBrowse, RefreshByIdentityKeepsTheCallersPlace) {
  open({"SZAM", 'N', 5, 0}, 30, number);
  rt::registerFunction("GETKBROWSDATA", [this](rt::Args) { return Value(rt::ObjectPtr(data)); });
  table::workAreas().select(area);
  w->setOrder(0);
  w->goTo(17);
  struct Case {
    Value descriptor, recno, all;
    int all_, current;
  } cases[] = {
      {Value::array({Value::array({Value("T")})}), Value(17), Value(false), 0, 0},  // equal, not the same
      {descriptor, Value(17), Value(false), 0, 1},
      {descriptor, Value(17), Value(true), 1, 0},
      {descriptor, Value(16), Value(false), 1, 0},
      {descriptor, Value(), Value(false), 1, 0},
  };
  for (const Case& c : cases) {
    browse->all = browse->current = 0;
    REFRESHBROWSE(c.descriptor, c.recno, c.all);
    EXPECT_EQ(browse->all, c.all_);
    EXPECT_EQ(browse->current, c.current);
    EXPECT_EQ(table::workAreas().current(), area);
    EXPECT_EQ(w->order(), 0);
    EXPECT_EQ(w->recNo(), 17u);
  }
  // Another work area selected: no browse of the thread shows it.
  table::workAreas().select(area + 1);
  browse->all = 0;
  REFRESHBROWSE(descriptor, Value(), Value(true));
  EXPECT_EQ(browse->all, 0);
  rt::unregisterFunction("GETKBROWSDATA");
}

}  // namespace
}  // namespace vab::form::linked_browse_test
