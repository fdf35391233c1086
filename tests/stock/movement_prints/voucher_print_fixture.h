// What the movement voucher tests share: the goods-movement data directory with a firm block on
// site 1 and a receiving partner, the print origin of a voucher run (K_ROW 3, K_POS 4) as
// PRIVATEs, installation switches stood in by name, and what a run sends to the character
// printer read back as text lines (every control code of the default table taken out, the
// condensed pair shown as <C> and <c> when asked).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "print/job/print_state.h"
#include "print/text/printer_codes.h"
#include "stock/movements/movement_fixture.h"

namespace vab::testing {

class VoucherPrintTest : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    wasGrafic_ = rt::publics::get("SMGrafic");
    wasTelep_ = rt::publics::get("TelepSzam");
    wasFirm_ = rt::publics::get("FelhNev");
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("TelepSzam", Value(1));
    siteOne({{"TPCEGNEV", Value("Minta Kft")}, {"TPCIM", Value("1111 Budapest, Fő u. 1")},
             {"TPPOSTCIM", Value("1400 Budapest Pf. 5")}, {"TPTELEFON", Value("06-1-123-4567")}});
    seed("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Vevő Bt")}, {"PCIM", Value("Győr|9021|Baross u. 2")}}});
    scope_.emplace();
    scope_->declare("K_ROW", Value(3));
    scope_->declare("K_POS", Value(4));
    scope_->declare("oPrint");
  }
  void TearDown() override {
    scope_.reset();
    print::PrinterDevice::close();
    printState() = PrintTaskState{};
    rt::currentTask().settings.device = "SCREEN";
    vab::detail::resetPrinterCodes();
    rt::publics::set("SMGrafic", wasGrafic_);
    rt::publics::set("TelepSzam", wasTelep_);
    rt::publics::set("FelhNev", wasFirm_);
    MovementTest::TearDown();
  }

  static void siteOne(const FieldValues& fields) {
    const Value tphely = rt::publics::get("tphely");
    ASSERT_TRUE(DBSELECT(tphely, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(1), false));
    ASSERT_TRUE(DB_IO(tphely, DBIO_RLOCK));
    for (const auto& [name, v] : fields) w->fieldPut(name, v);
    DB_IO(tphely, DBIO_COMMIT);
    DB_IO(tphely, DBIO_UNLOCK);
  }

  // A switch (or any routine without arguments) answering `on`.
  void sw(const char* name, bool on = true) {
    rt::registerFunction(name, [on](rt::Args) { return Value(on); }, 0, 0);
  }

  // The movement table current on record `recno`.
  static void onMovement(uint32_t recno) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(recno);
  }

  // What `run` sends to the character printer, as lines (row 0 first).
  std::vector<std::string> printed(const std::function<void()>& run, bool condensedMarks = false) {
    const std::string out =
        (std::filesystem::temp_directory_path() / ("vab-vprint-" + std::to_string(::getpid()) + ".prn")).string();
    std::filesystem::remove(out);
    print::PrinterDevice::setPrintFile(out);
    rt::currentTask().settings.device = "PRINTER";
    run();
    rt::currentTask().settings.device = "SCREEN";
    print::PrinterDevice::close();
    std::ifstream in(out, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    in.close();
    std::filesystem::remove(out);
    raw = bytes;
    // Longest codes first, so that a code that begins another is not cut out of it.
    std::vector<std::pair<std::string, std::string>> codes;
    for (int n = 1; n <= 10; ++n)
      codes.emplace_back(PR_V(n), condensedMarks && n == 3 ? "<C>" : condensedMarks && n == 4 ? "<c>" : "");
    std::sort(codes.begin(), codes.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [code, shown] : codes)
      for (size_t p; !code.empty() && (p = bytes.find(code)) != std::string::npos;) bytes.replace(p, code.size(), shown);
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes.compare(i, 2, "\r\n") == 0) {
        lines.emplace_back();
        ++i;
      } else if (bytes[i] == '\f') {
        lines.back() += "<FF>";
      } else {
        lines.back() += bytes[i];
      }
    }
    for (auto& l : lines) {
      l = rt::cp852ToUtf8(l);
      while (!l.empty() && l.back() == ' ') l.pop_back();
    }
    return lines;
  }

  // A printed row built from texts at columns (absolute, as the printer gets them).
  static std::string row(const std::vector<std::pair<size_t, std::string>>& parts) {
    std::string line;
    size_t len = 0;
    for (const auto& [col, text] : parts) {
      if (col > len) {
        line += std::string(col - len, ' ');
        len = col;
      }
      line += text;
      len += rt::utf8Length(text);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }
  // Line `n` of what was printed, "" beyond the end.
  static std::string at(const std::vector<std::string>& lines, size_t n) { return n < lines.size() ? lines[n] : std::string(); }
  // The column (0-based, in characters) where `text` begins on the line, npos when absent.
  static size_t colOf(const std::string& line, const std::string& text) {
    const size_t p = line.find(text);
    return p == std::string::npos ? p : rt::utf8Length(line.substr(0, p));
  }

  std::string raw;  // the bytes of the last print, as sent

 private:
  std::optional<rt::PrivateScope> scope_;
  Value wasGrafic_, wasTelep_, wasFirm_;
};

}  // namespace vab::testing
