#include "ui/tips/tooltip_texts.h"

#include <array>

#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {
namespace {

using rt::Value;

// Hungarian, German, English, Serbian. "=E" in the Serbian column: as English.
struct TipText {
  const char* v[4];
};
constexpr const char* E = nullptr;  // Serbian as English

const std::array<TipText, 35> kTexts{{
    {{"Kilépés. EGER+ESC BNY", "Zurück. EGER+ESC BNY", "Exit. EGER+ESC BNY", ""}},
    {{"Jóváhagyás nélküli kilépés.|EGER+ESC BNY", "Beenden ohne Änderung.|EGER+ESC BNY",
      "Exit without saving.|EGER+ESC BNY", E}},
    {{"Jóváhagyás. EGER+PGDN BNY", "Bestätigen. EGER+PGDN BNY", "Accept/OK. EGER+PGDN BNY", E}},
    {{"Segítség. EGER+F1 BNY", "Hilfe. EGER+F1 BNY", "Help. EGER+F1 BNY", ""}},
    {{"Az első adatsorra ugrás.|EGER+CTRL+PGUP BNY", "Zur ersten Reihe springen.|EGER+CTRL+PGUP BNY",
      "Jump to the first record.|EGER+CTRL+PGUP BNY", E}},
    {{"Az előző adatsorra lépés.|EGER+felfelé nyíl BNY", "Eine Reihe zurück.|EGER+Rauf-Taste BNY",
      "One record backward.|EGER+up arrow BNY", E}},
    {{"A következő adatsorra lépés.|EGER+lefelé nyíl BNY", "Eine Reihe vorwärts.|EGER+Runter-Taste BNY",
      "One record forward.|EGER+down arrow BNY", E}},
    {{"Az utolsó adatsorra ugrás.|EGER+CTRL+PGDN BNY", "Zur letzten Reihe springen.|EGER+CTRL+PGDN BNY",
      "Jump to the last record.|EGER+CTRL+PGDN BNY", E}},
    {{"A gyorskeresés aktív [lehet].", "Schnellsuche [möglich] aktiv.", "Quicksearch [may be] active.", E}},
    {{"Ha üres a mező, Enter-rel törzslistából választhat.",
      "Mit ENTER-Taste in leerem Feld gedrückt, kann man aus Tabelle wählen.",
      "With ENTER pressed in an empty field, You can choose from a table", E}},
    {{"Szövegminta beírható az ALT+betű, vagy az F2B.", "Mustertext angabe mit ALT+Taste, oder F2B.",
      "Sample text entering with ALT+Key, or F2B.", E}},
    {{"- Az F2B vagy dupla kattintással naptár hívható fel,|a naptáron adott napra kattintva a dátum mező "
      "kitöltődik.|- A + / - billentyű megnyomása egy nappal növeli / csökkenti a dátumot,|üres mező esetén az "
      "aktuális dátumot írja be a mezőbe.|- A Ctrl plusz + / - billentyű megnyomása egy évvel növeli / "
      "csökkenti a dátumot.|- Az Alt plusz + / - billentyű megnyomása egy hónappal növeli / csökkenti a "
      "dátumot.",
      "- F2B oder mit Doppelklick kommt das Kalendar vor.|Mit Anklicken erscheint das Datum im Feld.",
      "- F2B or doubleclick calls the calendar.|Clicking on a date returns it to the field.", ""}},
    {{"- Számológép felhívható az F2B.|Kilépéskor az eredmény megjelenik a szám mezőben.",
      "Kalkulator kann F2B aktiviert werden.|Nach Beenden erscheint das Resultat im Feld.",
      "Calculator can be called by F2B.|It returns the result to the field on exit.", E}},
    {{"I:Felbukkanó segítség be- vagy kikapcsolás.|Alapértelmezését a Beállítások menüben változtathatja.",
      "I:Popup Hilfe ein/ausschalten.|Es kann in Einstellungen geschaltet werden.",
      "I:Popup help on/off.| Can be turned on/off in the setup menu.", E}},
    {{"- Szótöredék keresése esetén a szó elé * karaktert írjunk.|Több kifejezés együttes keresésekor a "
      "szórészeket ;-el kell elválasztani.|pl.kereskedők listáját gyűjthetjük ki a partnertörzsből|"
      "bolt;keresk;áruház szövegrészek együttes megadásával.",
      "Bei Suche nach Wortfragmente, müssen diese von einem Stern-zeichen (*) geführt werden.|Bei Suche nach "
      "mehr Worfragmente, müssen diese von Semikolone (;) separiert werden.|z.B. Händler können aus den "
      "Kundenstamm ausgewählt werden |bei der Eintrage Warenhaus;Supermarkt;Laden.",
      "When searching for a word fragment, it shall be preceded by an asterisk (*).|When searching for more "
      "expressions at the same time, they shall be divided by a semi-colon (;)|e.g. stores can be filtered "
      "from the customers list|by entering the expression store;warehouse;supermarket;shop.",
      E}},
    {{"- A ! billentyű megnyomásával a legyűjtési feltételt ellentétes értelművé|alakíthatjuk. (A lekérdező "
      "mező színe pirosra vált. A billentyű ismételt |megnyomására visszaáll az eredeti állapot.)|Ha pl. a "
      "nem készpénzes számlaforgalmat kívánjuk kigyűjteni, akkor|a fizetési mód rovatba KP-t írunk, majd "
      "megnyomjuk a ! billentyűt.",
      "Mit dem Ausrufzeichen können Ausdrücke negiert werden.|Das Feld wird rot und wieder normal mit jedem "
      "Tastendruck.|Der nicht barbezahlte Umsatz kann mit drücken der Ausrufzeichen-Taste|nach dem eintrag "
      "BAR (KP) ins Feld Zahlungsweise gelistet werden.",
      "Expressions can be negated by pressing the exclamation mark (!).|The field turns to red and back to "
      "normal with each activation.|We can list our not cashed turnover by entering CASH (KP) into the "
      "payment|method field, and activating the negation by pressing the exclamation mark (!).",
      E}},
    {{"- A # billentyű megnyomásával az üres lekérdezési mezőt is legyűjtési|szemponttá tehetjük. (A "
      "lekérdező mező alapszíne zöldre vált.|A billentyű ismételt megnyomására visszaáll az eredeti "
      "állapot.)|Az üresen hagyott mezőt alapesetben a feldolgozás nem tekinti|leválogatási szempontnak. Ha "
      "szükségünk van egy rovatban 0 vagy szóközt|tartalmazó tételek listájára (pl. nem devizás "
      "számlaforgalom) akkor|a devizanem rovatot üresen hagyjuk, és megnyomjuk a # billentyűt.",
      "Leere Felder können mit drücken des Doppelkreuzes (#) auch gesucht|werden, obwohl diese normalerweise "
      "von Auswahl ignoriert werden.|Das Feld wird grün und wieder normal mit jedem Tastendruck.|Wenn wir "
      "nach null oder leere Felder suchen wie Rechnungen nicht in Währung,|brauchen wir das Feld Währung nur "
      "leer zu lassen, und das Doppelkreuz zu drücken.",
      "Empty fields can be turned to actual aspects by pressing the hashmark (#).|The field turns to green "
      "and back to normal with each activation.|Empty fields are normally ignored by selections. If we need "
      "to find fields|with empty, space or zero values such as turnover not in currencies,|the currency field "
      "shall be left empty, and the hashmark (#) shall be pressed.",
      E}},
    {{"- A ; billentyű megnyomására az adott rovatra vonatkozó további szűrési|feltételek megadását "
      "lehetővé tevő ablak nyílik ki. A felsorolt értékek|bármelyikének (vagy kapcsolattal) megfelelő "
      "adatkört tudjuk kigyűjteni.",
      "Mit dem drücken der ; Semikolon-Taste wird in einen neuen Fenster das Filtern|den Datenreihen möglich, "
      "die wenigstens einen den angegebenen Werte gleichen.",
      "Pressing the ; semicolon key, a new window opens with the extended|functionality to filter the "
      "records matching ANY of the entered values.",
      E}},
    {{"A rendezési mező értékének megváltozásakor|a listákon a részösszeg(ek)et tartalmazó sort kapunk.|Az "
      "előző képernyő(kö)n a legyűjtési szempontok|előtt szereplő sorszámot lehet megadni.",
      "Bei allen Wertänderung der Reihenfolge|wird ein Subtotal kalkuliert.|Die hier erwartete Nummern sind "
      "die selben feldführende Nummern| der vorigen Auswahlfenstern.",
      "For every change in the value of the sort order|we get a subtotal row calculated.|The values to be "
      "entered here are the numbers| preceding the fields of the previous selection windows.",
      E}},
    {{"Keresendő adat. A vissza nyíl (backspace) egy|betűt visszatöröl, a fel, le nyíl kiüríti a mezőt.",
      "Gesuchter Wert. Backspace korrigiert,|Hoch-/Runter-Tasten löschen das Feld.",
      "Value to search for. Backspace for correction,|up/down arrows flush field.", E}},
    {{"Kódlistából történő keresés. A nyomógombra|kattintással, vagy numerikus kulcs esetén|0 érték + Enter "
      "megadásával aktivizálható.",
      "Suchen aus Kodeliste. Kann mit Buttonklick|oder bei numerischen Wert mit 0 Eingabeund Enter-druck "
      "aktiviert werden.",
      "Select from code-list. It can be activated|by buttonclick or in case of numerical field|by entering 0 "
      "and pressing Enter.",
      E}},
    {{"EGER+XXX BNY", "EGER+XXX BNY", "EGER+XXX BNY", "EGER+XXX BNY"}},
    {{"EGER+XXX BNY|A táblázat testén vagy egy oszlop fejlécén a jobb|egérgombot megnyomva feldolgozási menüt "
      "kap.",
      "EGER+XXX BNY|Mit rechtem Mausklick im Kopf oder Körper der Liste|werden verschiedene Menüs "
      "hervorgeholt.",
      "EGER+XXX BNY|Clicking on the header or the body of the list with the|right mouse button a popup menu "
      "appears, accordingly.",
      E}},
    {{"EGER+CTRL+P vagy CTRL+Q BNY", "EGER+CTRL+P oder CTRL+Q BNY", "EGER+CTRL+P or CTRL+Q BNY", E}},
    {{"EGER+\"+\" BNY", "EGER+\"+\" BNY", "EGER+\"+\" BNY", "EGER+\"+\" BNY"}},
    {{"EGER+\"-\" BNY", "EGER+\"-\" BNY", "EGER+\"-\" BNY", "EGER+\"-\" BNY"}},
    {{"A listába a kijelölt kódoknak megfelelő valamennyi adatsor bekerül.",
      "Es werden alle Reihen aufgelistet, die einen der gelisteten Kode entsprechen.",
      "All records matching any of the selected codes will be listed.", E}},
    {{"A CTRL+fel/le billentyűkkel az adott oszlop|listán belüli helyét is változtathatja.",
      "STRG+Hoch-/Runter-Tasten bewegen Felder vor oder nach hinten in der Liste.",
      "CTRL+up/down keys move field ahead or backward in the list", E}},
    {{"Továbblép a nyomógombra kattintással (Ugyanaz mint az Esc).",
      "Weiter mit Knopf-anklicken. (Als beim Esc-drücken)", "Proceed with buttonclick. (Like by pressing ESC)",
      E}},
    {{"EGER+CTRL+Enter BNY.", "EGER+CTRL+Enter BNY.", "EGER+CTRL+Enter BNY.", "EGER+CTRL+Enter BNY."}},
    {{"EGER módosíthatja az adatsort.", "EGER ändert den Eintrag.", "EGER modifies the record.", E}},
    {{"EGER új adatsort hozhat létre.", "EGER kann ein neuer Eintrag zugefügt werden.",
      "EGER a new entry can be added.", E}},
    {{"A fizetendő rovaton Entert ütve részteljesítést is megadhat.",
      "Enter Tastendruck im zu zahlen Feld ermöglicht Teilzahlung.",
      "Hitting Enter in the due field makes partial payment possible.", E}},
    {{"Több tételes rögzítésnél a tételrögzítés befejezését eredményezi|(az utolsó tételen, annak kitöltése "
      "után célszerű alkalmazni).",
      "Es beendet den Eintragsprozess bei mehrpostigen Eintrag. (Am besten nach Ausfüllen des letzten Posten "
      "empfohlen).",
      "It ends the input thread, when entering more positions. (Best used after filling in the last "
      "position).",
      E}},
    {{"Kiválasztás a fel/le billentyűvel és enterrel vagy|egér kattintással. Elfogadás nélküli kilépés Esc.",
      "Wählen durch Hoch-/Runter-Tasten oder per Mausklick.|Zurück mit ESC.",
      "Select with up/down keys and Enter or per mouseclick.|Cancel with ESC.", E}},
}};

// Phrases of the markers by the language index capped at 3, in the order they are replaced.
struct Phrase {
  const char* marker;
  const char* text[3];
};
constexpr Phrase kPhrases[] = {
    {"EGER+", {"Egérrel a gombra kattint, vagy ", "Mit Maustaste anklicken, oder ", "Click on the button or press "}},
    {"EGER", {"Egérrel a gombra kattintva ", "Mit Maustaste anklicken ", "Clicking on the button "}},
    {"BNY", {"billentyűt nyom.", "Taste drücken", "key"}},
    {"F2B", {"F2 billentyűvel", "mit F2 Taste ", "pressing F2"}},
};

// The variant of an entry for a language code (1..4); entries outside 1..35 have none.
bool variantOf(int entry, int code, std::string& out) {
  if (entry < 1 || entry > static_cast<int>(kTexts.size())) return false;
  const TipText& t = kTexts[static_cast<size_t>(entry - 1)];
  const int i = std::clamp(code, 1, 4) - 1;
  const char* v = t.v[i];
  out = v ? v : t.v[2];
  return true;
}

void addEntry(std::string& text, const Value& key, int code) {
  if (!key.isNumeric()) return;
  std::string v;
  if (!variantOf(static_cast<int>(key.asInt()), code, v)) return;
  if (!text.empty()) text += "|";
  text += v;
}

bool containsUpper(const std::string& text, std::string_view what) {
  return rt::upper(text).find(what) != std::string::npos;
}

// The key a control's text names, for the "XXX" placeholder; empty when none is found.
std::string keyName(const std::string& text) {
  if (int f = F1_12(text); f > 0) return "F" + std::to_string(f);
  if (containsUpper(text, "CTRL+ENTER")) return "CTRL+Enter";
  if (text.find("Enter") != std::string::npos) return "Enter";
  if (containsUpper(text, "ESC")) return "Esc";
  if (text.find("Ctrl+O") != std::string::npos) return "Ctrl+O";
  return {};
}

std::string replaceAll(std::string s, std::string_view what, std::string_view with) {
  if (what.empty()) return s;
  size_t pos = 0;
  while ((pos = s.find(what, pos)) != std::string::npos) {
    s.replace(pos, what.size(), with);
    pos += with.size();
  }
  return s;
}

// The thread number of a thread object: the layer's own number, else its ThreadId member.
int threadNumberOf(const Value& obj) {
  if (!obj.isObject()) return 0;
  if (auto* ft = dynamic_cast<gui::FunctionThread*>(obj.asObject().get())) return ft->number();
  Value id = obj.asObject()->getMember("ThreadId");
  return static_cast<int>(id.numberOr(0));
}

}  // namespace

