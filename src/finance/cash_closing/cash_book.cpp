// The cash book run: parameters and questions, the output, the voucher selection with its
// page-break rule, and the voucher lines. The day accounts, the header and the cash-check
// sheet live beside it (cash_book_days.cpp, cash_book_header.cpp, cash_check.cpp).
#include "finance/cash_closing/cash_book.h"

#include <cmath>

#include "db/access/access.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/cash_book_run.h"
#include "finance/tables/money.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/output_device.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;
using namespace cash_book_detail;

namespace {

const std::vector<std::string>& defaultDenominations() {
  static const std::vector<std::string> d{"20000", "10000", "5000", "2000", "1000", "500",
                                          "200",   "100",   "50",   "20",   "10",   "5"};
  return d;
}

using vab::yes;

// The desk field's value (KODKIF in value mode).
Value deskField(const Value& desk, int field) {
  return lookup::KODKIF(rt::publics::get("penztar"), desk, Value(field), Value(false));
}

// A range bound as the key of the order walked: a numeric bound of a text voucher number field
// as that field's text form.
Value boundAsKey(table::WorkArea& w, const Value& bound) {
  const Value f = w.fieldGet("PTSZAM");
  if (f.isString() && bound.isNumeric())
    return Value(rt::str(bound.numberOr(0), static_cast<int>(rt::utf8Length(f.asString()))));
  return bound;
}

// PTSZAM above the last number of the range: numbers by value, text numbers (right-aligned, of
// one width) as the index orders them.
bool aboveRange(const Value& number, const Value& last) {
  if (number.isNumeric() && last.isNumeric()) return rt::money::compare(number.asNumber(), last.asNumber()) > 0;
  const std::string a = number.isString() ? number.asString() : DATATOSTR(number);
  const std::string b = last.isString() ? last.asString() : rt::str(last.numberOr(0), static_cast<int>(rt::utf8Length(a)));
  return a > b;
}

bool isVatLine(const std::string& account, const std::string& text) {
  return rt::left(account, 2) == "46" && text.find('%') != std::string::npos;
}

void say(double row, double col, const Value& v, const char* pic = nullptr) {
  R_SAY(row, col, v, pic ? Value(pic) : Value());
}
void sayAmount(double row, double col, double amount) { R_SAY(row, col, Value::number(amount, 2), Value(kAmountPic)); }

// One voucher: its lines, the separator, the forint value; the totals added to the day.
void printVoucher(CashBookRun& run, table::WorkArea& w, const Value& aGet, const cash::ItemLayout& l, int rows,
                  bool receipt) {
  const double row0 = nextRow();
  say(row0, 2, w.fieldGet("PTDATUM"));
  say(row0, R_P_COL().numberOr(0) + 1, Value(DATATOSTR(w.fieldGet("PTSZAM"))));
  const double c = R_P_COL().numberOr(0) + 1;
  double total = 0;
  bool first = true;
  for (int r = 1; r <= rows; ++r) {
    const int s = l.rowStart(r);
    const Value amount = cash::aGetAt(aGet, s + cash::kRowAmount);
    if (rt::isEmpty(amount)) continue;
    const double value = amount.numberOr(0);
    const double row = first ? R_P_ROW().numberOr(0) : nextRow();
    first = false;
    const std::string account = cash::aGetAt(aGet, s + cash::kRowAccount).stringOr("");
    const std::string text = cash::aGetAt(aGet, s + cash::kRowText).stringOr("");
    say(row, c, cash::aGetAt(aGet, s + cash::kRowTitle));
    say(row, R_P_COL().numberOr(0) + (run.graphic ? 2 : 1), Value(account));
    const double g = R_P_COL().numberOr(0) + 1;
    say(row, g, Value(rt::padr(rt::left(text, 25), 25)));
    sayAmount(row, R_P_COL().numberOr(0) + (receipt ? 0 : 14), value);
    if (w.deleted()) say(row, R_P_COL().numberOr(0) + 1, Value("Törölt !"));
    if (isVatLine(account, text)) {
      const Value before = r > 1 ? cash::aGetAt(aGet, l.rowStart(r - 1) + cash::kRowAmount) : Value();
      const double gross = rt::money::add(value, before.isNumeric() ? before.asNumber() : 0);
      const double vrow = nextRow();
      say(vrow, g, Value(rt::padr("Bruttó", 10)));
      code(5);
      sayAmount(vrow, R_P_COL().numberOr(0) + 1, gross);
      code(6);
    }
    total = rt::money::add(total, value);
  }
  const double totalCol = receipt ? 64 : 78;
  if (run.separator) {
    if (run.graphic) {
      const double row = R_P_ROW().numberOr(0) + 1;
      R_P_ROW(Value::number(row));
      RVONAL(Value(1), 51, row, Value(13));
      code(5);
      sayAmount(row, totalCol, total);
      code(6);
    } else {
      const double row = nextRow();
      say(row, 2, Value(rt::replicate("─", 62) + (receipt ? "" : std::string(14, ' '))));
      code(5);
      sayAmount(row, R_P_COL().numberOr(0), total);
      code(6);
    }
  }
  if (run.foreign) {
    const double forint = rt::roundHalfAway(rt::money::times(total, run.lastRate), DEVKEREK());
    const double row = R_P_ROW().numberOr(0);
    if (run.separator) code(5);
    sayAmount(row, receipt ? 92 : 106, forint);
    if (run.separator) code(6);
    say(row, 120, Value(rt::str(run.lastRate, 10, 5)));
    run.day[receipt ? 2 : 3] = rt::money::add(run.day[receipt ? 2 : 3], forint);
  }
  run.day[receipt ? 0 : 1] = rt::money::add(run.day[receipt ? 0 : 1], total);
  ++run.dayVouchers;
}

// The number of item rows with an amount, and of the VAT lines among them.
void linesNeeded(const Value& aGet, const cash::ItemLayout& l, int rows, int& n, int& v) {
  n = v = 0;
  for (int r = 1; r <= rows; ++r) {
    const int s = l.rowStart(r);
    if (rt::isEmpty(cash::aGetAt(aGet, s + cash::kRowAmount))) continue;
    ++n;
    if (isVatLine(cash::aGetAt(aGet, s + cash::kRowAccount).stringOr(""), cash::aGetAt(aGet, s + cash::kRowText).stringOr("")))
      ++v;
  }
}

// The voucher table: every voucher of the desk in the range, in the walked order.
void voucherTable(CashBookRun& run, const Value& desk) {
  Value save, area;
  if (!DBSET(rt::publics::get("ptarfej"), save, Value(run.dateMode ? 2 : 1), &area)) return;
  table::WorkArea& w = *table::workAreas().currentArea();
  w.seek(run.dateMode ? run.from : boundAsKey(w, run.from), true);
  const bool byDesk = !rt::isEmpty(desk);
  cash::ItemLayout l = cash::windowLayout();
  l.rows = cash::P_TET_DB();
  const Value aGet = util::varValue("aGet");
  const int deskField = w.fieldPos("PTPENZTKOD");
  const int rateField = w.fieldPos("PTDSZORZ");
  while (!w.eof()) {
    if (byDesk && deskField > 0 && !rt::money::same(w.fieldGet(deskField).numberOr(0), desk.numberOr(0))) {
      w.skip(1);
      continue;
    }
    const Value date = w.fieldGet("PTDATUM");
    dayStep(run, date.isDate() ? date.asDate() : rt::Date());
    if (run.dateMode ? (date.isDate() && run.to.isDate() && date.asDate() > run.to.asDate())
                     : aboveRange(w.fieldGet("PTSZAM"), run.to))
      break;
    if (R_P_ROW().numberOr(0) >= RPMAXROW()) newPage(run, false);
    run.lastRate = rateField > 0 ? w.fieldGet(rateField).numberOr(0) : 0;
    const bool receipt = w.fieldGet("PTKIBE").stringOr("") == "B";
    ++(receipt ? run.receipts : run.expenses);
    cash::GETTOR(aGet, l);
    cash::aGetPut(aGet, 1, w.fieldGet("PTSZAM"));
    // Every item of the voucher prints and counts, also those beyond the form's rows: the day
    // totals must come to what the closing took.
    int rows = cash::TETOLVASO(aGet, l, 10);
    if (rows > l.rows + 10) rows = cash::TETOLVASO(aGet, l, rows - l.rows);
    int n = 0, v = 0;
    linesNeeded(aGet, l, rows, n, v);
    if (R_P_ROW().numberOr(0) + n + v >= RPMAXROW()) newPage(run, false);
    printVoucher(run, w, aGet, l, rows, receipt);
    w.skip(1);
  }
  if (w.eof()) dayStep(run, rt::Date());
  closeTable(run);
  DBREST(save);
}

}  // namespace

