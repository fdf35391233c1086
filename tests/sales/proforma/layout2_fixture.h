// What the layout-2 pro-forma tests share: the invoice-print data directory with the order
// tables (the order lines with a remark memo), the own site, a payer, articles of several VAT
// rates; the shared pro-forma operations stood in (currency code, due date, closing text); the
// job printed into a PDF that writes down where each text lands, or into a text file.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../helpers/print_grid.h"
#include "../invoice_print/invoice_print_fixture.h"
#include "order_rows.h"
#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/codepage.h"
#include "sales/helpers/print_rows.h"
#include "util/byname.h"

namespace vab::testing::proforma2 {

constexpr double R = 6, C = 6;
inline const rt::Date kDue = rt::Date::fromYmd(2025, 3, 20);

class Proforma2Test : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    for (const char* n : kKept) kept_.push_back(rt::publics::get(n));
    // The order lines with their remark memo, as the installations that keep one have them.
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string name = rt::upper(e.path().filename().string());
      if (name.starts_with("RENDTET.") || name.starts_with("RTET_SZ")) std::filesystem::remove(e.path());
    }
    makeCatalogueTable("RENDTET", (data_ / "RENDTET.DBF").string(), {{"TMEGJ", 'M', 10, 0}});
    rt::publics::set("SMNoConv", Value(true));
    rt::publics::set("TelepSzam", Value(2));
    rt::publics::set("SMSor_Lap", Value(60));
    prices::detail::forgetTotalsDecimals();
    prices::detail::forgetOrderFlags();
    sales::print_rows_detail::reset();
    seedSellerSite();
    seedTable("fizmod", std::vector<Fields>{{{"FIKOD", Value("AT")}, {"FINEV", Value("Átutalás")}},
                                            {{"FIKOD", Value("K1")}, {"FINEV", Value("Átutalás 8 nap")}}});
    seedTable("orszag", std::vector<Fields>{{{"ORKOD", Value("A")}, {"ORNEV", Value("Ausztria")}}});
    partner(5, "Árvíztűrő Kft.", "Szeged|6720|Kárász u. 2.");
    seedTable("agtor", std::vector<Fields>{
                           {{"ASZAM", Value("B5")}, {"ANEV", Value("Könyv")}, {"AAFA", Value("5")}, {"AMEE", Value("db")},
                            {"AITJ", Value("4901")}},
                           {{"ASZAM", Value("C0")}, {"ANEV", Value("Szolgáltatás")}, {"AMEE", Value("óra")}},
                           {{"ASZAM", Value("D27")}, {"ANEV", Value("Ceruza")}, {"AAFA", Value("27")}, {"AMEE", Value("db")},
                            {"AITJ", Value("9609")}}});

    stand("QPdfN", [this](rt::Args) {
      grid = std::make_shared<GridPdf>();
      if (pdfRows > 0) grid->nMaxSorPdf = pdfRows;
      return Value(rt::ObjectPtr(grid));
    });
    stand("RPREVIEW", [this](rt::Args a) {
      previews.push_back(a[1].logicalOr(false));
      return Value(true);
    });
    stand("LASTKEY", [this](rt::Args) { return Value(lastKey); });
    stand("ABLAKZAR", [this](rt::Args) { return ++windowsClosed, Value(); });
    stand("PRNTJELZ", [](rt::Args) { return Value("printing window"); });
    stand("SETDEVICES", [this](rt::Args) {
      ++screenBack;
      print::PrinterDevice::close();
      return Value(true);
    });
    stand("ESZFDEVNEM", [](rt::Args) { return table::workAreas().currentArea()->fieldGet(15); });
    stand("EFIZHATGEN", [this](rt::Args a) {
      dueAsked.push_back(a[1].stringOr(""));
      return Value(kDue);
    });
    stand("ESZLAZAR1", [this](rt::Args a) {
      if (a.count() >= 1 && !a[1].isNil()) return Value(static_cast<int>(closing.size()));
      if (closingFails) throw std::runtime_error("closing text fails");
      bool first = true;
      for (const auto& l : closing) {
        R_SAY(R_P_ROW().numberOr(0) + (first ? 2 : 1), util::varValue("K_POS").numberOr(0), Value(l));
        first = false;
      }
      return Value();
    });
  }
  void TearDown() override {
    for (size_t i = 0; i < kKept.size(); ++i) rt::publics::set(kKept[i], kept_[i]);
    prices::detail::forgetTotalsDecimals();
    prices::detail::forgetOrderFlags();
    sales::print_rows_detail::reset();
    InvoicePrintTest::TearDown();
  }

  void partner(int code, const std::string& name, const std::string& address, const char* country = "H") {
    add("partner", {{"PSZAM", Value(code)}, {"PNEV", Value(name)}, {"PORSZ", Value(country)}, {"PCIM", Value(address)}});
  }
  // An order paid and bought by 5 unless the fields say otherwise.
  void order(double number, Fields more = {}, bool deleted = false) {
    Fields f{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value::number(number)}, {"RVRENDSZAM", Value("R-1")},
             {"RVEVOKOD", Value(5)}, {"RFIZETOKOD", Value(5)}, {"RFIZETMOD", Value("AT")}};
    f.insert(f.end(), more.begin(), more.end());
    add("rendfej", f, deleted);
  }
  void orderLine(double number, const char* article, double qty, double price, double discount = 0,
                 const std::string& note = {}) {
    add("rendtet", orderLineFields(number, article, qty, price, discount, note));
  }
  table::WorkArea* onOrder(double number) { return standOnOrder(number); }

  // The text on a grid row at a column, "" when none starts there.
  static std::string at(const GridPdf& g, double row, double col) { return g.at(row, col); }
  static const GridText* find(const GridPdf& g, const std::string& text) { return g.find(text); }
  static std::vector<const GridText*> all(const GridPdf& g, const std::string& text) { return g.all(text); }

  // Text output into a file; its rows after the print, in UTF-8 (a carriage return within a row
  // is kept: what follows it prints over the row's start).
  std::string textFile() const { return (dir_ / "pf.prn").string(); }
  void textOutput() {
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPdf", Value(false));
    stand("PRINTTESZT", [](rt::Args) { return Value(true); });
    const std::string out = textFile();
    stand("SETDEVICEP", [out](rt::Args) {
      print::PrinterDevice::setPrintFile(out);
      return Value();
    });
  }
  std::vector<std::string> textRows() {
    print::PrinterDevice::close();
    std::vector<std::string> rows = fileRows(textFile());
    for (auto& r : rows) r = rt::cp852ToUtf8(r);
    return rows;
  }

  std::shared_ptr<GridPdf> grid;
  double pdfRows = 0;  // rows of the PDF page, 0: its own
  std::vector<bool> previews;
  int lastKey = 0;
  int windowsClosed = 0;
  int screenBack = 0;
  std::vector<std::string> dueAsked;
  std::vector<std::string> closing{"Köszönjük a megrendelést!"};
  bool closingFails = false;

  static constexpr std::array<const char*, 6> kKept{"SMNoConv", "TelepSzam", "SMSor_Lap", "SMGrafic", "SMPdf", "FelhNev"};
  std::vector<Value> kept_;
};

}  // namespace vab::testing::proforma2
