#include "ui/browse/keyhelp.h"

#include <atomic>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

// Known once per run: whether the table of saved lists exists (0 unknown, 1 no, 2 yes).
std::atomic<int> gSavedLists{0};

bool savedListsExist() {
  if (gSavedLists == 0) gSavedLists = util::logicalIfExists("VANDBFILE", {Value("KIMUTVEZ")}, false) ? 2 : 1;
  return gSavedLists == 2;
}

// The item-line browse of a document whose header table is the one the thread's table browse
// shows: then the header can be stepped from the lines.
bool headerLines() {
  if (rt::procName(2) != "TETBROWSE") return false;
  auto& areas = table::workAreas();
  table::WorkArea* a = areas.currentArea();
  if (!a || a->alias().find("TET") == std::string::npos) return false;
  const std::string header = rt::strtran(a->alias(), "TET", "FEJ");
  if (areas.areaOf(header) <= 0) return false;
  const Value browse = util::callIfExists("GETKBROWS");
  if (!browse.isObject()) return false;
  const Value cargo = browse.asObject()->getMember("cargo");
  return cargo.isArray() && cargo.asArray()->size() >= 3 && cargo.asArray()->items[2].isString() &&
         cargo.asArray()->items[2].asString() == header;
}

}  // namespace

std::string BRDATAHELP(bool arrayPicker, const Value& sortArea, const Value& specs) {
  VAB_PROC("BRDATAHELP");
  const int sort = static_cast<int>(sortArea.numberOr(0));
  bool twoKeys = false;
  if (!arrayPicker && sort != 0 && sort != table::workAreas().current())
    if (table::WorkArea* w = table::workAreas().area(sort)) twoKeys = w->fieldCount() >= 3;
  const bool saved = savedListsExist();
  const bool header = headerLines();
  const bool chooser = arrayPicker && util::logicalIfExists("VOLTFUNC", {Value("FIELDSEL")}, false);
  const bool layoutSaved = saved && util::logicalIfExists("VANMENTFLDSEL", {specs}, false);

  struct Entry {
    bool on;
    const char* text[3];
  };
  const Entry entries[] = {
      {true, {"Használható funkciós billentyűk:", "Benutzbare Funktionstasten und -kombinationen:",
              "Useful function keys and -combinations:"}},
      {true, {"- Jobb egérgombbal a táblázatra vonatkozó menüt aktiválhat",
              "- Rechte Maustaste aktiviert Kolumnabhängiges Menü", "- Right mousebutton activates column related menu"}},
      {true, {"- PageUp : Lapozás előre", "- PageUp : Aufwärts blättern", "- PageUp : Page up"}},
      {true, {"- PageDown : Lapozás hátra", "- PageDown : Abwärts blättern", "- PageDown : Page down"}},
      {true, {"- Ctrl+PageUp : Ugrás a lista elejére", "- Ctrl+PageUp : zum Start hüpfen",
              "- Ctrl+PageUp : Jump to first row"}},
      {true, {"- Ctrl+PageDown : Ugrás a lista végére", "- Ctrl+PageDown : zum Ende hüpfen",
              "- Ctrl+PageDown : Jump to last row"}},
      {header, {"- Shift+felfelé nyíl : Lépés előre", "- Shift+Rauf-Taste : Lépés előre", "- Shift+up arrow : Skip up"}},
      {header, {"- Shift+lefelé nyíl : Lépés hátra", "- Shift+Runter-Taste : Lépés hátra",
                "- Shift+down arrow : Skip down"}},
      {header, {"- Alt+felfelé nyíl : Lapozás előre", "- Alt+Rauf-Taste : Aufwärts blättern",
                "- Alt+up arrow : Page up"}},
      {header, {"- Alt+lefelé nyíl : Lapozás hátra", "- Alt+Runter-Taste : Abwärts blättern",
                "- Alt+down arrow : Page down"}},
      {header, {"- Ctrl+felfelé nyíl : Ugrás a lista elejére", "- Ctrl+Rauf-Taste : zum Start hüpfen",
                "- Ctrl+up arrow : Jump to first row"}},
      {header, {"- Ctrl+lefelé nyíl : Ugrás a lista végére", "- Ctrl+Runter-Taste : zum Ende hüpfen",
                "- Ctrl+down arrow : Jump to last row"}},
      {true, {"- Ctrl+P : Nyomtatás", "- Ctrl+P : Drucken", "- Ctrl+P : Print"}},
      {twoKeys, {"- Ctrl+N : Nyomtatás összegző szempont elhagyásával", "- Ctrl+N : Drucken ohne Summaspekte",
                 "- Ctrl+N : Print without subtotal aspects"}},
      {twoKeys, {"legalább két rendezési kulcs esetén", "bei mehr als 2 Ordnungsaspekte",
                 "by at least 2 order criterions"}},
      {true, {"- Ctrl+Q : Állományba mentés/nyomtatás (pl. .xls-be, .pdf-be)",
              "- Ctrl+Q : Exportieren (z.B. in Excel oder PDF)", "- Ctrl+Q : Export to file (e.g. Excel or PDF)"}},
      {!arrayPicker, {"- Ctrl+O : Összegzés képernyőre", "- Ctrl+O : Summen auf Bildschirm",
                      "- Ctrl+O : Total to display"}},
      {true, {"- Ctrl+L : Listázandó oszlopok kijelölése (oszlop elhagyás, sorrend csere)",
              "- Ctrl+L : Kolumne auswählen (-weglassen, Reihenfolge ändern)",
              "- Ctrl+L : Select columns (leave out columns, change order)"}},
      {chooser, {"- Ctrl+Le/Fel : Oszlop áthelyezés", "- Ctrl+Ab/Auf : Kolumne umziehen",
                 "- Ctrl+Up/Down : Move column"}},
      {layoutSaved, {"- Ctrl+F : Lista formátum betöltés", "- Ctrl+F : Listenformat laden",
                     "- Ctrl+F : Load list format"}},
      {saved, {"- Alt+F : Lista formátum megőrzés", "- Alt+F : Listenformat speichern", "- Alt+F : Save list format"}},
      {true, {"- Ctrl+S : Oszlop tartalmára való szűrés (amely oszlopon a kurzor áll)",
              "- Ctrl+S : Kolumnefilterung (auf aktuelle Kolumne)", "- Ctrl+S : Filter actual columns content"}},
      {true, {"- Alt+S : Oszlop tartalmára való szűrés megszüntetése", "- Alt+S : Kolumnefilterung ausschalten",
              "- Alt+S : Content filtering OFF"}},
      {true, {"- Ctrl+Ins : Adott mező tartalma vágólapra", "- Ctrl+Ins : Aktuelles Feld in Zwischenablage",
              "- Ctrl+Ins : Copy field to clipboard"}},
      {true, {"- Alt+Ins : Teljes táblázat tartalma vágólapra", "- Alt+Ins : Volle Liste in Zwischenablage",
              "- Alt+Ins : Copy whole table to clipboard"}},
      {true, {"- Alt+Home : Aktuális oldal tartalma vágólapra", "- Alt+Home : Aktuelle Seite in Zwischenablage",
              "- Alt+Home : Copy this page to clipboard"}},
      {true, {"- Ctrl+Home : Aktuális sor tartalma vágólapra", "- Ctrl+Home : Aktuelle Reiche in Zwischenablage",
              "- Ctrl+Home : Copy this row to clipboard"}},
      {true, {"- Ctrl+End : Aktuális oszlop tartalma vágólapra", "- Ctrl+End : Aktuelle Kolumne in Zwischenablage",
              "- Ctrl+End : Copy this column to clipboard"}},
      {true, {"- Shift+Ins : Vágólap tartalmának bemásolása szövegszerkesztőbe vagy excelbe",
              "- Shift+Ins : Zwischenablage in Text-Editor oder Excel einfügen",
              "- Shift+Ins : Paste clipboard content to Excel or Word"}},
  };
  const int lang = util::languageIndex();
  std::string text;
  for (const Entry& e : entries) {
    if (!e.on) continue;
    if (!text.empty()) text += "\r\n";
    text += e.text[lang - 1];
  }
  return text;
}

namespace keyhelp_detail {
void reset() { gSavedLists = 0; }
}  // namespace keyhelp_detail

VAB_REGISTER(browse_keyhelp) {
  rt::registerFunction("BRDATAHELP", [](Args a) { return Value(BRDATAHELP(a[1].logicalOr(false), a[2], a[3])); }, 0, 3);
}

}  // namespace vab::browse
