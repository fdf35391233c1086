// The base module ZT_BASE: the settings boxes of printing and display (each saved with PARSAV),
// the print engine's dialogs by name, this workstation's quick-start marks, the reindex run and
// table conversion. Backup, restore and the year archive are in zt_data.cpp, the user rights
// in zt_rights.cpp.
#include <cstdio>
#include <fstream>
#include <map>
#include <utility>

#include "app/menu/lib_dialogs.h"
#include "app/menu/menurights.h"
#include "app/menu/menutable.h"
#include "app/menu/zt_modules.h"
#include "app/settings/settings.h"
#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "db/engine/engine.h"
#include "platform/gui/menu.h"
#include "platform/print/printer_settings.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/libraries.h"

namespace vab::zt {

using rt::Value;

namespace {

struct Choice {
  std::string label;
  Value value;
};

// A choice box over a setting: the current value preselected; the choice stored and saved.
bool chooseSetting(const char* name, const std::string& title, const std::vector<Choice>& choices) {
  const Value current = util::readSetting(name);
  std::vector<std::string> labels;
  int at = 1;
  for (size_t i = 0; i < choices.size(); ++i) {
    labels.push_back(choices[i].label);
    if (rt::valuesEqual(choices[i].value, current, true)) at = static_cast<int>(i) + 1;
  }
  const int chosen = libdlg::choiceBox(title, labels, at);
  if (chosen <= 0) return false;
  rt::publics::set(name, choices[static_cast<size_t>(chosen - 1)].value);
  PARSAV();
  return true;
}

void marginBox() {
  std::vector<Choice> c;
  for (int i = 0; i <= 20; ++i) c.push_back({std::to_string(i) + txt(" karakter", " Zeichen", " characters"), Value(i)});
  if (chooseSetting("SMBalMargo", txt("Bal margó", "Linke Marge", "Left margin"), c))
    util::callIfExists("SETBALMARGO", {rt::publics::get("SMBalMargo")});
}

void rowsPerPageBox() {
  std::vector<Choice> c;
  for (int i = 20; i <= 99; ++i) c.push_back({std::to_string(i), Value(i)});
  chooseSetting("SMSor_Lap", txt("Sorok száma laponként", "Reihen pro Seite", "Rows per page"), c);
}

void workDriveBox() {
  std::vector<Choice> c{{txt("Automatikus", "Automatisch", "Automatic"), Value("")}};
  for (char d = 'A'; d <= 'Z'; ++d)
    if (auto root = rt::driveRoot(d)) c.push_back({std::string(1, d) + ": (" + *root + ")", Value(std::string(1, d))});
  if (chooseSetting("SMTmpDrv", txt("Munka meghajtó", "Arbeitslaufwerk", "Work drive"), c))
    util::callIfExists("C_TEMPDIR", {Value(true)});
}

// EzrMod1_: a true argument sets the years of lists, anything else those of data entry.
void yearDigitsBox(const Value& lists) {
  const bool forLists = lists.isLogical() && lists.asLogical();
  chooseSetting(forLists ? "SMXEvezred" : "SMEvezred",
                forLists ? txt("Dátum formátum listákon", "Datumformat für Listen", "Date format on lists")
                         : txt("Dátum formátum adatrögzítésnél", "Datumformat bei Datenangabe", "Date format for data entries"),
                {{txt("2 jegyű évszám (éé.hh.nn)", "2-stellige Jahreszahl (jj.mm.tt)", "2-digit years (yy.mm.dd)"), Value(false)},
                 {txt("4 jegyű évszám (éééé.hh.nn)", "4-stellige Jahreszahl (jjjj.mm.tt)", "4-digit years (yyyy.mm.dd)"), Value(true)}});
}

void printerTargetBox() {
  std::vector<Choice> c;
  for (const char* port : {"LPT1", "LPT2", "LPT3", "COM1", "COM2"}) c.push_back({port, Value(port)});
  for (const std::string& p : print::printerNames()) c.push_back({p, Value(p)});
  chooseSetting("SMPrinter", txt("Nyomtató eszköz (Dos)", "DOS Drucker", "DOS printer"), c);
}

// PrKdKer_: the code page sent to character printers (the two the printer conversion knows).
void codePageBox() {
  chooseSetting("SMPrKod", txt("Nyomtató kódlap", "Drucker Codepage", "Printer code page"),
                {{txt("437 (ékezetek nélkül)", "437 (ohne Akzente)", "437 (no accents)"), Value(437)},
                 {"852 (Latin-2)", Value(852)}});
}

// WMenuFeldB (menu id, items, flag): the quick-start items as the menu builder collects them from
// the menu table under that root, with the pinned saved lists after them, appended to `items`.
void quickStartItems(const Value& root, const Value& items) {
  if (!items.isArray()) return;
  Value quick = Value::array();
  auto scratch = std::make_shared<gui::Menu>();
  const std::string id(rt::alltrim(root.stringOr("")));
  MENUFELD(id.empty() ? std::string("MENU") : id, scratch, quick);
  if (rt::functionExists("KIMUTFELD") && util::logicalIfExists("VANKIMUT", {}, false)) {
    std::vector<Value> args{quick};
    rt::callFunction("KIMUTFELD", rt::Args(std::span<Value>(args)));
    if (args[0].isArray()) quick = args[0];
  }
  if (quick.isArray())
    for (const Value& item : quick.asArray()->items) items.asArray()->items.push_back(item);
}

// BMEdit: the quick-start marks of this workstation's position in the menu table.
void quickStartMarks() {
  rt::PrivateScope scope;
  const Value desc = scope.declare("MenuDbf", MENUDBF());
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  const auto fields = w->structure();
  const int width = fields.size() >= 4 ? fields[3].len : 1;
  int pos = std::min(FELHNETID(RNETID(), std::string(rt::alltrim(w->fieldGet(7).stringOr("")))), width);
  if (pos == 0) pos = 1;
  std::vector<uint32_t> records;
  std::vector<std::string> captions;
  std::vector<int> marked;
  for (w->skip(1); !w->eof(); w->skip(1)) {
    if (std::string(rt::alltrim(w->fieldGet(3).stringOr(""))).empty()) continue;
    records.push_back(w->recNo());
    std::string caption(rt::alltrim(w->fieldGet(2).stringOr("")));
    std::erase(caption, '~');
    captions.push_back(caption);
    const std::string marks = w->fieldGet(4).stringOr("");
    const std::string mark(rt::substr(marks, pos, 1));
    if (!mark.empty() && mark != " ") marked.push_back(static_cast<int>(records.size()));
  }
  const auto chosen = libdlg::markBox(txt("Gyorsindítás beállítása", "Schnelltasten wählen", "Set quick buttons"), captions, marked);
  if (!chosen) {
    DB_IO(desc, DBIO_CLOSE);
    return;
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const bool on = std::find(chosen->begin(), chosen->end(), static_cast<int>(i) + 1) != chosen->end();
    w->goTo(records[i]);
    std::string marks = rt::padr(w->fieldGet(4).stringOr(""), static_cast<size_t>(width));
    const std::string now(rt::substr(marks, pos, 1));
    if ((now != " ") == on) continue;
    if (!DB_IO(desc, DBIO_RLOCK)) continue;
    w = table::workAreas().currentArea();
    marks = rt::padr(w->fieldGet(4).stringOr(""), static_cast<size_t>(width));
    marks = std::string(rt::utf8Left(marks, static_cast<size_t>(pos - 1))) + (on ? "*" : " ") +
            std::string(rt::substr(marks, pos + 1, static_cast<size_t>(width)));
    w->fieldPut(4, Value(marks));
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
  }
  DB_IO(desc, DBIO_CLOSE);
  // The buttons of the root window follow the new marks: the quick-start list as the menu
  // builder makes it, with the saved lists after it.
  if (rt::functionExists("BOOKMARKPUSHB")) {
    const Value quick = Value::array();
    quickStartItems(Value("MENU"), quick);
    rt::callFunction("BOOKMARKPUSHB", {quick, Value(true)});
  }
}

uint32_t recordCountOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[8] = {};
  if (!in.read(reinterpret_cast<char*>(h), 8)) return 0;
  return h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<uint32_t>(h[7]) << 24);
}

