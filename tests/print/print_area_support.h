// Shared set-up of the print tests: a clean set of settings, a task data folder, stand-ins for
// the message box and for the installed printers, and read-back of what a job recorded.
#pragma once

#include <QPrinter>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/testdriver.h"
#include "platform/print/print_job.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/print/printer_device.h"
#include "platform/rt/registry.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"

namespace vab::test {

// A function registered for the life of the object; what was there before comes back.
class StandIn {
 public:
  StandIn(std::string name, rt::NativeFn fn) : name_(std::move(name)) {
    if (const rt::FunctionInfo* f = rt::findFunction(name_)) old_ = *f;
    rt::registerFunction(name_, std::move(fn));
  }
  ~StandIn() {
    if (old_) rt::registerFunction(old_->name, old_->fn, old_->minArgs, old_->maxArgs, old_->pure);
    else rt::unregisterFunction(name_);
  }

 private:
  std::string name_;
  std::optional<rt::FunctionInfo> old_;
};

struct TextAt {
  std::string text;
  double xTenthMm, yTenthMm;  // from the printable area's lower-left corner
  print::PrintFont font;
};

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::publics::clearAll();
    dir_ = std::filesystem::temp_directory_path() /
           ("vab-printarea-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(dir_);
    oldDir_ = rt::taskDataDir();
    rt::setTaskDataDir(dir_.string() + "/");
    rt::publics::set("SMGrafic", rt::Value(true));
    rt::publics::set("SMSpool", rt::Value(false));
    rt::publics::set("SMPdf", rt::Value(false));
    setPrinterProvider(noPrinters());
    portResolver_ = print::portResolver();
    detail::resetExactCache();
    detail::resetAccentFlag();
    EGZAKTIRKELL(rt::Value(false));
    printState() = PrintTaskState{};
    SETBALMARGO(rt::Value(0));
    messages_ = std::make_unique<StandIn>("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return rt::Value("N");
    });
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("oPrint");
    scope_->declare("oWin");
    scope_->declare("oLapTxt");
  }
  void TearDown() override {
    scope_.reset();
    messages_.reset();
    print::PrinterDevice::close();  // no output target is left for the next test
    print::setPortResolver(portResolver_);  // the program's port mapping comes back
    setPrinterProvider({});
    rt::setTaskDataDir(oldDir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    rt::publics::clearAll();
  }

  static int& counter() {
    static int c = 0;
    return c;
  }
  static PrinterProvider noPrinters() {
    PrinterProvider p;
    p.names = [] { return std::vector<std::string>{}; };
    p.defaultName = [] { return std::string(); };
    p.open = [](const std::string&) { return std::unique_ptr<QPrinter>(); };
    return p;
  }
  // Printers that write PDF files into the test folder (name -> file).
  PrinterProvider filePrinters(std::vector<std::string> names) {
    PrinterProvider p;
    p.names = [names] { return names; };
    p.defaultName = [names] { return names.empty() ? std::string() : names.front(); };
    const std::string dir = dir_.string();
    p.open = [dir](const std::string& name) {
      auto pr = std::make_unique<QPrinter>(QPrinter::HighResolution);
      pr->setOutputFormat(QPrinter::PdfFormat);
      pr->setPrinterName(QString::fromStdString(name));
      pr->setOutputFileName(QString::fromStdString(dir + "/" + name + ".pdf"));
      pr->setPageSize(QPageSize(QPageSize::A4));
      return pr;
    };
    return p;
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  std::shared_ptr<RPrinter> printer() { return currentRPrinter(); }
  // A graphic job with one open page and segment.
  std::shared_ptr<RPrinter> open() {
    RPRINTINIT();
    RPAGEINIT(rt::Value(1));
    ZTEGMENTINIT(rt::Value("10.Courier New"));
    return printer();
  }

  // The texts of the recorded page `page` (1-based) of the current graphic job.
  std::vector<TextAt> texts(int page) {
    std::vector<TextAt> out;
    auto p = printer();
    if (!p) return out;
    print::RecordedDocument doc = p->document();
    if (page < 1 || page > static_cast<int>(doc.pages.size())) return out;
    const double hPt = doc.setup.printablePoints().height();
    print::PrintFont font;
    for (const auto& c : doc.pages[page - 1].commands) {
      if (auto f = std::get_if<print::cmd::Font>(&c)) font = f->font;
      if (auto t = std::get_if<print::cmd::Text>(&c))
        out.push_back({t->text.toStdString(), t->baseline.x() * 254 / 72, (hPt - t->baseline.y()) * 254 / 72, font});
    }
    return out;
  }

  std::vector<std::string> messages;
  std::filesystem::path dir_;

 private:
  std::string oldDir_;
  std::unique_ptr<StandIn> messages_;
  std::unique_ptr<rt::PrivateScope> scope_;
  print::PortResolver portResolver_;
};

}  // namespace vab::test
