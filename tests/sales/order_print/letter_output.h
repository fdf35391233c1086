// What the letter tests share: the fields of the site the letter names, the text lines of a
// printed letter, a letter printed into PDF, read back with pdftotext, and the fixture base of the
// customer and supplier letters (their stand-ins and the print state put back after each test).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "platform/print/print_test_util.h"
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "print/job/print_state.h"
#include "print/pdf/pdf_object.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/helpers/named_stand_in.h"
#include "sales/helpers/variants.h"
#include "sales/sales_fixture.h"

namespace vab::testing {

// Fields of site 1, which the new data directory holds already (appended when it does not).
inline void siteFields(const Row& fields) {
  const rt::Value desc = rt::publics::get("tphely");
  ASSERT_TRUE(DBSELECT(desc, rt::Value(false), rt::Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w->seek(rt::Value(1))) {
    ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
    w->fieldPut("TPSZAM", rt::Value(1));
  } else {
    ASSERT_TRUE(w->rlock());
  }
  for (const auto& [name, v] : fields) w->fieldPut(name, v);
  w->commit();
  w->unlockAll();
  DB_IO(desc, DBIO_CLOSE);
}

// Text lines with their trailing blanks cut (CR LF and FF as line ends).
inline std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n' || c == '\f') {
      while (!cur.empty() && (cur.back() == ' ' || cur.back() == '\r')) cur.pop_back();
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// `run` prints a letter in PDF: SMGrafic and SMPdf on, the engine's end point stood in (through
// the fixture's `stand`) by saving the print object as `file`. The file's text, "" when none
// was written.
inline std::string letterPdfText(const std::function<void(std::string, rt::NativeFn)>& stand, const std::string& file,
                                 const std::function<void()>& run) {
  rt::publics::set("SMGrafic", rt::Value(true));
  rt::publics::set("SMPdf", rt::Value(true));
  std::filesystem::remove(file);
  stand("QPdfN", [](rt::Args) { return rt::Value(rt::ObjectPtr(std::make_shared<QPdf>("A4"))); });
  stand("RPREVIEW", [file](rt::Args) {
    rt::Value o;
    rt::findVar("oPrint", o);
    std::vector<rt::Value> args{rt::Value(file)};
    if (o.isObject()) o.asObject()->callMethod("SaveToFile", rt::Args(std::span<rt::Value>(args)));
    return rt::Value(true);
  });
  run();
  if (!std::filesystem::exists(file)) return {};
  return print::test::pdfText(file).toStdString();
}

class LetterPrintFixture : public ConversionTest {
 protected:
  void TearDown() override {
    while (!standIns_.empty()) standIns_.pop_back();
    print::PrinterDevice::close();
    printState() = PrintTaskState{};
    rt::currentTask().settings.device = "SCREEN";
    sales::variants_detail::reset();
    ConversionTest::TearDown();
  }

  void stand(std::string name, rt::NativeFn fn) { standIns_.push_back(std::make_unique<NamedStandIn>(std::move(name), std::move(fn))); }
  static double num(const char* var) {
    rt::Value v;
    return rt::findVar(var, v) ? v.numberOr(0) : -1;
  }
  // Fields of site 1, which the new data directory holds already.
  void site(const Row& fields) { siteFields(fields); }
  // A file of the data directory written, and read back byte for byte.
  void marker(const std::string& name, const std::string& text) { std::ofstream(data_ / name, std::ios::binary) << text; }
  std::string fileText(const std::string& name) {
    std::ifstream in(data_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The letter `run` prints, in PDF: its text.
  std::string pdf(const std::function<void()>& run) {
    return letterPdfText([this](std::string name, rt::NativeFn fn) { stand(std::move(name), std::move(fn)); },
                         (dir_ / "letter.pdf").string(), run);
  }

 private:
  std::vector<std::unique_ptr<NamedStandIn>> standIns_;
};

}  // namespace vab::testing
