#include "sales/invoice_print/totals.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "master/prices/decimals.h"
#include "master/prices/spread.h"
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
#include "sales/helpers/amount_width.h"
#include "sales/helpers/document_small.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/invoice_print/total_lines.h"
#include "sales/variants/captions.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

using namespace totline;

void rule(double length, double r, double col) { RVONAL(Value(1), length, r, Value::number(col)); }

double afterDiscount(const PrintJob& job, double x) { return totline::discounted(x, job.nSzfEng); }

bool codeEmpty(const std::string& code) { return rt::alltrim(code).empty(); }

// Forint, single column.
void variantA(PrintJob& job) {
  say(row() + 2, job.nCimPos, "Számla összege ÁFA nélkül:");
  sayAmountBold(row(), job.nErtPos, pic(job.Ossz));
  if (job.lSzfEng) {
    job.Ossz = afterDiscount(job, job.Ossz);
    say(row() + 1, job.nCimPos - 10, discountCaption(job.nSzfEng, " :"));
    sayAmountBold(row(), job.nErtPos, pic(job.Ossz));
  }
  const double r = rt::roundHalfAway(job.Ossz, prices::N_KEREK());
  if (!rt::money::same(r, job.Ossz)) {
    say(row() + 1, job.nCimPos, "Számla összege kerekítve :");
    job.Ossz = r;
    sayAmountBold(row(), job.nErtPos, pic(job.Ossz));
  }
  job.nNetto = job.Ossz;
  if (job.aAfaKulcs.empty()) return;

  roundRates(job, 0);
  if (job.nEloleg == 0) blankRow();
  const size_t n = job.aAfaKulcs.size();
  if (n > 1) {
    sortRates(job);
    for (size_t i = 0; i < n; ++i) {
      const std::string& code = job.aAfaKulcs[i];
      say(row() + 1, job.nCimPos, VANAFA(Value(code)) ? code + " % adóalap :" : "Adómentes     :");
      sayAmount(row(), job.nErtPos - 14, pic(job.aAfaNetto[i]));
      if (rt::money::compare(std::abs(job.aAfaAdo[i]), 0.01) >= 0) {
        say(row() + 1, job.nCimPos, "ÁFA     " + rt::str(ratePercent(code), 2) + " % :");
        sayAmount(row(), job.nErtPos, pic(job.aAfaAdo[i]));
      }
      job.Ossz = rt::money::add(job.Ossz, job.aAfaAdo[i]);
    }
  } else {
    const std::string& code = job.aAfaKulcs[0];
    say(row() + 1, job.nCimPos, VANAFA(Value(code)) ? "Ált. forgalmi adó (" + code + " %) :" : "Ált. forgalmi adó mentes :");
    sayAmount(row(), job.nErtPos, pic(job.aAfaAdo[0]));
    job.Ossz = rt::money::add(job.Ossz, job.aAfaAdo[0]);
  }
}

// One row per VAT rate: its caption, net, VAT and gross, the amounts `width` wide (the columns
// follow the width); the VAT goes into the totals.
void rateRows(PrintJob& job, int width) {
  for (size_t i = 0; i < job.aAfaKulcs.size(); ++i) {
    say(row() + 1, job.nCimPos, rateCaption(job, i));
    threeColumns(row(), job.nErtPos - width, width, job.aAfaNetto[i], job.aAfaAdo[i], rt::money::add(job.aAfaNetto[i], job.aAfaAdo[i]));
    job.nAfaOssz = rt::money::add(job.nAfaOssz, job.aAfaAdo[i]);
    job.Ossz = rt::money::add(job.Ossz, job.aAfaAdo[i]);
  }
}

// Forint, three columns: net, VAT and gross of every rate.
void variantB(PrintJob& job) {
  if (job.lSzfEng) {
    say(row() + 1, job.nCimPos - 16, "Számla összege ÁFA nélkül:");
    sayAmountBold(row(), job.nErtPos - 11, fitted(job.Ossz, 11), 11);
    job.Ossz = afterDiscount(job, job.Ossz);
    say(row() + 1, job.nCimPos - 25, discountCaption(job.nSzfEng, ":"));
    sayAmountBold(row(), job.nErtPos - 11, fitted(job.Ossz, 11, "99,999,999,999.9"), 11);
  }
  const double r = rt::roundHalfAway(job.Ossz, prices::N_KEREK());
  if (!rt::money::same(r, job.Ossz)) {
    say(row() + 1, job.nCimPos - 16, rt::padr("Számla összege kerekítve", 25) + ":");
    job.Ossz = r;
    sayAmountBold(row(), job.nErtPos - 11, fitted(job.Ossz, 11), 11);
  }
  if (job.lSuru) rule(122, row() + 1.2, kPos() - 0.5);
  job.nNetto = job.Ossz;
  blankRow();
  if (job.aAfaKulcs.empty()) return;

  roundRates(job, 0);
  if (job.nEloleg == 0) blankRow();
  sortRates(job);
  rateRows(job, 11);
}

