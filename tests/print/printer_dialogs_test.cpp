// The printer configuration dialog, the printer selection dialog and the print font dialog,
// driven offscreen in function threads as the user would.
#include <QApplication>
#include <QFontDialog>
#include <QListWidget>

#include "platform/gui/events.h"
#include "print/graphic/printer_config.h"
#include "print/graphic/printer_params.h"
#include "print/graphic/printer_select.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;
namespace gt = gui::test;
using Op = print::PrinterObject::Op;

// A printer object with fixed capabilities that records what is set on it.
struct FakePrinter : print::PrinterObject {
  std::string name = "Office Printer";
  bool withDuplex = false;
  bool withForms = true;
  std::vector<print::PrinterListEntry> formList{{9, "A4"}, {8, "A3"}, {1, "Letter"}};
  std::vector<print::PrinterListEntry> binList{{7, "Auto"}, {2, "Lower"}};
  std::vector<Resolution> dpiList{{300, 300}, {600, 600}};
  int form = 8, bin = 2, copies = 4, colour = 1, orient = 1;
  Resolution dpi{600, 600};
  std::string file;
  std::vector<std::string> calls;

  std::string devName() const override { return name; }
  bool offers(Op op) const override { return op == Op::DuplexMode ? withDuplex : op == Op::Forms ? withForms : true; }
  std::vector<print::PrinterListEntry> forms() const override { return formList; }
  std::vector<print::PrinterListEntry> paperBins() const override { return binList; }
  std::vector<Resolution> resolutions() const override { return dpiList; }
  std::optional<int> formSize() const override { return form; }
  std::optional<int> paperBin() const override { return bin; }
  std::optional<Resolution> resolution() const override { return dpi; }
  std::optional<int> numCopies() const override { return copies; }
  std::optional<int> colorMode() const override { return colour; }
  std::optional<std::string> printFile() const override { return file; }
  std::optional<int> orientation() const override { return orient; }
  void setFormSize(int id) override { calls.push_back("form " + std::to_string(id)); }
  void setPaperBin(int id) override { calls.push_back("bin " + std::to_string(id)); }
  void setResolution(Resolution r) override { calls.push_back("dpi " + std::to_string(r.first)); }
  void setNumCopies(int n) override { calls.push_back("copies " + std::to_string(n)); }
  void setColorMode(int m) override { calls.push_back("colour " + std::to_string(m)); }
  void setPrintFile(const std::string& f) override { calls.push_back("file " + f); }
  void setOrientation(int o) override { calls.push_back("orientation " + std::to_string(o)); }
  void setDuplexMode(int m) override { calls.push_back("duplex " + std::to_string(m)); }
};

class PrinterDialogTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    rt::publics::set("R_Nyelv", Value(3));
    saves_ = std::make_unique<StandIn>("PARSAV", [this](rt::Args) {
      ++saves;
      return Value();
    });
  }
  void TearDown() override {
    setPrinterObjectFactory({});
    saves_.reset();
    PrintTest::TearDown();
  }
  Value stored(const std::string& name) { return SMPRINTPAR(name); }

  int saves = 0;

 private:
  std::unique_ptr<StandIn> saves_;
};

// The configuration dialog of one printer object, run in a function thread.
struct ConfigRun {
  std::shared_ptr<gui::FunctionThread> thread;
  std::unique_ptr<PrinterConfigDialog> dialog;
  bool shown = false;

  void start(FakePrinter& printer, const std::string& name) {
    thread = gt::startThread([this, &printer, name] {
      dialog = std::make_unique<PrinterConfigDialog>(nullptr, name, &printer);
      dialog->create();
      dialog->setData(&printer);
      dialog->show();
      shown = true;
    });
    ASSERT_TRUE(gt::waitWindow(*thread));
  }
  bool finish() { return gt::pumpUntil([this] { return shown; }) && gt::waitThreadEnd(*thread); }
  ~ConfigRun() {
    if (dialog) dialog->destroy();
  }
};

