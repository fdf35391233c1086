// What the header-check tests share: a data directory with partners, offers and their items,
// the header values of an order form, and stand-ins for the form engine's routines the checks
// call (the active entry field, the code check, GETSET, the pickers and the message box), each
// recording what it was asked.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "sales/helpers/variants.h"
#include "sales/orders/order_state.h"
#include "sales/sales_fixture.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"

namespace vab::testing {

using rt::Value;

inline Row offerHead(int number, int customer, int status, Row more = {}) {
  Row r{{"RRENDSZAM", Value(number)}, {"RVEVOKOD", Value(customer)}, {"RKESZ", Value(status)},
        {"RRENDDAT", Value(ymd(2025, 3, 1))}, {"RSZALLDAT", Value(ymd(2025, 4, number % 28 + 1))}};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}
inline Row offerItem(int number, int item, const char* article, double ordered, double delivered) {
  return {{"RTRENDSZAM", Value(number)}, {"RTTETSZ", Value(item)}, {"RTCIKKSZAM", Value(article)},
          {"RTMENNY", Value::number(ordered, 2)}, {"RTSZME", Value::number(delivered, 2)},
          {"RTEGYSAR", Value::number(500, 2)}, {"RTARENGEDM", Value::number(5, 1)}};
}

class OrderChecksTest : public SalesTest {
 protected:
  void SetUp() override {
    openData("ordchecks");
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
    sales::orders::dropOrderFormState();
    active = fakeObj({{"changed", Value(true)}});
    rt::registerFunction("XGETACTIVE", [this](rt::Args) { return val(active); });
    rt::registerFunction("KODELL", [this](rt::Args) {
      const int prev = table::workAreas().current();
      ++codeChecks;
      const bool found = DBSELECT(rt::publics::get("partner"), Value(false), Value(1)) &&
                         table::workAreas().currentArea()->seek(active->getMember("value"), false);
      if (!found) table::workAreas().select(prev);
      return Value(found);
    });
    rt::registerFunction("GETSET", [this](rt::Args a) {
      sets.push_back({static_cast<int>(a[1].numberOr(0)), a[2]});
      return Value();
    });
    rt::registerFunction("SAYGEN", [this](rt::Args a) {
      notices.push_back(a[6].stringOr(""));
      return Value();
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      pickerArgs = std::vector<Value>(a.span().begin(), a.span().end());
      ++pickers;
      return picker ? picker(a[3]) : Value();
    });
    rt::registerFunction("KELLFADO", [](rt::Args) { return Value(true); });
    header = rt::publics::get("rendfej");
    aGet = valuesOf(header);
    scope.declare("aGet", aGet);
    scope.declare("cVevoAdosz", Value(""));
    // The form stands on its header table, as the header form leaves it.
    ASSERT_TRUE(DBSELECT(header, Value(false), Value(1)));
    formArea = table::workAreas().current();
  }
  void TearDown() override {
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
    sales::orders::dropOrderFormState();
    SalesTest::TearDown();
  }

  // One value per field of the descriptor's table, empty values of the field types.
  static Value valuesOf(const Value& desc) {
    std::vector<Value> v;
    EXPECT_TRUE(DBSELECT(desc, Value(false)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (int n = 1; w && n <= w->fieldCount(); ++n) {
      const table::FieldDef f = w->fieldDef(n);
      if (f.type == 'N') v.push_back(Value::number(0, f.dec));
      else if (f.type == 'D') v.emplace_back(rt::Date());
      else if (f.type == 'L') v.emplace_back(false);
      else v.emplace_back(std::string(static_cast<size_t>(f.len), ' '));
    }
    return Value::array(std::move(v));
  }
  Value& at(int n) { return aGet.asArray()->items[static_cast<size_t>(n - 1)]; }
  static sales::orders::OrderFormState& st() { return sales::orders::orderFormState(); }
  void firm(const char* name) {
    rt::publics::set("FelhNev", Value(name));
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
  }
  // The value the last GETSET of field n showed; NIL when none.
  Value shown(int n) const {
    for (auto it = sets.rbegin(); it != sets.rend(); ++it)
      if (it->first == n) return it->second;
    return {};
  }
  // A field read back from the table of the descriptor, by its index order 1 key.
  static Value stored(const char* descName, const Value& key, int field) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(descName), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_TRUE(w->seek(key, false)) << descName;
    return w->fieldGet(field);
  }

  rt::PrivateScope scope;
  std::shared_ptr<FakeObj> active;
  Value header, aGet;
  int formArea = 0, codeChecks = 0, pickers = 0;
  std::vector<std::pair<int, Value>> sets;
  std::vector<std::string> notices, boxes;
  std::vector<Value> pickerArgs;
  std::function<Value(const Value&)> picker;
  std::string answer = "I";
};

}  // namespace vab::testing
