#include "ui/entry/xget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <map>
#include <memory>

#include "platform/gui/events.h"
#include "platform/gui/taskstate.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/get.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "ui/entry/entry_window.h"
#include "ui/entry/refusal_note.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_values.h"

namespace vab::entry::xget_test {

using rt::Value;

constexpr long kHighlight = (1L << 24) | 0xAAFAFA;

Value fnBlock(std::function<Value(rt::Args)> fn, std::string src = {}) {
  return Value(rt::CodeBlock::fromFunction(std::move(fn), std::move(src)));
}

// A key that the field handed on: the key, the second value and whom it was posted to.
struct Posted {
  int key;
  Value second;
  Value target;
};

class XgetFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    registerXgetFunctions();
    rt::registerFunction("AKTINDEXCOLOR", [](rt::Args) { return Value::number(static_cast<double>(kHighlight)); });
    form::entry_state_detail::reset();
    entry_window_detail::reset();
    entry_window_detail::setLocaleSeparator(".");
    wasInsert = rt::insertMode();
    rt::setInsertMode(false);
    win = gui::Window::createDialog("entry", {0, 0}, {640, 400});
    win->show();
    gui::clearEvents();
  }
  void TearDown() override {
    rt::unregisterFunction("AKTINDEXCOLOR");
    win->destroy();
    gui::clearEvents();
    rt::setInsertMode(wasInsert);
    form::entry_state_detail::reset();
    entry_window_detail::reset();
    rt::publics::clearAll();
  }
  // An entry field over a variable holding `start`; `extra` sets further TDXGET values by position.
  std::shared_ptr<TdcXget> field(Value start, std::string pic = {}, std::map<int, Value> extra = {}) {
    auto var = std::make_shared<Value>(std::move(start));
    vars.push_back(var);
    std::vector<Value> a(29);
    a[0] = Value::number(static_cast<double>(2 + vars.size()));
    a[1] = Value::number(2);
    a[2] = fnBlock([var](rt::Args x) {
      if (x.count() >= 1) *var = x[1];
      return *var;
    });
    a[3] = Value(rt::ObjectPtr(win->drawingAreaPtr()));
    a[4] = Value::number(10);
    a[5] = Value(rt::ObjectPtr(win));
    if (!pic.empty()) a[6] = Value(pic);
    for (auto& [pos, v] : extra) a[pos - 1] = v;
    Value f = rt::callFunction("TDXGET", a);
    auto x = f.isObject() ? std::dynamic_pointer_cast<TdcXget>(f.asObject()) : nullptr;
    if (x) x->setData();
    return x;
  }
  Value& var(size_t i = 0) { return *vars.at(i); }
  // The keyboard events now waiting in the queue (taken from it).
  std::vector<Posted> posted() {
    std::vector<Posted> out;
    Value mp1, mp2, target;
    while (int code = gui::appEvent(mp1, mp2, target, 1))
      if (code == gui::ev::Keyboard) out.push_back({static_cast<int>(mp1.numberOr(0)), mp2, target});
    return out;
  }
  static void type(TdcXget& f, const std::string& s) {
    for (unsigned char c : s) f.keyboard(c);
  }
  Value winValue() { return Value(rt::ObjectPtr(win)); }
  // Types `text` as the keyboard does: a key press per character goes to the field's widget,
  // the GUI layer turns it into the key code it queues, and the field takes the queued codes.
  static void press(TdcXget& f, const std::u32string& text) {
    for (char32_t ch : text) {
      const QString t = QString::fromUcs4(&ch, 1);
      const int qtKey = static_cast<int>(QChar::toUpper(ch));  // as Qt names a key by its character
      const bool shift = QChar::isUpper(ch);
      QKeyEvent e(QEvent::KeyPress, qtKey, shift ? Qt::ShiftModifier : Qt::NoModifier, t);
      QCoreApplication::sendEvent(f.widget(), &e);
    }
    // The task's last key is put back afterwards: other tests read it.
    int& last = gui::guiState(rt::currentTask()).lastKey;
    const int lastBefore = last;
    Value mp1, mp2, target;
    while (int code = gui::appEvent(mp1, mp2, target, 1))
      if (code == gui::ev::Keyboard) f.keyboard(static_cast<int>(mp1.numberOr(0)));
    last = lastBefore;
  }

  std::shared_ptr<gui::Window> win;
  std::vector<std::shared_ptr<Value>> vars;
  bool wasInsert = false;
};

