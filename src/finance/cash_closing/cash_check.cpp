// The cash-check sheet at the end of an interactive cash book: a ruled table with one row per
// denomination of the desk for the counted number and value, rows for the total, the closing
// cash, the shortage and the surplus, the number of vouchers as attachments and the signature
// places. Lines drawn on a graphic page, box characters on a character printer.
#include "finance/cash_closing/cash_book.h"
#include "finance/cash_closing/cash_book_run.h"
#include "platform/print/printer_device.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "util/byname.h"

namespace vab::finance::closing {

using rt::Value;
using namespace cash_book_detail;

std::string denominationText(const std::string& entry) {
  std::string e = entry;
  if (rt::utf8Length(e) < 6) e += " ";
  return rt::padl(e, 7);
}

namespace cash_book_detail {
namespace {

void header(CashBookRun& run) {
  ZARASFEJ(Value(run.page), run.from, run.to, Value(run.deskName), Value(run.currency), Value(true), run.headerDate);
}

std::string count(int n) { return rt::str(n, 9); }

void graphicSheet(CashBookRun& run) {
  bool newPageStarted = false;
  if (R_P_ROW().numberOr(0) >= G_SOR_LAP() - 42) {
    RPAGECLOSE(Value(2));
    ++run.page;
    RPAGEINIT(Value(run.page));
    newPageStarted = true;
  }
  PRSETBAZISNEXT();
  code(2);
  ZTEGMENTINIT(Value(kFont));
  if (newPageStarted) header(run);
  else R_P_ROW(Value::number(R_P_ROW().numberOr(0) + 3));
  const double t = R_P_ROW().numberOr(0) + 1;
  const double n = static_cast<double>(run.denominations.size());
  R_SAY(t, 10, Value("Pénztárellenőrzés            Mellékletek:"));
  R_SAY(t + 1, 40, Value(count(run.receipts) + " db bevételi bizonylat"));
  R_SAY(t + 2, 7, Value("db  címlet         " + run.currency + "  f"));
  R_SAY(t + 2, 40, Value(count(run.expenses) + " db kiadási  bizonylat"));
  for (size_t i = 1; i <= run.denominations.size(); ++i)
    R_SAY(t + 3 + static_cast<double>(i), 11, Value(denominationText(run.denominations[i - 1])));
  R_SAY(t + 4 + n, 40, Value("..........."));
  R_SAY(t + 5 + n, 6, Value("Összesen :" + std::string(25, ' ') + "Pénztáros"));
  R_SAY(t + 7 + n, 6, Value("Záró p.k.:"));
  R_SAY(t + 8 + n, 40, Value("..........."));
  R_SAY(t + 9 + n, 6, Value("Hiány    :" + std::string(26, ' ') + "Ellenőr"));
  R_SAY(t + 11 + n, 6, Value("Többlet  :"));
  const double b = t + 13 + n;
  RBOX(t - 0.1, 4.9, b + 0.1, 35.1);
  RBOX(t, 5, b, 35);
  for (double r : {t + 1.8, t + 3.9, t + 4.0}) RVONAL1(r, 5, r, 35);
  for (size_t i = 1; i <= run.denominations.size(); ++i) {
    const double r = t + 4.2 + static_cast<double>(i);
    RVONAL1(r, 5, r, 35);
  }
  RVONAL1(t + 4.3 + n, 5, t + 4.3 + n, 35);
  for (double c : {10.0, 18.0, 30.0}) RVONAL1(t + 1.8, c, t + 4.2 + n, c);
  for (double r : {b - 6.2, b - 4.2, b - 2.2}) RVONAL1(r, 5, r, 35);
}

void textSheet(CashBookRun& run) {
  if (print::PrinterDevice::prow() > 30) print::PrinterDevice::eject();
  ++run.page;
  header(run);
  code(1);
  const int codePage = static_cast<int>(util::readSetting("SMPrKod").numberOr(437));
  const bool cp437 = codePage == 437;
  const std::string L = cp437 ? "╟" : "╠", R = cp437 ? "╢" : "╣", D = cp437 ? "╧" : "╩", X = cp437 ? "╪" : "╬";
  double row = R_P_ROW().numberOr(0) + 1;
  auto line = [&](const std::string& s) { R_SAY(++row, 2, Value(s)); };
  line("╔══════════════════════════════╗");
  line("║      Pénztárellenőrzés       ║   Mellékletek:");
  line(L + "────┬───────┬────────────┬────" + R + count(run.receipts) + " db bevételi bizonylat");
  line("║ db │ címlet│     " + run.currency + "    │ f  ║" + count(run.expenses) + " db kiadási  bizonylat");
  line(L + "────┼───────┼────────────┼────" + R);
  for (size_t i = 0; i < run.denominations.size(); ++i) {
    const bool ruled = i + 1 < run.denominations.size();
    if (ruled) code(7);
    line("║    │" + denominationText(run.denominations[i]) + "│            │    ║");
    if (ruled) code(8);
  }
  line("╠════" + D + "═══════" + X + "════════════" + X + "════╣");
  line("║ Összesen:  │            │    ║");
  line(L + "────────────┼────────────┼────" + R + "            -----------");
  line("║ Záró p.k.: │            │    ║             Pénztáros");
  line(L + "────────────┼────────────┼────" + R);
  line("║ Hiány:     │            │    ║");
  line(L + "────────────┼────────────┼────" + R + "            -----------");
  line("║ Többlet:   │            │    ║              Ellenőr");
  line("╚════════════" + D + "════════════" + D + "════╝");
  PRINTCODES(std::string(1, '\r'));
}

}  // namespace

void cashCheckSheet(CashBookRun& run) {
  if (run.graphic) graphicSheet(run);
  else textSheet(run);
}

}  // namespace cash_book_detail
}  // namespace vab::finance::closing
