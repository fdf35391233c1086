#include <gtest/gtest.h>

#include <QPalette>
#include <QWidget>
#include <map>

#include "form_fixture.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/geometry.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "ui/form/form_input.h"

namespace vab {
namespace {

using rt::Value;
namespace key = gui::key;
using testing::EntryStandIn;
using testing::StateStandIn;

constexpr long kHighlight = 0xAAFAFA;

class FormLoop : public testing::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    gui::test::app();
    win_ = gui::Window::createDialog("Űrlap", gui::Point{10, 10}, gui::Size{500, 300});
    win_->show();
    for (int i = 0; i < 3; ++i) {
      auto e = gui::makeControl<EntryStandIn>(win_->drawingArea(), gui::Point{10, 200.0 - i * 30}, gui::Size{100, 20});
      entries_.push_back(e);
      run_.getList.asArray()->items.push_back(Value(rt::ObjectPtr(e)));
    }
    run_.win = win_;
    run_.state = Value(rt::ObjectPtr(std::make_shared<StateStandIn>()));
    run_.lFinish = &finish_;
    standIn("OGETACTIVE", [this](rt::Args) { return active_; });
    standIn("SETOGETACTIVE", [this](rt::Args a) {
      active_ = a[1];
      return Value();
    });
    standIn("SETGETLASTKEY", [this](rt::Args a) {
      lastKeys_.push_back(static_cast<int>(a[1].numberOr(-99)));
      return Value();
    });
    standIn("AKTINDEXCOLOR", [](rt::Args) { return Value(kHighlight); });
    // Enter-exit: GETEXITE set and the last entry active.
    standIn("GETENTERKILEP", [this](rt::Args a) {
      Value exite;
      bool on = rt::findVar("GETEXITE", exite) && exite.logicalOr(false);
      return Value(on && a[1].asArray()->items.back().asObject() == active_.asObject());
    });
  }
  void TearDown() override {
    win_->destroy();
    FormTest::TearDown();
  }
  // A VALID that counts its calls and answers `ok`.
  void valid(size_t i, bool ok) {
    entries_[i]->members["BVALID"] = Value(rt::CodeBlock::fromFunction([this, ok](rt::Args) {
      ++validRuns_;
      return Value(ok);
    }));
  }
  void keys(std::initializer_list<int> ks) {
    for (int k : ks) gui::postKey(rt::currentTask(), k, entries_[0]);
  }
  bool highlighted(size_t i) {
    return entries_[i]->widget()->palette().color(QPalette::Base) == gui::colorFromNumber(kHighlight);
  }

  std::shared_ptr<gui::Window> win_;
  std::vector<std::shared_ptr<EntryStandIn>> entries_;
  FormRun run_;
  Value finish_;
  Value active_;
  std::vector<int> lastKeys_;
  int validRuns_ = 0;
};

TEST_F(FormLoop, PgUpOnALaterWindowGoesBackWithoutValid) {
  valid(0, false);
  run_.nOldal = Value(2);
  keys({key::PgUp});
  EXPECT_EQ(editLoop(run_), 18);
  EXPECT_EQ(validRuns_, 0);
  // On the first window PgUp is an ordinary key; Esc leaves.
  run_.nOldal = Value(1);
  keys({key::PgUp, key::Esc});
  EXPECT_EQ(editLoop(run_), 27);
  EXPECT_EQ(lastKeys_.back(), 27);
}

TEST_F(FormLoop, EnterOnTheLastFieldAcceptsOnlyWithEnterExit) {
  active_ = Value(rt::ObjectPtr(entries_[2]));
  keys({key::Enter, key::Esc});
  EXPECT_EQ(editLoop(run_), 27);
  EXPECT_TRUE(finish_.isNil());
  rt::publics::set("GETEXITE", Value(true));
  active_ = Value(rt::ObjectPtr(entries_[2]));
  keys({key::Enter});
  EXPECT_EQ(editLoop(run_), 3);
  EXPECT_TRUE(finish_.logicalOr(false));
  EXPECT_EQ(lastKeys_.back(), 3);
}

