#include "ui/browse/browsedata.h"

#include "platform/gui/window.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

constexpr std::array<const char*, BrowseData::kVarCount> kNames = {
    "ADATABASE",  "ABMEZOEDIT", "OBROWSE",     "NFILE",       "NDBWORK",    "BBOF",       "BEOF",
    "NREKPOS",    "NDBREKPOS",  "AFLDSPEC",    "ASUMSPEC",    "NORDNR",     "ORENDSZOV",  "ORENDBUTTON",
    "ORENDKERES", "ABRENDNEV",  "APUSHBUTTON", "LVANKERESES", "LSORTWORK",  "AFLDSPECW",  "AFLDSPECSAV",
    "ACOLUMN",    "ACOLUMNPARAM", "ASUMSPECW", "CWBFILENEV",  "LWORKGEN",   "BEDIT",      "AKEYS",
    "NHSCROLLUNIT", "OMENU",    "BFILTER",     "ANAVIGBLK",   "BKEYBLOCK",  "NROW",       "CSEARCH",
    "AINDKEY",    "CINDKEY",    "AFEJSZINSAV", "ANAVAKT"};

class BrowseDataClass : public rt::Object {
 public:
  std::string className() const override { return "BROWSEDATA"; }
  Value callMethod(std::string_view name, Args args) override {
    const std::string n = rt::upperName(name);
    if (n == "NEW") return Value(rt::ObjectPtr(std::make_shared<BrowseData>()));
    if (n == "INITCLASS") return Value(BROWSEDATA());
    if (n == "CLASSNAME") return Value(className());
    return rt::Object::callMethod(name, args);
  }
};

Value newArray(size_t n) { return Value::array(std::vector<Value>(n)); }

// The function keys a browse keeps: F2 to F10, then F12 and F11, each under its old code first.
struct SavedKey {
  int oldCode;
  int guiCode;
};
std::vector<SavedKey> savedKeys() {
  std::vector<SavedKey> keys;
  for (int code = -9; code <= -1; ++code) keys.push_back({code, 65648 - code});
  for (int code : {-41, -40}) keys.push_back({code, 65618 - code});
  return keys;
}

}  // namespace

int BrowseData::indexOf(std::string_view name) {
  const std::string n = rt::upperName(name);
  for (int i = 0; i < kVarCount; ++i)
    if (n == kNames[static_cast<size_t>(i)]) return i;
  return -1;
}

Value BrowseData::getMember(std::string_view name) {
  const int i = indexOf(name);
  if (i < 0) return rt::Object::getMember(name);
  return vars_[static_cast<size_t>(i)];
}

void BrowseData::setMember(std::string_view name, const Value& v) {
  const int i = indexOf(name);
  if (i < 0) return rt::Object::setMember(name, v);
  vars_[static_cast<size_t>(i)] = v;
}

Value BrowseData::callMethod(std::string_view name, Args args) {
  const std::string n = rt::upperName(name);
  Value me{rt::ObjectPtr(shared_from_this())};
  if (n == "CREATE") {
    Create(args[1], args[2], args[3], args[4], args[5]);
    return me;
  }
  if (n == "DESTROY") {
    Destroy();
    return me;
  }
  if (n == "KEYBLOCK") return KeyBlock(args[1]);
  if (n == "SET") {
    Set();
    return me;
  }
  if (n == "INIT") return me;
  if (n == "CLASSNAME") return Value(className());
  return rt::Object::callMethod(name, args);
}

