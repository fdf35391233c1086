#include "stock/movements/movement_rules.h"

#include <atomic>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/movements/movement_posting.h"
#include "stock/movements/movement_state.h"
#include "stock/movements/stock_check.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

std::atomic<double> materialWarehouse{0};

Value articleField(const Value& article, int field) {
  return lookup::KODKIF(rt::publics::get("agtor"), article, Value(field), Value(false));
}

}  // namespace

namespace movement_rules_detail {
void resetForTests() { materialWarehouse.store(0); }
}  // namespace movement_rules_detail

std::string movementDirection(const Value& code) {
  const int here = table::workAreas().current();
  const Value d = lookup::KODKIF(rt::publics::get("mozgas"), code, Value(3), Value(false));
  table::workAreas().select(here);
  return std::string(rt::alltrim(d.stringOr("")));
}
// An empty direction (an unknown code) neither issues nor receives.
bool directionIssues(const std::string& d) { return d == "-" || d == "˝"; }
bool directionReceives(const std::string& d) { return d == "+" || d == "˝"; }

bool KIVETELL(const Value& onlyFlags) {
  const std::string dir = movementDirection(getAt(2));
  const bool out = directionIssues(dir), in = directionReceives(dir);
  setVar("lKiMozg", Value(out));
  setVar("lBeMozg", Value(in));
  if (onlyFlags.isNil()) {
    if (!out && !rt::isEmpty(getAt(3))) showAt(3, Value(0));
    if (!in && !rt::isEmpty(getAt(4))) showAt(4, Value(0));
  }
  return true;
}

bool FARIR(const Value& nRegiCikk, const Value& nJel, const Value& aElszAr) {
  const int mode = static_cast<int>(nJel.numberOr(0));
  const Value article = getAt(6);
  const bool changedArticle = rt::rtrim(article.stringOr("")) != rt::rtrim(nRegiCikk.stringOr(""));
  if (!(mode == 1 || (mode == 2 && changedArticle))) return true;
  if (!rt::isEmpty(getAt(8)) && form::NLASTKEY().numberOr(0) == 3) return true;
  double price = ATLAR(Value(0), article);
  if (util::logicalIfExists("SUTU_UJAR", {}, false)) {
    const Value warehouse = rt::isEmpty(getAt(3)) ? getAt(4) : getAt(3);
    price = util::callIfExists("SUTUELSZAR", {warehouse, article, aElszAr}).numberOr(0);
  }
  if (price > 0 && !VANFILE("FNINCSAR.TXT")) {
    showAt(8, Value::number(price, 2));
    FERTEKIR();
  }
  return true;
}

bool FERTEKIR(const Value& onlyCompute) {
  const size_t valueSlot = getSize();
  if (valueSlot == 0) return true;
  if (onlyCompute.logicalOr(false)) {
    setAt(valueSlot, Value::number(rt::money::times(getAt(8).numberOr(0), getAt(7).numberOr(0)), 2));
    return true;
  }
  if (!rt::publics::get("lEgzaktAr").logicalOr(false) && rt::isEmpty(getAt(8)))
    showAt(8, Value::number(articleField(getAt(6), 13).numberOr(0), 2));
  if (getAt(8).numberOr(0) > 0) showAt(valueSlot, Value::number(rt::money::times(getAt(8).numberOr(0), getAt(7).numberOr(0)), 2));
  return true;
}

bool SETTPH(Value& nTelep) {
  if (!rt::isEmpty(getAt(3))) nTelep = getAt(3);
  return true;
}

bool VOSEKESZLK(const Value& article) {
  const std::string kind = articleField(article, 8).stringOr("");
  for (const char* p : {"HAZAI ", "IMPORT", "ITV ", "VÁSÁRO"})
    if (kind.starts_with(p)) return true;
  return false;
}

void TERMSZAMSAV(const Value& aTermSzam, const Value& field) {
  if (!aTermSzam.isArray() || aTermSzam.asArray()->size() == 0) return;
  Value save;
  std::string text;
  if (DBSET(rt::publics::get("beszall"), save, Value(1))) {
    table::WorkArea* wa = table::workAreas().currentArea();
    const auto st = wa->structure();
    const auto fieldText = [&](int n) {
      if (n > wa->fieldCount()) return std::string();
      const auto& f = st[static_cast<size_t>(n - 1)];
      const Value v = wa->fieldGet(n);
      return v.isNumeric() ? rt::str(v.asNumber(), f.len, f.dec) : rt::padr(v.stringOr(""), static_cast<size_t>(f.len));
    };
    const auto& items = aTermSzam.asArray()->items;
    for (size_t i = 0; i < items.size(); ++i) {
      const Value& lot = items[i];
      const Value qty = lot.isArray() && lot.asArray()->size() >= 1 ? lot.asArray()->at(1) : Value();
      const Value key = lot.isArray() && lot.asArray()->size() >= 3 ? lot.asArray()->at(3) : Value();
      wa->seek(key, false);
      text += fieldText(2) + "," + fieldText(6) + "," + fieldText(7) + "," + rt::str(qty.numberOr(0), 10, 2);
      if (i + 1 < items.size()) text += "\r\n";
    }
  }
  DBREST(save);
  FIELDPUT_R(static_cast<int>(field.numberOr(0)), Value(text));
}

