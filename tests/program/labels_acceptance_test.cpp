// Barcode labels as the clerk prints them, over a data directory made by `vab --create-data`:
// a supply of three articles is asked for from the articles menu, its counts shown in the work
// table's browse, printing started with "I" and the pages printed on the graphic printer (a
// printer that writes its pages into a PDF file). Every label read back by zbarimg from the
// printed pages gives its article's barcode.
#include <gtest/gtest.h>

#include <QPrinter>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "barcode_scan.h"
#include "platform/print/print_test_util.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"
#include "pdf_printer.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

class LabelsAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-labels", 2025, 3, 10);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    const auto article = [](const char* code, const char* name, double price, double barcode) {
      return testing::FieldValues{{"ASZAM", Value(code)},      {"ANEV", Value(name)}, {"AMEE", Value("db")},
                                  {"AAFA", Value("27")},       {"AAR1", Value::number(price, 2)},
                                  {"AVONALKOD", Value::number(barcode)}};
    };
    testing::seedFields("agtor", {article("L1", "Csavar M6", 120, 5991234567895), article("L2", "Anya M6", 40, 96385074),
                                  article("L3", "Alátét", 10, 4006381333931)});
    const auto line = [](int n, const char* code, double q) {
      return testing::FieldValues{{"BSZLSZM", Value::number(2025100007)}, {"BTETSZ", Value(n)}, {"BCIKKSZAM", Value(code)},
                                  {"BEMENNY", Value::number(q, 2)}};
    };
    testing::seedFields("bsztet", {line(1, "L1", 1), line(2, "L2", 2), line(3, "L3", 1)});
    const auto stock = [](int site, const char* code, double q) {
      return testing::FieldValues{{"RAKSZAM", Value(site)}, {"RASZAM", Value(code)}, {"RNYITOKM", Value::number(q, 3)}};
    };
    testing::seedFields("raktar", {stock(1, "L1", 5), stock(1, "L2", 0), stock(1, "L3", 2), stock(2, "L2", 7)});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(false));
    // Spooled: the pages go to the printer as one job, so its file holds them all.
    rt::publics::set("SMSpool", Value(true));
    rt::publics::set("SMPRTIP_G", Value("Irodai"));
    keptProvider_ = printerProvider();
    setPrinterProvider(testing::pdfPrinter("Irodai", pdf()));
    desk_.open();
  }
  void restore() override { setPrinterProvider(keptProvider_); }
  std::string pdf() const { return (dir_ / "printed.pdf").string(); }

  PrinterProvider keptProvider_;
};

TEST_F(LabelsAcceptance, EveryLabelOfASupplyScansAsItsArticlesBarcode) {
  FunctionThreadRef t = desk_.fromMenu("Bevételezés vonalkód címkéi");
  ASSERT_TRUE(t);
  auto ask = top(t, "Bevételezés vonalkód címkéi");
  ASSERT_TRUE(ask) << onTop(t);
  std::shared_ptr<entry::TdcXget> number;
  for (auto& c : gui::test::controls(*ask))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) number = x;
  ASSERT_TRUE(number) << onTop(t);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return number->hasFocus() && gui::test::readsInput(*t->task()); }));
  gui::test::sendKeys(number, "2025100007");
  gui::test::sendKey(number, key::PgDn);

  auto work = top(t, "Vonalkód work", ask);
  ASSERT_TRUE(work) << onTop(t);
  auto grid = testing::gridOf(*work);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 3; })) << onTop(t);
  EXPECT_EQ(testing::rowsOf(*grid, 3), (std::vector<std::string>{"L1|1|Csavar M6", "L2|2|Anya M6", "L3|1|Alátét"}));
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return onTop(t).find("indítható") != std::string::npos; })) << onTop(t);
  ASSERT_TRUE(gui::test::waitReading(*t));
  ASSERT_TRUE(gui::test::answer(*t, "I")) << onTop(t);  // A címkenyomtatás indítható ?
  ASSERT_TRUE(gui::test::pumpUntil([&] { return onTop(t).find("Visszalép") != std::string::npos; })) << onTop(t);
  ASSERT_TRUE(gui::test::waitReading(*t));
  ASSERT_TRUE(gui::test::answer(*t, "N")) << onTop(t);  // Nyomtat/Megtekint/Visszalép
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !t->running(); })) << onTop(t);

  const auto pages = testing::scanPdf(pdf());
  ASSERT_EQ(pages.size(), 4u) << "1 + 2 + 1 labels";
  EXPECT_EQ(pages[0], std::vector<std::string>{"5991234567895"});
  EXPECT_EQ(pages[1], std::vector<std::string>{"96385074"});
  EXPECT_EQ(pages[2], std::vector<std::string>{"96385074"});
  EXPECT_EQ(pages[3], std::vector<std::string>{"4006381333931"});
}