TEST_F(PrinterDialogTest, DuplexRowDecidesTheGeometry) {
  struct Case {
    bool duplex;
    double height, group1Y, group2Y, group3Height;
  };
  auto owner = gui::Window::createDialog("owner", {100, 100}, {600, 400});
  for (const Case c : {Case{false, 333, 192, 104, 48}, Case{true, 365, 224, 136, 80}}) {
    FakePrinter p;
    p.withDuplex = c.duplex;
    PrinterConfigDialog d(owner, "", &p);
    d.create();
    EXPECT_EQ(d.window->size(), (gui::Size{288, c.height})) << c.duplex;
    EXPECT_EQ(d.grpBox1->position().y, c.group1Y);
    EXPECT_EQ(d.grpBox2->position().y, c.group2Y);
    EXPECT_EQ(d.grpBox3->size().height, c.group3Height);
    EXPECT_EQ(bool(d.duplex), c.duplex);
    // Centred on the owner with the base height whatever the dialog's own height.
    EXPECT_EQ(d.position(), (gui::Point{256, 133.5}));
    EXPECT_EQ(d.title(), "Printer setup");
    d.destroy();
  }
  owner->destroy();
}

TEST_F(PrinterDialogTest, StoredSettingsFillTheControls) {
  FakePrinter p;
  p.withDuplex = true;
  // Form 1 (Letter), an unknown bin, 300 dpi, copies 0, colour 2, file "x", orientation 7, duplex 3.
  rt::publics::set(printerParamVariable(p.name),
                   Value::array({Value::array({Value(1), Value("Letter")}), Value::array({Value(99), Value("Gone")}),
                                 Value::array({Value(300), Value(300)}), Value(0), Value(2), Value("x"), Value(7), Value(3)}));
  PrinterConfigDialog d(nullptr, "", &p);
  d.create();
  d.setData(&p);
  EXPECT_EQ(d.forms->text(), "Letter");
  EXPECT_EQ(d.Bins->text(), "Auto");  // no longer offered: the first entry
  EXPECT_EQ(d.Dpi->text(), "300 x 300 dpi");
  EXPECT_EQ(d.Dpi->item(2), "600 x 600 dpi");
  EXPECT_EQ(d.numCopies->number(), 4);  // a stored 0 is nothing stored
  EXPECT_TRUE(d.useColor->checked());
  EXPECT_TRUE(d.toFile->checked());
  EXPECT_TRUE(d.landscape->checked());
  EXPECT_EQ(d.duplex->text(), "BOOK");
  d.destroy();

  // Nothing stored: the printer's own values; no forms: an empty, disabled list.
  FakePrinter q;
  q.name = "Other";
  q.withForms = false;
  q.withDuplex = true;
  PrinterConfigDialog e(nullptr, "", &q);
  e.create();
  e.setData(&q);
  EXPECT_EQ(e.forms->text(), "");
  EXPECT_FALSE(e.forms->isEnabled());
  EXPECT_EQ(e.Bins->text(), "Lower");
  EXPECT_EQ(e.Dpi->text(), "600 x 600 dpi");
  EXPECT_EQ(e.numCopies->number(), 4);
  EXPECT_FALSE(e.useColor->checked());
  EXPECT_TRUE(e.portrait->checked());
  EXPECT_EQ(e.duplex->text(), "OFF ");
  e.destroy();
}

