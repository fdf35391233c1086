#include "app/settings/fonts.h"

#include <cmath>
#include <filesystem>

#include "app/screen/rootwin.h"
#include "app/screen/winstack.h"
#include "app/settings/settings.h"
#include "app/start/end_of_run.h"
#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/msgbox.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/environment.h"

namespace vab {
namespace {

using rt::Value;

// Byte lengths of the pictures in the container, first and second variant of pictures 1 to 8.
constexpr int kHungarian[8][2] = {{901, 914}, {979, 1021}, {962, 998}, {904, 919}, {908, 933}, {945, 997}, {924, 954}, {215, 216}};
constexpr int kEnglish[8][2] = {{901, 914}, {1087, 1069}, {992, 1007}, {989, 1000}, {1045, 1068}, {997, 990}, {1007, 998}, {215, 216}};
constexpr int kGerman[8][2] = {{901, 914}, {1088, 1053}, {1019, 1000}, {974, 952}, {1013, 970}, {1101, 1033}, {1001, 983}, {215, 216}};

}  // namespace

std::string FILEPATHE(const std::string& name) {
  std::string found = util::callIfExists("FILEPATH", {Value(name)}).stringOr("");
  if (found.empty()) found = util::callIfExists("FILEPATH", {Value(name), Value(true)}).stringOr("");
  if (!found.empty()) return found;
  const std::string prog = programFileName();
  const std::string dir = prog.substr(0, prog.find_last_of('/') + 1);
  if (dir.empty()) return "";
  if (auto hit = rt::findInDir(dir, name)) return dir + *hit;
  return "";
}

Value BMPLOAD2(const std::string& bytes, Value& colour) {
  QImage img = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  if (rt::isEmpty(colour)) colour = Value(img.isNull() ? 0L : gui::rgbFromColor(img.pixelColor(0, 0)));
  auto bmp = std::make_shared<gui::Bitmap>(img, static_cast<long>(colour.numberOr(-1)));
  return Value(rt::ObjectPtr(bmp));
}

void TRANSBMPLOAD2() {
  const std::string prog = programFileMarkerName();
  const int (*table)[2] = kHungarian;
  std::string file;
  auto withSuffix = [](const char* suffix) { return std::string("ZT_FEM") + suffix + "DAT"; };
  if (prog.find("_E.") != std::string::npos) {
    file = FILEPATHE(withSuffix("_E."));
    table = kEnglish;
  } else if (prog.find("_D.") != std::string::npos) {
    file = FILEPATHE(withSuffix("_D."));
    table = kGerman;
  }
  if (file.empty()) {
    file = FILEPATHE("ZT_FEM.DAT");
    table = kHungarian;
  }
  if (file.empty()) return;
  std::string bytes;
  if (!rt::readFile(rt::resolveTaskPath(file), bytes)) return;
  Value all = rt::publics::get("aTransBmp");
  if (!all.isArray()) {
    all = Value::array(std::vector<Value>(8));
    rt::publics::set("aTransBmp", all);
  }
  static Value colour;  // one colour for the run: the first picture's background
  size_t pos = 0;
  for (int i = 0; i < 8; ++i) {
    std::vector<Value> pair;
    for (int v = 0; v < 2; ++v) {
      const size_t len = static_cast<size_t>(table[i][v]);
      const std::string part = pos < bytes.size() ? bytes.substr(pos, len) : std::string();
      pos += len;
      pair.push_back(BMPLOAD2(part, colour));
    }
    if (i == 7) pair.emplace_back();
    all.asArray()->at(i + 1) = Value::array(std::move(pair));
  }
}

int BUTTONSIZEMOD(double height) {
  const double f = LUJWINDOWS() && !LWINDOWS7() ? 1.1 : 1.05;
  return static_cast<int>(std::round(height * f));
}

int BUTTONSIZEMODI(double width) {
  const double f = LUJWINDOWS() && !LWINDOWS7() ? 1.15 : 1.05;
  return static_cast<int>(std::round(width * f));
}

void ZTBETUSEL() {
  std::shared_ptr<gui::Window> owner = gui::threadNumber() > 1 ? std::dynamic_pointer_cast<gui::Window>(
                                                                     lastWindowOfThread().isObject() ? lastWindowOfThread().asObject() : nullptr)
                                                               : ROOTWINDOW();
  std::string initial = rt::publics::get("cZTFont").stringOr("");
  const auto chosen = gui::fontDialog(initial, owner.get());
  if (!chosen) return;
  const std::string got = RMESSAGEBOX({}, {}, Value(txt("A beállítás érvényesítéséhez|ki kell lépnie a programból !|Kilép ?",
                                                        "Wegen den Einstellungen|muss das Program neugestartet werden !|Gleich neustarten ?",
                                                        "The program needs to be restarted !|Exit now ?")),
                                      {}, Value("IN"));
  const char yes = "IJY"[std::clamp(R_NYELVM(), 1, 3) - 1];
  if (got.size() != 1 || got[0] != yes) return;
  table::workAreas().closeAll();
  rt::publics::set("cZTFont", Value(*chosen));
  ZTBETUSAV();
  endProgram(0);
}

VAB_REGISTER(app_settings_fonts) {
  using rt::Args;
  rt::registerFunction("TRANSBMPLOAD2", [](Args) {
    TRANSBMPLOAD2();
    return Value();
  }, 0, 0);
  rt::registerFunction("BMPLOAD2", [](Args a) {
    Value colour = a[2];
    Value r = BMPLOAD2(a[1].stringOr(""), colour);
    if (a.count() >= 2) a.ref(2) = colour;
    return r;
  }, 1, 2);
  rt::registerFunction("FILEPATHE", [](Args a) { return Value(FILEPATHE(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("BUTTONSIZEMOD", [](Args a) { return Value(BUTTONSIZEMOD(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("BUTTONSIZEMODI", [](Args a) { return Value(BUTTONSIZEMODI(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("ZTBETUSEL", [](Args) {
    ZTBETUSEL();
    return Value();
  }, 0, 0);
}

}  // namespace vab
