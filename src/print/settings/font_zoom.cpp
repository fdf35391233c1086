#include "print/settings/font_zoom.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/geometry.h"
#include "platform/gui/window.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/job/print_state.h"
#include "print/screen_size.h"
#include "ui/errorhandler.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

const std::vector<std::string> kSizes = {"8", "10", "11", "12", "14", "16", "18", "20", "22", "24"};
const std::vector<std::string> kZooms = {"100", "105", "110", "115", "120", "125", "130", "135", "140", "145", "150"};
// The program's standard font, whose size the font item replaces.
constexpr const char* kStandardFont = "8.Arial";

double desktop(const char* fn, bool width) {
  const Value v = util::callIfExists(fn);
  if (v.isNumeric()) return v.asNumber();
  const gui::Size s = gui::Window::desktopSize();
  return width ? s.width : s.height;
}

Value boxSpec() {
  return Value::array({Value(6), Value(15), Value(14), Value(55), Value(), Value(true), Value(9), Value(1), Value::number(-1.0)});
}

std::string zoomText(int percent) { return rt::padl(std::to_string(percent), 3); }

}  // namespace

bool restartConfirmed() {
  const std::string a = rt::upper(
      util::callIfExists("RMESSAGEBOX",
                         {Value(), Value(),
                          Value(txt("A beállítás érvényesítéséhez|ki kell lépnie a programból !|Kilép ?",
                                    "Wegen den Einstellungen|muss das Program neugestartet werden !|Gleich neustarten ?",
                                    "The program needs to be restarted !|Exit now ?")),
                          Value(), Value("IN")})
          .stringOr(""));
  return !a.empty() && a[0] == "IJY"[R_NYELVM() - 1];
}

void RFONTMERET() {
  const double w = desktop("APPDESKTOPX", true);
  const std::string old = rt::publics::get("cZTFont").stringOr("");
  size_t k = 1;
  Value screen;
  if (rt::findVar("TScreen", screen)) k = kSizes.size();
  else if (w > 1500) k = 6;
  else if (w > 900) k = 4;
  else if (w > 700) k = 2;
  std::vector<std::string> entries;
  for (size_t i = 0; i < k; ++i) entries.push_back(kSizes[i] + txt(" betűméret", " Charaktergrösse", " font size"));
  std::string current = old.substr(0, 2);
  current.erase(std::remove(current.begin(), current.end(), '.'), current.end());
  const auto at = std::find(kSizes.begin(), kSizes.end(), current);
  const int start = at == kSizes.end() ? 1 : std::min(static_cast<int>(at - kSizes.begin()) + 1, static_cast<int>(k));
  const int choice =
      printChoice(entries, entries, txt("Betűméret beállítás", "Charaktergrösse einstellen", "Set font size"), start, boxSpec());
  if (choice < 1) return;
  std::string font = kStandardFont;
  const std::string size = std::to_string(static_cast<int>(gui::fontPointSize(font)));
  for (size_t pos = 0; (pos = font.find(size, pos)) != std::string::npos; pos += kSizes[choice - 1].size())
    font.replace(pos, size.size(), kSizes[choice - 1]);
  if (font == old) return;
  if (!restartConfirmed()) return;
  util::callIfExists("DBCLOSEALL");
  rt::publics::set("cZTFont", Value(font));
  util::callIfExists("ZTBETUSAV");
  RQUIT();
}

void RFONTNAGYIT() {
  std::vector<std::string> entries;
  for (const auto& z : kZooms) entries.push_back(z + " %");
  const int choice = printChoice(entries, entries, txt("Betűméret nagyítás", "Charaktergrösse einstellen", "Set font size"),
                                 TORZFELD(kZooms), boxSpec());
  if (choice < 1) return;
  std::string dir = "M";
  if (choice > 1)
    dir = rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Vízszintesen, függőlegesen, mindkét irányban"),
                                                       Value("Vízszintes/Függőleges/Mindkettő"), Value("VFM")})
                        .stringOr(""));
  const int percent = std::stoi(kZooms[choice - 1]);
  const int h = dir == "V" || dir == "M" ? percent : 100;
  const int v = dir == "F" || dir == "M" ? percent : 100;
  rt::writeFileAtomic(rt::resolveTaskPath(zoomFileName()), zoomText(h) + "," + zoomText(v));
  const double w0 = util::callIfExists("DEF_FONTWIDTH0").numberOr(0), h0 = util::callIfExists("DEF_FONTHEIGHT0").numberOr(0);
  if (w0 > 0) util::callIfExists("DEF_FONTWIDTH", {Value::number(std::round(w0 * h / 100))});
  if (h0 > 0) util::callIfExists("DEF_FONTHEIGHT", {Value::number(std::round(h0 * v / 100))});
}

int TORZFELD(const std::vector<std::string>& percentages) {
  const std::string found = util::callIfExists("FILEPATH", {Value(zoomFileName())}).stringOr("");
  if (found.empty()) return 1;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(found), text)) return 1;
  text.resize(std::max<size_t>(text.size(), 7), ' ');
  const std::string larger = std::max(text.substr(0, 3), text.substr(4, 3));
  if (larger < "100") return 1;
  const auto at = std::find(percentages.begin(), percentages.end(), larger);
  return at == percentages.end() ? 1 : static_cast<int>(at - percentages.begin()) + 1;
}

std::pair<int, int> KEPMODGET() {
  const double w = desktop("APPDESKTOPX", true), h = desktop("APPDESKTOPY", false);
  if (w <= 650) return {79, 25};
  const int cols = static_cast<int>(std::trunc((w - 20) / 8));
  int rows = static_cast<int>(std::trunc((h - 30) / 16)) - 4;
  if ((rows > 42 && util::logicalIfExists("LXP_OS", {}, false)) || util::logicalIfExists("LUJWINDOWS", {}, true)) rows -= 2;
  return {cols, rows};
}

double ZTBETUSIZE() {
  Value f;
  if (!rt::findVar("cZTFont", f) || rt::isEmpty(f)) return 8;
  return std::atof(f.stringOr("").c_str());
}

VAB_REGISTER(print_font_zoom) {
  using rt::Args;
  rt::registerFunction("RFONTMERET", [](Args) { RFONTMERET(); return Value(); }, 0, 0);
  rt::registerEntryPoint("RFONTNAGYIT", [](Args) { RFONTNAGYIT(); return Value(); }, 0, 0);
  rt::registerFunction("TORZFELD", [](Args a) {
    std::vector<std::string> p;
    if (a[1].isArray())
      for (const Value& v : a[1].asArray()->items) p.push_back(v.stringOr(""));
    return Value(TORZFELD(p));
  }, 0, 1);
  rt::registerFunction("KEPMODGET", [](Args) {
    auto [c, r] = KEPMODGET();
    return Value::array({Value(c), Value(r)});
  }, 0, 0);
  rt::registerFunction("ZTBETUSIZE", [](Args) { return Value::number(ZTBETUSIZE()); }, 0, 0);
}

}  // namespace vab
