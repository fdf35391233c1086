#include "ui/browse/abrowsedata.h"

#include <cstdlib>

#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "ui/browse/browsedata.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

constexpr std::array<const char*, ABrowseData::kVarCount> kNames = {
    "ADATABASE", "OBROWSE",   "APUSHBUTTON", "AKEYS",   "BLBDBLCLICKKEY", "AARRAY", "NROW",      "AFLDLEN",  "AFLDSPEC",
    "AFLDSPECW", "AFLDSPECSAV", "ACOLUMN",   "ACOLUMNPARAM", "OMENU",     "CCIM",   "AARRAYSAV", "BKEYBLOCK"};

int indexOf(std::string_view name) {
  const std::string n = rt::upperName(name);
  for (int i = 0; i < ABrowseData::kVarCount; ++i)
    if (n == kNames[static_cast<size_t>(i)]) return i;
  return -1;
}

class ABrowseDataClass : public rt::Object {
 public:
  std::string className() const override { return "ABrowseData"; }
  Value callMethod(std::string_view name, Args args) override {
    const std::string n = rt::upperName(name);
    if (n == "NEW") return Value(rt::ObjectPtr(std::make_shared<ABrowseData>()));
    if (n == "INITCLASS") return Value(ABROWSEDATA());
    if (n == "CLASSNAME") return Value(className());
    return rt::Object::callMethod(name, args);
  }
};

// The first thread's picker.
Value& mainSlot() {
  static Value slot;
  return slot;
}

std::shared_ptr<ABrowseData> running() { return asPickerData(ASZBRDATAGET()); }

const Value& rowOf(const ABrowseData& s) {
  static const Value nil;
  const Value& rows = s[ABrowseData::aArray];
  const int r = s.num(ABrowseData::nRow);
  return rows.isArray() && r >= 1 && r <= static_cast<int>(rows.asArray()->size()) ? rows.asArray()->items[static_cast<size_t>(r - 1)] : nil;
}

}  // namespace

Value ABrowseData::getMember(std::string_view name) {
  const int i = indexOf(name);
  return i < 0 ? rt::Object::getMember(name) : vars_[static_cast<size_t>(i)];
}

void ABrowseData::setMember(std::string_view name, const Value& v) {
  const int i = indexOf(name);
  if (i < 0) return rt::Object::setMember(name, v);
  vars_[static_cast<size_t>(i)] = v;
}

Value ABrowseData::callMethod(std::string_view name, Args args) {
  const std::string n = rt::upperName(name);
  Value me{rt::ObjectPtr(shared_from_this())};
  if (n == "CREATE") {
    Create(args[1], args[2], static_cast<int>(args[3].numberOr(0)));
    return me;
  }
  if (n == "DESTROY") {
    Destroy();
    return me;
  }
  if (n == "KEYBLOCK") return KeyBlock(args[1]);
  if (n == "INIT") return me;
  return rt::Object::callMethod(name, args);
}

ABrowseData& ABrowseData::Create(const Value& dataBase, const Value& rows, int n) {
  vars_[aDataBase] = dataBase;
  vars_[aArray] = rows;
  vars_[nRow] = 1;
  std::vector<Value> numbers;
  for (int i = 1; i <= n; ++i) numbers.emplace_back(i);
  vars_[aFldSpec] = Value::array(numbers);
  vars_[aFldSpecW] = Value::array(numbers);
  vars_[aFldSpecSav] = Value::array(numbers);
  vars_[aColumn] = Value::array(std::vector<Value>(static_cast<size_t>(std::max(n, 0))));
  vars_[aColumnParam] = Value::array(std::vector<Value>(static_cast<size_t>(std::max(n, 0))));
  // The double-click registration is read and left as it is.
  const Value dbl = gui::setEventHandler(gui::ev::LbDblClick, Value());
  gui::setEventHandler(gui::ev::LbDblClick, dbl);
  vars_[bLbDblClickKey] = dbl;
  vars_[aKeys] = functionKeyBlocks();
  return *this;
}

ABrowseData& ABrowseData::Destroy() {
  if (auto c = vars_[oBrowse].isObject() ? std::dynamic_pointer_cast<gui::Control>(vars_[oBrowse].asObject()) : nullptr;
      c && !c->destroyed())
    c->cargo = Value();
  for (Value& v : vars_) v = Value();
  savedBySort = false;
  return *this;
}

Value ABrowseData::KeyBlock(const Value& key) const { return keyBlockOf(vars_[aKeys], key); }

rt::ObjectPtr ABROWSEDATA() {
  static rt::ObjectPtr cls = std::make_shared<ABrowseDataClass>();
  return cls;
}

std::shared_ptr<ABrowseData> asPickerData(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<ABrowseData>(v.asObject()) : nullptr;
}

Value ASZBRDATAGET() {
  if (gui::threadNumber() <= 1) return mainSlot();
  auto th = gui::currentThread();
  if (!th) return {};
  try {
    return th->getMember("oABrowseData");
  } catch (const rt::RuntimeError&) {
    return {};
  }
}

void setPickerSlot(const Value& state) {
  if (gui::threadNumber() <= 1) {
    mainSlot() = state;
    return;
  }
  if (auto th = gui::currentThread()) th->setMember("oABrowseData", state);
}

bool ABDATAVAN() { return gui::threadNumber() > 1 && !rt::isEmpty(ASZBRDATAGET()); }

namespace {
std::shared_ptr<ABrowseData> listOwner() { return asPickerData(ABDATAVAN() ? ASZBRDATAGET() : mainSlot()); }
}  // namespace

Value GETAVTOMB() {
  auto s = listOwner();
  return s ? (*s)[ABrowseData::aArray] : Value();
}

