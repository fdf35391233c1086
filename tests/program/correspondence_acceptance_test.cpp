// Correspondence as the clerk meets it, over the demo firm that `vab --create-data --demo` makes
// today, with the finance part present: its VAT texts "AFASZOV1.TXT" and "AFASZOV2.TXT", its
// foreign partner 4 "Wiener Baumarkt GmbH" (Wien|1100|Favoritenstraße 100.) and the VAT code
// "FA". From the menus the real functions run in function threads of the program:
// - an invoice to partner 4 with a reverse-charge line, test printed from "Számlák nyomtatása"
//   into its PDF under PDFDIR: the VAT text picked from the "Áfa szöveg típusok" box, the
//   reverse-charge statement (in two lines with "FADONYOM.TXT") and the partner's address; on a
//   character printer the print position file "PRSZAMLA.TXT" moves the whole print;
// - "Partner felvétele" with the tax-number check on ("ADOSZELL.TXT"): the check digit decides;
// - "Tartozó cégek listája", F5 on an overdue payer: the payment notice from its head template
//   into a PDF, the template's refused command reported and never run, the notice marks in the
//   list.
// The print command of a finished invoice PDF is noted instead of run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/os/windows_api.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
#include "program/invoice_print_desk.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "reports/correspondence/letter_template.h"
#include "reports/correspondence/vat_texts.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::has;
using testing::onTop;
using testing::tool;
using testing::top;

constexpr const char* kInvoice = "9000000001";
constexpr const char* kReverse = "FA : Fordított adózás. Az Áfa fizetésére a vevő adóalany kötelezett.";
constexpr const char* kReverseLong1 = "A számla az Áfa tv.142.p.1.bek B pontja alapján a fordított adózás szabályai";
constexpr const char* kReverseLong2 = "szerint készült. Az Áfa fizetésére a vevő adóalany kötelezett.";