// The summary of the RIZEVAZIT installation: quantity, weight and net total, bold.
void variantC(PrintJob& job) {
  const double left = kPos();
  rule(122, row() + 0.9, left - 0.5);
  const std::string boldOn = PR_V(5);
  PRINTCODES(boldOn);
  R_SAY(row() + 1, left, Value(""));
  R_SAY(row() + 1, left, Value("Insgesamt-Összesen:"));
  if (job.nOsszMenny != 0) R_SAY(row(), left + 80, Value(SZAMLENELL(Value(pic(job.nOsszMenny)), Value(10), Value(true))));
  if (job.nOsszSuly != 0) R_SAY(row(), left + 90, Value(SZAMLENELL(Value(pic(job.nOsszSuly)), Value(10))));
  if (!job.lSzall) R_SAY(row(), left + 108, Value(SZAMLENELL(Value(DECTOROL(pic(job.Ossz))), Value(14))));
}

// Foreign currency: no rounding of the total; the rates to the currency's decimals.
void variantD(PrintJob& job) {
  const int d = prices::defaultCurrencyDecimals();
  job.nNetto = job.Ossz;
  if (job.lSzfEng) {
    say(row() + 2, job.nCimPos, "Számla összege           :");
    sayAmountBold(row(), job.nErtPos, fitted(job.Ossz, 13), 13);
    job.Ossz = afterDiscount(job, job.Ossz);
    job.nFtOssz = afterDiscount(job, job.nFtOssz);
    job.nNetto = job.Ossz;
    say(row() + 1, job.nCimPos - 10, discountCaption(job.nSzfEng, " :"));
    sayAmountBold(row(), job.nErtPos, fitted(job.Ossz, 13), 13);
  }
  if (!job.aAfaKulcs.empty()) {
    roundRates(job, d);
    if (job.nEloleg == 0) blankRow();
    if (job.aAfaKulcs.size() > 1) {
      sortRates(job);
      rateRows(job, 13);
    } else {
      job.nAfaOssz = job.aAfaAdo[0];
      job.Ossz = rt::money::add(job.Ossz, job.aAfaAdo[0]);
    }
    job.nFtOssz = rt::roundHalfAway(rt::money::times(job.Ossz, job.nDevSzorz), d);
  }
  if (job.lSuru) rule(122, row() + 1, kPos() - 0.5);
}

}  // namespace

double ratePercent(const std::string& code) { return rt::val(code).value; }

void roundRates(PrintJob& job, int d) {
  auto& net = job.aAfaNetto;
  const size_t n = std::min(job.aAfaKulcs.size(), net.size());
  if (job.aAfaAdo.size() < net.size()) job.aAfaAdo.resize(net.size(), 0);
  if (job.lSzfEng) {
    for (size_t i = 0; i < n; ++i) net[i] = rt::roundHalfAway(afterDiscount(job, net[i]), d);
  } else {
    // The rate that lost most by the rounding takes the rest; when none lost anything (a total
    // rounded to tens), the largest net takes it, so that the rates still add up to the total.
    std::vector<double> rates(net.begin(), net.begin() + static_cast<std::ptrdiff_t>(n));
    prices::roundAndSpread(rates, d, job.nNetto, prices::RestWithoutLoss::Largest);
    std::copy(rates.begin(), rates.end(), net.begin());
  }
  job.nNetto = job.Ossz;
  for (size_t i = 0; i < n; ++i) job.aAfaAdo[i] = rt::roundHalfAway(rt::money::percentOf(net[i], ratePercent(job.aAfaKulcs[i])), d);
}

