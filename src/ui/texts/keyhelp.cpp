#include "ui/texts/keyhelp.h"

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/texts/lang.h"

namespace vab {

namespace {

struct Caption {
  const char* hu;
  const char* de;
  const char* en;
  const char* sr;
};

enum class Form { CaptionKey, KeyCaption, CaptionOnly };

struct Piece {
  char code;
  Caption caption;
  Form form;
  const char* key;  // with its separators: ":Esc," for CaptionKey, "Ctrl+P:" for KeyCaption
};

constexpr Caption kSelect{"Választ", "Auswählen", "Select", "Bira"};
constexpr Caption kAccept{"Jóváhagy", "Bestätigen", "Accept/OK", "Odobrava/OK"};
constexpr Caption kPrint{"Nyomtat", "Drucken", "Print", "Stampa"};
constexpr Caption kNew{"Bővít", "Neu", "New", "Dodati"};
constexpr Caption kChange{"Módosít", "Ändern", "Change", "Ispravka"};

// In the order the pieces are put into the line; each piece ends in one separator.
constexpr Piece kPieces[] = {
    {'K', {"Kilép", "Zurück", "Back", "Izlaz"}, Form::CaptionKey, ":Esc,"},
    {'V', kSelect, Form::CaptionKey, ":Enter,"},
    {'T', {"Tovább", "Weiter", "Proceed", "Nastaviti"}, Form::CaptionKey, ":Enter,"},
    {'B', kNew, Form::CaptionOnly, ","},
    {'M', kChange, Form::CaptionOnly, ","},
    {'L', {"Lista", "Liste", "List", "Lista"}, Form::CaptionKey, ":PgDn,"},
    {'J', kAccept, Form::CaptionKey, ":PgDn,"},
    {'S', {"Megnéz", "Ansehen", "View", "Videti"}, Form::CaptionKey, ":Enter,"},
    {'P', kPrint, Form::KeyCaption, "Ctrl+P:"},
    {'8', {"Sorr.vált.", "Sortieren", "Change order", "Zamena redova"}, Form::KeyCaption, "F8:"},
    {'9', {"Törlés", "Löschen", "Delete", "Brisanje"}, Form::KeyCaption, "F9:"},
    {'b', kNew, Form::CaptionKey, ":PgDn,"},
    {'m', kChange, Form::CaptionKey, ":PgDn,"},
    {'t', {"Töröl", "Löschen", "Delete", "Brisanje"}, Form::CaptionKey, ":PgDn,"},
    {'k', {"Keresés indul", "Suche starten", "Start search", "Pocinjem istragu"}, Form::CaptionKey, ":PgDn,"},
    {'H', {"Hiba !,", "Fehler !,", "Error !,", "Zabluda !,"}, Form::CaptionOnly, ""},
    {'R', {"Rendezési sorrend,", "Datenreihenfolge,", "Sort order,", "Sortiranje redova,"}, Form::CaptionOnly, ""},
    {'E', {"Etikett nyomtatás,", "Etiquette drucken,", "Print etiquette,", "Stampa etikett,"}, Form::KeyCaption,
     "F6:"},
    {'N', kNew, Form::CaptionOnly, ","},
    {'n', kPrint, Form::CaptionKey, ":Enter,"},
    {'+', kSelect, Form::CaptionKey, ":+/-,"},
    {'j', kAccept, Form::CaptionKey, ":CTRL+Enter,"},
    {'F', {"Figyelem ! ", "Achtung ! ", "Attention ! ", "Obrati paznju ! "}, Form::CaptionOnly, ""},
    {'D', {"Nyomtatás indítható ? ", "Drucken starten ? ", "Start printing ? ", "Stampa OK ? "}, Form::CaptionOnly,
     ""},
    {'Q', {"Állományba nyomtat", "Speichern unter ..", "Print to file", "Stampa u file"}, Form::CaptionKey,
     ":Ctrl+Q,"},
    {'X', {"Excelbe ment", "Speichern unter xls", "Save to xls", "Stampa u xls"}, Form::CaptionKey, ":Ctrl+X,"},
};

}  // namespace

std::string WMG(std::string_view codes) {
  std::string line;
  for (const Piece& p : kPieces) {
    if (codes.find(p.code) == std::string_view::npos) continue;
    std::string caption = R_NYELV(p.caption.hu, p.caption.de, p.caption.en, p.caption.sr);
    switch (p.form) {
      case Form::CaptionKey: line += caption + p.key; break;
      case Form::KeyCaption: line += std::string(p.key) + caption + (p.code == 'E' ? "" : ","); break;
      case Form::CaptionOnly: line += caption + p.key; break;
    }
  }
  if (!line.empty()) line.pop_back();
  return line;
}

std::string WMG_S(std::string_view codes) { return rt::strtran(WMG(codes), ":", " : "); }

VAB_REGISTER(ui_keyhelp) {
  using rt::Args;
  using rt::Value;
  rt::registerFunction("WMG", [](Args a) { return Value(WMG(a[1].stringOr(""))); }, 0, 1);
  rt::registerFunction("WMG_S", [](Args a) { return Value(WMG_S(a[1].stringOr(""))); }, 0, 1);
}

}  // namespace vab
