#include "sales/invoice_print2/payable.h"

#include <cmath>
#include <string>
#include <vector>

#include "master/prices/decimals.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/order_select.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/item_lines.h"
#include "sales/invoice_print/payable.h"
#include "sales/invoice_print/total_lines.h"
#include "sales/invoice_print/totals.h"
#include "sales/invoice_print2/print_run.h"
#include "sales/variants/captions.h"
#include "util/byname.h"
#include "util/words.h"

namespace vab::sales {

using rt::Value;

namespace {

using namespace totline;

void selectHeader(const PrintRun2& run) {
  if (run.nFejArea > 0) table::workAreas().select(run.nFejArea);
}

// The rows between two total lines: two while no advance is deducted, else one.
double gap(const PrintRun2& run) { return run.nElolegOssz == 0 ? 2 : 1; }

std::string currency(const PrintRun2& run) { return std::string(rt::alltrim(run.cDevNem)); }

// The amount in words in the document's currency, a domestic document's in forints whatever its
// currency field says; the sign is not said: a credit's words are those of its amount.
std::string inWords(const PrintRun2& run, double amount) {
  const std::string c = run.lForint ? std::string() : currency(run);
  return BETUVEL(std::abs(amount), c.empty() ? Value() : Value(c));
}

std::string percent(double rate) { return rt::str(rate, 2); }

// Bold is switched on and off by statements of their own: the PDF page switches the font the
// moment PR_V is asked.
void boldOn() {
  const std::string on = PR_V(5);
  PRINTCODES(on);
}
void boldOff() {
  const std::string off = PR_V(6);
  if (!off.empty()) PRINTCODES(off);
}

// Net, VAT and gross in the three columns of the table form, on the current row.
void threeAmounts(const PrintRun2& run, double net, double vat, double gross) {
  threeColumns(row(), run.nOsszPos - 11, 11, net, vat, gross);
}

// The cash payment of a forint document rounded to 0 or 5; false when it is not rounded.
bool cashRounded(const PrintRun2& run, double amount, double& rounded) {
  return cashPayable(run.nFejArea, run.nDevSzorzo, amount, rounded);
}

// Line-VAT modes 0 and 1: the grand total and, paid in cash, the amount payable rounded.
void grandTotalColumn(const PrintRun2& run) {
  if ((run.lBidomozi && run.nNyelvPos > 1) || variantOn("RIZEVAZIT")) return;
  const std::string c = currency(run);
  say(row() + gap(run), run.nOsszCimPos, run.cDokNev + "végösszege  " + (c.empty() ? "     " : "(" + c + ")") + " :");
  sayAmountBold(row(), run.nOsszPos, pic(run.Ossz));
  if (double rounded = 0; cashRounded(run, run.Ossz, rounded)) {
    say(row() + gap(run), run.nOsszCimPos, "Fizetendő :");
    sayAmount(row(), run.nOsszPos, pic(rounded));
  }
}

// The caption of the totals row of the table form, with the currency before its colon, and how
// far it stands left of the labels for that.
std::string totalsCaption(const PrintRun2& run, double& shift) {
  std::string caption = IDSTR(8, run.nNyelvPos);
  shift = 0;
  if (const std::string c = currency(run); !c.empty()) {
    caption = rt::strtran(caption, " :", " " + c + " :");
    shift = 3;
  }
  return caption;
}

// Line-VAT modes 2 and 3: the totals row, and in forints under it for a foreign document.
void totalsRow(const PrintRun2& run) {
  double shift = 0;
  const std::string caption = totalsCaption(run, shift);
  const double net = rt::money::sub(run.Ossz, run.nAfaOssz);
  boldOn();
  say(row() + gap(run), run.nOsszCimPos - shift, caption);
  threeAmounts(run, net, run.nAfaOssz, run.Ossz);
  boldOff();
  if (EV2008(util::varValue("dTeljDat")) && run.nDevSzorzo != 0 && std::abs(run.nAfaOssz) > 0.01) {
    const int d = prices::defaultCurrencyDecimals();
    const auto forint = [&](double x) { return rt::roundHalfAway(rt::money::times(run.nDevSzorzo, x), d); };
    const std::string c = currency(run);
    say(row() + 1, run.nOsszCimPos - shift, c.empty() ? caption : rt::strtran(caption, c, "HUF"));
    threeAmounts(run, forint(net), forint(run.nAfaOssz), forint(run.Ossz));
  }
}

// The advance's rows {rate, slot} with their net and VAT.
struct AdvanceRow {
  double rate = 0;
  double net = 0, vat = 0;
};

double item(const Value& a, size_t i) {
  return a.isArray() && i >= 1 && i <= a.asArray()->size() ? a.asArray()->items[i - 1].numberOr(0) : 0;
}

// Splits the advances over the document's VAT codes; the codes' remaining net and VAT go back
// into the run. False when nothing could be split (the clerk has been told why).
bool splitOverCodes(PrintRun2& run, std::vector<AdvanceRow>& rows) {
  std::vector<Value> codes, nets, vats;
  for (const auto& r : run.aAfa)
    codes.push_back(Value::array({Value::number(r.rate), Value(r.idx), Value(r.code)}));
  for (double n : run.aAfaNetto) nets.push_back(Value::number(n));
  for (double v : run.aAfaErt) vats.push_back(Value::number(v));
  Value aAfa = Value::array(codes), aAfaNetto = Value::array(nets), aAfaErt = Value::array(vats);
  AdvanceDeduction d;
  // Every number of a reference counts with the sign of its own advance.
  if (!splitAdvances(run.nFejArea, aAfaErt, aAfaNetto, aAfa, d, true)) return false;
  for (size_t i = 0; i < run.aAfaNetto.size(); ++i) run.aAfaNetto[i] = item(aAfaNetto, i + 1);
  for (size_t i = 0; i < run.aAfaErt.size(); ++i) run.aAfaErt[i] = item(aAfaErt, i + 1);
  if (d.aElKulcs.isArray())
    for (const Value& e : d.aElKulcs.asArray()->items) {
      if (!e.isArray() || e.asArray()->size() < 2) continue;
      const auto slot = static_cast<size_t>(e.asArray()->items[1].numberOr(0));
      rows.push_back({e.asArray()->items[0].numberOr(0), item(d.aElNetto, slot), item(d.aElAfa, slot)});
    }
  return true;
}

double& netOf(PrintRun2& run, const PrintRun2::AfaRow& r) { return run.aAfaNetto[r.idx - 1]; }
double& vatOf(PrintRun2& run, const PrintRun2::AfaRow& r) { return run.aAfaErt[r.idx - 1]; }

// Line-VAT modes 0 and 1: what the advances paid, then what is left to pay, in one column.
void advanceColumn(PrintRun2& run, const std::vector<AdvanceRow>& rows, double eNetto, std::string& words) {
  say(row() + 2, run.nOsszCimPos, "Előszámlával fizetve net.:");
  sayAmountBold(row(), run.nOsszPos, pic(-eNetto));
  for (const AdvanceRow& a : rows) {
    say(row() + 1, run.nOsszCimPos, "Ált. forgalmi adó (" + percent(a.rate) + " %) :");
    sayAmount(row(), run.nOsszPos, pic(-a.vat));
  }
  say(row() + 1, run.nOsszCimPos, "Előszámlával fizetve bru.:");
  sayAmountBold(row(), run.nOsszPos, pic(-run.nElolegOssz));
  if (run.lGrafic) {
    RVONAL(Value(1), 41, row() + 1, Value::number(kPos() + run.nOsszCimPos));
    R_SAY(row() + 1, 0, Value(""));
  } else {
    say(row() + 1, run.nOsszCimPos, rt::replicate("─", 42));
  }
  // The net left: a forint document carries its net total, a foreign one its gross and VAT.
  const double net = run.lForint ? run.nNetto : rt::money::sub(run.Ossz, run.nAfaOssz);
  say(row() + 2, run.nOsszCimPos, "Fizetendő netto          :");
  sayAmountBold(row(), run.nOsszPos, pic(rt::money::sub(net, eNetto)));

  run.nNetto = 0;
  run.nAfaOssz = 0;
  if (run.aAfa.size() >= 2) {
    for (const auto& r : run.aAfa) {
      const double n = netOf(run, r), v = vatOf(run, r);
      say(row() + 1, run.nOsszCimPos, percent(r.rate) + " % adóalap :");
      sayAmount(row(), run.nOsszPos - 14, pic(n));
      run.nNetto = rt::money::add(run.nNetto, n);
      if (rt::money::compare(std::abs(v), 0.01) >= 0) {
        say(row() + 1, run.nOsszCimPos, "ÁFA     " + percent(r.rate) + " % :");
        sayAmount(row(), run.nOsszPos, pic(v));
        run.nAfaOssz = rt::money::add(run.nAfaOssz, v);
      }
    }
  } else if (!run.aAfa.empty()) {
    const auto& r = run.aAfa.front();
    say(row() + 1, run.nOsszCimPos, "Ált. forgalmi adó (" + percent(r.rate) + " %) :");
    sayAmount(row(), run.nOsszPos, pic(vatOf(run, r)));
    run.nNetto = netOf(run, r);
    run.nAfaOssz = vatOf(run, r);
  }
  run.nElolegOssz = rt::money::sub(run.Ossz, rt::money::add(run.nNetto, run.nAfaOssz));
  const double payable = rt::money::sub(run.Ossz, run.nElolegOssz);
  say(row() + 1, run.nOsszCimPos, "Fizetendő brutto         :");
  sayAmountBold(row(), run.nOsszPos, pic(payable));
  words = inWords(run, payable);
}

// Line-VAT modes 2 and 3: net, VAT and gross of what the advances paid and of what is left.
void advanceTable(PrintRun2& run, const std::vector<AdvanceRow>& rows, double eNetto, std::string& words) {
  selectHeader(run);
  const std::string reference(rt::alltrim(rt::substr(util::callIfExists("ELOSZSZAM").stringOr(""), 3)));
  selectHeader(run);
  say(row() + 2, run.nOsszCimPos, "Előszámlával fizetve (" + reference + " sz.)");
  double eloAfa = 0;
  for (const AdvanceRow& a : rows) {
    say(row() + 1, run.nOsszCimPos, percent(a.rate) + " % ÁFA :");
    threeAmounts(run, a.net, a.vat, rt::money::add(a.net, a.vat));
    eloAfa = rt::money::add(eloAfa, a.vat);
  }
  say(row() + 1, run.nOsszCimPos, "Összesen :");
  threeAmounts(run, eNetto, eloAfa, rt::money::add(eNetto, eloAfa));
  sayBold(row() + 2, run.nOsszCimPos, "Fizetendő");
  if (!run.aAfa.empty()) {
    run.nNetto = 0;
    run.nAfaOssz = 0;
    for (const auto& r : run.aAfa) {
      const double n = netOf(run, r), v = vatOf(run, r);
      // The label the breakdown gave the code.
      say(row() + 1, run.nOsszCimPos, rateCaption(r.code, run.lKerekFt, run.nNyelvPos));
      threeAmounts(run, n, v, rt::money::add(v, n));
      run.nNetto = rt::money::add(run.nNetto, n);
      run.nAfaOssz = rt::money::add(run.nAfaOssz, v);
    }
  }
  boldOn();
  say(row() + 1, run.nOsszCimPos, "Összesen :");
  threeAmounts(run, run.nNetto, run.nAfaOssz, rt::money::add(run.nNetto, run.nAfaOssz));
  boldOff();
  run.nElolegOssz = rt::money::sub(run.Ossz, rt::money::add(run.nNetto, run.nAfaOssz));
  words = inWords(run, rt::money::sub(run.Ossz, run.nElolegOssz));
}

void advances(PrintRun2& run, std::string& words) {
  std::vector<AdvanceRow> rows;
  if (!splitOverCodes(run, rows)) return;
  selectHeader(run);
  double eNetto = 0;
  for (const AdvanceRow& a : rows) eNetto = rt::money::add(eNetto, a.net);
  if (run.nTetelAfa < 2) advanceColumn(run, rows, eNetto, words);
  else advanceTable(run, rows, eNetto, words);
}

// A bold label with an amount in the last column of the table form.
void boldFinal(const PrintRun2& run, double r, double col, const std::string& label, double amount) {
  boldOn();
  say(r, col, label);
  sayAmount(row(), run.nOsszPos + 19, fitted(amount, 11), 11);
  boldOff();
}

// An invoice in line-VAT mode 2: its final amount (in forints too), the cash payment rounded.
void finalAmounts(const PrintRun2& run) {
  const double payable = rt::money::sub(run.Ossz, run.nElolegOssz);
  std::string caption = "A számla végösszege :";
  if (run.nNyelvPos != 1) {
    caption = IDSTR(9, run.nNyelvPos);
    if (const std::string c = currency(run); !c.empty()) caption = rt::strtran(caption, ":", c + " :");
  }
  boldFinal(run, row() + gap(run), run.nOsszCimPos, caption, payable);
  if (run.nDevSzorzo != 0 && run.nAfaOssz != 0)
    boldFinal(run, row() + gap(run), run.nOsszCimPos, "A számla végösszege Ft-ban :", run.nFtOssz);
  if (double rounded = 0; cashRounded(run, payable, rounded)) {
    const double shift = currency(run).empty() ? 0 : 3;
    say(row() + gap(run), run.nOsszCimPos - shift, "Fizetendő :");
    sayAmount(row(), run.nOsszPos + 17, fitted(rounded, 13), 13);
  }
  if (variantOn("SUTU"))
    boldFinal(run, row() + gap(run), run.nOsszCimPos, "A számla végösszege (HUF):", rt::roundHalfAway(rt::money::times(payable, run.nDevSzorzo), 9));
}

void sayWords(const std::string& words) {
  R_SAY(row() + 2, kPos() + 3, Value("azaz "));
  ARSZOVEG(words);
}

void printAmounts(PrintRun2& run) {
  if (run.nTetelAfa < 2) grandTotalColumn(run);
  else totalsRow(run);
  std::string words = inWords(run, run.Ossz);
  if (run.nElolegOssz > 0) advances(run, words);
  selectHeader(run);
  if (run.lSzamla) {
    if (run.nTetelAfa == 2) finalAmounts(run);
    if (!run.lBidomozi && run.nNyelvPos == 1) sayWords(words);
  }
  selectHeader(run);
  if (!run.lForint && !run.lBidomozi && run.nNyelvPos == 1)
    printForeignRate(run.nDevSzorzo, currency(run), std::abs(run.nFtOssz));
}

}  // namespace

void printPayable2(PrintRun2& run) {
  selectHeader(run);
  // This installation never deducts advance invoices in this layout.
  if (variantOn("LFEMIR")) run.nElolegOssz = 0;
  if (run.lArak) printAmounts(run);
  selectHeader(run);

  PrintedTotals t;
  t.total = run.Ossz;
  t.forint = run.lForint;
  t.forintTotal = run.lForint ? run.Ossz : run.nFtOssz;
  t.rate = run.lForint ? 0 : run.nDevSzorzo;
  t.advance = run.nElolegOssz;
  t.credit = run.lHelyesbito && run.Ossz < 0;
  t.lines = run.nTetel > 0;
  run.nFizetendo = writeBackTotals(run.nFejArea, t);
  selectHeader(run);
}

VAB_REGISTER(sales_invoice_print2_payable) {
  rt::registerFunction(kPayable2Stage, [](rt::Args a) {
    if (PrintRun2* run = printRun2Of(a[1])) printPayable2(*run);
    return Value();
  }, 1, 1);
}

}  // namespace vab::sales
