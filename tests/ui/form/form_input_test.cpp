#include "ui/form/form_input.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "form_fixture.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/macro.h"
#include "ui/form/form_values.h"

namespace vab {
namespace {

using rt::Value;
namespace key = gui::key;
using testing::DialogStandIn;
using testing::EntryStandIn;
using testing::StateStandIn;

// The class object that GETDATA() answers: New gives a fresh form state.
class ClassStandIn : public rt::Object {
 public:
  std::string className() const override { return "GetData"; }
  Value callMethod(std::string_view, rt::Args) override { return Value(rt::ObjectPtr(std::make_shared<StateStandIn>())); }
};

class GeneratedForm : public testing::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    gui::test::app();
    standInGeometry();
    for (const char* n : {"OGETDATA", "AGETLIST", "OGETACTIVE"})
      standIn(n, [this, n](rt::Args) { return vars_[n]; });
    for (const char* n : {"SETOGETDATA", "SETAGETLIST", "SETOGETACTIVE"})
      standIn(n, [this, n](rt::Args a) {
        vars_[std::string(n).substr(3)] = a[1];
        return Value();
      });
    standIn("SETGETLASTKEY", [](rt::Args) { return Value(); });
    // The drain of queued events before the loop reads would take the keys a test posts first.
    standIn("TDMTQ", [](rt::Args) { return Value(); });
    standIn("ABLAKSOR", [](rt::Args a) { return Value(static_cast<int>(a[1].asArray()->size())); });
    standIn("GETDATA", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<ClassStandIn>())); });
    standIn("GETLASTWIN1", [](rt::Args) { return Value(); });
    standIn("ABLAKNYIT", [this](rt::Args a) {
      win_ = DialogStandIn::make(a[2].stringOr(""), gui::Size{700, 400});
      win_->show();
      return Value(rt::ObjectPtr(win_));
    });
    standIn("GETGEN", [this](rt::Args a) {
      auto parent = std::dynamic_pointer_cast<gui::Control>(a[1].asObject());
      auto e = gui::makeControl<EntryStandIn>(*parent, gui::Point{a[5].numberOr(0) * 8, 300 - a[4].numberOr(0) * 18},
                                              gui::Size{120, 18});
      e->members = {{"BWHEN", a[6]}, {"BVALID", a[7]}, {"AHOTKEYS", Value::array()}};
      e->dataLink = a[8];
      e->getData();
      gets_.push_back(e);
      return Value(rt::ObjectPtr(e));
    });
    standIn("BUTTONGEN", [this](rt::Args a) {
      auto b = gui::makeControl<gui::PushButton>(win_->drawingArea(), gui::Point{a[3].numberOr(0), 5}, gui::Size{90, 24});
      b->setCaption(a[1].isNumeric() ? "#" + std::to_string(a[1].asInt()) : a[1].stringOr(""));
      b->activateBlock = a[2];
      return Value(rt::ObjectPtr(b));
    });
    standIn("GPUSHBGEN", [](rt::Args) { return Value::array(); });
    standIn("INFOGOMB", [](rt::Args) { return Value(); });
    standIn("WINSIZEELL", [](rt::Args) { return Value(); });
    standIn("STATUSBAR", [this](rt::Args) {
      status_ = gui::makeControl<gui::Static>(win_->drawingArea(), gui::Point{0, 0}, gui::Size{600, 18});
      return Value(rt::ObjectPtr(status_));
    });
    standIn("HELPCOLL", [](rt::Args a) { return Value("Súgó: " + a[1].stringOr("")); });
    standIn("GETTOOLTIP", [](rt::Args a) { return a[1]; });
    standIn("SETABLPOS", [](rt::Args) { return Value(); });
    standIn("ABLAKNOVEL", [](rt::Args) { return Value(); });
    standIn("FIRSTGET", [](rt::Args a) { return elem(a[1], 1); });
    standIn("AKTINDEXCOLOR", [](rt::Args) { return Value(0xAAFAFA); });
  }
  void TearDown() override {
    if (win_) win_->destroy();
    FormTest::TearDown();
  }
  Value descriptor() {
    return Value::array({Value::array({Value("PARTNER"), Value("Partnerek"), Value(false)}),
                         Value::array({Value("Kód"), Value("Név"), Value("Összeg")})});
  }
  FormCall formCall(const Value& fields, int nJel) {
    FormCall c;
    c.aDataBase = descriptor();
    c.aAblak = Value::array({3, 5, 10, 60, Value(), Value(true), 3, 1});
    c.cCim = Value("Partner karbantartás");
    c.aField = fields;
    c.nJel = nJel;
    c.lFinish = &finish_;
    c.xWinPos = &winPos_;
    return c;
  }
  std::vector<std::string> buttonCaptions() {
    std::vector<std::string> out;
    for (auto& c : gui::test::controls(win_->drawingArea(), gui::ControlKind::PushButton)) out.push_back(c->caption());
    return out;
  }

  std::map<std::string, Value> vars_;
  std::shared_ptr<DialogStandIn> win_;
  std::shared_ptr<gui::Static> status_;
  std::vector<std::shared_ptr<EntryStandIn>> gets_;
  Value finish_, winPos_;
};

TEST_F(GeneratedForm, EditAcceptWriteBackAndLeave) {
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  p.fieldPut(1, Value("K1"));
  p.fieldPut(2, Value("Régi név"));
  p.fieldPut(3, Value(10.5, 2));
  rt::PrivateScope s;
  Value aGet = s.declare("aGet", Value::array(std::vector<Value>(9)));
  int validRuns = 0;
  Value nameValid = Value(rt::CodeBlock::fromFunction([&](rt::Args) {
    ++validRuns;
    return Value(!rt::alltrim(aGet.asArray()->at(2).stringOr("")).empty());
  }));
  Value fields = Value::array({testing::spec(Value(1)), testing::spec(Value(2), {Value(), nameValid}),
                               testing::spec(Value(3))});
  AGETGEN(descriptor(), fields, 2);

  // Esc: nothing is written.
  FormCall c = formCall(fields, 2);
  testing::WhenReading esc([] { gui::postKey(rt::currentTask(), key::Esc); });
  EXPECT_EQ(AGETINP(c), 27);
  ASSERT_TRUE(win_);
  EXPECT_EQ(win_->title(), "Partner karbantartás");
  std::vector<std::string> labels;
  for (auto& l : win_->members["ASTATIC"].asArray()->items)
    labels.push_back(std::dynamic_pointer_cast<gui::Control>(l.asObject())->caption());
  EXPECT_EQ(labels, (std::vector<std::string>{"Kód   ", "Név   ", "Összeg"}));
  EXPECT_EQ(buttonCaptions(), (std::vector<std::string>{"#12", "#11", "#13"}));
  ASSERT_EQ(gets_.size(), 3u);
  EXPECT_EQ(rt::rtrim(gets_[1]->text()), "Régi név");
  EXPECT_EQ(status_->caption(), "Súgó: KOD");  // the first field's help in the status line
  EXPECT_EQ(elem(c.aAblak, 3).asNumber(), 3 + 3 + 3 + 1);
  EXPECT_TRUE(winPos_.isArray());
  EXPECT_EQ(rt::rtrim(p.fieldGet(2).asString()), "Régi név");
  win_->destroy();
  gets_.clear();

  // A failing VALID keeps the form open; after the correction PgDn accepts.
  aGet.asArray()->at(2) = Value(std::string(20, ' '));
  c = formCall(fields, 2);
  Value noShow;
  testing::WhenReading accept([&] {
    gui::postKey(rt::currentTask(), key::PgDn);
    gui::postWork(rt::currentTask(), [&] {
      rt::findVar("WIN_NO_SHOW", noShow);  // windows opened from the running form show
      gets_[1]->setText("Új név");
      gets_[1]->setData();
      gui::postKey(rt::currentTask(), key::PgDn);
    });
  });
  EXPECT_EQ(AGETINP(c), 3);
  EXPECT_EQ(validRuns, 2);
  EXPECT_FALSE(noShow.logicalOr(true));
  EXPECT_FALSE(rt::varExists("WIN_NO_SHOW"));
  EXPECT_FALSE(finish_.logicalOr(true));
  AGETFELD(fields, 2);
  EXPECT_EQ(rt::rtrim(p.fieldGet(2).asString()), "Új név");
  AGETMEGJR();
}

TEST_F(GeneratedForm, AViewThatDoesNotWaitShowsTheValues) {
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  p.fieldPut(2, Value("Kovács"));
  p.fieldPut(3, Value(1234.5, 2));
  rt::PrivateScope s;
  s.declare("aGet", Value::array(std::vector<Value>(9)));
  Value fields = Value::array({testing::spec(Value(2)), testing::spec(Value(3))});
  AGETGEN(descriptor(), fields, 4);
  FormCall c = formCall(fields, 4);
  c.lNoWait = Value(true);
  c.lBrows = Value(true);
  standIn("GKODKIF", [](rt::Args) { return Value(); });
  EXPECT_EQ(AGETINP(c), key::PgDn);
  std::vector<std::string> shown;
  for (auto& b : win_->members["ASLE"].asArray()->items)
    shown.push_back(gui::test::textOf(*std::dynamic_pointer_cast<gui::Control>(b.asObject())));
  EXPECT_EQ(shown, (std::vector<std::string>{"Kovács              ", "   1234.50"}));
  EXPECT_TRUE(buttonCaptions().empty());
  AGETMEGJR();
}