// A descriptor of a catalogue table that has none set up (the menu table, tables the dictionary
// does not describe): its engine and the catalogue's indexes, those that only a marker or a
// switch adds when their index file is there.
Value catalogueDescriptor(const db::CatalogueTable& t) {
  std::vector<IndexSpec> indexes;
  for (const db::CatalogueIndex& ix : t.indexes) {
    if (!db::createdInNewDataDir(ix) && FILEPATH(ix.name + ".NTX").empty()) continue;
    indexes.push_back(IndexSpec{ix.name, ix.key, Value(), ix.unique, Value(),
                                ix.forCondition.empty() ? Value() : Value(ix.forCondition)});
  }
  const Value engine = t.engine == db::CatalogueEngine::Default ? Value() : Value(db::catalogueEngineName(t.engine));
  return makeDescriptor(TableHead{t.file, t.file, false, engine}, Value(), Value(), indexes);
}

// The reindex run: every table of the catalogue that this data directory holds is opened with
// the rebuild flag, which rebuilds each of its indexes. The run's table list is aDbfList.
void reindexRun() {
  VAB_PROC("REIND");
  if (!fullRightsOrSay()) return;
  rt::PrivateScope scope;
  std::vector<Value> list;
  std::vector<Value> descs;
  for (const db::CatalogueTable& t : db::Catalogue::builtin().tables()) {
    const std::string path = FILEPATH(t.file + ".DBF");
    if (path.empty()) continue;
    Value desc;
    if (!rt::publics::tryGet(t.alias, desc) || !desc.isArray()) desc = catalogueDescriptor(t);
    const std::string real = realPath(path);
    list.push_back(Value::array({Value(t.file + ".DBF"), Value(), Value(), Value(), Value(),
                                 Value(std::to_string(recordCountOf(real.empty() ? path : real))), Value(true)}));
    descs.push_back(desc);
  }
  scope.declare("aDbfList", Value::array(list));
  int done = 0;
  for (const Value& desc : descs) {
    // A table this thread has open is closed first: the open is what rebuilds.
    DB_IO(desc, DBIO_CLOSE);
    if (DBSELECT(desc, Value(false), Value(1), Value(true))) ++done;
    DB_IO(desc, DBIO_CLOSE);
  }
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(txt("Az indexek újraépítése befejeződött.", "Die Indexe sind neu aufgebaut.",
                                                                 "The indexes have been rebuilt.") + "|" +
                                                             std::to_string(done) + txt(" tábla", " Tabellen", " tables"))});
}

