#include "ui/form/entry_state.h"

#include <array>
#include <map>
#include <mutex>

#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/form_values.h"

namespace vab::form {

using rt::Args;
using rt::Value;

namespace {

constexpr std::array<const char*, GetData::kVars> kVarNames = {
    "ADATABASE", "AABLAK",  "AFIELD",    "NJEL", "APOS",     "LBROWS",  "AVONAL",   "TBLSTBLOCK",   "NMEMO",
    "NFILE",     "OBROWSE", "OWIN",      "APUSHBUTTON", "AGETROWCOL", "AMEGJ", "ASPECKOD", "AHIDEGET", "AGETORIGINAL"};

// Thread 1's four values. Only thread 1 reaches them (the thread test sends every other thread to
// its own object), so no lock is needed; the remark list belongs to the form engine as a whole.
struct MainValues {
  Value getList, getData, getActive, lastKey;
};
MainValues& mainValues() {
  static MainValues v;
  return v;
}

class GetDataClass : public rt::Object {
 public:
  std::string className() const override { return "GetData"; }
  Value callMethod(std::string_view name, Args args) override {
    const std::string n = rt::upperName(name);
    // Values passed to New are ignored: INIT takes none.
    if (n == "NEW") return Value(rt::ObjectPtr(std::make_shared<GetData>()));
    if (n == "INITCLASS" || n == "CLASSNAME") return n == "CLASSNAME" ? Value(className()) : Value(self());
    return rt::Object::callMethod(name, args);
  }
  rt::ObjectPtr self() { return GETDATA(); }
};

// The system's thread object of a function thread; null in thread 1, in a background thread and
// in a thread started without the system's thread class.
std::shared_ptr<gui::FunctionThread> threadObject() {
  if (gui::threadNumber() == 1) return nullptr;
  auto th = gui::currentThread();
  return th && rt::upperName(th->className()) == "THREAD_R" ? th : nullptr;
}

// A thread whose object does not carry the four members (a thread started without the system's
// thread class) keeps them here, by task, so that its forms still have their own state.
std::mutex fallbackMutex;
std::map<int, MainValues>& fallbackValues() {
  static std::map<int, MainValues> m;
  return m;
}
[[maybe_unused]] const int kFallbackDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(fallbackMutex);
  fallbackValues().erase(task);
});

Value readValue(Value MainValues::*slot, const char* memberName) {
  if (gui::threadNumber() == 1) return mainValues().*slot;
  if (auto th = threadObject()) {
    try {
      return th->getMember(memberName);
    } catch (const rt::RuntimeError&) {
    }
  }
  std::lock_guard lock(fallbackMutex);
  auto& m = fallbackValues();
  auto it = m.find(rt::currentTask().id());
  return it == m.end() ? Value() : it->second.*slot;
}

void writeValue(Value MainValues::*slot, const char* memberName, const Value& v) {
  if (gui::threadNumber() == 1) {
    mainValues().*slot = v;
    return;
  }
  if (auto th = threadObject()) {
    try {
      th->setMember(memberName, v);
      return;
    } catch (const rt::RuntimeError&) {
    }
  }
  std::lock_guard lock(fallbackMutex);
  fallbackValues()[rt::currentTask().id()].*slot = v;
}

}  // namespace

int GetData::indexOf(std::string_view name) {
  const std::string n = rt::upperName(name);
  for (int i = 0; i < kVars; ++i)
    if (n == kVarNames[i]) return i + 1;
  return -1;
}

Value GetData::getMember(std::string_view name) {
  const int i = indexOf(name);
  return i > 0 ? vars_[i - 1] : rt::Object::getMember(name);
}

void GetData::setMember(std::string_view name, const Value& v) {
  const int i = indexOf(name);
  if (i > 0)
    vars_[i - 1] = v;
  else
    rt::Object::setMember(name, v);
}

void GetData::create(Args args) {
  if (rt::isEmpty(args[2])) return;
  for (int i = 1; i <= 9; ++i) vars_[i - 1] = args[i];
  vars_[9] = Value(table::workAreas().current());
  vars_[12] = Value::array();
  vars_[15] = Value::array();
  lastMove = Value();
  lastMoveRecord = 0;
}

void GetData::clear() {
  for (Value& v : vars_) v = Value();
}

Value GetData::callMethod(std::string_view name, Args args) {
  const std::string n = rt::upperName(name);
  auto me = Value(rt::ObjectPtr(shared_from_this()));
  if (n == "CREATE") {
    create(args);
    return me;
  }
  if (n == "DESTROY") {
    clear();
    return me;
  }
  if (n == "INIT") return me;
  if (n == "INITCLASS") return Value(GETDATA());
  if (n == "CLASSNAME") return className();
  return rt::Object::callMethod(name, args);
}

rt::ObjectPtr GETDATA() {
  static rt::ObjectPtr cls = std::make_shared<GetDataClass>();
  return cls;
}

// ---------------------------------------------------------------- per-thread values

Value AGETLIST() {
  if (gui::threadNumber() != 1) return readValue(&MainValues::getList, "aGetList");
  const Value& own = mainValues().getList;
  if (rt::isEmpty(own)) {
    // Main-thread code that reads fields without the form generator keeps a PRIVATE GetList.
    Value priv;
    return rt::findVar("GetList", priv) ? priv : Value();
  }
  return own;
}
void SETAGETLIST(const Value& list) { writeValue(&MainValues::getList, "aGetList", list); }
Value OGETDATA() { return readValue(&MainValues::getData, "oGetData"); }
void SETOGETDATA(const Value& getData) { writeValue(&MainValues::getData, "oGetData", getData); }
Value OGETACTIVE() { return readValue(&MainValues::getActive, "oGetActive"); }
void SETOGETACTIVE(const Value& get) { writeValue(&MainValues::getActive, "oGetActive", get); }
Value NLASTKEY() { return readValue(&MainValues::lastKey, "nLastKey"); }
void SETGETLASTKEY(const Value& key) { writeValue(&MainValues::lastKey, "nLastKey", key); }

