// What the spreadsheet import tests share: a new data directory opened in Hungarian with the
// boxes, the date dialog and the progress window recorded, workbooks made by hand (several
// sheets, texts inline, the quantity column styled) and the movement table read back.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/ledger/sheet_common.h"
#include "exchange/ledger/workbook_maker.h"
#include "master/master_fixture.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "stock/movements/movement_rules.h"
#include "util/workarea_save.h"

namespace vab::testing {

using rt::Value;

// One movement record as read back.
struct Movement {
  double number, kind, out, in;
  std::string date, article;
  double qty, price;
  std::string voucher;
};

class SheetImportTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("sheetimp");
    openDataDir();
    stock::movement_rules_detail::resetForTests();
    rt::clock::setFixedLocal(2026, 3, 16, 9);
    standIn("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      if (answers.empty()) return Value("I");
      const std::string r = answers.front();
      answers.pop_front();
      return Value(r);
    });
    // The access layer's box: a lock another station holds is not waited for.
    standIn("MESSAGEBOX", [this](rt::Args a) {
      layerBoxes.push_back(a[3].stringOr(""));
      return Value("N");
    });
    ledger::sheets::setPlainBoxHook([this](const std::string& text) { boxes.push_back(text); });
    standIn("DATBEKER", [this](rt::Args) { return date; });
    standIn("PROGAKTIV", [this](rt::Args) { return Value(spreadsheetRunning); });
    standIn("MOZIZ", [this](rt::Args a) {
      if (a[1].isString() && a[1].asString() == "E") progress.push_back({a[2].stringOr(""), a[5].numberOr(0)});
      return Value(false);
    });
  }
  void TearDown() override {
    ledger::sheets::setPlainBoxHook({});
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
    // The routines stood in for come back as they were.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) rt::registerFunction(*it->second);
      else rt::unregisterFunction(it->first);
    }
    saved_.clear();
  }

  // `name` answered by `fn` for this test.
  void standIn(const std::string& name, rt::NativeFn fn) {
    const rt::FunctionInfo* was = rt::findFunction(name);
    saved_.emplace_back(name, was ? std::optional<rt::FunctionInfo>(*was) : std::nullopt);
    rt::registerFunction(name, std::move(fn));
  }

  std::string data(const std::string& name) const { return (data_ / name).string(); }

  static std::vector<Movement> movements() {
    std::vector<Movement> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      out.push_back({w->fieldGet(1).numberOr(0), w->fieldGet(2).numberOr(0), w->fieldGet(3).numberOr(0), w->fieldGet(4).numberOr(0),
                     w->fieldGet(5).isDate() ? w->fieldGet(5).asDate().dtos() : "", std::string(rt::rtrim(w->fieldGet(6).stringOr(""))),
                     w->fieldGet(7).numberOr(0), w->fieldGet(8).numberOr(0), std::string(rt::rtrim(w->fieldGet(9).stringOr("")))});
    return out;
  }

  std::vector<std::string> boxes, layerBoxes;
  std::deque<std::string> answers;
  std::vector<std::pair<std::string, double>> progress;
  Value date = Value(rt::Date::fromYmd(2026, 3, 16));
  bool spreadsheetRunning = false;

 private:
  std::vector<std::pair<std::string, std::optional<rt::FunctionInfo>>> saved_;
};

}  // namespace vab::testing
