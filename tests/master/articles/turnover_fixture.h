// What the turnover-card tests share: a new data directory (optionally with the delivery-note
// tables and retail copies), rows written by field name through the access layer, and stand-ins
// for the windows and for the routines of subsystems that are not there, recording what the card
// asked of them. The browse stand-in copies the AFWORK rows as the card shows them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/articles/turnover.h"
#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::testing {

using rt::Value;
using Row = std::map<std::string, Value>;

inline rt::Date ymd(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }

// One AFWORK row as the browse got it.
struct CardRow {
  rt::Date date;
  int site = 0, partner = 0, sign = 0;
  std::string biz, kod, lot;
  double qty = 0, price = 0, value = 0, qtyBal = 0, valueBal = 0;
  int fejfile = 0, tetfile = 0;
};

class TurnoverTest : public MasterTest {
 protected:
  // Tables made before the dictionary runs, relative to the data directory ("SZALLFEJ.DBF"...).
  virtual std::vector<std::pair<std::string, std::string>> extraTables() const { return {}; }

  void SetUp() override {
    articles::turnover_detail::resetForTests();
    makeDataDir("turnover");
    for (const auto& [file, rel] : extraTables()) {
      std::filesystem::create_directories((data_ / rel).parent_path());
      makeCatalogueTable(file, (data_ / rel).string());
    }
    openDataDir();
    rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
    rt::clock::setFixedLocal(2024, 3, 31, 12);
    standIns();
  }

  void TearDown() override {
    table::workAreas().closeAll();
    rt::clock::setFixed(std::nullopt);
    SETARCHIV();
    closeDataDir();
    articles::turnover_detail::resetForTests();
  }

  // Rows written by field name through the access layer (the indexes know them).
  static void seed(const char* descName, const std::vector<Row>& rows) { seedTable(descName, rows); }
  // The same into a retail or tobacco copy.
  static void seedCopy(const char* dir, const char* suffix, const char* descName, const std::vector<Row>& rows) {
    SETARCHIV(Value(dir), Value(suffix));
    seed(descName, rows);
    SETARCHIV();
  }

  // Puts a routine the fixture stood in for back to the program's own.
  void useReal(const char* name) {
    auto it = realFns.find(rt::upper(name));
    if (it != realFns.end()) rt::registerFunction(it->second);
    else rt::unregisterFunction(name);
  }

