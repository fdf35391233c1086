// A hand-made entry screen as a business function builds it, run by the modal reader in a
// function thread, over a data directory made as `vab --create-data` makes it with one payment
// mode: texts and entry fields placed on the text grid, the status line with each field's help
// line, the accept and leave buttons at the bottom. F1 shows a field's long help, the info
// button switches the pop-up help, Esc leaves without saving. The payment mode is checked
// against its table: an unknown code is refused with the data-error box, leaving again opens
// the pick list, a good code shows its name beside the field, Enter in the empty field opens
// the list; "+" steps the date; PgDn with an empty name keeps the form open on the name; a
// stored text is picked in a choice box by its hot letter; the remark is written in the memo
// editor and kept with Ctrl+W; Ctrl+C accepts and the record is read back. Pictures go to
// VAB_GUI_PNG_DIR.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/menu/dispatch.h"
#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "ui/entry/xget.h"
#include "ui/form/window_size.h"
#include "ui/help/helptable.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;

Value fromText(const char* source) { return Value(rt::macroBlock(source)); }

// A get/set block over a value of the screen.
Value varBlock(const std::shared_ptr<Value>& var) {
  return Value(rt::CodeBlock::fromFunction([var](rt::Args a) {
    if (a.count() >= 1 && !a[1].isNil()) *var = a[1];
    return *var;
  }));
}

// The payment entry: a payment mode checked against its table, a date, a name that must not be
// empty and a remark edited in the memo editor; accepted, the record goes to BEFIZ.
int paymentScreen(const std::string& dataDir) {
  auto code = std::make_shared<Value>(Value("  "));
  auto date = std::make_shared<Value>(Value(rt::Date::fromYmd(2024, 2, 28)));
  auto name = std::make_shared<Value>(Value(std::string(20, ' ')));
  auto memo = std::make_shared<Value>(Value(""));
  const Value win = rt::callFunction(
      "ABLAKNYIT", {Value::array({Value(3), Value(5), Value(14), Value(70), Value(), Value(true), Value(3), Value(1)}),
                    Value("Befizetés")});
  auto say = [](int row, const char* text) {
    rt::callFunction("SAYGEN", {Value(), Value(), Value(), Value(row), Value(2), Value(text)});
  };
  // After its text, without a position: the field follows the text.
  auto get = [](const Value& data, const Value& valid) {
    std::vector<Value> a(17);
    a[6] = valid;
    a[7] = data;
    return rt::callFunction("GETGEN", rt::Args(std::span<Value>(a)));
  };
  say(1, "Fizetési mód:");
  const Value g1 = get(varBlock(code),
                       fromText("{||KodEll(fizmod,{||KodEdit(fizmod,1,.F.,1,,,nFMMezo)},.T.,.T.,,nFMMezo,.T.)}"));
  say(3, "Dátum:");
  const Value g2 = get(varBlock(date), Value());
  say(5, "Megnevezés:");
  const Value g3 = get(varBlock(name), fromText("{|o| !Empty(o:CurrentVal())}"));
  const Value gets = Value::array({g1, g2, g3});
  rt::callFunction("HELPCOLLECT", {gets, Value(), Value(), Value(),
                                   Value::array({Value("BEFFIZMOD"), Value("BEFDATUM"), Value("BEFNEV")})});
  const Value remark = rt::callFunction(
      "BUTTONGEN", {Value("Megjegyzés"), Value(rt::CodeBlock::fromFunction([memo](rt::Args) {
                      const Value edited = rt::callFunction(
                          "MEDIT", {*memo, Value::array({Value(2), Value(1), Value(12), Value(76), Value(), Value(true),
                                                         Value(3), Value(1)}),
                                    Value("Megjegyzés"), Value(true)});
                      if (edited.isString()) *memo = edited;
                      return Value();
                    })),
                    Value(0), Value(true), win, Value(true)});
  const int ending = static_cast<int>(
      rt::callFunction("READMODALR", {gets, Value(), Value(), Value(), Value::array({remark})}).numberOr(0));
  if (ending == 3) {
    for (const Value& g : gets.asArray()->items) g.asObject()->callMethod("getData", {});
    table::OpenSpec spec;
    spec.file = dataDir + "/BEFIZ.DBF";
    spec.alias = "BEFIZ";
    table::WorkArea* w = table::workAreas().area(table::workAreas().use(spec, table::workAreas().freeArea()));
    if (w->append()) {
      w->fieldPut(1, *code);
      w->fieldPut(2, *date);
      w->fieldPut(3, *name);
      w->fieldPut(4, *memo);
      w->commit();
    }
    table::workAreas().close(w->number());
  }
  rt::callFunction("ABLAKZAR");
  return ending;
}

class EntryScreenAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept15");
    testing::seed(rt::publics::get("fizmod"), {{Value("01"), Value("Készpénz"), Value("Fizetve"), Value(0)}});
    testing::seed(helpDescriptor(), {{Value("BEFFIZMOD"), Value("A fizetési mód kódja"),
                             Value("Üres mezőben Enter: választás a fizetési módok közül.")}});
    // The text patterns' description belongs to the finance tables, not built yet.
    rt::publics::set("szminta", makeDescriptor({"SZMINTA", "Szövegminták"}, {}, {},
                                               {{"SZMIN_K", "KOD"}, {"SZMIN_B", "KNEV"}, {"SZMIN_S", "HUpper(SZMINTA)"}}));
    testing::seed(rt::publics::get("szminta"), {{Value(304), Value("Alt+B"), Value("Postán")},
                                       {Value(304), Value("Alt+B"), Value("Futárral")}});
    // The start-up's picture file is not here: the info button's two pictures, blank.
    std::vector<Value> pictures(8);
    pictures[7] = Value::array({Value(rt::ObjectPtr(helpOn_)), Value(rt::ObjectPtr(helpOff_)), Value()});
    rt::publics::set("aTransBmp", Value::array(std::move(pictures)));
    table::createTable((dir_ / "BEFIZ.DBF").string(),
                       {{"FIZMOD", 'C', 2, 0}, {"DATUM", 'D', 8, 0}, {"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}});
  }
  void TearDown() override {
    if (th_ && th_->running()) {
      for (int i = 0; i < 5 && th_->running(); ++i) {
        gui::test::sendKey(*th_, key::Esc);
        gui::test::pump(50);
      }
      gui::test::waitThreadEnd(*th_, 3000);
    }
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }


  // Starts the screen in a function thread of its own and waits for its fields.
  std::shared_ptr<gui::Window> start() {
    th_ = std::make_shared<THREAD_R>();
    th_->start([this] { ending_ = paymentScreen(dir_.string()); });
    std::shared_ptr<gui::Window> w;
    const bool shown = gui::test::pumpUntil([&] {
      w = top();
      return w && w->title() == "Befizetés" && fields(*w).size() == 3 && fields(*w)[0]->hasFocus();
    });
    // The reader drains the keys that come before its loop runs: keys go once it reads.
    return shown && gui::test::waitReading(*th_) ? w : nullptr;
  }
  std::shared_ptr<gui::Window> top() { return th_->task() ? gui::Window::topWindowOf(*th_->task()) : nullptr; }
  // The thread's top window once it has this title and takes keys: a window that opens drops
  // the keys that came before its loop ran.
  std::shared_ptr<gui::Window> waitTop(const std::string& title) {
    std::shared_ptr<gui::Window> w;
    if (!gui::test::pumpUntil([&] { return (w = top()) && w->title() == title && w->isVisible(); })) return nullptr;
    return gui::test::waitReading(*th_) ? w : nullptr;
  }
  static std::vector<std::shared_ptr<entry::TdcXget>> fields(gui::Window& w) {
    std::vector<std::shared_ptr<entry::TdcXget>> out;
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
    return out;
  }
  static std::vector<std::string> statics(gui::Control& w) {
    std::vector<std::string> out;
    for (auto& c : gui::test::controls(w, gui::ControlKind::Static)) out.emplace_back(rt::alltrim(gui::test::textOf(*c)));
    return out;
  }
  static bool shows(gui::Control& w, const std::string& text) {
    const auto all = statics(w);
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  static std::shared_ptr<gui::Control> button(gui::Window& w, const std::string& caption) {
    for (auto& b : gui::test::controls(w, gui::ControlKind::PushButton))
      if (rt::alltrim(b->caption()) == caption) return b;
    return nullptr;
  }
  // The text of the status line: the text inside the low recessed frame.
  static std::string statusLine(gui::Window& w) {
    for (auto& c : w.drawingArea().childList())
      if (form::isRecessedFrame(*c) && !c->childList().empty()) return std::string(rt::alltrim(gui::test::textOf(*c->childList().front())));
    return "<none>";
  }
  static void type(const std::shared_ptr<gui::Control>& target, std::initializer_list<int> keys) {
    for (int k : keys) gui::test::sendKey(target, k);
  }
  static void png(gui::Control& c, const std::string& name) {
    if (!gui::test::pngDir().empty()) gui::test::savePng(c, gui::test::pngDir() + "/accept15-" + name + ".png");
  }
  uint32_t saved() {
    table::OpenSpec spec;
    spec.file = (dir_ / "BEFIZ.DBF").string();
    spec.alias = "COUNT";
    const int n = table::workAreas().use(spec, table::workAreas().freeArea());
    const uint32_t r = table::workAreas().area(n)->lastRec();
    table::workAreas().close(n);
    return r;
  }

  fs::path dir_;
  std::shared_ptr<THREAD_R> th_;
  int ending_ = -1;
  std::shared_ptr<gui::Bitmap> helpOn_ = std::make_shared<gui::Bitmap>(), helpOff_ = std::make_shared<gui::Bitmap>();
};

TEST_F(EntryScreenAcceptance, TheScreenItsHelpAndEscWithoutSaving) {
  auto form = start();
  ASSERT_TRUE(form);
  for (const char* text : {"Fizetési mód:", "Dátum:", "Megnevezés:"}) EXPECT_TRUE(shows(*form, text)) << text;
  // The status line shows the focused field's help line; leave and accept at the bottom, below
  // every field.
  EXPECT_EQ(statusLine(*form), "A fizetési mód kódja");
  auto fs = fields(*form);
  double lowestField = 1e9;
  for (auto& f : fs) lowestField = std::min(lowestField, f->position().y);
  for (const char* caption : {"Kilép : Esc", "Jóváhagy : PgDn", "Megjegyzés"}) {
    auto b = button(*form, caption);
    ASSERT_TRUE(b) << caption;
    EXPECT_LT(b->position().y + b->size().height, lowestField) << caption;
  }
  png(*form, "screen");

  // F1 shows the field's long help under its help line; Esc comes back to the field.
  gui::test::sendKey(fs[0], key::F1);
  auto help = waitTop("A fizetési mód kódja");
  ASSERT_TRUE(help);
  auto edits = gui::test::controls(*help, gui::ControlKind::Mle);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(gui::test::textOf(*edits[0]), "Üres mezőben Enter: választás a fizetési módok közül.");
  png(*help, "help");
  gui::test::sendKey(*th_, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return top() == form && fs[0]->hasFocus(); }));

  // The info button switches the thread's pop-up help, and its picture with it.
  std::shared_ptr<gui::Control> info;
  for (auto& b : gui::test::controls(*form, gui::ControlKind::PushButton))
    if (b->cargo.isArray() && b->cargo.asArray()->size() > 2) info = b;
  ASSERT_TRUE(info);
  auto picture = [&] { return std::dynamic_pointer_cast<gui::PushButton>(info)->captionValue().asObject(); };
  EXPECT_EQ(picture(), helpOff_);
  const bool before = th_->lToolTip.logicalOr(false);
  gui::postEvent(info, gui::ev::Activate);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return th_->lToolTip.logicalOr(false) != before; }));
  EXPECT_EQ(picture(), helpOn_);

  // Typed, then left with Esc: 27, nothing saved.
  gui::test::sendKeys(fs[2], "Hiába");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return rt::rtrim(fs[2]->getEditBuffer()) == "Hiába"; }));
  gui::test::sendKey(fs[2], key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*th_));
  EXPECT_EQ(th_->lastError(), "");
  EXPECT_EQ(ending_, 27);
  EXPECT_EQ(saved(), 0u);
}

