// Code-field checks and pickers over small tables, with the browse and the routines of other
// subsystems as stand-ins: the picker a check opens and its window, a refused code confirmed
// again, sub-accounts of a collective account, goods groups where none are kept, the key help
// with and without maintenance, marking under the list generator, the article picker's layouts
// by marker file, and the caller's hot keys and work area given back.
#include <gtest/gtest.h>

#include <fstream>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "ui/lookup/lookup_stands.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/entry/code_check.h"
#include "ui/entry_form_support.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_fields.h"
#include "ui/lookup/pickers.h"
#include "ui/lookup/switches.h"
#include "ui/texts/keyhelp.h"

namespace vab::lookup::pickers_test {

using rt::Value;
using testing::entry_form::FakeGet;
using vab::testing::ix;
using vab::testing::openSpec;

struct Browse {
  Value window;
  int order = 0;
  std::string help;
  Value columns;
  size_t colours = 0;
  bool maintain = false;
};

class Pickers : public vab::testing::DataDirTest {
 protected:
  Pickers() : DataDirTest("pickers", "I", [](int) {}) {}
  void resetState() override {
    switches_detail::reset();
    entry::code_check_detail::reset();
    form::entry_state_detail::reset();
  }
  void SetUp() override {
    DataDirTest::SetUp();
    gui::test::app();
    win = gui::Window::createDialog("form", {0, 0}, {640, 400});
    stand("KODBROWSE", [this](rt::Args a) {
      Browse b;
      b.window = a[2];
      b.order = table::workAreas().currentArea() ? table::workAreas().currentArea()->order() : -1;
      b.help = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
      b.columns = a[4];
      b.colours = a[8].isArray() ? a[8].asArray()->size() : 0;
      b.maintain = a[9].logicalOr(false);
      browses.push_back(b);
      return pick;
    });
    stand("GET_ERROR", [this](rt::Args) {
      ++errors;
      return Value();
    });
    stand("SAVSETK", [this](rt::Args) {
      ++keySaves;
      return Value("saved");
    });
    stand("RESTSETK", [this](rt::Args a) {
      if (a[1].stringOr("") == "saved") ++keyRestores;
      return Value();
    });
    stand("KODELLGEN", [](rt::Args) { return Value::array(); });
    table::createTable(root_ + "/TPHELY.DBF", {{"TKOD", 'C', 2, 0}, {"TNEV", 'C', 20, 0}});
    rt::publics::set("tphely", makeDescriptor(TableHead{"TPHELY", "Telephelyek", false, {}}, {}, {}, {ix("TPHELY1", "TKOD")}));
    fill("TPHELY", {{"01", "Központ"}, {"02", "Raktár"}});
  }
  void TearDown() override {
    if (win) win->destroy();
    DataDirTest::TearDown();
  }
  void fill(const std::string& file, std::vector<std::vector<Value>> rows) {
    const int a = table::workAreas().use(openSpec(root_ + "/" + file + ".DBF", "FILL"));
    for (auto& r : rows) {
      table::workAreas().area(a)->append();
      for (size_t i = 0; i < r.size(); ++i) table::workAreas().area(a)->fieldPut(static_cast<int>(i + 1), r[i]);
    }
    table::workAreas().close(a);
  }
  // The active entry field of the form, holding `text`, edited, left with Enter.
  std::shared_ptr<FakeGet> active(const std::string& text) {
    auto f = vab::testing::activeField(*win, Value(text));
    f->setMember("cOriginal", Value(""));
    f->setMember("changed", Value(true));
    form::SETGETLASTKEY(Value(13));
    return f;
  }
  static bool kodEllEdit(std::vector<Value> a) { return KODELLEDIT(rt::Args{std::span<Value>(a)}); }
  static Value call(Value (*fn)(rt::Args), std::vector<Value> a) { return fn(rt::Args{std::span<Value>(a)}); }
  static Value win8(double a, double b, double c, double d, double e) {
    return Value::array({Value::number(a), Value::number(b), Value::number(c), Value::number(d), Value(), Value(true),
                         Value::number(e), Value(1)});
  }
  static bool sameWindow(const Value& w, const Value& want) {
    if (!w.isArray() || w.asArray()->size() != 8) return false;
    for (size_t i = 1; i <= 8; ++i)
      if (rt::debugString(w.asArray()->at(i)) != rt::debugString(want.asArray()->at(i))) return false;
    return true;
  }

