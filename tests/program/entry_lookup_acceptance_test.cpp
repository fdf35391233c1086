// Entry fields and code look-ups together, as the program runs them: a generated entry form in a
// function thread of its own with the real entry fields, the code check and its picker, document
// numbers, the article check of a document line with its barcode, the article list on F12 and the
// maintenance of a small code table. Pictures go to VAB_GUI_PNG_DIR.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "ui/entry/xget.h"
#include "ui/form/form_input.h"
#include "ui/form/form_values.h"
#include "util/byname.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;

IndexSpec ix(const char* name, const char* keyText) {
  IndexSpec s;
  s.name = name;
  s.key = keyText;
  return s;
}

Value blockOf(std::function<Value(rt::Args)> fn) { return Value(rt::CodeBlock::fromFunction(std::move(fn))); }

class EntryLookupAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept16");
    rt::clock::setFixedLocal(2019, 3, 4, 10, 0, 0);
    entry::registerXgetFunctions();
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
    table::createTable(file("RAKHELY"), {{"RKOD", 'N', 3, 0}, {"RNEV", 'C', 10, 0}});
    raktar_ = makeDescriptor(TableHead{"RAKHELY", "Raktárak", false, {}},
                             Value::array({Value("Raktár kód"), Value("Raktár neve")}),
                             Value::array({Value("Kód"), Value("Név")}), {ix("RAKHELY1", "RKOD")});
    rt::publics::set("rakhely", raktar_);
    seed(raktar_, {{Value(1), Value("Központ")}, {Value(12), Value("Külső")}});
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
    testing::leaveDataDir(dir_);
  }

  std::string file(const std::string& name) const { return (dir_ / (name + ".DBF")).string(); }
  void seed(const Value& desc, const std::vector<std::vector<Value>>& rows) {
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (const auto& r : rows) {
      ASSERT_TRUE(w->append());
      for (size_t i = 0; i < r.size(); ++i)
        if (!r[i].isNil()) w->fieldPut(static_cast<int>(i) + 1, r[i]);
      w->unlockAll();
    }
    w->commit();
    DB_IO(desc, DBIO_CLOSE);
  }
  // Field `field` of every record, as another workstation reads the file.
  std::vector<Value> column(const std::string& name, int field) {
    rt::Task other("reader");
    rt::TaskScope ts(other);
    table::OpenSpec o;
    o.file = file(name);
    table::WorkArea* r = table::workAreas().area(table::workAreas().use(o));
    std::vector<Value> out;
    for (uint32_t i = 1; i <= r->lastRec(); ++i) {
      r->goTo(i);
      out.push_back(r->fieldGet(field));
    }
    table::workAreas().closeAll();
    return out;
  }

  // A generated form over the first record of `desc` with the field descriptions, in a function
  // thread; `accepted` gets whether the user accepted it, and then the record is written.
  // nJel 1 makes a new record, 2 changes the first one.
  void runForm(const Value& desc, const std::string& title, const Value& fields, int nJel = 2,
               std::function<void()> before = {}, std::function<void()> onAccept = {}) {
    thread_ = std::make_shared<THREAD_R>();
    thread_->start([this, desc, title, fields, nJel, before, onAccept] {
      rt::setTaskDataDir(dir_.string());
      if (!DBSELECT(desc, Value(false), Value(1))) return;
      table::workAreas().currentArea()->goTop();
      rt::PrivateScope scope;
      scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(table::workAreas().currentArea()->fieldCount()))));
      AGETGEN(desc, fields, nJel);
      if (before) before();
      Value finish, winPos;
      FormCall c;
      c.aDataBase = desc;
      c.aAblak = Value::array({3, 5, 12, 60, Value(), Value(true), 3, 1});
      c.cCim = Value(title);
      c.aField = fields;
      c.nJel = nJel;
      c.lFinish = &finish;
      c.xWinPos = &winPos;
      accepted_ = AGETINP(c) == 3;
      if (accepted_ && onAccept) onAccept();
      if (accepted_ && DB_IO(desc, nJel == 1 ? DBIO_APPEND : DBIO_RLOCK)) {
        AGETFELD(fields, nJel);
        DB_IO(desc, DBIO_COMMIT);
        DB_IO(desc, DBIO_UNLOCK);
      }
      AGETMEGJR();
      util::callIfExists("ABLAKZAR");
      DB_IO(desc, DBIO_CLOSE);
    });
  }
  // The form window once its entry fields are there.
  std::shared_ptr<gui::Window> formWindow(const std::string& title, size_t fields) {
    std::shared_ptr<gui::Window> w;
    const bool ok = gui::test::pumpUntil([&] {
      w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
      return w && w->title().find(title) != std::string::npos && entries(*w).size() == fields;
    });
    // Keys go once the form reads: it lets through what came before.
    return ok && gui::test::waitReading(*thread_) ? w : nullptr;
  }
  static std::vector<std::shared_ptr<entry::TdcXget>> entries(gui::Window& w) {
    std::vector<std::shared_ptr<entry::TdcXget>> out;
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
    return out;
  }
  // Which of the entries has the focus (0: none), once `want` has it.
  static int focused(const std::vector<std::shared_ptr<entry::TdcXget>>& e, int want) {
    gui::test::pumpUntil([&] { return want >= 1 && e[want - 1]->hasFocus(); }, 2000);
    for (size_t i = 0; i < e.size(); ++i)
      if (e[i]->hasFocus()) return static_cast<int>(i) + 1;
    return 0;
  }
  // The top window of the form's thread other than `besides`, once one shows.
  std::shared_ptr<gui::Window> otherWindow(const std::shared_ptr<gui::Window>& besides) {
    std::shared_ptr<gui::Window> w;
    gui::test::pumpUntil([&] {
      w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
      return w && w != besides;
    }, 3000);
    return w && w != besides && gui::test::waitReading(*thread_) ? w : nullptr;
  }
  // The window's title and texts, with the rows of its browse.
  static std::string allTexts(gui::Window& w) {
    std::string all = w.title();
    for (auto& s : gui::test::texts(w)) all += "|" + s;
    for (auto& c : gui::test::controls(w))
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c))
        for (int r = 1; r <= g->browse().rowCount(); ++r)
          for (int k = 1; k <= g->browse().colCount(); ++k) all += "|" + g->browse().cellText(r, k);
    return all;
  }
  static void png(gui::Control& c, const std::string& name) {
    if (!gui::test::pngDir().empty()) gui::test::savePng(c, gui::test::pngDir() + "/accept16-" + name + ".png");
  }

  fs::path dir_;
  std::shared_ptr<gui::Window> root_;
  std::shared_ptr<THREAD_R> thread_;
  bool accepted_ = false;
  Value raktar_;
};

