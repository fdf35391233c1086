// A clerk's keys in the entry fields of the real screens, over the demo firm that
// `vab --create-data --demo` makes, dated on the day it was made: a field typed full stops there
// (a long name, a full date, a two-digit code), a code that does not exist is refused with
// "Hibás kód !" and stays for the clerk to correct, a picker takes the letters typed into it, and
// the cash voucher takes the partner code as typed. Every window is the program's own, offscreen,
// and typed into key by key.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "finance/bank_posting/bank_tables.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_window.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/finance_desk_test.h"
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

bool has(const std::string& text, const std::string& part) { return testing::hasSqueezed(text, part); }

class ClerkEntry : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    // The cash titles are read once per run: this run's demo firm reads its own.
    finance::cash::items_detail::resetCaches();
    const rt::Date today = rt::clock::today();
    begin("vab-accept-clerk-entry", today.year(), today.month(), today.day());
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1", "--demo"}), 0);
    openData();
    rt::publics::set("lPenzugy", Value(true));
    ASSERT_TRUE(rt::callFunction("FILES_KP").logicalOr(false));
    table::workAreas().closeAll();
    rt::callFunction("SETKEREKIT");
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("TelepSzam", Value(1));
    rt::publics::set("nRogz", Value(1));
    rt::publics::set("Felhnev", Value("Demo"));
    desk_.open();
  }
  // The PDF name's stand-in answers for this test's fixture only.
  void restore() override { setSaveDialog({}); }


  // A receipt of partner 2 with one item "ARU" of 1000, saved with PgDn, printed not.
  void saveReceipt() {
    FunctionThreadRef t = desk_.fromMenu("Bevételi pénztárbizonylat");
    ASSERT_TRUE(t);
    [&] {
      auto form = top(t, "Bevételi pénztárbizonylat felvitele");
      ASSERT_TRUE(form) << onTop(t);
      ASSERT_TRUE(testing::fill(t, *form, finance::cash::kPartner, "2"));
      staysOn(t, *form, finance::cash::kPartnerName, "Alföldi Barkácsáruház Bt.");
      ASSERT_TRUE(testing::fill(t, *form, finance::cash::rowStart(1) + finance::cash::kRowTitle, "ARU"));
      ASSERT_TRUE(testing::fill(t, *form, finance::cash::rowStart(1) + finance::cash::kRowAmount, "1000"));
      ASSERT_TRUE(testing::press(t, *form, key::PgDn));
      auto question = nextReading(t, form);
      ASSERT_TRUE(question) << onTop(t);
      EXPECT_TRUE(has(allTexts(*question), "Bizonylat nyomtatás indítható ?")) << allTexts(*question);
      gui::test::answer(*t, "N");
    }();
    leave(t);
  }

  std::string supplier_ = "1";

  // The menu item `caption` chosen: its thread, and in `form` its window titled `title` once it
  // reads (null, reported, when it does not come).
  FunctionThreadRef formFromMenu(const std::string& caption, const std::string& title, std::shared_ptr<gui::Window>& form) {
    FunctionThreadRef t = desk_.fromMenu(caption);
    form = t ? top(t, title) : nullptr;
    if (t && !form) ADD_FAILURE() << "no form \"" << title << "\": " << onTop(t);
    return t;
  }

  // Keys in the order the clerk types them: each one queued behind whatever the program queued
  // before it (a field's own Enter among them), for the control that has the focus then.
  static void keysInTurn(const FunctionThreadRef& t, const std::string& text) {
    for (size_t i = 0; i < text.size();) gui::test::sendKey(*t, static_cast<int>(rt::utf8Decode(text, i)));
  }

  // Keys typed into the entry of `field` as they come, over what it holds, then `leave`.
  static bool typeRaw(const FunctionThreadRef& t, gui::Window& w, int field, const std::string& text, int leave = key::Enter) {
    if (!testing::focusOn(t, w, field)) return false;
    auto e = testing::entryOf(w, field);
    gui::test::sendKeys(e, text);
    if (leave) gui::test::sendKey(e, leave);
    return true;
  }
  // Once the thread reads again: the form is on top (no picker, no box), the entry of `field` has
  // the focus and shows `shown`.
  static void staysOn(const FunctionThreadRef& t, gui::Window& w, int field, const std::string& shown) {
    const bool ok = gui::test::pumpUntil([&] {
      return gui::test::readsInput(*t->task()) && gui::Window::topWindowOf(*t->task()).get() == &w &&
             testing::focusedField(w) == field;
    }, 30000);
    EXPECT_TRUE(ok) << "field " << field << ": " << entries(w) << " | " << onTop(t);
    EXPECT_EQ(testing::shown(w, field), shown) << entries(w);
  }
  // The box on top once the thread reads, its texts; "" when the form itself is on top.
  static std::string boxOver(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& form) {
    std::shared_ptr<gui::Window> w;
    gui::test::pumpUntil([&] {
      w = gui::Window::topWindowOf(*t->task());
      return gui::test::readsInput(*t->task());
    }, 30000);
    return w && w != form ? allTexts(*w) : std::string();
  }
};

