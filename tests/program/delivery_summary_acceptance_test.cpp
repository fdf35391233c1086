// The delivery summary and the DHL hand-over file as the clerk meets them, over a data directory
// made by `vab --create-data` whose invoice headers keep the delivering vehicle and whose articles
// keep their unit weight: from its menu row the summary of May's invoices prints a page per
// vehicle (saved through the preview's save dialog, read back from the PDF by pdftotext), and
// "DHL átadásállomány-képzés" writes its file from the same invoices. No work table is left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

Value day(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

std::vector<std::shared_ptr<entry::TdcXget>> entriesOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

// The table of the data directory made anew in a layout of the dictionary.
void remake(const fs::path& dir, const db::CatalogueTable* layout) {
  ASSERT_NE(layout, nullptr);
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = rt::upper(e.path().filename().string());
    if (n == layout->file + ".DBF" || n == layout->file + ".DBT" || n == layout->file + ".FPT") fs::remove(e.path());
    for (const auto& ix : layout->indexes)
      if (n.starts_with(rt::upper(ix.name) + ".")) fs::remove(e.path());
  }
  std::vector<table::FieldDef> fields;
  for (const auto& f : layout->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
  table::createTable((dir / (layout->file + ".DBF")).string(), fields);
}

class DeliverySummaryAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-delivsum", 2024, 5, 20);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    remake(dir_, db::Catalogue::builtin().variant("SZLAFEJ", "DELIVERY"));
    remake(dir_, db::Catalogue::builtin().variant("AGTOR", "MEASURES"));
    openData();
    testing::seedFields("partner", {{{"PSZAM", Value(5)}, {"PNEV", Value("Alfa Kft.")}, {"PCIM", Value("Győr|9021|Baross út 3")},
                                     {"PTEL", Value("96/111-222")}},
                                    {{"PSZAM", Value(6)}, {"PNEV", Value("Béta Bt.")}, {"PCIM", Value("Eger|3300|Dobó tér 1")}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("CEM-25")}, {"ANEV", Value("Cement 25 kg")}, {"AMEE", Value("zsá")}, {"ATOMEG", Value(25.0, 3)}},
                                  {{"ASZAM", Value("MESZ")}, {"ANEV", Value("Mész")}, {"AMEE", Value("kg")}, {"ATOMEG", Value(1.0, 3)}}});
    auto invoice = [](const char* no, int customer, const char* mode, double total, const char* vehicle) {
      return testing::FieldValues{{"SZAMLSZAM", Value(no)}, {"SZALLDAT", day(2024, 5, 6)}, {"SZAMLDAT", day(2024, 5, 6)},
                                  {"VEVOKOD", Value(customer)}, {"FIZETOKOD", Value(customer)}, {"FIZETMOD", Value(mode)},
                                  {"SZOSSZEG", Value::number(total, 2)}, {"KTELEPKOD", Value(1)}, {"SZRENDSZAM", Value(vehicle)}};
    };
    testing::seedFields("szlafej", {invoice("E0001", 5, "KP", 1002, "AAA-111"), invoice("E0002", 6, "AT", 2003, "BBB-222"),
                                    invoice("E0003", 6, "KP", 508, "AAA-111")});
    auto line = [](const char* no, const char* article, double qty) {
      return testing::FieldValues{{"SZAMLSZM", Value(no)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty, 2)}};
    };
    testing::seedFields("szlatet", {line("E0001", "CEM-25", 4), line("E0002", "MESZ", 30), line("E0003", "CEM-25", 2),
                                    line("E0003", "MESZ", 5)});
    table::workAreas().closeAll();
    rt::publics::set("Felhnev", Value("Demo Kft."));
    rt::publics::set("lEv2000", Value(true));
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    desk_.open();
  }

  std::vector<std::string> workTablesLeft() const {
    std::vector<std::string> left;
    for (const fs::path& d : {dir_, dir_ / "WORK"}) {
      if (!fs::exists(d)) continue;
      for (const auto& e : fs::directory_iterator(d)) {
        const std::string n = rt::upper(e.path().filename().string());
        if (n.starts_with("WD") || n.starts_with("WI")) left.push_back(n);
      }
    }
    return left;
  }

  // The criteria window titled `title`: the first row's range typed, then PgDn.
  void criteria(const FunctionThreadRef& t, const std::string& title, const std::string& from, const std::string& to) {
    auto w = top(t, title);
    ASSERT_TRUE(w) << onTop(t);
    auto f = entriesOf(*w);
    ASSERT_GE(f.size(), 2u) << testing::allTexts(*w);
    for (size_t at : {0u, 1u}) {
      f[at]->setFocus();
      ASSERT_TRUE(gui::test::pumpUntil([&] { return f[at]->hasFocus(); }));
      gui::test::sendKeys(f[at], at == 0 ? from : to);
    }
    gui::test::sendKey(f[1], key::PgDn);
  }
};