// What a character printer puts on paper: pages of rows, the control codes (ESC and its
// parameters, the other bytes below the blank) taking no place, CR back to the row's start,
// trailing blanks and empty rows at a page's end dropped.
using Paper = std::vector<std::vector<std::string>>;
Paper paperOf(const std::string& bytes) {
  Paper pages(1);
  size_t row = 0, col = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1b') {
      if (i + 1 < bytes.size() && bytes[i + 1] != '\0' && std::string_view("-xwk").find(bytes[i + 1]) != std::string_view::npos) ++i;
      ++i;
    } else if (c == '\f') {
      pages.emplace_back();
      row = col = 0;
    } else if (c == '\n') {
      ++row;
      col = 0;
    } else if (c == '\r') {
      col = 0;
    } else if (static_cast<unsigned char>(c) >= 32) {
      auto& page = pages.back();
      if (page.size() <= row) page.resize(row + 1);
      if (page[row].size() <= col) page[row].resize(col + 1, ' ');
      page[row][col++] = c;
    }
  }
  for (auto& page : pages) {
    for (auto& line : page) line = std::string(rt::rtrim(line));
    while (!page.empty() && page.back().empty()) page.pop_back();
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// The same paper with every page moved down `rows` rows and right `cols` columns.
Paper moved(const Paper& paper, size_t rows, size_t cols) {
  Paper out;
  for (const auto& page : paper) {
    std::vector<std::string> p(rows);
    for (const std::string& line : page) p.push_back(line.empty() ? line : std::string(cols, ' ') + line);
    out.push_back(p);
  }
  return out;
}

// The push button of a box whose caption holds `caption`, pressed with Enter as the clerk
// presses it; false when the box has none.
bool pressButton(gui::Window& box, const std::string& caption) {
  for (auto& c : gui::test::controls(box, gui::ControlKind::PushButton))
    if (c->caption().find(caption) != std::string::npos) {
      gui::test::sendKey(c, key::Enter);
      return true;
    }
  return false;
}

class CorrespondenceAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    correspondence::vat_texts_detail::reset();
    today_ = rt::clock::today();
    begin("vab-accept-corr", today_.year(), today_.month(), today_.day());
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1", "--demo"}), 0);
    openData();
    rt::publics::set("lPenzugy", Value(true));
    ASSERT_TRUE(rt::callFunction("FILES_KP").logicalOr(false));
  }

  // After the test's own seeds: the settings of the session, the print command noted, the menu bar.
  void open() {
    table::workAreas().closeAll();
    rt::callFunction("SETKEREKIT");
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("TelepSzam", Value(1));
    rt::publics::set("SMGrafic", Value(true));
    rt::callFunction("TETELAFA", {Value(true)});
    finance::money_detail::forgetCaches();
    os::setCommandStarter([](const std::vector<std::string>&) { return true; });
    desk_.open();
  }

  void restore() override {
    os::setCommandStarter(nullptr);
    correspondence::vat_texts_detail::reset();
    // The substitution marker is read once a run: the next test's data directory reads its own.
    reports::letter_detail::resetMarker();
  }

  // The invoice to partner 4, stored and paid by transfer, of one reverse-charge line of the
  // demo's "Szerelés".
  void reverseChargeInvoice() {
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value(kInvoice)}, {"SZALLDAT", Value(today_)}, {"SZAMLDAT", Value(today_)},
                                     {"FIZHAT", Value(today_ + 8)}, {"VEVOKOD", Value(4)}, {"FIZETOKOD", Value(4)},
                                     {"FIZETMOD", Value("ÁT")}, {"LKESZ", Value(2)}, {"KTELEPKOD", Value(1)},
                                     {"SZOSSZEG", Value::number(9000, 2)}, {"SZLAPLD", Value(0)}}});
    testing::seedFields("szlatet", {{{"SZAMLSZM", Value(kInvoice)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("S-010")}, {"CFAJTA", Value("1")},
                                     {"STRAKTAR", Value(1)}, {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(9000, 2)},
                                     {"SZTAFA", Value("FA")}}});
  }

  // "Számlák nyomtatása", the invoice test printed ("P"), the second VAT text chosen from its
  // box, the totals box and the list left. The texts of the VAT box.
  std::string testPrint() {
    std::shared_ptr<gui::Window> list;
    std::shared_ptr<gui::BrowseControl> grid;
    FunctionThreadRef t = listFromMenu("Számlák nyomtatása", "", list, grid);
    if (!grid) return "no list";
    gui::Browse& b = grid->browse();
    EXPECT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() >= 1; })) << allTexts(*list);
    EXPECT_TRUE(testing::cursorOnto(grid, kInvoice, key::Up)) << allTexts(*list);
    const std::string listTitle = list->title();
    gui::test::sendKey(grid, key::Enter);
    auto type = top(t, "Számla nyomtatás", list);
    if (!type) {
      ADD_FAILURE() << "no print type box: " << onTop(t);
      return "";
    }
    gui::test::sendKey(*t, 'P');
    auto vat = top(t, "Áfa szöveg típusok", type);
    if (!vat) {
      ADD_FAILURE() << "no VAT text box: " << onTop(t);
      return "";
    }
    const std::string shown = allTexts(*vat);
    EXPECT_TRUE(pressButton(*vat, "2.")) << shown;
    auto totals = top(t, "Összesítés", vat);
    EXPECT_TRUE(totals) << "no totals box: " << onTop(t);
    gui::test::sendKey(*t, key::Esc);
    EXPECT_TRUE(top(t, listTitle, totals)) << onTop(t);
    gui::test::sendKey(*t, key::Esc);
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
    return shown;
  }

  std::string invoicePdf() const { return (dir_ / "PDFDIR" / (std::string("S") + kInvoice + ".pdf")).string(); }

  rt::Date today_;
};

// The invoice to the foreign partner: the demo's two VAT texts offered, the chosen one printed
// whole, the reverse-charge statement short, then long once "FADONYOM.TXT" is there (read once a
// run: the run starts again), the partner's city, postcode and street. On a character printer the
// same print with "PRSZAMLA.TXT" stands as many rows lower and columns further right as the file
// moves its origin from the layout's own (row 3, column 5).
TEST_F(CorrespondenceAcceptance, AReverseChargeInvoiceToAForeignPartnerCarriesItsVatTextsAndFollowsThePositionFile) {
  reverseChargeInvoice();
  open();
  const std::string box = testPrint();
  EXPECT_TRUE(has(box, "1. Áfa szöveg") && has(box, "2. Áfa szöveg")) << box;
  EXPECT_FALSE(has(box, "3. Áfa szöveg")) << box;
  ASSERT_TRUE(fs::is_regular_file(invoicePdf()));
  std::string text = tool("pdftotext", {"-layout", QString::fromStdString(invoicePdf()), "-"});
  for (const char* part : {"Adómentes termékexport", "Áfa tv. 98. §", kReverse, "Wiener Baumarkt GmbH", "Wien", "1100", "Favoritenstraße 100."})
    EXPECT_TRUE(testing::hasSqueezed(text, part)) << part << "\n" << text;
  EXPECT_FALSE(has(text, "Közösségen belüli")) << text;
  EXPECT_FALSE(testing::hasSqueezed(text, kReverseLong2)) << text;

  std::ofstream(dir_ / "FADONYOM.TXT", std::ios::binary) << "";
  correspondence::vat_texts_detail::reset();
  testPrint();
  text = tool("pdftotext", {"-layout", QString::fromStdString(invoicePdf()), "-"});
  EXPECT_TRUE(testing::hasSqueezed(text, kReverseLong1)) << text;
  EXPECT_TRUE(testing::hasSqueezed(text, kReverseLong2)) << text;
  EXPECT_FALSE(testing::hasSqueezed(text, kReverse)) << text;
  EXPECT_TRUE(testing::hasSqueezed(text, "Adómentes termékexport")) << text;

  // On the character printer: without the position file, then with two of them.
  fs::remove(dir_ / "SZLAPDF.TXT");
  const std::string port = printOnCharacterPrinter();
  const auto printed = [&] {
    testPrint();
    print::PrinterDevice::close();
    const std::string bytes = testing::fileBytes(port);
    fs::remove(port);
    return paperOf(bytes);
  };
  const Paper plain = printed();
  ASSERT_FALSE(plain.empty());
  ASSERT_GT(plain[0].size(), 10u);
  ASSERT_EQ(std::string(rt::alltrim(plain[0][0])), "PR\xe0" "BA SZ\xb5MLA");
  struct Case {
    const char* file;
    size_t rows, cols;
  };
  for (const Case& c : {Case{"3\r\n10\r\n", 0, 5}, Case{"6\r\n15\r\n", 3, 10}}) {
    SCOPED_TRACE(c.file);
    std::ofstream(dir_ / "PRSZAMLA.TXT", std::ios::binary) << c.file;
    // The copy caption keeps the row of its own setting (the page's first); its column follows.
    Paper want = moved(plain, c.rows, c.cols);
    std::swap(want[0][0], want[0][c.rows]);
    EXPECT_EQ(printed(), want);
  }
}

// "Partner felvétele" with the installation's tax-number check: 12345677 is refused for its
// check digit and the entry stays; 12345676 is taken and stored.
TEST_F(CorrespondenceAcceptance, ThePartnerFormTakesATaxNumberByItsCheckDigit) {
  std::ofstream(dir_ / "ADOSZELL.TXT", std::ios::binary) << "";
  open();
  FunctionThreadRef t = desk_.fromMenu("Partner felvétele");
  ASSERT_TRUE(t);
  auto form = top(t, "");
  ASSERT_TRUE(form) << onTop(t);
  ASSERT_TRUE(testing::fill(t, *form, 2, "Ellenőrző Kft."));
  ASSERT_TRUE(testing::fill(t, *form, 3, "Ellenőrző"));
  ASSERT_TRUE(testing::fill(t, *form, 10, "12345677"));
  auto refused = top(t, "", form);
  ASSERT_TRUE(refused) << onTop(t);
  EXPECT_TRUE(testing::hasSqueezed(allTexts(*refused), "Adószám hiba az első 8 számban !")) << allTexts(*refused);
  gui::test::sendKey(*t, key::Enter);
  ASSERT_EQ(top(t, "", refused), form) << onTop(t);
  ASSERT_TRUE(testing::focusOn(t, *form, 10));
  ASSERT_TRUE(testing::type(t, *form, 10, "12345676"));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return testing::focusedField(*form) != 10 && gui::test::readsInput(*t->task()); }, 30000))
      << testing::entries(*form) << " | " << onTop(t);
  EXPECT_EQ(gui::Window::topWindowOf(*t->task()), form) << onTop(t);
  ASSERT_TRUE(testing::press(t, *form, key::PgDn));
  auto next = top(t, "", form);
  ASSERT_TRUE(next) << onTop(t);
  leave(t);
  const std::vector<std::string> partners = testing::readBack(dir_, "PARTNER", "PNEV,PADO");
  EXPECT_NE(std::find(partners.begin(), partners.end(), "Ellenőrző Kft.|12345676"), partners.end()) << ::testing::PrintToString(partners);
}

