#include "ui/form/form_values.h"

#include <map>
#include <mutex>

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/texts/lang.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

// ---- field references ----------------------------------------------------------------------

Value elem(const Value& array, size_t n) {
  if (!array.isArray() || n == 0 || array.asArray()->size() < n) return {};
  return array.asArray()->items[n - 1];
}

void setElem(const Value& array, size_t n, const Value& v) {
  if (!array.isArray() || n == 0) return;
  auto& items = array.asArray()->items;
  if (items.size() < n) items.resize(n);
  items[n - 1] = v;
}

FieldRef fieldRefOf(const Value& fieldSpec) {
  FieldRef r;
  Value ref = elem(fieldSpec, 1);
  if (ref.isNumeric()) {
    r.kind = FieldRef::Kind::Own;
    r.field = static_cast<int>(ref.asInt());
    r.slot = r.field;
    return r;
  }
  if (!ref.isArray()) return r;
  size_t n = ref.asArray()->size();
  if (n > 4) {
    r.kind = FieldRef::Kind::Unbound;
    r.spec = ref;
    r.slot = static_cast<int>(elem(ref, 4).numberOr(0));
    return r;
  }
  if (n == 4) return r;  // no valid reference has four elements
  Value desc = elem(ref, 1);
  Value head = elem(desc, 1);
  if (!elem(head, 1).isString()) return r;
  r.kind = FieldRef::Kind::Other;
  r.spec = desc;
  r.alias = rt::upperName(rt::alltrim(elem(head, 1).asString()));
  r.field = static_cast<int>(elem(ref, 3).numberOr(0));
  r.slot = static_cast<int>(elem(ref, 2).numberOr(0)) + r.field;
  return r;
}

// ---- per-task state --------------------------------------------------------------------------

namespace {

struct FormTaskState {
  Value remarks;
  Value savedRemarks;
  std::string clipboard;
  bool memoOpen = false;
};

std::mutex gStateMutex;
std::map<int, FormTaskState> gStates;  // by task id
[[maybe_unused]] const int kStatesDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(gStateMutex);
  gStates.erase(task);
});

// Only the task itself touches its entry; the lock guards the map's shape.
FormTaskState& state() {
  std::lock_guard lock(gStateMutex);
  return gStates[rt::currentTask().id()];
}

}  // namespace

Value remarkArray() { return state().remarks; }
void setRemarkArray(const Value& a) { state().remarks = a; }
Value savedRemarkArray() { return state().savedRemarks; }
void setSavedRemarkArray(const Value& a) { state().savedRemarks = a; }
std::string memoClipboard() { return state().clipboard; }
void setMemoClipboard(const std::string& text) { state().clipboard = text; }
bool memoOpenFlag() { return state().memoOpen; }
void setMemoOpenFlag(bool on) { state().memoOpen = on; }

void form_detail::resetAllTaskState() {
  std::lock_guard lock(gStateMutex);
  gStates.clear();
}

// ---- helpers -------------------------------------------------------------------------------

