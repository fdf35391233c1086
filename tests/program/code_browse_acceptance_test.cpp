// The VAT-rate picker as a form uses it: an entry form in a function thread of its own with the
// real entry fields, whose VAT field opens the table browse over the VAT rates; the browse's
// seek field, its order switch by heading and its column chooser, with the code and its rate
// shown beside the field afterwards, and the columns kept under a name and brought back.
// Pictures go to VAB_GUI_PNG_DIR.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <filesystem>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "ui/browse/browsedata.h"
#include "ui/entry/field_access.h"
#include "ui/entry/xget.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_input.h"
#include "ui/form/form_values.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;

// The VAT-rate picker as the documents call it.
const char* const kPicker = "{||KodBrowse(fado,{ 1, 1,23,45,,.t. ,1 ,1 },{'ÁFA kulcsok',WMG('KV')},,,1,1,,.F.)}";

// The controls of type T in a window.
template <class T>
std::vector<std::shared_ptr<T>> controlsOf(gui::Control& root) {
  std::vector<std::shared_ptr<T>> out;
  for (auto& c : gui::test::controls(root))
    if (auto x = std::dynamic_pointer_cast<T>(c)) out.push_back(x);
  return out;
}
template <class T>
std::shared_ptr<T> firstOf(gui::Control& root) {
  auto all = controlsOf<T>(root);
  return all.empty() ? nullptr : all.front();
}

class CodeBrowseAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept17");
    entry::registerXgetFunctions();
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
    // The rates by code and by rate.
    fado_ = rt::publics::get("fado");
    ASSERT_TRUE(TableDesc::isDescriptor(fado_));
    fado_.asArray()->items.push_back(makeIndexSpec({.name = "FADO1", .key = "FAKOD"}));
    fado_.asArray()->items.push_back(makeIndexSpec({.name = "FADO2", .key = "FASZAZ"}));
    testing::seed(fado_, {{Value("AA"), Value::number(0, 2)},
                          {Value("27"), Value::number(27, 2)},
                          {Value("AB"), Value::number(5, 2)},
                          {Value("05"), Value::number(18, 2)},
                          {Value("AM"), Value::number(12, 2)}});
    table::createTable((dir_ / "TETEL.DBF").string(), {{"AFA", 'C', 2, 0}, {"MEGJ", 'C', 10, 0}});
    lines_ = makeDescriptor(TableHead{"TETEL", "Tételek", false, {}}, Value::array({Value("ÁFA kód"), Value("Megjegyzés")}),
                            Value::array({Value("ÁFA"), Value("Megj.")}));
    testing::seed(lines_, {{Value("  "), Value("")}});
  }
  void TearDown() override {
    if (thread_ && thread_->running()) {
      for (int i = 0; i < 5 && thread_->running(); ++i) {
        gui::test::sendKey(*thread_, key::Esc);
        gui::test::pump(50);
      }
    }
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }
  // A form over the line with the VAT field first. Its check, as a document line's: an empty
  // field opens the picker over the rates from the top and takes the picked code; the field's
  // label shows the code's text.
  void runForm() {
    const Value check = Value(rt::CodeBlock::fromFunction([this](rt::Args) {
      const Value field = entry::XGETACTIVE();
      Value code = form::callObj(field, "GetData");
      if (rt::isEmpty(code)) {
        const int caller = table::workAreas().current();
        DBSELECT(fado_, Value(false), Value(1));
        table::workAreas().currentArea()->goTop();
        const Value got = rt::evalBlock(Value(rt::macroBlock(kPicker)));
        table::workAreas().select(caller);
        picked_.push_back(got);
        if (!got.isArray() || got.asArray()->size() == 0) return Value(false);
        code = got.asArray()->at(1);
        form::callObj(field, "SetData", {code});
      }
      const Value text = lookup::KODKIF(fado_, code);
      entry::KODKIFIR(field, text.stringOr(""));
      return Value(true);
    }));
    const Value fields = Value::array({Value::array({Value(1), Value(), check}), Value::array({Value(2)})});
    thread_ = std::make_shared<THREAD_R>();
    thread_->start([this, fields] {
      rt::setTaskDataDir(dir_.string());
      if (!DBSELECT(lines_, Value(false), Value(1))) return;
      table::workAreas().currentArea()->goTop();
      rt::PrivateScope scope;
      scope.declare("aGet", Value::array(std::vector<Value>(2)));
      AGETGEN(lines_, fields, 2);
      Value finish, winPos;
      FormCall c;
      c.aDataBase = lines_;
      c.aAblak = Value::array({3, 5, 12, 60, Value(), Value(true), 3, 1});
      c.cCim = Value("Tétel");
      c.aField = fields;
      c.nJel = 2;
      c.lFinish = &finish;
      c.xWinPos = &winPos;
      AGETINP(c);
      AGETMEGJR();
      util::callIfExists("ABLAKZAR");
      DB_IO(lines_, DBIO_CLOSE);
    });
  }
  // The form started, once its two entries are there and the first has the focus; its entries.
  std::vector<std::shared_ptr<entry::TdcXget>> startForm() {
    runForm();
    std::vector<std::shared_ptr<entry::TdcXget>> e;
    const bool ok = gui::test::pumpUntil([&] {
      form_ = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
      e = form_ && form_->title().find("Tétel") != std::string::npos ? controlsOf<entry::TdcXget>(*form_)
                                                                    : decltype(e){};
      return e.size() == 2 && e[0]->hasFocus();
    });
    if (!ok) ADD_FAILURE() << "no form: " << thread_->lastError();
    // Keys go once the form reads: it lets through what came before.
    if (ok && !gui::test::waitReading(*thread_)) ADD_FAILURE() << "the form does not read";
    return ok ? e : decltype(e){};
  }
  // Enter in the empty VAT field: the picker, once its browse has its state.
  std::shared_ptr<gui::Window> openPicker(const std::shared_ptr<entry::TdcXget>& field) {
    gui::test::sendKey(field, key::Enter);
    return topTitled("ÁFA kulcsok");
  }
  // The code in the cursor's row, and the codes of the shown rows.
  static std::string cursorCode(gui::Browse& b) { return std::string(rt::alltrim(b.cellText(b.rowPos(), 1))); }
  static std::vector<std::string> codes(gui::Browse& b) {
    std::vector<std::string> out;
    for (int r = 1; r <= b.filledRows(); ++r) out.emplace_back(rt::alltrim(b.cellText(r, 1)));
    return out;
  }
  static std::vector<std::string> headings(gui::Browse& b) {
    std::vector<std::string> out;
    for (int k = 1; k <= b.colCount(); ++k) out.push_back(b.headingText(k));
    return out;
  }
  // The top window of the form's thread once its title holds `title` (and, for a browse, once it
  // has its state).
  std::shared_ptr<gui::Window> topTitled(const std::string& title, bool browse = true) {
    std::shared_ptr<gui::Window> w;
    const bool ok = gui::test::pumpUntil([&] {
      w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
      return w && w->title().find(title) != std::string::npos && (!browse || w->cargo.isObject());
    });
    return ok && gui::test::waitReading(*thread_) ? w : nullptr;
  }
  // The column chooser of the browse in `w` (Ctrl+L), given `keys`, then left with Esc.
  void choose(const std::shared_ptr<gui::Window>& w, const std::string& name, const std::vector<int>& keys) {
    gui::test::sendKey(*thread_, 12);
    auto chooser = topTitled("Lista oszlopok");
    ASSERT_TRUE(chooser);
    // Each key once the list has taken the one before (a loaded machine must not make the list
    // start after the first keys came).
    auto list = firstOf<gui::BrowseControl>(*chooser);
    ASSERT_TRUE(list);
    gui::Browse& rows = list->browse();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return rows.filledRows() > 0; }));
    for (int k : keys) {
      const int row = rows.rowPos();
      gui::test::sendKey(*thread_, k);
      if (k == key::Down) {
        ASSERT_TRUE(gui::test::pumpUntil([&] { return rows.rowPos() == row + 1; })) << name;
      }
      ASSERT_TRUE(gui::test::waitReading(*thread_));
    }
    png(*chooser, name);
    gui::test::sendKey(*thread_, key::Esc);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*thread_->task()) == w; }));
    ASSERT_TRUE(gui::test::waitReading(*thread_));
  }
  // The label the field's check put beside it.
  static std::string label(const std::shared_ptr<entry::TdcXget>& e) {
    auto l = e->cargo.isObject() ? std::dynamic_pointer_cast<gui::Control>(e->cargo.asObject()) : nullptr;
    return l ? gui::test::textOf(*l) : std::string("-");
  }
  static void png(gui::Control& c, const std::string& name) {
    if (!gui::test::pngDir().empty()) gui::test::savePng(c, gui::test::pngDir() + "/accept17-" + name + ".png");
  }

  fs::path dir_;
  std::shared_ptr<gui::Window> root_;
  std::shared_ptr<THREAD_R> thread_;
  std::shared_ptr<gui::Window> form_;
  Value fado_, lines_;
  std::vector<Value> picked_;
};