TEST_F(PrinterDialogTest, OkAppliesAndStoresCancelDoesNothing) {
  enum Way { CancelButton, CloseBox, OkButton };
  for (Way way : {CancelButton, CloseBox, OkButton}) {
    const bool ok = way == OkButton;
    FakePrinter p;
    p.withForms = false;
    p.withDuplex = true;
    ConfigRun run;
    run.start(p, "Shown Name");
    ASSERT_TRUE(run.dialog);
    EXPECT_EQ(run.dialog->window->title(), "Shown Name");
    run.dialog->numCopies->setNumber(120);  // held to 99
    run.dialog->landscape->setChecked(true);
    run.dialog->duplex->select(2);
    if (way == CloseBox) run.dialog->window->post(gui::ev::Close);
    else (ok ? run.dialog->btnOK : run.dialog->btnCancel)->click();
    ASSERT_TRUE(run.finish());
    EXPECT_FALSE(run.dialog->window->isVisible()) << way;
    if (!ok) {
      EXPECT_TRUE(stored("Shown Name").isNil());
      EXPECT_TRUE(p.calls.empty());
      EXPECT_EQ(saves, 0);
      continue;
    }
    // Stored under the given name, not the device's; no form: element 1 stays empty.
    EXPECT_TRUE(stored(p.name).isNil());
    const Value a = stored("Shown Name");
    ASSERT_TRUE(a.isArray());
    ASSERT_EQ(a.asArray()->size(), 8u);
    EXPECT_TRUE(a.asArray()->at(1).isNil());
    EXPECT_EQ(a.asArray()->at(2).asArray()->at(1).asInt(), 2);
    EXPECT_EQ(a.asArray()->at(4).asInt(), 99);
    EXPECT_EQ(a.asArray()->at(5).asInt(), 1);
    EXPECT_FALSE(a.asArray()->at(6).asLogical());
    EXPECT_EQ(a.asArray()->at(7).asInt(), 2);
    EXPECT_EQ(a.asArray()->at(8).asInt(), 2);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"bin 2", "dpi 600", "copies 99", "colour 1", "file ", "orientation 2",
                                                 "duplex 2"}));
    EXPECT_FALSE(run.dialog->btnOK->isEnabled());
    EXPECT_FALSE(run.dialog->btnCancel->isEnabled());
    EXPECT_EQ(saves, 1);
  }
}

TEST_F(PrinterDialogTest, WithoutDuplexSevenElementsUnderTheDeviceName) {
  FakePrinter p;
  ConfigRun run;
  run.start(p, "");
  ASSERT_TRUE(run.dialog);
  run.dialog->toFile->setChecked(true);
  run.dialog->btnOK->click();
  run.dialog->btnOK->click();  // a second click has no effect
  ASSERT_TRUE(run.finish());
  const Value a = stored(p.name);
  ASSERT_TRUE(a.isArray());
  EXPECT_EQ(a.asArray()->size(), 7u);
  EXPECT_EQ(a.asArray()->at(1).asArray()->at(2).asString(), "A3");
  EXPECT_TRUE(a.asArray()->at(6).asLogical());
  EXPECT_EQ(std::count(p.calls.begin(), p.calls.end(), "file FILE:"), 1);
}

TEST_F(PrinterDialogTest, QtPrinterObjectReadsBackWhatIsSet) {
  auto qp = std::make_unique<QPrinter>();
  qp->setOutputFormat(QPrinter::PdfFormat);
  print::QtPrinterObject p(std::move(qp), "Not Installed");
  EXPECT_EQ(p.devName(), "Not Installed");
  EXPECT_FALSE(ISDUPLEX(&p));  // no queue that prints on both sides
  EXPECT_FALSE(p.offers(Op::PaperBins));
  EXPECT_TRUE(p.forms().empty());
  p.setOrientation(2);
  p.setNumCopies(3);
  p.setColorMode(2);
  p.setFormSize(8);  // the Windows code of A3
  p.setPrintFile("FILE:");
  EXPECT_EQ(p.orientation(), 2);
  EXPECT_EQ(p.numCopies(), 3);
  EXPECT_EQ(p.colorMode(), 2);
  EXPECT_EQ(p.formSize(), 8);
  EXPECT_EQ(p.printFile(), "FILE:");
  p.setPrintFile("");
  EXPECT_EQ(p.printFile(), "");
  // Configured through the dialog: what the object cannot list stays out of the stored array.
  PrinterConfigDialog d(nullptr, "", &p);
  d.create();
  d.setData(&p);
  EXPECT_FALSE(d.forms->isEnabled());
  EXPECT_TRUE(d.landscape->checked());
  d.getData("");
  const Value a = stored("Not Installed");
  ASSERT_TRUE(a.isArray());
  EXPECT_EQ(rt::debugString(a), "{NIL, NIL, NIL, 3, 2, .F., 2}");
  d.destroy();
}