TEST_F(FormLoop, AFailingValidKeepsTheFormOpenOnThatField) {
  rt::publics::set("GETEXITE", Value(true));
  valid(0, true);
  valid(1, false);
  active_ = Value(rt::ObjectPtr(entries_[2]));
  finish_ = Value(true);
  keys({key::Enter});
  gui::postEvent(rt::currentTask(), gui::Event{gui::ev::Close, {}, {}, nullptr});
  EXPECT_EQ(editLoop(run_), 27);  // the close box after the refused accept
  EXPECT_TRUE(highlighted(1));
  EXPECT_FALSE(highlighted(0));
  EXPECT_FALSE(finish_.logicalOr(true));
  EXPECT_EQ(lastKeys_, (std::vector<int>{3, 0, 27}));
  EXPECT_EQ(validRuns_, 2);
  EXPECT_EQ(active_.asObject(), entries_[2]);  // the active entry is put back
  EXPECT_TRUE(run_.memoCheck->logicalOr(false));
}

TEST_F(FormLoop, WhenRefusedFieldsAreNotValidated) {
  valid(1, false);
  entries_[1]->members["BWHEN"] = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(false); }));
  keys({key::PgDn});
  EXPECT_EQ(editLoop(run_), 3);
  EXPECT_EQ(validRuns_, 0);
}

TEST_F(FormLoop, HooksOfTheCaller) {
  rt::PrivateScope s;
  int specCalls = 0, escCalls = 0;
  s.declare("bSpecGetVezer", Value(rt::CodeBlock::fromFunction([&](rt::Args a) {
    EXPECT_TRUE(a[2].logicalOr(false));
    ++specCalls;
    return Value();
  })));
  s.declare("bSpecEscVezer", Value(rt::CodeBlock::fromFunction([&](rt::Args) { return Value(++escCalls > 1); })));
  run_.specGet = true;
  keys({key::PgDn, key::Esc, key::Esc});
  EXPECT_EQ(editLoop(run_), 27);
  EXPECT_EQ(specCalls, 1);  // the accept did not leave the form
  EXPECT_EQ(escCalls, 2);   // the first Esc was refused
}

TEST_F(FormLoop, ReadOnlyForms) {
  run_.nJel = 4;
  // A view that does not wait: the PgDn it posts to itself.
  run_.lBrows = true;
  run_.lNoWait = Value(true);
  EXPECT_EQ(viewLoop(run_), key::PgDn);
  run_.lNoWait = Value();
  run_.lBrows = false;
  EXPECT_EQ(viewLoop(run_), key::PgDn);

  // A waiting view linked to its browse.
  run_.lBrows = true;
  gui::postEvent(rt::currentTask(), gui::Event{gui::ev::Close, {}, {}, nullptr});
  EXPECT_EQ(viewLoop(run_), 27);
  run_.nOldal = Value(1);
  keys({key::Right});
  EXPECT_EQ(viewLoop(run_), 3);
  keys({key::Left});
  EXPECT_EQ(viewLoop(run_), 18);
  run_.nOldal = Value();
  rt::PrivateScope s;
  s.declare("naGetKileptet", Value::array({Value(key::fn(5))}));
  keys({key::fn(4), key::fn(5)});
  EXPECT_EQ(viewLoop(run_), 3);
  keys({key::Esc});
  EXPECT_EQ(viewLoop(run_), 27);
}

// A waiting view whose key help offers PgDn: PgDn (its OK button's key) accepts, in a view linked
// to its browse too, where PgDn otherwise moves the browse; without it PgDn only moves.
TEST_F(FormLoop, ViewOfferingPgDnAcceptsWithIt) {
  run_.nJel = 4;
  run_.lBrows = true;
  run_.pgDnAccepts = true;
  for (bool linked : {false, true}) {
    run_.linked = linked;
    keys({key::fn(4), key::PgDn});
    EXPECT_EQ(viewLoop(run_), 3) << linked;
  }
  run_.pgDnAccepts = false;
  run_.linked = false;
  keys({key::PgDn, key::Esc});
  EXPECT_EQ(viewLoop(run_), 27);
}