// "Partner felvétele": a name of 200 letters typed into "Partner neve" stops at its 60 cells and
// says so; nothing of it lands in "Part.röv.neve" or "Ország", and the cursor stays in the name.
TEST_F(ClerkEntry, ALongNameStopsAtItsFieldAndNothingSpillsIntoTheNext) {
  std::shared_ptr<gui::Window> form;
  FunctionThreadRef t = formFromMenu("Partner felvétele", "", form);
  ASSERT_TRUE(t);
  [&] {
    ASSERT_TRUE(form);
    ASSERT_TRUE(testing::entryOf(*form, 2)) << entries(*form);
    const std::string country = testing::shown(*form, 4);
    std::string name;
    for (int i = 0; name.size() < 200; ++i) name += "Kovács és Társa Kft " + std::to_string(i) + " ";
    name.resize(200);
    ASSERT_TRUE(testing::fill(t, *form, 2, "", 0));
    keysInTurn(t, name);
    staysOn(t, *form, 2, std::string(rt::rtrim(rt::utf8Left(name, 60))));
    EXPECT_EQ(testing::shown(*form, 3), "") << entries(*form);
    EXPECT_EQ(testing::shown(*form, 4), country) << entries(*form);
    EXPECT_TRUE(has(allTexts(*form), "A mezőbe legfeljebb 60 karakter fér !")) << allTexts(*form);
  }();
  leave(t);
}

// "Árumozgás felvétele": a movement kind and a site that do not exist are refused with
// "Hibás kód !" when Enter leaves them, and each stays as typed for the clerk to correct, no
// picker opened before Enter and none taking its first row; the date typed full moves on only
// with the clerk's Enter, onto the movement kind, which opens nothing and keeps its code.
TEST_F(ClerkEntry, AWrongCodeIsRefusedAndStaysAndAFullDateWaitsForEnter) {
  std::shared_ptr<gui::Window> form;
  FunctionThreadRef t = formFromMenu("Árumozgás felvétele", "Árumozgás felvitele", form);
  ASSERT_TRUE(t);
  [&] {
    ASSERT_TRUE(form);
    const auto refusedAndKept = [&](int field, const std::string& typed) {
      ASSERT_TRUE(testing::fill(t, *form, field, "", 0));
      ASSERT_TRUE(typeRaw(t, *form, field, typed, 0));
      // Typed full, nothing happens before Enter.
      gui::test::pump(300);
      EXPECT_EQ(gui::Window::topWindowOf(*t->task()), form) << onTop(t);
      EXPECT_EQ(testing::focusedField(*form), field) << entries(*form);
      gui::test::sendKey(testing::entryOf(*form, field), key::Enter);
      const std::string box = boxOver(t, form);
      EXPECT_TRUE(has(box + allTexts(*form), "Hibás kód !")) << box << " | " << allTexts(*form);
      if (!box.empty()) gui::test::sendKey(*t, key::Enter);
      staysOn(t, *form, field, typed);
    };
    refusedAndKept(2, "99");
    ASSERT_TRUE(testing::type(t, *form, 2, "2"));
    refusedAndKept(3, "99");
    ASSERT_TRUE(testing::type(t, *form, 3, "1"));
    const rt::Date d = rt::clock::today();
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", d.year(), d.month(), d.day());
    ASSERT_TRUE(testing::fill(t, *form, 5, date, 0));
    gui::test::pump(300);
    EXPECT_EQ(testing::focusedField(*form), 5) << entries(*form);
    gui::test::sendKey(testing::entryOf(*form, 5), key::Enter);
    staysOn(t, *form, 2, "2");
  }();
  leave(t);
}

