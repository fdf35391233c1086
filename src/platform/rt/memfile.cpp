#include "platform/rt/memfile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/task.h"

namespace vab::rt {

namespace {

constexpr char kMagic[8] = {'V', 'A', 'B', 'M', 'E', 'M', 0x1A, 0x0A};
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 8 + 2 + 2 + 4 + 4 + 4;
constexpr int kMaxDepth = 64;
constexpr int32_t kMaxDecimals = 60;
// The largest payload written: values that share sub-arrays are written out in full at every
// place, so a small structure can stand for an enormous file.
constexpr uint64_t kMaxPayload = uint64_t{256} << 20;

uint32_t crc32(std::string_view data) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void putU16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void putU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putU64(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The walk that decides whether a value can be stored (no code blocks, objects or arrays that
// contain themselves) and how many bytes it takes. An array met again along another path is
// answered from `sizes`, so shared sub-arrays cost one visit each.
struct SizeWalk {
  std::set<const Array*> open;
  std::map<const Array*, uint64_t> sizes;
};
constexpr uint64_t kNotStorable = UINT64_MAX;

uint64_t storedSize(const Value& v, SizeWalk& w, int depth) {
  switch (v.type()) {
    case Type::Block:
    case Type::Object:
      return kNotStorable;
    case Type::Logical: return 2;
    case Type::Numeric: return 13;
    case Type::Character: return 5 + v.asString().size();
    case Type::Date: return 5;
    case Type::Array: {
      const Array* a = v.asArray().get();
      if (!a) return 5;
      if (auto it = w.sizes.find(a); it != w.sizes.end()) return it->second;
      if (depth >= kMaxDepth || !w.open.insert(a).second) return kNotStorable;
      uint64_t total = 5;
      for (const Value& e : a->items) {
        uint64_t n = storedSize(e, w, depth + 1);
        if (n == kNotStorable) return kNotStorable;
        total = std::min(total + n, kMaxPayload + 1);  // saturates: far past the limit is enough
      }
      w.open.erase(a);
      w.sizes.emplace(a, total);
      return total;
    }
    default:
      return 1;
  }
}

void putValue(std::string& s, const Value& v) {
  switch (v.type()) {
    case Type::Logical:
      s.push_back('L');
      s.push_back(v.asLogical() ? 1 : 0);
      break;
    case Type::Numeric: {
      s.push_back('N');
      uint64_t bits;
      double d = v.asNumber();
      std::memcpy(&bits, &d, 8);
      putU64(s, bits);
      putU32(s, static_cast<uint32_t>(std::clamp(v.decimals(), 0, kMaxDecimals)));
      break;
    }
    case Type::Character:
      s.push_back('C');
      putU32(s, static_cast<uint32_t>(v.asString().size()));
      s += v.asString();
      break;
    case Type::Date:
      s.push_back('D');
      putU32(s, static_cast<uint32_t>(v.asDate().julian()));
      break;
    case Type::Array: {
      const auto& a = v.asArray();
      s.push_back('A');
      putU32(s, a ? static_cast<uint32_t>(a->size()) : 0);
      if (a)
        for (const Value& e : a->items) putValue(s, e);
      break;
    }
    default:  // NIL (blocks and objects are filtered out before)
      s.push_back('U');
      break;
  }
}

// Thrown inside the decoder; turned into one runtime error by its callers.
struct Damaged {
  std::string what;
};
[[noreturn]] void damaged(const std::string& what) { throw Damaged{what}; }

[[noreturn]] void raiseDamaged(const Damaged& d, const std::string& path) {
  ErrorInfo e = makeError(EG_CORRUPTION, "RESTORE",
                          "Memory file is damaged (" + d.what + ")" + (path.empty() ? "" : ": " + path));
  e.fileName = path;
  throwError(std::move(e));
}

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  size_t left() const { return s_.size() - pos_; }
  void need(size_t n) const {
    if (left() < n) damaged("unexpected end of data");
  }
  uint8_t u8() {
    need(1);
    return static_cast<uint8_t>(s_[pos_++]);
  }
  uint16_t u16() {
    need(2);
    uint16_t v = static_cast<uint16_t>(static_cast<uint8_t>(s_[pos_]) | (static_cast<uint8_t>(s_[pos_ + 1]) << 8));
    pos_ += 2;
    return v;
  }
  uint32_t u32() {
    need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  uint64_t u64() {
    need(8);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(s_[pos_ + i])) << (8 * i);
    pos_ += 8;
    return v;
  }
  std::string_view bytes(size_t n) {
    need(n);
    std::string_view v = s_.substr(pos_, n);
    pos_ += n;
    return v;
  }

  Value value(int depth) {
    if (depth > kMaxDepth) damaged("arrays nested too deep");
    switch (u8()) {
      case 'U':
        return Value();
      case 'L': {
        uint8_t b = u8();
        if (b > 1) damaged("bad logical value");
        return Value(b == 1);
      }
      case 'N': {
        uint64_t bits = u64();
        int32_t dec = static_cast<int32_t>(u32());
        if (dec < 0 || dec > kMaxDecimals) damaged("bad number");
        double d;
        std::memcpy(&d, &bits, 8);
        return Value(d, dec);
      }
      case 'C': {
        uint32_t n = u32();
        return Value(std::string(bytes(n)));
      }
      case 'D': {
        uint32_t jd = u32();
        Date d = Date::fromJulian(jd);
        if (jd != 0 && d.empty()) damaged("bad date");
        return Value(d);
      }
      case 'A': {
        uint32_t n = u32();
        if (n > left()) damaged("array larger than the file");  // each element takes a byte at least
        // Reserved only as far as one level can take: nested headers that each claim the rest of
        // the file would otherwise ask for that much memory at every level.
        std::vector<Value> items;
        items.reserve(std::min<size_t>(n, 4096));
        for (uint32_t i = 0; i < n; ++i) items.push_back(value(depth + 1));
        return Value::array(std::move(items));
      }
      default:
        damaged("unknown value type");
    }
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

std::string encodeMemFile(const NamedValues& vars, std::vector<std::string>* skipped) {
  std::string payload;
  uint32_t count = 0;
  uint64_t total = 0;
  for (const auto& [name, value] : vars) {
    SizeWalk walk;
    uint64_t size = name.empty() || name.size() > 0xFFFF ? kNotStorable : storedSize(value, walk, 0);
    if (size == kNotStorable) {
      if (skipped) skipped->push_back(name);
      continue;
    }
    total += 2 + name.size() + size;
    if (total > kMaxPayload)
      throwError(makeError(EG_LIMIT, "SAVE", "Memory variables too large to save: " + name));
    putU16(payload, static_cast<uint16_t>(name.size()));
    payload += name;
    putValue(payload, value);
    ++count;
  }
  std::string out(kMagic, sizeof kMagic);
  putU16(out, kVersion);
  putU16(out, 0);
  putU32(out, count);
  putU32(out, static_cast<uint32_t>(payload.size()));
  putU32(out, crc32(payload));
  out += payload;
  return out;
}

namespace {
NamedValues decode(std::string_view bytes) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    damaged("not a memory file");
  if (bytes.size() < kHeaderSize) damaged("truncated header");
  Reader h(bytes.substr(sizeof kMagic, kHeaderSize - sizeof kMagic));
  uint16_t version = h.u16();
  uint16_t reserved = h.u16();
  uint32_t count = h.u32();
  uint32_t length = h.u32();
  uint32_t crc = h.u32();
  if (version != kVersion) damaged("unknown version " + std::to_string(version));
  if (reserved != 0) damaged("bad header");
  std::string_view payload = bytes.substr(kHeaderSize);
  if (payload.size() < length) damaged("truncated");
  if (payload.size() > length) damaged("trailing data");
  if (crc32(payload) != crc) damaged("checksum mismatch");

  Reader r(payload);
  NamedValues out;
  out.reserve(std::min<size_t>(count, payload.size() / 3));
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t n = r.u16();
    if (n == 0) damaged("empty variable name");
    std::string name(r.bytes(n));
    Value v = r.value(0);
    out.emplace_back(std::move(name), std::move(v));
  }
  if (r.left() != 0) damaged("trailing data");
  return out;
}
}  // namespace

NamedValues decodeMemFile(std::string_view bytes) {
  try {
    return decode(bytes);
  } catch (const Damaged& d) {
    raiseDamaged(d, {});
  }
}

NamedValues collectMemVars(std::string_view mask) {
  NamedValues out;
  std::set<std::string> seen;
  // PRIVATEs first, newest first: those are what a name reaches.
  const auto& privs = currentTask().privates;
  for (size_t i = privs.size(); i > 0; --i) {
    const PrivateVar& p = privs[i - 1];
    if (maskMatch(mask, p.name) && seen.insert(p.name).second) out.emplace_back(p.name, p.value);
  }
  for (const std::string& name : publics::names(mask)) {
    if (seen.count(name)) continue;
    Value v;
    if (publics::tryGet(name, v)) out.emplace_back(name, std::move(v));
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

MemSaveResult saveMemFile(const std::string& path, std::string_view mask) {
  NamedValues vars = collectMemVars(mask);
  MemSaveResult res;
  std::string bytes = encodeMemFile(vars, &res.skipped);
  res.saved = vars.size() - res.skipped.size();
  std::string err;
  if (!writeFileAtomic(path, bytes, &err)) {
    ErrorInfo e = makeError(EG_CREATE, "SAVE", err);
    e.fileName = path;
    throwError(std::move(e));
  }
  return res;
}

size_t restoreMemFile(const std::string& path) {
  std::string bytes, err;
  if (!readFile(path, bytes, &err)) {
    ErrorInfo e = makeError(EG_OPEN, "RESTORE", err);
    e.fileName = path;
    throwError(std::move(e));
  }
  NamedValues vars;
  try {
    vars = decode(bytes);
  } catch (const Damaged& d) {
    raiseDamaged(d, path);
  }
  for (const auto& [name, value] : vars) assignVar(name, value);
  return vars.size();
}

}  // namespace vab::rt