TEST(XgetPickList, RowsAndScrollBar) {
  struct Case {
    int items;
    Value rows;
    double shown;
    bool scroll;
  };
  const Case cases[] = {{3, {}, 2.7, false}, {5, {}, 4.25, false}, {8, {}, 6.0, false},
                        {20, {}, 10, true},  {10, Value(3), 3, true}, {10, Value(8), 8, false}};
  for (const auto& c : cases) {
    const PickListLayout l = pickListLayout(c.items, c.rows, 12);
    EXPECT_NEAR(l.rows, c.shown, 1e-9) << c.items;
    EXPECT_EQ(l.scroll, c.scroll) << c.items;
    EXPECT_NEAR(l.width, c.scroll ? 13.8 : 12, 1e-9) << c.items;
  }
}

// The field declares its help link: empty at first, and a form's GET list with real fields is
// cleared when its window closes, the help link destroyed with the field.
TEST_F(XgetFieldTest, HelpLinkIsAMemberAndGoesWithTheGetList) {
  class HelpLink : public rt::Object {
   public:
    std::string className() const override { return "HelpLink"; }
    Value callMethod(std::string_view name, rt::Args args) override {
      if (rt::upperName(name) == "DESTROY") return Value(++destroyed);
      return rt::Object::callMethod(name, args);
    }
    int destroyed = 0;
  };
  auto plain = field(Value("a"));
  auto linked = field(Value("b"));
  EXPECT_TRUE(plain->getMember("helpLink").isNil());
  auto link = std::make_shared<HelpLink>();
  linked->setMember("helpLink", Value(rt::ObjectPtr(link)));
  const Value list = Value::array({Value(rt::ObjectPtr(plain)), Value(rt::ObjectPtr(linked))});
  form::GETLISTCLEAR(list);
  EXPECT_EQ(link->destroyed, 1);
  EXPECT_TRUE(plain->destroyed());
  EXPECT_TRUE(linked->destroyed());
  EXPECT_TRUE(list.asArray()->at(1).isNil());
}

TEST_F(XgetFieldTest, PickListFieldHasHiddenListAndButton) {
  auto items = Value::array({Value("alma"), Value("körte"), Value("szilva")});
  auto f = field(Value(std::string(10, ' ')), {}, {{11, items}});
  ASSERT_TRUE(f);
  auto lb = std::dynamic_pointer_cast<gui::ListBox>(f->member("oListBox").asObject());
  ASSERT_TRUE(lb);
  EXPECT_EQ(lb->count(), 3);
  EXPECT_FALSE(lb->isVisible());
  EXPECT_TRUE(f->member("oBttn").isObject());
  EXPECT_TRUE(f->member("lUseList").asLogical());
  // Alt+Down on a text that matches an item opens the list on it; Enter takes the chosen item.
  f->setData(Value("körte"));
  f->keyboard(327720);
  EXPECT_TRUE(f->member("lListVisible").asLogical());
  EXPECT_EQ(lb->selected(), std::vector<int>{2});
  lb->select(3);
  f->keyboard(13);
  EXPECT_EQ(f->getEditBuffer(), "szilva    ");
  EXPECT_FALSE(f->member("lListVisible").asLogical());
  EXPECT_EQ(f->member("cOriginal").asString(), "körte     ");  // "listbox" keeps the original
  EXPECT_TRUE(f->changed());
}

TEST_F(XgetFieldTest, EscWithListOpenClosesOnlyTheList) {
  auto f = field(Value("   "), {}, {{11, Value::array({Value("a"), Value("b")})}});
  f->openList();
  posted();
  f->keyboard(27);
  EXPECT_TRUE(f->member("lEscList").asLogical());
  EXPECT_FALSE(f->member("lListVisible").asLogical());
  EXPECT_TRUE(posted().empty());  // nothing reached the window
  EXPECT_FALSE(win->destroyed());
  f->keyboard(27);                // without the list: the window gets Esc
  auto p = posted();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].key, 27);
}

