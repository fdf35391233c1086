// The data dictionary: the run that describes every table of the data directory at start-up
// (FILES), the site table step before it (FILESTPH), and the pieces its table sections are made
// of: descriptors built on the table catalogue, titles in the installation's language, and the
// column sets (FldSpec arrays) kept in PUBLIC variables.
//
// A FldSpec, one column of a set, is
//   a number n                          field n of the listed table
//   {cHeading, bValue [, cType [, cPicture]]}     a computed column
//   {aTable, xKey, xField [, xFormat]}  a look-up in another table's first index
// The browse, list and report code read them through the column functions (FEJGEN, ADATGEN...).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::db {

// ---- languages -------------------------------------------------------------------------------

// A text in the three interface languages: Hungarian, German, English (a missing German or
// English text: the Hungarian one stands).
struct Tri {
  const char* hu;
  const char* de = nullptr;
  const char* en = nullptr;
};
// R_Nyelv, kept to 1..3 (1 when unset).
int dictLanguage();
std::string tr(const Tri& t);

// ---- descriptors -------------------------------------------------------------------------------

// One field's title and short heading (heading.hu nullptr: the title).
struct FieldTitle {
  Tri title;
  Tri heading{nullptr, nullptr, nullptr};
};

// Builds the descriptor of a catalogue table in the current language: head {FILE, title, .F.},
// the field titles, the headings (the very list of the titles when `ownHeadings` is false), and
// the catalogue's indexes that every installation has, untitled. Creates the PUBLIC named after
// the table's alias and returns the descriptor.
rt::Value describe(std::string_view file, const Tri& title, const std::vector<FieldTitle>& fields,
                   bool ownHeadings = false);
// Index n (1-based) gets the title of field `field` (element 2), followed by `suffix`.
void titleIndexByField(const rt::Value& desc, int n, int field, std::string_view suffix = {});
void setIndexTitle(const rt::Value& desc, int n, const rt::Value& title);
// Appends the catalogue index `name` (one with a 'when' condition; of two such, the one whose
// condition is `when`) to the descriptor, titled by field `field` (0: untitled); returns its
// order number.
int addCatalogueIndex(const rt::Value& desc, std::string_view name, int field = 0, std::string_view when = {});
// Element 3 := element 2 (one list).
void headingsAreTitles(const rt::Value& desc);
// The title list (element 2) and heading list (element 3) of a descriptor.
rt::Array& titlesOf(const rt::Value& desc);
rt::Array* headingsOf(const rt::Value& desc);

// ---- column sets -------------------------------------------------------------------------------

namespace fld {
rt::Value field(int n);
// {heading, {|| expr}, type, picture}; an empty type or picture is left out (with what follows).
rt::Value computed(const std::string& heading, std::string_view expr, std::string_view type = {},
                   std::string_view picture = {});
// Three members: headed by the returned field; four (a NIL format too): headed by the key field.
rt::Value lookup(const rt::Value& table, const rt::Value& key, const rt::Value& field);
rt::Value lookup(const rt::Value& table, const rt::Value& key, const rt::Value& field, const rt::Value& format);
}  // namespace fld

// A set of field numbers.
rt::Value fieldSet(std::initializer_list<int> fields);
// The elements at the given positions of a set: the very elements, not copies (totals).
rt::Value elementsOf(const rt::Value& set, std::initializer_list<int> positions);

// Title at a position: pads both title lists with empty texts up to `pos`, sets title `pos` and
// heading `pos` (the title when `heading` is empty). False when pos < 1.
bool FTOMBKIEG(const rt::Value& desc, int pos, const std::string& title, const std::string& heading = {});
// Field column addition: the title at `pos`, then `pos` appended to the set unless it is there.
bool addFieldColumn(const rt::Value& desc, const rt::Value& set, int pos, const std::string& title,
                    const std::string& heading = {});
// Field column addition on the partner descriptor and PartFoSp.
bool PFLSKIEG(int pos, const std::string& title, const std::string& heading = {});
// Field column addition on the article descriptor and AgtorFoSp, at the position of the named
// field in the open article table; the position, 0 when the table has no such field.
int AGFLSKIEG(std::string_view field, const std::string& title, const std::string& heading = {});
// Appended field: title and heading appended to both lists, the new position to the set.
int appendFieldColumn(const rt::Value& desc, const rt::Value& set, const std::string& title,
                      const std::string& heading = {});

// ---- the run -------------------------------------------------------------------------------

// What the run computes before its first table and hands to its sections.
struct DictRun {
  int lang = 1;
  bool rakKulcsFv = false;  // lRakKulcsFv: the stock key stays a function call
  // The shared column labels, in the current language.
  std::string aktMenny, aktErtek, szEgysegar, nettoErtek, osszesAfa, ertek, eladasiAr, tetelErteke,
      szallitando, szMeErteke, megrEvHo, hIdoEvHo, szallEvHo;
};

// Steps 1 to 3 of the run: language, stock-key flag, labels.
DictRun startDictRun();
// The shared values created before the business tables (REditSpec, picker blocks, flags...).
void createSharedValues(const DictRun& run);

// The whole run; once per program start, after FILESTPH.
void FILES();
// The site table, its number width and the warehouse key text. False when the site table could
// not be opened (the access layer has shown why): without it warehouses have no key width, so the
// start-up cannot go on.
bool FILESTPH();

// ---- helpers of the sections ---------------------------------------------------------------

// Opens the table shared in order 1 (the access layer's box when it cannot); true when open.
bool openForLook(const rt::Value& desc);
// The number at the start of the first line of a marker file found on the data path list;
// nothing when the file is not found.
std::optional<double> markerNumber(std::string_view file);
// The calling task's work area of a table alias, nullptr when the table is not open.
table::WorkArea* openArea(std::string_view alias);
// FIELDPOS of the current work area; 0 when none is open.
int fieldPosHere(std::string_view name);
// Closes the current work area (DBCLOSEAREA).
void closeCurrentArea();
// An installation switch or other routine called by name: its result, `dflt` when it does not
// exist or gives no logical.
bool switchOn(const char* name, bool dflt = false);
// The user firm name in upper case (FELHNEV, else "").
std::string firmName();
// Whether article lists are ordered by article code (AGLSTSOR gives 1; without it, the marker file).
bool articleListsByCode();
// The width of a field's value as text (DATATOSTR's length).
int valueWidth(const rt::Value& v);
// The prefix test of the system's "=": `text` begins with `code`.
bool beginsWith(std::string_view text, std::string_view code);

}  // namespace vab::db
