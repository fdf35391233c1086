// The cash voucher switches (marker files, the user firm and program code, the installation's
// own forwarding function) and the small print helpers: the titles of the voucher kinds and the
// month lengths.
#include <mutex>
#include <optional>
#include <string>

#include "app/start/program.h"
#include "db/access/access.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::finance::cash {

using rt::Value;

namespace {

std::mutex gMu;
std::optional<bool> gF6;
std::optional<bool> gPrint;

// The runtime's own file test on the plain name (the task's current directory), without the
// data path list.
bool plainFile(const char* name) {
  return rt::callFunction("FILE", {Value(std::string(name))}).logicalOr(false);
}

}  // namespace

bool F6PBKAPCSOL() {
  std::lock_guard lk(gMu);
  if (!gF6) gF6 = FILEPATH("PBF6NSET.TXT").empty();
  return *gF6;
}

bool TESZT() { return !VANFILE("PBIZPROB.TXT"); }

bool KESKENYPP() { return plainFile("KESKENYP.TXT"); }

bool PBNYOM() {
  {
    std::lock_guard lk(gMu);
    if (gPrint) return *gPrint;
  }
  bool l = true;
  const std::string dir = rt::upper(rt::taskDataDir());
  if (dir.find("CEG") != std::string::npos) {
    const Value firm = rt::callFunction("H_UPPER", {Value(FELHNEV())});
    if (!firm.stringOr("").starts_with("ZÜDAZ")) l = false;
  }
  if (!l && plainFile("PBNYOM.TXT")) l = true;
  std::lock_guard lk(gMu);
  if (!gPrint) gPrint = l;
  return *gPrint;
}

bool LRULAMUZ() {
  if (!rt::functionExists("RulaMuz")) return false;
  return rt::callFunction("RulaMuz", std::vector<Value>{}).logicalOr(false);
}

bool PLVOGAP() {
  if (!PROGNEV().starts_with("P")) return false;
  if (firmBegins("VOGAP")) return true;
  if (table::WorkArea* w = table::workAreas().currentArea()) return w->fieldPos("PTFELADSZ") > 0;
  return false;
}

std::string PBFEJLEC(int language, const std::string& kind) {
  const bool expense = kind == "K";
  switch (language) {
    case 1: return std::string(expense ? "Kiadási " : "Bevételi ") + "pénztárbizonylat ";
    case 2: return std::string(expense ? "Ausgabe" : "Einnahme") + "kassenschein ";
    case 3: return expense ? "Cash expense " : "Cash receipt ";
    default: return "";
  }
}

Value HOVEG() {
  std::vector<Value> m;
  for (int d : {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}) m.emplace_back(Value(d));
  return Value::array(std::move(m));
}

namespace switches_detail {
void resetCachedSwitches() {
  std::lock_guard lk(gMu);
  gF6.reset();
  gPrint.reset();
}
}  // namespace switches_detail

VAB_REGISTER(cash_switches) {
  rt::registerFunction("F6PBKAPCSOL", [](rt::Args) { return Value(F6PBKAPCSOL()); }, 0, 0);
  rt::registerFunction("TESZT", [](rt::Args) { return Value(TESZT()); }, 0, 0);
  rt::registerFunction("KESKENYPP", [](rt::Args) { return Value(KESKENYPP()); }, 0, 0);
  rt::registerFunction("PBNYOM", [](rt::Args) { return Value(PBNYOM()); }, 0, 0);
  rt::registerFunction("LRULAMUZ", [](rt::Args) { return Value(LRULAMUZ()); }, 0, 0);
  rt::registerFunction("PLVOGAP", [](rt::Args) { return Value(PLVOGAP()); }, 0, 0);
  rt::registerFunction(
      "PBFEJLEC", [](rt::Args a) { return Value(PBFEJLEC(static_cast<int>(a[1].numberOr(0)), a[2].stringOr(""))); }, 2, 2,
      true);
  rt::registerFunction("HOVEG", [](rt::Args) { return HOVEG(); }, 0, 0, true);
}

}  // namespace vab::finance::cash