TEST_F(XgetFieldTest, BarcodePictureWidensTheField) {
  auto f = field(Value(""), {}, {{28, Value("9999999999999")}});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->bufferLength(), 13);
  EXPECT_EQ(f->member("cPicture").asString(), "9999999999999");
  EXPECT_TRUE(f->member("lVonalkod").asLogical());
  EXPECT_DOUBLE_EQ(f->size().width, TDCALCWD(14) * 8);
  auto g = field(Value("          "), "XXXXXXXXXX", {{28, Value("9999999999")}});
  EXPECT_TRUE(g->member("lVonalkod").asLogical());
  EXPECT_EQ(g->member("cPicture").asString(), "XXXXXXXXXX");
  EXPECT_EQ(g->bufferLength(), 10);
}

TEST_F(XgetFieldTest, WhenDecidesTheFocus) {
  bool answer = false;
  auto f = field(Value("abc"), {}, {{9, fnBlock([&](rt::Args) { return Value(answer); })}});
  f->setColorBG(0);
  EXPECT_FALSE(f->receiveFocus(13));
  EXPECT_EQ(f->background(), 15);
  f->setColorBG(gui::colour::Red);
  EXPECT_FALSE(f->receiveFocus(13));
  EXPECT_EQ(f->background(), gui::colour::Red);  // another background stays
  answer = true;
  EXPECT_TRUE(f->receiveFocus(13));
  EXPECT_EQ(f->background(), 0);
  // An error inside the WHEN refuses the focus and leaves the background.
  auto g = field(Value("abc"), {}, {{9, fnBlock([](rt::Args) -> Value {
                   rt::throwError(rt::makeError(1, "+", "argument error"));
                 })}});
  g->setColorBG(0);
  EXPECT_FALSE(g->receiveFocus(13));
  EXPECT_EQ(g->background(), 0);
  // A read-only field refuses without asking.
  auto h = field(Value("abc"), {}, {{15, Value(false)}});
  EXPECT_FALSE(h->receiveFocus(13));
}

TEST_F(XgetFieldTest, FocusMovesWithWrapAroundAndSkipsReadOnlyFields) {
  std::vector<int> asked;
  auto when = [&](int i) { return fnBlock([&asked, i](rt::Args) { asked.push_back(i); return Value(true); }); };
  auto f1 = field(Value("a"), {}, {{9, when(1)}});
  auto f2 = field(Value("b"), {}, {{15, Value(false)}});
  auto f3 = field(Value("c"), {}, {{9, when(3)}});
  form::SETAGETLIST(Value::array({Value(rt::ObjectPtr(f1)), Value(rt::ObjectPtr(f2)), Value(rt::ObjectPtr(f3))}));
  DEMOXKEYS(13, Value(rt::ObjectPtr(f1)), winValue());
  DEMOXKEYS(9, Value(rt::ObjectPtr(f3)), winValue());
  DEMOXKEYS(65574, Value(rt::ObjectPtr(f3)), winValue());
  DEMOXKEYS(131081, Value(rt::ObjectPtr(f1)), winValue());
  DEMOXKEYS(65570, Value(rt::ObjectPtr(f1)), winValue());  // Page Down moves nothing
  EXPECT_EQ(asked, (std::vector<int>{3, 1, 1, 3}));
  // A field that refuses everywhere: each other field is asked once, the focus stays.
  asked.clear();
  auto no = fnBlock([&](rt::Args) { asked.push_back(9); return Value(false); });
  f1->setMember("bWhen", no);
  f3->setMember("bWhen", no);
  DEMOXKEYS(13, Value(rt::ObjectPtr(f1)), winValue());
  EXPECT_EQ(asked.size(), 2u);
  // The highlight of the field the key came from is cleared.
  f1->setColorBG(kHighlight);
  DEMOXKEYS(65, Value(rt::ObjectPtr(f1)), winValue());
  EXPECT_EQ(f1->background(), 0);
  // Esc closes the window unless a field shows its pick list.
  f3->setOwnMember("lListVisible", true);
  DEMOXKEYS(27, Value(rt::ObjectPtr(f1)), winValue());
  EXPECT_FALSE(win->destroyed());
  f3->setOwnMember("lListVisible", false);
  DEMOXKEYS(27, Value(rt::ObjectPtr(f1)), winValue());
  EXPECT_TRUE(win->destroyed());
}

