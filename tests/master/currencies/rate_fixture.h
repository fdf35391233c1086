// What the rate screen tests share: a data directory with the rate tables of one model made
// beside the dictionary's own, rows written by field name, stand-ins for the screens' boxes and
// browses recording what they were given (each put back at the end, with the clock, the date
// format and the deleted-records setting).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/currencies/bank_lookup.h"
#include "master/currencies/rate_tables.h"
#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::testing {

using rt::Value;
using RateRow = std::vector<std::pair<std::string, Value>>;

inline Value dayValue(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }
inline Value num(double d) { return Value::number(d); }

// A value as text for comparisons: numbers as %.10g, dates as DTOS (empty: ""), texts trimmed,
// arrays in braces.
inline std::string show(const Value& v) {
  if (v.isNil()) return "NIL";
  if (v.isLogical()) return v.asLogical() ? ".T." : ".F.";
  if (v.isNumeric()) {
    char b[64];
    std::snprintf(b, sizeof b, "%.10g", v.numberOr(0));
    return b;
  }
  if (v.isDate()) return v.asDate().empty() ? "" : v.asDate().dtos();
  if (v.isArray()) {
    std::string out = "{";
    for (size_t i = 1; i <= v.asArray()->size(); ++i) out += (i > 1 ? "," : "") + show(v.asArray()->at(i));
    return out + "}";
  }
  return std::string(rt::rtrim(v.stringOr("")));
}
inline std::string show(const std::vector<Value>& r) {
  std::string out;
  for (size_t i = 0; i < r.size(); ++i) out += (i ? "|" : "") + show(r[i]);
  return out;
}

class RateTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("rates");
    rt::clock::setFixedLocal(2019, 3, 4, 12);  // a Monday
    deletedWas_ = rt::currentTask().settings.deleted;
    dateFormatWas_ = rt::currentTask().settings.dateFormat;
    stub("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      boxTitles.push_back(a[2].stringOr(""));
      if (answers.empty()) return Value("");
      const std::string ans = answers.front();
      answers.pop_front();
      return Value(ans);
    });
    stub("MESSAGEBOX", [this](rt::Args a) {
      errorBoxes.push_back(a[3].stringOr(""));
      return Value("N");
    });
    for (const char* n : {"ABLAKZAR", "ABLAKNYIT", "REFRESHBROWSE", "HELPCOLLECT", "HELPCLOSE", "SAYGEN"})
      stub(n, [](rt::Args) { return Value(); });
  }

  void TearDown() override {
    table::workAreas().closeAll();
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) rt::registerFunction(*it->second);
      else rt::unregisterFunction(it->first);
    }
    saved_.clear();
    rt::currentTask().settings.deleted = deletedWas_;
    rt::currentTask().settings.dateFormat = dateFormatWas_;
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  // A routine replaced for this test; the registered one comes back at its end.
  void stub(const std::string& name, rt::NativeFn fn, int minArgs = 0, int maxArgs = -1) {
    const std::string upper = rt::upper(name);
    bool seen = false;
    for (const auto& s : saved_) seen = seen || s.first == upper;
    if (!seen) {
      const rt::FunctionInfo* f = rt::findFunction(upper);
      saved_.emplace_back(upper, f ? std::optional<rt::FunctionInfo>(*f) : std::nullopt);
    }
    rt::registerFunction(upper, std::move(fn), minArgs, maxArgs);
  }

  // ---- tables ---------------------------------------------------------------------------------

  static std::vector<table::FieldDef> arfFields() {
    return {{"ARDEV", 'C', 3, 0},   {"ARBANK", 'C', 5, 0},  {"ARDAT", 'D', 8, 0},   {"AREGYS", 'N', 5, 0},  {"ARVETEL", 'N', 12, 4},
            {"ARELAD", 'N', 12, 4}, {"ARKOZEP", 'N', 12, 4}, {"ARUSD", 'N', 12, 5}, {"AREARF", 'N', 12, 4}, {"AR1USD", 'N', 12, 4}};
  }
  static std::vector<table::FieldDef> arfmFields(int n = 7) {
    std::vector<table::FieldDef> f{{"ARDEV", 'C', 3, 0},    {"AREGYS", 'N', 5, 0},  {"ARVETEL", 'N', 12, 4}, {"ARELAD", 'N', 12, 4},
                                   {"ARKOZEP", 'N', 12, 4}, {"ARUSD", 'N', 12, 5}, {"AR1USD", 'N', 12, 4}};
    f.resize(static_cast<size_t>(n));
    return f;
  }
  static std::vector<table::FieldDef> devizaFields(bool five) {
    if (five)
      return {{"DEVKOD", 'C', 3, 0}, {"DEVEGYS", 'N', 5, 0}, {"DEVVETEL", 'N', 12, 4}, {"DEVELAD", 'N', 12, 4}, {"DEVDAT", 'D', 8, 0}};
    return {{"DEVKOD", 'C', 3, 0}, {"DEVDAT", 'D', 8, 0}, {"DEVVETEL", 'N', 12, 4}, {"DEVELAD", 'N', 12, 4}};
  }

  // Rate model 2: ARF, ARFM (`arfmCount` fields) and the bank code table, then the dictionary.
  void bankModel(int arfmCount = 7) {
    table::createTable((data_ / "ARF.DBF").string(), arfFields());
    table::createTable((data_ / "ARFM.DBF").string(), arfmFields(arfmCount));
    table::createTable((data_ / "VBANK.DBF").string(), {{"VBKOD", 'C', 5, 0}, {"VBNEV", 'C', 40, 0}});
    open(2);
  }
  // Rate model 1: DEVIZA0, DEVIZA and its work copy DEVIZAW in the four- or five-field layout.
  void forintModel(bool five, bool workCopy = true) {
    table::createTable((data_ / "DEVIZA0.DBF").string(), {{"DEVKOD0", 'C', 3, 0}, {"DEV0NEV", 'C', 20, 0}, {"DEV0EGYS", 'N', 5, 0}});
    std::filesystem::remove(data_ / "DEVIZA.DBF");
    for (const char* ext : {".NTX", ".CDX"}) std::filesystem::remove(data_ / (std::string("DEV_KOD") + ext));
    table::createTable((data_ / "DEVIZA.DBF").string(), devizaFields(five));
    if (workCopy) table::createTable((data_ / "DEVIZAW.DBF").string(), devizaFields(five));
    open(1);
  }
  void noRateModel() { open(0); }

  void open(int model) {
    // The rate model is fixed once per run: each test starts the run again.
    currencies::currencies_detail::resetForTests();
    currencies::currencies_detail::resetLookupForTests();
    openDataDir();
    ASSERT_EQ(rt::callFunction("DEVTIP").numberOr(-1), model);
  }

  // Rows appended by field name to the table of a descriptor (committed, closed).
  static void rows(const char* desc, const std::vector<RateRow>& list, bool deleted = false) { seedTable(desc, list, deleted); }

  static RateRow arfRow(const char* dev, const char* bank, Value date, double unit, double buy, double sell, double middle, double usd,
                        double cross = 0, double one = 0) {
    return {{"ARDEV", Value(dev)},    {"ARBANK", Value(bank)},   {"ARDAT", date},      {"AREGYS", num(unit)},   {"ARVETEL", num(buy)},
            {"ARELAD", num(sell)}, {"ARKOZEP", num(middle)}, {"ARUSD", num(usd)}, {"AREARF", num(cross)}, {"AR1USD", num(one)}};
  }

  // Every live record of the table of `desc` in record order, fields as the table holds them.
  static std::vector<std::vector<Value>> records(const char* desc) {
    std::vector<std::vector<Value>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip()) {
      if (w->deleted()) continue;
      std::vector<Value> r;
      for (int i = 1; i <= w->fieldCount(); ++i) r.push_back(w->fieldGet(i));
      out.push_back(std::move(r));
    }
    DB_IO(rt::publics::get(desc), DBIO_CLOSE);
    return out;
  }

  static std::string text(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }

  std::vector<std::string> boxes, boxTitles, errorBoxes;
  std::deque<std::string> answers;

 private:
  std::vector<std::pair<std::string, std::optional<rt::FunctionInfo>>> saved_;
  bool deletedWas_ = true;
  std::string dateFormatWas_;
};

}  // namespace vab::testing
