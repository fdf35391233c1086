#include "app/menu/menurights.h"

#include <filesystem>
#include <system_error>

#include "app/menu/menutable.h"
#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab {
namespace {

using rt::Value;

struct AddedRow {
  const char* caption;
  const char* call;
  const char* help;
};
const AddedRow kAdded[] = {
    {"Adóhatósági ellenőrző szolgáltatás", "NavSzlaJel()", ""},
    {"Online számla techn.felhasználó lista", "OSUgyintLst()", "A technikai felhasználó adatainak listája / karbantartása !"},
    {"Online számla forgalom lista", "OSSzlaLst()", "NAV online számla rendszerrel folytatott kommunikáció részletes listája"},
    {"Online számla rendszer elérés ellenőrzése", "OsElesEll()", "NAV online számla rendszerrel történő kommunikáció ellenőrzése"},
    {"NAV-nak bejelentendő számlák ellenőrzése", "OsFeladEll()", "NAV online számla rendszerébe bejelentendő számlák státuszának ellenőrzése"},
    {"Közvetített szolg.cikkszámok", "SZOVKARB(,'KOZVSZLG.TXT')", ""},
};

table::WorkArea* current() { return table::workAreas().currentArea(); }

bool fullRights() {
  Value level;
  return rt::findVar("nIllKulcs", level) && level.isNumeric() && level.asNumber() >= 9;
}

}  // namespace

bool fullRightsOrSay() {
  if (fullRights()) return true;
  util::callIfExists("RMESSAGEBOX", {Value(), Value("Illetékességi szint hiba"),
                                     Value("Az adott funkció kezdeményezésére nem illetékes !")});
  return false;
}

void MENUKIEG() {
  rt::PrivateScope scope;
  const Value desc = scope.declare("menudbf", MENUDBF());
  Value save, area;
  if (!DBSET(desc, save, Value(1), &area)) return;
  table::WorkArea* w = current();
  const auto fields = w->structure();
  const size_t width = fields.empty() ? 10 : static_cast<size_t>(fields[0].len);
  const std::string id = rt::padr("MENU4", width);
  if (w->seek(Value(id))) {
    const bool online = VANDBFILE("OSSZAMLA");
    bool want[6] = {true, online, online, online, online, true};
    for (; !w->eof() && w->fieldGet(1).stringOr("") == id; w->skip(1)) {
      const std::string call = rt::upper(rt::alltrim(w->fieldGet(3).stringOr("")));
      if (call.rfind("NAVSZLAJEL", 0) == 0) want[0] = false;
      if (call.rfind("OSUGYINTLST", 0) == 0) want[1] = want[2] = want[3] = false;
      if (call.rfind("OSFELADELL", 0) == 0) want[4] = false;
      if (call.rfind("SZOVKARB(,'KOZVSZLG.TXT')", 0) == 0) want[5] = false;
    }
    for (size_t i = 0; i < std::size(kAdded); ++i) {
      if (!want[i] || !DB_IO(desc, DBIO_APPEND)) continue;
      w = current();
      w->fieldPut(1, Value("MENU4"));
      w->fieldPut(2, Value(kAdded[i].caption));
      w->fieldPut(3, Value(kAdded[i].call));
      w->fieldPut(7, Value(kAdded[i].help));
      DB_IO(desc, DBIO_UNLOCK);
    }
    DB_IO(desc, DBIO_COMMIT);
  }
  DBREST(save);
  DB_IO(desc, DBIO_CLOSE);
}

std::vector<std::string> deletePersonalMenus() {
  std::vector<std::string> failed;
  const std::string dir = rt::taskDataDir();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    const std::string up = rt::upper(name);
    if (!e.is_regular_file() || up.size() < 8 || up.rfind("MENU", 0) != 0 || up.compare(up.size() - 4, 4, ".DBF") != 0 ||
        up.rfind("MENUDBF", 0) == 0)
      continue;
    std::error_code rm;
    if (!std::filesystem::remove(e.path(), rm) || rm) failed.push_back(name);
  }
  return failed;
}

