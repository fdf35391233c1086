// The base module's printing entries reach the print engine by name: the printer selection
// dialog, the print font dialog and the printer type browse.
#include <QApplication>
#include <QFontDialog>
#include <QPrinter>

#include "menu_test_support.h"
#include "platform/gui/testdriver.h"
#include "platform/table/python_reader.h"
#include "print/graphic/rprinter.h"
#include "util/libraries.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace gt = gui::test;

class PrintEntryTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    rt::publics::set("R_Nyelv", Value(3));
    PrinterProvider p;
    p.names = [] { return std::vector<std::string>{"Desk"}; };
    p.defaultName = [] { return std::string("Desk"); };
    p.open = [](const std::string& name) {
      auto pr = std::make_unique<QPrinter>();
      pr->setOutputFormat(QPrinter::PdfFormat);
      pr->setPrinterName(QString::fromStdString(name));
      return pr;
    };
    setPrinterProvider(p);
  }
  void TearDown() override {
    setPrinterProvider({});
    MenuTest::TearDown();
  }
  std::shared_ptr<gui::FunctionThread> run(const char* entry) {
    return gt::startThread([entry] {
      bool found = false;
      libraryCall(DLLLOAD_R(Value("ZT_BASE")), entry, {}, &found);
      EXPECT_TRUE(found) << entry;
    });
  }
  void noUnavailableBox() {
    for (const std::string& b : boxes) EXPECT_EQ(b.find("not available"), std::string::npos) << b;
  }
};

TEST_F(PrintEntryTest, PrinterSelection) {
  auto t = run("PSetup");
  auto w = gt::waitWindow(*t, "Printer selection");
  ASSERT_TRUE(w);
  EXPECT_EQ(gt::textOf(*gt::controls(*w, gui::ControlKind::ListBox).front()), "Desk");
  std::dynamic_pointer_cast<gui::PushButton>(gt::findControl(*w, "Back", gui::ControlKind::PushButton))->click();
  ASSERT_TRUE(gt::waitThreadEnd(*t));
  noUnavailableBox();
}

TEST_F(PrintEntryTest, PrintFont) {
  auto t = run("FntSet");
  QFontDialog* shown = nullptr;
  ASSERT_TRUE(gt::pumpUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFontDialog*>(w); d && d->isVisible()) shown = d;
    return shown != nullptr;
  }));
  shown->reject();
  ASSERT_TRUE(gt::waitThreadEnd(*t));
  noUnavailableBox();
}

TEST_F(PrintEntryTest, DosPrinterTypes) {
  const char* makeTable = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], 'PRINTERTIP C(20); K1 C(20)', codepage='cp852', dbf_type='db3')
t.open(mode=dbf.READ_WRITE)
t.append(('EPSON LX-300+', chr(27) + 'P'))
t.close()
)";
  ASSERT_EQ(table::testing::runPython((dir_ / "mk.py").string(), makeTable, {(dir_ / "PRINTDEF.DBF").string()}), 0);
  int browsed = 0;
  struct Restore {
    std::optional<rt::FunctionInfo> old;
    ~Restore() {
      if (old) rt::registerFunction(old->name, old->fn, old->minArgs, old->maxArgs, old->pure);
      else rt::unregisterFunction("KODBROWSE");
    }
  } restore;
  if (const rt::FunctionInfo* f = rt::findFunction("KODBROWSE")) restore.old = *f;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    ++browsed;
    rt::evalBlock(a[12]);  // Enter on the row shown
    return Value();
  });
  auto t = run("PO_Rend_");
  ASSERT_TRUE(gt::waitThreadEnd(*t));
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(rt::publics::get("SMPRTIP").stringOr(""), "EPSON LX-300+       ");
  noUnavailableBox();
}

}  // namespace
}  // namespace vab::testing
