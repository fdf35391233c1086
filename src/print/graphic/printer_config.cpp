#include "print/graphic/printer_config.h"

#include <QAbstractButton>
#include <QApplication>

#include "platform/gui/events.h"
#include "platform/rt/task.h"
#include "print/graphic/printer_params.h"
#include "ui/texts/lang.h"

namespace vab {

using rt::Value;
using Op = print::PrinterObject::Op;

namespace {

constexpr double kWidth = 288, kBaseHeight = 333, kDuplexHeight = 32;

// Element i of the stored array; NIL when the array is missing or too short.
Value element(const Value& a, size_t i) {
  if (!a.isArray() || a.asArray()->size() < i) return {};
  return a.asArray()->at(i);
}
bool isBlank(const Value& v) {
  return v.isNil() || (v.isNumeric() && v.asNumber() == 0) || (v.isString() && v.asString().empty()) ||
         (v.isArray() && v.asArray()->size() == 0);
}

std::shared_ptr<gui::Static> label(gui::Control& parent, gui::Point p, gui::Size s, const std::string& text) {
  auto l = gui::makeControl<gui::Static>(parent, p, s);
  l->setAlignment(gui::align::Right | gui::align::VCentre);
  l->setCaption(text);
  return l;
}

// A drop-down list given, as its rectangle, the closed field together with the dropped list: the
// field takes the top of it.
std::shared_ptr<gui::ComboBox> dropDown(gui::Control& parent, gui::Point p, gui::Size s) {
  constexpr double field = 24;
  auto c = gui::makeControl<gui::ComboBox>(parent, {p.x, p.y + s.height - field}, {s.width, field});
  c->setTabStop(true);
  return c;
}

template <class T>
std::shared_ptr<T> tabStop(std::shared_ptr<T> c) {
  c->setTabStop(true);
  return c;
}

// Fills a list from `names`, shows entry `wanted` (0: the first) and enables it; an empty list is
// shown empty and disabled.
void fillList(gui::ComboBox& list, const std::vector<std::string>& names, int wanted) {
  list.clear();
  if (names.empty()) {
    list.setText("");
    list.disable();
    return;
  }
  list.enable();
  for (const std::string& n : names) list.addItem(n);
  list.select(wanted > 0 ? wanted : 1);
}

}  // namespace

bool ISDUPLEX(const print::PrinterObject* printer) { return printer && printer->offers(Op::DuplexMode); }

PrinterConfigDialog::PrinterConfigDialog(std::shared_ptr<gui::Window> owner, std::string printerName,
                                         print::PrinterObject* printer)
    : printerName_(std::move(printerName)) {
  duplexRow_ = ISDUPLEX(printer);
  if (!owner) owner = gui::Window::topWindowOf(rt::currentTask());
  owner_ = owner;
  const double e = duplexRow_ ? kDuplexHeight : 0;
  size_ = {kWidth, kBaseHeight + e};
  // Centred on the owner with the base height: a taller dialog grows upward.
  if (owner) {
    const gui::Point op = owner->position();
    const gui::Size os = owner->size();
    pos_ = {op.x + (os.width - kWidth) / 2, op.y + (os.height - kBaseHeight) / 2};
  } else {
    const gui::Size ds = gui::Window::desktopSize();
    pos_ = {(ds.width - kWidth) / 2, (ds.height - kBaseHeight) / 2};
  }
  title_ = !printerName_.empty() ? printerName_ : txt("Nyomtató beállítás", "Druckereinstellungen", "Printer setup");
}

void PrinterConfigDialog::create() {
  window = gui::Window::createDialog(title_, pos_, size_, owner_.lock());
  window->setMinButton(false);
  window->setMaxButton(false);
  const double e = duplexRow_ ? kDuplexHeight : 0;
  gui::Control& area = window->drawingArea();

  const std::string settings = txt("Nyomtató beállítások", "Druckereinstellungen", "Printer settings");
  grpBox1 = gui::makeControl<gui::Static>(area, {8, 192 + e}, {264, 112}, gui::StaticType::GroupBox);
  grpBox1->setCaption(settings);
  txtForms = label(*grpBox1, {8, 72}, {80, 24}, settings);
  forms = dropDown(*grpBox1, {96, -16}, {160, 112});
  txtBins = label(*grpBox1, {8, 40}, {80, 24}, txt("Papír forrás", "Papierquelle", "Paper bin"));
  Bins = dropDown(*grpBox1, {96, -50}, {160, 112});
  txtDPI = label(*grpBox1, {8, 8}, {80, 24}, txt("Felbontás", "Auflösung", "Resolution"));
  Dpi = dropDown(*grpBox1, {96, -82}, {160, 112});

  grpBox2 = gui::makeControl<gui::Static>(area, {8, 104 + e}, {264, 80}, gui::StaticType::GroupBox);
  grpBox2->setCaption(txt("Nyomtatási feladat beállítása", "Druckaufgabeeinstellungen", "Printjob settings"));
  txtCopies = label(*grpBox2, {16, 40}, {104, 24}, txt("Példányszám", "Kopieanzahl", "Number of copies"));
  numCopies = tabStop(gui::makeControl<gui::SpinButton>(*grpBox2, {154, 40}, {64, 24}));
  numCopies->setNumLimits(1, 99);
  useColor = tabStop(gui::makeControl<gui::CheckBox>(*grpBox2, {32, 8}, {104, 24}));
  useColor->setCaption(txt("Színeket alkalmaz", "Farben benutzen", "Use colors"));
  toFile = tabStop(gui::makeControl<gui::CheckBox>(*grpBox2, {154, 8}, {104, 24}));
  toFile->setCaption(txt("Nyomtatás fájlba", "In Datei drucken", "Print to file"));

  grpBox3 = gui::makeControl<gui::Static>(area, {8, 48}, {264, 48 + e}, gui::StaticType::GroupBox);
  grpBox3->setCaption(txt("Tájolás", "Papierorientierung", "Paper orientation"));
  portrait = tabStop(gui::makeControl<gui::RadioButton>(*grpBox3, {32, 8}, {88, 24}));
  portrait->setCaption(txt("Álló", "Stehend", "Portrait"));
  portrait->setChecked(true);
  landscape = tabStop(gui::makeControl<gui::RadioButton>(*grpBox3, {154, 8}, {88, 24}));
  landscape->setCaption(txt("Fekvő", "Liegend", "Landscape"));
  if (duplexRow_) {
    txtduplex = label(*grpBox3, {16, 40}, {104, 24}, txt("Kétoldalas nyomtatás", "Duplex Print", "Duplex printing"));
    duplex = dropDown(*grpBox3, {136, -7}, {120, 70});
  }

  btnOK = tabStop(gui::makeControl<gui::PushButton>(area, {8, 8}, {104, 24}));
  btnOK->setCaption(txt("Elfogad", "Annehmen", "OK"));
  btnCancel = tabStop(gui::makeControl<gui::PushButton>(area, {168, 8}, {104, 24}));
  btnCancel->setCaption(txt("Mégse", "Abbrechen", "Cancel"));
}

void PrinterConfigDialog::setData(print::PrinterObject* printer) {
  oPrinter = printer;
  if (!printer || !window) return;
  const Value p = SMPRINTPAR(printer->devName());
  aForms = printer->offers(Op::Forms) ? printer->forms() : std::vector<print::PrinterListEntry>{};
  aBins = printer->offers(Op::PaperBins) ? printer->paperBins() : std::vector<print::PrinterListEntry>{};
  aDPI = printer->offers(Op::Resolutions) ? printer->resolutions() : std::vector<print::PrinterObject::Resolution>{};

  // Form and bin: the stored id, else the printer's current one.
  auto fillEntries = [&](gui::ComboBox& list, const std::vector<print::PrinterListEntry>& entries, size_t index,
                         std::optional<int> current) {
    std::optional<int> wanted = current;
    if (const Value stored = element(p, index); !isBlank(stored)) {
      const Value id = element(stored, 1);
      wanted = id.isNumeric() ? std::optional<int>(int(id.asInt())) : std::nullopt;
    }
    std::vector<std::string> names;
    int at = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      names.push_back(entries[i].name);
      if (!at && wanted && entries[i].id == *wanted) at = int(i) + 1;
    }
    fillList(list, names, at);
  };
  fillEntries(*forms, aForms, 1, aForms.empty() ? std::nullopt : printer->formSize());
  fillEntries(*Bins, aBins, 2, aBins.empty() ? std::nullopt : printer->paperBin());
  {
    std::optional<print::PrinterObject::Resolution> wanted = aDPI.empty() ? std::nullopt : printer->resolution();
    if (const Value stored = element(p, 3); !isBlank(stored)) {
      const Value h = element(stored, 1), v = element(stored, 2);
      wanted = h.isNumeric() && v.isNumeric() ? std::optional(print::PrinterObject::Resolution(int(h.asInt()), int(v.asInt())))
                                              : std::nullopt;
    }
    std::vector<std::string> names;
    int at = 0;
    for (size_t i = 0; i < aDPI.size(); ++i) {
      names.push_back(std::to_string(aDPI[i].first) + " x " + std::to_string(aDPI[i].second) + " dpi");
      if (!at && wanted && aDPI[i] == *wanted) at = int(i) + 1;
    }
    fillList(*Dpi, names, at);
  }