// From "Tartozó cégek listája", F5 on the overdue payer 3 ("Dunamenti Szerelő Zrt.",
// Szentendre|2000|Dunakanyar krt. 8., two invoices overdue) beside payer 1 (one): the notice
// goes into a PDF through the save dialog. Its head template names the partner and the address
// and holds a command, which the template engine refuses and reports ("Helyettesítési hiba !")
// while the letter goes on; no file "x" comes about. The letter lists payer 3's invoices with
// their open amounts and "Hátralék összesen" their sum; afterwards the list shows today's notice
// 1 on both, payer 1's invoice unmarked.
TEST_F(CorrespondenceAcceptance, APaymentNoticeFromTheDebtorListPrintsItsTemplateAndMarksThePayersInvoices) {
  const auto overdue = [&](const char* number, int payer, rt::Date due, double amount) {
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(due - 8)}, {"SZAMLDAT", Value(due - 8)},
                                     {"FIZHAT", Value(due)}, {"VEVOKOD", Value(payer)}, {"FIZETOKOD", Value(payer)},
                                     {"FIZETMOD", Value("ÁT")}, {"SZOSSZEG", Value::number(amount, 2)}, {"LKESZ", Value(2)},
                                     {"KTELEPKOD", Value(1)}}});
  };
  overdue("D-1", 3, today_ - 20, 12700);
  overdue("D-2", 3, today_ - 10, 5080.5);
  overdue("E-1", 1, today_ - 15, 3000);
  const std::string command = "Felszolitas @RUNCMD('touch x')@ szerint";
  std::ofstream(dir_ / "FIZFELSZ.TXT", std::ios::binary)
      << "Tisztelt @cPartner@ !\r\n@cPartCim@\r\n" << command << "\r\nKerjuk, rendezze tartozasat.\r\n";
  const fs::path here = fs::current_path() / "x";
  ASSERT_FALSE(fs::exists(here));
  open();

  FunctionThreadRef t = desk_.fromMenu("Tartozó cégek listája");
  ASSERT_TRUE(t);
  std::vector<std::string> before, after, report;
  std::string pdf;
  [&] {
    auto form = top(t, "Tartozó cégek listája");
    ASSERT_TRUE(form) << onTop(t);
    gui::test::sendKey(*t, key::PgDn);
    answer(t, form, "Csak a lejárt határidejű", "I");
    answer(t, form, "A jóváíró számlákat is listázza", "N");
    answer(t, form, "banki tételeket is kér", "N");
    std::shared_ptr<gui::Window> list;
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      list = gui::Window::topWindowOf(*t->task());
      if (list && gui::test::readsInput(*t->task()) && list->title().find("Számlák köre") != std::string::npos) {
        gui::test::sendKey(*t, key::Enter);
        return false;
      }
      return list && list->title().find("fizetési felszólítások") != std::string::npos && gui::test::readsInput(*t->task());
    }, 30000)) << onTop(t);
    auto grid = testing::gridOf(*list);
    ASSERT_TRUE(grid) << allTexts(*list);
    gui::Browse& b = grid->browse();
    // Name, previous notice, notice number, days late, due date, number.
    const auto cells = [&] {
      std::vector<std::string> out;
      for (int r = 1; r <= b.filledRows(); ++r) {
        std::string row;
        for (int c : {1, 5, 6, 7, 8, 9}) row += (c > 1 ? "|" : "") + std::string(rt::alltrim(b.cellText(r, c)));
        out.push_back(row);
      }
      std::sort(out.begin(), out.end());
      return out;
    };
    before = cells();
    for (int i = 0; i < 5 && std::string(rt::alltrim(b.cellText(b.rowPos(), 9))) != "D-1"; ++i) {
      gui::test::sendKey(*t, key::Down);
      gui::test::waitReading(*t, 20000);
    }
    ASSERT_EQ(std::string(rt::alltrim(b.cellText(b.rowPos(), 9))), "D-1");
    gui::test::sendKey(*t, key::fn(5));

    // The output chosen: into a PDF.
    auto choice = nextReading(t, list);
    ASSERT_TRUE(choice) << onTop(t);
    ASSERT_TRUE(pressButton(*choice, "PDF-be")) << allTexts(*choice);
    // The refused expression reported, once; the letter goes on to its save dialog.
    QFileDialog* save = nullptr;
    std::shared_ptr<gui::Window> seen = choice;
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      for (QWidget* x : QApplication::topLevelWidgets())
        if (auto d = qobject_cast<QFileDialog*>(x); d && d->isVisible()) save = d;
      if (save) return true;
      auto w = gui::Window::topWindowOf(*t->task());
      if (w && w != seen && w != list && gui::test::readsInput(*t->task())) {
        report.push_back(allTexts(*w));
        seen = w;
        gui::test::sendKey(*t, key::Enter);
      }
      return !t->running();
    }, 60000)) << onTop(t);
    ASSERT_TRUE(save) << onTop(t);
    ASSERT_FALSE(save->selectedFiles().isEmpty());
    pdf = save->selectedFiles().front().toStdString();
    QMetaObject::invokeMethod(save, "accept");
    ASSERT_TRUE(gui::test::pumpUntil([&] { return cells() != before && gui::test::readsInput(*t->task()); }, 30000)) << onTop(t);
    after = cells();
    gui::test::sendKey(*t, key::Esc);
  }();
  leave(t);

  // The refusal reported with its line; nothing ran.
  ASSERT_EQ(report.size(), 1u) << ::testing::PrintToString(report);
  EXPECT_TRUE(testing::hasSqueezed(report[0], "Helyettesítési hiba !")) << report[0];
  EXPECT_TRUE(testing::hasSqueezed(report[0], command)) << report[0];
  EXPECT_TRUE(testing::hasSqueezed(report[0], "A helyettesítés kifejezése hibás ! Javítsa !")) << report[0];
  EXPECT_FALSE(fs::exists(here));
  for (const auto& e : fs::recursive_directory_iterator(dir_)) EXPECT_NE(e.path().filename(), "x") << e.path();

  // The letter: its own name, in the data directory; the head, the invoices, the sum.
  EXPECT_EQ(fs::path(pdf).parent_path(), dir_);
  EXPECT_EQ(fs::path(pdf).filename().string(), today_.dtos() + "F_3_Dunamenti.pdf");
  ASSERT_TRUE(fs::is_regular_file(pdf));
  const std::string text = tool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  // The address is one text with CR LF between its parts, printed on one row where the line
  // ends take no place.
  for (const char* part : {"Tisztelt Dunamenti Szerelő Zrt. !", "\nSzentendre2000Dunakanyar krt. 8.\n", "Felszolitas szerint",
                           "Kerjuk, rendezze tartozasat.", "12,700.00", "5,080.50"})
    EXPECT_TRUE(testing::hasSqueezed(text, part)) << part << "\n" << text;
  EXPECT_FALSE(has(text, "E-1")) << text;
  EXPECT_FALSE(has(text, "RUNCMD")) << text;
  // Each invoice row ends with its open amount; the total row adds them up.
  double sum = 0, total = -1;
  std::vector<std::string> rows;
  for (size_t at = 0, nl; at < text.size(); at = nl + 1) {
    nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    const std::string line(rt::alltrim(std::string_view(text).substr(at, nl - at)));
    const size_t last = line.find_last_of(' ');
    const double amount = testing::shownNumber(last == std::string::npos ? line : line.substr(last + 1));
    if (line.starts_with("D-")) {
      rows.push_back(line);
      sum += amount;
    }
    if (has(line, "Hátralék összesen")) total = amount;
  }
  ASSERT_EQ(rows.size(), 2u) << text;
  EXPECT_TRUE(has(rows[0], "D-1") && has(rows[1], "D-2")) << text;
  EXPECT_DOUBLE_EQ(sum, 17780.5) << text;
  EXPECT_DOUBLE_EQ(total, sum) << text;

  // The list: notice 1 of today on payer 3's invoices, payer 1's as it was.
  ASSERT_EQ(before.size(), 3u) << ::testing::PrintToString(before);
  ASSERT_EQ(after.size(), 3u) << ::testing::PrintToString(after);
  char day[16];
  std::snprintf(day, sizeof day, "%04d.%02d.%02d", today_.year(), today_.month(), today_.day());
  for (size_t i = 0; i < 3; ++i) {
    const bool payer3 = has(before[i], "|D-");
    if (!payer3) {
      EXPECT_EQ(after[i], before[i]);
      continue;
    }
    EXPECT_TRUE(has(before[i], "Dunamenti|||")) << before[i];
    EXPECT_TRUE(has(after[i], std::string("Dunamenti|") + day + "|1|")) << after[i];
  }
}

}  // namespace
}  // namespace vab