TEST_F(XgetFieldTest, FirstDigitReplacesTheNumberAndSeparatorsJumpToDecimals) {
  for (const char* sep : {",", "."}) {
    auto f = field(Value(1234.5, 2), "9999999.99");
    f->tdGetSet();
    type(*f, std::string("5") + sep + "2");
    EXPECT_EQ(f->getEditBuffer(), "      5.20") << sep;
    EXPECT_DOUBLE_EQ(var(vars.size() - 1).asNumber(), 5.2) << sep;
  }
  // After a cursor key typing no longer clears the number.
  auto g = field(Value(1234.5, 2), "9999999.99");
  g->tdGetSet();
  g->keyboard(65575);  // Right
  g->keyboard(65575);
  g->keyboard(65575);
  g->keyboard('9');
  EXPECT_EQ(g->getEditBuffer(), "   9234.50");
}

// A letter typed into a number is refused with a word and clears nothing: the number stays, and
// the digit after it still replaces the number as the first key would.
TEST_F(XgetFieldTest, ALetterInANumberIsRefusedAndTheNumberStays) {
  auto status = gui::makeControl<gui::Static>(*win->drawingAreaPtr(), gui::Point{0, 0}, gui::Size{400, 20});
  auto f = field(Value(1234.5, 2), "9999999.99");
  f->setOwnMember("aHelpmsg", Value::array({Value(rt::ObjectPtr(status)), Value("")}));
  f->tdGetSet();
  type(*f, "a");
  EXPECT_EQ(f->getEditBuffer(), "   1234.50");
  EXPECT_DOUBLE_EQ(var().asNumber(), 1234.5);
  EXPECT_EQ(status->caption(), "Ide csak szám írható !");
  type(*f, "5");
  EXPECT_DOUBLE_EQ(f->currentVal().numberOr(-1), 5);
}

TEST_F(XgetFieldTest, NationalKeysTypeDigitsInNumbersAndBarcodes) {
  auto n = field(Value(0.0, 0), "99999");
  n->tdGetSet();
  press(*n, U"öÖÄä");
  EXPECT_EQ(n->getEditBuffer(), "0099 ");
  auto b = field(Value("    "), {}, {{28, Value("XXXX")}});
  b->tdGetSet();
  press(*b, U"öÄ");
  EXPECT_EQ(b->getEditBuffer().substr(0, 2), "09");
  auto c = field(Value("    "));
  c->tdGetSet();
  press(*c, U"ö");
  EXPECT_EQ(c->getEditBuffer(), "ö   ");
}

// Every Hungarian letter typed is stored as it is; a decomposed ő (o + combining double acute)
// becomes ő; a character code page 852 cannot hold is refused with a message naming it.
TEST_F(XgetFieldTest, HungarianLettersTypedAreStoredAndUnstorableOnesRefused) {
  std::vector<std::string> errors;
  const rt::FunctionInfo* real = rt::findFunction("GET_ERROR");
  const std::optional<rt::FunctionInfo> saved = real ? std::optional(*real) : std::nullopt;
  rt::registerFunction("GET_ERROR", [&](rt::Args a) {
    errors.push_back(a[2].stringOr(""));
    return Value();
  });
  auto f = field(Value(std::string(24, ' ')));
  f->tdGetSet();
  press(*f, U"áéíóöőúüűÁÉÍÓÖŐÚÜŰ€o\u030B");
  if (saved) rt::registerFunction(saved->name, saved->fn, saved->minArgs, saved->maxArgs, saved->pure);
  else rt::unregisterFunction("GET_ERROR");
  EXPECT_EQ(f->getEditBuffer(), "áéíóöőúüűÁÉÍÓÖŐÚÜŰő     ");
  EXPECT_EQ(var(0).stringOr(""), "áéíóöőúüűÁÉÍÓÖŐÚÜŰő     ");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("€"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("U+20AC"), std::string::npos) << errors[0];
}