// A number, a date and a warehouse code in one form: the first digit replaces the number and ","
// goes to the decimals; Enter, Down and Tab move on and wrap round, Up goes back; 30 February
// cannot be left; an unknown warehouse is refused and its field turns yellow, Enter again opens
// the picker, and the chosen code comes back with its name beside it.
TEST_F(EntryLookupAcceptance, NumberDateAndWarehouseCode) {
  table::createTable(file("MOZGAS"), {{"OSSZEG", 'N', 10, 2}, {"DATUM", 'D', 8, 0}, {"RAKTAR", 'N', 3, 0}});
  const Value desc = makeDescriptor(TableHead{"MOZGAS", "Mozgások", false, {}},
                                    Value::array({Value("Összeg"), Value("Dátum"), Value("Raktár")}),
                                    Value::array({Value("Összeg"), Value("Dátum"), Value("Raktár")}));
  seed(desc, {{Value::number(1234.5, 2), Value(rt::Date::fromYmd(2019, 2, 1)), Value(1)}});
  const Value check = blockOf([this](rt::Args) {
    return util::callIfExists("KODELLEDIT", {raktar_, Value(), Value(false), Value(true)});
  });
  const Value fields = Value::array({Value::array({Value(1)}), Value::array({Value(2)}),
                                     Value::array({Value(3), Value(), check})});
  runForm(desc, "Mozgás", fields);
  auto form = formWindow("Mozgás", 3);
  ASSERT_TRUE(form) << thread_->lastError() << " running " << thread_->running() << " top "
                    << (gui::Window::topWindowOf(*thread_->task()) ? allTexts(*gui::Window::topWindowOf(*thread_->task())) : "-");
  auto e = entries(*form);
  ASSERT_EQ(focused(e, 1), 1);
  png(*form, "form");

  // "5" replaces the number, "," jumps to the decimals.
  gui::test::sendKeys(e[0], "5,25");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return rt::alltrim(e[0]->getEditBuffer()) == "5.25"; })) << e[0]->getEditBuffer();
  // Enter, Down and Tab move on and wrap round; Up goes back.
  gui::test::sendKey(e[0], key::Enter);
  EXPECT_EQ(focused(e, 2), 2);
  gui::test::sendKey(e[1], key::Down);
  EXPECT_EQ(focused(e, 3), 3);
  gui::test::sendKey(e[2], key::Tab);
  EXPECT_EQ(focused(e, 1), 1);
  gui::test::sendKey(e[0], key::Down);
  EXPECT_EQ(focused(e, 2), 2);
  gui::test::sendKey(e[1], key::Up);
  EXPECT_EQ(focused(e, 1), 1);

  // 30 February cannot be left; 28 February can.
  gui::test::sendKey(e[0], key::Enter);
  ASSERT_EQ(focused(e, 2), 2);
  gui::test::sendKey(e[1], key::Home);
  gui::test::sendKeys(e[1], "20190230");
  gui::test::sendKey(e[1], key::Enter);
  // Once the form's thread has taken the Enter it has dealt with it.
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::keyOf(gui::lastEventOfThread(thread_->number())) == key::Enter; }));
  EXPECT_EQ(focused(e, 2), 2);
  EXPECT_EQ(e[1]->getEditBuffer(), "2019.02.30");
  png(*form, "february-30");
  gui::test::sendKey(e[1], key::Home);
  gui::test::sendKeys(e[1], "20190228");
  gui::test::sendKey(e[1], key::Enter);
  ASSERT_EQ(focused(e, 3), 3);

  // An unknown warehouse: the code error, the field yellow; Enter again opens the picker.
  gui::test::sendKeys(e[2], "7");
  gui::test::sendKey(e[2], key::Enter);
  auto box = otherWindow(form);
  ASSERT_TRUE(box);
  EXPECT_NE(allTexts(*box).find("Hibás kód !"), std::string::npos) << allTexts(*box);
  png(*box, "code-error");
  gui::test::sendKey(*thread_, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return e[2]->colorBG() == gui::rgbColor(250, 250, 170); }));
  EXPECT_EQ(focused(e, 3), 3);
  png(*form, "code-refused");
  gui::test::sendKey(e[2], key::Enter);
  auto picker = otherWindow(form);
  ASSERT_TRUE(picker);
  EXPECT_NE(allTexts(*picker).find("Raktárak"), std::string::npos) << allTexts(*picker);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return picker->cargo.isObject(); }));
  png(*picker, "picker");
  gui::test::sendKey(*thread_, key::Down);
  gui::test::sendKey(*thread_, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return rt::alltrim(e[2]->getEditBuffer()) == "12"; })) << e[2]->getEditBuffer();
  EXPECT_NE(allTexts(*form).find("Külső"), std::string::npos) << allTexts(*form);
  png(*form, "code-chosen");

  // Accepted: the record holds what was entered.
  gui::test::sendKey(e[2], key::PgDn);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); }));
  EXPECT_TRUE(accepted_);
  EXPECT_EQ(column("MOZGAS", 1)[0].numberOr(0), 5.25);
  EXPECT_EQ(column("MOZGAS", 2)[0].asDate().dtos(), "20190228");
  EXPECT_EQ(column("MOZGAS", 3)[0].numberOr(0), 12);
}

