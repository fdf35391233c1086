#include "ui/form/field_cipher.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

namespace {

// The built-in default key of the field cipher. This cipher is obfuscation, not protection: it
// only keeps enciphered fields from reading as plain text in the table files, and anyone with the
// program can read them back. No password, credential or other secret may rely on it.
// An installation may use another key through the setting VAB_FIELD_KEY or DEFKEY(); values
// enciphered with one key read back only with that key, so this text never changes.
constexpr std::string_view kBuiltInKey =
    "r*Zc]QqlAVE/goM<?a~=5O-mQ%|cZ[~PP1JyOG-?F*POK(Y-%zqq?5bge|qy%><CX|RL$@U![&]R8ra.";
static_assert(kBuiltInKey.size() == 80);

std::mutex keyMutex;
std::string keySet;                 // the key given to DEFKEY, empty when none
std::atomic<int> cipherSwitch{-1};  // VANENCRYPT's answer: -1 not asked yet, 0 or 1

bool emptyText(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string toBytes(std::string_view utf8) { return rt::fromUtf8Subst(utf8, rt::CodePage::Cp852); }

std::string shiftText(std::string_view text, std::string_view key, int sign) {
  const std::string k = toBytes(emptyText(key) ? std::string_view(DEFKEY()) : key);
  std::string bytes = toBytes(text);
  if (k.empty()) return std::string(text);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int code = static_cast<unsigned char>(bytes[i]) + sign * static_cast<unsigned char>(k[i % k.size()]);
    bytes[i] = static_cast<char>((code + 256) % 256);
  }
  return rt::cp852ToUtf8(bytes);
}

// The checksum's field, in the tables that carry one.
constexpr std::string_view kChecksumField = "RCHKSUM";

// Fields left out of the checksum besides the checksum itself and memos.
bool excludedFromChecksum(const std::string& name) {
  return name == kChecksumField || name == "SZPELDANY" || name == "SZLAPLD" || name == "SZFELADSZ";
}

// The checksum's own digit mapping for deleted records: its own inverse, never the digit itself.
char deletedDigit(char c) { return c >= '0' && c <= '9' ? static_cast<char>('9' - (c - '0')) : c; }

}  // namespace

std::string DEFKEY(std::string_view key) {
  std::string k;
  {
    std::lock_guard<std::mutex> lock(keyMutex);
    if (!emptyText(key)) keySet = std::string(key);
    k = keySet;
  }
  if (k.empty()) {
    const char* s = std::getenv("VAB_FIELD_KEY");
    k = s && !emptyText(s) ? std::string(s) : std::string(kBuiltInKey);
  }
  Value shift;
  if (rt::findVar("nEncShift", shift) && shift.isNumeric() && shift.asNumber() > 0) {
    const std::string bytes = toBytes(k);
    const size_t start = static_cast<size_t>(std::max(static_cast<int>(std::fmod(shift.asNumber(), 20.0)), 1));
    if (bytes.size() > 40) k = rt::cp852ToUtf8(std::string_view(bytes).substr(start - 1));
  }
  return k;
}

std::string TDENC(std::string_view text, std::string_view key) { return shiftText(text, key, 1); }
std::string TDDEC(std::string_view text, std::string_view key) { return shiftText(text, key, -1); }

bool VANENCRYPT() {
  int on = cipherSwitch.load();
  if (on < 0) {
    Value v;
    on = rt::findVar("aEncrypt", v) && v.isArray() ? 1 : 0;
    cipherSwitch.store(on);
  }
  return on == 1;
}

bool ENCRYPTKELL(std::string_view alias, Value& fields) {
  fields = Value();
  bool found = false;
  Value list;
  if (VANENCRYPT() && rt::findVar("aEncrypt", list) && list.isArray()) {
    for (const Value& entry : list.asArray()->items) {
      if (!entry.isArray() || entry.asArray()->size() < 1) continue;
      const Value& name = entry.asArray()->items[0];
      if (name.isString() && name.asString() == alias) {
        found = true;
        if (entry.asArray()->size() >= 2) fields = entry.asArray()->items[1];
        break;
      }
    }
  }
  if (found && !fields.isArray()) {
    std::vector<Value> numbers;
    if (table::WorkArea* a = table::workAreas().currentArea()) {
      const auto defs = a->structure();
      for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].type == 'C') numbers.emplace_back(static_cast<int>(i + 1));
    }
    fields = Value::array(std::move(numbers));
  }
  return found;
}

std::string R_CHKSUM(const Value& addend) {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || a->fieldPos(kChecksumField) <= 0) return {};
  std::string text;
  const auto defs = a->structure();
  for (size_t i = 0; i < defs.size(); ++i) {
    if (defs[i].type == 'M' || excludedFromChecksum(rt::upperName(defs[i].name))) continue;
    text += DATATOSTR(a->fieldGet(static_cast<int>(i + 1)));
  }
  if (addend.isNumeric()) text += rt::str(addend.asNumber(), 20, 4);
  const std::string bytes = toBytes(text);
  std::array<uint64_t, 6> acc{};
  for (size_t i = 0; i < bytes.size(); ++i) acc[i % 6] += static_cast<unsigned char>(bytes[i]);
  std::string sum;
  for (uint64_t v : acc) {
    const char digit = static_cast<char>('0' + (v + v / 10) % 10);
    sum += a->deleted() ? deletedDigit(digit) : digit;
  }
  return sum;
}

std::string R_CHKSUMDEL(std::string_view sum) {
  std::string out(sum);
  for (char& c : out) c = deletedDigit(c);
  return out;
}

namespace field_cipher_detail {
void reset() {
  std::lock_guard<std::mutex> lock(keyMutex);
  keySet.clear();
  cipherSwitch.store(-1);
}
}  // namespace field_cipher_detail

VAB_REGISTER(field_cipher) {
  auto text = [](const Value& v) { return v.isString() ? v.asString() : std::string(); };
  rt::registerFunction("TDENC", [text](rt::Args a) { return Value(TDENC(text(a[1]), text(a[2]))); }, 0, 2);
  rt::registerFunction("TDDEC", [text](rt::Args a) { return Value(TDDEC(text(a[1]), text(a[2]))); }, 0, 2);
  rt::registerFunction("DEFKEY", [text](rt::Args a) { return Value(DEFKEY(text(a[1]))); }, 0, 1);
  rt::registerFunction("VANENCRYPT", [](rt::Args) { return Value(VANENCRYPT()); }, 0, 0);
  rt::registerFunction("ENCRYPTKELL", [text](rt::Args a) {
    Value fields;
    const bool on = ENCRYPTKELL(text(a[1]), fields);
    if (a.count() >= 2) a.ref(2) = fields;
    return Value(on);
  }, 0, 2);
  rt::registerFunction("R_CHKSUM", [](rt::Args a) { return Value(R_CHKSUM(a[1])); }, 0, 1);
  rt::registerFunction("R_CHKSUMDEL", [text](rt::Args a) { return Value(R_CHKSUMDEL(text(a[1]))); }, 0, 1);
}

}  // namespace vab
