#include "master/articles/deletion_check.h"

#include <string>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"

namespace vab::articles {

using rt::Value;

namespace {

struct Use {
  const char* desc;  // descriptor variable
  int order;         // its order by article
  const char* hu;
  const char* de;
};

// Searched in this order, so the message lists the kinds the same way every time.
constexpr Use kUses[] = {
    {"srendtet", 3, "rendelésünk, ", "Bestellung, "},
    {"bsztet", 2, "beszállításunk, ", "Zulieferung, "},
    {"raktar", 2, "készletünk, ", "Lagerstand, "},
    {"forg", 2, "forgalmunk, ", "Umsatz, "},
    {"rendtet", 3, "v.rendelésünk, ", "Kundenbestellung, "},
    {"szlatet", 2, "számlánk, ", "Rechnung, "},
};

// English users get the German texts: the choice is Hungarian or not.
bool hungarian() {
  Value v;
  return !(rt::findVar("lHun", v) && v.isLogical()) || v.asLogical();
}

void replaceAll(std::string& s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
}

// SET DELETED as it was, whichever way the search leaves.
class DeletedHidden {
 public:
  DeletedHidden() : was_(rt::currentTask().settings.deleted) { rt::currentTask().settings.deleted = true; }
  ~DeletedHidden() { rt::currentTask().settings.deleted = was_; }
  DeletedHidden(const DeletedHidden&) = delete;
  DeletedHidden& operator=(const DeletedHidden&) = delete;

 private:
  bool was_;
};

}  // namespace

bool TOROLHETO(const Value& code) {
  DeletedHidden hidden;
  const bool hun = hungarian();
  std::string text = hun ? "Az árura|" : "Es gibt|";
  bool free = true;
  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();

  for (const Use& u : kUses) {
    const Value desc = rt::publics::get(u.desc);
    if (!TableDesc::isDescriptor(desc)) {
      if (&u == &kUses[0]) return false;
      continue;
    }
    // A table the caller had open stays open, on its own order and record.
    const bool wasOpen = areas.areaOf(TableDesc(desc).alias()) > 0;
    Value save;
    if (!DBSET(desc, save, Value(u.order))) {
      areas.select(caller);
      if (&u != &kUses[0]) continue;
      // Refused, and said why: the clerk would otherwise see the deletion simply not happen.
      rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(hun ? "Az áru felhasználása nem ellenőrizhető !|Nem törölhető !"
                                                                     : "Verwendung nicht prüfbar !|Nicht löschbar !")});
      return false;
    }
    table::WorkArea* wa = areas.currentArea();
    if (wa && wa->seek(code, false)) {
      text += hun ? u.hu : u.de;
      free = false;
    }
    if (wasOpen) {
      DBREST(save);
    } else {
      DB_IO(desc, DBIO_CLOSE);
    }
    areas.select(caller);
  }
  if (!free) {
    text.resize(text.size() - 2);
    if (rt::utf8Length(text) > 55) replaceAll(text, '|', ' ');
    text += hun ? "|van ! Nem törölhető !" : " datei|Nicht löschbar !";
    Value colour;
    rt::findVar("MSGSZIN", colour);
    rt::callFunction("RMESSAGEBOX", {Value::array({Value(21), Value(10), Value(23), Value(67), colour, Value(true), Value(5), Value(3)}),
                                     Value(), Value(text)});
  }
  return free;
}

VAB_REGISTER(articles_deletion_check) {
  rt::registerFunction("TOROLHETO", [](rt::Args a) { return Value(TOROLHETO(a[1])); }, 1, 1);
}

}  // namespace vab::articles