// "Utolsó árak" from the menu: the article and the partner typed into the two questions, the
// prices the article last went to that partner at shown in the message box, newest first.
TEST_F(LabelsAcceptance, TheRecentPricesOfAnArticleForAPartnerFromTheMenu) {
  openData();
  const auto head = [](const char* number, int day, double payer) {
    return testing::FieldValues{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, day))},
                                {"FIZETOKOD", Value::number(payer)}};
  };
  testing::seedFields("szlafej", {head("251/0001", 1, 7), head("251/0002", 3, 8), head("251/0003", 5, 7)});
  const auto line = [](const char* number, double price, double discount) {
    return testing::FieldValues{{"SZAMLSZM", Value(number)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("L1")},
                                {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(price, 2)}, {"ARENGEDM", Value::number(discount, 1)}};
  };
  testing::seedFields("szlatet", {line("251/0001", 110, 0), line("251/0002", 999, 0), line("251/0003", 115, 5)});
  table::workAreas().closeAll();
  FunctionThreadRef t = desk_.fromMenu("Utolsó árak");
  ASSERT_TRUE(t);
  std::shared_ptr<gui::Window> previous;
  for (const char* typed : {"L1", "7"}) {
    auto ask = top(t, "Utolsó árak", previous);
    ASSERT_TRUE(ask) << onTop(t);
    std::shared_ptr<entry::TdcXget> field;
    for (auto& c : gui::test::controls(*ask))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) field = x;
    ASSERT_TRUE(field) << onTop(t);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return field->hasFocus() && gui::test::readsInput(*t->task()); }));
    gui::test::sendKeys(field, typed);
    gui::test::sendKey(field, key::PgDn);
    previous = ask;
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] { return onTop(t).find("utolsó árai") != std::string::npos; })) << onTop(t);
  const std::string shown = onTop(t);
  const size_t newest = shown.find("115.00 Számla ( Eng: 5.0"), older = shown.find("110.00 Számla ( ");
  EXPECT_NE(newest, std::string::npos) << shown;
  EXPECT_NE(older, std::string::npos) << shown;
  EXPECT_LT(newest, older) << shown;
  EXPECT_EQ(shown.find("999.00"), std::string::npos) << "another partner's price: " << shown;
  ASSERT_TRUE(gui::test::waitReading(*t));
  gui::test::sendKey(*t, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !t->running(); })) << onTop(t);
}

