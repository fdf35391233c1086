#include "print/lists/saved_lists.h"

#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab {

using rt::Value;

namespace {

constexpr const char* kFile = "KIMUTVEZ.DBF";

bool isFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(rt::resolveTaskPath(path), ec);
}

// The seven fields of the current structure.
const std::vector<table::FieldDef>& fullStructure() {
  static const std::vector<table::FieldDef> s{{"KVPROC", 'C', 40, 0},   {"KVKIMNEV", 'C', 50, 0},
                                              {"KVLEVMEZO", 'C', 100, 0}, {"KVLSTMEZO", 'C', 200, 0},
                                              {"KVUSER", 'C', 4, 0},     {"KVFELT", 'M', 10, 0},
                                              {"KVBOOKM", 'C', 20, 0}};
  return s;
}

}  // namespace

Value KIMUTFILE() {
  const Value titles = Value::array(
      {Value(""), Value(txt("Kimutatás neve", "Titel der Liste", "Title of the list")), Value(""), Value("")});
  IndexSpec byKey{"KIMUTPRC", "KVPROC", Value(txt("Funkció neve", "Funktion name", "Function name")), false, Value(), Value()};
  IndexSpec byName{"KIMUTNEV", LADSDBE() ? "Upper(KVKIMNEV)" : "HUpper(KVKIMNEV)", titles.asArray()->at(2), false,
                   Value(), Value()};
  return makeDescriptor(TableHead{"KIMUTVEZ", txt("Kimutatások", "Listenname", "Generated lists"), false, Value()},
                        titles, titles, {byKey, byName});
}

bool VANKIMUT() {
  if (FILEPATH(kFile).empty()) return false;
  if (isFile(kFile)) return true;
  Value regi;
  if (!rt::findVar("cRegiDir", regi) || !regi.isString() || rt::alltrim(regi.asString()).empty()) return false;
  return isFile(regi.asString() + kFile);
}

int FELHNEVPOS() {
  int pos = 0;
  rt::PrivateScope scope;
  const Value menu = scope.declare("MenuDbf", util::callIfExists("MENUDBF"));
  Value save;
  if (menu.isArray() && DBSET(menu, save, Value(1))) {
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(1);
    if (!w->eof() && w->fieldCount() >= 7) {
      const std::string list(rt::alltrim(w->fieldGet(7).stringOr("")));
      pos = static_cast<int>(util::callIfExists("FELHNETID", {util::callIfExists("RNETID"), Value(list)}).numberOr(0));
    }
    DBREST(save);
  }
  return pos < 1 ? 1 : pos;
}

bool BOOKMARKSOR(int nPos) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || nPos < 1 || w->fieldCount() < 7) return false;
  const std::string marks = w->fieldGet(7).stringOr("");
  const std::string mark(rt::substr(marks, nPos, 1));
  return !mark.empty() && mark != " ";
}

bool KIMUTCONV() {
  rt::PrivateScope scope;
  const Value desc = scope.declare("KIMUTVEZ", KIMUTFILE());
  Value save;
  if (!DBSET(desc, save, Value(1))) return false;
  std::vector<table::FieldDef> fields = table::workAreas().currentArea()->structure();
  DBREST(save);
  const auto& full = fullStructure();
  if (fields.size() >= full.size()) return true;
  fields.insert(fields.end(), full.begin() + static_cast<long>(fields.size()), full.end());
  return DBCONV(desc, table::structureToArray(fields));
}

VAB_REGISTER(print_lists_saved_lists) {
  using rt::Args;
  rt::registerFunction("KIMUTFILE", [](Args) { return KIMUTFILE(); }, 0, 0);
  rt::registerFunction("VANKIMUT", [](Args) { return Value(VANKIMUT()); }, 0, 0);
  rt::registerFunction("FELHNEVPOS", [](Args) { return Value(FELHNEVPOS()); }, 0, 0);
  rt::registerFunction("BOOKMARKSOR", [](Args a) { return Value(BOOKMARKSOR(static_cast<int>(a[1].numberOr(0)))); }, 1, 1);
  rt::registerFunction("KIMUTCONV", [](Args) { return Value(KIMUTCONV()); }, 0, 0);
}

}  // namespace vab