// A new invoice header shows the next number of the year's counter before anything is saved;
// accepting it reserves that number, so the next header is offered the one after.
TEST_F(EntryLookupAcceptance, NewInvoiceHeaderShowsAProvisionalNumberAndSavingReservesIt) {
  table::createTable(file("SZLAFEJ"), {{"SZAMLSZAM", 'C', 8, 0}, {"SZAMLDAT", 'D', 8, 0}, {"VEVO", 'C', 10, 0}});
  const Value desc = makeDescriptor(TableHead{"SZLAFEJ", "Számlák", false, {}},
                                    Value::array({Value("Számlaszám"), Value("Kelt"), Value("Vevő")}),
                                    Value::array({Value("Szám"), Value("Kelt"), Value("Vevő")}), {ix("SZLAFX1", "SZAMLSZAM")});
  seed(rt::publics::get("allomany"), {{Value("SZLAFEJ "), Value(41), Value(2019)}});
  rt::publics::set("nTphKod", Value(1));
  const Value day(rt::Date::fromYmd(2019, 3, 4));
  const Value fields = Value::array({Value::array({Value(1)}), Value::array({Value(2)}), Value::array({Value(3)})});
  auto numberInForm = [day, desc](bool reserve) {
    DBSELECT(desc, Value(false), Value(1));  // the header table is the one numbered
    Value aGet;
    rt::findVar("aGet", aGet);
    aGet.asArray()->at(2) = day;
    // (nJel, aGet, nElem, nField, dDate, nDatePos, nSpare, nRow, nCol, lReserve)
    util::callIfExists("SZLASZGEN", {Value(1), aGet, Value(1), Value(1), day, Value(), Value(), Value(), Value(),
                                     Value(reserve)});
  };
  runForm(desc, "Számla", fields, 1, [&] { numberInForm(false); }, [&] { numberInForm(true); });
  auto form = formWindow("Számla", 3);
  ASSERT_TRUE(form) << thread_->lastError();
  auto e = entries(*form);
  EXPECT_EQ(e[0]->getEditBuffer(), "19100042");
  EXPECT_EQ(column("ALLOMANY", 2)[0].numberOr(0), 41);  // provisional: nothing drawn yet
  png(*form, "invoice-header");
  e[2]->setFocus();
  gui::test::sendKeys(e[2], "Vevő Kft.");
  gui::test::sendKey(e[2], key::PgDn);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); }));
  ASSERT_TRUE(accepted_);
  EXPECT_EQ(column("SZLAFEJ", 1)[0].stringOr(""), "19100042");
  EXPECT_EQ(column("ALLOMANY", 2)[0].numberOr(0), 42);

  // The next new header is offered the number after the reserved one.
  runForm(desc, "Számla", fields, 1, [&] { numberInForm(false); });
  form = formWindow("Számla", 3);
  ASSERT_TRUE(form);
  EXPECT_EQ(entries(*form)[0]->getEditBuffer(), "19100043");
}