TEST_F(XgetFieldTest, MarkingInInsertAndOverstrikeMode) {
  auto f = field(Value("abcdefghij"));
  rt::setInsertMode(true);
  f->getEditPos(Value(5));
  f->setMarkedRange({5, 5});
  f->keyboard(196647);  // Shift+Right
  EXPECT_EQ(f->queryMarked(), (Marked{5, 6}));
  EXPECT_EQ(f->getEditPos(), 6);
  f->keyboard(196645);  // Shift+Left
  EXPECT_EQ(f->queryMarked(), (Marked{5, 5}));
  EXPECT_EQ(f->getEditPos(), 5);
  rt::setInsertMode(false);
  f->keyboard(65575);   // Right: one character marked at the cursor
  f->keyboard(65573);   // Left
  EXPECT_EQ(f->queryMarked(), (Marked{5, 6}));
  f->keyboard(196647);
  EXPECT_EQ(f->queryMarked(), (Marked{5, 7}));
  f->keyboard(1);       // Ctrl+A
  EXPECT_EQ(f->queryMarked(), (Marked{1, 11}));
  EXPECT_EQ(f->getEditPos(), 10);
  f->keyboard(196647);  // at the buffer's end nothing changes
  EXPECT_EQ(f->queryMarked(), (Marked{1, 11}));
}

TEST_F(XgetFieldTest, SecretFieldKeepsTypedTextForItsVariable) {
  auto f = field(Value("    "), {}, {});
  f->setOwnMember("lSecret", true);
  f->tdGetSet();
  type(*f, "ab c");
  EXPECT_EQ(f->getEditBuffer(), "** *");
  EXPECT_EQ(f->member("cSecDataBuf").asString(), "ab c");
  EXPECT_EQ(var().asString(), "ab c");
  EXPECT_EQ(f->getData().asString(), "ab c");
}

TEST_F(XgetFieldTest, AutoTabPostsEnterOrTabToTheFieldItself) {
  auto f = field(Value("   "), {}, {{18, Value(true)}});
  f->tdGetSet();
  type(*f, "ab");
  EXPECT_TRUE(posted().empty());
  type(*f, "c");
  auto p = posted();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].key, 13);
  EXPECT_EQ(p[0].target.asObject(), f);
  // Typing in an earlier cell of a full field does not fire.
  f->getEditPos(Value(1));
  f->keyboard('x');
  EXPECT_TRUE(posted().empty());
  auto g = field(Value("  "), {}, {{18, Value(true)}, {14, Value(false)}});
  g->tdGetSet();
  type(*g, "xy");
  p = posted();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].key, 9);
}

// A field typed full takes no more: in either mode the keys after its last cell change nothing,
// post nothing and say why on the status line; Backspace then takes the last character, and a
// character typed after moving back into the field overwrites it.
TEST_F(XgetFieldTest, AFullFieldStopsWhatIsTypedAfterIt) {
  auto status = gui::makeControl<gui::Static>(*win->drawingAreaPtr(), gui::Point{0, 0}, gui::Size{400, 20});
  for (const bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "insert" : "overstrike");
    rt::setInsertMode(insert);
    status->setCaption("");
    auto f = field(Value("     "));
    f->setOwnMember("aHelpmsg", Value::array({Value(rt::ObjectPtr(status)), Value("")}));
    f->tdGetSet();
    type(*f, "abcdefgh");
    EXPECT_EQ(f->getEditBuffer(), "abcde");
    EXPECT_EQ(vars.back()->asString(), "abcde");
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(status->caption(), "A mezőbe legfeljebb 5 karakter fér !");
    f->keyboard(8);
    EXPECT_EQ(f->getEditBuffer(), "abcd ");
    type(*f, "x");
    EXPECT_EQ(f->getEditBuffer(), "abcdx");
    f->keyboard(65573);  // Left, onto the last cell
    f->keyboard(65575);  // Right: still the last cell, not behind it
    type(*f, "y");
    EXPECT_EQ(f->getEditBuffer(), "abcdy");
    type(*f, "z");
    EXPECT_EQ(f->getEditBuffer(), "abcdy");
  }
  // A secret field forgets the character Backspace took behind the last cell.
  auto s = field(Value("   "));
  s->setOwnMember("lSecret", true);
  s->tdGetSet();
  type(*s, "pqrs");
  s->keyboard(8);
  type(*s, "t");
  EXPECT_EQ(s->getEditBuffer(), "***");
  EXPECT_EQ(s->member("cSecDataBuf").asString(), "pqt");
}

