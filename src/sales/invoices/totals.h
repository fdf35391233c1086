// The totals of an outgoing invoice or delivery note, from its lines: net and VAT per VAT code,
// the document's net and gross, in the currency and in forints, with the header discount and the
// forint rounding; the header's stored net and packed VAT breakdowns are kept up to date.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/seam.h"
#include "platform/rt/value.h"

namespace vab::sales {

// One call of SZLAOSSZ, by its parameters.
struct TotalsCall {
  rt::Value number;      // 1: the document number
  bool net = false;      // 2: the net (of a code) instead of the gross (or the code's VAT)
  rt::Value vatCode;     // 3: empty: the document; a text: that VAT code; a logical: sum of nets
  bool force = false;    // 4: read the lines again, past the stored net and the cache
  bool rewrite = false;  // 5: the lines' stored net and VAT may be rewritten
  rt::Value* currency = nullptr;  // 6: receives the amount in the document currency
  double rate = 0;       // 7: replaces the header's exchange rate when both are non-zero
  // The split of an advance payment over VAT codes: amounts stay in the document currency.
  bool inCurrency = false;
};

double SZLAOSSZ(const TotalsCall& call);
// What the document editors total a document with: SZLAOSSZ, or a stand-in.
rt::Seam<double(const TotalsCall&)>& documentTotals();

// The work area of the described table in this task, opened (shared, order 1, made current)
// when no area holds its alias. With `select` non-empty the area is made current and `recno`
// receives its record.
int DBNYIT_1(const rt::Value& descriptor, const rt::Value& select = {}, rt::Value* recno = nullptr);

// The per-document figures as the last call of this task left them.
struct TotalsCache {
  std::string number;
  std::vector<std::string> codes;
  std::vector<double> nets, vats;
  double total = 0;  // Ossz
  double rate = 0;
};

namespace totals_detail {
TotalsCache cacheOfThisTask();
// Forgets every task's cache (tests).
void forgetCaches();
// How many tasks hold a cache now.
size_t cachedTasks();
}  // namespace totals_detail

}  // namespace vab::sales
