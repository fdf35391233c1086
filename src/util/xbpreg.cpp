#include "util/xbpreg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/os/registry_hive.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab {
namespace {

using rt::Value;
namespace reg = os::reg;

constexpr struct {
  const char* name;
  uint32_t value;
} kRoots[] = {
    {"HKEY_LOCAL_MACHINE", reg::kLocalMachine}, {"HKEY_CLASSES_ROOT", reg::kClassesRoot},
    {"HKEY_USERS", reg::kUsers},                {"HKEY_CURRENT_USER", reg::kCurrentUser},
    {"HKEY_CURRENT_CONFIG", reg::kCurrentConfig}, {"HKEY_DYN_DATA", reg::kDynData},
};

std::string l2bin(int32_t v) {
  std::string b(4, '\0');
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return b;
}

int32_t bin2l(const std::string& b) {
  uint32_t u = 0;
  for (size_t i = 0; i < 4; ++i)
    u |= static_cast<uint32_t>(i < b.size() ? static_cast<unsigned char>(b[i]) : 0) << (8 * i);
  return static_cast<int32_t>(u);
}

// The serialised form of a value in a binary registry value: a type letter, then the data.
void var2bin(const Value& v, std::string& out) {
  switch (v.type()) {
    case rt::Type::Logical: out += v.asLogical() ? "L1" : "L0"; break;
    case rt::Type::Numeric: {
      out += 'N';
      double d = v.asNumber();
      char b[8];
      std::memcpy(b, &d, 8);
      out.append(b, 8);
      out += static_cast<char>(v.decimals());
      break;
    }
    case rt::Type::Character:
      out += 'C';
      out += l2bin(static_cast<int32_t>(v.asString().size()));
      out += v.asString();
      break;
    case rt::Type::Date: out += 'D' + v.asDate().dtos(); break;
    case rt::Type::Array:
      out += 'A';
      out += l2bin(static_cast<int32_t>(v.asArray()->size()));
      for (const Value& item : v.asArray()->items) var2bin(item, out);
      break;
    default: out += 'U'; break;
  }
}

// Reads back what var2bin wrote; a damaged text gives NIL from the damage on.
Value bin2var(const std::string& in, size_t& pos, int depth = 0) {
  if (pos >= in.size() || depth > 64) return Value();
  const char tag = in[pos++];
  switch (tag) {
    case 'L': return pos < in.size() ? Value(in[pos++] == '1') : Value();
    case 'N': {
      if (pos + 9 > in.size()) return Value();
      double d;
      std::memcpy(&d, in.data() + pos, 8);
      const int dec = static_cast<unsigned char>(in[pos + 8]);
      pos += 9;
      return Value(d, dec);
    }
    case 'C': {
      if (pos + 4 > in.size()) return Value();
      const auto n = static_cast<size_t>(static_cast<uint32_t>(bin2l(in.substr(pos, 4))));
      pos += 4;
      if (pos + n > in.size()) return Value();
      std::string s = in.substr(pos, n);
      pos += n;
      return Value(std::move(s));
    }
    case 'D': {
      if (pos + 8 > in.size()) return Value();
      Value d(rt::Date::stod(in.substr(pos, 8)));
      pos += 8;
      return d;
    }
    case 'A': {
      if (pos + 4 > in.size()) return Value();
      const auto n = static_cast<uint32_t>(bin2l(in.substr(pos, 4)));
      pos += 4;
      std::vector<Value> items;
      for (uint32_t i = 0; i < n && pos < in.size(); ++i) items.push_back(bin2var(in, pos, depth + 1));
      return Value::array(std::move(items));
    }
    default: return Value();
  }
}

std::string withoutZero(const std::string& data) {
  return data.empty() ? std::string() : data.substr(0, data.size() - 1);
}

std::string expandEnv(std::string text) {
  while (text.find('%') != std::string::npos) {
    const size_t first = ATNUM("%", text, 1), second = ATNUM("%", text, 2);
    if (second == 0) break;
    const std::string name = text.substr(first, second - first - 1);
    const char* v = std::getenv(name.c_str());
    text = text.substr(0, first - 1) + (v ? v : "") + text.substr(second);
  }
  return text;
}

bool upperLess(const std::string& a, const std::string& b) { return rt::upper(a) < rt::upper(b); }

}  // namespace

