#include "exchange/ledger/stock_checks.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "exchange/ledger/kept_values.h"
#include "master/articles/article_values.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/value_checks.h"

namespace vab::ledger {

using rt::Value;

namespace {

using util::given;  // anything but NIL, .F., 0 and ""

// The standard message box, by name (the screens stand in for it where they run without one).
std::string box(std::vector<Value> args) { return rt::callFunction("RMESSAGEBOX", std::move(args)).stringOr(""); }

}  // namespace

bool KESZLKI() {
  const Value aGet = util::varValue("aGet");
  const Value article = aGet.isArray() && aGet.asArray()->size() >= 6 ? aGet.asArray()->at(6) : Value();
  const Value handling = lookup::KODKIF(rt::publics::get("agtor"), article, Value(18), Value(false));
  // The article form's own reading of the field: "0" and "I" keep stock, "N" or a count does not.
  if (!articles::stockHandlingOff(handling)) return false;
  box({Value(), Value(), Value("Az árunál kikapcsolt készletkezelés van beállítva !|Áruforgalom erre a termékre nem rögzíthető !")});
  return true;
}

bool ILLSZEMELYELL(const Value& code, const Value& quiet) {
  const std::string firm = FELHNEV();
  if (!firm.starts_with("LI ")) return true;
  if (util::varValue("nIllKulcs").numberOr(0) >= 9) return true;
  const Value own = util::varValue("nRogzRakt");
  if (rt::isEmpty(own)) return true;
  const bool same = own.isNumeric() && code.isNumeric() ? own.asNumber() == code.asNumber()
                                                         : rt::valuesEqual(code, own, false);
  if (same) return true;
  if (!given(quiet)) box({Value(), Value(), Value("Csak a saját raktárkódját alkalmazhatja !")});
  return false;
}

double TP_K_RAK() {
  std::lock_guard lock(kept::mutex);
  if (!kept::siteWarehouse) {
    const std::optional<std::string> text = kept::markerText(rt::resolveTaskPath("RAKTKOD.TXT"));
    kept::siteWarehouse = text ? rt::val(std::string(rt::alltrim(*text))).value : 0.0;
  }
  return *kept::siteWarehouse;
}

VAB_REGISTER(ledger_stock_checks) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("KESZLKI", [](Args) { return Value(KESZLKI()); }, 0, 0);
  registerFunction("ILLSZEMELYELL", [](Args a) { return Value(ILLSZEMELYELL(a[1], a[2])); }, 0, 2);
  registerFunction("TP_K_RAK", [](Args) { return Value::number(TP_K_RAK()); }, 0, 0, true);
}

}  // namespace vab::ledger
