// The criteria window: rows and controls completed, hidden and extra elements, numbers over
// texts, the keys of the window (";", "!", "#", Esc, close), what it restores, and its layout
// (bottom row, tab pages, the "to" fields moved together, two or three buttons, touch keys).
#include "print/lists/genlev.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "print/lists/criteria_memory.h"
#include "print/lists/list_dialog_fixture.h"
#include "print/lists/list_fields.h"
#include "print/lists/work_tables_fixture.h"

namespace vab::test {
namespace {

namespace key = gui::key;

using CriteriaDialog = ListDialog;

// The program's thread object in brief: its members by name.
class ListThread : public gui::FunctionThread {
 public:
  std::string className() const override { return "THREAD_R"; }
  Value getMember(std::string_view name) override {
    const std::string n = rt::upperName(name);
    if (n == "CARGO") return cargo;
    auto it = members.find(n);
    return it == members.end() ? Value() : it->second;
  }
  void setMember(std::string_view name, const Value& v) override {
    const std::string n = rt::upperName(name);
    if (n == "CARGO") cargo = v;
    else members[n] = v;
  }
  std::map<std::string, Value> members;
};

// One criterion as the look-ups of the test answer for it: type letter, empty value's text and
// the current value.
struct Field {
  std::string type;
  std::string text;
  Value value;
};

class GenlevTest : public WorkTablesFixture {
 protected:
  void SetUp() override {
    WorkTablesFixture::SetUp();
    gui::test::app();
    criteria_memory_detail::reset();
    list_fields_detail::resetMoves();
    makeSource(4);
    fields = {{"C", "      ", Value("ABC   ")},
              {"C", "          ", Value("")},
              {"N", "      0.00", Value(0.0, 2)},
              {"D", "    .  .  ", Value(rt::Date())},
              {"L", "N", Value(false)}};
    rt::registerFunction("CADATGEN", [this](rt::Args a) {
      const Field& f = field(a[1]);
      if (a.count() >= 2) a.ref(2) = Value(f.type);
      return Value(f.text);
    });
    rt::registerFunction("ADATGEN", [this](rt::Args a) { return field(a[1]).value; });
    rt::registerFunction("FEJGEN", [](rt::Args a) { return Value("Mező" + std::to_string(a[2].asInt())); });
    rt::registerFunction("ABLAKNYIT", [this](rt::Args a) {
      specs.push_back(a[1]);
      auto w = CriteriaDialog::make(a[2].asArray()->at(1).stringOr(""), gui::Size{700, 500});
      windows.push_back(w);
      return Value(rt::ObjectPtr(w));
    });
    rt::registerFunction("HELPCOLL", [](rt::Args a) {
      if (a.count() >= 2) a.ref(2) = Value(7);
      return Value("Súgó " + a[1].stringOr(""));
    });
    rt::registerFunction("FELSOROL", [this](rt::Args a) {
      enumerations.push_back(a[7].stringOr("?"));
      return Value();
    });
    // The thread's hot keys (the menu system's).
    rt::registerFunction("SETKEY_R", [this](rt::Args a) {
      const int64_t k = a[1].asInt();
      const Value old = hot[k];
      if (a.count() >= 2) hot[k] = a[2];
      return old;
    });
    rt::registerFunction("BUTTONGEN", [this](rt::Args a) {
      touch.push_back(a[1].stringOr(""));
      return Value();
    });
  }
  void TearDown() override {
    for (auto& w : windows) w->destroy();
    criteria_memory_detail::reset();
    WorkTablesFixture::TearDown();
  }
  const Field& field(const Value& spec) const {
    const size_t n = static_cast<size_t>(spec.numberOr(1));
    return fields[std::min(n, fields.size()) - 1];
  }
  // The descriptor of SRC (made by each test that runs the window), one title per field.
  Value table() const {
    Value names = Value::array();
    for (size_t i = 1; i <= fields.size(); ++i) names.asArray()->items.emplace_back("Mező" + std::to_string(i));
    return makeDescriptor(TableHead{"SRC", "Forrás", false, {}}, names, names);
  }
  // Runs GENLEV in a function thread; `keys` is called once the window reads input.
  Value run(std::vector<Value> args, const std::function<void(gui::FunctionThread&, CriteriaDialog&)>& keys,
            Value* heading = nullptr) {
    Value result;
    auto t = std::make_shared<ListThread>();
    t->start([&] {
      rt::setTaskDataDir(data_.string() + "/");
      rt::PrivateScope scope;
      for (const auto& [name, value] : privates) scope.declare(name, value);
      std::vector<Value> argv = args;
      try {
        result = GENLEV(rt::Args(std::span<Value>(argv)));
      } catch (const rt::RuntimeError& e) {
        std::cerr << e.what() << "\n";
        for (auto& f : e.info().callStack) std::cerr << "  at " << f << "\n";
        throw;
      }
      if (heading && argv.size() >= 11) *heading = argv[10];
    });
    if (!gui::test::waitReading(*t)) {
      ADD_FAILURE() << "the window does not read: " << t->lastError();
    } else {
      keys(*t, *windows.back());
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t));
    return result;
  }
  // The entry fields of the last window, in creation order.
  std::vector<std::shared_ptr<gui::Control>> gets() const {
    std::vector<std::shared_ptr<gui::Control>> out;
    for (auto& c : gui::test::controls(windows.back()->drawingArea()))
      if (rt::upperName(c->className()) == "TDCXGET") out.push_back(c);
    return out;
  }
  std::vector<Value> standard(const Value& specsArg, const Value& controls, const Value& win = {}) const {
    return {Value(0), table(),
            win.isNil() ? Value::array({Value(5), Value(1), Value(12), Value(60)}) : win, Value("Lista"), specsArg,
            controls, Value(12), Value(10), Value(1), Value(1), Value("")};
  }

