// The cash voucher print tests' data directory: voucher headers and items, the own site, the
// signatories' names, a character printer whose output is read back as pages of text (the
// print head emulated: carriage return, line feed, form feed, the ESC/P codes skipped), and the
// engine's windows stood in.
#pragma once

#include <optional>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/cash_closing/voucher_print.h"
#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/job/print_state.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/helpers_fixture.h"
#include "closing_fixture.h"
#include "sales/helpers/output_device.h"

namespace vab::finance::closing::cprint_test {

using rt::Value;

struct CprintItem {
  std::string account, text;
  double amount = 0;
  std::string job;      // PTTMFOK
  std::string project;  // PTTEMASZAM
  bool deleted = false;
};

inline CprintItem cprintItem(std::string account, std::string text, double amount, std::string job = {}, std::string project = {},
                             bool deleted = false) {
  CprintItem it;
  it.account = std::move(account);
  it.text = std::move(text);
  it.amount = amount;
  it.job = std::move(job);
  it.project = std::move(project);
  it.deleted = deleted;
  return it;
}

struct CprintVoucherRow {
  double number = 0;
  std::string kind = "B";
  double amount = 0;
  std::string partner = "Minta Bt.";
  std::vector<CprintItem> items;
  std::string currency;
  double rate = 0;
  std::vector<int> people = {0, 0, 0, 0};  // issuer, checker, authoriser, cashier
  int attachments = 0;
  bool deleted = false;
};

// A printed page as text lines (UTF-8, trailing blanks cut) and the raw lines (code page 852,
// one byte a column).
struct CprintPage {
  std::vector<std::string> raw;
  std::string line(size_t row) const {
    if (row >= raw.size()) return {};
    return std::string(rt::rtrim(rt::toUtf8(raw[row], rt::CodePage::Cp852)));
  }
  // The column where `text` starts on the row; -1 when it is not there.
  int column(size_t row, const std::string& text) const {
    if (row >= raw.size()) return -1;
    const size_t at = raw[row].find(rt::fromUtf8Subst(text, rt::CodePage::Cp852));
    return at == std::string::npos ? -1 : static_cast<int>(at);
  }
  // The first row holding `text`, from `from` on; -1 when none does.
  int rowOf(const std::string& text, size_t from = 0) const {
    const std::string t = rt::fromUtf8Subst(text, rt::CodePage::Cp852);
    for (size_t r = from; r < raw.size(); ++r)
      if (raw[r].find(t) != std::string::npos) return static_cast<int>(r);
    return -1;
  }
  int count(const std::string& text) const {
    int n = 0;
    for (int r = rowOf(text); r >= 0; r = rowOf(text, static_cast<size_t>(r) + 1)) ++n;
    return n;
  }
};

// The pages a character printer makes of the bytes.
inline std::vector<CprintPage> cprintPages(const std::string& bytes) {
  std::vector<CprintPage> pages(1);
  size_t row = 0, col = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 27) {
      const char next = i + 1 < bytes.size() ? bytes[i + 1] : 0;
      i += std::string_view("-xkwC").find(next) != std::string_view::npos ? 2 : 1;
    } else if (b == 15 || b == 18 || b == 20 || b == 14) {
    } else if (b == '\r') {
      col = 0;
    } else if (b == '\n') {
      ++row;
    } else if (b == '\f') {
      pages.emplace_back();
      row = col = 0;
    } else {
      auto& raw = pages.back().raw;
      if (raw.size() <= row) raw.resize(row + 1);
      if (raw[row].size() <= col) raw[row].resize(col + 1, ' ');
      raw[row][col++] = static_cast<char>(b);
    }
  }
  return pages;
}

