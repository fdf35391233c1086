// SZEGYENL: the balance letter to one partner, its whole text from "SZEGYENL.TXT" through the
// template engine; one template for every partner, no language asked, nothing written.
#include <algorithm>
#include <string>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "print/text/printer_codes.h"
#include "reports/correspondence/letter_run.h"
#include "reports/correspondence/letters.h"

namespace vab::reports::letters {

using rt::Value;

void SZEGYENL(const Value& work, const Value& rowArg, const Value& partner, Value& direct, Value& pdf, Value& dir) {
  if (!routinesThere({{"MEMKIIR", "A levélminta nyomtatása (MEMKIIR)"}, {"PARTCIM", "A partner címe (PARTCIM)"}})) return;
  table::WorkArea* wt = table::workAreas().area(static_cast<int>(work.numberOr(0)));
  if (!wt) return;
  CallerState caller(work, rowArg);
  rt::PrivateScope scope;
  scope.declare("cPartner");
  scope.declare("cPartCim");
  declareJobVariables(scope, "SZEGYENP.TXT");
  const double L = numberVar("K_POS", 5);
  table::workAreas().select(caller.workArea());
  if (rowArg.isNumeric() && rowArg.asNumber() > 0) wt->goTo(static_cast<uint32_t>(rowArg.asNumber()));
  rt::assignVar("cPartner", Value(partnerName(partner)));
  rt::assignVar("cPartCim", Value(partnerAddress(partner)));

  LetterJob job(scope);
  if (!job.open(direct, pdf)) return;
  PRINTCODES(PR_V(2));
  table::workAreas().select(caller.workArea());
  if (!templateFound("SZEGYENL.TXT").empty()) {
    say(std::max(0.0, numberVar("K_ROW") - 1), numberVar("K_POS", 5), Value(""));
    printTemplate("SZEGYENL.TXT", false, L);
  }
  caller.dateFormatBack();
  job.closeLastPage(L);
  // No eject after the letter: the next job ejects the page before it starts.
  if (!job.graphic()) PRINTCODES(PR_V(1));
  job.finish(letterPdfName("K_", partner, partnerShortName(partner)), false, direct, dir);
}

VAB_REGISTER(reports_balance_letter) {
  registerPartnerLetter("SZEGYENL", &SZEGYENL);
}

}  // namespace vab::reports::letters