  std::vector<Field> fields;
  std::vector<Value> specs;
  std::vector<std::shared_ptr<CriteriaDialog>> windows;
  std::vector<std::string> enumerations, touch;
  std::vector<std::pair<std::string, Value>> privates;
  std::map<int64_t, Value> hot;  // declared in the window's thread
};

TEST_F(GenlevTest, EveryFieldOfTheTableWithRangesForNumbersAndDates) {
  Value heading;
  const Value controls = Value::array();
  const Value win = Value::array({Value(5), Value(1), Value(12), Value(60)});
  std::vector<std::string> captions;
  size_t fieldCount = 0;
  const Value felt = run(standard(Value(), controls, win), [&](gui::FunctionThread& t, CriteriaDialog& w) {
    fieldCount = gets().size();
    for (const Value& s : w.aStatic.asArray()->items)
      captions.push_back(std::dynamic_pointer_cast<gui::Control>(s.asObject())->caption());
    gui::test::sendKey(t, key::PgDn);
  }, &heading);
  ASSERT_EQ(felt.asArray()->size(), 5u);
  // KOD, NEV one field each; AR and DATUM "from" and "to"; OK one.
  EXPECT_EQ(fieldCount, 7u);
  EXPECT_EQ(captions.front(), " 1. Mező1");
  EXPECT_EQ(felt.asArray()->at(1).asArray()->at(1).asString(), "      ");
  EXPECT_EQ(felt.asArray()->at(2).asArray()->at(1).asString(), "          ");  // the entry width
  EXPECT_EQ(felt.asArray()->at(3).asArray()->at(1).asNumber(), 0);
  EXPECT_TRUE(felt.asArray()->at(4).asArray()->at(2).asDate().empty());
  EXPECT_EQ(felt.asArray()->at(5).asArray()->at(1).asString(), " ");
  // The controls were completed into the caller's array: ranges for N and D.
  ASSERT_EQ(controls.asArray()->size(), 5u);
  EXPECT_TRUE(controls.asArray()->at(1).isNil());
  EXPECT_TRUE(controls.asArray()->at(3).asArray()->at(1).asLogical());
  EXPECT_TRUE(controls.asArray()->at(4).asArray()->at(1).asLogical());
  // Bottom row: 5 + 5 rows + 1 + 4.
  EXPECT_EQ(win.asArray()->at(3).asNumber(), 15);
}

TEST_F(GenlevTest, HiddenCriteriaExtraElementDefaultsAndNumbersOverTexts) {
  fields[1] = {"N", "   ", Value("  7")};  // a number kept as text
  const Value controls = Value::array({Value::array({Value(false), Value("A"), Value("Z")}),
                                       Value::array({Value(), Value(), Value("999")}),
                                       Value::array({Value(true), Value(), Value(), Value(), Value(1.5, 2), Value(), Value(true)})});
  const Value specsArg = Value::array({Value(1), Value(2), Value(3)});
  size_t fieldCount = 0;
  const Value felt = run(standard(specsArg, controls), [&](gui::FunctionThread& t, CriteriaDialog&) {
    fieldCount = gets().size();
    gui::test::sendKey(t, key::PgDn);
  });
  ASSERT_EQ(felt.asArray()->size(), 3u);
  EXPECT_EQ(felt.asArray()->at(1).asArray()->at(1).asString(), "A");  // hidden: the fixed values
  EXPECT_EQ(felt.asArray()->at(1).asArray()->at(2).asString(), "Z");
  EXPECT_EQ(felt.asArray()->at(2).asArray()->at(1).asString(), "   ");  // empty: blanks of the picture
  const Value third = felt.asArray()->at(3);
  ASSERT_EQ(third.asArray()->size(), 3u);
  EXPECT_EQ(third.asArray()->at(1).asNumber(), 1.5);  // the default "from"
  EXPECT_EQ(third.asArray()->at(2).asNumber(), 0);
  EXPECT_TRUE(third.asArray()->at(3).asLogical());
  EXPECT_EQ(fieldCount, 3u);  // no field for the hidden one
}

TEST_F(GenlevTest, KeysOfTheWindow) {
  const Value specsArg = Value::array({Value(1), Value(2)});
  const Value felt = run(standard(specsArg, Value()), [&](gui::FunctionThread& t, CriteriaDialog&) {
    auto g = gets();
    ASSERT_EQ(g.size(), 2u);
    // ";" in the empty text field opens the enumeration window; typed after text it is a character.
    gui::test::sendKey(g[0], ';');
    gui::test::sendKeys(g[0], "AB");
    gui::test::sendKey(g[0], ';');
    gui::test::sendKey(g[0], 'C');
    // "!" and "#" mark the active field's row, never typed.
    gui::test::sendKey(g[0], '!');
    gui::test::sendKey(g[0], '#');
    gui::test::sendKey(g[0], '#');
    gui::test::sendKey(t, key::PgDn);
  });
  EXPECT_EQ(enumerations, (std::vector<std::string>{"C"}));
  ASSERT_EQ(felt.asArray()->size(), 2u);
  const Value first = felt.asArray()->at(1);
  EXPECT_EQ(rt::rtrim(first.asArray()->at(1).asString()), "AB;C");
  ASSERT_GE(first.asArray()->size(), 4u);
  // "!" marks, "#" clears any mark, the second "#" asks for the empty value.
  EXPECT_TRUE(first.asArray()->at(4).isLogical() && first.asArray()->at(4).asLogical());
  EXPECT_EQ(felt.asArray()->at(2).asArray()->size(), 2u);
}

TEST_F(GenlevTest, EscAndCloseReturnNothingButCloseAcceptsASavedListsLaterTable) {
  Value heading("x");
  const Value esc = run(standard(Value::array({Value(1)}), Value()), [](gui::FunctionThread& t, CriteriaDialog&) {
    gui::test::sendKey(t, key::Esc);
  }, &heading);
  EXPECT_TRUE(esc.isArray() && esc.asArray()->size() == 0);
  EXPECT_EQ(heading.stringOr("?"), "");
  const Value closed = run(standard(Value::array({Value(1)}), Value()), [](gui::FunctionThread&, CriteriaDialog& w) {
    gui::postEvent(w.drawingAreaPtr(), gui::ev::Close);
  });
  EXPECT_EQ(closed.asArray()->size(), 0u);

  // A saved list is running (its query names other tables): closing the window of a later
  // table accepts.
  privates = {{"cLekFldSpec", Value("MASIK 1,2")}};
  std::vector<Value> args = standard(Value::array({Value(1)}), Value());
  args[0] = Value(3);
  const Value accepted = run(args, [](gui::FunctionThread&, CriteriaDialog& w) {
    gui::postEvent(w.drawingAreaPtr(), gui::ev::Close);
  });
  EXPECT_EQ(accepted.asArray()->size(), 1u);
  // Its first table (no offset): closing leaves.
  const Value left = run(standard(Value::array({Value(1)}), Value()), [](gui::FunctionThread&, CriteriaDialog& w) {
    gui::postEvent(w.drawingAreaPtr(), gui::ev::Close);
  });
  EXPECT_EQ(left.asArray()->size(), 0u);
}

TEST_F(GenlevTest, WhatTheWindowChangedIsRestored) {
  const int src = table::workAreas().areaOf("SRC");
  table::WorkArea& a = *table::workAreas().area(src);
  a.goTo(3);
  const std::string kept = rt::currentTask().settings.dateFormat;
  rt::currentTask().settings.dateFormat = "yy.mm.dd";
  std::string inside;
  run(standard(Value::array({Value(1)}), Value()), [&](gui::FunctionThread& t, CriteriaDialog&) {
    gui::test::sendKey(t, key::PgDn);
  });
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "yy.mm.dd");
  rt::currentTask().settings.dateFormat = kept;  // the main task's format for the tests after
  EXPECT_EQ(table::workAreas().current(), src);
  EXPECT_EQ(a.recNo(), 3u);
}