// The printer selection dialog over three installed printers.
class PrinterSelectTest : public PrinterDialogTest {
 protected:
  void SetUp() override {
    PrinterDialogTest::SetUp();
    setPrinterProvider(filePrinters({"Default Printer", "Second Printer", "Third Printer"}));
    setPrinterObjectFactory([this](const std::string& name) {
      auto p = std::make_unique<FakePrinter>();
      p->name = name.empty() ? "Default Printer" : name;
      if (p->name == "Second Printer") p->formList = {{11, "A5"}};
      opened.push_back(p->name);
      return p;
    });
  }
  void start() {
    thread = gt::startThread([] { PSETUP(); });
    window = gt::waitWindow(*thread, "Printer selection");
    ASSERT_TRUE(window);
    list = std::dynamic_pointer_cast<gui::ListBox>(gt::controls(*window, gui::ControlKind::ListBox).front());
  }
  void press(const std::string& caption) {
    std::dynamic_pointer_cast<gui::PushButton>(gt::findControl(*window, caption, gui::ControlKind::PushButton))->click();
  }
  // The user marks an entry with the mouse.
  void mark(int row) { static_cast<QListWidget*>(list->widget())->setCurrentRow(row - 1); }

  std::shared_ptr<gui::FunctionThread> thread;
  std::shared_ptr<gui::Window> window;
  std::shared_ptr<gui::ListBox> list;
  std::vector<std::string> opened;
};

TEST_F(PrinterSelectTest, DefaultMarkedSecondMarkedAndBackSaves) {
  start();
  EXPECT_EQ(list->selected(), std::vector<int>{1});
  EXPECT_EQ(saves, 0);  // the initial mark changes nothing
  mark(2);
  ASSERT_TRUE(gt::pumpUntil([this] { return saves == 1; }));
  press("Back");
  ASSERT_TRUE(gt::waitThreadEnd(*thread));
  EXPECT_EQ(rt::publics::get("SMPRTIP_G").asString(), "Second Printer");
  EXPECT_TRUE(window->destroyed());
}

TEST_F(PrinterSelectTest, SettingMarksItsPrinterUnknownMarksNone) {
  for (const char* setting : {"Third Printer", "Gone Printer"}) {
    rt::publics::set("SMPRTIP_G", Value(setting));
    start();
    EXPECT_EQ(list->selected(), std::string(setting) == "Third Printer" ? std::vector<int>{3} : std::vector<int>{});
    press("Select printer");  // nothing marked: closes without changing the setting
    ASSERT_TRUE(gt::waitThreadEnd(*thread));
    EXPECT_EQ(rt::publics::get("SMPRTIP_G").asString(), setting);
  }
}

TEST_F(PrinterSelectTest, PrinterSetupOpensTheMarkedPrinter) {
  start();
  mark(2);
  ASSERT_TRUE(gt::pumpUntil([this] { return saves == 1; }));
  press("Printer setup");
  std::shared_ptr<gui::Window> config = gt::waitWindow(*thread, "Second Printer");
  ASSERT_TRUE(config);
  auto forms = gt::controls(*config, gui::ControlKind::ComboBox).front();
  EXPECT_EQ(gt::textOf(*forms), "A5");
  EXPECT_FALSE(gt::findControl(*window, "Back", gui::ControlKind::PushButton)->isEnabled());
  std::dynamic_pointer_cast<gui::PushButton>(gt::findControl(*config, "Cancel", gui::ControlKind::PushButton))->click();
  ASSERT_TRUE(gt::pumpUntil([this] { return gt::findControl(*window, "Back", gui::ControlKind::PushButton)->isEnabled(); }));
  // Resizing keeps the buttons at the right edge and the list filling the group.
  window->setSize({600, 300});
  gt::pump(50);
  auto back = gt::findControl(*window, "Back", gui::ControlKind::PushButton);
  EXPECT_EQ(back->position().x, window->drawingArea().size().width - 120);
  EXPECT_EQ(list->size().width, list->parent()->size().width - 30);
  press("Back");
  ASSERT_TRUE(gt::waitThreadEnd(*thread));
  EXPECT_EQ(rt::publics::get("SMPRTIP_G").asString(), "Second Printer");
}