namespace cash_book_detail {

void code(int n) { PRINTCODES(PR_V(n)); }

double nextRow() { return R_P_ROW().numberOr(0) + 1; }

void newPage(CashBookRun& run, bool noHeadings) {
  if (run.graphic) {
    RPAGECLOSE(Value(2));
    ++run.page;
    RPAGEINIT(Value(run.page));
    ZTEGMENTINIT(Value(kFont));
    // The new segment starts in the font's own pitch: the run's pitch again.
    PRINTCODES(run.foreign ? PR_V(1) + PR_V(3) : PR_V(2));
  } else {
    print::PrinterDevice::eject();
    ++run.page;
  }
  ZARASFEJ(Value(run.page), run.from, run.to, Value(run.deskName), Value(run.currency),
           noHeadings ? Value(true) : Value(), run.headerDate);
}

}  // namespace cash_book_detail

std::vector<std::string> denominations(const std::string& stored) {
  if (rt::alltrim(stored).empty()) return defaultDenominations();
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t p = stored.find(';', start);
    out.emplace_back(rt::alltrim(std::string_view(stored).substr(start, p == std::string::npos ? std::string::npos : p - start)));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

void PKONYV(const Value& from, const Value& to, const Value& desk, const Value& separator) {
  VAB_PROC("PKONYV");
  CashBookRun run;
  run.from = from;
  run.to = to;
  table::WorkArea* register_ = table::workAreas().currentArea();
  run.running = register_ ? register_->fieldGet(3).numberOr(0) : 0;
  run.dateMode = from.isDate();
  run.denominations = defaultDenominations();
  DeletedHidden hidden;
  run.headerDate = Value(rt::clock::today());

  rt::PrivateScope scope;
  for (const char* n : {"oWin", "oPrint", "oLapTxt", "bOldError"}) scope.declare(n);
  cash::ItemLayout l = cash::windowLayout();
  l.rows = cash::P_TET_DB();
  scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(l.size()))));
  // SMGrafic for this run only.
  Value& grafic = scope.declare("SMGrafic", rt::publics::get("SMGrafic"));
  if (rt::left(FELHNEV(), 3) == "DUV") grafic = Value(true);
  const bool unattended = !separator.isNil();
  if (unattended) {
    run.separator = separator.logicalOr(false);
    grafic = Value(true);
  } else {
    run.separator = yes(util::callIfExists(
        "RMESSAGEBOX", {Value(), Value(), Value("A bizonylatok között legyen elválasztó vonal ?"), Value(), Value("IN")}));
  }
  const bool byDesk = !rt::isEmpty(desk);
  if (byDesk) {
    run.deskName = deskField(desk, 2).stringOr("");
    const std::string dev(rt::alltrim(deskField(desk, 4).stringOr("")));
    run.currency = dev.empty() ? " Ft" : dev;
    run.denominations = denominations(deskField(desk, 5).stringOr(""));
  }
  run.foreign = run.currency != " Ft" && run.currency != "HUF";
  if (!run.foreign) run.currency = " Ft";
  run.widen = run.foreign ? 38 : 0;
  if (VANFILE("PTZARNAP.TXT")) {
    const Value d = util::callOrSay("PTZARDATBEKER", {}, "A pénztárzárás lista dátuma (PTZARDATBEKER)");
    if (d.isDate() && !d.asDate().empty()) run.headerDate = d;
  }

  run.graphic = graphicPrint();
  if (run.graphic) {
    rt::assignVar("oWin", util::callIfExists("PRNTJELZ", {Value(true)}));
    RPRINTINIT();
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value(kFont));
    PRINTCODES(run.foreign ? PR_V(1) + PR_V(3) : PR_V(2));
  } else {
    if (!PRINTEROK()) return;
    sales::SETDEVICEP();
    if (print::PrinterDevice::prow() != 0) print::PrinterDevice::eject();
    code(2);
    if (run.foreign) PRINTCODES(PR_V(1) + PR_V(3));
  }
  rt::DateFormatScope dates("yyyy.mm.dd");
  code(5);
  ZARASFEJ(Value(1), from, to, Value(run.deskName), Value(run.currency), Value(), run.headerDate);
  if (run.dateMode && to.isDate() && !from.asDate().empty() && !to.asDate().empty() && to.asDate() >= from.asDate()) {
    run.dailyBalances.assign(static_cast<size_t>(to.asDate().julian() - from.asDate().julian() + 2), Value());
    run.dailyBalances[0] = Value::number(run.running, 2);
  }

  voucherTable(run, byDesk ? Value::number(desk.numberOr(0), 0) : Value());
  averageAndSummary(run);
  if (!unattended) cashCheckSheet(run);

  if (run.graphic) {
    RPAGECLOSE(Value(2));
    util::callIfExists("ABLAKZAR");
    util::callIfExists("RPREVIEW", unattended ? std::vector<Value>{Value(true)} : std::vector<Value>{});
    RPRINTCLOSE();
  } else {
    print::PrinterDevice::eject();
    sales::SETDEVICES();
  }
}

VAB_REGISTER(finance_cash_book) {
  rt::registerFunction("PKONYV", [](rt::Args a) {
    PKONYV(a[1], a[2], a[3], a[4]);
    return Value();
  }, 2, 4);
  rt::registerFunction("ZARASFEJ", [](rt::Args a) {
    ZARASFEJ(a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    return Value();
  }, 7, 7);
}

}  // namespace vab::finance::closing