void sortRates(PrintJob& job) {
  const size_t n = std::min({job.aAfaKulcs.size(), job.aAfaNetto.size(), job.aAfaAdo.size()});
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return job.aAfaKulcs[a] < job.aAfaKulcs[b]; });
  std::vector<std::string> codes;
  std::vector<double> nets, vats;
  for (size_t i : order) {
    codes.push_back(job.aAfaKulcs[i]);
    nets.push_back(job.aAfaNetto[i]);
    vats.push_back(job.aAfaAdo[i]);
  }
  std::copy(codes.begin(), codes.end(), job.aAfaKulcs.begin());
  std::copy(nets.begin(), nets.end(), job.aAfaNetto.begin());
  std::copy(vats.begin(), vats.end(), job.aAfaAdo.begin());
}

bool cashPayable(const PrintJob& job, double amount, double& payable) {
  return cashPayable(job.nFejArea, job.nDevSzorz, amount, payable);
}

bool cashPayable(int headerArea, double rate, double amount, double& payable) {
  if (rate != 0) return false;
  if (!util::logicalIfExists("KELLKEREK5", {}, false)) return false;
  table::WorkArea* h = headerArea > 0 ? table::workAreas().area(headerArea) : nullptr;
  const Value mode = h && h->fieldCount() >= 10 ? h->fieldGet(10) : Value("");
  if (!util::logicalIfExists("KELLKEREKFIZ", {mode}, false)) return false;
  if (!rt::functionExists("KEREKIT5")) return false;
  payable = rt::callFunction("KEREKIT5", {Value::number(amount)}).numberOr(amount);
  return !rt::money::same(payable, amount);
}

std::string rateCaption(const PrintJob& job, size_t i) {
  return rateCaption(i < job.aAfaKulcs.size() ? job.aAfaKulcs[i] : std::string(), job.lForint, job.nNyelvPos);
}

std::string rateCaption(const std::string& code, bool forint, int language) {
  if (forint) return codeEmpty(code) ? "Adómentes:" : code + " % ÁFA :";
  const std::string word = IDSTR(11, language);
  return codeEmpty(code) ? " 0 % " + word : code + " % " + word;
}

void SZOSSZNYOM(PrintJob& job) {
  job.Ossz = rt::money::sum(job.aAfaNetto);
  job.nCimPos = 38;
  job.nErtPos = 66;
  if (job.nTetAfa == 2) {
    job.nCimPos -= 8;
    job.nErtPos -= 8;
    if (job.lSuru) {
      job.nCimPos += 34;
      job.nErtPos += 34;
    }
  }
  job.nAfaOssz = 0;
  job.nElAfaOssz = 0;
  const bool rizev = variantOn("RIZEVAZIT");
  const bool threeColumnForm = job.nTetAfa == 2 || job.nTetAfa == 3;
  if (job.lForint) threeColumnForm ? variantB(job) : variantA(job);
  else if (rizev) variantC(job);
  else variantD(job);

  // The grand total.
  if (variantOn("LFEMIR")) job.nEloleg = 0;
  if (job.lSuru && job.lForint) rule(58, row() + 1, kPos() + 63.5);
  const int k = job.nEloleg == 0 ? 2 : 1;
  if (job.nTetAfa == 0 || job.nTetAfa == 1) {
    if (!rizev && !job.lProforma) {
      const std::string currency(rt::alltrim(SZFDEVNEM().stringOr("")));
      say(row() + k, job.nCimPos, "Számla végösszege  " + (currency.empty() ? std::string(5, ' ') : "(" + currency + ")") + " :");
      sayAmountBold(row(), job.nErtPos, pic(job.Ossz));
    }
    // The amount payable in cash, rounded to 5, is printed only: the total stays.
    if (double payable = 0; cashPayable(job, job.Ossz, payable)) {
      say(row() + k, job.nCimPos, "Fizetendő :");
      sayAmount(row(), job.nErtPos, pic(payable));
    }
  } else if (threeColumnForm && !rizev && !job.lProforma) {
    const std::string boldOn = PR_V(5);
    PRINTCODES(boldOn);
    say(row() + k, job.nCimPos, IDSTR(8, job.nNyelvPos));
    threeColumns(row(), job.nErtPos - 11, 11, rt::money::sub(job.Ossz, job.nAfaOssz), job.nAfaOssz, job.Ossz);
    const std::string boldOff = PR_V(6);
    if (!boldOff.empty()) PRINTCODES(boldOff);
  }
}

VAB_REGISTER(sales_invoice_print_totals) {
  rt::registerFunction(kTotalsStage, [](rt::Args a) {
    if (PrintJob* job = printJobOf(a[1])) SZOSSZNYOM(*job);
    return Value();
  }, 1, 1);
}

}  // namespace vab::sales