// "Szállítói rendelés felvétele": the delivery deadline typed full and left with Enter puts the
// cursor on "Fizetési mód" and opens nothing by itself; "ÁT" typed there is taken as ÁT.
TEST_F(ClerkEntry, TheSupplierOrdersPaymentModeTakesWhatIsTyped) {
  std::shared_ptr<gui::Window> form;
  FunctionThreadRef t = formFromMenu("Szállítói rendelés felvétele", "Szállítói rendelésfej adatok felvitele", form);
  ASSERT_TRUE(t);
  [&] {
    ASSERT_TRUE(form);
    ASSERT_TRUE(testing::fill(t, *form, 6, supplier_));
    const rt::Date d = rt::clock::today();
    char deadline[16];
    std::snprintf(deadline, sizeof deadline, "%04d%02d%02d", d.year() + 1, 1, 15);
    ASSERT_TRUE(testing::fill(t, *form, 7, "", 0));
    keysInTurn(t, deadline);
    gui::test::sendKey(*t, key::Enter);
    staysOn(t, *form, 8, "");
    ASSERT_TRUE(typeRaw(t, *form, 8, "ÁT"));
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      return gui::test::readsInput(*t->task()) && testing::focusedField(*form) != 8;
    }, 30000)) << entries(*form) << " | " << onTop(t);
    EXPECT_EQ(testing::shown(*form, 8), "ÁT") << entries(*form);
    EXPECT_EQ(gui::Window::topWindowOf(*t->task()), form) << onTop(t);
  }();
  leave(t);
}

// Ctrl+Q in "Partnerek": the list's output dialog takes a file name of eight letters;
// "Pzlalista" typed keeps "Pzlalist" in the name, the cursor stays there and the destination
// letter is left as it was; Enter then moves to the destination.
TEST_F(ClerkEntry, TheListOutputNameKeepsItsLettersInItsField) {
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  FunctionThreadRef t = listFromMenu("Partnerek", "", list, grid);
  ASSERT_TRUE(t);
  [&] {
    ASSERT_TRUE(grid);
    gui::test::sendKey(grid, 17);  // Ctrl+Q
    auto dialog = top(t, "Lista eredmény irányítása", list);
    ASSERT_TRUE(dialog) << onTop(t);
    auto fields = gui::test::controls(*dialog, gui::ControlKind::EntryField);
    ASSERT_EQ(fields.size(), 2u) << allTexts(*dialog);
    auto name = std::dynamic_pointer_cast<entry::TdcXget>(fields[0]);
    auto kind = std::dynamic_pointer_cast<entry::TdcXget>(fields[1]);
    ASSERT_TRUE(name && kind);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return name->hasFocus() && gui::test::readsInput(*t->task()); }, 30000)) << allTexts(*dialog);
    const std::string kindBefore = kind->getEditBuffer();
    gui::test::sendKeys(name, "Pzlalista");
    gui::test::pump(100);
    EXPECT_EQ(name->getEditBuffer(), "Pzlalist");
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(kind->getEditBuffer(), kindBefore);
    gui::test::sendKey(name, key::Enter);
    EXPECT_TRUE(gui::test::pumpUntil([&] { return kind->hasFocus() && gui::test::readsInput(*t->task()); }, 30000))
        << allTexts(*dialog);
    EXPECT_EQ(name->getEditBuffer(), "Pzlalist");
  }();
  leave(t);
}

