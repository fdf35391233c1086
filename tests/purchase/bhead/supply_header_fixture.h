// The incoming-supply header form over a fresh data directory: the entry form, the item entry,
// the price correction and the header list are stand-ins that record how they were called and
// what they saw, the clerk's answers come from a queue, message boxes are recorded with their
// titles.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "purchase/answered_boxes.h"
#include "purchase/supplies/header_form.h"
#include "purchase/supplies/supply_state.h"
#include "purchase/supplies/work_copies.h"
#include "sales/helpers/order_switches.h"
#include "sales/helpers/variants.h"
#include "sales/helpers/work_files.h"
#include "sales/sales_fixture.h"

namespace vab::testing {

class SupplyHeaderTest : public SalesTest, public AnsweredBoxes {
 protected:
  void SetUp() override { start("bhead"); }
  void TearDown() override {
    purchase::supplies::work_copies_detail::forget();
    sales::work_files_detail::reset();
    purchase::supplies::dropSupplyEntryState();
    SalesTest::TearDown();
  }

  void start(const char* prefix, const std::vector<table::FieldDef>& extra = {}) {
    makeDataDir(prefix);
    if (!extra.empty()) makeCatalogueTable("BSZFEJ", (data_ / "BSZFEJ.DBF").string(), extra);
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nTphKod", 1);
    rt::publics::set("nRogz", 7);
    sales::variants_detail::reset();
    sales::order_switches_detail::reset();
    standIns();
  }

  void standIns() {
    standInBoxes();
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      ++forms;
      descUsed = a[1];
      window = a[2];
      formTitle = a[3].stringOr("");
      fields = a[4];
      modes.push_back(a[5].numberOr(0));
      positions = a[6];
      rt::findVar("aGet", aGet);
      shownNumbers.push_back(aGet.asArray()->at(2));
      return rt::Value(clerk ? clerk() : 27);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return rt::Value(); });
    // The form's entry of aGet[n] takes the value, as the entry engine's GETSET does.
    rt::registerFunction("GETSET", [this](rt::Args a) {
      const size_t n = static_cast<size_t>(a[1].numberOr(0));
      if (rt::Value* g = rt::varRef("aGet"); g && g->isArray() && n >= 1 && n <= g->asArray()->size()) g->asArray()->items[n - 1] = a[2];
      getsets.push_back({static_cast<int>(n), a[2]});
      return rt::Value();
    });
    rt::registerFunction("RENDVANKIIR", [this](rt::Args a) {
      notices.push_back(a[1].isArray() && a[1].asArray()->size() > 0 ? "Van rendelése" : "Nincs rendelése");
      return rt::Value();
    });
    rt::registerFunction("BSZTETKARB", [this](rt::Args a) {
      itemCalls.push_back({a[1].numberOr(0), a[2].numberOr(0)});
      rt::Value seen;
      rt::findVar("bszfej", seen);
      itemSawHeader = seen;
      return itemEntry ? itemEntry(a[1], static_cast<int>(a[2].numberOr(0))) : rt::Value(0);
    });
    rt::registerFunction("BSZTETMOD", [this](rt::Args a) {
      priceCorrections.push_back(a[1].numberOr(0));
      return rt::Value();
    });
  }

  bool form(int mode, const rt::Value& number = rt::Value(0)) { return purchase::supplies::BSZKARB(number, mode); }

  // The clerk types `value` into the entry of `field` and leaves it: the entry's VALID answers.
  bool type(int field, const rt::Value& value) {
    for (const rt::Value& s : fields.asArray()->items) {
      if (s.asArray()->at(1).numberOr(0) != field) continue;
      aGet.asArray()->items[static_cast<size_t>(field - 1)] = value;
      const rt::Value valid = s.asArray()->at(3);
      return valid.isNil() || rt::evalBlock(valid).logicalOr(false);
    }
    ADD_FAILURE() << "no entry for field " << field;
    return false;
  }
  // The WHEN of the entry of `field`.
  bool enters(int field) {
    for (const rt::Value& s : fields.asArray()->items)
      if (s.asArray()->at(1).numberOr(0) == field) {
        const rt::Value when = s.asArray()->at(2);
        return when.isNil() || rt::evalBlock(when).logicalOr(false);
      }
    ADD_FAILURE() << "no entry for field " << field;
    return false;
  }
  std::vector<int> entryFields() const {
    std::vector<int> out;
    for (const rt::Value& s : fields.asArray()->items) out.push_back(static_cast<int>(s.asArray()->at(1).numberOr(0)));
    return out;
  }

  // A stored supply: number, supplier document, date, supplier; `printed` sets field 11.
  void seedSupply(double number, const char* doc = "SZ-1", rt::Date date = ymd(2025, 3, 3), int supplier = 10, int printed = 0,
                  bool deleted = false) {
    appendRecord("bszfej", Row{{"BTELEPKOD", rt::Value(1)}, {"BSZLSZAM", rt::Value::number(number)}, {"BSZLAZON", rt::Value(doc)},
                               {"BSZLDAT", rt::Value(date)}, {"BSZALLKOD", rt::Value(supplier)}, {"BDEVIZA", rt::Value("HUF")},
                               {"BDEVSZORZ", rt::Value(1)}, {"BKESZ", rt::Value(printed)}, {"BROGZDAT", rt::Value(ymd(2025, 3, 3))},
                               {"BROGZKOD", rt::Value(3)}},
                 deleted);
    table::workAreas().closeAll();
  }
  // Field values of the stored headers (deleted ones too), by field name.
  std::vector<std::map<std::string, rt::Value>> headers(const std::vector<const char*>& names) {
    std::vector<std::map<std::string, rt::Value>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("bszfej"), rt::Value(false), rt::Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    bool& hide = rt::currentTask().settings.deleted;
    const bool hid = hide;
    hide = false;
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      std::map<std::string, rt::Value> m;
      for (const char* n : names) m[n] = w->fieldGet(n);
      m["deleted"] = rt::Value(w->deleted());
      out.push_back(m);
    }
    hide = hid;
    table::workAreas().closeAll();
    return out;
  }
  // The work files in the data directory ("BSZFEJA.DBF", ...), sorted.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = e.path().filename().string();
      if ((n.rfind("BSZFEJ", 0) == 0 || n.rfind("BSZTET", 0) == 0) && n.size() > 10 && n[6] != '.') out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // A file of the data directory dated `day` (local noon).
  void dated(const std::string& name, rt::Date day) {
    const std::filesystem::path p = data_ / name;
    if (!std::filesystem::exists(p)) std::ofstream(p) << "x";
    std::tm t{};
    t.tm_year = day.year() - 1900;
    t.tm_mon = day.month() - 1;
    t.tm_mday = day.day();
    t.tm_hour = 12;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    utimbuf times{when, when};
    ASSERT_EQ(::utime(p.c_str(), &times), 0) << name;
  }

  int forms = 0;
  std::string formTitle;
  rt::Value descUsed, window, fields, positions, aGet;
  std::vector<double> modes;
  std::vector<rt::Value> shownNumbers;
  std::function<int()> clerk;
  std::vector<std::pair<double, double>> itemCalls;
  rt::Value itemSawHeader;
  std::function<rt::Value(const rt::Value&, int)> itemEntry;
  std::vector<double> priceCorrections;
  std::vector<std::pair<int, rt::Value>> getsets;
  std::vector<std::string> notices;
};

}  // namespace vab::testing