// A document line: a barcode typed in the article field becomes the article's code, its name is
// shown beside it and the line takes its VAT code; F12 brings the article list.
TEST_F(EntryLookupAcceptance, DocumentLineBarcodeAndTheArticleList) {
  const Value agtor = rt::publics::get("agtor");
  std::vector<Value> article(20);
  article[0] = Value("A1");
  article[1] = Value("Alma");
  article[2] = Value("db");
  article[5] = Value("27");
  article[19] = Value::number(5990000000012.0, 0);
  seed(agtor, {article});
  table::createTable(file("TETEL"), {{"CIKK", 'C', 14, 0}, {"MENNY", 'N', 9, 2}, {"EGYSAR", 'N', 10, 2},
                                     {"ENGED", 'N', 4, 1}, {"MEGJ", 'C', 10, 0}, {"AFA", 'C', 2, 0}});
  const Value desc = makeDescriptor(TableHead{"TETEL", "Tételek", false, {}},
                                    Value::array({Value("Cikkszám"), Value("Mennyiség"), Value("Egységár"), Value("Engedmény"),
                                                  Value("Megjegyzés"), Value("ÁFA")}),
                                    Value::array({Value("Cikk"), Value("Menny."), Value("Ár"), Value("Eng."), Value("Megj."),
                                                  Value("ÁFA")}));
  seed(desc, {{Value(""), Value::number(1, 2)}});
  const Value check = blockOf([agtor](rt::Args) {
    return util::callIfExists("AGKODELL", {agtor, Value(), Value(), Value(), Value(true), Value(6), Value(true)});
  });
  const Value fields = Value::array({Value::array({Value(1), Value(), check}), Value::array({Value(2)}), Value::array({Value(6)})});
  rt::callFunction("SETKEY_R", {Value(-41), Value(rt::macroBlock("{||AgList()}"))});  // as the start-up binds it
  runForm(desc, "Tétel", fields);
  auto form = formWindow("Tétel", 3);
  ASSERT_TRUE(form) << thread_->lastError();
  auto e = entries(*form);
  ASSERT_EQ(focused(e, 1), 1);
  gui::test::sendKeys(e[0], "5990000000012");
  gui::test::sendKey(e[0], key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return rt::alltrim(e[0]->getEditBuffer()) == "A1"; })) << e[0]->getEditBuffer();
  EXPECT_EQ(focused(e, 2), 2);
  EXPECT_NE(allTexts(*form).find("Alma"), std::string::npos) << allTexts(*form);
  EXPECT_EQ(e[2]->getEditBuffer(), "27");
  png(*form, "line-barcode");

  // F12: the article list over the form, Esc back to it.
  gui::test::sendKey(e[1], key::fn(12));
  auto list = otherWindow(form);
  ASSERT_TRUE(list);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return list->cargo.isObject(); }));  // the browse has its state
  ASSERT_TRUE(gui::test::pumpUntil([&] { return allTexts(*list).find("Alma") != std::string::npos; }, 3000)) << allTexts(*list);
  png(*list, "article-list");
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*thread_->task()) == form; }))
      << allTexts(*gui::Window::topWindowOf(*thread_->task()));
  gui::test::sendKey(e[1], key::PgDn);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); }));
  ASSERT_TRUE(accepted_);
  EXPECT_EQ(rt::alltrim(column("TETEL", 1)[0].stringOr("")), "A1");
  EXPECT_EQ(column("TETEL", 6)[0].stringOr(""), "27");
}