// Reaches a function of the print engine by name, or says that it is not there.
Value printEngine(const char* name, const std::string& what) { return callOrSay(name, {}, what); }

}  // namespace

VAB_REGISTER(menu_zt_base) {
  using rt::Args;
  std::map<std::string, rt::NativeFn> fns{
      {"MargoMod_", [](Args) { marginBox(); return Value(); }},
      {"SorSz_Mod_", [](Args) { rowsPerPageBox(); return Value(); }},
      {"TmpDrvMod_", [](Args) { workDriveBox(); return Value(); }},
      {"EzrMod1_", [](Args a) { yearDigitsBox(a[1]); return Value(); }},
      {"OutMod_", [](Args) { printerTargetBox(); return Value(); }},
      {"PrKdKer_", [](Args) { codePageBox(); return Value(); }},
      {"PSetup", [](Args) { return printEngine("PSETUP", txt("Nyomtató kiválasztás", "Druckerauswahl", "Printer selection")); }},
      {"FntSet", [](Args) { return printEngine("FNTSET", txt("Grafikus betűtípus", "Graphische Schriftart", "Graphic font")); }},
      {"PO_Rend_", [](Args) { return printEngine("PR_DEF", txt("Nyomtató tulajdonságok (Dos)", "DOS Drucker Einstellungen", "DOS printer options")); }},
      {"BMEdit", [](Args) { quickStartMarks(); return Value(); }},
      {"WMenuFeldB", [](Args a) { quickStartItems(a[1], a[2]); return Value(); }},
      {"ReInd_", [](Args) { reindexRun(); return Value(); }},
      // DBConv_ (table descriptor, new structure, ...): the engine's restructure.
      {"DBConv_", [](Args a) { return Value(DBCONV(a[1], a[2])); }},
  };
  addDataEntries(fns);
  addRightsEntries(fns);
  registerLibraryModule("ZT_BASE", std::move(fns));
}

}  // namespace vab::zt