void SETAVTOMB(const Value& rows) {
  if (auto s = listOwner()) (*s)[ABrowseData::aArray] = rows;
}

int ASKIPTEST(const ABrowseData& s, int skip) {
  const int row = s.num(ABrowseData::nRow);
  const int rows = s[ABrowseData::aArray].isArray() ? static_cast<int>(s[ABrowseData::aArray].asArray()->size()) : 0;
  if (row + skip < 1) return 1 - row;
  if (row + skip > rows) return rows - row;
  return skip;
}

Value ABROWSEBLOCK(const Value& state, int column) {
  std::weak_ptr<ABrowseData> weak = asPickerData(state);
  return Value(rt::CodeBlock::fromFunction([weak, column](Args a) -> Value {
    auto s = weak.lock();
    if (!s) return {};
    const Value& row = rowOf(*s);
    if (!row.isArray() || column < 1 || column > static_cast<int>(row.asArray()->size())) return {};
    Value& cell = row.asArray()->items[static_cast<size_t>(column - 1)];
    if (a.count() > 0) cell = a[1];
    return cell;
  }));
}

Value TCOLOR(int column) {
  auto s = running();
  if (!s) return {};
  const Value& row = rowOf(*s);
  return row.isArray() && column >= 1 && column <= static_cast<int>(row.asArray()->size())
             ? row.asArray()->items[static_cast<size_t>(column - 1)]
             : Value();
}

Value GETAVROW() {
  auto s = running();
  return s ? (*s)[ABrowseData::nRow] : Value();
}

double FWCALC(const Value& rows, const Value& lengths, const Value& all) {
  if (!rows.isArray() || !lengths.isArray() || rows.asArray()->items.empty()) return 0;
  const Value& first = rows.asArray()->items[0];
  const size_t mark = first.isArray() ? first.asArray()->size() : 0;
  double total = 0;
  const auto& len = lengths.asArray()->items;
  for (size_t i = 0; i < len.size() && i < rows.asArray()->size(); ++i) {
    const Value& row = rows.asArray()->items[i];
    const bool marked = row.isArray() && mark >= 1 && mark <= row.asArray()->size() && row.asArray()->items[mark - 1].logicalOr(false);
    if (marked || !rt::isEmpty(all)) total += len[i].numberOr(0);
  }
  return total;
}

void FOOTINGFRISS(const Value& browse, const Value& state, const Value& footing) {
  if (footing.isArray()) return;
  auto ctl = browse.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(browse.asObject()) : nullptr;
  auto s = asPickerData(state);
  if (!ctl || !s || ctl->browse().colCount() == 0) return;
  const Value& rows = (*s)[ABrowseData::aArray];
  const double total = FWCALC(rows, (*s)[ABrowseData::aFldLen], Value());
  static const char* const label[] = {"Kijelölt :", "Ausgewählt", "Selected"};
  const std::string amount = rt::isEmpty(footing) ? rt::str(total, 4) : rt::transform(Value::number(total), footing.stringOr(""));
  ctl->browse().getColumn(ctl->browse().colCount())->footing = label[util::languageIndex() - 1] + amount;
  ctl->browse().refreshAll();
}

std::string CSUM() {
  static const char* const t[] = {"Össz.", "Summ. ", "Summ. "};
  return t[util::languageIndex() - 1];
}

std::string CNUM() {
  static const char* const t[] = {"Szám ", "Nummer", "Number"};
  return t[util::languageIndex() - 1];
}

std::string FONTMERETELL(const std::string& fontName) {
  Value f;
  const std::string program = rt::findVar("cZTFont", f) && f.isString() ? f.asString() : std::string();
  const size_t dot = fontName.find('.');
  return std::to_string(static_cast<int>(std::atof(program.c_str()))) + (dot == std::string::npos ? std::string() : fontName.substr(dot));
}

VAB_REGISTER(browse_abrowsedata) {
  using rt::registerFunction;
  registerFunction("ABROWSEDATA", [](Args) { return Value(ABROWSEDATA()); }, 0, 0);
  registerFunction("ASZBRDATAGET", [](Args) { return ASZBRDATAGET(); }, 0, 0);
  registerFunction("ABDATAVAN", [](Args) { return Value(ABDATAVAN()); }, 0, 0);
  registerFunction("GETAVTOMB", [](Args) { return GETAVTOMB(); }, 0, 0);
  registerFunction("SETAVTOMB", [](Args a) {
    SETAVTOMB(a[1]);
    return Value();
  }, 1, 1);
  registerFunction("ASKIPTEST", [](Args a) {
    auto s = asPickerData(a[1]);
    return Value(s ? ASKIPTEST(*s, static_cast<int>(a[2].numberOr(0))) : 0);
  }, 2, 2);
  registerFunction("ABROWSEBLOCK", [](Args a) { return ABROWSEBLOCK(a[1], static_cast<int>(a[2].numberOr(0))); }, 2, 2);
  registerFunction("TCOLOR", [](Args a) { return TCOLOR(static_cast<int>(a[1].numberOr(0))); }, 1, 1);
  registerFunction("GETAVROW", [](Args) { return GETAVROW(); }, 0, 0);
  registerFunction("FWCALC", [](Args a) { return Value::number(FWCALC(a[1], a[2], a[4])); }, 2, 4);
  registerFunction("FOOTINGFRISS", [](Args a) {
    FOOTINGFRISS(a[1], a[2], a[3]);
    return Value();
  }, 2, 3);
  registerFunction("CSUM", [](Args) { return Value(CSUM()); }, 0, 0);
  registerFunction("CNUM", [](Args) { return Value(CNUM()); }, 0, 0);
  registerFunction("FONTMERETELL", [](Args a) { return Value(FONTMERETELL(a[1].stringOr(""))); }, 1, 1);
}

}  // namespace vab::browse
