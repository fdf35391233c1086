#include "sales/order_print/print_list.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/invoice_print/print_settings.h"
#include "sales/order_print/print_tables.h"
#include "sales/orders/list_guards.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/libraries.h"
#include "util/value_text.h"

namespace vab::sales::order_print {

namespace fs = std::filesystem;
using rt::Value;
using util::callOrSay;
using namespace lookup::common;

namespace {

constexpr int F6 = -5;
constexpr const char* kMailLibrary = "TOLMEK.DLL";

// The two template tests, found once for the whole run of the program.
struct TemplateTests {
  std::mutex m;
  std::optional<bool> word, excel;
};
TemplateTests& templates() {
  static TemplateTests t;
  return t;
}

bool isDir(const std::string& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The entry of the data directory named `name` in any letter case that is a folder.
std::optional<std::string> folderIn(const std::string& dir, const char* name) {
  const auto found = rt::findInDir(dir, name);
  if (!found) return std::nullopt;
  const std::string path = (fs::path(dir) / *found).string();
  return isDir(path) ? std::optional<std::string>(path) : std::nullopt;
}

bool wordFolderFound() { return folderIn(rt::taskDataDir(), "renddoc").has_value(); }

bool excelTemplateFound() {
  const auto excel = folderIn(rt::taskDataDir(), "_excel");
  const auto minta = excel ? folderIn(*excel, "minta") : std::nullopt;
  if (!minta) return false;
  std::error_code ec;
  for (fs::directory_iterator it(*minta, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && rt::fileMaskMatch("*.xls", it->path().filename().string())) return true;
  return false;
}

// The runtime's internet library is part of this program; an installation that must not offer
// what needs it says so in the environment (VAB_ASINET=0).
bool internetLibrary() {
  const char* v = std::getenv("VAB_ASINET");
  return !(v && std::string(rt::alltrim(v)) == "0");
}

}  // namespace

Value lookupCol(const char* table, int here, int there) {
  return Value::array({util::varValue(table), Value(here), Value(there)});
}

namespace print_list_detail {
void resetTemplateTests() {
  std::lock_guard lock(templates().m);
  templates().word.reset();
  templates().excel.reset();
}
}  // namespace print_list_detail

bool VANWORDVI() {
  TemplateTests& t = templates();
  std::lock_guard lock(t.m);
  if (!t.word) t.word = wordFolderFound();
  return *t.word;
}

bool VANEXCELVI() {
  TemplateTests& t = templates();
  std::lock_guard lock(t.m);
  if (!t.excel) t.excel = excelTemplateFound();
  return *t.excel;
}

std::string RENDOUTFILE() {
  table::WorkArea* w = table::workAreas().currentArea();
  const std::string alias = w ? rt::upper(w->alias()) : std::string();
  const std::string kind = std::string(alias.starts_with("S") ? "S" : "") + (alias.ends_with("A") ? "A" : "R");
  const std::string number = w ? std::string(rt::alltrim(DATATOSTR(w->fieldGet(2)))) : std::string();
  const std::string dir = rt::taskDataDir();
  const std::string folder = folderIn(dir, "renddoc").value_or((fs::path(dir) / "renddoc").string());
  std::string name;
  for (const char* letter : {"M", "N", "A"}) {
    name = kind + letter + number + ".doc";
    if (const auto found = rt::findInDir(folder, name)) return (fs::path(folder) / *found).string();
  }
  return (fs::path(folder) / name).string();
}

void printPositionKey(const Value& row, const Value& col) {
  NYPOSSET(Value("Nyomtatás pozícionálása"), Value("PRRENDAJ.TXT"), row, col);
}

int64_t exportLibrary() {
  if (libraryModuleFunctions(kMailLibrary).empty() || !internetLibrary()) return 0;
  const int64_t handle = DLLLOAD_R(Value(kMailLibrary));
  return handle > 0 ? handle : 0;
}

bool exportRoutineThere(const std::string& name, int64_t library) {
  if (rt::functionExists(name)) return true;
  return library > 0 && libraryModuleFunctions(kMailLibrary).count(rt::upper(name)) > 0;
}

Value callExportRoutine(const std::string& name, int64_t library, std::vector<Value> args) {
  if (rt::functionExists(name)) return rt::callFunction(name, rt::Args(std::span<Value>(args)));
  return libraryCall(library, name, std::move(args));
}

Value mailDocumentKey() {
  const std::string path = RENDOUTFILE();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    say(txt("A rendelés dokumentuma nem található: ", "Das Dokument der Bestellung fehlt: ",
            "The document of the order is missing: ") + path);
    return Value();
  }
  return callOrSay("MailAdat", {Value(path), fieldOfRow(2)}, txt("Az e-mail küldés", "Der E-Mail-Versand", "Sending e-mail"));
}

void VISSZNYOM(const Value& offerArg) {
  VAB_PROC("VISSZNYOM");
  const bool lAj = offerArg.logicalOr(false);
  // 1. The columns; the sixth shows the delivery deadline of the header.
  std::vector<Value> cols{Value(2), Value(3), lookupCol("partner", 7, 3), Value(6), lookupCol("szallmod", 11, 2),
                          Value(8), lookupCol("fizmod", 9, 2), Value(13)};
  const Value edits = Value::array(std::vector<Value>(cols.size(), Value(false)));

  // 2. The pair of tables the letters of this task print.
  usePrintTables(lAj);
  const AreaBack areaBack;
  const Value dbFej = util::varValue(printTables().header);
  if (!TableDesc::isDescriptor(dbFej)) return;

  // 3. Title and key help, in the program's language.
  const std::string title = lAj ? txt("Ajánlatok", "Angebote", "Offers") : txt("Megrendelések", "Bestellungen", "Orders");
  std::string help = WMG("K") + txt(",Nyomtatás:Enter,Szállító:F4,Megnéz:F5,Nyomtatás pozícionálás:F6",
                                    ",Drucken:Enter,Lieferschein:F4,Ansehen:F5,Druck positionieren:F6",
                                    ",Print:Enter,Waybill:F4,View:F5,Print positioning:F6");
  const Value start = block([] { return rt::callFunction("KBRGOBOTTOM"); }, "{||KBrGoBottom()}");

  // 4. The headers by number.
  if (!DBSELECT(dbFej, Value(false), Value(1))) return;
  // The title is this list's own: another window's browse of the table keeps its own.
  const DescView view(dbFej);
  view.setTitle(title);

  // 5. The hot keys put aside; the letter, or the cost estimate where estimates are made.
  const orders::KeysAside keysAside;
  const Value enter = VANFILE("KOLTSEGV.TXT")
                          ? block([lAj] { return callOrSay("KTGVPRN", {fieldOfRow(2), Value(lAj)}, txt("A költségvetés", "Der Kostenvoranschlag", "The cost estimate")); },
                                  "{||KtgVPrn(FieldGet(2),lAj)}")
                          : block([lAj] { return rt::callFunction("LEVELP", {fieldOfRow(2), Value(lAj)}); }, "{||LevelP(FieldGet(2),lAj)}");
  setKey(F5, block([lAj] { return rt::callFunction("RENDFKARB", {fieldOfRow(2), Value(4), Value(lAj)}); },
                   "{||RendFKarb(FieldGet(2),4,lAj)}"));
  // The letter reads F4 as the last key and prints the delivery note.
  setKey(F4, block([lAj] { return rt::callFunction("LEVELP", {fieldOfRow(2), Value(lAj)}); }, "{||LevelP(FieldGet(2),lAj)}"));
  setKey(F6, block([] { return printPositionKey(Value(3), Value(4)), Value(); },
                   "{||NyPosSet(\"Nyomtatás pozícionálása\",\"PRRENDAJ.TXT\",3,4)}"));

  // 6. Export and mail, where the mail library is installed.
  const int lang = R_NYELVM();
  const std::string shortTitle(rt::utf8Left(title, rt::utf8Length(title) - (lang == 3 ? 1 : 2)));
  if (const int64_t library = exportLibrary(); library > 0) {
    if (VANWORDVI()) {
      if (exportRoutineThere("WordVNyom", library)) {
        setKey(F7, block([library] { return callExportRoutine("WordVNyom", library, {fieldOfRow(2), Value(false)}); },
                         "{||WordVNyom(FieldGet(2),.F.)}"));
        help += ",F7:" + shortTitle + txt(" Word-be", " in Word", " to Word document");
      }
      setKey(F9, block([] { return mailDocumentKey(); }, "{||MailAdat(RendOutFile(),FieldGet(2))}"));
      help += ",F9:Megrendelés elküldés mail-ben";
    } else if (VANEXCELVI()) {
      if (exportRoutineThere("ExcVNyom", library)) {
        setKey(F7, block([library, lAj] { return callExportRoutine("ExcVNyom", library, {fieldOfRow(2), Value(""), Value(lAj), Value(false)}); },
                         "{||ExcVNyom(FieldGet(2),\"\",lAj,.F.)}"));
        help += ",F7:" + shortTitle + txt(" Excel-be", " in Excel", " to Excel document");
      }
    }
  }

  // 7. The browse, until the clerk leaves it.
  const Value win = Value::array({Value(1), Value(1), Value(22), Value(79), Value(), Value(true), Value(3), Value(1)});
  rt::callFunction("KODBROWSE", {dbFej, win, Value::array({Value(title), Value(help), start}), Value::array(std::move(cols)), Value(), Value(),
                   Value(), Value(), Value(), Value(), Value(), enter, Value(), edits});
  // 8. The work area and the hot keys come back as the guards end.
}

VAB_REGISTER(sales_order_print_list) {
  rt::registerEntryPoint("VISSZNYOM", [](rt::Args a) { VISSZNYOM(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("VANWORDVI", [](rt::Args) { return Value(VANWORDVI()); }, 0, 0);
  rt::registerFunction("VANEXCELVI", [](rt::Args) { return Value(VANEXCELVI()); }, 0, 0);
  rt::registerFunction("RENDOUTFILE", [](rt::Args) { return Value(RENDOUTFILE()); }, 0, 0);
}

}  // namespace vab::sales::order_print
