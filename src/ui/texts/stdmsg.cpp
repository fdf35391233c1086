#include "ui/texts/stdmsg.h"

#include <array>
#include <mutex>

#include "platform/gui/fiber.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/entry/yesno.h"
#include "ui/msgbox.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

namespace {

bool hungarian() {
  Value v;
  if (rt::findVar("lHun", v) && v.isLogical()) return v.asLogical();
  return R_NYELV_KOD() == 1;
}

std::string yesLetter() { return std::string(1, "IJYD"[R_NYELVM() - 1]); }

std::string ask(const Value& title, const std::string& text) {
  return RMESSAGEBOX({}, title, Value(text), Value(INGEN(1)), Value(INGEN(2)));
}

}  // namespace

// The delete trace entry of the current record: {alias, record, first field as text}.
void traceDelete() {
  if (!util::logicalIfExists("TRACEKELL", {}, false)) return;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return;
  Value key = Value::array({Value(wa->alias()), Value(static_cast<long long>(wa->recNo())),
                            Value(std::string(rt::ltrim(DATATOSTR(wa->fieldGet(1)))))});
  util::callIfExists("GTRACE", {key, Value("T")});
}

namespace {

// Whether the no-data notice shows: always in the main thread; in a function thread unless the
// user left the query with Esc.
bool noDataShows() {
  if (gui::threadNumber() == 1) return true;
  auto th = gui::currentThread();
  // Only the system's thread class keeps the last key.
  if (!th || rt::upperName(th->className()) != "THREAD_R") return true;
  Value last = th->getMember("nLastKey");
  return !(last.isNumeric() && last.asNumber() == 27);
}

std::mutex gWordsMutex;
bool gWordsBuilt = false;
std::array<std::string, 4> gWords;

// Built at the first call and kept, with the language of that moment.
std::array<std::string, 4> words() {
  std::lock_guard lk(gWordsMutex);
  if (!gWordsBuilt) {
    gWords = {R_NYELV("Módosítás", "Änderung", "Change", "Ispravka"), R_NYELV("Törlés", "Löschen", "Delete", "Brisanje"),
              R_NYELV("Áttekintés", "Ansehen", "View", "Videti"), R_NYELV("Nyomtatás", "Drucken", "Print", "Stampa")};
    gWordsBuilt = true;
  }
  return gWords;
}

}  // namespace

Value MMG(int n) {
  VAB_PROC("MMG");
  const std::string printTitle = txt("Nyomtatás", "Drucken", "Print");
  const std::string noData = txt("Nincs a kérésnek megfelelő adat", "Keine Daten", "No data");
  if (n < 0) return {};
  switch (n) {
    case 0:
      RMESSAGEBOX({}, {}, Value(noData));
      return {};
    case 1: {
      bool yes = ask(Value(txt("TÖRLÉS", "Löschen", "Delete")),
                     txt("Valóban törölni akarja ?", "Sind Sie sicher ?", "Are You sure ?")) == yesLetter();
      if (yes) traceDelete();
      return Value(yes);
    }
    case 2:
      if (noDataShows()) RMESSAGEBOX({}, {}, Value(noData));
      return {};
    case 3:
      return Value(ask(Value(printTitle), txt("A nyomtatás indítható ?", "Drucken Ok ?", "Printing Ok ?")) == yesLetter());
    case 4: {
      const bool hu = hungarian();
      return Value(ask(Value(hu ? "Készletmódosítás következik !" : "Lagerstandmodifikation !"),
                       hu ? "Hibátlan ?" : "O.K. ?"));
    }
    case 5:
      return Value(ask(Value(printTitle), hungarian() ? "A számlát is nyomtatja ?" : "Rechnungsdruck ?") == yesLetter());
    default:
      return Value(ask(Value(printTitle), hungarian() ? "A listát megőrzni ?" : "Speichern ?") == yesLetter());
  }
}

std::string LMG(int n, const Value& flag) {
  const auto w = words();
  if (!rt::isEmpty(flag)) {
    if (n == 1) return R_NYELV("felvitele", "Neu", "New", "Dodati");
    if (n < 2 || n > 5) return {};
    std::string s = H_LOWER(w[static_cast<size_t>(n - 2)]);
    // The possessive ending belongs to the Hungarian words only; the print word has none.
    if (rt::left(w[2], 1) == "Á" && n <= 4) s += "aee"[n - 2];
    return s;
  }
  if (n < 1 || n > 4) return {};
  return w[static_cast<size_t>(n - 1)] + ":Enter";
}

std::string R_IDSTR(int n) {
  static const char* const t[29][3] = {
      {"Partner név", "Kunde", "Customer name"},     {"Partner kód", "Kundennr.", "Customer nr."},
      {"Partner", "Kunde", "Customer"},              {"Tartozik", "Soll", "Debit"},
      {"Követel", "Haben", "Credit"},                {"Dátum", "Datum", "Date"},
      {"Főkönyvi szám", "Erlöskonto Nr.", "Account nr."}, {"Időszak", "Periode", "Period"},
      {"Ajánlatkérő", "Besteller", "Buyer"},         {"Megrendelés", "Bestellung", "Order"},
      {"Ajánlatkérés", "Anfrage", "Inquiry"},        {"Szállítólevél", "Lieferschein", "Packing list"},
      {"Jóváírás", "Gutschrift", "Credit note"},     {"Teljesített", "Bezahlt", "Payed"},
      {"Hátralék", "Zu Bezahlen", "Unpayed"},        {"Fizetendő", "Zu Bezahlen", "Unpayed"},
      {"Számla összeg", "Fakturbetrag", "Invoice value"}, {"Nettó érték", "Nettowert", "Net value"},
      {"Bruttó érték", "Bruttowert", "Gross value"}, {"Összes ÁFA", "MWS insgesamt", "Total VAT"},
      {"Érték", "Wert", "Value"},                    {"Sz.egységár", "K.Einzelpr.", "Calc.unitprice"},
      {"Jóváírás", "Einkommen", "Credit"},           {"Terhelés", "Ausgabe", "Debit"},
      {"Akt.menny.", "Akt.Menge", "Act.amount"},     {"Akt.érték", "Akt.Wert", "Act.value"},
      {"Felad.;azon", "Post;ID", "Posting;ID"},      {"Felad.;jel", "Post;Zeichen", "Posting;mark"},
      {"Egyenleg", "Bilanz", "Balance"},
  };
  if (n < 1 || n > 29) return {};
  return t[n - 1][R_NYELVM() - 1];
}

namespace detail {
void resetLmg() {
  std::lock_guard lk(gWordsMutex);
  gWordsBuilt = false;
}
}  // namespace detail

VAB_REGISTER(ui_stdmsg) {
  using rt::Args;
  auto num = [](const Value& v) { return v.isNumeric() ? static_cast<int>(v.asInt()) : 0; };
  rt::registerFunction("MMG", [num](Args a) { return MMG(num(a[1])); }, 0, 1);
  rt::registerFunction("LMG", [num](Args a) { return Value(LMG(num(a[1]), a[2])); }, 0, 2);
  rt::registerFunction("R_IDSTR", [num](Args a) { return Value(R_IDSTR(num(a[1]))); }, 0, 1, true);
}

}  // namespace vab