size_t ATNUM(std::string_view search, std::string_view text, int n) {
  if (n <= 0 || search.empty()) return 0;
  size_t from = 0;
  for (int i = 1;; ++i) {
    const size_t pos = text.find(search, from);
    if (pos == std::string_view::npos) return 0;
    if (i == n) return pos + 1;
    from = pos + 1;
  }
}

XbpReg::XbpReg(const Value& key, const Value& create, const Value& keep) { Init(key, create, keep); }

void XbpReg::begin() {
  nCallSuccess_ = 1;
  // The registry library is held for the length of one operation.
  if (nDllHandle_ == 0) nDllHandle_ = 1;
}

XbpReg& XbpReg::Init(const Value& keyArg, const Value& create, const Value& keep) {
  std::string key = keyArg.stringOr("");
  const bool lCreate = create.logicalOr(false), lKeep = keep.logicalOr(false);
  lStatus_ = false;
  nDllHandle_ = 0;
  cClass_.clear();
  nClass_ = nSubKeys_ = nMaxSubKeyLen_ = nMaxClassLen_ = nValues_ = nMaxValueNameLen_ = nMaxValueLen_ =
      nSecurityDescriptor_ = 0;
  cLastWriteTime_.clear();
  nLastWriteTime_ = 0;
  if (!lKeep) {
    cReadBinaryTypeAs_ = "A";
    cSaveStringTypeAs_ = "C";
  }
  if (key.empty()) return *this;
  if (key[0] == '\\') key.erase(0, 1);
  nHKey_ = 0;
  for (const auto& r : kRoots)
    if (key.rfind(r.name, 0) == 0) {
      nHKey_ = r.value;
      break;
    }
  if (nHKey_ != 0) {
    const size_t slash = key.find('\\');
    cKey_ = slash == std::string::npos ? std::string() : key.substr(slash + 1);
    if (regOpenKeyEx(cKey_, 1) == 0) lStatus_ = true;
    else if (lCreate && regCreateKeyEx(cKey_) == 0) lStatus_ = true;
    regCloseKey();
  }
  return *this;
}

XbpReg& XbpReg::Create() {
  if (!lStatus_ && nHKey_ != 0) {
    if (regOpenKeyEx(cKey_, 4) == 0) lStatus_ = true;
    else if (regCreateKeyEx(cKey_) == 0) lStatus_ = true;
    regCloseKey();
  }
  return *this;
}

int XbpReg::regOpenKeyEx(const std::string& path, uint32_t rights) {
  begin();
  if (nHKey_ != 0) {
    long h = 0;
    nCallSuccess_ = reg::openKey(nHKey_, path, rights, h);
    if (nCallSuccess_ == 0) {
      nKeyHandle_ = h;
      regQueryInfoKey();
    }
  }
  return nCallSuccess_;
}

int XbpReg::regCreateKeyEx(const std::string& path) {
  begin();
  long h = 0;
  nCallSuccess_ = reg::createKey(nHKey_, path, h);
  if (nCallSuccess_ == 0) {
    nKeyHandle_ = h;
    regQueryInfoKey();
    nCallSuccess_ = regCloseKey();
  }
  return nCallSuccess_;
}

int XbpReg::regQueryInfoKey() {
  reg::KeyInfo info;
  nCallSuccess_ = reg::queryInfoKey(nKeyHandle_, info);
  if (nCallSuccess_ == 0) {
    cClass_.clear();
    nClass_ = 0;
    nSubKeys_ = info.subKeys;
    nMaxSubKeyLen_ = info.maxSubKeyLen;
    nMaxClassLen_ = info.maxClassLen;
    nValues_ = info.values;
    nMaxValueNameLen_ = info.maxValueNameLen;
    nMaxValueLen_ = info.maxValueLen;
    nSecurityDescriptor_ = info.securityDescriptor;
    cLastWriteTime_.clear();
    for (int i = 0; i < 8; ++i) cLastWriteTime_ += static_cast<char>((info.lastWriteTime >> (8 * i)) & 0xFF);
    nLastWriteTime_ = static_cast<double>(info.lastWriteTime & 0xFFFFFFFFULL) +
                      static_cast<double>(info.lastWriteTime >> 32) * 4294967296.0;
  }
  return nCallSuccess_;
}

int XbpReg::regCloseKey() {
  nCallSuccess_ = reg::closeKey(nKeyHandle_);
  if (nCallSuccess_ == 0) nKeyHandle_ = 0;
  nDllHandle_ = 0;
  return nCallSuccess_;
}

std::string XbpReg::regEnumKeyEx(uint32_t index) {
  std::string name;
  uint64_t t = 0;
  nCallSuccess_ = reg::enumKey(nKeyHandle_, index, name, t);
  if (nCallSuccess_ != 0) return {};
  cLastWriteTime_.clear();
  for (int i = 0; i < 8; ++i) cLastWriteTime_ += static_cast<char>((t >> (8 * i)) & 0xFF);
  nLastWriteTime_ = static_cast<double>(t & 0xFFFFFFFFULL) + static_cast<double>(t >> 32) * 4294967296.0;
  return std::string(rt::rtrim(name));
}

Value XbpReg::decodeBinary(const std::string& data, size_t bufferSize) const {
  if (cReadBinaryTypeAs_ == "A") {
    size_t pos = 0;
    return bin2var(data, pos);
  }
  if (cReadBinaryTypeAs_ == "C") return Value(data + std::string(bufferSize > data.size() ? bufferSize - data.size() : 0, ' '));
  if (cReadBinaryTypeAs_ == "N") return Value(bin2l(data));
  return Value();
}

Value XbpReg::regEnumValue(uint32_t index, bool withValue) {
  std::string name, data;
  uint32_t type = 0;
  xValue_ = Value();
  nCallSuccess_ = reg::enumValue(nKeyHandle_, index, name, type, data);
  if (nCallSuccess_ != 0) return Value::array();
  if (withValue) {
    if (type < 3) xValue_ = Value(withoutZero(data));
    else if (type == 3) xValue_ = decodeBinary(data, nMaxValueLen_ + 1);
    else xValue_ = Value(bin2l(data));
  }
  return Value::array({Value(std::string(rt::rtrim(name))), xValue_});
}

Value XbpReg::GetValue(const std::string& name) {
  const size_t buffer = nMaxValueLen_;
  xValue_ = Value();
  if (regOpenKeyEx(cKey_, 0x20019) == 0) {
    uint32_t type = 0;
    std::string data;
    nCallSuccess_ = reg::queryValue(nKeyHandle_, name, type, data, buffer);
    if (nCallSuccess_ == 0) {
      if (type < 2) xValue_ = Value(withoutZero(data));
      else if (type == 2) xValue_ = Value(expandEnv(withoutZero(data)));
      else if (type == 3) xValue_ = decodeBinary(data, buffer);
      else xValue_ = Value(bin2l(data));
    }
  }
  regCloseKey();
  return xValue_;
}

int XbpReg::SetValue(const std::string& name, const Value& value) {
  uint32_t type = 0;
  std::string data;
  bool chosen = true;
  if (value.isString() && cSaveStringTypeAs_ == "C") {
    type = reg::kString;
    data = value.asString() + std::string(1, '\0');
  } else if (value.isString() && cSaveStringTypeAs_ == "B") {
    type = reg::kBinary;
    data = value.asString();
  } else if (value.isNumeric()) {
    type = reg::kDword;
    data = l2bin(static_cast<int32_t>(rt::truncClamp(value.asNumber(), INT32_MIN, INT32_MAX)));
  } else if (value.isArray()) {
    type = reg::kBinary;
    var2bin(value, data);
  } else {
    chosen = false;  // no type for it: nothing is written
  }
  int result = regOpenKeyEx(cKey_, 0x20007);
  if (result == 0) result = chosen ? reg::setValue(nKeyHandle_, name, type, data) : 87;
  regCloseKey();
  return result;
}

Value XbpReg::DelValue(const std::string& name) {
  Value result;
  if (regOpenKeyEx(cKey_, 0xF003F) == 0) result = Value(reg::deleteValue(nKeyHandle_, name) == 0);
  regCloseKey();
  return result;
}

Value XbpReg::DelKey(const std::string& subKey) {
  Value result;
  if (regOpenKeyEx(cKey_, 0xF003F) == 0) result = Value(reg::deleteKey(nKeyHandle_, subKey) == 0);
  regCloseKey();
  return result;
}

std::string XbpReg::KeyName() const {
  // The name of HKEY_CURRENT_CONFIG and HKEY_DYN_DATA is not given back, so the tree cannot be
  // walked below them.
  std::string out = "\\";
  for (const auto& r : kRoots)
    if (r.value == nHKey_ && nHKey_ != reg::kCurrentConfig && nHKey_ != reg::kDynData) out += r.name;
  if (!cKey_.empty()) out += "\\" + cKey_;
  return out;
}

