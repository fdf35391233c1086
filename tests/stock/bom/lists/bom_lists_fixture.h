// What the bill-of-materials list tests share: the stock-form test's data directory with a bill
// table, articles P (product), S (sub-assembly), M1, M2 (materials), Q (a second product) and
// stock in the material warehouse; criteria windows answered from a queue (empty: Esc); the sort
// dialog left as it is; a query that lists the records of the table it runs on that a test's
// predicate takes; and the no-data message counted.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/numbers.h"
#include "print/lists/work_tables.h"
#include "stock/forms/stock_forms_fixture.h"

namespace vab::stock::bom {}

namespace vab::testing {

namespace bom = vab::stock::bom;

class BomListTest : public StockFormTest {
 protected:
  struct CriteriaSeen {
    Value table, window, fields, attrs;
    std::string title;
  };

  void extraTables() override {
    if (withBill) makeCatalogueTable("BEEPUL", (data_ / "BEEPUL.DBF").string());
  }

  void SetUp() override {
    StockFormTest::SetUp();
    // Work tables in a folder of this test's own: other programs take names in the shared one.
    workDirWas_ = std::getenv("VAB_WORK_DIR") ? std::getenv("VAB_WORK_DIR") : "";
    std::filesystem::create_directories(data_ / "WORK");
    ::setenv("VAB_WORK_DIR", (data_ / "WORK").c_str(), 1);
    rt::registerFunction("C_TEMPDIR", [dir = (data_ / "WORK").string() + "/"](rt::Args) { return Value(dir); }, 0, 1);
    seed("agtor", {article("P", "Asztal"), article("S", "Lap"), article("M1", "Csavar"), article("M2", "Deszka"), article("Q", "Szék")});
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      dialogs.push_back({a[2], a[3], a[5], a[6], a[4].stringOr("")});
      a.ref(11) = Value(" (feltétel)");
      if (criteria.empty()) return Value::array({});
      Value c = criteria.front();
      criteria.pop_front();
      return c;
    });
    rt::registerFunction("SORTBEKER", [](rt::Args) { return Value(); });
    rt::registerFunction("TEMPLSTGEN", [this](rt::Args a) {
      table::WorkArea* base = table::workAreas().currentArea();
      std::vector<Value> recs;
      const uint32_t here = base->recNo();
      for (base->goTop(); !base->eof(); base->skip(1))
        if (!take || take(*base)) recs.emplace_back(static_cast<long long>(base->recNo()));
      base->goTo(here);
      Value name = a[3];
      const Value area = WORKGENA(name, Value::array(std::move(recs)));
      a.ref(3) = name;
      return area;
    });
    rt::registerFunction("MMG", [this](rt::Args a) {
      if (a[1].numberOr(0) == 2) ++noData;
      return Value(false);
    });
  }

  void TearDown() override {
    if (workDirWas_.empty()) ::unsetenv("VAB_WORK_DIR");
    else ::setenv("VAB_WORK_DIR", workDirWas_.c_str(), 1);
    StockFormTest::TearDown();
  }

  static FieldValues article(const char* number, const char* name) {
    return {{"ASZAM", Value(number)}, {"ANEV", Value(name)}, {"AMEE", Value("db")}};
  }
  static FieldValues row(const char* product, const char* component, double qty) {
    return {{"BJASZAM", Value(product)}, {"BJAASZAM", Value(component)}, {"BJMENNY", Value::number(qty, 3)}};
  }
  static void bill(const std::vector<FieldValues>& rows) { seed("beepul", rows); }

  static Value oneCriterion() { return Value::array({Value::array({Value("x")})}); }

  // The value of a computed column (heading, block, type) on the current record.
  static Value cell(const Value& column) { return rt::evalBlock(column.asArray()->at(2)); }

  // An array's elements as short texts: numbers as they are, "T" / "F" for logicals, "NIL", else "?".
  static std::vector<std::string> marks(const Value& a) {
    std::vector<std::string> out;
    if (!a.isArray()) return out;
    for (const Value& v : a.asArray()->items)
      out.push_back(v.isNumeric() ? rt::fixedText(v.asNumber(), 0) : v.isLogical() ? (v.asLogical() ? "T" : "F") : v.isNil() ? "NIL" : "?");
    return out;
  }

  // Files left in the work folder.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(data_ / "WORK")) names.push_back(e.path().filename().string());
    return names;
  }

  bool withBill = true;
  std::deque<Value> criteria;
  std::vector<CriteriaSeen> dialogs;
  std::function<bool(table::WorkArea&)> take;  // the query's choice; none: every record
  int noData = 0;
  std::string workDirWas_;
};

}  // namespace vab::testing