// "Gyártási lista" from the menu: the order typed into its question, its items with a quantity
// printed under the order's number and customer on the graphic printer.
TEST_F(LabelsAcceptance, TheProductionListOfAnOrderFromTheMenu) {
  openData();
  testing::seedFields("partner", {{{"PSZAM", Value(42)}, {"PNEV", Value("Pék és Társa Kft.")}, {"PRNEV", Value("Pék")}}});
  testing::seedFields("rendfej", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value::number(500)}, {"RVEVOKOD", Value(42)}}});
  const auto line = [](int n, const char* code, double q) {
    return testing::FieldValues{{"RTRENDSZAM", Value::number(500)}, {"RTTETSZ", Value(n)}, {"RTCIKKSZAM", Value(code)},
                                {"RTMENNY", Value::number(q, 2)}};
  };
  testing::seedFields("rendtet", {line(1, "L2", 4), line(2, "L1", 0), line(3, "L3", 2.5)});
  table::workAreas().closeAll();
  FunctionThreadRef t = desk_.fromMenu("Gyártási lista");
  ASSERT_TRUE(t);
  auto ask = top(t, "Gyártási lista");
  ASSERT_TRUE(ask) << onTop(t);
  std::shared_ptr<entry::TdcXget> number;
  for (auto& c : gui::test::controls(*ask))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) number = x;
  ASSERT_TRUE(number) << onTop(t);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return number->hasFocus() && gui::test::readsInput(*t->task()); }));
  gui::test::sendKeys(number, "500");
  gui::test::sendKey(number, key::PgDn);
  // Printed at once, or after the print/preview question where the installation asks it.
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !t->running() || onTop(t).find("Visszalép") != std::string::npos; }, 30000)) << onTop(t);
  if (t->running()) {
    ASSERT_TRUE(gui::test::waitReading(*t));
    ASSERT_TRUE(gui::test::answer(*t, "N")) << onTop(t);
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !t->running(); })) << onTop(t);
  const std::string text = print::test::pdfText(pdf()).toStdString();
  for (const char* part : {"500 sz. rendelés", "Pék és Társa Kft.", "Anya M6", "4.00", "Alátét", "2.50"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  EXPECT_EQ(text.find("Csavar M6"), std::string::npos) << "no quantity, not listed\n" << text;
  EXPECT_LT(text.find("Anya M6"), text.find("Alátét")) << text;
}

// "Ládajegyek" from the menu: the order typed, two pallets among its crates, the two tickets
// accepted in the copies dialog; the last ticket printed names its crate, the order and the
// customer.
TEST_F(LabelsAcceptance, TheCrateTicketsOfAnOrderFromTheMenu) {
  openData();
  testing::seedFields("partner", {{{"PSZAM", Value(42)}, {"PNEV", Value("Pék és Társa Kft.")}, {"PRNEV", Value("Pék")},
                                   {"PCIM", Value("Szeged|6720|Fő tér 1.")}}});
  testing::seedFields("rendfej", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value::number(500)}, {"RVEVOKOD", Value(42)}}});
  table::workAreas().closeAll();
  FunctionThreadRef t = desk_.fromMenu("Ládajegyek");
  ASSERT_TRUE(t);
  const auto fieldsOf = [&](const std::shared_ptr<gui::Window>& w) {
    std::vector<std::shared_ptr<entry::TdcXget>> out;
    for (auto& c : gui::test::controls(*w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
    return out;
  };
  auto ask = top(t, "Ládajegyek");
  ASSERT_TRUE(ask) << onTop(t);
  auto number = fieldsOf(ask);
  ASSERT_EQ(number.size(), 1u) << onTop(t);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return number[0]->hasFocus() && gui::test::readsInput(*t->task()); }));
  gui::test::sendKeys(number[0], "500");
  gui::test::sendKey(number[0], key::PgDn);
  // The crates of each type: the fourth, "Raklap", gets two.
  auto crates = top(t, "Ládajegyek", ask);
  ASSERT_TRUE(crates) << onTop(t);
  auto counts = fieldsOf(crates);
  ASSERT_EQ(counts.size(), 5u) << onTop(t);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(gui::test::pumpUntil([&] { return counts[static_cast<size_t>(i)]->hasFocus() && gui::test::readsInput(*t->task()); }));
    gui::test::sendKey(counts[static_cast<size_t>(i)], key::Enter);
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] { return counts[3]->hasFocus() && gui::test::readsInput(*t->task()); }));
  gui::test::sendKeys(counts[3], "2");
  gui::test::sendKey(counts[3], key::PgDn);
  // The copies dialog offers the two tickets.
  auto copies = top(t, "Raklap ládajegy példány", crates);
  ASSERT_TRUE(copies) << onTop(t);
  auto offered = fieldsOf(copies);
  ASSERT_FALSE(offered.empty()) << onTop(t);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return offered[0]->hasFocus() && gui::test::readsInput(*t->task()); }));
  gui::test::sendKey(offered[0], key::PgDn);
  for (int job = 0; job < 2 && t->running(); ++job) {
    gui::test::pumpUntil([&] { return !t->running() || onTop(t).find("Visszalép") != std::string::npos; }, 20000);
    if (t->running() && onTop(t).find("Visszalép") != std::string::npos) {
      ASSERT_TRUE(gui::test::waitReading(*t));
      ASSERT_TRUE(gui::test::answer(*t, "N")) << onTop(t);
    }
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !t->running(); })) << onTop(t);
  EXPECT_EQ(t->lastError(), "");
  const std::string text = print::test::pdfText(pdf()).toStdString();
  for (const char* part : {"LÁDAJEGY", "Pék", "Szeged 6720 Fő tér 1.", "Rend.sz:", "500", "Raklap : 2/2"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

// "Ládacímke" from the menu: the order typed, its customer's label printed (no label printer
// here: the graphic printer takes it).
TEST_F(LabelsAcceptance, TheCrateLabelOfAnOrdersCustomerFromTheMenu) {
  openData();
  testing::seedFields("partner", {{{"PSZAM", Value(42)}, {"PNEV", Value("Pék és Társa Kft.")}, {"PRNEV", Value("Pék")},
                                   {"PCIM", Value("Szeged|6720|Fő tér 1.")}}});
  testing::seedFields("rendfej", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value::number(500)}, {"RVEVOKOD", Value(42)}}});
  table::workAreas().closeAll();
  FunctionThreadRef t = desk_.fromMenu("Ládacímke");
  ASSERT_TRUE(t);
  auto ask = top(t, "Ládacímke");
  ASSERT_TRUE(ask) << onTop(t);
  std::shared_ptr<entry::TdcXget> number;
  for (auto& c : gui::test::controls(*ask))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) number = x;
  ASSERT_TRUE(number) << onTop(t);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return number->hasFocus() && gui::test::readsInput(*t->task()); }));
  gui::test::sendKeys(number, "500");
  gui::test::sendKey(number, key::PgDn);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !t->running() || onTop(t).find("Visszalép") != std::string::npos; }, 30000)) << onTop(t);
  if (t->running()) {
    ASSERT_TRUE(gui::test::waitReading(*t));
    ASSERT_TRUE(gui::test::answer(*t, "N")) << onTop(t);
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !t->running(); })) << onTop(t);
  EXPECT_EQ(t->lastError(), "");
  const std::string text = print::test::pdfText(pdf()).toStdString();
  for (const char* part : {"42", "Pék", "Társa", "Kft.", "Szeged", "6720", "Fő tér 1."})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