  void standIns() {
    for (const char* n : {"MNYITO", "MOZIZ", "KIVDBIR", "MUKJELZ", "ABLAKZAR", "INKEY", "RMESSAGEBOX", "MESSAGEBOX", "SAVSETK",
                          "RESTSETK", "SETKEY_R", "KODBROWSE"})
      if (const rt::FunctionInfo* f = rt::findFunction(n)) realFns[rt::upper(n)] = *f;
    rt::registerFunction("MNYITO", [this](rt::Args a) {
      const int site = static_cast<int>(a[2].numberOr(0));
      openingAsked.push_back(site);
      auto it = openings.find(site);
      const auto [q, v] = it == openings.end() ? std::pair<double, double>{0, 0} : it->second;
      if (a.count() >= 4) a.ref(4) = Value::number(v);
      return Value::number(q);
    });
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      if (a[1].stringOr("") == "E") captions.push_back(a[2].stringOr(""));
      return Value(false);
    });
    rt::registerFunction("KIVDBIR", [](rt::Args) { return Value(); });
    rt::registerFunction("MUKJELZ", [this](rt::Args) {
      ++windowsOpened;
      return Value();
    });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) {
      ++windowsClosed;
      return Value();
    });
    rt::registerFunction("INKEY", [this](rt::Args) {
      ++inkeys;
      if (keys.empty()) return Value(0);
      const int k = keys.front();
      keys.pop_front();
      return Value(k);
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      boxTitles.push_back(a[2].stringOr(""));
      if (answers.empty()) return Value("");
      const std::string ans = answers.front();
      answers.pop_front();
      return Value(ans);
    });
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("N");
    });
    rt::registerFunction("SAVSETK", [](rt::Args) { return Value::array(); });
    rt::registerFunction("RESTSETK", [](rt::Args) { return Value(); });
    rt::registerFunction("SETKEY_R", [this](rt::Args a) {
      if (a.count() >= 2) hotKeys[static_cast<int>(a[1].numberOr(0))] = a[2];
      return Value();
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++browses;
      browseTitle = a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : "";
      browseHelp = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
      columns = a[4];
      sums = a[5];
      enterBlock = a[12];
      table::WorkArea* wa = table::workAreas().currentArea();
      if (!wa) return Value::array();
      structure = wa->structure();
      rows.clear();
      signedQty.clear();
      signedValue.clear();
      partnerTexts.clear();
      for (wa->goTop(); !wa->eof(); wa->skip()) {
        CardRow r;
        r.date = wa->fieldGet("DATUM").asDate();
        r.site = static_cast<int>(wa->fieldGet("TPHELY").numberOr(0));
        r.partner = static_cast<int>(wa->fieldGet("PARTNER").numberOr(0));
        r.biz = std::string(rt::rtrim(wa->fieldGet("BIZSZAM").stringOr("")));
        r.qty = wa->fieldGet("MENNYISEG").numberOr(0);
        r.kod = wa->fieldGet("KOD").stringOr("");
        r.price = wa->fieldGet("EGYSAR").numberOr(0);
        r.value = wa->fieldGet("ERTEK").numberOr(0);
        r.sign = static_cast<int>(wa->fieldGet("ELOJEL").numberOr(0));
        r.qtyBal = wa->fieldGet("MEGYENLEG").numberOr(0);
        r.valueBal = wa->fieldGet("EEGYENLEG").numberOr(0);
        if (wa->fieldPos("GYARISZAM") > 0) r.lot = wa->fieldGet("GYARISZAM").stringOr("");
        if (wa->fieldPos("FEJFILE") > 0) r.fejfile = static_cast<int>(wa->fieldGet("FEJFILE").numberOr(0));
        if (wa->fieldPos("TETFILE") > 0) r.tetfile = static_cast<int>(wa->fieldGet("TETFILE").numberOr(0));
        rows.push_back(r);
        // The computed columns as the browse draws them, on this row.
        const auto& cols = columns.asArray()->items;
        partnerTexts.push_back(rt::evalBlock(cols[2].asArray()->at(2)).stringOr(""));
        signedQty.push_back(rt::evalBlock(cols[6].asArray()->at(2)));
        if (cols.size() > 8 && cols[8].isArray()) signedValue.push_back(rt::evalBlock(cols[8].asArray()->at(2)));
      }
      if (onBrowse) onBrowse();
      wa->goTop();
      return Value::array();
    });
  }

  // The card run as a stock row calls it with the period given.
  void card(int site, const char* article, rt::Date from, rt::Date to) {
    articles::ARUFORG(Value(site), Value(article), Value(from), Value(to));
  }

  const CardRow* byBiz(const std::string& biz) const {
    for (const auto& r : rows)
      if (r.biz == biz) return &r;
    return nullptr;
  }

  std::map<std::string, rt::FunctionInfo> realFns;
  std::map<int, std::pair<double, double>> openings;  // MNYITO's answer per site
  std::vector<int> openingAsked;
  std::vector<std::string> captions;
  std::vector<std::string> boxes, boxTitles;
  std::deque<std::string> answers;
  std::deque<int> keys;
  int inkeys = 0;
  int windowsOpened = 0, windowsClosed = 0;
  int browses = 0;
  std::string browseTitle, browseHelp;
  Value columns, sums, enterBlock;
  std::map<int, Value> hotKeys;
  std::vector<table::FieldDef> structure;
  std::vector<CardRow> rows;
  std::vector<Value> signedQty, signedValue;
  std::vector<std::string> partnerTexts;
  std::function<void()> onBrowse;
};

}  // namespace vab::testing