namespace {

table::WorkArea* currentArea() { return table::workAreas().currentArea(); }

// A form names a table that is not open: the error handler decides; its default skips the entry.
void reportNotOpen(const char* op, const std::string& alias) {
  rt::ErrorInfo e = rt::makeError(rt::EG_NOALIAS, op, "Alias does not exist", {Value(alias)});
  e.canDefault = true;
  rt::signalError(e);
}

// The table of a field for the time of its fill or write-back: the form's own, or the other
// table selected and the form's selected again afterwards. Not ok for a value bound to no field,
// an invalid reference, and another table that is not open (reported).
struct FieldTable {
  FieldTable(const char* op, const FieldRef& r, int home) : home(home) {
    if (r.kind == FieldRef::Kind::Own) {
      ok = true;
    } else if (r.kind == FieldRef::Kind::Other) {
      auto& wa = table::workAreas();
      if (wa.areaOf(r.alias) > 0) {
        wa.select(r.alias);
        ok = selected = true;
      } else {
        reportNotOpen(op, r.alias);
      }
    }
  }
  ~FieldTable() {
    if (selected) table::workAreas().select(home);
  }
  FieldTable(const FieldTable&) = delete;
  FieldTable& operator=(const FieldTable&) = delete;
  int home;
  bool ok = false;
  bool selected = false;
};

// The field cipher's answer for the current table: whether it keeps fields enciphered, and which.
// The cipher lives with the entry fields' services; with the cipher switched on (aEncrypt set)
// and that service missing, the call by name reports the missing function.
struct CipherInfo {
  bool on = false;
  Value fields;
  bool has(int field) const {
    if (!on || !fields.isArray()) return false;
    for (const Value& v : fields.asArray()->items)
      if (v.isNumeric() && v.asInt() == field) return true;
    return false;
  }
};

CipherInfo cipherInfo() {
  CipherInfo c;
  Value enc;
  bool cipherSet = rt::findVar("aEncrypt", enc) && enc.isArray();
  if (!cipherSet && !rt::functionExists("ENCRYPTKELL")) return c;
  table::WorkArea* a = currentArea();
  std::vector<Value> argv{Value(a ? a->alias() : std::string()), Value()};
  Value on = rt::callFunction("ENCRYPTKELL", rt::Args(std::span<Value>(argv)));
  c.on = on.logicalOr(false);
  c.fields = argv[1];
  return c;
}

constexpr std::string_view kChecksumField = "RCHKSUM";

Value callText(const char* fn, const Value& arg) { return rt::callFunction(fn, std::vector<Value>{arg}); }

// The memvar aGet, NIL when it does not exist.
Value memvarAGet() {
  Value v;
  rt::findVar("aGet", v);
  return v;
}

}  // namespace

// ---- fill -----------------------------------------------------------------------------------

void AGETGEN(const Value& /*descriptor*/, const Value& fields, int nJel, const Value& nMemoArg, const Value& refill,
             const Value& targetArg) {
  VAB_PROC("AGETGEN");
  auto& wa = table::workAreas();
  const int home = wa.current();
  const int nMemo = nMemoArg.isNumeric() ? static_cast<int>(nMemoArg.asInt()) : 20;
  Value target = targetArg;
  if (!target.isArray() || target.asArray()->size() == 0) target = memvarAGet();
  if (!target.isArray()) rt::argError("AGETGEN", {target});
  rt::Array& slots = *target.asArray();

  CipherInfo cipher = cipherInfo();

  if (refill.isNil()) {
    setSavedRemarkArray(remarkArray());
    setRemarkArray(Value::array(std::vector<Value>(slots.size())));
  }
  Value remarks = remarkArray();
  auto remarkAt = [&](int slot) -> Value* {
    if (!remarks.isArray() || slot < 1 || static_cast<size_t>(slot) > remarks.asArray()->size()) return nullptr;
    return &remarks.asArray()->items[static_cast<size_t>(slot - 1)];
  };

  if (fields.isArray()) {
    for (const Value& spec : fields.asArray()->items) {
      FieldRef r = fieldRefOf(spec);
      FieldTable fieldTable("AGETGEN", r, home);
      if (!fieldTable.ok) continue;
      if (r.slot < 1 || static_cast<size_t>(r.slot) > slots.size()) rt::argError("AGETGEN", {Value(r.slot)});
      Value& slot = slots.items[static_cast<size_t>(r.slot - 1)];

      Value info = RFIELDINFO(r.field);
      table::WorkArea* area = currentArea();
      Value raw = area ? area->fieldGet(r.field) : Value();
      char type = 'U';
      if (area && r.field >= 1 && r.field <= area->fieldCount()) type = area->structure()[r.field - 1].type;
      if (type == 'F') type = 'N';
      std::string asText = DATATOSTR(raw);

      if (nJel == 1) {
        Value def = elem(spec, 6);
        if (!def.isNil()) {
          slot = def;
        } else if (type == 'C') {
          slot = rt::space(static_cast<int64_t>(rt::utf8Length(asText)));
        } else if (type == 'M') {
          slot = rt::space(nMemo);
          if (Value* m = remarkAt(r.slot)) *m = slot;
        } else if (type == 'N') {
          slot = Value(0);
        } else if (type == 'L') {
          slot = Value("N");
        } else {
          slot = Value(rt::Date());
        }
      } else if (type != 'M' && type != 'L') {
        slot = raw;
        if (cipher.has(r.field) && raw.isString()) slot = callText("TDDEC", raw);
      } else if (type == 'M' && (nJel < 3 || remarks.isArray())) {
        std::string full = raw.stringOr("");
        if (Value* m = remarkAt(r.slot)) *m = Value(full);
        if (rt::utf8Length(full) < static_cast<size_t>(nMemo)) {
          slot = rt::padr(full, static_cast<size_t>(nMemo));
        } else {
          std::string trimmed = callText("MEMORTRIM", Value(full)).stringOr("");
          slot = rt::padr(rt::strtran(trimmed, "\r\n", "|"), static_cast<size_t>(nMemo));
        }
      } else {
        slot = Value(asText);
      }

      if (type == 'L') {
        if (Value* m = remarkAt(r.slot)) *m = Value(true);
      }
      if (type == 'N' || type == 'L') {
        Value pic = elem(spec, 4);
        if (pic.isNil() || pic.isLogical()) {
          if (spec.asArray()->size() < 5) spec.asArray()->items.resize(5);
          setElem(spec, 4, type == 'L' ? Value("@!") : Value(STRUPICGEN(info, pic, nJel)));
        }
      }
      if (type == 'L' && elem(spec, 3).isNil()) setElem(spec, 3, Value(rt::macroBlock("{||Log_Ell()}")));
    }
  }
  setMemoClipboard("");
}