// Esc in the picker gives nothing back and the field stays empty; the second time "AB" goes to
// the seek field and the cursor to AB, Backspace leaves "A", an arrow clears the text and moves,
// Enter picks: the code comes back first and the field shows the code and its rate. A code that
// is not in the table shows the look-up's error text beside it.
TEST_F(CodeBrowseAcceptance, VatRatePickedFromAForm) {
  auto e = startForm();
  ASSERT_EQ(e.size(), 2u);
  auto form = form_;
  png(*form, "form");

  // Esc: nothing.
  auto w = openPicker(e[0]);
  ASSERT_TRUE(w);
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return picked_.size() == 1 && gui::Window::topWindowOf(*thread_->task()) == form; }));
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  ASSERT_TRUE(picked_[0].isArray());
  EXPECT_EQ(picked_[0].asArray()->size(), 0u);
  EXPECT_EQ(rt::alltrim(e[0]->getEditBuffer()), "");
  EXPECT_TRUE(gui::test::pumpUntil([&] { return e[0]->hasFocus(); }));

  // The search in the seek field.
  w = openPicker(e[0]);
  ASSERT_TRUE(w);
  auto g = firstOf<gui::BrowseControl>(*w);
  auto seek = firstOf<gui::EntryField>(*w);
  ASSERT_TRUE(g && seek);
  gui::Browse& b = g->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 5; })) << b.filledRows() << ::testing::PrintToString(codes(b));
  EXPECT_EQ(codes(b), (std::vector<std::string>{"05", "27", "AA", "AB", "AM"}));
  gui::test::sendKey(*thread_, 'A');
  gui::test::sendKey(*thread_, 'B');
  EXPECT_TRUE(gui::test::pumpUntil([&] { return seek->text() == "AB" && cursorCode(b) == "AB"; }))
      << seek->text() << " " << cursorCode(b);
  png(*w, "picker-search");
  gui::test::sendKey(*thread_, 8);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return seek->text() == "A" && cursorCode(b) == "AA"; }))
      << seek->text() << " " << cursorCode(b);
  gui::test::sendKey(*thread_, key::Down);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return seek->text().empty() && cursorCode(b) == "AB"; }))
      << seek->text() << " " << cursorCode(b);
  gui::test::sendKey(*thread_, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return picked_.size() == 2; }));
  ASSERT_TRUE(picked_[1].isArray());
  ASSERT_GE(picked_[1].asArray()->size(), 1u);
  EXPECT_EQ(picked_[1].asArray()->at(1).stringOr(""), "AB");
  EXPECT_TRUE(gui::test::pumpUntil([&] { return e[0]->getEditBuffer() == "AB" && label(e[0]) == "AB  5.00"; }))
      << e[0]->getEditBuffer() << "|" << label(e[0]);
  png(*form, "picked");

  // A code the table does not know.
  gui::test::sendKey(e[1], key::Up);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return e[0]->hasFocus(); }));
  gui::test::sendKey(e[0], key::Home);
  gui::test::sendKeys(e[0], "XY");
  gui::test::sendKey(e[0], key::Enter);
  // The message is cut to the width of the rate's text and its blank: " Hibás".
  EXPECT_TRUE(gui::test::pumpUntil([&] { return label(e[0]) == "XY Hibás"; })) << label(e[0]);
  EXPECT_EQ(picked_.size(), 2u);  // a typed code opens no picker
  png(*form, "unknown-code");
}

// In the picker a double click on the rate's heading lists the rates by rate; the column
// chooser (Ctrl+L) takes two columns away and then gives one of them back.
TEST_F(CodeBrowseAcceptance, PickerOrderByHeadingAndColumnsByChooser) {
  auto e = startForm();
  ASSERT_EQ(e.size(), 2u);
  auto w = openPicker(e[0]);
  ASSERT_TRUE(w);
  auto g = firstOf<gui::BrowseControl>(*w);
  ASSERT_TRUE(g);
  gui::Browse& b = g->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 5; }));

  // A real double click on the second heading.
  QWidget* vp = static_cast<QAbstractScrollArea*>(b.widget())->viewport();
  const QRect cell = b.cellRect(1, 2);
  const QPointF at(cell.left() - vp->geometry().left() + 5, 4);
  QMouseEvent click(QEvent::MouseButtonDblClick, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &click);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return codes(b) == std::vector<std::string>{"AA", "AB", "AM", "05", "27"}; }))
      << ::testing::PrintToString(codes(b));
  png(*w, "picker-by-rate");

  choose(w, "chooser-two-away", {key::Down, key::Down, '-', '-'});
  EXPECT_TRUE(gui::test::pumpUntil([&] { return b.colCount() == 3; })) << ::testing::PrintToString(headings(b));
  EXPECT_EQ(headings(b), (std::vector<std::string>{"Kód", "Adókulcs %", "Passzív"}));
  choose(w, "chooser-one-back", {key::Down, key::Down, key::Down, '+'});
  EXPECT_TRUE(gui::test::pumpUntil([&] { return b.colCount() == 4; })) << ::testing::PrintToString(headings(b));
  EXPECT_EQ(headings(b), (std::vector<std::string>{"Kód", "Adókulcs %", "Ki fők.sz.", "Passzív"}));
  EXPECT_EQ(codes(b), (std::vector<std::string>{"AA", "AB", "AM", "05", "27"}));  // still by rate
  png(*w, "picker-column-added");
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return picked_.size() == 1; }));
}