// "Bevételi pénztárbizonylat": the partner code 2 typed and left with Enter is taken as typed:
// no partner picker, the partner's name filled in, the cursor on the name. The code 5, which the
// demo has no partner for, is refused with "Hibás kód !" and stays for the clerk to correct.
TEST_F(ClerkEntry, TheCashVoucherTakesThePartnerCodeAsTyped) {
  std::shared_ptr<gui::Window> form;
  FunctionThreadRef t = formFromMenu("Bevételi pénztárbizonylat", "Bevételi pénztárbizonylat felvitele", form);
  ASSERT_TRUE(t);
  [&] {
    ASSERT_TRUE(form);
    using finance::cash::kPartner;
    ASSERT_TRUE(testing::fill(t, *form, kPartner, "5"));
    const std::string box = boxOver(t, form);
    EXPECT_TRUE(has(box, "Hibás kód !")) << box << " | " << onTop(t);
    if (!box.empty()) gui::test::sendKey(*t, key::Enter);
    staysOn(t, *form, kPartner, "5");
    ASSERT_TRUE(testing::type(t, *form, kPartner, "2"));
    staysOn(t, *form, finance::cash::kPartnerName, "Alföldi Barkácsáruház Bt.");
    EXPECT_EQ(testing::shown(*form, kPartner), "2") << entries(*form);
  }();
  leave(t);
}

// The voucher form's item row "1." holds the first item's fields, on the caption's line.
TEST_F(ClerkEntry, TheCashVouchersFirstItemStandsOnItsRow) {
  std::shared_ptr<gui::Window> form;
  FunctionThreadRef t = formFromMenu("Bevételi pénztárbizonylat", "Bevételi pénztárbizonylat felvitele", form);
  ASSERT_TRUE(t);
  [&] {
    ASSERT_TRUE(form);
    std::shared_ptr<gui::Control> one, two;
    for (auto& c : gui::test::controls(*form, gui::ControlKind::Static)) {
      const std::string caption(rt::alltrim(c->caption()));
      if (caption == "1.") one = c;
      if (caption == "2.") two = c;
    }
    ASSERT_TRUE(one && two) << allTexts(*form);
    const auto middle = [](gui::Control& c) { return c.position().y + c.size().height / 2; };
    const double row = std::abs(middle(*one) - middle(*two));
    for (int offset : {finance::cash::kRowTitle, finance::cash::kRowAmount}) {
      auto first = testing::entryOf(*form, finance::cash::rowStart(1) + offset);
      auto second = testing::entryOf(*form, finance::cash::rowStart(2) + offset);
      ASSERT_TRUE(first && second) << entries(*form);
      EXPECT_LT(std::abs(middle(*first) - middle(*one)), row / 2) << offset;
      EXPECT_LT(std::abs(middle(*second) - middle(*two)), row / 2) << offset;
    }
  }();
  leave(t);
}

// "Saját átutalás", "Nem kapcsolódik számlához": "Teljesítés dátuma" typed full and left with
// Enter puts the cursor on "Közlemény"; the remark typed there stays there, Enter takes the
// cursor on to the due date, and the amount holds nothing of it.
TEST_F(ClerkEntry, TheBankFormGoesFromTheValueDateToTheRemark) {
  FunctionThreadRef t = desk_.fromMenu("Saját átutalás");
  ASSERT_TRUE(t);
  [&] {
    auto menu = top(t, "Saját átutalás");
    ASSERT_TRUE(menu) << onTop(t);
    gui::test::sendKey(*t, key::Down);
    gui::test::sendKey(*t, key::Enter);
    auto form = top(t, "Saját átutalás felvitel", menu);
    ASSERT_TRUE(form) << onTop(t);
    namespace bank = finance::bank;
    const rt::Date d = rt::clock::today();
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", d.year(), d.month(), d.day());
    ASSERT_TRUE(testing::fill(t, *form, bank::kParner, "1"));
    ASSERT_TRUE(testing::fill(t, *form, bank::kPcsekk, "10700024-12345678-00000000"));
    ASSERT_TRUE(testing::fill(t, *form, bank::kFok, "454"));
    ASSERT_TRUE(testing::fill(t, *form, bank::kCsekk, "11700000-12345678-00000000"));
    ASSERT_TRUE(testing::fill(t, *form, bank::kTelj, "", 0));
    keysInTurn(t, date);
    gui::test::sendKey(*t, key::Enter);
    staysOn(t, *form, bank::kKozlem, "");
    keysInTurn(t, "Bérleti díj");
    gui::test::sendKey(*t, key::Enter);
    staysOn(t, *form, bank::kFizeth, ".  .");
    EXPECT_EQ(testing::shown(*form, bank::kKozlem), "Bérleti díj") << entries(*form);
    EXPECT_EQ(testing::shown(*form, bank::kOsszeg), "0.00") << entries(*form);
  }();
  leave(t);
}