class CprintTest : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPdf", Value(false));
    rt::publics::set("SMPRTIP", Value("EPSON FX"));
    rt::publics::set("FelhNev", Value("Próba Kereskedelmi Kft."));
    rt::publics::set("TelepSzam", Value(1));
    rt::publics::set("nPbnysz", Value(2));
    rt::publics::set("lTobbPenzt", Value(false));
    detail::resetPrinterCodes();
    sales::output_device_detail::reset();
    // Outside /dev, where the device would take any path for a printer port.
    out_ = (std::filesystem::temp_directory_path() / ("cprint_" + std::filesystem::path(root_).filename().string() + ".prn")).string();
    print::PrinterDevice::setPrintFile(out_);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages_.push_back(a[3].stringOr(""));
      return Value("N");
    });
    rt::registerFunction("PRNTJELZ", [](rt::Args) { return Value(); });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    // Signatory names stand in for the staff table, which the print tests do not make.
    if (const rt::FunctionInfo* f = rt::findFunction("SZEMKIF")) savedStaff_ = *f;
    rt::registerFunction("SZEMKIF", [](rt::Args a) {
        table::WorkArea* h = table::workAreas().currentArea();
        const int code = h ? static_cast<int>(h->fieldGet(static_cast<int>(a[1].numberOr(0))).numberOr(0)) : 0;
        return Value(code ? "Dolgozó " + std::to_string(code) : std::string());
      });
    makeTable("PTARFEJ", "ptarfej", closing_fixture::closingHeaderFields(), {"PTSZAM", "PTDATUM"});
    makeTable("PTARTET", "ptartet",
              {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 2, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
               {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}, {"PTTEMASZAM", 'C', 10, 0}},
              {"PTTSOR"});
    makeTable("TPHELY", "tphely",
              {{"TPSZAM", 'N', 3, 0}, {"TPNEV", 'C', 30, 0}, {"TPCEGNEV", 'C', 50, 0}, {"TPCIM", 'C', 50, 0},
               {"TPPOSTCIM", 'C', 50, 0}, {"TPTELEFON", 'C', 30, 0}, {"TPADOSZAM", 'N', 11, 0}},
              {"TPSZAM"}, {{Value(1), Value("Központ"), Value(), Value("1111 Budapest, Fő utca 1.     "), Value(), Value(),
                            Value::number(12345678213.0, 0)}});
  }
  void TearDown() override {
    print::PrinterDevice::close();
    std::error_code ec;
    std::filesystem::remove(out_, ec);
    detail::resetPrinterCodes();
    sales::output_device_detail::reset();
    printState() = PrintTaskState{};
    if (savedStaff_) rt::registerFunction(*savedStaff_);
    HelpersTest::TearDown();
  }

  void add(const CprintVoucherRow& v) {
    append(rt::publics::get("ptarfej"),
           {{Value::number(v.number, 0), Value(v.kind), date(2026, 5, 4), Value(1), Value(v.partner), Value::number(v.amount, 2),
             Value(v.attachments), Value(v.people[0]), Value(v.people[1]), Value(v.people[2]), Value(v.people[3]), Value(), Value(),
             Value(), Value(), Value(), Value(v.currency), Value::number(v.rate, 5)}});
    if (v.deleted) markDeleted("ptarfej", v.number, 0);
    int n = 0;
    for (const CprintItem& it : v.items) {
      append(rt::publics::get("ptartet"), {{Value::number(v.number, 0), Value(++n), Value(), Value(it.account), Value(it.text),
                                           Value::number(it.amount, 2), Value(it.job), Value(it.project)}});
      if (it.deleted) markDeleted("ptartet", v.number, n);
    }
  }

  // Deletes the `nth` record (0: the last) of the table whose first field is `number`.
  void markDeleted(const char* var, double number, int nth) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(var), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    uint32_t rec = 0;
    int seen = 0;
    for (uint32_t r = 1; r <= w.lastRec(); ++r) {
      w.goTo(r);
      if (w.fieldGet(1).numberOr(-1) == number && (++seen == nth || nth == 0)) rec = r;
    }
    ASSERT_GT(rec, 0u);
    w.goTo(rec);
    ASSERT_TRUE(w.rlock());
    w.deleteRecord();
    w.commit();
    w.unlockAll();
    table::workAreas().close(w.number());
  }

  // A marker file of the data directory.
  void marker(const std::string& name, const std::string& text) {
    std::ofstream(std::filesystem::path(root_) / name, std::ios::binary) << text;
  }

  // Prints voucher `number` in single mode on the character printer: the pages it received.
  std::vector<CprintPage> printText(double number) {
    Value perPage;
    PTARBNY(Value::number(number, 0), Value(), perPage);
    return received();
  }
  std::vector<CprintPage> received() {
    print::PrinterDevice::close();
    std::ifstream in(out_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    bytes_ = s.str();
    return cprintPages(bytes_);
  }

  static CprintVoucherRow receipt(double number, double amount) {
    CprintVoucherRow v;
    v.number = number;
    v.amount = amount;
    v.items = {cprintItem("381", "Bevétel", amount)};
    return v;
  }

  std::string out_, bytes_;
  std::optional<rt::FunctionInfo> savedStaff_;
  std::vector<std::string> messages_;
};

}  // namespace vab::finance::closing::cprint_test