bool JOTERMSZAM(const Value& entry) {
  const std::string s = entry.stringOr("");
  const auto first = s.find(','), last = s.rfind(',');
  return first != std::string::npos && first == last;
}

double ANYAGRAK() {
  double kept = materialWarehouse.load();
  if (kept > 0) return kept;
  kept = 2;
  const double v = markerNumber("ALAPARAK.TXT");
  if (v > 0) kept = v;
  materialWarehouse.store(kept);
  return kept;
}

std::string MOZGKOD() {
  table::WorkArea* wa = table::workAreas().currentArea();
  return wa && wa->fieldCount() >= 2 ? movementDirection(wa->fieldGet(2)) : std::string();
}

std::string FO_WMG(const Value& code) {
  static const struct {
    const char* code;
    Tri text;
  } texts[] = {
      {"1", {"Forgalom adat ", "Umsatzsdaten ", "Turnover data "}},
      {"2", {"Telephelyszám:", "Sitzkode : ", "Site code : "}},
      {"3", {"Nincs ilyen bizonylat", "Kein solcher Beleg", "No such voucher"}},
      {"4", {"A keresett bizonylat :", "Belegnummer :", "Vouchernumber :"}},
      {"5", {"Egyéb árumozgás leválogatás", "Sonstige Warenumsatz selektieren", "Other goods traffic selection"}},
      {"6", {"Beépüléses mozgás nem módosítható", "Einschmelzende Posten sind unveränderbar", "Melting in items are unchangeable"}},
      {"7", {"Beépüléses mozgás! |Az ellentétes mozgás adatok manuálisan törlendők !", "Einschmelzende Posten! |Manuelles löschen erforderlich !",
             "Melting in items! Manual deletion required !"}}};
  const std::string c = code.stringOr("");
  for (const auto& t : texts)
    if (c == t.code) return byLanguage(t.text);
  return {};
}

bool FORGRAKTELL() {
  const Value site = getAt(10);
  bool ok = true;
  if (!rt::isEmpty(getAt(3)) && getAt(3).numberOr(0) == site.numberOr(-1)) ok = false;
  if (!rt::isEmpty(getAt(4)) && getAt(4).numberOr(0) == site.numberOr(-1)) ok = false;
  return ok;
}

bool FPARTELL() {
  const Value typed = entry::GETVAR();
  if (rt::isEmpty(typed) && (!rt::isEmpty(getAt(10)) || form::NLASTKEY().numberOr(0) == 5)) return true;
  const Value partner = rt::publics::get("partner");
  const Value picker = block(
      [partner] {
        const Value win = Value::array({Value(2), Value(1), Value(22), Value(78), Value(""), Value(true), Value(1), Value(1)});
        return rt::callFunction("KODEDIT", {partner, Value(2), Value(false), win,
                                            Value::array({Value(1), Value(2), Value(3), Value(4)})});
      },
      "{||KODEDIT(partner,2,.F.,{2,1,22,78,'',.T.,1,1},{1,2,3,4})}");
  return rt::callFunction("KODELL", {partner, picker, Value(false), Value(true)}).logicalOr(false);
}

VAB_REGISTER(stock_movement_rules) {
  rt::registerFunction("KIVETELL", [](Args a) { return Value(KIVETELL(a[1])); }, 0, 1);
  rt::registerFunction("FARIR", [](Args a) { return Value(FARIR(a[1], a[2], a[3])); }, 0, 3);
  rt::registerFunction("FERTEKIR", [](Args a) { return Value(FERTEKIR(a[1])); }, 0, 1);
  rt::registerFunction("SETTPH", [](Args a) {
    if (a.count() < 1) return Value(true);
    return Value(SETTPH(a.ref(1)));
  }, 0, 1);
  rt::registerFunction("VOSEKESZLK", [](Args a) { return Value(VOSEKESZLK(a[1])); }, 0, 1);
  rt::registerFunction("TERMSZAMSAV", [](Args a) { TERMSZAMSAV(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("JOTERMSZAM", [](Args a) { return Value(JOTERMSZAM(a[1])); }, 0, 1, true);
  rt::registerFunction("ANYAGRAK", [](Args) { return Value::number(ANYAGRAK()); }, 0, 0);
  rt::registerFunction("MOZGKOD", [](Args) { return Value(MOZGKOD()); }, 0, 0);
  rt::registerFunction("FO_WMG", [](Args a) { return Value(FO_WMG(a[1])); }, 0, 1, true);
  rt::registerFunction("FORGRAKTELL", [](Args) { return Value(FORGRAKTELL()); }, 0, 0);
  rt::registerFunction("FPARTELL", [](Args) { return Value(FPARTELL()); }, 0, 0);
}

}  // namespace vab::stock