TEST_F(EntryScreenAcceptance, CodeCheckDateStepChoiceBoxMemoAndAccept) {
  auto form = start();
  ASSERT_TRUE(form);
  auto fs = fields(*form);
  auto code = fs[0], date = fs[1], name = fs[2];

  // An unknown code: the data-error box with the code and the hint. The field is two characters
  // wide: the second one typed leaves it; a Tab typed ahead goes with the box, it does not check
  // the code a second time.
  gui::test::sendKeys(code, "99");
  type(code, {key::Tab});
  auto box = waitTop("Adathiba !");
  ASSERT_TRUE(box);
  std::set<std::shared_ptr<gui::Window>> errorBoxes{box};  // held: no address comes twice
  const auto lines = statics(*box);
  for (const char* line : {"> 99 <", "Hibás kód !", "Visszatérés után javíthat,", "vagy Enterrel táblázatból választhat !"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  png(*box, "data-error");
  gui::test::sendKey(*th_, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    if (auto w = top(); w && w->title() == "Adathiba !") errorBoxes.insert(w);
    return top() == form && code->hasFocus();
  }));
  EXPECT_EQ(errorBoxes.size(), 1u);

  // Left again with the same code: the pick list; left without a choice, the field keeps it.
  type(code, {key::Tab});
  auto list = waitTop("Fizetési módok");
  ASSERT_TRUE(list);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return list->cargo.isObject(); }));
  png(*list, "pick-list");
  gui::test::sendKey(*th_, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return top() == form && code->hasFocus(); }));
  EXPECT_EQ(code->getEditBuffer(), "99");
  EXPECT_FALSE(shows(*form, "Készpénz"));

  // A good code and Enter: its name beside the field, the date next.
  type(code, {key::Home, key::Del, key::Del});
  gui::test::sendKeys(code, "01");
  gui::test::sendKey(code, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return shows(*form, "Készpénz") && date->hasFocus(); }));

  // Enter in the emptied field, whose code may stay empty: the name gives way to blanks, no list
  // opens and the date is next; the code typed again shows its name again.
  code->setFocus();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return code->hasFocus(); }));
  type(code, {key::Home, key::Del, key::Del, key::Enter});
  ASSERT_TRUE(gui::test::pumpUntil([&] { return top() == form && date->hasFocus(); })) << top()->title();
  EXPECT_FALSE(shows(*form, "Készpénz"));
  EXPECT_EQ(rt::alltrim(code->getEditBuffer()), "");
  code->setFocus();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return code->hasFocus(); }));
  type(code, {key::Home, key::Del, key::Del});
  gui::test::sendKeys(code, "01");
  gui::test::sendKey(code, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return shows(*form, "Készpénz") && date->hasFocus(); })) << code->getEditBuffer();
  EXPECT_EQ(code->getEditBuffer(), "01");

  // "+" twice on 28 February 2024: 1 March.
  date->setFocus();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return date->hasFocus(); }));
  type(date, {'+', '+'});
  ASSERT_TRUE(gui::test::pumpUntil([&] { return rt::alltrim(date->getEditBuffer()) == "2024.03.01"; }))
      << date->getEditBuffer();

  // PgDn with the name empty: the form stays, the name has the focus.
  type(date, {key::PgDn});
  ASSERT_TRUE(gui::test::pumpUntil([&] { return name->hasFocus(); }));
  EXPECT_TRUE(th_->running());

  // Alt+B: two stored texts in a choice box; "f" picks the second by its hot letter.
  gui::test::sendKey(name, key::altLetter('B'));
  auto choice = waitTop("Szöveg választás");
  ASSERT_TRUE(choice);
  gui::test::pump(50);
  png(*choice, "choice");
  gui::test::sendKey(*th_, 'f');
  ASSERT_TRUE(gui::test::pumpUntil([&] { return top() == form && rt::rtrim(name->getEditBuffer()) == "Futárral"; }))
      << name->getEditBuffer();

  // The remark in the memo editor, kept with Ctrl+W.
  gui::postEvent(button(*form, "Megjegyzés"), gui::ev::Activate);
  auto editor = waitTop("Megjegyzés");
  ASSERT_TRUE(editor);
  auto memoEdit = gui::test::controls(*editor, gui::ControlKind::Mle);
  ASSERT_EQ(memoEdit.size(), 1u);
  gui::test::sendKeys(memoEdit[0], "Hívja fel");
  gui::test::sendKey(memoEdit[0], key::ctrlLetter('W'));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return top() == form; }));
  gui::test::pump(100);  // the editor drops the keys that come while it closes
  png(*form, "filled");

  // Ctrl+C accepts; the record as another workstation reads it.
  gui::test::sendKey(name, 3);
  ASSERT_TRUE(gui::test::waitThreadEnd(*th_));
  EXPECT_EQ(th_->lastError(), "");
  EXPECT_EQ(ending_, 3);
  ASSERT_EQ(saved(), 1u);
  rt::Task other("other");
  rt::TaskScope scope(other);
  table::OpenSpec spec;
  spec.file = (dir_ / "BEFIZ.DBF").string();
  table::WorkArea* r = table::workAreas().area(table::workAreas().use(spec));
  r->goTo(1);
  EXPECT_EQ(r->fieldGet(1).stringOr(""), "01");
  EXPECT_EQ(r->fieldGet(2).asDate().dtos(), "20240301");
  EXPECT_EQ(rt::rtrim(r->fieldGet(3).stringOr("")), "Futárral");
  EXPECT_EQ(r->fieldGet(4).stringOr(""), "Hívja fel");
  table::workAreas().closeAll();
}

}  // namespace
}  // namespace vab
