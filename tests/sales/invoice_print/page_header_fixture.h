// The fixture of the page-header tests: an invoice of a domestic payer on site 2, standing as the
// print routine leaves it, printed into a PDF that writes down where each text lands, or into a
// text file.
#pragma once

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../helpers/print_grid.h"
#include "invoice_print_fixture.h"
#include "sales/invoice_print/page_header.h"

namespace vab::testing::page_header_fixture {

using sales::SZFEJNYOM;

using PagedGridPdf = GridPdf;

constexpr double R = 3, C = 5;

class PageHeaderTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    for (const char* n : kKept) kept_.push_back(rt::publics::get(n));
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("oPrint");
    scope_->declare("K_ROW", Value::number(R));
    scope_->declare("K_POS", Value::number(C));
    scope_->declare("nK_Pos0", Value::number(C));
    rt::publics::set("SMNoConv", Value(true));
    seedSellerSite();
    seedTable("fizmod", std::vector<Fields>{{{"FIKOD", Value("AT")}, {"FINEV", Value("Átutalás")}},
                                            {{"FIKOD", Value("K1")}, {"FINEV", Value("Átutalás 8 nap")}},   // 14
                                            {{"FIKOD", Value("K2")}, {"FINEV", Value("Átutalás 8nap")}}});  // 13
    seedTable("orszag", std::vector<Fields>{{{"ORKOD", Value("A")}, {"ORNEV", Value("Ausztria")}}});
    partner(5, "Árvíztűrő Kft.", "87654321213");
    partner(6, "Vevő Bt.", "");
  }
  void TearDown() override {
    scope_.reset();
    for (size_t i = 0; i < kKept.size(); ++i) rt::publics::set(kKept[i], kept_[i]);
    InvoicePrintTest::TearDown();
  }

  void partner(int code, const std::string& name, const std::string& tax, const char* country = "H") {
    add("partner", {{"PSZAM", Value(code)}, {"PNEV", Value(name)}, {"PORSZ", Value(country)},
                    {"PCIM", Value("Szeged|6720|Kárász u. 2.")}, {"PADO", Value(tax)}, {"PBANK", Value("NV-77")}});
  }
  // Changes one field of a partner's record.
  void setPartner(int code, const char* field, const Value& v) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    table::WorkArea* p = table::workAreas().currentArea();
    ASSERT_TRUE(p->seek(Value(code))) << code;
    p->rlock();
    p->fieldPut(field, v);
    p->commit();
    p->unlockAll();
  }
  // An invoice paid by 5, bought by `buyer`, standing as SZNYOM leaves it.
  void document(Fields more = {}, bool deleted = false) {
    Fields f{{"FIZETOKOD", Value(5)}, {"VEVOKOD", Value(5)}, {"FIZETMOD", Value("AT")}, {"KTELEPKOD", Value(2)},
             {"FIZHAT", Value(rt::Date::fromYmd(2025, 3, 18))}};
    f.insert(f.end(), more.begin(), more.end());
    number_ = "S" + std::to_string(++documents_);
    invoice(number_.c_str(), f, "szlafej", deleted);
    standOn(number_.c_str());
  }
  std::shared_ptr<PagedGridPdf> pdf() {
    auto p = std::make_shared<PagedGridPdf>();
    rt::assignVar("oPrint", Value(rt::ObjectPtr(p)));
    printState() = PrintTaskState{};
    return p;
  }
  // Text output into a file; its bytes after the print.
  std::string textFile() const { return (dir_ / "head.prn").string(); }
  void textOutput() {
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPdf", Value(false));
    rt::assignVar("oPrint", Value());
    print::PrinterDevice::setPrintFile(textFile());
  }
  std::vector<std::string> textRows() {
    print::PrinterDevice::close();
    return fileRows(textFile());
  }
  int header(int page = 0, int type = 1, int tetAfa = 0, int language = 1, bool delivery = false) {
    Value p(page);
    SZFEJNYOM(p, Value(type), Value(tetAfa), Value(language), Value(delivery));
    return static_cast<int>(p.numberOr(-1));
  }
  // The text on a grid row at a column, "" when none starts there.
  static std::string at(const GridPdf& g, double row, double col) { return g.at(row, col); }
  static bool anywhere(const GridPdf& g, const std::string& text) { return g.anywhere(text); }

  // The program's settings the tests change, put back after each.
  static constexpr std::array<const char*, 6> kKept{"SMNoConv", "FelhNev", "lEv2000", "SMGrafic", "SMPdf", "TelepSzam"};
  std::vector<Value> kept_;
  std::unique_ptr<rt::PrivateScope> scope_;
  int documents_ = 0;
  std::string number_;  // the last document's number
};

}  // namespace vab::testing::page_header_fixture
