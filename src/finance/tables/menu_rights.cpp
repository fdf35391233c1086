// The menu-rights browse, picture files by base name, the print font chosen by marker files and
// the save dialog of XML output files.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "app/menu/menurights.h"
#include "app/menu/menutable.h"
#include "app/screen/rootwin.h"
#include "db/access/access.h"
#include "finance/tables/form_detail.h"
#include "finance/tables/form_helpers.h"
#include "platform/gui/controls.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/browse/kodbrowse.h"
#include "ui/msgbox.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::finance {

using rt::Args;
using rt::Value;

namespace {
std::mutex ffFontMutex;
std::optional<std::string> ffFont;
}  // namespace

namespace detail {
void resetMenuHelpers() {
  std::lock_guard lock(ffFontMutex);
  ffFont.reset();
}
}  // namespace detail

void MENUILLKARB() {
  // Required rights are changed only by the unrestricted level, whoever starts the browse.
  if (!fullRightsOrSay()) return;
  rt::PrivateScope scope;
  Value& desc = scope.declare("MenuDbf", MENUDBF());
  scope.declare("GetElfFL", Value(""));
  scope.declare("nBrMove", Value(0));
  if (!desc.isArray() || desc.asArray()->size() < 3) return;
  // The headings of this browse only: a copy, so the menu table's own descriptor keeps its own.
  desc = Value(std::make_shared<rt::Array>(*desc.asArray()));
  desc.asArray()->at(3) = Value::array({Value("Menu;azon."), Value("Menüpont neve"), Value(), Value(), Value("Ill.;szint"), Value(),
                                        Value("Menü help szöveg")});
  if (!DBSELECT(desc, Value(true), Value(1))) return;
  const Value head = desc.asArray()->at(1);
  const std::string title = head.isArray() && head.asArray()->size() >= 2 ? head.asArray()->at(2).stringOr("") : std::string();
  Value cols = Value::array({Value(1), Value(2), Value(5), Value(7)});
  browse::KodBrowseCall call;
  call.aDataBase = desc;
  call.aAblak = Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)});
  call.title = Value::array({Value(title), util::callIfExists("WMG", {Value("K")})});
  call.fldSpec = &cols;
  call.flag9 = Value(false);
  call.mezoEdit = Value::array({Value(false), Value(false), Value(), Value(false)});
  browse::KODBROWSE(call);
  DB_IO(desc, DBIO_CLOSE);
}

std::string KEPFILEKERES(const std::string& base) {
  const bool bare = firmBegins("TOMIZ");
  for (const char* ext : {".BMP", ".JPG", ".GIF"}) {
    const std::string name = base + ext;
    if (bare) {
      if (rt::findInDir(rt::taskDataDir(), name)) return name;
    } else if (std::string found = FILEPATH(name); !found.empty()) {
      return found;
    }
  }
  return {};
}

std::string CIMSOR1() {
  std::lock_guard lock(ffFontMutex);
  if (ffFont) return *ffFont;
  std::string font = "12.Courier New";
  for (int size = 11; size >= 6; --size)
    if (VANFILE("COURIR" + std::to_string(size) + ".TXT")) font = std::to_string(size) + ".Courier New";
  // The special font of "SPECFONT.TXT" goes with an outside routine (lAdvert) that this program
  // does not have: without it the marker files decide.
  if (rt::functionExists("lAdvert") && util::logicalIfExists("lAdvert", {}, false)) {
    std::string raw;
    if (auto path = rt::findInDir(rt::taskDataDir(), "SPECFONT.TXT"); path && rt::readFile(*path, raw)) {
      const std::string line(rt::alltrim(rt::memoLine(raw, 79, 1)));
      font = line;
    }
  }
  ffFont = font;
  return font;
}

std::string MENTDIRSET(const std::string& proposed, Value& folder) {
  gui::FileDialogOptions o;
  o.title = "Mentés";
  o.fileName = proposed;
  o.filters = {{"XML állomány mentése", "*.XML;*.xml"}};
  o.save = true;
  if (folder.isString() && !rt::alltrim(folder.asString()).empty()) o.directory = rt::resolveTaskPath(folder.asString());
  const auto root = ROOTWINDOW();
  std::optional<std::string> chosen = gui::fileDialog(o, root.get());
  if (!chosen || chosen->empty()) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nem választott ki környezetet !|A program könyvtárába történik a mentés !")});
    return {};
  }
  std::string f = *chosen;
  if (!f.empty() && f.find('.') == std::string::npos) f += ".xml";
  // The folder ends with the separator, so that callers append a bare file name to it.
  if (const size_t slash = f.find_last_of('/'); slash != std::string::npos) folder = Value(f.substr(0, slash + 1));
  return f;
}

VAB_REGISTER(finance_menu_rights) {
  rt::registerEntryPoint("MENUILLKARB", [](Args) {
    MENUILLKARB();
    return Value();
  }, 0, 0);
  rt::registerFunction("KEPFILEKERES", [](Args a) { return Value(KEPFILEKERES(a[1].stringOr(""))); }, 0, 1);
  rt::registerFunction("CIMSOR1", [](Args) { return Value(CIMSOR1()); }, 0, 0);
  rt::registerFunction("MENTDIRSET", [](Args a) {
    Value local;
    Value& folder = a.count() >= 2 ? a.ref(2) : local;
    return Value(MENTDIRSET(a[1].stringOr(""), folder));
  }, 0, 2);
}

namespace testing {
void resetFormHelperCaches() {
  detail::resetAdvanceCodes();
  detail::resetPrintHelpers();
  detail::resetCashCustomer();
  detail::resetMenuHelpers();
}
}  // namespace testing

}  // namespace vab::finance