Value XbpReg::NewKey(const std::string& subKey, bool back) {
  const std::string old = KeyName();
  Value result;
  if (!subKey.empty()) {
    Init(Value(old + "\\" + subKey), Value(true), Value(true));
    if (!lStatus_) {
      Init(Value(old), Value(), Value(true));
    } else {
      result = Value(true);
      if (back) Init(Value(old), Value(), Value(true));
    }
  }
  return result;
}

Value XbpReg::MoveDown(const std::string& subKey) {
  const std::string old = KeyName();
  Init(Value(old + "\\" + subKey), Value(), Value(true));
  if (!lStatus_) {
    Init(Value(old), Value(), Value(true));
    return Value();
  }
  return Value(true);
}

Value XbpReg::MoveUp() {
  const std::string name = KeyName();
  const size_t p = name.rfind('\\');
  if (p == std::string::npos || p + 1 <= 1) return Value();
  Init(Value(name.substr(0, p)), Value(), Value(true));
  return Value(lStatus_);
}

Value XbpReg::KeyList() {
  std::vector<std::string> names;
  if (regOpenKeyEx(cKey_, 0x20019) == 0) {
    for (int64_t i = nSubKeys_; i >= 0; --i)
      if (std::string n = regEnumKeyEx(static_cast<uint32_t>(i)); !n.empty()) names.push_back(n);
  }
  regCloseKey();
  std::stable_sort(names.begin(), names.end(), upperLess);
  std::vector<Value> out(names.begin(), names.end());
  return Value::array(std::move(out));
}

Value XbpReg::ValueList(bool withValue) {
  std::vector<Value> pairs;
  if (regOpenKeyEx(cKey_, 0x20019) == 0) {
    for (int64_t i = nValues_; i >= 0; --i)
      if (Value p = regEnumValue(static_cast<uint32_t>(i), withValue); p.asArray()->size() > 0) pairs.push_back(p);
  }
  regCloseKey();
  std::stable_sort(pairs.begin(), pairs.end(), [](const Value& a, const Value& b) {
    return upperLess(a.asArray()->at(1).asString(), b.asArray()->at(1).asString());
  });
  return Value::array(std::move(pairs));
}

Value XbpReg::setStandard(const Value& v) {
  if (!v.isNil()) SetValue("", v);
  return GetValue("");
}

Value XbpReg::getMember(std::string_view name) {
  const std::string n = rt::upperName(name);
  if (n == "STANDARD") return Standard();
  if (n == "READBINTYPE") return ReadBinType();
  if (n == "SAVESTRINGTYPE") return SaveStringType();
  if (n == "STATUS") return Status();
  if (n == "KEYNAME") return KeyName();
  return rt::Object::getMember(name);
}

void XbpReg::setMember(std::string_view name, const Value& v) {
  const std::string n = rt::upperName(name);
  if (n == "STANDARD") setStandard(v);
  else if (n == "READBINTYPE") setReadBinType(v);
  else if (n == "SAVESTRINGTYPE") setSaveStringType(v);
  else rt::Object::setMember(name, v);
}

Value XbpReg::callMethod(std::string_view name, rt::Args a) {
  const std::string n = rt::upperName(name);
  auto self = [this] { return Value(rt::ObjectPtr(shared_from_this())); };
  if (n == "INIT") {
    Init(a[1], a[2], a[3]);
    return self();
  }
  if (n == "CREATE") {
    Create();
    return self();
  }
  if (n == "NEWKEY") return NewKey(a[1].stringOr(""), a[2].logicalOr(true));
  if (n == "DELKEY") return DelKey(a[1].stringOr(""));
  if (n == "GETVALUE") return GetValue(a[1].stringOr(""));
  if (n == "SETVALUE") return SetValue(a[1].stringOr(""), a[2]);
  if (n == "DELVALUE") return DelValue(a[1].stringOr(""));
  if (n == "KEYLIST") return KeyList();
  if (n == "MOVEUP") return MoveUp();
  if (n == "MOVEDOWN") return MoveDown(a[1].stringOr(""));
  if (n == "VALUELIST") return ValueList(a[1].logicalOr(true));
  return rt::Object::callMethod(name, a);
}

VAB_REGISTER(xbpreg) {
  rt::registerFunction("XBPREGNEW", [](rt::Args a) {
    return Value(rt::ObjectPtr(std::make_shared<XbpReg>(a[1], a[2], a[3])));
  }, 0, 3);
}

}  // namespace vab
