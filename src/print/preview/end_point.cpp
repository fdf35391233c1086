#include "print/preview/end_point.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/print/preview_control.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/graphic/rprinter.h"
#include "print/job/print_state.h"
#include "print/pdf/pdf_output.h"
#include "print/preview/spooling.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/codepage_conv.h"

namespace vab {

using rt::Value;

namespace {

// The non-exact comparison of the answer letters: the answer counts when it begins with it.
bool startsWith(const std::string& answer, char letter) { return !answer.empty() && answer[0] == letter; }

Value callOn(const Value& o, const char* method, std::vector<Value> args = {}) {
  return o.asObject()->callMethod(method, rt::Args(std::span<Value>(args)));
}

bool savePdf(const Value& o, const Value& direct, const std::string& answer, const Value& pdfName, int lang) {
  const char printLetter = "NDP"[lang - 1];
  std::string name;
  if (std::string& preset = printState().pdfPresetFile; !preset.empty())
    name = std::exchange(preset, std::string());
  else if ((startsWith(answer, printLetter) || !rt::isEmpty(direct)) && !rt::isEmpty(pdfName))
    name = TO_WIN(pdfName.stringOr(""));
  else
    name = OUTPDFFILE(pdfName, Value());
  bool written = false;
  if (!name.empty()) {
    if (rt::upper(name).find(".PDF") == std::string::npos) name += ".pdf";
    written = callOn(o, "SaveToFile", {Value(name)}).logicalOr(false);
    if (!written)
      printMessage(txt("Az állomány nem jött létre: ", "Die Datei wurde nicht erstellt: ", "The file was not created: ") +
                   name);
  }
  callOn(o, "Destroy");
  rt::assignVar("oPrint", Value());
  return written;
}

std::pair<int, int> rootSize() {
  const Value r = util::callIfExists("ROOTSIZE");
  if (r.isArray() && r.asArray()->size() >= 2)
    return {static_cast<int>(r.asArray()->at(1).numberOr(0)), static_cast<int>(r.asArray()->at(2).numberOr(0))};
  return {0, 0};
}

// The preview with its control bar, served by its own loop until its close or Esc.
bool runPreview(RPrinter& p, int copies, int lang) {
  std::vector<Value> ownerArgs{Value(false)};
  Value owner;
  if (rt::functionExists("WINOWNERGET")) owner = rt::callFunction("WINOWNERGET", rt::Args(std::span<Value>(ownerArgs)));
  const bool disabled = ownerArgs[0].logicalOr(false);
  auto ownerWin = owner.isObject() ? std::dynamic_pointer_cast<gui::Window>(owner.asObject()) : nullptr;

  auto [w, h] = rootSize();
  if (w <= 0 || h <= 0) {
    w = 1024;
    h = 768;
  }
  auto dialog = gui::Window::createDialog("", {6, 5}, {static_cast<double>(w - 12), static_cast<double>(h - 10)}, ownerWin);
  const gui::Size area = dialog->drawingArea().size();
  auto control = gui::makeControl<print::PreviewControl>(dialog->drawingArea(), {0, 0}, area, p.document(), lang,
                                                         QSize(w, h));
  print::PreviewWindow& pv = control->preview();
  dialog->setTitle(pv.windowTitle().toStdString());
  pv.setCopies(std::clamp(copies, 1, 99));
  const Value dialogValue{rt::ObjectPtr(dialog)};
  // The print runs speak for themselves (a message names a failing printer); the preview only
  // learns that the run did not go out whole.
  pv.setPrintHandler([dialogValue](const std::vector<int>& pages, int n) {
    if (!spoolPages(dialogValue, pages, n)) throw std::runtime_error("not printed");
  });
  pv.setErrorHandler([](const std::string&) {});
  // A close from the window's frame is posted to wake the loop. One that the loop's own work
  // makes (the "Bezár" button or key) is seen right after that work: posting it too would leave
  // a close in the queue for the caller's loop, and a browse takes that for its own close.
  bool inOwnWork = false;
  std::weak_ptr<print::PreviewControl> weakControl = control;
  pv.setCloseHandler([&inOwnWork, weakControl] {
    if (inOwnWork) return;
    if (auto c = weakControl.lock(); c && !c->destroyed()) c->post(gui::ev::Close);
  });
  util::callIfExists("TDMTQ");
  dialog->show();
  pv.button(pv.focusedButton())->setFocus();

  for (;;) {
    gui::Event e = gui::nextEvent();
    if (e.code == gui::ev::Close) {
      // Only the preview's own close ends it; a close meant for another window waits for that one.
      if (!e.target || e.target == dialog || e.target == control || pv.isFinished()) break;
      gui::dispatchEvent(e);
      continue;
    }
    if (e.code == gui::ev::Wheel) {
      const double d = e.mp2.isArray() && e.mp2.asArray()->size() >= 2 ? e.mp2.asArray()->at(2).numberOr(0) : 0;
      gui::postKey(control, d < 0 ? gui::key::Down : gui::key::Up);
      continue;
    }
    if (gui::keyOf(e) == gui::key::Esc) break;
    {
      inOwnWork = true;
      struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
      } reset{inOwnWork};
      gui::dispatchEvent(e);
    }
    if (pv.isFinished()) break;
  }
  pv.setCloseHandler({});
  const bool printed = pv.printedAll();
  const Value root = util::callIfExists("ROOTWINDOW");
  const bool ownerIsRoot = root.isObject() && root.asObject() == owner.asObject();
  if (ownerWin && disabled && !ownerIsRoot) {
    std::vector<Value> children;
    // The owner's own child list, as the owner choice disabled it (its drawing area among them).
    for (const auto& c : ownerWin->childList()) children.push_back(Value(rt::ObjectPtr(c)));
    util::callIfExists("SETENABLED", {Value::array(children)});
  }
  dialog->destroy();
  return printed;
}

}  // namespace