TEST_F(GeneratedForm, WhatEachKindOfFieldGets) {
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  p.fieldPut(7, Value("memo szöveg"));
  rt::PrivateScope s;
  Value aGet = s.declare("aGet", Value::array(std::vector<Value>(12)));
  Value ownValid = Value(rt::macroBlock("{||.T.}"));
  Value fields = Value::array({
      testing::spec(Value(7)),                                           // memo: the memo blocks
      testing::spec(Value(7), {Value(rt::macroBlock("{||.T.}"))}),       // memo with its own literal WHEN
      testing::spec(Value(8)),                                           // date: the date check
      testing::spec(Value(8), {Value(), ownValid}),                      // date with a VALID of its own
      testing::spec(Value(1), {Value(), Value(), Value(), Value(), Value(), Value(1)}),  // display-only
      testing::spec(Value::array({Value("Számolt"), Value(), Value("C"), Value(11), Value("")}),
                    {Value(), Value(), Value(), Value(), Value(), Value(1)}),  // display-only, slot NIL
      testing::spec(Value(2), {Value(), Value(), Value(), Value(), Value(), Value(false)}),  // typed: the code not drawn
  });
  AGETGEN(descriptor(), fields, 2);
  std::vector<std::string> opened;
  standIn("MEDIT", [&](rt::Args a) {
    opened.push_back(a[1].stringOr(""));
    return Value();
  });
  standIn("GETPOS", [](rt::Args) { return Value(); });
  standIn("NLASTKEY", [](rt::Args) { return Value(0); });
  std::vector<size_t> listSizes;
  standIn("SETAGETLIST", [&](rt::Args a) {
    listSizes.push_back(a[1].isArray() ? a[1].asArray()->size() : 0);
    vars_["AGETLIST"] = a[1];
    return Value();
  });
  FormCall c = formCall(fields, 2);
  c.nMemo = Value(5);
  testing::WhenReading esc([] { gui::postKey(rt::currentTask(), key::Esc); });
  EXPECT_EQ(AGETINP(c), 27);
  // Six controls: the display-only value without a slot gets none; one display-only entry; the
  // entry whose special mark is false is typed into like the others.
  ASSERT_EQ(gets_.size(), 6u);
  Value speckod = vars_["OGETDATA"].asObject()->getMember("aSpeckod");
  ASSERT_EQ(speckod.asArray()->size(), 1u);
  EXPECT_EQ(speckod.asArray()->at(1).asObject(), gets_[4]);
  EXPECT_EQ(listSizes, (std::vector<size_t>{5, 0}));  // the form's list, then the caller's back
  EXPECT_TRUE(vars_["AGETLIST"].isNil());
  // The memo's WHEN opens the editor for a text longer than the entry.
  Value when = gets_[0]->members["BWHEN"];
  ASSERT_TRUE(when.isBlock());
  (*when.asBlock())();
  EXPECT_EQ(opened, (std::vector<std::string>{"memo szöveg"}));
  EXPECT_EQ(gets_[1]->members["BWHEN"].asBlock()->source(), "{||.T.}");
  EXPECT_TRUE(gets_[1]->members["BVALID"].isNil());
  // A date entry without VALID gets the date check; one with its own keeps it.
  EXPECT_TRUE(gets_[2]->members["BVALID"].isBlock());
  EXPECT_EQ(gets_[3]->members["BVALID"].asBlock().get(), ownValid.asBlock().get());
  AGETMEGJR();
}

TEST_F(GeneratedForm, PushButtonsByModeAndHooks) {
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  struct Case {
    const char* what;
    int nJel;
    bool tscreen;
    Value nOldal, lBrows, lNoWait, cCim;
    int key;
    std::vector<std::string> buttons;
  } cases[] = {
      {"edit", 2, false, Value(), Value(), Value(), Value("C"), key::Esc, {"#12", "#11", "#13"}},
      {"edit, text buttons, second window", 1, true, Value(2), Value(), Value(), Value("C"), key::Esc,
       {"Mégse", "  OK  ", " Előző ablak : PGUP "}},
      {"view with PgDn in its key help", 4, false, Value(), Value(true), Value(), Value::array({Value("C"), Value(",PgDn")}),
       key::Esc, {"#12", "#11"}},
      {"view", 4, false, Value(), Value(true), Value(), Value("C"), key::Esc, {"#11"}},
      {"view, first of two windows", 4, false, Value(1), Value(true), Value(), Value("C"), key::Right,
       {"#11", " Követk.ablak : Jobbra nyíl "}},
      {"delete", 3, false, Value(), Value(true), Value(), Value("C"), 0, {}},
      {"view not waiting", 4, false, Value(), Value(true), Value(1), Value("C"), 0, {}},
  };
  for (const auto& c : cases) {
    rt::PrivateScope s;
    s.declare("aGet", Value::array(std::vector<Value>(9)));
    if (c.tscreen) s.declare("TScreen", Value(true));
    Value fields = Value::array({testing::spec(Value(2))});
    AGETGEN(descriptor(), fields, c.nJel);
    FormCall call = formCall(fields, c.nJel);
    call.nOldal = c.nOldal;
    call.lBrows = c.lBrows;
    call.lNoWait = c.lNoWait;
    call.cCim = c.cCim;
    std::optional<testing::WhenReading> press;
    if (c.key) press.emplace([k = c.key] { gui::postKey(rt::currentTask(), k); });
    AGETINP(call);
    EXPECT_EQ(buttonCaptions(), c.buttons) << c.what;
    win_->destroy();
    win_.reset();
    AGETMEGJR();
  }
}