// The barcode list of a warehouse's stock on hand: the site picked in the real picker, one block
// for each article with stock there, by name, each barcode read back from the printed page.
TEST_F(LabelsAcceptance, TheBarcodeListOfAWarehousesStockScansAsItsArticles) {
  FunctionThreadRef t = desk_.fromMenu("Vonalkód lista");
  ASSERT_TRUE(t);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return onTop(t).find("Teljes") != std::string::npos; })) << onTop(t);
  ASSERT_TRUE(gui::test::waitReading(*t));
  auto question = gui::Window::topWindowOf(*t->task());
  ASSERT_TRUE(gui::test::answer(*t, "T")) << onTop(t);  // Adott/Teljes
  auto picker = top(t, "", question);
  ASSERT_TRUE(picker) << onTop(t);
  auto grid = testing::gridOf(*picker);
  ASSERT_TRUE(grid) << onTop(t);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() >= 1; })) << onTop(t);
  EXPECT_EQ(testing::rowsOf(*grid, 1).at(0), "1") << "site 1 first";
  gui::test::sendKey(grid, key::Enter);
  // Printed straight away on the graphic printer, as the test printout setting asks.
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !t->running(); })) << onTop(t);
  EXPECT_EQ(t->lastError(), "");

  const auto pages = testing::scanPdf(pdf());
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> read = pages[0];
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<std::string>{"4006381333931", "5991234567895"})) << "L1 and L3 have stock at site 1, L2 none";
}

}  // namespace
}  // namespace vab
