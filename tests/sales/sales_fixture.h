// What the document tests share: the master-data fixture's data directory, a stand-in object
// for entry fields and form windows (members by name, method calls logged), and header values
// as the header form holds them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value.h"
#include "sales/invoices/doc_state.h"
#include "ui/form/entry_state.h"

namespace vab::testing {

// An object that answers members from a map and records the methods called on it: GetData and
// SetData/setData work on the member "value", Changed answers "changed"; the member Subscript is
// {"pos"}, an instance variable as on the real entry, which has no such method.
class FakeObj : public rt::Object {
 public:
  std::map<std::string, rt::Value> members;
  std::vector<std::pair<std::string, rt::Value>> calls;  // method, first argument

  std::string className() const override { return "FakeObj"; }
  rt::Value getMember(std::string_view n) override {
    if (rt::upper(n) == "SUBSCRIPT" && members.count("POS")) return rt::Value::array({members["POS"]});
    auto it = members.find(rt::upper(n));
    return it == members.end() ? rt::Value() : it->second;
  }
  void setMember(std::string_view n, const rt::Value& v) override { members[rt::upper(n)] = v; }
  rt::Value callMethod(std::string_view n, rt::Args a) override {
    const std::string u = rt::upper(n);
    calls.emplace_back(u, a[1]);
    if (u == "GETDATA") return getMember("value");
    if (u == "SETDATA") members["VALUE"] = a[1];
    if (u == "CHANGED") return rt::Value(getMember("changed").logicalOr(false));
    if (u == "SETCAPTION") members["CAPTION"] = a[1];
    return {};
  }
  int count(const std::string& method) const {
    int n = 0;
    for (const auto& c : calls) n += c.first == method;
    return n;
  }
};

inline std::shared_ptr<FakeObj> fakeObj(std::map<std::string, rt::Value> members = {}) {
  auto o = std::make_shared<FakeObj>();
  for (auto& [k, v] : members) o->members[rt::upper(k)] = v;
  return o;
}
inline rt::Value val(const std::shared_ptr<FakeObj>& o) { return rt::Value(rt::ObjectPtr(o)); }

inline rt::Date ymd(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }

// A stand-in for the working-day count of the currency module: (date, n) the n-th working day
// after the date, Monday to Friday (a weekend start counts from the next Monday).
inline rt::Value weekdays(rt::Args a) {
  rt::Date d = a[1].asDate();
  int n = static_cast<int>(a[2].numberOr(0));
  while (n > 0) {
    d = d + 1;
    if (d.dow() != 1 && d.dow() != 7) --n;
  }
  return rt::Value(d);
}

class SalesTest : public MasterTest {
 protected:
  void openData(const char* prefix) {
    makeDataDir(prefix);
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nFMMezo", 2);
  }
  void TearDown() override {
    form::entry_state_detail::reset();
    sales::dropDocState();
    rt::clock::setFixed(std::nullopt);
    if (!dir_.empty()) closeDataDir();
  }
  // Header values as the header form holds them: one per header field, empty values of the
  // field types.
  rt::Value headerValues() {
    std::vector<rt::Value> v;
    table::WorkArea* w = nullptr;
    const rt::Value desc = rt::publics::get("szlafej");
    if (DBSELECT(desc)) w = table::workAreas().currentArea();
    for (int n = 1; w && n <= w->fieldCount(); ++n) {
      const table::FieldDef f = w->fieldDef(n);
      if (f.type == 'N') v.emplace_back(0);
      else if (f.type == 'D') v.emplace_back(rt::Date());
      else if (f.type == 'L') v.emplace_back(false);
      else v.emplace_back(std::string(static_cast<size_t>(f.len), ' '));
    }
    return rt::Value::array(std::move(v));
  }
  // The key that left the field being checked.
  static void lastKey(int key) { form::SETGETLASTKEY(rt::Value(key)); }
};

using Row = std::vector<std::pair<const char*, rt::Value>>;

}  // namespace vab::testing
