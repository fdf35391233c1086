// The partner form's statistical (KSH) number as the clerk meets it, over a data directory made
// by `vab --create-data` holding two divisions of activity codes and their classes: an empty
// number passes with Enter, a wrong one is said and then picked from the codes in a picker that
// opens over the form, wide enough for its title and buttons, and goes from a division to its
// classes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::entries;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

constexpr int kKsh = 9;

class PartnerKshAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-partner-ksh", 2025, 3, 10);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    rt::publics::set("nIllKulcs", Value(9));
  }
  // The codes stored, the desk opened.
  void withCodes(bool any) {
    const auto ksh = [](const char* code, const char* name, const char* final) {
      return testing::FieldValues{{"KOD", Value(code)}, {"KSHNEV", Value(name)}, {"KSHLEVEL", Value(final)}};
    };
    if (any)
      testing::seedFields("kshkod", {ksh("46", "Nagykereskedelem", "N"), ksh("4674", "Fémáru nagykereskedelme", "I"),
                                     ksh("47", "Kiskereskedelem", "N"), ksh("4752", "Vasáru-kiskereskedelem", "I")});
    table::workAreas().closeAll();
    desk_.open();
  }

  // A wrong number typed, the refusal read, Enter again: the picker over the form, which it is
  // centred on, with every button inside it.
  std::shared_ptr<gui::Window> picker(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& form) {
    gui::test::sendKeys(testing::entryOf(*form, kKsh), "5");
    gui::test::sendKey(testing::entryOf(*form, kKsh), key::Enter);
    auto box = top(t, "", form);
    if (!box) return nullptr;
    EXPECT_NE(allTexts(*box).find("Hibás kód !"), std::string::npos) << allTexts(*box);
    gui::test::sendKey(*t, key::Enter);
    if (!testing::focusOn(t, *form, kKsh)) return nullptr;
    gui::test::sendKey(testing::entryOf(*form, kKsh), key::Enter);
    auto pick = top(t, "KSH kódok", form);
    if (!pick) return nullptr;
    const auto middle = [](gui::Window& w, bool x) {
      return x ? w.position().x + w.size().width / 2 : w.position().y + w.size().height / 2;
    };
    EXPECT_LE(std::abs(middle(*pick, true) - middle(*form, true)), 1.0) << pick->position().x << " " << form->position().x;
    EXPECT_LE(std::abs(middle(*pick, false) - middle(*form, false)), 1.0) << pick->position().y << " " << form->position().y;
    int buttons = 0;
    for (auto& c : gui::test::controls(*pick))
      if (auto b = std::dynamic_pointer_cast<gui::PushButton>(c)) {
        ++buttons;
        EXPECT_LE(b->position().x + b->size().width, pick->size().width) << b->caption() << " of " << pick->size().width;
      }
    EXPECT_GE(buttons, 2) << allTexts(*pick);
    return pick;
  }

  // "Partner felvétele" with the name typed, the cursor walked to the KSH number.
  std::shared_ptr<gui::Window> formAtKsh(FunctionThreadRef& t) {
    t = desk_.fromMenu("Partner felvétele");
    if (!t) return nullptr;
    auto form = top(t, "");
    if (!form || !testing::fill(t, *form, 2, "Próba Bt.") || !testing::fill(t, *form, 3, "Próba")) return nullptr;
    for (int steps = 0; steps < 40 && testing::focusedField(*form) != kKsh; ++steps) {
      const int at = testing::focusedField(*form);
      gui::test::sendKey(testing::entryOf(*form, at), key::Down);
      gui::test::pumpUntil([&] { return testing::focusedField(*form) != at && gui::test::readsInput(*t->task()); }, 30000);
    }
    return testing::focusOn(t, *form, kKsh) ? form : nullptr;
  }
};

TEST_F(PartnerKshAcceptance, AnEmptyNumberPassesWithEnter) {
  withCodes(true);
  FunctionThreadRef t;
  auto form = formAtKsh(t);
  ASSERT_TRUE(form) << onTop(t);
  gui::test::sendKey(testing::entryOf(*form, kKsh), key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    return gui::test::readsInput(*t->task()) && testing::focusedField(*form) != kKsh && testing::focusedField(*form) != 0;
  }, 30000)) << entries(*form) << " | " << onTop(t);
  EXPECT_EQ(gui::Window::topWindowOf(*t->task()), form) << "no picker: " << onTop(t);
  EXPECT_EQ(testing::shown(*form, kKsh), "");
}

TEST_F(PartnerKshAcceptance, AWrongNumberIsPickedFromTheCodesOverTheForm) {
  withCodes(true);
  FunctionThreadRef t;
  auto form = formAtKsh(t);
  ASSERT_TRUE(form) << onTop(t);
  auto picker = this->picker(t, form);
  ASSERT_TRUE(picker) << onTop(t);
  // The divisions, then the chosen one's classes; the class chosen goes into the field.
  auto grid = testing::gridOf(*picker);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << allTexts(*picker);
  EXPECT_EQ(testing::rowsOf(*grid, 2), (std::vector<std::string>{"46|Nagykereskedelem", "47|Kiskereskedelem"}));
  ASSERT_TRUE(testing::cursorOnto(grid, "47", key::Down));
  gui::test::sendKey(grid, key::Enter);
  std::shared_ptr<gui::BrowseControl> classes;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    for (auto& c : gui::test::controls(*picker))
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c); g && g != grid && g->isVisible()) classes = g;
    return classes && classes->browse().filledRows() == 1;
  }, 30000)) << allTexts(*picker);
  EXPECT_EQ(testing::rowsOf(*classes, 2), std::vector<std::string>{"4752|Vasáru-kiskereskedelem"});
  gui::test::sendKey(classes, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) == form && gui::test::readsInput(*t->task()); }, 30000))
      << onTop(t);
  EXPECT_EQ(testing::shown(*form, kKsh), "4752") << entries(*form);
}

// With no codes stored yet the picker is still a window to read: its title and buttons whole
// (its columns alone would make it a few characters wide), and Esc goes back to the number.
TEST_F(PartnerKshAcceptance, WithNoCodesThePickerStillShowsItsTitleAndButtons) {
  withCodes(false);
  FunctionThreadRef t;
  auto form = formAtKsh(t);
  ASSERT_TRUE(form) << onTop(t);
  auto picker = this->picker(t, form);
  ASSERT_TRUE(picker) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(testing::focusOn(t, *form, kKsh)) << onTop(t);
}

}  // namespace
}  // namespace vab
