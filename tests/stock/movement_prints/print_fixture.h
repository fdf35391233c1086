// What the print tests of the movement prints share: the stock-form test's data directory with
// the site, a recording PDF print object that writes down where each text lands on the print
// grid and how many pages were begun, and stand-ins for the printer test, the printer output
// switch and the preview. Every setting made here is given back afterwards.
#pragma once

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "print/job/print_state.h"
#include "print/pdf/pdf_object.h"
#include "print/pdf/pdf_output.h"
#include "stock/forms/stock_forms_fixture.h"

namespace vab::testing {

struct PrintedText {
  double row, col;
  std::string text;
};

class RecordingPdf : public QPdf {
 public:
  RecordingPdf() : QPdf("A4") {}
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    const std::string n = rt::upper(name);
    if (n == "DRAWTEXT") {
      texts.push_back({std::round((a[2].numberOr(0) - PDFMARGOY()) / nBetuMag * 100) / 100 + page * 1000,
                       std::round((a[1].numberOr(0) - PDFMARGOX()) / nBetuSzel * 100) / 100, std::string(rt::rtrim(a[3].stringOr("")))});
    } else if (n == "DRAWLINE") {
      ++lines;
    } else if (n == "NEWPAGE") {
      ++page;
    }
    return QPdf::callMethod(name, a);
  }
  // The text that starts at row r (of page p, from 0) and column c; "" when none does.
  std::string at(double r, double c, int p = 0) const {
    for (const auto& t : texts)
      if (std::abs(t.row - (r + p * 1000)) < 0.01 && std::abs(t.col - c) < 0.01) return t.text;
    return {};
  }
  // Where the first text holding `part` stands ({-1, -1} when none does).
  PrintedText find(const std::string& part) const {
    for (const auto& t : texts)
      if (t.text.find(part) != std::string::npos) return t;
    return {-1, -1, ""};
  }
  std::vector<PrintedText> texts;
  int lines = 0;
  int page = 0;  // pages begun after the first
};

class MovementPrintTest : public StockFormTest {
 protected:
  void SetUp() override {
    StockFormTest::SetUp();
    seedMasters();
    for (const char* name : {"SMGrafic", "SMPdf", "TelepSzam", "cTphKod", "SMNoConv"}) {
      Saved s{name, false, Value()};
      s.had = rt::publics::tryGet(name, s.value);
      saved_.push_back(s);
    }
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    rt::publics::set("SMNoConv", Value(true));
    rt::publics::set("TelepSzam", Value(1));
    rt::publics::set("cTphKod", Value(" 1"));
    rt::clock::setFixedLocal(2024, 5, 17, 10);  // a Friday
    printState() = PrintTaskState{};
    rt::registerFunction("QPdfN", [this](rt::Args) {
      pdf = std::make_shared<RecordingPdf>();
      ++jobs;
      return Value(rt::ObjectPtr(pdf));
    });
    rt::registerFunction("PRNTJELZ", [](rt::Args) { return Value(); });
    rt::registerFunction("RPREVIEW", [this](rt::Args) {
      ++previews;
      return Value();
    });
    rt::registerFunction("PRINTTESZT", [this](rt::Args) { return Value(printerReady); });
    rt::registerFunction("SETDEVICEP", [this](rt::Args) {
      rt::currentTask().settings.device = "PRINTER";
      ++devices;
      return Value();
    });
    rt::registerFunction("SETDEVICES", [](rt::Args) {
      rt::currentTask().settings.device = "SCREEN";
      return Value(true);
    });
    rt::registerFunction("SORPERLAP", [this](rt::Args) { return Value::number(rowsPerPage); });
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      if (s.had) rt::publics::set(s.name, s.value);
      else rt::publics::release(s.name);
    }
    rt::clock::setFixed(std::nullopt);
    printState() = PrintTaskState{};
    rt::currentTask().settings.device = "SCREEN";
    StockFormTest::TearDown();
  }
  // Fields of the site record 1 (the current site) by name.
  static void siteFields(const FieldValues& values) {
    const Value tphely = rt::publics::get("tphely");
    ASSERT_TRUE(DBSELECT(tphely, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(1), false));
    ASSERT_TRUE(DB_IO(tphely, DBIO_RLOCK));
    for (const auto& [name, v] : values) w->fieldPut(name, v);
    DB_IO(tphely, DBIO_COMMIT);
    DB_IO(tphely, DBIO_UNLOCK);
  }
  void file(const char* name, const std::string& text) { std::ofstream(data_ / name, std::ios::binary) << text; }

  std::shared_ptr<RecordingPdf> pdf;
  int jobs = 0, previews = 0, devices = 0;
  bool printerReady = true;
  double rowsPerPage = 60;

 private:
  struct Saved {
    const char* name;
    bool had = false;
    Value value;
  };
  std::vector<Saved> saved_;
};

}  // namespace vab::testing
