// The totals and payable blocks of the layout-1 print as the text printer gets them: a job on the
// header "T1", the block run into a print file, and the rows read back with where each text
// stands.
#pragma once

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "invoice_print_fixture.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/utf8.h"
#include "print/text/printer_codes.h"
#include "sales/invoice_print/totals.h"

namespace vab::testing {

using sales::PrintJob;

// A printed text and where it stands: the row and column it starts at.
struct Said {
  int row = -1;
  int col = -1;
};

class PrintTotalsTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    rt::publics::set("SMGrafic", Value(false));
    out_ = (dir_ / "totals.prn").string();
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("K_ROW", Value(3));
    scope_->declare("K_POS", Value(0));
    invoice("T1", {{"FIZETMOD", Value("AT")}});
  }
  void TearDown() override {
    scope_.reset();
    InvoicePrintTest::TearDown();
  }

  // The header of invoice `number` with a field changed.
  void setHeader(const char* number, const char* field, const Value& v) {
    table::WorkArea* h = standOn(number);
    h->rlock();
    h->fieldPut(field, v);
    h->commit();
    h->unlockAll();
  }
  // A job on the header "T1" with the rates given as {code, net}.
  std::shared_ptr<PrintJob> job(std::vector<std::pair<std::string, double>> rates) {
    auto j = std::make_shared<PrintJob>();
    standOn("T1");
    j->nFejArea = table::workAreas().current();
    for (auto& [code, net] : rates) {
      j->aAfaKulcs.push_back(code);
      j->aAfaNetto.push_back(net);
      j->aAfaAdo.push_back(0);
    }
    return j;
  }
  void discount(PrintJob& j, double percent) {
    j.nSzfEng = percent;
    j.lSzfEng = true;
  }
  void foreign(PrintJob& j, double rate) {
    j.lForint = false;
    j.nDevSzorz = rate;
  }
  // Runs the block and reads what was printed.
  void run(PrintJob& j, const std::function<void(PrintJob&)>& after = {}) {
    capture([&] {
      sales::SZOSSZNYOM(j);
      if (after) after(j);
    });
  }
  // Runs a block into the print file and reads back its rows.
  void capture(const std::function<void()>& block) {
    std::filesystem::remove(out_);
    boldCodes_ = 0;
    print::PrinterDevice::setPrintFile(out_);
    block();
    print::PrinterDevice::close();
    std::ifstream in(out_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int code : {5, 6}) {
      const std::string c = PR_V(code);
      boldCodes_ += code == 5 ? countOf(bytes, c) : 0;
      for (size_t p; !c.empty() && (p = bytes.find(c)) != std::string::npos;) bytes.erase(p, c.size());
    }
    rows_.clear();
    std::string line;
    for (char ch : bytes) {
      if (ch == '\n') {
        rows_.push_back(rt::cp852ToUtf8(line));
        line.clear();
      } else if (ch != '\r' && ch != '\f') {
        line += ch;
      }
    }
    rows_.push_back(rt::cp852ToUtf8(line));
  }
  static int countOf(const std::string& s, const std::string& part) {
    int n = 0;
    for (size_t p = 0; !part.empty() && (p = s.find(part, p)) != std::string::npos; p += part.size()) ++n;
    return n;
  }
  // Where `text` was printed first (after `from`'s row), or {-1, -1}.
  Said where(const std::string& text, int from = -1) const {
    for (int r = from + 1; r < static_cast<int>(rows_.size()); ++r)
      if (const size_t p = rows_[r].find(text); p != std::string::npos)
        return {r, static_cast<int>(rt::utf8Length(std::string_view(rows_[r]).substr(0, p)))};
    return {};
  }
  bool printed(const std::string& text) const { return where(text).row >= 0; }
  // The text of a row in `width` columns from a column on, trimmed.
  std::string at(int row, int col, size_t width = 14) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    const std::string& r = rows_[row];
    if (static_cast<int>(rt::utf8Length(r)) <= col) return {};
    return std::string(rt::alltrim(rt::utf8Mid(r, col, width)));
  }
  std::string text() const {
    std::string all;
    for (const auto& r : rows_) all += r + "\n";
    return all;
  }

  // The cash rounding of the finance tables as it is defined: to 0 or 5, cash modes only.
  void cashRounding() {
    stand("KELLKEREK5", [](rt::Args) { return Value(true); });
    stand("KELLKEREKFIZ", [this](rt::Args a) {
      const std::string mode = a[1].stringOr("");
      modes.push_back(mode);
      if (mode.starts_with("KPB")) return Value(false);
      for (const char* m : {"KP", "UT", "CS", "HKP"})
        if (mode.starts_with(m)) return Value(true);
      return Value(false);
    });
    stand("KEREKIT5", [](rt::Args a) {
      const double x = a[1].numberOr(0);
      const double r = std::fmod(std::abs(x), 10);
      if (r < 2.5 || r >= 7.5) return Value::number(rt::roundHalfAway(x / 10, 0) * 10);
      return Value::number(std::trunc(x / 10) * 10 + (x < 0 ? -5 : 5));
    });
  }

  std::vector<std::string> rows_;
  std::vector<std::string> modes;
  int boldCodes_ = 0;

 private:
  std::string out_;
  std::unique_ptr<rt::PrivateScope> scope_;
};

}  // namespace vab::testing