TEST_F(GenlevTest, PreviousCriteriaAddTheThirdButton) {
  auto buttonCaptions = [](CriteriaDialog& w) {
    std::vector<std::string> out;
    for (auto& c : gui::test::controls(w.drawingArea()))
      if (c->kind() == gui::ControlKind::PushButton) out.emplace_back(rt::alltrim(c->caption()));
    return out;
  };
  std::vector<std::string> first, second;
  auto call = [&](std::vector<std::string>& seen, int keyCode) {
    return run(standard(Value::array({Value(1)}), Value()), [&](gui::FunctionThread& t, CriteriaDialog& w) {
      seen = buttonCaptions(w);
      auto g = gets();
      if (keyCode == 0) {
        gui::test::sendKeys(g[0], "XY");
        gui::test::sendKey(t, key::PgDn);
      } else {
        gui::test::sendKey(t, key::fn(3));
        gui::test::sendKey(t, key::PgDn);
      }
    });
  };
  // Both calls come from here, the same call site.
  VAB_PROC("LISTA");
  call(first, 0);
  EXPECT_TRUE(previousCriteria().present);
  EXPECT_EQ(previousCriteria().count, 1u);
  const Value again = call(second, 1);
  EXPECT_EQ(first.size() + 1, second.size());
  EXPECT_NE(std::find(second.begin(), second.end(), "F3 : Előző ism."), second.end());
  EXPECT_EQ(rt::rtrim(again.asArray()->at(1).asArray()->at(1).asString()), "XY");
}

