#include "sales/helpers/picture_window.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include <QPainter>

#include "app/screen/winstack.h"
#include "platform/gui/events.h"
#include "platform/gui/pspace.h"
#include "platform/gui/window.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "sales/helpers/document_folders.h"
#include "sales/helpers/variants.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::sales {

namespace fs = std::filesystem;
using rt::Value;
using util::callIfExists;

namespace picture_window_detail {

std::string pictureName(const std::string& name) {
  std::string n(rt::alltrim(name));
  if (!n.empty() && n.find('.') == std::string::npos) n += ".jpg";
  return n;
}

std::string pictureFolder(bool root) {
  const std::string data = rt::taskDataDir();
  // With `root`, the root of the data directory's drive: the mapped drive folder that holds it.
  const std::string base = root ? document_folders_detail::dataDriveRoot() : data;
  return rt::resolvePath(base, "KEPEK\\");
}

gui::Size fitShrink(gui::Size area, gui::Size picture) {
  if (area.width <= 2 || area.height <= 2 || picture.width <= 0 || picture.height <= 0) return {};
  const double a = (area.width - 2) / (area.height - 2);
  const double p = picture.width / picture.height;
  if (std::fabs(a - p) <= 0.03) return {};
  if (a > p) return {(area.width - 2) - (area.height - 2) * p, 0};
  return {0, (area.height - 2) - (area.width - 2) / p};
}

}  // namespace picture_window_detail

using namespace picture_window_detail;

void DISPLAY(const QImage& bitmap, gui::PresSpace& ps, const PictureRect& target, const PictureRect& source) {
  // The source rectangle counts from the picture's lower-left corner.
  const int h = bitmap.height();
  const QRect part(static_cast<int>(source.x1), static_cast<int>(h - source.y2), static_cast<int>(source.x2 - source.x1),
                   static_cast<int>(source.y2 - source.y1));
  const QImage shown = part == bitmap.rect() ? bitmap : bitmap.copy(part);
  if (QPainter* p = ps.painter()) p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  ps.bitmap(shown, {target.x1, target.y1}, {target.x2, target.y2});
}

namespace {

using vab::say;

// A picture of the folder by its name (a name that steps out of the folder is none).
std::string found(const std::string& folder, const std::string& name) {
  for (const char* step : {"..\\", "../", "\\..", "/.."})
    if (name.find(step) != std::string::npos || name == "..") return {};
  std::string path;
  if (!rt::tryResolvePath(folder, name, path)) return {};
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string();
}

class PictureWindow {
 public:
  PictureWindow(std::shared_ptr<gui::Window> w, QImage img) : win_(std::move(w)), img_(std::move(img)) {}

  void fit() {
    gui::Control& area = win_->drawingArea();
    const gui::Size a = area.size(), outer = win_->size();
    overhead_ = {outer.width - a.width, outer.height - a.height};
    gui::Size size = outer;
    gui::Point pos = win_->position();
    const gui::Size d = fitShrink(a, {static_cast<double>(img_.width()), static_cast<double>(img_.height())});
    size.width -= d.width;
    size.height -= d.height;
    pos.x += d.width / 2;
    pos.y += d.height / 2;
    if (variantOn("LVOZOVE") || variantOn("LKATOZE") || util::logicalIfExists("BUSUT", {}, false)) {
      const gui::Size desk = gui::Window::desktopSize();
      const double areaH = desk.height * 0.45;
      const double areaW = img_.width() * (areaH / img_.height());
      size = {areaW + overhead_.width, areaH + overhead_.height};
      pos = {(desk.width - size.width) / 2, (desk.height - areaH) / 2};
    }
    win_->setPosAndSize(pos, size);
    for (int i = 0; i < 3; ++i) {
      const double f = 1 + 0.25 * i;
      sizes_[i] = {size.width * f, size.height * f};
      places_[i] = {pos.x - size.width * i / 8, pos.y - size.height * i / 8};
    }
    paint();
  }

  // "+" and "-": true when the zoom level changed.
  bool key(int k) {
    int level = level_;
    if (k == '+' && level_ < 3) ++level;
    else if (k == '-' && level_ > 1) --level;
    if (level == level_) return false;
    level_ = level;
    win_->hide();
    win_->setPosAndSize(places_[level_ - 1], sizes_[level_ - 1]);
    paint();
    win_->show();
    return true;
  }

  void paint() {
    gui::Control& c = win_->drawingArea();
    const gui::Size a = c.size();
    auto* area = dynamic_cast<gui::DrawingArea*>(&c);
    if (!area || a.width < 1 || a.height < 1) return;
    QImage canvas(static_cast<int>(a.width), static_cast<int>(a.height), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
      QPainter p(&canvas);
      gui::PresSpace ps(p, a.height);
      DISPLAY(img_, ps, {1, 1, a.width - 1, a.height - 1},
              {0, 0, static_cast<double>(img_.width()), static_cast<double>(img_.height())});
    }
    area->setBitmap(canvas);
  }

  int level() const { return level_; }

 private:
  std::shared_ptr<gui::Window> win_;
  QImage img_;
  gui::Size overhead_;
  gui::Size sizes_[3];
  gui::Point places_[3];
  int level_ = 1;
};

}  // namespace

void DISPIMAGE(const Value& nameV) {
  VAB_PROC("DISPIMAGE");
  std::string name = pictureName(nameV.stringOr(""));
  if (name.empty()) return;
  const std::string title = name;
  const std::string folder = pictureFolder(variantOn("LVOZOVE"));
  std::string path = found(folder, name);
  if (path.empty()) {
    const std::string win = callIfExists("TO_WIN", {Value(name)}).stringOr(name);
    path = found(folder, win);
    if (path.empty()) {
      say(win + " kép állomány nem található !");
      return;
    }
    name = win;
  }
  const Value spec = Value::array({Value(0), Value(0), Value(14), Value(40), Value(), Value(true), Value(3), Value(1)});
  std::shared_ptr<gui::Window> win = ABLAKNYIT(spec, Value(title));
  if (!win) return;
  callIfExists("MUKJELZ", {Value("Kép betöltése")});
  QImage img;
  if (!img.load(QString::fromStdString(path)) || img.isNull()) {
    ABLAKZAR();
    say(name + "|kép file betöltése nem sikerült !");
    ABLAKZAR();
    return;
  }
  PictureWindow view(win, img);
  view.fit();
  ABLAKZAR();  // the work-in-progress window
  win->show();
  win->setFocus();
  for (;;) {
    const gui::Event e = gui::nextEvent(-1);
    if (e.code == gui::ev::Keyboard) {
      const int k = static_cast<int>(e.mp1.numberOr(0));
      if (k == gui::key::Esc) break;
      view.key(k);
    }
    gui::dispatchEvent(e);
    if (e.code == gui::ev::Close) break;
  }
  ABLAKZAR();
}

VAB_REGISTER(sales_picture_window) {
  rt::registerFunction("DISPIMAGE", [](rt::Args a) { DISPIMAGE(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::sales
