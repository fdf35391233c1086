#include "sales/invoice_print2/totals.h"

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
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/amount_width.h"
#include "sales/helpers/export_data.h"
#include "sales/invoice_print/print_job.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/invoice_print/total_lines.h"
#include "sales/invoice_print/totals.h"
#include "sales/invoice_print2/print_run.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

using namespace totline;

double afterDiscount(const PrintRun2& run, double x) { return totline::discounted(x, run.nFejEng); }

double& net(PrintRun2& run, const PrintRun2::AfaRow& r) { return run.aAfaNetto[r.idx - 1]; }
double& vat(PrintRun2& run, const PrintRun2::AfaRow& r) { return run.aAfaErt[r.idx - 1]; }

void sortCodes(PrintRun2& run) {
  std::stable_sort(run.aAfa.begin(), run.aAfa.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
}

// The rounding of the net total to the forint decimals; the rounded line when it changed it.
template <class Print>
void roundTotal(PrintRun2& run, Print&& print) {
  const double r = rt::roundHalfAway(run.Ossz, prices::N_KEREK());
  if (rt::money::same(r, run.Ossz)) return;
  run.Ossz = r;
  if (run.lArak) print();
}

// Forint, a net row and a VAT row per code, or one VAT row for a single code.
void layoutA1(PrintRun2& run) {
  if (run.lArak) {
    if (row() > run.nSorLap - 8) printPageHeader2(run);
    say(row() + 2, run.nOsszCimPos, run.cDokNev + "összege ÁFA nélkül:");
    sayAmountBold(row(), run.nOsszPos, pic(run.Ossz));
  }
  if (run.lFejEng) {
    run.Ossz = afterDiscount(run, run.Ossz);
    if (run.lArak) {
      say(row() + 1, run.nOsszCimPos - 10, discountCaption(run.nFejEng, " :", run.cDokNev));
      sayAmountBold(row(), run.nOsszPos, pic(run.Ossz));
    }
  }
  roundTotal(run, [&] {
    say(row() + 1, run.nOsszCimPos, run.cDokNev + "összege kerekítve :");
    sayAmountBold(row(), run.nOsszPos, pic(run.Ossz));
  });
  run.nNetto = run.Ossz;
  if (run.aAfa.empty()) return;

  roundCodes2(run, 0, run.Ossz);
  if (run.nElolegOssz == 0 && run.lArak) blankRow();
  if (run.aAfa.size() > 1) {
    sortCodes(run);
    for (const auto& r : run.aAfa) {
      const std::string caption = VANAFA(Value(r.code)) ? r.code + " % adóalap :" : r.code + " adómentes :";
      if (run.lArak) {
        say(row() + 1, run.nOsszCimPos, caption);
        sayAmount(row(), run.nOsszPos - 14, pic(net(run, r)));
        if (rt::money::compare(std::abs(vat(run, r)), 0.01) >= 0) {
          say(row() + 1, run.nOsszCimPos, "ÁFA     " + rt::str(r.rate, 2) + " % :");
          sayAmount(row(), run.nOsszPos, pic(vat(run, r)));
        }
      }
      run.Ossz = rt::money::add(run.Ossz, vat(run, r));
    }
  } else {
    const auto& r = run.aAfa[0];
    const std::string caption = VANAFA(Value(r.code)) ? "Ált. forgalmi adó (" + r.code + " %) :" : "Ált. forgalmi adó mentes :";
    if (run.lArak) {
      say(row() + 1, run.nOsszCimPos, caption);
      sayAmount(row(), run.nOsszPos, pic(vat(run, r)));
    }
    run.Ossz = rt::money::add(run.Ossz, vat(run, r));
  }
}

// Forint, one row per code: net, VAT and gross.
void layoutA2(PrintRun2& run) {
  if (run.lFejEng) {
    if (run.lArak) {
      say(row() + 1, run.nOsszCimPos - 16, "Számla összege ÁFA nélkül:");
      sayAmountBold(row(), run.nOsszPos - 11, fitted(run.Ossz, 11), 11);
    }
    run.Ossz = afterDiscount(run, run.Ossz);
    if (run.lArak) {
      say(row() + 1, run.nOsszCimPos - 25, discountCaption(run.nFejEng, ":"));
      sayAmountBold(row(), run.nOsszPos - 11, fitted(run.Ossz, 11, "99,999,999,999.9"), 11);
    }
  }
  roundTotal(run, [&] {
    say(row() + 1, run.nOsszCimPos - 16, rt::padr("Számla összege kerekítve", 25) + ":");
    sayAmountBold(row(), run.nOsszPos - 11, fitted(run.Ossz, 11), 11);
  });
  run.nNetto = run.Ossz;
  blankRow();
  if (run.aAfa.empty()) return;

  roundCodes2(run, 0, run.Ossz);
  if (run.nElolegOssz == 0 && run.lArak) blankRow();
  sortCodes(run);
  for (const auto& r : run.aAfa) {
    const double n = net(run, r), v = vat(run, r);
    if (run.lArak) {
      say(row() + 1, run.nOsszCimPos, rateCaption(r.code, true, run.nNyelvPos));
      threeColumns(row(), run.nOsszPos - 11, 11, n, v, rt::money::add(n, v));
    }
    run.nAfaOssz = rt::money::add(run.nAfaOssz, v);
    run.Ossz = rt::money::add(run.Ossz, v);
  }
}

// Foreign currency: net and gross (or net, VAT and gross) per code; the export total line.
void layoutB(PrintRun2& run) {
  const int d = prices::defaultCurrencyDecimals();
  if (run.lArak && row() > (run.lGrafic ? run.nSorLap - 14 : run.nSorLap)) printPageHeader2(run);
  if (run.lFejEng) {
    say(row() + 1, run.nOsszCimPos, "Számla összege           :");
    sayAmountBold(row(), run.nOsszPos + 17, fitted(run.Ossz, 13), 13);
    run.Ossz = afterDiscount(run, run.Ossz);
    run.nFtOssz = afterDiscount(run, run.nFtOssz);
    say(row() + 1, run.nOsszCimPos - 10, discountCaption(run.nFejEng, " :"));
    sayAmountBold(row(), run.nOsszPos + 17, fitted(run.Ossz, 13), 13);
  }
  run.nNetto = run.Ossz;
  if (!run.aAfa.empty()) {
    roundCodes2(run, d, run.Ossz);
    if (run.nElolegOssz == 0 && run.lArak) blankRow();
    sortCodes(run);
    for (const auto& r : run.aAfa) {
      const double n = net(run, r), v = vat(run, r);
      if (run.lArak) {
        say(row() + 1, run.nOsszCimPos, rateCaption(r.code, false, run.nNyelvPos));
        if (run.nTetelAfa < 2) {
          // The net stands right before the gross, so the two never overlap.
          amountsInRow(row(), {{pic(n), run.nOsszPos}, {pic(rt::money::add(n, v)), run.nOsszPos + static_cast<double>(kPictureWidth)}});
        } else {
          threeColumns(row(), run.nOsszPos - 13, 13, n, v, rt::money::add(n, v));
        }
      }
      run.nAfaOssz = rt::money::add(run.nAfaOssz, v);
      run.Ossz = rt::money::add(run.Ossz, v);
    }
    run.nFtOssz = rt::roundHalfAway(rt::money::times(run.Ossz, run.nDevSzorzo), d);
  }
  if (run.nTetelAfa < 2 && run.lBidomozi && run.nNyelvPos > 1) {
    std::string total = run.nNyelvPos == 2 ? "BETRAG" : "TOTAL ";
    if (run.nKgOssz != 0) total += rt::transform(Value::number(run.nKgOssz), "9999999");
    // Bold from the word to the end of the home-currency amount.
    const std::string boldOn = PR_V(5);
    say(row() + 2, 42, boldOn + total);
    if (run.lArak) {
      const size_t width = kPictureWidth + 2 + rt::utf8Length(run.cDevNem);
      sayAmount(row(), 65, pic(run.nExpNetto) + "  " + run.cDevNem, width);
      sayAmount(row() + 1, 65, pic(rt::roundHalfAway(rt::money::times(run.nExpNetto, run.nDevSzorzo), d)) + "  HUF", kPictureWidth + 5);
    }
    const std::string boldOff = PR_V(6);
    PRINTCODES(boldOff);
    run.Ossz = run.nExpNetto;
    run.nFtOssz = run.nExpNetto * run.nDevSzorzo;
    if (run.nLap == 1) SZCSOMNYOMW(Value(run.nNyelvPos));
  }
  run.nNetto = run.Ossz;
}

}  // namespace

