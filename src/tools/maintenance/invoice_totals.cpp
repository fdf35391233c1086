// The invoices' totals and line values computed and stored again (GRSZLAJAV, resumable through
// "GRSZLJV1.TXT"). Every write is made under the record's own lock.
#include <string>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/totals.h"
#include "tools/maintenance/repair_files.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

using repair_files::exists;
using repair_files::here;
using repair_files::lineNumber;
void fileStep(const char* name) { repair_files::step(name); }

using vab::say;

}  // namespace

// GRSZLAJAV: from the invoice after the last one done, each invoice's totals and its lines'
// stored values computed and written at once; the progress file then names that invoice, so a
// run stopped half way goes on from there. Nothing is emptied first.
void GRSZLAJAV() {
  double headerStart = 1, itemDone = 0;
  if (exists("GRSZLJV1.TXT")) {
    std::string text, error;
    if (!rt::readFile(here("GRSZLJV1.TXT"), text, &error)) {
      say("A GRSZLJV1.TXT nem olvasható: " + error);
      return;
    }
    const size_t cut = text.find('\n');
    std::string first = text.substr(0, cut), second = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    for (std::string* s : {&first, &second}) std::erase(*s, '\r');
    double h = 0;
    if (!lineNumber(first, h) || !lineNumber(second, itemDone) || second.find('\n') != std::string::npos) {
      say("A GRSZLJV1.TXT tartalma hibás (két sorszám kell), a javítás nem indult: \"" + text + "\"");
      return;
    }
    if (h > 0) headerStart = h + 1;
  }
  const Value szlafej = util::varValue("szlafej"), szlatet = util::varValue("szlatet");
  if (!TableDesc::isDescriptor(szlafej) || !TableDesc::isDescriptor(szlatet)) return;
  auto& areas = table::workAreas();
  if (!DBSELECT(szlatet, Value(false), Value(1))) return;
  const double itemLast = areas.currentArea()->lastRec();
  if (!DBSELECT(szlafej, Value(false), Value(1))) return;
  const int heads = areas.current();
  table::WorkArea* h = areas.currentArea();
  const uint32_t last = h->lastRec();
  auto progress = [&](double header) {
    fileStep("GRSZLJV1.TXT");
    std::string error;
    if (rt::writeFileAtomic(here("GRSZLJV1.TXT"), rt::str(header, 10, 0) + "\r\n" + rt::str(itemLast, 10, 0), &error)) return true;
    say("A GRSZLJV1.TXT nem írható: " + error);
    return false;
  };
  callIfExists("MOZIZ", {Value("E"), Value("Számlák összegeinek és tételértékeinek újraszámolása")});
  int done = 0;
  bool ok = true;
  for (uint32_t r = static_cast<uint32_t>(headerStart); ok && r <= last; ++r) {
    areas.select(heads);
    h->goTo(r);
    const Value number = h->fieldGet(1);
    if (!rt::isEmpty(number)) sales::SZLAOSSZ(sales::TotalsCall{number, false, Value(), true, true});
    ok = progress(r);
    callIfExists("MOZIZ", {Value(++done)});
  }
  callIfExists("MOZIZ", {Value("U")});
  if (ok && headerStart > last) ok = progress(last);
  areas.closeAll();
  if (ok) say(std::to_string(done) + " számla összegei és tételértékei újraszámolva.");
}

VAB_REGISTER(tools_invoice_totals) {
  rt::registerEntryPoint("GRSZLAJAV", [](Args) { return GRSZLAJAV(), Value(); }, 0, 0);
}

}  // namespace vab::tools