TEST_F(GeneratedForm, TabPagesCountRowsFromThePreviousPage) {
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  std::vector<std::pair<int, std::string>> placed;  // row and parent class of every entry
  standIn("GETGEN", [&](rt::Args a) {
    auto parent = std::dynamic_pointer_cast<gui::Control>(a[1].asObject());
    placed.push_back({static_cast<int>(a[4].numberOr(0)), parent->className()});
    auto e = gui::makeControl<EntryStandIn>(*parent, gui::Point{}, gui::Size{100, 18});
    return Value(rt::ObjectPtr(e));
  });
  standIn("TABACTGET", [](rt::Args) { return Value(); });
  rt::PrivateScope s;
  s.declare("aGet", Value::array(std::vector<Value>(9)));
  std::vector<Value> fs;
  for (int i = 1; i <= 5; ++i) fs.push_back(testing::spec(Value(i)));
  Value fields = Value::array(fs);
  AGETGEN(descriptor(), fields, 2);
  FormCall call = formCall(fields, 2);
  call.aTabs = Value::array({Value::array({Value("Egy"), Value(3)}), Value::array({Value("Kettő"), Value(2)})});
  testing::WhenReading esc([] { gui::postKey(rt::currentTask(), key::Esc); });
  EXPECT_EQ(AGETINP(call), 27);
  ASSERT_EQ(placed.size(), 5u);
  EXPECT_EQ(placed[3].first, 1);  // field 4: row 4 of the form, row 1 of the second page
  EXPECT_EQ(placed[4].first, 2);
  EXPECT_EQ(placed[0].second, "XbpTabPage");
  EXPECT_EQ(gui::test::controls(win_->drawingArea(), gui::ControlKind::TabPage).size(), 2u);
  AGETMEGJR();
}

TEST_F(GeneratedForm, ChangeTraceAtAcceptAndTheRememberedPlace) {
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  std::vector<std::string> traced;
  standIn("TRACEKELL", [](rt::Args) { return Value(true); });
  standIn("GTRACEKEPZ", [&](rt::Args a) {
    Value original = a[1].asObject()->getMember("aGetOriginal");
    return Value(std::string(rt::rtrim(elem(original, 2).stringOr(""))));
  });
  standIn("GTRACE", [&](rt::Args a) {
    traced.push_back(a[1].stringOr(""));
    return Value();
  });
  rt::PrivateScope s;
  Value aGet = s.declare("aGet", Value::array(std::vector<Value>(9)));
  aGet.asArray()->at(2) = Value("eredeti");
  Value fields = Value::array({testing::spec(Value(2))});
  struct Case {
    int key;
    bool specTrace;
    size_t traces;
  } cases[] = {{key::PgDn, false, 1}, {key::Esc, false, 1}, {key::PgDn, true, 1}};
  gui::Point moved{123, 45};
  for (const auto& c : cases) {
    rt::PrivateScope inner;
    if (c.specTrace) inner.declare("SpecTrace", Value(true));
    FormCall call = formCall(fields, 2);
    testing::WhenReading edit([&] {
      aGet.asArray()->at(2) = Value("módosított");  // the copy taken at the start stays
      win_->setPos(moved);
      gui::postKey(rt::currentTask(), c.key);
    });
    AGETINP(call);
    EXPECT_EQ(traced.size(), c.traces);
    win_->destroy();
  }
  EXPECT_EQ(traced, (std::vector<std::string>{"eredeti"}));
  // The same title opens where the user left it.
  FormCall again = formCall(fields, 2);
  gui::Point opened;
  testing::WhenReading look([&] {
    opened = win_->position();
    gui::postKey(rt::currentTask(), key::Esc);
  });
  AGETINP(again);
  EXPECT_EQ(opened, moved);
  EXPECT_EQ(rt::debugString(winPos_), "{123, 45}");
}

}  // namespace
}  // namespace vab