int F1_12(std::string_view text) {
  size_t start = 0;
  while (true) {
    const size_t pos = text.find('F', start);
    if (pos == std::string_view::npos) return 0;
    const double value = rt::val(text.substr(pos + 1)).value;
    if (value > 0) return static_cast<int>(value);
    start = pos + 1;
  }
}

std::string R_TOOL(const Value& key, const Value& textArg) {
  std::string text = textArg.isString() ? textArg.asString() : std::string();
  int code = R_NYELV_KOD();
  if (key.isNumeric()) {
    addEntry(text, key, code);
  } else if (key.isArray()) {
    for (const Value& n : key.asArray()->items) addEntry(text, n, code);
  }
  code = std::clamp(code, 1, 3);
  if (text.find("XXX") != std::string::npos) {
    if (std::string k = keyName(text); !k.empty()) text = replaceAll(text, "XXX", k);
  }
  for (const Phrase& p : kPhrases) text = replaceAll(text, p.marker, p.text[code - 1]);
  return replaceAll(text, "|", "\r\n");
}

bool VANTOOLTIP(int threadNumber) {
  bool result = rt::publics::get("lToolTip").logicalOr(false);
  Value threads;
  if (rt::findVar("aThread", threads) && threads.isArray()) {
    for (const Value& t : threads.asArray()->items) {
      if (t.isObject() && threadNumberOf(t) == threadNumber) {
        return t.asObject()->getMember("lToolTip").logicalOr(false);
      }
    }
  }
  return result;
}