  // Copies: a stored 0 counts as nothing stored.
  std::optional<int> copies;
  if (printer->offers(Op::NumCopies)) {
    const Value stored = element(p, 4);
    copies = !isBlank(stored) && stored.isNumeric() ? std::optional<int>(int(stored.asInt())) : printer->numCopies();
  }
  if (copies) {
    numCopies->enable();
    numCopies->setNumber(*copies);
  } else {
    numCopies->setNumber(1);
    numCopies->disable();
  }

  // Colour, file and orientation: a stored element is used whenever it is there, false and 0 too.
  Value colour;
  if (printer->offers(Op::ColorMode)) {
    colour = element(p, 5);
    if (colour.isNil())
      if (auto c = printer->colorMode()) colour = Value(*c);
  }
  useColor->setChecked(colour.isNumeric() && colour.asNumber() == 2);
  if (colour.isNil()) useColor->disable();
  else useColor->enable();

  Value file;
  if (printer->offers(Op::PrintFile)) {
    file = element(p, 6);
    if (file.isNil())
      if (auto f = printer->printFile()) file = Value(*f);
  }
  toFile->setChecked(file.isLogical() ? file.asLogical() : file.isString() && !file.asString().empty());
  if (file.isNil()) toFile->disable();
  else toFile->enable();

