#include "sales/orders/order_texts.h"

#include <string>

#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "util/byname.h"

namespace vab::sales::orders {

using rt::Value;

namespace {

// 1 Hungarian, 2 German, 3 English.
int language() {
  const int n = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  return n == 2 || n == 3 ? n : 1;
}

std::string pick(const char* hu, const char* de, const char* en) {
  switch (language()) {
    case 2: return de;
    case 3: return en;
    default: return hu;
  }
}

}  // namespace

std::string R_WMG(const Value& codeArg) {
  const std::string code = codeArg.stringOr("");
  if (code.size() != 1) return {};
  switch (code[0]) {
    case '1': return pick("Rendelés adat ", "Bestellungsdaten ", "Order data ");
    case '8': return pick("Ajánlat adat ", "Angebotsdaten ", "Offer data ");
    case '2': return pick("Megjegyzések", "Bemerkungen", "Notes");
    case '3': return pick("Nemlétező azonosító", "Falsche Kode", "Nonexistent code");
    case '4': return pick("A keresett rendelés száma:", "Gesuchte Bestellungsnr.:", "Search for order nr.: ");
    case '9': return pick("A keresett ajánlat száma:", "Gesuchte Angebotsnr:", "Search for offer nr.:");
    case '5': return pick("Rendelés leválogatás", "Bestellungsselektion", "Order selection");
    case '7': return pick(".sz.Rendelés", ".Bestellung", ". order");
    case '0': return pick(".sz.Ajánlat", ". Angebot", ". offer");
    default: return {};
  }
}

Value TO_STR(const Value& value, const Value& width) {
  if (!value.isNumeric()) return value;
  if (!width.isNumeric()) return Value(rt::strDefault(value.asNumeric()));
  return Value(rt::str(value.asNumber(), static_cast<int>(width.asNumber()), 0));
}

bool ME1ELL(const Value& value) { return value.isNumeric() && value.asNumber() > 0; }

bool RTETSZELL(const Value& item) {
  if (item.isNumeric() && item.asNumber() >= 1 && item.asNumber() <= kMaxItemNumber) return true;
  util::callIfExists("RMESSAGEBOX",
                     {Value(), Value(), Value(pick("Egy rendelésnek legfeljebb 99 tétele lehet !",
                                                   "Eine Bestellung hat höchstens 99 Posten !",
                                                   "An order holds at most 99 items !"))});
  return false;
}

VAB_REGISTER(sales_order_texts) {
  using rt::Args;
  rt::registerFunction("R_WMG", [](Args a) { return Value(R_WMG(a[1])); }, 1, 1);
  rt::registerFunction("TO_STR", [](Args a) { return TO_STR(a[1], a[2]); }, 1, 2, true);
  rt::registerFunction("ME1ELL", [](Args a) { return Value(ME1ELL(a[1])); }, 1, 1, true);
  rt::registerFunction("RTETSZELL", [](Args a) { return Value(RTETSZELL(a[1])); }, 1, 1);
}

}  // namespace vab::sales::orders