void TOOLTIPSET(const Value& threadObject) {
  const int number = threadNumberOf(threadObject);
  bool on = false;
  Value window;
  if (number == 1 || !threadObject.isObject()) {
    on = !rt::publics::get("lToolTip").logicalOr(false);
    rt::publics::set("lToolTip", on);
    window = util::callIfExists("GETLASTWIN1");
  } else {
    const auto& obj = threadObject.asObject();
    on = !obj->getMember("lToolTip").logicalOr(false);
    obj->setMember("lToolTip", on);
    window = obj->getMember("oLastWin");
  }
  if (Value tip = rt::publics::get("oToolTip"); tip.isObject()) {
    Value arg(number);
    tip.asObject()->callMethod("setThread", rt::Args(std::span<Value>(&arg, 1)));
  }
  auto* win = window.isObject() ? dynamic_cast<gui::Window*>(window.asObject().get()) : nullptr;
  if (!win || win->destroyed()) return;
  for (const auto& child : win->drawingArea().childList()) {
    auto* button = dynamic_cast<gui::PushButton*>(child.get());
    if (!button || !child->cargo.isArray() || child->cargo.asArray()->size() <= 2) continue;
    button->setCaptionValue(child->cargo.asArray()->at(on ? 1 : 2));
    break;
  }
}

VAB_REGISTER(tooltip_texts) {
  using rt::Args;
  rt::registerFunction("R_TOOL", [](Args a) { return Value(R_TOOL(a[1], a[2])); }, 0, 3);
  rt::registerFunction("F1_12", [](Args a) { return Value(F1_12(a[1].stringOr(""))); }, 0, 1);
  rt::registerFunction("VANTOOLTIP", [](Args a) { return Value(VANTOOLTIP(static_cast<int>(a[1].numberOr(0)))); }, 0, 1);
  rt::registerFunction("TOOLTIPSET", [](Args a) { TOOLTIPSET(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab
