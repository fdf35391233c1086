#include "print/settings/screen_print.h"

#include <QApplication>
#include <QClipboard>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include <gif_lib.h>

#include <filesystem>

#include "platform/gui/window.h"
#include "platform/print/print_job.h"
#include "platform/print/printer_settings.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "print/graphic/printer_params.h"
#include "print/graphic/rprinter.h"
#include "print/job/print_state.h"
#include "print/pdf/pdf_output.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

Value boxSpec() {
  return Value::array({Value(5), Value(20), Value(18), Value(60), Value(), Value(true), Value(3), Value(1), Value::number(-1.0)});
}

// The active window as it is drawn now; the task's top window when no window of ours is active.
QImage capture() {
  QWidget* w = QApplication::activeWindow();
  if (!w)
    if (auto top = gui::Window::topWindowOf(rt::currentTask())) w = top->widget();
  if (!w) return {};
  return w->grab().toImage();
}

void printImage(const QImage& image) {
  const PrinterProvider printers = printerProvider();
  const std::string name = printers.defaultName ? printers.defaultName() : std::string();
  std::unique_ptr<QPrinter> printer;
  if (!name.empty() && printers.open) {
    try {
      printer = printers.open(name);
    } catch (const rt::RuntimeError&) {
    }
  }
  if (!printer) {
    printMessage(txt("Nincs nyomtató, a nyomtatás nem lehetséges.", "Kein Drucker vorhanden, Drucken ist nicht möglich.",
                     "There is no printer: nothing can be printed."));
    return;
  }
  applyStoredSettings(*printer, name, true);
  const print::PageSetup setup = print::pageSetupOf(*printer);
  const std::vector<double> box = screenPrintBox(setup.paperSizeTenthMm(), setup.orientation == QPageLayout::Portrait);
  try {
    auto job = print::openPrinterJob(*printer, setup);
    job->setCoordinates(print::Unit::TenthMm, print::Origin::BottomLeft);
    job->image(box[0], box[1], box[2], box[3], image);
    job->end();
  } catch (const rt::RuntimeError&) {
    printMessage(txt("A nyomtatás nem sikerült: " + name, "Drucken fehlgeschlagen: " + name,
                     "Printing failed on the printer " + name));
  }
}

void saveImage(const QImage& image, const Value& fileArg) {
  const int format = printChoice({"JPG állományba", "BMP állományba", "GIF állományba"},
                                 {"JPG állományba", "BMP állományba", "GIF állományba"}, "Állomány formátuma", 1, boxSpec());
  static const char* exts[] = {"jpg", "bmp", "gif"};
  const char* ext = exts[format >= 1 && format <= 3 ? format - 1 : 0];
  std::string name = fileArg.isString() && !fileArg.asString().empty() ? fileArg.asString() + ".JPG"
                                                                        : OUTPDFFILE(Value(), Value(ext));
  if (name.empty()) return;
  std::string path;
  if (!rt::tryResolvePath(rt::taskDataDir(), name, path)) return;
  // The image is saved by name: a link planted there is refused, not followed.
  if (rt::isLinkAt(path)) {
    printMessage(rt::linkRefusedText(path));
    return;
  }
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    const std::string a = rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(name), Value("Állomány létezik !|Felülírja ?"),
                                                                       Value(), Value("IN")})
                                        .stringOr(""));
    if (a.empty() || a[0] != "IJY"[R_NYELVM() - 1]) return;
    std::filesystem::remove(path, ec);
  }
  const bool ok = std::string(ext) == "gif" ? saveGif(image, path)
                                            : image.save(QString::fromStdString(path), std::string(ext) == "bmp" ? "BMP" : "JPG");
  if (!ok) printMessage(txt("Az állomány nem jött létre: ", "Die Datei wurde nicht erstellt: ", "The file was not created: ") + name);
}

}  // namespace

std::vector<double> screenPrintBox(const std::vector<double>& p, bool portrait) {
  const double left = 100, right = (p[4] - p[2]) - 100, top = (p[5] - p[3]) - 100;
  double bottom = 100;
  if (portrait) bottom = top - 0.75 * (right - left);
  return {left, bottom, right, top};
}

bool saveGif(const QImage& source, const std::string& path) {
  const QImage img = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  if (img.isNull()) return false;
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) return false;
  std::vector<GifColorType> colours(256);
  const QVector<QRgb> table = img.colorTable();
  for (int i = 0; i < table.size() && i < 256; ++i)
    colours[static_cast<size_t>(i)] = {static_cast<GifByteType>(qRed(table[i])), static_cast<GifByteType>(qGreen(table[i])),
                                       static_cast<GifByteType>(qBlue(table[i]))};
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  bool ok = map && EGifPutScreenDesc(gif, img.width(), img.height(), 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, img.width(), img.height(), false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < img.height(); ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(img.constScanLine(y)), img.width()) == GIF_OK;
  if (map) GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  return ok;
}

void PRINTSCREEN(const Value&, const Value& file) {
  const QImage image = capture();
  if (image.isNull()) return;
  const int choice = printChoice({"Kijelölt nyomtatóra nyomtat", "Vágólapról átmásol", "Állományba nyomtat"},
                                 {"Kijelölt nyomtatóra nyomtat", "Vágólapról átmásol (a kép már vágólapon van)",
                                  "Állományba nyomtat"},
                                 "Vágólap tartalom kezelés", 1, boxSpec());
  // Only the copy choice leaves the picture with the user; nothing else touches the clipboard.
  if (choice == 2) QGuiApplication::clipboard()->setImage(image);
  else if (choice == 1) printImage(image);
  else if (choice == 3) saveImage(image, file);
}

VAB_REGISTER(print_screen_print) {
  rt::registerFunction("PRINTSCREEN", [](rt::Args a) {
    PRINTSCREEN(a[1], a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab
