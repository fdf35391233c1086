// Shared pieces of the list-generator helper tests: an entry field stand-in that records what
// the helpers do to it, and short array builders.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/rt/strings.h"
#include "platform/rt/value.h"

namespace vab::test {

inline rt::Value arr(std::vector<rt::Value> v) { return rt::Value::array(std::move(v)); }
inline const rt::Value& at(const rt::Value& a, size_t i) { return a.asArray()->at(static_cast<int64_t>(i)); }
inline size_t len(const rt::Value& a) { return a.isArray() ? a.asArray()->size() : 0; }

// An entry field as the helpers see it: Subscript, SetData/GetData, the edit buffer, the colour.
class FakeGet : public rt::Object {
 public:
  FakeGet(int row, int slot, rt::Value data = {}) : subscript(arr({rt::Value(row), rt::Value(slot)})), data(std::move(data)) {}
  std::string className() const override { return "tdcXget"; }
  rt::Value getMember(std::string_view name) override {
    if (rt::upper(name) == "SUBSCRIPT") return subscript;
    return {};
  }
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    const std::string n = rt::upper(name);
    if (n == "SETCOLORBG") colour = static_cast<int>(a[1].numberOr(-1));
    else if (n == "SETDATA") {
      data = a[1];
      ++sets;
    } else if (n == "GETDATA") return data;
    else if (n == "GETEDITBUFFER") return rt::Value(buffer);
    else if (n == "SETFOCUS") ++focused;
    return {};
  }
  rt::Value subscript, data;
  std::string buffer;
  int colour = -1, sets = 0, focused = 0;
};

inline rt::Value getValue(const std::shared_ptr<FakeGet>& g) { return rt::Value(rt::ObjectPtr(g)); }

}  // namespace vab::test
