#include "sales/helpers/table_upkeep.h"

#include <mutex>
#include <string>
#include <vector>

#include "app/start/end_of_run.h"
#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

std::mutex gEndMutex;
std::function<void()> gEnd;

void endTheProgram() {
  std::function<void()> end;
  {
    std::lock_guard lock(gEndMutex);
    end = gEnd;
  }
  if (end) end();
  else endProgram(0);
}

using vab::say;

std::string lang(const char* hu, const char* de, const char* en) {
  const int n = util::languageIndex();
  return n == 2 ? de : n == 3 ? en : hu;
}

struct NewField {
  const char* name;
  char type;
  int len, dec;
};

bool hasFieldBeginning(const std::vector<table::FieldDef>& fields, const std::string& name) {
  for (const auto& f : fields)
    if (rt::upper(f.name).starts_with(name)) return true;
  return false;
}

// Appends the fields to the table's structure when `needed` says so; true when it converted.
bool appendFields(const char* var, const std::function<bool(const std::vector<table::FieldDef>&)>& needed,
                  const std::vector<NewField>& add) {
  const Value desc = rt::publics::get(var);
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  std::vector<table::FieldDef> fields = w->structure();
  if (!needed(fields)) return false;
  for (const auto& f : add) fields.push_back({f.name, f.type, f.len, f.dec});
  return callIfExists("DBCONV", {desc, table::structureToArray(fields)}).logicalOr(false);
}

void convertArticlesAndEnd(const std::function<bool(const std::vector<table::FieldDef>&)>& needed, const std::vector<NewField>& add) {
  if (!appendFields("agtor", needed, add)) return;
  say("Konverzió történt, a programot újra kell indítani !");
  endTheProgram();
}

}  // namespace

void RVISSZA(const Value& tableDesc) {
  VAB_PROC("RVISSZA");
  const Value browse = callIfExists("GETKBROWS");
  const Value answer = callIfExists("RMESSAGEBOX", {Value(), Value("Törölt adatsor visszaállítása !"),
                                                    Value("A törölt adatsor visszaállítható ?"), Value(), Value("IN")});
  if (rt::upper(answer.stringOr("")).substr(0, 1) != "I") return;
  if (!TableDesc::isDescriptor(tableDesc)) return;
  auto& areas = table::workAreas();
  const int area = areas.areaOf(TableDesc(tableDesc).alias());
  table::WorkArea* w = areas.area(area);
  if (!w || w->eof()) return;
  if (!DB_IO(Value(area), DBIO_RLOCK)) return;
  w->recall();
  DB_IO(Value(area), DBIO_UNLOCK);
  DB_IO(Value(area), DBIO_COMMIT);
  if (browse.isObject()) form::callObj(browse, "RefreshCurrent");
}

void SZFEJENGCONV() {
  VAB_PROC("SZFEJENGCONV");
  appendFields("szlafej", [](const auto& f) { return f.size() < 25; }, {{"SZKPVEVO", 'C', 30, 0}, {"SZFENG", 'N', 4, 1}});
}

void AGMESZCONV() {
  VAB_PROC("AGMESZCONV");
  convertArticlesAndEnd([](const auto& f) { return !hasFieldBeginning(f, "AMESZORZ") && !hasFieldBeginning(f, "ATOMEG"); },
                        {{"AMESZORZ", 'N', 10, 3}});
}

void TTAGCONV() {
  VAB_PROC("TTAGCONV");
  convertArticlesAndEnd([](const auto& f) { return !hasFieldBeginning(f, "AMERETX"); },
                        {{"AMERETX", 'N', 5, 0}, {"AMERETY", 'N', 5, 0}, {"AMERETZ", 'N', 5, 0}, {"ASZIN", 'C', 30, 0}});
}

void RAKTSET() {
  VAB_PROC("RAKTSET");
  const Value desc = rt::publics::get("raktar");
  if (!TableDesc::isDescriptor(desc)) return;
  auto& areas = table::workAreas();
  const int previous = areas.current();
  DB_IO(desc, DBIO_CLOSE);
  // Opened for this window alone: removing rows and packing must not run under another's eyes.
  if (!DBSELECT(desc, Value(true), Value(1))) {
    say(lang("A készletadatok tisztítása most nem lehetséges, mert az állományt más is használja.|Nem történt törlés.",
             "Die Lagerbestände können jetzt nicht bereinigt werden, die Datei ist in Gebrauch.|Nichts wurde gelöscht.",
             "The stock records cannot be cleaned up now, the file is in use.|Nothing was removed."));
    areas.select(previous);
    return;
  }
  table::WorkArea* w = areas.currentArea();
  // A row is empty when its opening balance and every movement of it are zero.
  std::vector<int> amounts{3, 4};
  for (const char* f : {"RNOVEKM", "RNOVEKE", "RCSOKKM", "RCSOKKE"})
    if (const int p = w->fieldPos(f); p > 0) amounts.push_back(p);
  int removed = 0;
  for (w->goTop(); !w->eof(); w->skip()) {
    bool empty = true;
    for (int p : amounts) empty = empty && w->fieldGet(p).numberOr(0) == 0;
    if (!empty) continue;
    w->deleteRecord();
    ++removed;
  }
  w->commit();
  if (removed > 0) {
    w->setOrder(0);
    PACKKEPT(desc, *w);
  }
  DB_IO(desc, DBIO_CLOSE);
  areas.select(previous);
  // The clerk started it from the menu and sees nothing of the table: told what was done.
  const std::string count = std::to_string(removed);
  say(lang("A nyitókészlet nélküli készletadatok törlése kész.|Törölt sorok: ", "Lagerbestände ohne Anfangsbestand gelöscht.|Gelöschte Zeilen: ",
           "Stock records without opening stock removed.|Rows removed: ") +
      count);
}

namespace table_upkeep_detail {
void setProgramEnd(std::function<void()> end) {
  std::lock_guard lock(gEndMutex);
  gEnd = std::move(end);
}
}  // namespace table_upkeep_detail

VAB_REGISTER(sales_table_upkeep) {
  using rt::Args;
  rt::registerFunction("RVISSZA", [](Args a) { RVISSZA(a[1]); return Value(); }, 1, 1);
  rt::registerFunction("SZFEJENGCONV", [](Args) { SZFEJENGCONV(); return Value(); }, 0, 0);
  rt::registerFunction("AGMESZCONV", [](Args) { AGMESZCONV(); return Value(); }, 0, 0);
  rt::registerFunction("TTAGCONV", [](Args) { TTAGCONV(); return Value(); }, 0, 0);
  rt::registerEntryPoint("RAKTSET", [](Args) { RAKTSET(); return Value(); }, 0, 0);
}

}  // namespace vab::sales
