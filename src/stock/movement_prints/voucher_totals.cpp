// The totals of a movement voucher: cartons, weight, the net value, the gross value with each
// VAT rate's tax worked out again from that rate's net sum, the gross value in words, and the
// closing text common to every voucher.
#include <algorithm>
#include <string>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "stock/movement_prints/voucher_run.h"
#include "util/byname.h"
#include "util/words.h"

namespace vab::stock {

using rt::Value;

namespace {

double kPos() { return util::varValue("K_POS").numberOr(0); }
double curRow() { return R_P_ROW().numberOr(0); }
void code(int n) { PRINTCODES(PR_V(n)); }
// Money sums kept to the cent: no binary residue builds up over many lines.
double cents(double v) { return rt::roundHalfAway(v, 2); }

void boldAmount(double row, double amount) {
  code(5);
  R_SAY(row, kPos() + 67, Value(rt::transform(Value::number(amount, 2), "9999999999.99")));
  code(6);
}

}  // namespace

void voucherTotals(VoucherRun& run) {
  if (!run.lBrutto)
    for (double net : run.aAfaNetto) run.Ossz = cents(run.Ossz + net);
  if (curRow() > run.nSorLap) voucherPageHeader(run);
  if (run.nKartonOssz != 0)
    R_SAY(curRow() + 1, kPos(), Value("Összes karton :" + rt::str(run.nKartonOssz, 9, 1)));
  if (run.nTomegOssz > 0)
    R_SAY(curRow() + 1, kPos(), Value("Össz.tömeg :" + rt::str(run.nTomegOssz, 9, 1) + " kg"));
  if (!(run.Ossz > 0 && !run.lKeverek && run.lAr)) return;

  if (!run.lBrutto) {
    const double r = curRow() + 2;
    R_SAY(r, kPos() + 50, Value("Netto érték  :"));
    boldAmount(r, run.Ossz);
  }
  // Each rate's tax from its own net sum, rounded to whole units, added in ascending rate order.
  if (!run.aAfa.empty()) {
    for (const VoucherRun::AfaGroup& g : run.aAfa) {
      const size_t i = static_cast<size_t>(g.slot - 1);
      if (i < run.aAfaNetto.size() && i < run.aAfaErt.size())
        run.aAfaErt[i] = rt::roundHalfAway(rt::money::percentOf(run.aAfaNetto[i], g.rate), 0);
    }
    std::stable_sort(run.aAfa.begin(), run.aAfa.end(),
                     [](const VoucherRun::AfaGroup& a, const VoucherRun::AfaGroup& b) { return a.rate < b.rate; });
    for (const VoucherRun::AfaGroup& g : run.aAfa) {
      const size_t i = static_cast<size_t>(g.slot - 1);
      if (i < run.aAfaErt.size()) run.Ossz = cents(run.Ossz + run.aAfaErt[i]);
    }
  }
  const double r = curRow() + 1;
  R_SAY(r, kPos() + 50, Value("Brutto érték :"));
  boldAmount(r, run.Ossz);

  R_SAY(curRow() + 2, kPos() + 3, Value("Azaz "));
  util::callOrSay("ARSZOVEG", {Value(BETUVEL(run.Ossz))}, "Összeg betűvel");
}

void voucherClosingText(VoucherRun& /*run*/) {
  const std::string path = FILEPATH("FZARSZOV.TXT");
  if (path.empty()) return;
  std::string body;
  rt::readFile(rt::resolveTaskPath(path), body);
  const size_t count = rt::mlCount(body);
  for (size_t i = 1; i <= count; ++i) R_SAY(curRow() + 1, kPos(), Value(std::string(rt::rtrim(rt::memoLine(body, 79, i)))));
}

}  // namespace vab::stock