std::string pageCounterText(int page, int pages) {
  return std::to_string(page) + " / " + std::to_string(pages) + ". " + txt("lap", "Seite", "page");
}

void PAGEDISP(int page, int pages) {
  Value counter;
  if (rt::findVar("oLapStr", counter) && counter.isObject()) callOn(counter, "setCaption", {Value(pageCounterText(page, pages))});
}

bool RPREVIEW(const Value& direct, const Value& copiesArg, const Value& answerArg, const Value& pdfName,
              const Value& noWindow) {
  const int lang = R_NYELVM();
  QPointer<QWidget> focus = QApplication::focusWidget();
  rt::PrivateScope scope;
  scope.declare("oLapStr");
  const Value o = currentPrintObject();
  const std::string preset = rt::upper(answerArg.stringOr(""));
  if (LPDF(o)) return savePdf(o, direct, preset, pdfName, lang);

  auto p = currentRPrinter();
  if (!p) return false;
  int copies = 1;
  if (!rt::isEmpty(copiesArg)) {
    copies = static_cast<int>(copiesArg.numberOr(1));
  } else {
    const Value set = callOn(o, "setNumCopies");
    if (!rt::isEmpty(set)) copies = static_cast<int>(set.numberOr(1));
  }
  const char printLetter = "NDP"[lang - 1], backLetter = "VZE"[lang - 1];
  std::string answer;
  if (!rt::isEmpty(direct)) {
    answer = std::string(1, printLetter);
  } else if (!preset.empty()) {
    answer = preset;
  } else {
    const std::string title = txt("Nyomtatás", "Drucken", "Print");
    answer = rt::upper(util::callIfExists("RMESSAGEBOX",
                                          {Value(), Value(title), Value(title),
                                           Value(txt("Nyomtat/Megtekint/Visszalép", "Drucken/Ansehen/Zurück",
                                                     "Print/View/Exit")),
                                           Value(txt("NMV", "DAZ", "PVE"))})
                           .stringOr(""));
  }
  if (startsWith(answer, printLetter)) {
    const bool ok = PRINTIT(Value(), Value(), Value(copies), noWindow);
    if (focus) focus->setFocus();
    return ok;
  }
  if (answer.empty() || startsWith(answer, backLetter)) return false;
  const bool printed = runPreview(*p, copies, lang);
  if (focus) focus->setFocus();
  return printed;
}

VAB_REGISTER(print_end_point) {
  using rt::Args;
  rt::registerFunction("RPREVIEW", [](Args a) { return Value(RPREVIEW(a[1], a[2], a[3], a[4], a[5])); }, 0, 5);
  rt::registerFunction("PAGEDISP", [](Args a) {
    PAGEDISP(static_cast<int>(a[1].numberOr(1)), static_cast<int>(a[2].numberOr(1)));
    return Value();
  }, 0, 2);
}

}  // namespace vab
