// The cash book tests' data: desks, vouchers with their items and a closing record of the
// register, printed into a PDF that writes down where each text and line lands, or into a file
// of a character printer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/cash_book.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/helpers_fixture.h"
#include "closing_fixture.h"
#include "sales/helpers/print_grid.h"

namespace vab::finance::closing::cbook_fixture {

using rt::Value;

// One item of a voucher: legal title, ledger account, text, amount.
struct CbookItem {
  std::string title, account, text;
  double amount;
};

// The recording PDF with the page of every text (1 first).
class CbookPdf : public vab::testing::GridPdf {
 public:
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    if (rt::upper(name) == "NEWPAGE") ++page;
    rt::Value r = GridPdf::callMethod(name, a);
    while (pages.size() < texts.size()) pages.push_back(page);
    return r;
  }
  int page = 1;
  std::vector<int> pages;
};

class CbookTest : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    cash::P_ST_FELTOLT(Value(18), Value(7));
    vab::detail::resetPrinterCodes();
    vab::detail::resetAccentFlag();
    printState() = PrintTaskState{};
    rt::clock::setFixedLocal(2025, 1, 20, 10);
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    rt::publics::set("SMNoConv", Value(true));
    rt::publics::set("SMPRTIP", Value("EPSON FX"));
    rt::publics::set("SMPrKod", Value(852));
    rt::publics::set("FelhNev", Value("Demo Kft"));
    rt::publics::set("R_Nyelv", Value(1));
    rt::publics::set("lTobbPenzt", Value(true));
    makeTable("PTARFEJ", "ptarfej", closing_fixture::closingHeaderFields(), {"PTSZAM", "PTDATUM"});
    makeTable("PTARTET", "ptartet",
              {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 2, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
               {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}},
              {"PTTSOR", "PTIND(PTTSOR*100+PTTTETEL)"});
    makeTable("PENZTAR", "penztar",
              {{"PTKOD", 'N', 2, 0}, {"PTNEV", 'C', 15, 0}, {"PTFOK", 'C', 9, 0}, {"PTDEV", 'C', 3, 0},
               {"PTCIMLET", 'C', 70, 0}, {"PTDEVSZ", 'N', 9, 5}, {"PTTILT", 'C', 1, 0}},
              {});
    makeTable("PNAPLO", "pnaplo",
              {{"PNDATUM", 'D', 8, 0}, {"PNZDATUM", 'D', 8, 0}, {"PNNY", 'N', 13, 2}, {"PNBE", 'N', 13, 2},
               {"PNKI", 'N', 13, 2}, {"PNE", 'N', 13, 2}, {"PNPENZTAR", 'N', 2, 0}, {"PNDEVNEM", 'C', 3, 0}},
              {"PNPENZTAR"});
    rt::registerFunction("QPdfN", [this](rt::Args) {
      pdf = std::make_shared<CbookPdf>();
      if (pdfRows > 0) pdf->nMaxSorPdf = pdfRows;
      return Value(rt::ObjectPtr(pdf));
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      questions.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("PRNTJELZ", [](rt::Args) { return Value(); });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("RPREVIEW", [this](rt::Args a) {
      previews.push_back(a.count() >= 1 ? a[1] : Value());
      return Value(true);
    });
  }
  void TearDown() override {
    print::PrinterDevice::close();
    printState() = PrintTaskState{};
    vab::detail::resetPrinterCodes();
    rt::clock::setFixed(std::nullopt);
    HelpersTest::TearDown();
  }

  void desk(int code, const std::string& name, const std::string& currency = "", const std::string& notes = "") {
    append(rt::publics::get("penztar"), {{Value(code), Value(name), Value("381"), Value(currency), Value(notes)}});
  }
  // A voucher with its items; `deskCode` 0 leaves the desk empty.
  void voucher(const Value& number, const char* kind, const Value& date, int deskCode, const std::vector<CbookItem>& items,
               double rate = 0) {
    double total = 0;
    for (const auto& i : items) total += i.amount;
    std::vector<Value> h(18);
    h[0] = number;
    h[1] = Value(kind);
    h[2] = date;
    h[5] = Value::number(total, 2);
    h[14] = Value(deskCode);
    if (rate != 0) h[17] = Value::number(rate, 5);
    append(rt::publics::get("ptarfej"), {h});
    std::vector<std::vector<Value>> rows;
    int n = 0;
    for (const auto& i : items)
      rows.push_back({number, Value(++n), Value(i.title), Value(i.account), Value(i.text),
                      Value::number(i.amount, 2), Value()});
    append(rt::publics::get("ptartet"), rows);
  }
  // The closing record the print stands on, made current.
  void closing(const Value& from, const Value& to, double opening, double in, double out, int deskCode) {
    // A voucher-number period leaves the register's date bounds empty: the print takes its bounds
    // as arguments.
    append(rt::publics::get("pnaplo"), {{from.isDate() ? from : Value(), to.isDate() ? to : Value(), Value::number(opening, 2), Value::number(in, 2),
                                         Value::number(out, 2), Value::number(opening + in - out, 2), Value(deskCode)}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("pnaplo"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTo(w.lastRec());
  }
  // PKONYV on the current closing record; afterwards the PDF's texts.
  void print(const Value& from, const Value& to, const Value& deskCode, const Value& separator = {}) {
    PKONYV(from, to, deskCode, separator);
  }
  // What the character printer received.
  std::string printedBytes(const Value& from, const Value& to, const Value& deskCode, const Value& separator = {}) {
    // Outside /dev/shm: a print target under /dev is taken for a device.
    const std::string out =
        (std::filesystem::temp_directory_path() / ("vab-cbook-" + std::to_string(::getpid()) + ".prn")).string();
    std::filesystem::remove(out);
    print::PrinterDevice::setPrintFile(out);
    PKONYV(from, to, deskCode, separator);
    print::PrinterDevice::close();
    std::ifstream in(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(out);
    return bytes;
  }
  // The printed texts, trimmed, in print order, "row:col:text" (a "*" after the column: bold).
  std::vector<std::string> grid() const {
    std::vector<std::string> out;
    for (const auto& t : pdf->texts) {
      std::ostringstream s;
      s << t.row << ":" << t.col << (t.bold ? "*" : "") << ":" << rt::alltrim(t.text);
      out.push_back(s.str());
    }
    return out;
  }
  // The printed texts, trimmed, of the first row (on its page) that holds `label` at column 2.
  std::vector<std::string> rowOf(const std::string& label) const {
    for (size_t i = 0; i < pdf->texts.size(); ++i) {
      const auto& t = pdf->texts[i];
      if (std::abs(t.col - 2) >= 0.01 || t.text != label) continue;
      std::vector<std::string> out;
      for (size_t j = 0; j < pdf->texts.size(); ++j)
        if (pdf->pages[j] == pdf->pages[i] && std::abs(pdf->texts[j].row - t.row) < 0.01)
          out.push_back(std::string(rt::alltrim(pdf->texts[j].text)));
      return out;
    }
    return {};
  }

  std::shared_ptr<CbookPdf> pdf;
  int pdfRows = 0;
  std::vector<std::string> questions;
  std::string answer = "N";
  std::vector<Value> previews;
};

}  // namespace vab::finance::closing::cbook_fixture