BrowseData& BrowseData::Create(const Value& dataBase, const Value& dbWork, const Value& mezoEdit,
                               const Value& fldSpec, const Value& sumSpec) {
  const size_t count = fldSpec.isArray() ? fldSpec.asArray()->size() : 0;
  if (!dbWork.isNumeric() || dbWork.asNumber() == 0) return *this;
  vars_[aDataBase] = dataBase;
  vars_[abMezoEdit] = mezoEdit;
  auto& areas = table::workAreas();
  const int selected = areas.current();
  vars_[nFile] = selected;
  vars_[nDBWork] = dbWork;
  table::WorkArea* own = areas.area(selected);
  vars_[nRekPos] = own ? own->recNo() : 0u;
  table::WorkArea* work = areas.area(static_cast<int>(dbWork.asNumber()));
  vars_[nDBRekPos] = work ? work->recNo() : 0u;
  vars_[nOrdNr] = own ? own->order() : 0;
  vars_[aFldSpec] = fldSpec;
  vars_[aSumSpec] = sumSpec;
  vars_[aFldSpecW] = newArray(count);
  vars_[aFldSpecSav] = newArray(count);
  vars_[aColumn] = newArray(count);
  vars_[aColumnParam] = newArray(count);
  vars_[lWorkGen] = false;
  vars_[cSearch] = "";
  for (size_t i = 0; i < count; ++i) {
    vars_[aFldSpecW].asArray()->items[i] = fldSpec.asArray()->items[i];
    vars_[aFldSpecSav].asArray()->items[i] = fldSpec.asArray()->items[i];
  }
  if (sumSpec.isArray()) vars_[aSumSpecW] = Value::array(sumSpec.asArray()->items);
  vars_[aKeys] = functionKeyBlocks();
  return *this;
}

BrowseData& BrowseData::Destroy() {
  if (auto c = vars_[oBrowse].isObject() ? std::dynamic_pointer_cast<gui::Control>(vars_[oBrowse].asObject()) : nullptr;
      c && !c->destroyed())
    c->cargo = Value();
  for (Value& v : vars_) v = Value();
  return *this;
}

Value BrowseData::KeyBlock(const Value& key) const { return keyBlockOf(vars_[aKeys], key); }

Value functionKeyBlocks() {
  std::vector<Value> keys;
  for (const SavedKey& k : savedKeys()) {
    const Value block = util::callIfExists("SETKEY_R", {Value(k.oldCode)});
    if (rt::isEmpty(block)) continue;
    keys.push_back(Value::array({Value(k.oldCode), block}));
    keys.push_back(Value::array({Value(k.guiCode), block}));
  }
  return Value::array(std::move(keys));
}

Value keyBlockOf(const Value& keys, const Value& key) {
  if (!keys.isArray() || !key.isNumeric()) return {};
  for (const Value& pair : keys.asArray()->items)
    if (pair.isArray() && pair.asArray()->size() >= 2 && pair.asArray()->items[0].isNumeric() &&
        pair.asArray()->items[0].asNumber() == key.asNumber())
      return pair.asArray()->items[1];
  return {};
}

BrowseData& BrowseData::Set() {
  auto& areas = table::workAreas();
  const int file = num(nFile);
  const int work = num(nDBWork);
  if (file > 0) {
    areas.select(file);
    if (table::WorkArea* a = areas.area(file)) {
      a->setOrder(num(nOrdNr));
      a->goTo(static_cast<uint32_t>(num(nRekPos)));
    }
  }
  if (work > 0 && work != file)
    if (table::WorkArea* w = areas.area(work)) w->goTo(static_cast<uint32_t>(num(nDBRekPos)));
  if (vars_[aKeys].isArray())
    for (const Value& pair : vars_[aKeys].asArray()->items)
      if (pair.isArray() && pair.asArray()->size() >= 2)
        util::callIfExists("SETKEY_R", {pair.asArray()->items[0], pair.asArray()->items[1]});
  return *this;
}

rt::ObjectPtr BROWSEDATA() {
  static rt::ObjectPtr cls = std::make_shared<BrowseDataClass>();
  return cls;
}

std::shared_ptr<BrowseData> asBrowseData(const Value& v) {
  if (!v.isObject()) return nullptr;
  return std::dynamic_pointer_cast<BrowseData>(v.asObject());
}

VAB_REGISTER(browsedata) {
  rt::registerFunction("BROWSEDATA", [](Args) { return Value(BROWSEDATA()); }, 0, 0);
}

}  // namespace vab::browse
