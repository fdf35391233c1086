#include "print/graphic/printer_select.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

#include "platform/gui/events.h"
#include "platform/gui/geometry.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "print/graphic/printer_config.h"
#include "print/graphic/rprinter.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

PrinterObjectFactory& factory() {
  static PrinterObjectFactory f;
  return f;
}

std::shared_ptr<gui::Window> rootWindow() {
  Value v = util::callIfExists("ROOTWINDOW");
  return v.isObject() ? std::dynamic_pointer_cast<gui::Window>(v.asObject()) : nullptr;
}

std::string setting(const char* name) {
  Value v;
  return rt::publics::tryGet(name, v) && v.isString() ? v.asString() : std::string();
}

// The tooltips are suspended while a dialog is open; the answer says whether they were running.
bool suspendTooltips() {
  Value tip;
  if (!rt::publics::tryGet("oToolTip", tip) || !tip.isObject()) return false;
  if (tip.asObject()->getMember("lNemActive").logicalOr(false)) return false;
  tip.asObject()->setMember("lNemActive", Value(true));
  return true;
}
void resumeTooltips() {
  Value tip;
  if (rt::publics::tryGet("oToolTip", tip) && tip.isObject()) tip.asObject()->setMember("lNemActive", Value(false));
}

gui::Point centredOn(const std::shared_ptr<gui::Window>& over, gui::Size size) {
  if (over) return {over->position().x + (over->size().width - size.width) / 2, over->position().y + (over->size().height - size.height) / 2};
  const gui::Size d = gui::Window::desktopSize();
  return {(d.width - size.width) / 2, (d.height - size.height) / 2};
}

}  // namespace

void setPrinterObjectFactory(PrinterObjectFactory f) { factory() = std::move(f); }

std::unique_ptr<print::PrinterObject> openPrinterObject(const std::string& name) {
  if (factory()) return factory()(name);
  const PrinterProvider printers = printerProvider();
  const std::string target = name.empty() && printers.defaultName ? printers.defaultName() : name;
  if (target.empty() || !printers.open) return nullptr;
  try {
    if (auto p = printers.open(target)) return std::make_unique<print::QtPrinterObject>(std::move(p), target);
  } catch (const rt::RuntimeError&) {
  }
  return nullptr;
}

void CONFIGUREPRINTER(gui::ListBox& list, std::unique_ptr<print::PrinterObject>& printer,
                      const std::vector<std::shared_ptr<gui::PushButton>>* buttons) {
  const std::vector<int> marked = list.selected();
  if (buttons && buttons->size() >= 2) (*buttons)[1]->disable();
  if (!marked.empty()) {
    const std::string name = list.item(marked.front());
    printer.reset();
    printer = openPrinterObject(name);
    rt::publics::set("SMPRTIP_G", Value(printer ? printer->devName() : name));
    util::callIfExists("PARSAV");
  }
  if (buttons && buttons->size() >= 2) (*buttons)[1]->enable();
}

void PRINT1SET(const std::vector<std::shared_ptr<gui::PushButton>>& buttons, const std::vector<std::string>& names,
               const std::vector<int>& selection) {
  QPointer<QWidget> focus = QApplication::focusWidget();
  for (const auto& b : buttons) b->disable();
  std::string name;
  if (!selection.empty() && selection.front() >= 1 && size_t(selection.front()) <= names.size())
    name = names[size_t(selection.front()) - 1];
  if (std::unique_ptr<print::PrinterObject> printer = openPrinterObject(name)) {
    PrinterConfigDialog dialog(rootWindow(), name, printer.get());
    dialog.create();
    dialog.setData(printer.get());
    dialog.show();
    dialog.destroy();
  }
  if (focus) focus->setFocus();
  for (const auto& b : buttons) b->enable();
}

namespace {
// The buttons' common size: 105 × 30, larger when a caption needs it in the button's font.
gui::Size buttonSize(const std::vector<std::shared_ptr<gui::Control>>& buttons) {
  gui::Size size{105, 30};
  for (const auto& b : buttons)
    if (QWidget* w = b ? b->widget() : nullptr) {
      const QSize hint = w->sizeHint();
      size.width = std::max<double>(size.width, hint.width());
      size.height = std::max<double>(size.height, hint.height());
    }
  return size;
}
}  // namespace

void LAYOUTCHILDS(gui::Window& dialog, const std::vector<std::shared_ptr<gui::Control>>& c) {
  if (c.size() < 5) return;
  const gui::Size area = dialog.drawingArea().size();
  const double w = area.width, h = area.height;
  const gui::Size b = buttonSize({c[2], c[3], c[4]});
  const double x = w - b.width - 15;
  c[2]->setPosAndSize({x, h - b.height - 15}, b);
  c[3]->setPosAndSize({x, 10}, b);
  c[4]->setPosAndSize({x, 90}, b);
  c[0]->setPosAndSize({15, 10}, {x - 30, h - 20});
  const gui::Size group = c[0]->size();
  c[1]->setPosAndSize({15, 10}, {group.width - 30, group.height - 30});
  if (QWidget* a = dialog.drawingArea().widget()) a->update();
}

void PSETUP() {
  const bool tips = suspendTooltips();
  const std::shared_ptr<gui::Window> root = rootWindow();
  std::unique_ptr<print::PrinterObject> printer = openPrinterObject("");
  const PrinterProvider printers = printerProvider();
  const std::vector<std::string> names = printers.names ? printers.names() : std::vector<std::string>{};

  const gui::Size size{488, 252};
  auto dialog = gui::Window::createDialog(txt("Nyomtató kiválasztás", "Druckerwahl", "Printer selection"),
                                          centredOn(root, size), size, root);
  dialog->setMinButton(false);
  dialog->setMaxButton(false);
  gui::Control& area = dialog->drawingArea();
  auto group = gui::makeControl<gui::Static>(area, {15, 10}, {338, 232}, gui::StaticType::GroupBox);
  group->setCaption(txt("Telepített nyomtatók", "Erreichbare Drucker", "Printers available"));
  auto list = gui::makeControl<gui::ListBox>(*group, {15, 10}, {308, 202});
  list->setTabStop(true);
  for (const std::string& n : names) list->addItem(n);
  auto back = gui::makeControl<gui::PushButton>(area, {368, 207}, {105, 30});
  back->setCaption(R_NYELV("Kilép", "Zurück", "Back", "Izlaz"));
  auto select = gui::makeControl<gui::PushButton>(area, {368, 90}, {105, 30});
  select->setCaption(txt("Nyomtató kijelölés", "Drucker wählen", "Select printer"));
  auto setup = gui::makeControl<gui::PushButton>(area, {368, 10}, {105, 30});
  setup->setCaption(txt("Nyomtató beállítás", "Druckereinstellungen", "Printer setup"));
  const std::vector<std::shared_ptr<gui::Control>> children{group, list, back, setup, select};
  const std::vector<std::shared_ptr<gui::PushButton>> buttons{back, select, setup};

  // The setting's printer, else the default one, is marked when it is installed.
  const std::string wanted = !setting("SMPRTIP_G").empty() ? setting("SMPRTIP_G") : printer ? printer->devName() : "";
  if (auto it = std::find(names.begin(), names.end(), wanted); !wanted.empty() && it != names.end())
    list->select(int(it - names.begin()) + 1);
  // Marking by the user (mouse or keys) makes that printer the graphic printer.
  auto* lw = static_cast<QListWidget*>(list->widget());
  std::weak_ptr<gui::ListBox> weakList = list;
  QObject::connect(lw, &QListWidget::itemSelectionChanged, lw, [weakList] {
    if (auto l = weakList.lock(); l && !l->destroyed()) gui::postEvent(l, gui::ev::ItemMarked);
  });

  // Captions longer than the standard buttons widen the dialog instead of being cut.
  if (const double extra = buttonSize({back, setup, select}).width - 105; extra > 0) {
    dialog->setSize({size.width + extra, size.height});
    dialog->setPos(centredOn(root, dialog->size()));
  }
  LAYOUTCHILDS(*dialog, children);
  dialog->setModal(true);
  dialog->show();
  list->setFocus();
  while (!dialog->destroyed()) {
    gui::Event e = gui::nextEvent(500);
    if (e.code == gui::ev::None) continue;
    if (e.code == gui::ev::Close && e.target == dialog) break;
    if (gui::keyOf(e) == gui::key::Esc) break;
    if (e.code == gui::ev::ItemMarked && e.target == list) {
      CONFIGUREPRINTER(*list, printer);
      continue;
    }
    if (e.code == gui::ev::Activate && e.target == back) {
      gui::postEvent(dialog, gui::ev::Close);
      continue;
    }
    if (e.code == gui::ev::Activate && e.target == select) {
      CONFIGUREPRINTER(*list, printer, &buttons);
      gui::postEvent(dialog, gui::ev::Close);
      continue;
    }
    if (e.code == gui::ev::Activate && e.target == setup) {
      PRINT1SET(buttons, names, list->selected());
      continue;
    }
    gui::dispatchEvent(e);
    if (e.code == gui::ev::Resize && e.target == dialog) LAYOUTCHILDS(*dialog, children);
  }
  if (!dialog->destroyed()) {
    dialog->hide();
    for (const auto& b : buttons) b->destroy();
    group->destroy();
  }
  printer.reset();
  dialog->destroy();
  if (root && !root->destroyed()) root->setFocus();
  if (tips) resumeTooltips();
}

void FNTSET() {
  std::shared_ptr<gui::Window> owner =
      rt::currentTask().id() > 1 ? gui::Window::topWindowOf(rt::currentTask()) : rootWindow();
  gui::FontSpec preset;
  preset.face = "Courier New";
  const std::string stored = setting("SMPRFONT_G");
  if (!stored.empty()) {
    if (const size_t dot = stored.find('.'); dot != std::string::npos) {
      preset.pointSize = std::atof(stored.substr(0, dot).c_str());
      preset.face = stored.substr(dot + 1);
    } else {
      preset.face = stored;
    }
  }
  gui::FontDialogOptions options;
  options.title = "Nyomtatott betűtípus választás";
  options.fixedPitchOnly = true;
  options.scalableOnly = true;
  const auto chosen = gui::fontDialog(gui::fontName(preset), owner.get(), options);
  if (chosen) {
    // Size and face only: "10.Courier New".
    const gui::FontSpec f = gui::parseFontName(*chosen);
    rt::publics::set("SMPRFONT_G", Value(gui::fontName({f.pointSize, f.face})));
    util::callIfExists("PARSAV");
  }
  if (owner && !owner->destroyed()) owner->setFocus();
}

VAB_REGISTER(print_printer_select) {
  rt::registerFunction("PSETUP", [](rt::Args) {
    PSETUP();
    return Value();
  }, 0, 0);
  rt::registerFunction("FNTSET", [](rt::Args) {
    FNTSET();
    return Value();
  }, 0, 0);
}

}  // namespace vab