// Three criteria on one tab page: the bottom row gets 2.5 rows more; two ranges whose "to" fields
// would overlap their "from" fields move right together, past the widest "from" field.
TEST_F(GenlevTest, TabPageBottomAndMovedRangeFields) {
  fields[0] = {"N", "   0.00", Value(0.0, 2)};
  fields[1] = {"N", "         0.00", Value(0.0, 2)};
  const Value win = Value::array({Value(5), Value(1), Value(12), Value(60)});
  std::vector<Value> args = standard(Value::array({Value(1), Value(2), Value(3)}), Value(), win);
  args[6] = Value(1);  // "to" one column right of the entry column
  args.push_back(Value());
  args.push_back(Value::array({Value::array({Value("Első"), Value(3)})}));
  std::vector<std::pair<double, double>> from, to;  // x and right edge
  run(args, [&](gui::FunctionThread& t, CriteriaDialog&) {
    for (auto& c : gui::test::controls(windows.back()->drawingArea())) {
      auto x = std::dynamic_pointer_cast<gui::Control>(c);
      if (rt::upperName(x->className()) != "TDCXGET") continue;
      const Value sub = x->getMember("Subscript");
      if (sub.asArray()->at(1).asNumber() > 2) continue;
      (sub.asArray()->at(2).asNumber() == 1 ? from : to).push_back({x->position().x, x->position().x + x->size().width});
    }
    gui::test::sendKey(t, key::PgDn);
  });
  EXPECT_EQ(win.asArray()->at(3).asNumber(), 15.5);
  ASSERT_EQ(from.size(), 2u);
  ASSERT_EQ(to.size(), 2u);
  EXPECT_EQ(to[0].first, to[1].first);  // together
  EXPECT_GT(to[0].first, std::max(from[0].second, from[1].second));
}

TEST_F(GenlevTest, TouchScreenKeys) {
  privates = {{"TScreen", Value(true)}};
  run(standard(Value::array({Value(1)}), Value()), [](gui::FunctionThread& t, CriteriaDialog&) {
    gui::test::sendKey(t, key::PgDn);
  });
  EXPECT_EQ(touch, (std::vector<std::string>{"  Le  ", " Fel  ", "Billen", "Keres ", "  +   ", "  -   "}));
}

TEST(GenlevLayoutTest, BottomRowsButtonsAndShifts) {
  EXPECT_EQ(genlev_layout::bottomRow(5, 3, 1, 1, false), 13);
  EXPECT_EQ(genlev_layout::bottomRow(5, 3, 1, 1, true), 15.5);
  // Pages given by counts take the visible specs in order; the tallest page decides.
  const Value pages = Value::array({Value::array({Value("A"), Value(2)}), Value::array({Value("B"), Value(3)})});
  std::vector<Value> specs{Value(1), Value(2), Value(3), Value(4), Value(5)};
  EXPECT_EQ(genlev_layout::rowsNeeded(5, pages, specs), 3u);
  EXPECT_EQ(pages.asArray()->at(2).asArray()->at(2).asArray()->at(1).asNumber(), 3);
  EXPECT_EQ(genlev_layout::entryColumn(14), 15 - 2);
  const auto two = genlev_layout::buttons(500, false);
  EXPECT_EQ(two.x, (std::vector<double>{100, 300}));
  const auto three = genlev_layout::buttons(700, true);
  EXPECT_EQ(three.x, (std::vector<double>{100, 300, 500}));
  genlev_layout::Shift s;
  genlev_layout::noteShift(s, 200, 150);  // far enough: nothing
  EXPECT_FALSE(s.any);
  genlev_layout::noteShift(s, 200, 230);
  genlev_layout::noteShift(s, 200, 260);
  genlev_layout::noteShift(s, 200, 240);
  EXPECT_TRUE(s.any);
  EXPECT_EQ(s.from, 200);
  EXPECT_EQ(s.to, 260);
}

}  // namespace
}  // namespace vab::test