TEST_F(XgetFieldTest, EnterOffLeavesOnlyWithTab) {
  auto f = field(Value("abc"), {}, {{14, Value(false)}});
  for (int key : {13, 65570, 65576, 65574}) f->keyboard(key);
  EXPECT_TRUE(posted().empty());
  f->keyboard(9);
  auto p = posted();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].key, 9);
  EXPECT_EQ(p[0].target.asObject(), win);
  EXPECT_EQ(p[0].second.asObject(), f);
}

TEST_F(XgetFieldTest, FalseValidHighlightsAndNextCharacterClears) {
  bool ok = false;
  std::vector<int> keys;
  auto f = field(Value("abc"), {}, {{8, fnBlock([&](rt::Args a) {
                   keys.push_back(static_cast<int>(a[2].numberOr(0)));
                   return Value(ok);
                 })}});
  f->keyboard(13);
  EXPECT_EQ(f->background(), kHighlight);
  EXPECT_TRUE(posted().empty());
  f->keyboard('x');
  EXPECT_EQ(f->background(), 0);
  ok = true;
  f->keyboard(65576);
  auto p = posted();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].key, 65576);
  EXPECT_EQ(keys, (std::vector<int>{13, 65576}));
  EXPECT_EQ(form::NLASTKEY().numberOr(0), 65576);
}

// A number refused by the field's check stays as shown, and what the clerk types next replaces
// it: the digits never go in front of the "0" that is left (5 becoming 50).
TEST_F(XgetFieldTest, ARefusedNumberIsReplacedByTheNextOneTyped) {
  struct Case {
    const char* picture;
    const char* refused;
    const char* then;
    const char* shownAfterRefusal;
    double stored;
  };
  const Case cases[] = {
      {"9999999.99", "abc", "5", "      0.00", 5},
      {"999,999,999.99", "abc", "12500", "          0.00", 12500},
      {"9999999.99", "-5", "5", "     -5.00", 5},
      {"9999999.99", "200000", "5", " 200000.00", 5},
      {"", "abc", "7", "", 7},
  };
  // The check takes what lies above 0 and below 100000.
  for (const Case& c : cases) {
    auto f = field(Value(0.0, 2), c.picture, {{8, fnBlock([](rt::Args a) {
                     const double v = a[1].asObject()->callMethod("currentVal", {}).numberOr(0);
                     return Value(v > 0 && v < 100000);
                   })}});
    ASSERT_TRUE(f) << c.picture;
    f->tdGetSet();
    type(*f, c.refused);
    f->keyboard(13);
    EXPECT_EQ(f->background(), kHighlight) << c.picture << " " << c.refused;
    EXPECT_TRUE(posted().empty()) << c.picture << " " << c.refused;
    if (*c.shownAfterRefusal) {
      EXPECT_EQ(f->getEditBuffer(), c.shownAfterRefusal) << c.picture << " " << c.refused;
    }
    type(*f, c.then);
    f->keyboard(13);
    EXPECT_EQ(posted().size(), 1u) << c.picture << " " << c.refused << " " << f->getEditBuffer();
    EXPECT_DOUBLE_EQ(var(vars.size() - 1).numberOr(-1), c.stored) << c.picture << " " << c.refused << " " << f->getEditBuffer();
  }
}

// Every refusal says why on the form's status line: the check's own note, a short sentence when
// the check says nothing, the impossible date's.
TEST_F(XgetFieldTest, ARefusalSaysWhyOnTheStatusLine) {
  auto status = gui::makeControl<gui::Static>(*win->drawingAreaPtr(), gui::Point{0, 0}, gui::Size{400, 20});
  const auto withStatus = [&](const std::shared_ptr<TdcXget>& f) {
    f->setOwnMember("aHelpmsg", Value::array({Value(rt::ObjectPtr(status)), Value("A mező súgója")}));
    f->tdGetSet();
    EXPECT_EQ(status->caption(), "A mező súgója");
  };
  auto silent = field(Value(0.0, 2), "9999999.99", {{8, fnBlock([](rt::Args) { return Value(false); })}});
  withStatus(silent);
  silent->keyboard(13);
  EXPECT_EQ(status->caption(), "A megadott érték nem fogadható el !");
  auto own = field(Value(0.0, 2), "9999999.99", {{8, fnBlock([](rt::Args) {
                     refusalNote("A mennyiség nullánál nagyobb szám legyen !");
                     return Value(false);
                   })}});
  withStatus(own);
  own->keyboard(13);
  EXPECT_EQ(status->caption(), "A mennyiség nullánál nagyobb szám legyen !");
  auto date = field(Value(rt::Date()));
  withStatus(date);
  type(*date, "20260230");
  date->keyboard(13);
  EXPECT_TRUE(posted().empty());
  EXPECT_EQ(status->caption(), "Hibás dátum !");
}