  Value orient;
  if (printer->offers(Op::Orientation)) {
    orient = element(p, 7);
    if (orient.isNil())
      if (auto o = printer->orientation()) orient = Value(*o);
  }
  if (orient.isNil()) {
    for (auto* b : {portrait.get(), landscape.get()}) {
      auto* w = static_cast<QAbstractButton*>(b->widget());
      w->setAutoExclusive(false);
      w->setChecked(false);
      w->setAutoExclusive(true);
      b->disable();
    }
  } else {
    portrait->enable();
    landscape->enable();
    const bool upright = orient.isNumeric() && orient.asNumber() == 1;
    (upright ? portrait : landscape)->setChecked(true);
  }

  if (duplex && printer->offers(Op::DuplexMode)) {
    const Value stored = element(p, 8);
    int mode = stored.isNumeric() ? int(stored.asInt()) : 1;
    if (mode < 1 || mode > 3) mode = 1;
    duplex->enable();
    duplex->clear();
    for (const char* t : {"OFF ", "MEMO", "BOOK"}) duplex->addItem(t);
    duplex->select(mode);
  }
}

void PrinterConfigDialog::getData(const std::string& printerName) {
  std::vector<Value> a(7);
  // Hidden with the lists still filled: they are read next. Disabled first so that nothing is
  // accepted twice.
  if (window) window->hide();
  btnOK->disable();
  btnCancel->disable();
  print::PrinterObject* printer = oPrinter;
  if (!printer) return;
  auto listEntry = [](gui::ComboBox& list, size_t size) {
    const int i = list.isEnabled() ? list.selected() : 0;
    return i >= 1 && size_t(i) <= size ? size_t(i) : size_t(0);
  };
  if (size_t i = listEntry(*forms, aForms.size())) {
    printer->setFormSize(aForms[i - 1].id);
    a[0] = Value::array({Value(aForms[i - 1].id), Value(aForms[i - 1].name)});
  }
  if (size_t i = listEntry(*Bins, aBins.size())) {
    printer->setPaperBin(aBins[i - 1].id);
    a[1] = Value::array({Value(aBins[i - 1].id), Value(aBins[i - 1].name)});
  }
  if (size_t i = listEntry(*Dpi, aDPI.size())) {
    printer->setResolution(aDPI[i - 1]);
    a[2] = Value::array({Value(aDPI[i - 1].first), Value(aDPI[i - 1].second)});
  }
  if (numCopies->isEnabled()) {
    printer->setNumCopies(numCopies->number());
    a[3] = Value(numCopies->number());
  }
  if (useColor->isEnabled()) {
    const int mode = useColor->checked() ? 2 : 1;
    printer->setColorMode(mode);
    a[4] = Value(mode);
  }
  if (toFile->isEnabled()) {
    printer->setPrintFile(toFile->checked() ? "FILE:" : "");
    a[5] = Value(toFile->checked());
  }
  if (portrait->isEnabled()) {
    const int o = portrait->checked() ? 1 : 2;
    printer->setOrientation(o);
    a[6] = Value(o);
  }
  const std::string name = printerName.empty() ? printer->devName() : printerName;
  if (duplex && printer->offers(Op::DuplexMode) && duplex->isEnabled() && duplex->selected() >= 1) {
    printer->setDuplexMode(duplex->selected());
    a.push_back(Value(duplex->selected()));
  }
  SMPRINTSAV(name, Value::array(std::move(a)));
}