TEST(FormWindow, PlanGrowsTheSpec) {
  struct Case {
    const char* what;
    int nJel;
    Value lBrows, lNoWait, cCim;
    int fieldRows;
    int bottom, right;
    bool browseLink;
    std::string title, keyHelp;
  } cases[] = {
      {"editable", 2, Value(true), Value(), Value("Partner"), 5, 2 + 5 + 3 + 1, 62, false, "Partner", ""},
      {"view linked", 4, Value(true), Value(), Value::array({Value("Nézet"), Value()}), 5, 2 + 5 + 3, 73, true,
       "Nézet", ""},
      {"view not waiting", 4, Value(true), Value(1), Value::array({Value("N"), Value(",F5:Számlák")}), 4, 2 + 4, 73,
       true, "N", ",F5:Számlák"},
      {"delete", 3, Value(), Value(), Value("T"), 4, 2 + 4 + 1, 62, false, "T", ""},
  };
  for (const auto& c : cases) {
    FormCall call;
    call.nJel = c.nJel;
    call.lBrows = c.lBrows;
    call.lNoWait = c.lNoWait;
    call.cCim = c.cCim;
    call.aAblak = Value::array({2, 2, 10, 62, Value(), Value(true), 3, 1});
    FormWindowPlan p = planFormWindow(call, c.fieldRows);
    EXPECT_EQ(elem(call.aAblak, 3).asNumber(), c.bottom) << c.what;
    EXPECT_EQ(elem(call.aAblak, 4).asNumber(), c.right) << c.what;
    EXPECT_EQ(p.lBrows, c.browseLink) << c.what;
    EXPECT_EQ(p.title, c.title) << c.what;
    EXPECT_EQ(p.keyHelp, c.keyHelp) << c.what;
  }
  // Tab pages: counts become the pages' field lists, once.
  FormCall call;
  call.nJel = 2;
  call.aAblak = Value::array({2, 2, 10, 62});
  call.aField = Value::array({1, 2, 3, 4, 5});
  call.aTabs = Value::array({Value::array({Value("Egy"), Value(3)}), Value::array({Value("Kettő"), Value(2)})});
  call.aVonal = Value::array({4});
  FormWindowPlan p = planFormWindow(call, 3);
  EXPECT_EQ(rt::debugString(call.aTabs), "{{\"Egy\", {1, 2, 3}}, {\"Kettő\", {4, 5}}}");
  EXPECT_EQ(p.bottomGrowth, 2.5);
  EXPECT_EQ(elem(call.aAblak, 3).asNumber(), 2 + 3 + 1 + 3 + 1);
  planFormWindow(call, 3);
  EXPECT_EQ(rt::debugString(call.aTabs), "{{\"Egy\", {1, 2, 3}}, {\"Kettő\", {4, 5}}}");
}

TEST_F(FormLoop, ALinkedViewMovesItsBrowseAndSearches) {
  std::vector<int> moves;
  std::vector<std::string> searches;
  standIn("GET_MOVE", [&](rt::Args a) {
    moves.push_back(static_cast<int>(a[1].numberOr(0)));
    return Value();
  });
  standIn("ISSEARCHCH", [](rt::Args a) {
    int k = static_cast<int>(a[1].numberOr(0));
    return Value(k >= '0' && k <= '9');
  });
  standIn("GT_KERES", [&](rt::Args a) {
    int k = static_cast<int>(a[1].asInt());
    std::string text = a[2].stringOr("");
    if (k != key::Enter) text += static_cast<char>(k);
    searches.push_back(text);
    a.ref(2) = Value(k == key::Enter ? std::string() : text);
    return Value();
  });
  run_.nJel = 4;
  run_.lBrows = true;
  run_.linked = true;
  keys({key::Up, key::Down, key::ctrl(key::PgDn), '1', '2', key::Enter, '3', key::Left, '4', key::Esc});
  EXPECT_EQ(viewLoop(run_), 27);
  EXPECT_EQ(moves, (std::vector<int>{1, 2, 6}));
  EXPECT_EQ(searches, (std::vector<std::string>{"1", "12", "12", "3", "4"}));

  // With exit keys set, the arrows do not move the browse.
  rt::PrivateScope s;
  s.declare("naGetKileptet", Value(key::fn(9)));
  moves.clear();
  keys({key::Up, key::fn(9)});
  EXPECT_EQ(viewLoop(run_), 3);
  EXPECT_TRUE(moves.empty());
}

}  // namespace
}  // namespace vab
