// Names of document kinds, the document of a list line opened for viewing, and the message of a
// line without detail.
#include "finance/debtors/doc_kinds.h"

#include <string>
#include <string_view>

#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::debtors {

using rt::Value;

namespace {

// The comparison of texts with exact comparison off: the value begins with the literal.
bool kindIs(const std::string& kind, std::string_view literal) { return kind.starts_with(literal); }

std::string kindText(const Value& kind) { return kind.isString() ? kind.asString() : std::string(); }

// The number as the list holds it (text), read as a number the way VAL reads it.
Value numeric(const Value& number) {
  if (number.isNumeric()) return number;
  return Value::number(rt::val(number.stringOr("")).value);
}

Value numberText(const Value& number) {
  if (number.isString()) return number;
  return Value(DATATOSTR(number));
}

}  // namespace

std::string BIZNEV(const Value& kind) {
  const std::string k = kindText(kind);
  struct Name {
    const char* code;
    const char *hu, *de, *en;
  };
  static const Name names[] = {
      {"F-", "Beszállító", "Lieferant", "Supplier"},      {"F+", "Visszáru", "Rückware", "Items returned"},
      {"S+", "Ért.számla", "Rechnung", "Invoice"},        {"S-", "É.jóváírás", "Gutschrift", "Credit note"},
      {"T+", "Szállító", "Lieferschein", "Waybill"},      {"T-", "S.visszáru", "Eigene Rückware", "Own returned items"},
  };
  for (const Name& n : names)
    if (kindIs(k, n.code)) return txt(n.hu, n.de, n.en);
  if (kindIs(k, "OS")) return util::varValue("cOsszesen").stringOr(txt("Összesen", "Insgesamt", "Total"));
  return std::string(12, ' ');
}

void VBIZDISP(const Value& number, const Value& kind) {
  CurrentAreaBack back;
  const std::string k = kindText(kind);
  const Value view(4);
  if (kindIs(k, "F"))
    util::callOrSay("BSZKARB", {numeric(number), view}, txt("A beszállítás megtekintése", "Die Einlieferungsansicht", "The supply view"));
  else if (kindIs(k, "S"))
    util::callOrSay("SZAMLAKARB", {numberText(number), view}, txt("A számla megtekintése", "Die Rechnungsansicht", "The invoice view"));
  else if (kindIs(k, "T"))
    util::callOrSay("SZAMLAKARB", {numberText(number), view, Value(), Value(true)},
                    txt("A szállítólevél megtekintése", "Die Lieferscheinansicht", "The waybill view"));
  else if (kindIs(k, "V"))
    util::callOrSay("VARHKARB", {numeric(number), view},
                    txt("A várható tétel megtekintése", "Die Ansicht des erwarteten Postens", "The expected item view"));
  else if (kindIs(k, " S"))
    util::callOrSay("RendFKarb", {numberText(number), view},
                    txt("A szerződés megtekintése", "Die Vertragsansicht", "The contract view"));
  else
    util::callOrSay("BBIZ_KARB", {numeric(number), view},
                    txt("A bankbizonylat megtekintése", "Die Bankbelegansicht", "The bank document view"));
}

void VNINCSADAT() {
  util::callIfExists("RMESSAGEBOX",
                     {Value(), Value(), Value(txt("Az adott sorban nincs részletező adat !", "Keine Daten !", "No data in detail !"))});
}

VAB_REGISTER(finance_debtors_doc_kinds) {
  using rt::Args;
  rt::registerFunction("BIZNEV", [](Args a) { return Value(BIZNEV(a[1])); }, 0, 1, true);
  rt::registerFunction("VBIZDISP", [](Args a) {
    VBIZDISP(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("VNINCSADAT", [](Args) {
    VNINCSADAT();
    return Value();
  }, 0, 0);
}

}  // namespace vab::finance::debtors
