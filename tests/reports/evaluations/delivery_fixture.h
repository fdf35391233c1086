// A data directory for the delivery-week planning: partners with three-part addresses, the
// postcode table, order headers in the week layout with their items, supplements, articles and
// transaction types; and stand-ins for the windows around the list (the week question answers a
// queued week, the carrier box a queued slot, the browse records its rows and can act inside).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "db/dict/catalogue.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::evaluations::test {

using rt::Value;
using vab::testing::ix;
using vab::testing::openSpec;

inline Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
inline Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }
inline Value at(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }

// One order header of the week layout: number, contract, customer, delivery date, week, status,
// special mark and the amounts.
struct Order {
  int number;
  const char* contract;
  int customer;
  Value delivery;
  int week;
  const char* status = "  ";
  const char* special = " ";
  double value = 0, deposit = 0;
  const char* carrier = "";
  const char* type = "";
  const char* comment = "";
};

// One supplement: number, date, week, customer, articles, carrier and contract.
struct Supplement {
  int number;
  Value day;
  int week;
  int customer;
  const char* article1 = "";
  const char* article2 = "";
  const char* carrier = "";
  const char* contract = "";
  const char* text = "";
};

class DeliveryTest : public vab::testing::DataDirTest {
 protected:
  DeliveryTest() : DataDirTest("delivery", "N", [](int) {}) {}