// Alt+F keeps the chosen columns under a name; Ctrl+F in a picker opened afterwards offers that
// name and brings the columns back.
TEST_F(CodeBrowseAcceptance, ColumnsSavedWithAltFComeBackWithCtrlF) {
  // The saved-lists table belongs to the list generator, which this program does not have yet:
  // its descriptor, and its file (a new data directory has none) as the generator makes them.
  rt::registerFunction("KIMUTFILE", [](rt::Args) {
    const Value titles = Value::array({Value(""), Value("Kimutatás neve"), Value(""), Value(""), Value(""), Value(""), Value("")});
    return makeDescriptor({"KIMUTVEZ", "Kimutatások", false, {}}, titles, titles,
                          {{.name = "KIMUTPRC", .key = "KVPROC"}, {.name = "KIMUTNEV", .key = "UPPER(KVKIMNEV)"}});
  });
  struct Unregister {
    ~Unregister() { rt::unregisterFunction("KIMUTFILE"); }
  } unregister;
  table::createTable((dir_ / "KIMUTVEZ.DBF").string(), {{"KVPROC", 'C', 40, 0}, {"KVKIMNEV", 'C', 50, 0},
                                                        {"KVLEVMEZO", 'C', 100, 0}, {"KVLSTMEZO", 'C', 200, 0},
                                                        {"KVUSER", 'C', 4, 0}, {"KVFELT", 'M', 10, 0},
                                                        {"KVBOOKM", 'C', 20, 0}});
  auto e = startForm();
  ASSERT_EQ(e.size(), 2u);
  auto w = openPicker(e[0]);
  ASSERT_TRUE(w);
  auto g = firstOf<gui::BrowseControl>(*w);
  ASSERT_TRUE(g && gui::test::pumpUntil([&] { return g->browse().colCount() == 5; }));
  choose(w, "chooser-for-saving", {key::Down, key::Down, '-'});
  ASSERT_TRUE(gui::test::pumpUntil([&] { return g->browse().colCount() == 4; }));
  // Alt+F: the name form proposes the browse's title; PgDn keeps it for everyone.
  gui::test::sendKey(*thread_, 327750);
  auto named = topTitled("Kimutatás címe", false);
  ASSERT_TRUE(named) << thread_->lastError();
  png(*named, "layout-name");
  gui::test::sendKey(*thread_, key::PgDn);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*thread_->task()) == w; }));
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return picked_.size() == 1; }));

  // A new picker shows every column; Ctrl+F and the saved name bring the four back.
  w = openPicker(e[0]);
  ASSERT_TRUE(w);
  g = firstOf<gui::BrowseControl>(*w);
  ASSERT_TRUE(g && gui::test::pumpUntil([&] { return g->browse().colCount() == 5; }));
  gui::test::sendKey(*thread_, 6);
  auto box = topTitled("A lista kiválasztása", false);
  ASSERT_TRUE(box);
  const std::vector<std::string> offered = gui::test::texts(*box);
  EXPECT_TRUE(std::ranges::any_of(offered, [](const std::string& t) { return rt::alltrim(t) == "Forgalmiadó-kulcsok"; }))
      << ::testing::PrintToString(offered);
  png(*box, "layout-choice");
  // The box drops what comes in its first 0.2 seconds, once a choice has the focus.
  gui::test::pumpUntil([&] {
    for (auto& c : gui::test::controls(*box))
      if (c->hasFocus()) return true;
    return false;
  });
  gui::test::pump(250);
  gui::test::sendKey(*thread_, key::Enter);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return g->browse().colCount() == 4; })) << g->browse().colCount();
  EXPECT_EQ(headings(g->browse()), (std::vector<std::string>{"Kód", "Adókulcs %", "Ki fők.sz.", "Passzív"}));
  EXPECT_NE(w->title().find("Forgalmiadó-kulcsok"), std::string::npos) << w->title();
  png(*w, "layout-applied");
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return picked_.size() == 2; }));
}

}  // namespace
}  // namespace vab