void PrinterConfigDialog::show() {
  if (!window) return;
  focus_ = QApplication::focusWidget();
  window->setModal(true);
  window->show();
  forms->setFocus();
  while (!window->destroyed()) {
    gui::Event e = gui::nextEvent(500);
    if (e.code == gui::ev::None) continue;
    if (e.code == gui::ev::Close && e.target == window) {
      if (window->isVisible()) hide();
      break;
    }
    if (e.code == gui::ev::Activate && e.target && (e.target == btnOK || e.target == btnCancel)) {
      // A click queued behind the one that closed the dialog finds the buttons disabled.
      if (!e.target->isEnabled()) continue;
      if (e.target == btnOK) getData(printerName_);
      hide();
      gui::postEvent(window, gui::ev::Close);
      continue;
    }
    gui::dispatchEvent(e);
  }
  if (window && !window->destroyed()) window->setModal(false);
}

void PrinterConfigDialog::clearLists() {
  for (auto* l : {forms.get(), Bins.get(), Dpi.get(), duplex.get()})
    if (l) l->clear();
}

void PrinterConfigDialog::hide() {
  if (focus_) focus_->setFocus();
  if (window && window->isVisible()) window->hide();
  clearLists();
}

void PrinterConfigDialog::destroy() {
  auto gone = [](auto& c) {
    if (c) c->destroy();
    c.reset();
  };
  gone(btnOK);
  gone(btnCancel);
  gone(txtForms);
  gone(forms);
  gone(txtBins);
  gone(Bins);
  gone(txtDPI);
  gone(Dpi);
  gone(grpBox1);
  gone(txtCopies);
  gone(numCopies);
  gone(useColor);
  gone(toFile);
  gone(grpBox2);
  gone(portrait);
  gone(landscape);
  gone(txtduplex);
  gone(duplex);
  gone(grpBox3);
  if (window) window->destroy();
  window.reset();
}

}  // namespace vab