// "Árumozgás felvétele": the article code NINCS-1, which no article has, is refused with
// "Hibás kód !" and stays for the clerk to correct; no other article is taken in its place.
TEST_F(ClerkEntry, AnArticleCodeThatDoesNotExistIsRefused) {
  std::shared_ptr<gui::Window> form;
  FunctionThreadRef t = formFromMenu("Árumozgás felvétele", "Árumozgás felvitele", form);
  ASSERT_TRUE(t);
  [&] {
    ASSERT_TRUE(form);
    ASSERT_TRUE(testing::fill(t, *form, 2, "3"));
    ASSERT_TRUE(testing::fill(t, *form, 4, "1"));
    ASSERT_TRUE(testing::fill(t, *form, 6, "NINCS-1"));
    std::string said;
    for (int i = 0; i < 3; ++i) {
      const std::string box = boxOver(t, form);
      if (box.empty()) break;
      said += box + " || ";
      gui::test::sendKey(*t, key::Enter);
      gui::test::pump(100);
    }
    EXPECT_TRUE(has(said + allTexts(*form), "Hibás kód !")) << said << allTexts(*form);
    staysOn(t, *form, 6, "NINCS-1");
  }();
  leave(t);
}

// "Bevételi pénztárbizonylat": partner 2 taken, the item "ARU" of 1000 typed and PgDn: no partner
// picker opens at the save, the voucher is stored and the print question comes.
TEST_F(ClerkEntry, TheCashVoucherIsSavedWithoutAskingForItsPartnerAgain) {
  ASSERT_NO_FATAL_FAILURE(saveReceipt());
  const auto stored = testing::readBack(dir_, "PTARFEJ", "PTPARKOD,PTOSSZEG");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], "2|1000.0");
}

// "Pénztárbizonylat áttekintés" on the demo, whose invoices print into PDF and which has no
// printer here: F6 prints the voucher into a PDF as invoices are printed, with no word of a
// missing printer.
TEST_F(ClerkEntry, TheCashVoucherOverviewPrintsIntoPdf) {
  ASSERT_NO_FATAL_FAILURE(saveReceipt());
  const auto number = testing::readBack(dir_, "PTARFEJ", "PTSZAM");
  ASSERT_EQ(number.size(), 1u);
  // The demo's device: graphic printing, invoices into PDF; no printer on this machine.
  rt::publics::set("SMGrafic", Value(true));
  setSaveDialog([this](const SaveDialogRequest&) -> std::optional<std::string> {
    std::lock_guard lock(pdfMutex_);
    pdfs_.push_back((dir_ / ("voucher" + std::to_string(pdfs_.size() + 1) + ".pdf")).string());
    return pdfs_.back();
  });
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  FunctionThreadRef t = listFromMenu("Pénztárbizonylat áttekintés", "", list, grid);
  ASSERT_TRUE(t);
  std::string said;
  [&] {
    ASSERT_TRUE(grid) << onTop(t);
    gui::test::sendKey(grid, key::fn(6));
    const auto printed = [&] {
      std::lock_guard lock(pdfMutex_);
      return !pdfs_.empty();
    };
    // What comes up before the PDF is answered no (a question) or left (a box).
    for (int i = 0; i < 4 && !printed(); ++i) {
      std::shared_ptr<gui::Window> w;
      gui::test::pumpUntil([&] {
        w = gui::Window::topWindowOf(*t->task());
        return printed() || (w && w != list && gui::test::readsInput(*t->task()));
      }, 30000);
      if (printed() || !w || w == list) break;
      said += allTexts(*w) + " || ";
      if (has(allTexts(*w), "?")) gui::test::answer(*t, "N");
      else gui::test::sendKey(*t, key::Esc);
      gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) != w; }, 10000);
    }
  }();
  EXPECT_FALSE(has(said, "Nincs nyomtató")) << said;
  EXPECT_TRUE(has(pdfTextOf(1), number[0])) << said;
  leave(t);
}

}  // namespace
}  // namespace vab