// In Hungarian every caption has its whole width in its button, whatever the font; Esc closes
// the dialog without changing the setting.
TEST_F(PrinterSelectTest, CaptionsFitAndEscCloses) {
  rt::publics::set("R_Nyelv", Value(1));
  rt::publics::set("SMPRTIP_G", Value("Third Printer"));
  thread = gt::startThread([] { PSETUP(); });
  window = gt::waitWindow(*thread, "Nyomtató kiválasztás");
  ASSERT_TRUE(window);
  const auto buttons = gt::controls(*window, gui::ControlKind::PushButton);
  ASSERT_EQ(buttons.size(), 3u);
  for (const auto& b : buttons) {
    SCOPED_TRACE(gt::textOf(*b));
    EXPECT_GE(b->size().width, b->widget()->sizeHint().width());
    EXPECT_LE(b->position().x + b->size().width, window->drawingArea().size().width);
  }
  if (!gt::pngDir().empty()) gt::savePng(*window, gt::pngDir() + "/printer-select-hu.png");
  gt::sendKey(*thread, gui::key::Esc);
  const bool closed = gt::waitThreadEnd(*thread);
  EXPECT_TRUE(closed) << "Esc left the dialog open";
  if (!closed) {
    press("Kilép");
    ASSERT_TRUE(gt::waitThreadEnd(*thread));
  }
  EXPECT_TRUE(window->destroyed());
  EXPECT_EQ(rt::publics::get("SMPRTIP_G").asString(), "Third Printer");
}

TEST_F(PrinterSelectTest, TooltipsSuspendedOnlyWhenActive) {
  struct Tip : rt::Object {
    bool suspended = false;
    std::vector<bool> writes;
    std::string className() const override { return "Tip"; }
    Value getMember(std::string_view) override { return Value(suspended); }
    void setMember(std::string_view, const Value& v) override { writes.push_back(v.asLogical()); }
  };
  for (bool suspended : {false, true}) {
    auto tip = std::make_shared<Tip>();
    tip->suspended = suspended;
    rt::publics::set("oToolTip", Value(rt::ObjectPtr(tip)));
    start();
    press("Back");
    ASSERT_TRUE(gt::waitThreadEnd(*thread));
    EXPECT_EQ(tip->writes, suspended ? std::vector<bool>{} : (std::vector<bool>{true, false}));
  }
}

// The print font dialog: what it presets and what it stores.
QFontDialog* fontDialogShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QFontDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

TEST_F(PrinterDialogTest, FontDialogPresetsAndStores) {
  struct Case {
    const char* setting;
    bool accept;
  };
  for (const Case c : {Case{"", true}, Case{"Courier New", false}, Case{"14.Courier New", true}}) {
    rt::publics::set("SMPRFONT_G", Value(c.setting));
    saves = 0;
    auto thread = gt::startThread([] { FNTSET(); });
    ASSERT_TRUE(gt::pumpUntil([] { return fontDialogShown() != nullptr; }));
    QFontDialog* d = fontDialogShown();
    EXPECT_EQ(d->windowTitle().toStdString(), "Nyomtatott betűtípus választás");
    EXPECT_TRUE(d->testOption(QFontDialog::MonospacedFonts));
    EXPECT_TRUE(d->testOption(QFontDialog::ScalableFonts));
    const QFont preset = d->currentFont();
    if (std::string(c.setting) == "14.Courier New") EXPECT_EQ(preset.pointSizeF(), 14);
    else EXPECT_EQ(preset.pointSizeF(), QApplication::font().pointSizeF()) << c.setting;  // a bare face: face only
    QFont f = preset;
    f.setPointSize(9);
    f.setBold(true);
    d->setCurrentFont(f);
    const std::string family = d->currentFont().family().toStdString();
    c.accept ? d->accept() : d->reject();
    ASSERT_TRUE(gt::waitThreadEnd(*thread));
    const std::string now = rt::publics::get("SMPRFONT_G").asString();
    if (!c.accept) {
      EXPECT_EQ(now, c.setting);
      EXPECT_EQ(saves, 0);
      continue;
    }
    EXPECT_EQ(now, "9." + family) << c.setting;  // no style words
    EXPECT_EQ(saves, 1);
  }
}

}  // namespace
}  // namespace vab::test