// ---- write-back -----------------------------------------------------------------------------

void AGETFELD(const Value& fields, int nJel, const Value& addend) {
  VAB_PROC("AGETFELD");
  if (nJel >= 3 || !fields.isArray()) return;
  auto& wa = table::workAreas();
  const int home = wa.current();
  CipherInfo cipher = cipherInfo();
  Value aGet = memvarAGet();
  if (!aGet.isArray()) rt::argError("AGETFELD", {aGet});
  Value remarks = remarkArray();

  for (const Value& spec : fields.asArray()->items) {
    FieldRef r = fieldRefOf(spec);
    FieldTable fieldTable("AGETFELD", r, home);
    if (!fieldTable.ok) continue;

    Value slotValue = elem(aGet, static_cast<size_t>(r.slot));
    Value remark = elem(remarks, static_cast<size_t>(r.slot));
    Value v;
    if (remark.isNil()) v = slotValue;
    else if (remark.isLogical()) v = Value(!(slotValue.isString() && slotValue.asString() == "N"));
    else v = remark;
    if (v.isNil()) continue;
    if (cipher.has(r.field) && v.isString()) v = callText("TDENC", v);
    table::WorkArea* area = currentArea();
    if (!area) rt::throwError(rt::makeError(rt::EG_NOTABLE, "AGETFELD", "Workarea not in use"));
    area->fieldPut(r.field, v);
  }

  // The checksum field is optional: only the tables that carry it get the checksum.
  table::WorkArea* area = currentArea();
  if (area && area->fieldPos(kChecksumField) > 0)
    area->fieldPut(kChecksumField, rt::callFunction("R_CHKSUM", std::vector<Value>{addend}));
}

// ---- remark array, clipboard ----------------------------------------------------------------

void AGETMEGJR() {
  setRemarkArray(savedRemarkArray());
  setSavedRemarkArray(Value());
}

void MGJSET(const Value& slot, const Value& v) {
  Value remarks = remarkArray();
  if (!remarks.isArray() || !slot.isNumeric()) return;
  int64_t n = slot.asInt();
  if (n < 1 || static_cast<size_t>(n) > remarks.asArray()->size()) return;
  remarks.asArray()->items[static_cast<size_t>(n - 1)] = v;
}

void SETCLIPMEMO(const std::string& text) { setMemoClipboard(text); }

// ---- pictures ------------------------------------------------------------------------------