// A small code table kept in its browse: F9 deletes a record, F10 brings it back, and what is
// still deleted when the browse closes is packed away.
TEST_F(EntryLookupAcceptance, SmallCodeTableKeptWithF9F10AndPackedOnClose) {
  // The browse's delete and restore of the current record belong to the table browse, which
  // this program does not have yet.
  rt::registerFunction("RTOROL", [](rt::Args) {
    table::WorkArea* wa = table::workAreas().currentArea();
    if (wa && wa->rlock()) {
      wa->deleteRecord();
      wa->unlockAll();
      rt::assignVar("lTorolt", Value(true));  // the maintenance packs on close what was deleted
    }
    return Value();
  });
  rt::registerFunction("RVISSZA", [](rt::Args) {
    table::WorkArea* wa = table::workAreas().currentArea();
    if (wa && wa->rlock()) {
      wa->recall();
      wa->unlockAll();
    }
    return Value();
  });
  table::createTable(file("SZFAJTA"), {{"KOD", 'N', 3, 0}, {"NEV", 'C', 20, 0}});
  const Value desc = makeDescriptor(TableHead{"SZFAJTA", "Számlafajták", false, {}},
                                    Value::array({Value("Kód"), Value("Megnevezés")}),
                                    Value::array({Value("Kód"), Value("Megnevezés")}), {ix("SZFAJ1", "KOD")});
  seed(desc, {{Value(1), Value("Normál")}, {Value(2), Value("Előleg")}, {Value(3), Value("Sztornó")}});
  thread_ = std::make_shared<THREAD_R>();
  thread_->start([this, desc] {
    rt::setTaskDataDir(dir_.string());
    util::callIfExists("DBKARB", {desc, Value(), Value(true)});
  });
  std::shared_ptr<gui::Window> browse;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    browse = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
    return browse && browse->cargo.isObject() && allTexts(*browse).find("Sztornó") != std::string::npos;
  })) << thread_->lastError() << thread_->running() << (browse ? allTexts(*browse) : "-");
  png(*browse, "code-table");
  gui::test::sendKey(*thread_, key::fn(9));   // record 1 deleted
  gui::test::sendKey(*thread_, key::fn(10));  // and back
  gui::test::sendKey(*thread_, key::Down);
  gui::test::sendKey(*thread_, key::fn(9));   // record 2 deleted
  gui::test::pump(200);
  png(*browse, "code-table-deleted");
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); })) << thread_->lastError();
  rt::unregisterFunction("RTOROL");
  rt::unregisterFunction("RVISSZA");
  const std::vector<Value> codes = column("SZFAJTA", 1);
  ASSERT_EQ(codes.size(), 2u);  // packed: the deleted record is gone from the file
  EXPECT_EQ(codes[0].numberOr(0), 1);
  EXPECT_EQ(codes[1].numberOr(0), 3);
}

}  // namespace
}  // namespace vab
