// What a clerk at the keyboard meets in the real forms, over a data directory made by
// `vab --create-data` on 14 March 2025 at site 1, with the receipt code 3 and the article A-100
// (settlement price 600): a refused value stays as shown and the next keys replace it, and every
// refusal says why on the form's status line. Every window is the program's own, offscreen, and
// typed into key by key; python3-dbf reads the stored movement back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "stock/settlement/settlement_load.h"

namespace vab {
namespace {

namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::entries;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::runVab;
using testing::top;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a thread of the test's own shows on top, for a failure's message.
std::string shownBy(const gui::FunctionThread& t) {
  auto w = t.task() ? gui::Window::topWindowOf(*t.task()) : nullptr;
  return w ? allTexts(*w) : std::string("no window");
}

class ClerkKeys : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-clerk-keys", 2025, 3, 14);
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    testing::seedFields("mozgas", {{{"MOZGKOD", Value(3)}, {"MOZGNEV", Value("Bevételezés")}, {"MOZGJELL", Value("+")}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar M6")}, {"AMEE", Value("db")},
                                   {"AELSZAR", Value::number(600, 2)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    desk_.open();
  }

  // Keys typed into the entry of `field` as they come, without clearing it first, then Enter.
  static bool typeRaw(const FunctionThreadRef& t, gui::Window& w, int field, const std::string& text) {
    if (!testing::focusOn(t, w, field)) return false;
    auto e = testing::entryOf(w, field);
    gui::test::sendKeys(e, text);
    gui::test::sendKey(e, key::Enter);
    return true;
  }

  // Once the form reads again: the entry of `field` still has the focus, shows `shown` (when
  // given) and the form's texts hold `note`.
  static void refused(const FunctionThreadRef& t, gui::Window& w, int field, const std::string& shown, const std::string& note) {
    const bool stays = gui::test::pumpUntil([&] {
      return gui::test::readsInput(*t->task()) && testing::focusedField(w) == field && has(allTexts(w), note);
    }, 30000);
    EXPECT_TRUE(stays) << "field " << field << ", note \"" << note << "\": " << entries(w) << " | " << allTexts(w) << " | " << onTop(t);
    if (!shown.empty()) {
      EXPECT_EQ(testing::shown(w, field), shown) << entries(w);
    }
  }

  // Esc until the thread ends, the print question answered no.
  static void leave(const FunctionThreadRef& t) {
    for (int i = 0; i < 8 && t->running(); ++i) {
      if (!gui::test::waitReading(*t, 5000)) continue;
      auto w = gui::Window::topWindowOf(*t->task());
      if (w && has(allTexts(*w), "Bizonylatot nyomtat ?")) gui::test::answer(*t, "N");
      else gui::test::sendKey(*t, key::Esc);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  }
};

// "Árumozgás felvétele": the impossible date, letters in the quantity and a negative quantity are
// each refused with a word, the field showing what it holds; the 5 typed after them is 5, worth
// 3000 at the settlement price.
TEST_F(ClerkKeys, ARefusedQuantityIsReplacedByTheNextOneAndEveryRefusalSaysWhy) {
  FunctionThreadRef t = desk_.fromMenu("Árumozgás felvétele");
  ASSERT_TRUE(t);
  auto form = top(t, "Árumozgás felvitele");
  ASSERT_TRUE(form) << onTop(t);
  ASSERT_TRUE(testing::fill(t, *form, 2, "3"));
  ASSERT_TRUE(testing::fill(t, *form, 4, "1"));
  ASSERT_TRUE(testing::fill(t, *form, 5, "20260230"));
  refused(t, *form, 5, "", "Hibás dátum !");
  ASSERT_TRUE(testing::fill(t, *form, 5, "20250314"));
  ASSERT_TRUE(testing::fill(t, *form, 6, "A-100"));
  const std::string quantityNote = "A mennyiség nullánál nagyobb szám legyen !";
  struct Refusal {
    const char* typed;
    const char* shown;
  };
  for (const Refusal& r : {Refusal{"abc", "0.00"}, Refusal{"-5", "-5.00"}}) {
    ASSERT_TRUE(typeRaw(t, *form, 7, r.typed));
    refused(t, *form, 7, r.shown, quantityNote);
  }
  ASSERT_TRUE(typeRaw(t, *form, 7, "5"));
  // The quantity is the last entry the receipt reads: leaving it accepts the form.
  std::shared_ptr<gui::Window> ask;
  if (!gui::test::pumpUntil([&] {
        ask = gui::Window::topWindowOf(*t->task());
        return ask && ask != form && gui::test::readsInput(*t->task());
      }, 5000)) {
    EXPECT_EQ(testing::shown(*form, 7), "5.00") << entries(*form);
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
  }
  leave(t);
  const auto lines = testing::readBack(dir_, "FORG", "FMOZGAS,FBERAKTAR,FCIKK,FMENNY,FAR");
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "3|1|A-100|5.0|600.0");
}

// "Rendelés felvétele": the provisional number shows in the form's own field and nowhere on the
// main window; PgDn on the empty first item is refused with a word, not only a yellow field.
TEST_F(ClerkKeys, AnEmptyOrderItemIsRefusedWithAWordAndTheNumberStaysInItsForm) {
  testing::seedFields("fizmod", {{{"FIKOD", Value("ÁT")}, {"FINEV", Value("Átutalás")}, {"FINAP", Value(8)}}});
  testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PRNEV", Value("Teszt")}, {"PORSZ", Value("HU")},
                                   {"PFIZMOD", Value("ÁT")}}});
  testing::seedFields("szallmod", {{{"SZMKOD", Value(1)}, {"SZMNEV", Value("Futár")}}});
  table::workAreas().closeAll();
  FunctionThreadRef t = desk_.fromMenu("Rendelés felvétele");
  ASSERT_TRUE(t);
  auto form = top(t, "adatok");
  ASSERT_TRUE(form) << onTop(t);
  const std::string number = testing::shown(*form, 2);
  EXPECT_EQ(number, "2025100001") << entries(*form);
  const auto nothingOnTheMainWindow = [&] {
    EXPECT_FALSE(has(allTexts(*desk_.root), number)) << allTexts(*desk_.root);
  };
  nothingOnTheMainWindow();
  ASSERT_TRUE(testing::type(t, *form, 1, "1"));
  ASSERT_TRUE(testing::type(t, *form, 6, "1"));
  ASSERT_TRUE(testing::type(t, *form, 19, ""));
  ASSERT_TRUE(testing::type(t, *form, 3, "20250313"));
  nothingOnTheMainWindow();
  for (int field : {4, 5, 8, 7, 9, 10}) ASSERT_TRUE(testing::type(t, *form, field, ""));
  ASSERT_TRUE(testing::type(t, *form, 11, "1"));
  ASSERT_TRUE(testing::press(t, *form, key::PgDn));
  auto item = top(t, "tétel felvitele", form);
  ASSERT_TRUE(item) << onTop(t);
  const std::string before = allTexts(*item);
  ASSERT_TRUE(testing::press(t, *item, key::PgDn));
  // Refused: the item form stays on top, reading, and its status line says why.
  std::string after;
  EXPECT_TRUE(gui::test::pumpUntil([&] {
    if (!gui::test::readsInput(*t->task()) || gui::Window::topWindowOf(*t->task()) != item) return false;
    after = allTexts(*item);
    return has(after, "A mennyiség nem lehet nulla !");
  }, 30000)) << before << " || " << after << " || " << onTop(t);
  nothingOnTheMainWindow();
  leave(t);
  nothingOnTheMainWindow();
}

// "Áru felvétele": the purchase price's currency is optional; Enter in it, empty, passes on to the
// next entry with the currency still empty, no pick list opened and nothing put there.
TEST_F(ClerkKeys, AnEmptyOptionalCodeIsPassedWithEnter) {
  testing::seedFields("meegys", {{{"KOD", Value("DB")}, {"NEV", Value("darab")}}});
  testing::seedFields("foksz", {{{"FOKSZAM", Value("911")}, {"FOKNEV", Value("Belföldi értékesítés")}, {"FOKKARTON", Value(true)}}});
  testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
  table::workAreas().closeAll();
  FunctionThreadRef t = desk_.fromMenu("Áru felvétele");
  ASSERT_TRUE(t);
  auto form = top(t, "");
  ASSERT_TRUE(form) << onTop(t);
  for (const auto& [field, text] : std::vector<std::pair<int, std::string>>{{1, "A-200"}, {2, "Alátét"}, {3, "DB"}, {4, "911"}, {6, "27"}})
    ASSERT_TRUE(testing::fill(t, *form, field, text));
  ASSERT_TRUE(testing::entryOf(*form, 10)) << entries(*form);
  ASSERT_TRUE(testing::fill(t, *form, 10, ""));
  EXPECT_TRUE(gui::test::pumpUntil([&] {
    return gui::test::readsInput(*t->task()) && testing::focusedField(*form) != 10 && testing::focusedField(*form) != 0;
  }, 30000)) << entries(*form) << " | " << onTop(t);
  EXPECT_EQ(gui::Window::topWindowOf(*t->task()), form) << onTop(t);
  EXPECT_EQ(testing::shown(*form, 10), "") << entries(*form);
  leave(t);
}

// "Árumozgás felvétele": Enter in the empty receiving warehouse, which must be given, opens the
// sites' pick list over the form, not at the screen's corner.
TEST_F(ClerkKeys, APickListOpensOverItsForm) {
  FunctionThreadRef t = desk_.fromMenu("Árumozgás felvétele");
  ASSERT_TRUE(t);
  auto form = top(t, "Árumozgás felvitele");
  ASSERT_TRUE(form) << onTop(t);
  ASSERT_TRUE(testing::fill(t, *form, 2, "3"));
  ASSERT_TRUE(testing::fill(t, *form, 4, ""));
  auto picker = top(t, "", form);
  ASSERT_TRUE(picker) << onTop(t);
  const gui::Point fp = form->position(), pp = picker->position();
  const gui::Size fs = form->size(), ps = picker->size();
  const double cx = pp.x + ps.width / 2, cy = pp.y + ps.height / 2;
  EXPECT_TRUE(cx >= fp.x && cx <= fp.x + fs.width && cy >= fp.y && cy <= fp.y + fs.height)
      << "form at " << fp.x << "," << fp.y << " size " << fs.width << "x" << fs.height << "; pick list at " << pp.x << "," << pp.y
      << " size " << ps.width << "x" << ps.height;
  leave(t);
}

// The settlement prices' workbook not named: the file dialog closed without a name, then Esc
// on "Nem adott meg állománynevet ! Kilép ?" leaves as its yes does, instead of the dialog again.
TEST_F(ClerkKeys, EscOnTheNoFileNameQuestionLeaves) {
  std::optional<std::string> chosen;
  auto t = gui::test::startThread([&] { chosen = stock::INPEXCFILE(); });
  const auto fileDialog = [] {
    for (QWidget* x : QApplication::topLevelWidgets())
      if (auto d = qobject_cast<QFileDialog*>(x); d && d->isVisible()) return d;
    return static_cast<QFileDialog*>(nullptr);
  };
  QFileDialog* files = nullptr;
  ASSERT_TRUE(gui::test::pumpUntil([&] { return (files = fileDialog()) != nullptr; }, 30000)) << shownBy(*t);
  files->reject();
  auto ask = gui::test::waitWindow(*t, "", 30000);
  ASSERT_TRUE(ask) << shownBy(*t);
  EXPECT_TRUE(has(allTexts(*ask), "Nem adott meg állománynevet !")) << allTexts(*ask);
  gui::test::sendKey(*t, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << shownBy(*t);
  EXPECT_FALSE(fileDialog()) << "the file dialog came again";
  if (QFileDialog* again = fileDialog()) again->reject();
  gui::test::waitThreadEnd(*t, 30000);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, "");
}

}  // namespace
}  // namespace vab