TEST_F(XgetFieldTest, ImpossibleDateCannotBeLeft) {
  auto f = field(Value(rt::Date()));
  f->tdGetSet();
  type(*f, "20260230");
  f->keyboard(13);
  f->keyboard(9);
  EXPECT_TRUE(posted().empty());
  f->keyboard(27);  // Esc still reaches the window
  EXPECT_EQ(posted().size(), 1u);
  f->keyboard(65572);
  type(*f, "20260228");
  f->keyboard(13);
  EXPECT_EQ(posted().size(), 1u);
  EXPECT_EQ(rt::dtoc(var().asDate(), "yyyy.mm.dd"), "2026.02.28");
}

TEST_F(XgetFieldTest, LongPasteIntoMemoFieldGoesToTheMemoClipboard) {
  auto f = field(Value("          "), {}, {{8, fnBlock([](rt::Args) { return Value(true); }, "{|o,k| Eval(bMemo,o,k)}")}});
  vab::setMemoClipboard("");
  const std::string text = "first line\r\nsecond line that is long";
  gui::setClipboardText(text);
  f->keyboard(22);
  EXPECT_EQ(vab::memoClipboard(), text);
  auto p = posted();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].key, 65576);
  EXPECT_EQ(p[0].target.asObject(), f);
  EXPECT_EQ(f->getEditBuffer(), "          ");
  // A short text is pasted in place, its line breaks removed.
  gui::setClipboardText("x\r\ny");
  f->keyboard(22);
  EXPECT_EQ(f->getEditBuffer().substr(0, 2), "xy");
}

TEST_F(XgetFieldTest, HotKeyWithExitFlagStopsTheKey) {
  auto f = field(Value("abc"));
  int runs = 0;
  f->setOwnMember("aHotKeys",
                  Value::array({Value::array({Value(65), fnBlock([&](rt::Args a) {
                                                ++runs;
                                                std::vector<Value> on{Value(true)};
                                                rt::evalBlock(a[2], on);
                                                return Value();
                                              })})}));
  f->keyboard(65);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(f->getEditBuffer(), "abc");
}

TEST_F(XgetFieldTest, SetDataKeepsOriginalAndCursor) {
  auto f = field(Value("abcdef"));
  f->setData(Value("xyz   "), {}, Value(5));
  EXPECT_EQ(f->member("cOriginal").asString(), "xyz   ");
  EXPECT_EQ(f->queryMarked(), (Marked{5, 6}));  // overstrike
  rt::setInsertMode(true);
  f->setData(Value("qqq   "), Value("listbox"), Value(5));
  EXPECT_EQ(f->member("cOriginal").asString(), "xyz   ");
  EXPECT_EQ(f->queryMarked(), (Marked{5, 5}));
  EXPECT_EQ(var().asString(), "qqq   ");
  // GetData hands the converted buffer, whatever the link answers.
  auto n = field(Value(3.0, 0), "999");
  EXPECT_DOUBLE_EQ(n->getData().asNumber(), 3);
  EXPECT_EQ(n->type(), "N");
  f->destroy();
  EXPECT_NE(f->innerGet(), nullptr);
}

TEST_F(XgetFieldTest, UndoAndPopMenu) {
  auto f = field(Value("abc"));
  f->tdGetSet();
  f->keyboard('x');
  EXPECT_TRUE(f->changed());
  EXPECT_TRUE(f->popMenuState()[0]);
  f->popSelect(1);  // undo
  EXPECT_EQ(f->getEditBuffer(), "abc");
  EXPECT_EQ(var().asString(), "abc");
  EXPECT_FALSE(f->changed());
  EXPECT_FALSE(f->popMenuState()[0]);
}

