#include "sales/invoice_print/payable.h"

#include <cmath>

#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/invoice_print/copy_captions.h"
#include "sales/variants/doc_helpers.h"
#include "util/byname.h"
#include "util/fieldput.h"

namespace vab::sales {

using rt::Value;

namespace {

const char* const kCredit = "Jóváírás";

bool sameAmount(const Value& stored, double x) { return rt::roundHalfAway(stored.numberOr(0) - x, 6) == 0; }

}  // namespace

void writeBackPayable(PrintJob& job) {
  auto& areas = table::workAreas();
  if (job.nFejArea > 0) areas.select(job.nFejArea);
  table::WorkArea* h = areas.currentArea();
  if (!h) return;
  const bool fields21 = h->fieldCount() >= 21;

  // What the header should hold after this print.
  const bool credit = job.lHelyes && job.Ossz < 0;
  const int d = prices::defaultCurrencyDecimals();
  const double rate = fields21 ? h->fieldGet(20).numberOr(0) : 0;
  double forintTotal = std::abs(job.Ossz);
  bool foreignValue = false;
  if (job.lForint) {
    job.nFizetendo = std::abs(rt::roundHalfAway(job.Ossz - job.nEloleg, 9));
  } else {
    const double forintGross = rt::roundHalfAway(job.Ossz * rate, d);
    forintTotal = std::abs(forintGross);
    foreignValue = fields21 && DEVIZAS(std::string(rt::alltrim(h->fieldGet(19).stringOr(""))));
    // The advance is held in the document's currency: in forints at the invoice's rate.
    job.nFizetendo = std::abs(rt::roundHalfAway(forintGross - rt::roundHalfAway(job.nEloleg * rate, d), 9));
  }
  const bool lines = job.nTetelSzam > 0;

  // A counted official copy or a reported invoice keeps its header as it was printed.
  const int pld = h->fieldPos("SZLAPLD");
  const bool fixed = (pld > 0 && h->fieldGet(pld).numberOr(0) > 0) || invoiceReported();
  if (fixed) {
    const bool differs = (credit && !rt::alltrim(h->fieldGet(7).stringOr("")).starts_with(kCredit)) ||
                         (lines && h->fieldCount() >= 12 && !sameAmount(h->fieldGet(12), forintTotal)) ||
                         (lines && foreignValue && !sameAmount(h->fieldGet(21), std::abs(job.Ossz)));
    if (differs)
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A nyomtatott végösszeg eltér a számla korábban nyomtatott "
                                                                  "összegétől; a számla fejét ez a nyomtatás nem módosítja.")});
  } else {
    if (credit) FIELDPUT_R(7, Value(kCredit));
    if (lines) {
      if (foreignValue) FIELDPUT_R(21, Value::number(std::abs(job.Ossz)));
      FIELDPUT_R(12, Value::number(forintTotal));
    }
  }
  DB_IO(rt::publics::get("szlafej"), DBIO_COMMIT);
  areas.select(job.nFejArea);
}

}  // namespace vab::sales
