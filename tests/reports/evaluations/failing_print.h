// A print that fails part way, for the tests of what a print puts back however it ends: the
// character printer's port is mapped to no printer, the printer counts as ready, and the graphic
// job's preview raises a runtime error. Each case (`graphic` or the character printer, in the
// order given) starts with the output on the screen and the print file "LPT3", runs `prepare`
// then `print`, and checks that the print raised, that the output is back on the screen and that
// a graphic job is closed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "platform/print/printer_device.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"

namespace vab::testing {

inline void expectAFailedPrintPutsBack(std::initializer_list<bool> graphicCases, const std::function<void()>& prepare,
                                       const std::function<void()>& print) {
  const print::PortResolver kept = print::portResolver();
  print::setPortResolver([](const std::string&) { return std::optional<print::RawTarget>(); });
  rt::registerFunction("PRINTEROK", [](rt::Args) { return rt::Value(true); });
  std::shared_ptr<RPrinter> job;
  rt::registerFunction("RPREVIEW", [&job](rt::Args) -> rt::Value {
    job = currentRPrinter();
    throw rt::RuntimeError(rt::makeError(rt::EG_ARG, "RPREVIEW", "Argument error"));
  });
  rt::publics::set("SMPdf", rt::Value(false));
  for (const bool graphic : graphicCases) {
    SCOPED_TRACE(graphic ? "graphic" : "character printer");
    rt::publics::set("SMGrafic", rt::Value(graphic));
    print::PrinterDevice::setPrintFile("LPT3");
    rt::currentTask().settings.device = "SCREEN";
    job.reset();
    if (prepare) prepare();
    std::string error;
    try {
      print();
    } catch (const rt::RuntimeError& e) {
      error = e.what();
    }
    EXPECT_FALSE(error.empty()) << "the print ran to its end";
    EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
    if (graphic) {
      EXPECT_TRUE(job && job->destroyed()) << "the job was left open";
    }
    print::PrinterDevice::close();
    table::workAreas().closeAll();
  }
  print::setPortResolver(kept);
}

}  // namespace vab::testing