// Real mouse input through Qt, then the events it queued, dispatched as the thread's loop does.
void mouse(gui::Control& c, QEvent::Type type, Qt::MouseButton b, int x = 3) {
  QWidget* w = c.widget();
  const QPointF at(x, w->height() / 2);
  QMouseEvent e(type, at, w->mapToGlobal(at), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void dispatchQueued() {
  for (gui::Event e = gui::peekEvent(); e.code != gui::ev::None; e = gui::peekEvent()) gui::dispatchEvent(gui::nextEvent(0));
}

TEST_F(XgetFieldTest, ClickAsksForTheFocusThroughTheWhenBlock) {
  auto a = field(Value("abc"));
  bool allow = false;
  auto b = field(Value("def"), {}, {{9, fnBlock([&](rt::Args) { return Value(allow); })}});
  a->setFocus();
  gui::test::pumpUntil([&] { return a->hasFocus(); }, 1000);
  dispatchQueued();
  mouse(*b, QEvent::MouseButtonPress, Qt::LeftButton);
  mouse(*b, QEvent::MouseButtonRelease, Qt::LeftButton);
  dispatchQueued();
  EXPECT_TRUE(a->hasFocus());
  EXPECT_EQ(b->background(), 15);
  allow = true;
  mouse(*b, QEvent::MouseButtonPress, Qt::RightButton);
  dispatchQueued();
  gui::test::pumpUntil([&] { return b->hasFocus(); }, 1000);
  EXPECT_TRUE(b->hasFocus());
  EXPECT_EQ(b->background(), 0);
}

TEST_F(XgetFieldTest, ReleaseTakesTheCaretIntoTheGet) {
  auto f = field(Value("abcdef"));
  f->setFocus();
  gui::test::pumpUntil([&] { return f->hasFocus(); }, 1000);
  dispatchQueued();
  f->setCaret(4);  // where a click put the cursor
  f->lbUp();
  EXPECT_EQ(f->innerGet()->pos(), 4);
  EXPECT_EQ(f->queryMarked(), (Marked{4, 5}));  // overstrike shows the character as marked
  rt::setInsertMode(true);
  f->setCaret(2);
  f->lbUp();
  EXPECT_EQ(f->queryMarked(), (Marked{2, 2}));
  f->EntryField::setMarked(2, 5);  // dragged
  f->lbUp();
  EXPECT_EQ(f->queryMarked(), (Marked{2, 5}));
  EXPECT_EQ(f->innerGet()->pos(), 2);
}

TEST_F(XgetFieldTest, RightClickShowsTheSharedEditMenuOnlyOnTheFocusedField) {
  auto f = field(Value("abcdef"));
  auto g = field(Value("xyz"));
  gui::setClipboardText("");
  f->rbUp({5, 5});
  EXPECT_EQ(popMenu(), nullptr);  // no focus: no menu
  f->setFocus();
  gui::test::pumpUntil([&] { return f->hasFocus(); }, 1000);
  dispatchQueued();
  f->setMarkedRange({2, 4});
  mouse(*f, QEvent::MouseButtonPress, Qt::RightButton);
  mouse(*f, QEvent::MouseButtonRelease, Qt::RightButton);
  dispatchQueued();
  auto m = popMenu();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->isOpen());
  // Unchanged field and empty clipboard: no undo, no paste; something marked: cut, copy, delete.
  const std::vector<bool> want{false, false, true, true, false, true, false, true};
  for (int i : {1, 3, 4, 5, 6, 8}) EXPECT_EQ(m->isItemEnabled(i), want[i - 1]) << i;
  m->close();
  // Closed without a choice: the same menu serves the next right click, enabled anew.
  g->setFocus();
  gui::test::pumpUntil([&] { return g->hasFocus(); }, 1000);
  dispatchQueued();
  g->setMarkedRange({1, 4});
  g->rbUp({5, 5});
  EXPECT_EQ(popMenu(), m);
  EXPECT_FALSE(m->isItemEnabled(8));  // all marked
  m->close();
  f->setFocus();
  gui::test::pumpUntil([&] { return f->hasFocus(); }, 1000);
  dispatchQueued();
  f->setMarkedRange({2, 4});
  f->rbUp({5, 5});
  ASSERT_TRUE(m->selectItem(4));  // copy
  dispatchQueued();
  EXPECT_EQ(gui::clipboardText(), "bc");
  EXPECT_EQ(popMenu(), nullptr);  // made anew on the next right click
  EXPECT_TRUE(m->destroyed());
}

}  // namespace vab::entry::xget_test
