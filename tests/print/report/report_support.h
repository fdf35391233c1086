// Shared set-up of the report generator tests: a text printer whose port writes into a file of
// the test folder, a fresh list context, and small tables made through the engine.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/print/print_test_util.h"
#include "platform/print/printer_device.h"
#include "platform/table/table.h"
#include "print/report/run_context.h"
#include "print/text/printer_codes.h"
#include "../print_area_support.h"

namespace vab::test {

class ReportTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    detail::resetPrinterCodes();
    rt::publics::set("SMGrafic", rt::Value(false));
    rt::publics::set("SMPRTIP", rt::Value("EPSON FX"));
    rt::publics::set("SMPrKod", rt::Value(852));
    out_ = file("lpt1.prn");
    const std::string out = out_;
    print::setPortResolver([out](const std::string&) { return print::RawTarget::file(out, true); });
    print::PrinterDevice::setPrintFile("LPT1");
    run_ = std::make_unique<report::ReportRun>();
  }
  void TearDown() override {
    run_.reset();
    table::workAreas().closeAll();
    print::PrinterDevice::close();
    detail::resetPrinterCodes();
    PrintTest::TearDown();
  }
  report::ReportContext& ctx() { return report::reportContext(); }
  // What went to the printer port so far (the port is closed to read it).
  std::string written() {
    print::PrinterDevice::close();
    std::string s = print::test::readFile(out_);
    print::PrinterDevice::setPrintFile("LPT1");
    return s;
  }
  // A table in the test folder, open in a new area and selected; returns the area.
  int makeTable(const std::string& name, const std::vector<table::FieldDef>& fields,
                const std::vector<std::vector<rt::Value>>& rows, const std::string& key = {}) {
    table::createTable(file(name + ".dbf"), fields);
    table::WorkAreas& w = table::workAreas();
    table::OpenSpec spec;
    spec.file = file(name + ".dbf");
    const int area = w.use(spec, 0);
    table::WorkArea& a = *w.area(area);
    for (const auto& r : rows) {
      a.append();
      for (size_t i = 0; i < r.size(); ++i) a.fieldPut(static_cast<int>(i + 1), r[i]);
    }
    if (!key.empty()) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = file(name + ".ntx");
      ic.keyText = key;
      a.createIndex(ic);
    }
    a.goTop();
    return area;
  }
  std::string out_;

 private:
  std::unique_ptr<report::ReportRun> run_;
};

// The list runners' tests: a work folder of their own (VAB_WORK_DIR) and the page settings
// both runners read (60 rows a page).
class ListRunTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    work_ = file("work");
    std::filesystem::create_directories(work_);
    ::setenv("VAB_WORK_DIR", work_.c_str(), 1);
    rt::publics::set("SMSor_Lap", rt::Value(60));
    rt::publics::set("SMDbOssz", rt::Value(true));
    rt::publics::set("SMnSorem", rt::Value(1));
  }
  void TearDown() override {
    ::unsetenv("VAB_WORK_DIR");
    ReportTest::TearDown();
  }
  std::string work_;
};

}  // namespace vab::test