Value remarkList() { return vab::remarkArray(); }
void setRemarkList(const Value& list) { vab::setRemarkArray(list); }

// ---------------------------------------------------------------- nested forms, clean-up

Value GETARRAYSAVE() {
  Value aGet;
  if (!rt::findVar("AGET", aGet)) return {};
  return Value::array({aGet, remarkList(), OGETDATA()});
}

void GETARRAYREST(const Value& save) {
  if (!save.isArray()) return;
  const rt::Array& a = *save.asArray();
  auto item = [&](int i) { return i <= static_cast<int>(a.size()) ? a.at(i) : Value(); };
  rt::assignVar("AGET", item(1));
  setRemarkList(item(2));
  SETOGETDATA(item(3));
}

Value GETLISTCLEAR(const Value& list) {
  if (list.isArray()) {
    for (Value& v : list.asArray()->items) {
      if (!TDGETOBJ(v)) continue;
      const Value help = objMember(v, "helpLink");
      if (!rt::isEmpty(help) && help.isObject()) callObj(help, "destroy");
      callObj(v, "destroy");
      v = Value();
    }
  }
  return Value::array();
}

Value ZT_SETGTFOCUS() {
  const Value get = OGETACTIVE();
  if (!TDGETOBJ(get)) return {};
  return callObj(get, "setFocus");
}

bool TDGETOBJ(const Value& x) {
  if (!x.isObject() || !x.asObject()) return false;
  return rt::upperName(x.asObject()->className()) == "TDCXGET";
}

int FIELDVPOS(const Value& fields, const Value& key) {
  if (!fields.isArray()) return 0;
  const auto& items = fields.asArray()->items;
  for (size_t i = 0; i < items.size(); ++i) {
    const Value& el = items[i];
    if (!el.isArray() || el.asArray()->size() == 0) continue;
    const Value& first = el.asArray()->at(1);
    if (first.type() != key.type()) continue;
    if (rt::valuesEqual(first, key, true)) return static_cast<int>(i + 1);
  }
  return 0;
}

void APOSKIEG(const Value& array, int64_t pos, const Value& value) {
  if (!array.isArray() || pos < 1) return;
  auto& items = array.asArray()->items;
  if (static_cast<int64_t>(items.size()) < pos) items.resize(static_cast<size_t>(pos));
  items[static_cast<size_t>(pos - 1)] = value;
}

Value callObj(const Value& obj, std::string_view method, std::vector<Value> args) {
  if (!obj.isObject() || !obj.asObject()) return {};
  return obj.asObject()->callMethod(method, Args(std::span<Value>(args)));
}

Value objMember(const Value& obj, std::string_view name) {
  if (!obj.isObject() || !obj.asObject()) return {};
  return obj.asObject()->getMember(name);
}

namespace entry_state_detail {
void reset() {
  mainValues() = MainValues{};
  {
    std::lock_guard lock(fallbackMutex);
    fallbackValues().clear();
  }
}
}  // namespace entry_state_detail

VAB_REGISTER(form_entry_state) {
  using rt::registerFunction;
  registerFunction("GETDATA", [](Args) { return Value(GETDATA()); }, 0, -1);
  registerFunction("AGETLIST", [](Args) { return AGETLIST(); }, 0, 0);
  registerFunction("SETAGETLIST", [](Args a) { SETAGETLIST(a[1]); return Value(); }, 0, 1);
  registerFunction("OGETDATA", [](Args) { return OGETDATA(); }, 0, 0);
  registerFunction("SETOGETDATA", [](Args a) { SETOGETDATA(a[1]); return Value(); }, 0, 1);
  registerFunction("OGETACTIVE", [](Args) { return OGETACTIVE(); }, 0, 0);
  registerFunction("GETACTGET", [](Args) { return OGETACTIVE(); }, 0, 0);
  registerFunction("SETOGETACTIVE", [](Args a) { SETOGETACTIVE(a[1]); return Value(); }, 0, 1);
  registerFunction("NLASTKEY", [](Args) { return NLASTKEY(); }, 0, 0);
  registerFunction("SETGETLASTKEY", [](Args a) { SETGETLASTKEY(a[1]); return Value(); }, 0, 1);
  registerFunction("GETARRAYSAVE", [](Args) { return GETARRAYSAVE(); }, 0, 0);
  registerFunction("GETARRAYREST", [](Args a) { GETARRAYREST(a[1]); return Value(); }, 0, 1);
  registerFunction("GETLISTCLEAR", [](Args a) { return GETLISTCLEAR(a[1]); }, 0, 1);
  registerFunction("ZT_SETGTFOCUS", [](Args) { return ZT_SETGTFOCUS(); }, 0, 1);
  registerFunction("GETAKTIVGET", [](Args) { return Value(); }, 0, 0);
  registerFunction("TDGETOBJ", [](Args a) { return Value(TDGETOBJ(a[1])); }, 0, 1, true);
  registerFunction("FIELDVPOS", [](Args a) { return Value(FIELDVPOS(a[1], a[2])); }, 0, 2, true);
  registerFunction("APOSKIEG", [](Args a) {
    APOSKIEG(a[1], rt::intArgOr(a, 2, 0, "APOSKIEG"), a[3]);
    return Value();
  }, 0, 3);
}

}  // namespace vab::form
