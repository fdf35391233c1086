// From a row of the turnover card to the document that made it, opened read-only in the
// maintenance window of the subsystem that owns it.
#include <cctype>

#include "db/dict/dictionary.h"
#include "master/articles/turnover.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"

namespace vab::articles {

using rt::Value;

namespace {

std::string tri(const char* hu, const char* de, const char* en) { return db::tr({hu, de, en}); }

// The incoming-supply header keeps its number as text or as a number, as the installation's
// table has it.
void BSZMEGT(const std::string& number) {
  Value save;
  if (!DBSET(rt::publics::get("Bszfej"), save, Value(1))) {
    DBREST(save);
    return;
  }
  Value key(number);
  if (table::WorkArea* wa = table::workAreas().currentArea(); wa && wa->fieldCount() >= 2 && wa->fieldGet(2).isNumeric())
    key = Value::number(rt::parseNumber(rt::ltrim(number)));
  rt::callFunction("BSZKARB", {key, Value(4)});
  DBREST(save);
}

void FORGMEGT(const std::string& number) {
  Value save;
  if (!DBSET(rt::publics::get("forg"), save, Value(1))) {
    DBREST(save);
    return;
  }
  callOrSay("FORG_KARB", {Value::number(rt::parseNumber(rt::ltrim(number))), Value(4)},
            tri("A mozgásbizonylat megtekintése", "Die Bewegungsbelegansicht", "The movement voucher view"));
  DBREST(save);
}

}  // namespace

void BIZMEGT(const Value& number, const Value& kind, const Value& site, const Value& article) {
  auto& areas = table::workAreas();
  const int was = areas.current();
  const int li = std::clamp(db::dictLanguage(), 1, 3) - 1;
  static const char* const supply[] = {"Beszerzés ", "Kauf      ", "Buying    "};
  static const char* const sale[] = {"Eladás    ", "Verkauf   ", "Selling   "};
  static const char* const waybill[] = {"Szállító  ", "Liefersch ", "Waybill   "};
  static const char* const opening[] = {"Nyitókészl", "Öffn.menge", "Op. amount"};
  const std::string text = kind.stringOr("");
  std::string biz = number.stringOr("");
  const std::string invoiceWhat = tri("A számla megtekintése", "Die Rechnungsansicht", "The invoice view");
  if (text == supply[li]) {
    BSZMEGT(biz);
  } else if (text == sale[li]) {
    // The header keeps its number in ten characters: sought as it is kept.
    callOrSay("SZAMLAKARB", {Value(rt::padr(rt::rtrim(biz), 10)), Value(4)}, invoiceWhat);
  } else if (text == waybill[li]) {
    // The card puts one marker letter after a delivery note's number ("S", or "s" for the
    // retail copy): exactly that letter goes, whatever the number's own length.
    std::string n(rt::rtrim(biz));
    if (!n.empty() && (n.back() == 'S' || n.back() == 's')) n.pop_back();
    callOrSay("SZAMLAKARB", {Value(rt::padr(n, 10)), Value(4), Value(), Value(true)}, invoiceWhat);
  } else if (text == opening[li]) {
    callOrSay("RAKT_KARB", {site, article, Value(4)}, tri("A készletadat megtekintése", "Die Lagerdatenansicht", "The stock record view"));
  } else {
    FORGMEGT(biz);
  }
  areas.select(was);
}

VAB_REGISTER(articles_source_view) {
  rt::registerFunction("BIZMEGT", [](rt::Args a) {
    BIZMEGT(a[1], a[2], a[3], a[4]);
    return Value();
  }, 0, 4);
}

}  // namespace vab::articles