Value RFIELDINFO(int n) {
  table::WorkArea* a = currentArea();
  if (!a || n < 1 || n > a->fieldCount()) return Value::array({Value(), Value(), Value()});
  const table::FieldDef f = a->structure()[static_cast<size_t>(n - 1)];
  return Value::array({Value(f.name), Value(f.len), Value(f.dec)});
}

std::string STRUPICGEN(const Value& info, const Value& sepWish, int nJel) {
  Value name = elem(info, 1);
  if (!name.isString() || rt::alltrim(name.asString()).empty()) return "";
  int len = static_cast<int>(elem(info, 2).numberOr(0));
  int dec = static_cast<int>(elem(info, 3).numberOr(0));
  std::string pic;
  if (dec > 0) pic = "." + std::string(static_cast<size_t>(dec), '9');
  if (static_cast<int>(pic.size()) < len) pic = std::string(static_cast<size_t>(len) - pic.size(), '9') + pic;
  Value tagol;
  bool separators = sepWish.logicalOr(false) ||
                    (len > 8 && dec == 2 && rt::findVar("SMTagol", tagol) && tagol.logicalOr(false));
  if (separators && nJel >= 3) return rt::callFunction("B_P_GEN", std::vector<Value>{Value(pic)}).stringOr(pic);
  return pic;
}

std::string PIC_GEN(const std::string& mask, bool valueGiven, int mode) {
  if (!valueGiven || mode < 3) {
    std::string out;
    size_t pos = 0;
    while (pos < mask.size()) {
      size_t n = rt::utf8CharLen(mask, pos);
      char c = mask[pos];
      out += (n == 1 && (c == '.' || c == ',')) ? c : '9';
      pos += n;
    }
    return out;
  }
  return rt::callFunction("B_P_GEN", std::vector<Value>{Value(mask)}).stringOr("");
}

bool LOG_ELL() {
  Value active = rt::callFunction("XGETACTIVE");
  std::string buffer = rt::callFunction("GETBUFFER", std::vector<Value>{active}).stringOr("");
  static const char kYes[] = "IJY";
  int lang = R_NYELVM();
  if (lang < 1 || lang > 3) lang = 3;
  std::string letters = std::string(1, kYes[lang - 1]) + "N";
  return letters.find(buffer) != std::string::npos;
}

// ---- registration -----------------------------------------------------------------------------

VAB_REGISTER(form_values) {
  using rt::Args;
  rt::registerFunction("AGETGEN", [](Args a) {
    AGETGEN(a[1], a[2], static_cast<int>(a[3].numberOr(0)), a[4], a[5], a[6]);
    return Value();
  }, 3, 6);
  rt::registerFunction("AGETFELD", [](Args a) {
    AGETFELD(a[1], static_cast<int>(a[2].numberOr(0)), a[3]);
    return Value();
  }, 2, 3);
  rt::registerFunction("AGETMEGJR", [](Args) {
    AGETMEGJR();
    return Value();
  }, 0, 0);
  rt::registerFunction("MGJSET", [](Args a) {
    MGJSET(a[1], a[2]);
    return Value();
  }, 2, 2);
  rt::registerFunction("SETCLIPMEMO", [](Args a) {
    SETCLIPMEMO(a[1].stringOr(""));
    return Value();
  }, 1, 1);
  rt::registerFunction("RFIELDINFO", [](Args a) { return RFIELDINFO(static_cast<int>(a[1].numberOr(0))); }, 1, 1,
                       true);
  rt::registerFunction("STRUPICGEN", [](Args a) {
    return Value(STRUPICGEN(a[1], a[2], static_cast<int>(a[3].numberOr(0))));
  }, 1, 3);
  rt::registerFunction("PIC_GEN", [](Args a) {
    return Value(PIC_GEN(a[1].stringOr(""), a.count() >= 2 && !a[2].isNil(), static_cast<int>(a[3].numberOr(0))));
  }, 1, 3);
  rt::registerFunction("LOG_ELL", [](Args) { return Value(LOG_ELL()); }, 0, 0);
}

}  // namespace vab