  std::shared_ptr<gui::Window> win;
  vab::testing::StandIns stand;
  std::vector<Browse> browses;
  Value pick = Value::array();
  int errors = 0, keySaves = 0, keyRestores = 0;
};

TEST_F(Pickers, SiteCheckOpensTheNarrowPickerAndARefusedCodeConfirmedAgain) {
  const Value tphely = rt::publics::get("tphely");
  pick = Value::array({Value("02"), Value("Raktár")});
  // A code that must be given, left empty with Enter: the picker.
  auto f = active("  ");
  EXPECT_TRUE(kodEllEdit({tphely, Value(false), Value(false)}));
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_TRUE(sameWindow(browses[0].window, KODEDITABL(Value(1))));
  EXPECT_EQ(browses[0].order, 1);
  EXPECT_EQ(browses[0].help, WMG("KV"));
  EXPECT_EQ(f->typed.stringOr(""), "02");
  // An unknown code is refused with the code-error box; the same code again opens the picker.
  f = active("99");
  EXPECT_FALSE(kodEllEdit({tphely, Value(false), Value(true)}));
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(browses.size(), 1u);
  EXPECT_TRUE(kodEllEdit({tphely, Value(false), Value(true)}));
  EXPECT_EQ(browses.size(), 2u);
  // Empty accepted where allowed, with Tab as with Enter: no picker; an order of 0 is order 1.
  for (int key : {9, 13}) {
    active("  ");
    form::SETGETLASTKEY(Value(key));
    EXPECT_TRUE(kodEllEdit({tphely, Value(), Value(true), Value(true)})) << key;
    EXPECT_EQ(browses.size(), 2u) << key;
  }
  active("  ");
  kodEllEdit({tphely, Value(true), Value(false), Value(), Value(0), Value(), Value(2)});
  ASSERT_EQ(browses.size(), 3u);
  EXPECT_EQ(browses[2].order, 1);
  EXPECT_EQ(browses[2].help, WMG("KVBM"));
  EXPECT_TRUE(sameWindow(browses[2].window, KODEDITABL(Value(2))));
  EXPECT_EQ(keySaves, keyRestores);
}

TEST_F(Pickers, CollectiveAccountIsReplacedByAChosenSubAccount) {
  for (const char* name : {"FOKSZ", "KSHKOD"}) {
    table::createTable(root_ + "/" + name + ".DBF", {{"FSZAM", 'C', 8, 0}, {"FNEV", 'C', 20, 0}, {"FKARTON", 'L', 1, 0}});
    rt::publics::set(rt::lower(name), makeDescriptor(TableHead{name, name, false, {}}, {}, {},
                                                     {ix((std::string(name) + "1").c_str(), "FSZAM")}));
    fill(name, {{Value("38"), Value("Pénzeszközök"), Value(false)}, {Value("381"), Value("Pénztár"), Value(true)}});
  }
  std::vector<std::string> starts;
  stand("OSZTEDIT", [&](rt::Args a) {
    starts.push_back(a[4].isNil() ? "<none>" : a[4].stringOr(""));
    return Value::array({Value("381     ")});
  });
  auto f = active("38      ");
  EXPECT_TRUE(KODELLOEDIT(rt::publics::get("foksz"), Value(false), Value(false), Value(2)));
  EXPECT_EQ(starts, (std::vector<std::string>{"38"}));
  EXPECT_EQ(f->typed.stringOr(""), "381     ");
  f = active("381     ");
  EXPECT_TRUE(KODELLOEDIT(rt::publics::get("foksz"), Value(false), Value(false), Value(2)));
  EXPECT_EQ(starts.size(), 1u);  // a posting account goes straight to the check
  f = active("38      ");
  EXPECT_TRUE(KODELLOEDIT(rt::publics::get("kshkod"), Value(false), Value(false), Value(2)));
  EXPECT_EQ(starts.size(), 1u);
  EXPECT_EQ(f->typed.stringOr(""), "38      ");
}

TEST_F(Pickers, GroupChecksAcceptAnythingWithoutTheirTables) {
  active("??");
  EXPECT_TRUE(ACSOPELL(Value(true)));
  EXPECT_TRUE(VCSOPELL(Value(true), Value(true)));
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(browses.empty());
}

TEST_F(Pickers, MarkingModeUnderTheListGenerator) {
  int folded = 0;
  stand("GLFELDOLG", [&](rt::Args) {
    ++folded;
    return Value();
  });
  table::createTable(root_ + "/CALLER.DBF", {{"X", 'C', 1, 0}});
  fill("CALLER", {{Value("a")}, {Value("b")}});
  const int caller = table::workAreas().use(openSpec(root_ + "/CALLER.DBF", "CALLER"));
  table::workAreas().area(caller)->goTo(2);
  {
    VAB_PROC("GENLEV");
    call(KODEDIT, {rt::publics::get("tphely"), Value(1), Value(false)});
  }
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].help, WMG("KV") + ",+/-");
  EXPECT_EQ(browses[0].colours, 2u);
  EXPECT_EQ(folded, 1);
  call(KODEDIT, {rt::publics::get("tphely")});
  EXPECT_EQ(browses[1].colours, 1u);
  EXPECT_EQ(folded, 1);
  // The caller's work area and record, and its hot keys, are back.
  EXPECT_EQ(table::workAreas().current(), caller);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 2u);
  EXPECT_EQ(keySaves, 2);
  EXPECT_EQ(keyRestores, 2);
}

