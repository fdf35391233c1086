// What the layout-1 pro-forma tests share: a data directory with the order tables (the order
// lines with a line-remark memo), the own site, payment modes, partners and articles; a fixed
// today (Monday 2025-03-10); the routines of other subsystems stood in by recorders; and a PDF
// print object that writes down where each text lands on the print grid.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../helpers/named_stand_in.h"
#include "../helpers/print_grid.h"
#include "order_rows.h"
#include "master/master_fixture.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/task.h"
#include "print/job/print_state.h"
#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_switches.h"

namespace vab::testing {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

class Proforma1Test : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("proforma1");
    makeCatalogueTable("RENDTET", (data_ / "RENDTET.DBF").string(), {{"TMEGJ", 'M', 10, 0}});
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    forgetKept();
    printState() = PrintTaskState{};
    dateFormat_ = rt::currentTask().settings.dateFormat;
    rt::currentTask().settings.dateFormat = "yyyy.mm.dd";
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    rt::publics::set("SMNoConv", Value(true));
    rt::publics::set("TelepSzam", Value(2));
    rt::publics::set("FelhNev", Value("Demo Kft"));
    seedSellerSite();
    seedTable("fizmod", std::vector<Fields>{
                            {{"FIKOD", Value("AT")}, {"FINEV", Value("Átutalás")}, {"FISZOVEG", Value(" 3 banki nap")}, {"FINAP", Value(3)}},
                            {{"FIKOD", Value("K8")}, {"FINEV", Value("Készpénz 8 nap után")}, {"FISZOVEG", Value("8 nap")}, {"FINAP", Value(8)}},
                            {{"FIKOD", Value("B5")}, {"FINEV", Value("Bank 5")}, {"FISZOVEG", Value("Banki 5")}, {"FINAP", Value(5)}},
                            {{"FIKOD", Value("B8")}, {"FINEV", Value("Bank 8")}, {"FISZOVEG", Value("BANKI 8")}, {"FINAP", Value(8)}},
                            {{"FIKOD", Value("B1")}, {"FINEV", Value("Bank 1")}, {"FISZOVEG", Value("banki")}, {"FINAP", Value(1)}}});
    seedTable("orszag", std::vector<Fields>{{{"ORKOD", Value("A")}, {"ORNEV", Value("Ausztria")}}});
    partner(5, "Fizető Kft.", "A");
    partner(6, "Megrendelő Bt.");
    seedTable("agtor", std::vector<Fields>{
                           {{"ASZAM", Value("A27")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AITJ", Value("7318")}, {"AAFA", Value("27")}},
                           {{"ASZAM", Value("B27")}, {"ANEV", Value("Anya")}, {"AMEE", Value("db")}, {"AITJ", Value(" 12.34")}, {"AAFA", Value("27")}},
                           {{"ASZAM", Value("C5")}, {"ANEV", Value("Könyv")}, {"AMEE", Value("db")}, {"AITJ", Value("4901")}, {"AAFA", Value("5")}},
                           {{"ASZAM", Value("M0")}, {"ANEV", Value("Szolgáltatás")}, {"AMEE", Value("óra")}, {"AITJ", Value("")}, {"AAFA", Value("")}}});
    stand("PRNTJELZ", [this](rt::Args) { return ++windows, Value(); });
    stand("ABLAKZAR", [this](rt::Args) { return --windows, Value(); });
    stand("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr("")), Value("I"); });
    stand("QPdfN", [this](rt::Args) {
      grid = std::make_shared<GridPdf>();
      if (pdfRows > 0) grid->nMaxSorPdf = pdfRows;
      return Value(rt::ObjectPtr(grid));
    });
    stand("RPREVIEW", [this](rt::Args a) { return previews.push_back(a[1]), Value(true); });
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("oPrint");
    scope_->declare("K_ROW", Value(3));
    scope_->declare("K_POS", Value(5));
  }
  void TearDown() override {
    scope_.reset();
    while (!standIns_.empty()) standIns_.pop_back();
    print::PrinterDevice::close();
    printState() = PrintTaskState{};
    forgetKept();
    rt::currentTask().settings.dateFormat = dateFormat_;
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  // What the program keeps for its run after the first question.
  static void forgetKept() {
    sales::variants_detail::reset();
    sales::print_rows_detail::reset();
    sales::print_switches_detail::reset();
    prices::detail::forgetTotalsDecimals();
    prices::detail::forgetOrderFlags();
  }
  void stand(std::string name, rt::NativeFn fn) { standIns_.push_back(std::make_unique<NamedStandIn>(std::move(name), std::move(fn))); }

  void partner(int code, const std::string& name, const char* country = "H", const char* address = "Szeged|6720|Kárász u. 2.") {
    appendRecord("partner", Fields{{"PSZAM", Value(code)}, {"PNEV", Value(name)}, {"PORSZ", Value(country)}, {"PCIM", Value(address)}});
  }
  // An order paid by 5 and ordered by `customer`; fields given override the defaults.
  void order(double number, Fields more = {}, bool deleted = false) {
    Fields f{{"RRENDSZAM", Value(number, 0)}, {"RVEVOKOD", Value(5)}, {"RFIZETOKOD", Value(5)}, {"RFIZETMOD", Value("AT")},
             {"RVRENDSZAM", Value("REF-9")}};
    for (auto& m : more) {
      bool replaced = false;
      for (auto& x : f)
        if (std::string(x.first) == m.first) x.second = m.second, replaced = true;
      if (!replaced) f.push_back(m);
    }
    appendRecord("rendfej", f, deleted);
  }
  void line(double number, const char* article, double qty, double price, double discount = 0, const std::string& note = {}) {
    appendRecord("rendtet", orderLineFields(number, article, qty, price, discount, note));
  }
  table::WorkArea* standOn(double number) { return standOnOrder(number); }
  // A fresh recording PDF as the print object of a job the test opened itself.
  std::shared_ptr<GridPdf> job() {
    grid = std::make_shared<GridPdf>();
    rt::assignVar("oPrint", Value(rt::ObjectPtr(grid)));
    printState() = PrintTaskState{};
    return grid;
  }
  void marker(const char* name, const std::string& text) { std::ofstream(data_ / name, std::ios::binary) << text; }

  // Text output for a routine that prints into a job the test opened: straight into "out.prn".
  void textJob() {
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPdf", Value(false));
    rt::assignVar("oPrint", Value());
    print::PrinterDevice::setPrintFile((dir_ / "out.prn").string());
  }
  // Text output: the print goes to the text printer, into "out.prn" beside the data directory.
  void textOutput(bool ready = true) {
    rt::publics::set("SMGrafic", Value(false));
    stand("PRINTTESZT", [ready](rt::Args) { return Value(ready); });
    const std::string out = (dir_ / "out.prn").string();
    stand("SETDEVICEP", [out](rt::Args) {
      print::PrinterDevice::setPrintFile(out);
      return Value();
    });
  }
  std::string printed() {
    print::PrinterDevice::close();
    std::ifstream in(dir_ / "out.prn", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The texts of a row joined as they lie, for rows whose pieces the test reads as one.
  std::string rowText(double r) const {
    std::string s;
    for (const auto& t : grid->row(r)) s += (s.empty() ? "" : "|") + t.text;
    return s;
  }
  // The first row holding a text that begins with `start`; -1 when none does.
  double rowOf(const std::string& start) const {
    for (const auto& t : grid->texts)
      if (t.text.rfind(start, 0) == 0) return t.row;
    return -1;
  }
  const GridText* find(const std::string& start) const {
    for (const auto& t : grid->texts)
      if (t.text.rfind(start, 0) == 0) return &t;
    return nullptr;
  }

  // The text on a grid row at a column, "" when none starts there.
  std::string at(double row, double col) const { return grid->at(row, col); }
  bool anywhere(const std::string& text) const { return grid->anywhere(text); }
  // The text printer's output split into its rows.
  std::vector<std::string> textRows() {
    print::PrinterDevice::close();
    return fileRows(dir_ / "out.prn");
  }

  std::shared_ptr<GridPdf> grid;
  double pdfRows = 0;
  int windows = 0;
  std::vector<std::string> boxes;
  std::vector<Value> previews;

 private:
  std::string dateFormat_;
  std::unique_ptr<rt::PrivateScope> scope_;
  std::vector<std::unique_ptr<NamedStandIn>> standIns_;
};

}  // namespace vab::testing