TEST_F(DeliverySummaryAcceptance, MaysInvoicesPrintAPagePerVehicle) {
  const std::vector<std::string> before = workTablesLeft();
  FunctionThreadRef t = desk_.fromMenu("Termék összesítő a számlák alapján");
  ASSERT_TRUE(t);
  ASSERT_NO_FATAL_FAILURE(criteria(t, "Termék összesítő a számlák alapján", "20240501", "20240531"));
  // The finished job goes into a PDF through the preview's save dialog, named there.
  const fs::path pdf = dir_ / "summary.pdf";
  QFileDialog* save = nullptr;
  gui::test::pumpUntil([&] {
    for (QWidget* x : QApplication::topLevelWidgets())
      if (auto d = qobject_cast<QFileDialog*>(x); d && d->isVisible()) save = d;
    return save != nullptr || !t->running();
  }, 30000);
  if (save) {
    // The clerk types the name into the dialog's name entry, which has the focus.
    auto* name = save->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    name->setText(QString::fromStdString(pdf.string()));
    QMetaObject::invokeMethod(save, "accept");
  }
  if (!gui::test::waitThreadEnd(*t, 20000)) {
    ADD_FAILURE() << onTop(t);
    gui::test::sendKey(*t, key::Esc);
    gui::test::sendKey(*t, key::Esc);
    return;
  }
  ASSERT_TRUE(save) << "no save dialog: " << t->lastError();
  ASSERT_TRUE(fs::exists(pdf)) << t->lastError();
  const std::string text = print::test::pdfText(pdf.string()).toStdString();
  std::vector<std::string> pages;
  std::stringstream in(text);
  for (std::string page; std::getline(in, page, '\f');)
    if (!rt::alltrim(page).empty()) pages.push_back(page);
  ASSERT_EQ(pages.size(), 2u) << text;
  // AAA-111: 6 sacks of cement and 5 kg of lime, 155 kg, E0001 100 kg and E0003 55 kg.
  for (const char* s : {"Terítési összesítő AAA-111", "DEMO KFT.", "1.lap", "Cement 25 kg", "6.00", "150.00", "Mész", "5.00", "Össz.tömeg:",
                        "155.00", "Számlák listája", "E0001", "100.00 kg", "Alfa Kft.", "E0003", "55.00 kg", "Béta Bt."})
    EXPECT_NE(pages[0].find(s), std::string::npos) << s << "\n" << pages[0];
  for (const char* s : {"Terítési összesítő BBB-222", "Mész", "30.00", "E0002"}) EXPECT_NE(pages[1].find(s), std::string::npos) << s << "\n" << pages[1];
  EXPECT_EQ(pages[1].find("Cement"), std::string::npos) << pages[1];
  EXPECT_EQ(workTablesLeft(), before);
}

TEST_F(DeliverySummaryAcceptance, TheDhlFileIsWrittenFromTheChosenInvoices) {
  FunctionThreadRef t = desk_.fromMenu("DHL átadásállomány-képzés");
  ASSERT_TRUE(t);
  ASSERT_NO_FATAL_FAILURE(criteria(t, "DHL átadásállomány-képzés", "E0001", "E0002"));
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000)) << onTop(t);
  const fs::path file = dir_ / "szje0506a.csv";
  ASSERT_TRUE(fs::exists(file)) << t->lastError();
  const std::string want = "Bruttó végösszeg;Törzskártya;Név;Irszám;Város;Cím;E-mail;Telefon;Számlaszám;Számlaszám komb.\r\n"
                           "1000;   5;Alfa Kft.;9021;Győr;Baross út 3;;96/111-222;E0001     ;Alfa Kft.E0001     \r\n"
                           "2005;   6;Béta Bt.;3300;Eger;Dobó tér 1;;;E0002     ;Béta Bt.E0002     \r\n";
  EXPECT_EQ(testing::fileBytes(file), rt::fromUtf8Subst(want, rt::CodePage::Cp1250));
}

}  // namespace
}  // namespace vab