void roundCodes2(PrintRun2& run, int d, double total) {
  if (run.lFejEng) {
    for (auto& n : run.aAfaNetto) n = rt::roundHalfAway(afterDiscount(run, n), d);
  } else {
    // The net that lost most takes the remainder; when none lost anything, the code met first.
    prices::roundAndSpread(run.aAfaNetto, d, total, prices::RestWithoutLoss::First);
  }
  run.aAfaErt.resize(run.aAfaNetto.size());
  for (const auto& r : run.aAfa) vat(run, r) = rt::roundHalfAway(rt::money::percentOf(net(run, r), r.rate), d);
}

void printTotals2(PrintRun2& run) {
  if (run.nFejArea > 0) table::workAreas().select(run.nFejArea);
  if (run.lGrafic) PRSETEXACT(Value(true));
  if (row() > (run.lGrafic ? run.nSorLap - 6 : run.nSorLap)) printPageHeader2(run);
  run.Ossz = rt::money::sum(run.aAfaNetto);
  run.nAfaOssz = 0;
  if (run.nTetelAfa == 2) {
    run.nOsszCimPos -= 8;
    run.nOsszPos -= 8;
    if (run.lSuru) {
      run.nOsszCimPos += 25;
      run.nOsszPos += 35;
    }
  }
  if (!run.lKerekFt) layoutB(run);
  else if (run.nTetelAfa < 2) layoutA1(run);
  else layoutA2(run);
}

VAB_REGISTER(sales_invoice_print2_totals) {
  rt::registerFunction(kTotals2Stage, [](rt::Args a) {
    if (PrintRun2* run = printRun2Of(a[1])) printTotals2(*run);
    return Value();
  }, 1, 1);
}

}  // namespace vab::sales