void MENUIEDIT() {
  VAB_PROC("MENUIEDIT");  // the picker chooses its key line by its caller
  // Rights are changed only by the unrestricted level, whoever starts the editor.
  if (!fullRightsOrSay()) return;
  rt::PrivateScope scope;
  Value& desc = scope.declare("MenuDbf", MENUDBF());
  const Value titles = Value::array({Value("Menü"), Value("Feldolgozás"), Value(""), Value(""), Value("Szint"), Value("")});
  desc.asArray()->at(2) = titles;
  desc.asArray()->at(3) = titles;
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  current()->goTop();
  const Value edit = Value(rt::CodeBlock::fromFunction([](rt::Args a) {
    MENUGET(a[1], static_cast<int>(a[2].numberOr(0)), static_cast<int>(a[3].numberOr(0)));
    return Value();
  }, "{|oB,nCol,nRec|MenuGet(oB,nCol,nRec)}"));
  callOrSay("KODKERES",
            {Value::array({Value(1), Value(12), Value(23), Value(68), Value(), Value(true), Value(3), Value(1)}),
             Value("Illetékesség módosítása"), Value::array({Value(1), Value(2), Value(3), Value(5)}), Value("MENU"),
             // The picker heads the columns it shows, in their order: the caption, the
             // workstation's mark and the level.
             Value::array({Value("Menü"), Value("Feldolgozás"), Value("Szint")}),
             Value(1), Value(2), Value(), Value(), Value(), Value(), Value(), Value::array({Value(), Value(), edit})},
            "Illetékesség módosítása");
  const std::string answer =
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A személyre szabott menükben is érvényesíteni akarja ?|(A gyorsindítást újra be kell állítani !)"),
                                         Value(), Value("IN")})
          .stringOr("");
  if (answer == "I" || answer == "J" || answer == "Y") {
    const auto failed = deletePersonalMenus();
    for (const std::string& f : failed)
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(f + "|állomány nem törölhető !")});
  }
  DB_IO(desc, DBIO_CLOSE);
}

void MENUGET(const Value& browse, int column, int record) {
  if (!fullRights()) return;
  Value desc;
  rt::findVar("MenuDbf", desc);
  if (!desc.isArray()) desc = MENUDBF();
  table::WorkArea* w = current();
  if (!w) return;
  const auto fields = w->structure();
  const bool numeric = fields.size() >= 5 && fields[4].type == 'N';
  Value col;
  if (browse.isObject()) {
    try {
      std::vector<Value> args{Value(column)};
      col = browse.asObject()->callMethod("getColumn", rt::Args(std::span<Value>(args)));
    } catch (const rt::RuntimeError&) {
    }
  }
  if (col.isObject()) {
    Value cargo = col.asObject()->getMember("cargo");
    if (rt::isEmpty(cargo))
      col.asObject()->setMember("cargo", Value::array({Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(true); }, "{||.T.}")),
                                                       Value(numeric ? "9" : "@!")}));
  }
  w->goTo(static_cast<uint32_t>(record));
  util::callIfExists("DOGET", {browse, desc, Value(false), Value(1)});
  if (!col.isObject()) return;
  Value link = col.asObject()->getMember("dataLink");
  if (!link.isBlock()) return;
  if (!DB_IO(desc, DBIO_RLOCK)) return;
  current()->fieldPut(5, rt::evalBlock(link));
  DB_IO(desc, DBIO_COMMIT);
  DB_IO(desc, DBIO_UNLOCK);
}

VAB_REGISTER(menu_rights) {
  using rt::Args;
  rt::registerFunction("MENUKIEG", [](Args) { MENUKIEG(); return Value(); }, 0, 0);
  rt::registerEntryPoint("MENUIEDIT", [](Args) { MENUIEDIT(); return Value(); }, 0, 0);
  rt::registerFunction("MENUGET", [](Args a) {
    MENUGET(a[1], static_cast<int>(a[2].numberOr(0)), static_cast<int>(a[3].numberOr(0)));
    return Value();
  }, 3, 3);
}

}  // namespace vab