class ArticlePicker : public Pickers {
 protected:
  void SetUp() override {
    Pickers::SetUp();
    std::vector<table::FieldDef> f{{"ASZAM", 'C', 6, 0}, {"ANEV", 'C', 30, 0}};
    for (int i = 3; i <= 17; ++i) f.push_back({"F" + std::to_string(i), 'N', 8, 0});
    table::createTable(root_ + "/AGTOR.DBF", f);
    table::createTable(root_ + "/AGTORK.DBF", f);
    IndexSpec code = ix("AGTOR_SZ", "ASZAM"), name = ix("AGTOR_NV", "UPPER(LEFT(ANEV,25))");
    rt::publics::set("agtor", makeDescriptor(TableHead{"AGTOR", "Árutörzs", false, {}}, {}, {}, {code, name}));
    rt::publics::set("agtork", makeDescriptor(TableHead{"AGTORK", "Árutörzs", false, {}}, {}, {},
                                              {ix("AGTORK1", "ASZAM"), ix("AGTORK2", "UPPER(LEFT(ANEV,25))")}));
  }
  // The columns of the picker's browse: a field number, or "*" for a computed column.
  std::string layout() {
    std::vector<Value> a{rt::publics::get("agtor"), Value(1)};
    CIKKEDIT(rt::Args{std::span<Value>(a)});
    std::string out;
    for (const Value& c : browses.back().columns.asArray()->items)
      out += (out.empty() ? "" : " ") + (c.isNumeric() ? std::to_string(c.asInt()) : std::string("*"));
    return out;
  }
  void marker(const char* f) {
    std::ofstream(root_ + "/" + f) << "";
    switches_detail::reset();
  }
};

TEST_F(ArticlePicker, LayoutsByMarkerFile) {
  EXPECT_EQ(layout(), "1 2 7 3 * * 14 15 16 17 6 12 10 9");
  marker("CIKKKSZL.TXT");
  EXPECT_EQ(layout(), "1 2 * 3 7 * 14 15 16 17 6 12 10 9");
  std::filesystem::remove(root_ + "/CIKKKSZL.TXT");
  marker("BRUTELAR.TXT");
  EXPECT_EQ(layout(), "1 2 * 7 6 3 * 15 * 16 * 17 5");
  marker("MEEGYNEM.TXT");
  EXPECT_EQ(layout(), "1 * * * 7 3 14 15 16 17 6 5 12 10 9");
  marker("KESZLNEM.TXT");
  EXPECT_EQ(layout(), "1 2 7 3 6");
  EXPECT_EQ(browses.back().window.asArray()->at(7).numberOr(0), 1);
  // Kept for the run: a marker removed now changes nothing.
  std::filesystem::remove(root_ + "/KESZLNEM.TXT");
  EXPECT_EQ(layout(), "1 2 7 3 6");
}

TEST_F(ArticlePicker, CopyOfTheArticleTableNeverOffersNew) {
  std::vector<Value> a{rt::publics::get("agtor"), Value(1), Value(), Value(true)};
  CIKKEDIT(rt::Args{std::span<Value>(a)});
  a[0] = rt::publics::get("agtork");
  CIKKEDIT(rt::Args{std::span<Value>(a)});
  ASSERT_EQ(browses.size(), 2u);
  EXPECT_TRUE(browses[0].help.starts_with(WMG("KVB") + ","));
  EXPECT_TRUE(browses[0].maintain);
  EXPECT_TRUE(browses[1].help.starts_with(WMG("KV") + ","));
  EXPECT_FALSE(browses[1].maintain);
  EXPECT_EQ(keySaves, keyRestores);
}

TEST(PickerWindows, ByNumber) {
  auto w = [](const Value& v) { return rt::debugString(KODEDITABL(v)); };
  const std::string narrow = w(Value(1)), wide = w(Value(2));
  EXPECT_NE(narrow, wide);
  EXPECT_EQ(w(Value()), wide);
  EXPECT_EQ(w(Value("x")), wide);
  EXPECT_EQ(KODEDITABL(Value(1)).asArray()->at(3).numberOr(0), 23);
  EXPECT_EQ(KODEDITABL(Value(2)).asArray()->at(4).numberOr(0), 78);
}

}  // namespace vab::lookup::pickers_test