  void SetUp() override {
    DataDirTest::SetUp();
    work_ = root_ + "/work";
    std::filesystem::create_directories(work_);
    ::setenv("VAB_WORK_DIR", work_.c_str(), 1);
    rt::setTaskSleepHook([](int) {});
    rt::clock::setFixedLocal(2026, 11, 5, 10, 11, 12);
    rt::publics::set("R_Nyelv", Value(1));
    rt::publics::set("FelhNev", Value("Teszt Kft."));
    makeCatalogue("PARTNER", "partner", nullptr);
    makeCatalogue("HELYSEGK", "helysegk", nullptr);
    makeCatalogue("RENDFEJ", "rendfej", "WEEKS");
    makeCatalogue("RENDTET", "rendtet", nullptr);
    makeCatalogue("AGTOR", "agtor", nullptr);
    makeCatalogue("UGYL_TIP", "ugyl_tip", nullptr);
    seed("partner", {{Value(1), Value("Alfa Bt."), Value(), Value(), Value("PE"), Value("Veszprém|8200|Fő u. 1."), Value(""), Value("88/123")},
                     {Value(2), Value("Béta Kft."), Value(), Value(), Value("BU"), Value("Budapest|1111|Kő u. 2."), Value(""), Value("1/222")},
                     {Value(3), Value("Gamma Zrt."), Value(), Value(), Value("GY"), Value("Győr|9000|Sas u. 3."), Value("9021 Győr, Tó u. 9."),
                      Value("96/333")}});
    seed("helysegk", {{Value(9021), Value("Győr"), Value("GYMS")}});
    seed("agtor", {{Value("A-1"), Value("Ágybetét")}, {Value("B-2"), Value("Bútorlap")}, {Value("C-3"), Value("Csavar")}});
    seed("ugyl_tip", {{Value("HK"), Value("Hitelkártyás")}});
    rt::registerFunction("READMODALR", [this](rt::Args) {
      if (weeks.empty()) return Value(27);
      const int w = weeks.front();
      weeks.pop_front();
      if (w < 0) return Value(27);
      rt::assignVar("nHet", Value(w, 0));
      return Value(3);
    }, 0, 3);
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      boxTitles.push_back(a[3].stringOr(""));
      if (carrierSlots.empty()) return Value(0);
      const int s = carrierSlots.front();
      carrierSlots.pop_front();
      return Value(s);
    }, 0, 6);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      if (answers.empty()) return Value("");
      const std::string s = answers.front();
      answers.pop_front();
      return Value(s);
    }, 0, 6);
    rt::registerFunction("RENDFKARB", [this](rt::Args a) {
      opened.push_back("order " + std::to_string(a[1].asInt()) + "/" + std::to_string(a[2].asInt()) + (a[3].logicalOr(true) ? "T" : "F"));
      return Value();
    }, 0, 3);
    rt::registerFunction("PotlKarb", [this](rt::Args a) {
      opened.push_back("supplement " + std::to_string(a[1].asInt()) + "/" + std::to_string(a[2].asInt()) + " in " +
                       (table::workAreas().currentArea() ? table::workAreas().currentArea()->alias() : std::string()));
      return Value();
    }, 0, 2);
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(false); }, 0, 4);
    // The week window's parts: the reader above answers for the clerk.
    for (const char* name : {"ABLAKNYIT", "SAYGEN", "GETGEN", "HELPCOLLECT", "HELPCLOSE", "ABLAKZAR", "PRNTJELZ"})
      rt::registerFunction(name, [](rt::Args) { return Value(); });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++browsed;
      title = at(a[3], 1).stringOr("");
      help = at(a[3], 2).stringOr("");
      columns = a[4];
      sums = a[5];
      enter = a[12];
      work = static_cast<int>(a[13].numberOr(0));
      edits = a[14];
      if (inside) inside();
      return arr({});
    }, 0, 19);
  }

  void TearDown() override {
    table::workAreas().closeAll();
    rt::clock::setFixed(std::nullopt);
    rt::setTaskSleepHook(nullptr);
    ::unsetenv("VAB_WORK_DIR");
    DataDirTest::TearDown();
  }

  // A table made from its dictionary layout (a variant's when named), with its descriptor.
  void makeCatalogue(const char* file, const char* name, const char* variant) {
    const db::CatalogueTable* t =
        variant ? db::Catalogue::builtin().variant(file, variant) : db::Catalogue::builtin().table(file);
    ASSERT_NE(t, nullptr) << file;
    std::vector<table::FieldDef> fields;
    std::vector<Value> heads;
    for (const auto& f : t->fields) {
      fields.push_back({f.name, f.type, f.width, f.decimals});
      heads.emplace_back(f.name);
    }
    const std::string path = root_ + "/" + file + ".DBF";
    table::createTable(path, fields);
    std::vector<IndexSpec> indexes;
    if (!t->indexes.empty()) {
      IndexSpec s = ix(t->indexes[0].name.c_str(), t->indexes[0].key.c_str());
      indexes.push_back(s);
    }
    rt::publics::set(name, makeDescriptor(TableHead{file, file, false, {}}, arr(heads), arr(heads), indexes));
  }
  void makeSupplements() { makeCatalogue("POTLAS", "potlas", nullptr); }

  // Records appended by field position (NIL left empty).
  void seed(const char* name, const std::vector<std::vector<Value>>& records) {
    const std::string file = TableDesc(rt::publics::get(name)).file();
    const int a = table::workAreas().use(openSpec(root_ + "/" + file + ".DBF", "SEED" + file));
    table::WorkArea* w = table::workAreas().area(a);
    for (const auto& r : records) {
      w->append();
      for (size_t i = 0; i < r.size(); ++i)
        if (!r[i].isNil()) w->fieldPut(static_cast<int>(i + 1), r[i]);
    }
    w->commit();
    table::workAreas().close(a);
  }

  void orders(const std::vector<Order>& list) {
    std::vector<std::vector<Value>> rows;
    for (const Order& o : list) {
      std::vector<Value> r(41);
      r[1] = Value(o.number);
      r[4] = Value(o.contract);
      r[5] = Value(o.customer);
      r[7] = o.delivery;
      r[9] = Value(o.carrier);
      r[12] = Value(o.comment);
      r[19] = Value(o.week);
      r[20] = Value(o.type);
      r[21] = Value(o.deposit, 0);
      r[26] = Value(o.status);
      r[33] = Value(o.special);
      r[40] = Value(o.value, 0);
      rows.push_back(r);
    }
    seed("rendfej", rows);
  }
  void items(const std::vector<std::tuple<int, const char*, double>>& list) {
    std::vector<std::vector<Value>> rows;
    for (const auto& [order, article, qty] : list) rows.push_back({Value(order), Value(1), Value(article), Value(qty, 2)});
    seed("rendtet", rows);
  }
  void supplements(const std::vector<Supplement>& list) {
    std::vector<std::vector<Value>> rows;
    for (const Supplement& s : list) {
      std::vector<Value> r(14);
      r[0] = Value(s.number);
      r[1] = s.day;
      r[2] = Value(s.week);
      r[4] = Value(s.customer);
      r[6] = Value(s.text);
      r[8] = Value(s.article1);
      r[9] = Value(s.article2);
      r[12] = Value(s.carrier);
      r[13] = Value(s.contract);
      rows.push_back(r);
    }
    seed("potlas", rows);
  }

  // Field `pos` of record `rec` of a table, read as it stands on disk now.
  std::string fieldText(const char* name, uint32_t rec, int pos) {
    const std::string file = TableDesc(rt::publics::get(name)).file();
    const int a = table::workAreas().use(openSpec(root_ + "/" + file + ".DBF", "READ" + file));
    table::WorkArea* w = table::workAreas().area(a);
    w->goTo(rec);
    const Value v = w->fieldGet(pos);
    table::workAreas().close(a);
    return v.isString() ? std::string(rt::rtrim(v.asString())) : std::to_string(v.asInt());
  }

  // The value of column `n` for each row of the work table in its current order.
  std::vector<std::string> columnRows(size_t n) {
    std::vector<std::string> out;
    table::WorkArea* w = table::workAreas().area(work);
    const Value block = at(at(columns, n), 2);
    for (w->goTop(); !w->eof(); w->skip(1)) {
      const Value v = rt::evalBlock(block);
      out.push_back(v.isString() ? std::string(rt::rtrim(v.asString())) : v.isNumeric() ? std::to_string(v.asInt()) : v.isDate() ? v.asDate().dtos() : "");
    }
    w->goTop();
    return out;
  }
  // Runs the key block set for an F-key (-4 F5, -5 F6, -6 F7, -7 F8).
  static void press(int key) { rt::evalBlock(rt::callFunction("SETKEY_R", {Value(key)})); }

  std::vector<std::string> workTablesLeft() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(work_)) out.push_back(e.path().filename().string());
    return out;
  }

  std::string work_;
  std::deque<int> weeks, carrierSlots;
  std::deque<std::string> answers;
  std::vector<std::string> boxTitles, messages, opened;
  int browsed = 0, work = 0;
  std::string title, help;
  Value columns, sums, enter, edits;
  std::function<void()> inside;
};

}  // namespace vab::evaluations::test
