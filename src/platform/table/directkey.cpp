#include "platform/table/directkey.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <cctype>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/rt/codepage.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/collation.h"
#include "platform/table/index_impl.h"
#include "platform/table/keyenc.h"
#include "platform/table/table.h"

namespace vab::table {

// A registered key text function with the byte maps it gives in each of its states.
struct KeyTextEntry {
  KeyTextFunction fn;
  bool made = false, ok = false;  // maps made; every byte gives one byte in every state
  std::vector<DirectKey::ByteMap> plain, weight;  // per state; weight: the compound-index form
  // The registry generation last checked, times two, plus whether `registered` was in place.
  mutable std::atomic<uint64_t> checked{0};

  const DirectKey::ByteMap& map(bool cdx) const {
    const int s = fn.state ? fn.state() : 0;
    const size_t i = s >= 0 && static_cast<size_t>(s) < plain.size() ? static_cast<size_t>(s) : 0;
    return cdx ? weight[i] : plain[i];
  }
};

namespace {

struct KeyTextRegistry {
  std::mutex mu;
  std::deque<KeyTextEntry> entries;  // never moved: pieces point at them
};
KeyTextRegistry& keyTexts() {
  static KeyTextRegistry r;
  return r;
}

// The entry of a function name (upper case) with its maps made, or nullptr.
const KeyTextEntry* keyTextEntry(const std::string& name) {
  KeyTextRegistry& r = keyTexts();
  std::lock_guard lk(r.mu);
  for (KeyTextEntry& e : r.entries) {
    if (e.fn.name != name) continue;
    if (!e.made) {
      // Each byte as the general way has it: the character of the byte, through the function,
      // back to code page 852 for the key.
      e.made = true;
      e.ok = e.fn.apply && e.fn.states >= 1;
      for (int st = 0; e.ok && st < e.fn.states; ++st) {
        DirectKey::ByteMap plain{}, weight{};
        for (int b = 0; b < 256 && e.ok; ++b) {
          const std::string back = rt::fromUtf8Subst(e.fn.apply(rt::cp852ToUtf8(std::string(1, static_cast<char>(b))), st),
                                                     rt::CodePage::Cp852);
          if (back.size() != 1) e.ok = false;
          else plain[size_t(b)] = uint8_t(back[0]);
        }
        for (size_t b = 0; b < 256; ++b) weight[b] = collation::weight(plain[b]);
        e.plain.push_back(plain);
        e.weight.push_back(weight);
      }
    }
    return e.ok ? &e : nullptr;
  }
  return nullptr;
}

}  // namespace

void registerKeyTextFunction(const KeyTextFunction& fn) {
  KeyTextRegistry& r = keyTexts();
  std::lock_guard lk(r.mu);
  for (KeyTextEntry& e : r.entries)
    if (e.fn.name == fn.name) {
      e.fn = fn;
      e.made = false;
      e.plain.clear();
      e.weight.clear();
      e.checked.store(0);
      return;
    }
  r.entries.emplace_back().fn = fn;
}

namespace {

// What a code page 852 byte of a text field becomes on the general way (to UTF-8 for the value,
// back to code page 852 for the key), as is and through UPPER(). Built from the same
// conversions, so both ways agree byte for byte; a byte that does not come back as one byte
// leaves the direct way closed.
struct ByteTables {
  DirectKey::ByteMap same{}, upper{};
  // The same followed by the collation weight, for the compound-index format.
  DirectKey::ByteMap sameWeight{}, upperWeight{};
  bool ok = true;
  bool sameIsIdentity = true;  // every byte comes back as itself
  [[gnu::noinline]] ByteTables() {  // out of line: the look-up per key stays a plain load
    for (int b = 0; b < 256; ++b) {
      std::string one(1, static_cast<char>(b));
      std::string utf8 = rt::cp852ToUtf8(one);
      std::string back = rt::fromUtf8Subst(utf8, rt::CodePage::Cp852);
      std::string up = rt::fromUtf8Subst(rt::upper(utf8), rt::CodePage::Cp852);
      if (back.size() != 1 || up.size() != 1) ok = false;
      same[size_t(b)] = back.empty() ? 0 : uint8_t(back[0]);
      upper[size_t(b)] = up.empty() ? 0 : uint8_t(up[0]);
    }
    for (size_t b = 0; b < 256; ++b) {
      if (same[b] != b) sameIsIdentity = false;
      sameWeight[b] = collation::weight(same[b]);
      upperWeight[b] = collation::weight(upper[b]);
    }
  }
};
const ByteTables& tables() {
  static const ByteTables t;
  return t;
}

// A small parser over the key text: names, calls, integer literals and "+".
class Parser {
 public:
  Parser(std::string_view text, const DbfFile& file) : s_(text), file_(file) {}

  // A "+" of pieces, or one piece of any type; false when the text is of another form.
  bool parse(std::vector<DirectKeyPiece>& out, char& type) {
    if (!sum(out, type, false)) return false;
    skipBlanks();
    return at_ == s_.size();
  }

 private:
  bool sum(std::vector<DirectKeyPiece>& out, char& type, bool upper) {
    if (!term(out, type, upper)) return false;
    for (;;) {
      skipBlanks();
      if (at_ >= s_.size() || s_[at_] != '+') return true;
      ++at_;
      char t = 0;
      if (!term(out, t, upper)) return false;
      if (type != 'C' || t != 'C') return false;  // only texts are joined
    }
  }

  bool term(std::vector<DirectKeyPiece>& out, char& type, bool upper) {
    std::string name = word();
    if (name.empty()) return false;
    skipBlanks();
    if (at_ < s_.size() && s_[at_] == '(') {
      ++at_;
      if (name == "UPPER") {
        if (!sum(out, type, true) || type != 'C') return false;
      } else if (name == "STR") {
        DirectKeyPiece p;
        p.kind = DirectKeyPiece::Str;
        p.upper = upper;
        if (!fieldOf(p, "NF")) return false;
        if (eat(',')) {
          std::optional<int> w = number();
          if (!w) return false;
          p.width = *w;
          if (eat(',')) {
            std::optional<int> d = number();
            if (!d) return false;
            p.decimals = std::min(*d, 60);
          }
        }
        out.push_back(p);
        type = 'C';
      } else if (name == "DTOS") {
        DirectKeyPiece p;
        p.kind = DirectKeyPiece::DToS;
        if (!fieldOf(p, "D")) return false;
        out.push_back(p);
        type = 'C';
      } else if (const KeyTextEntry* fn = keyTextEntry(name)) {
        // Plain text fields only: the function maps each of their bytes.
        if (upper) return false;
        do {
          std::string f = word();
          const int i = f.empty() ? -1 : file_.fieldIndex(f);
          if (i < 0 || file_.fields()[size_t(i)].type != 'C') return false;
          DirectKeyPiece p;
          p.field = i;
          p.fn = fn;
          out.push_back(p);
        } while (eat('+'));
        type = 'C';
      } else {
        return false;
      }
      return eat(')');
    }
    int i = file_.fieldIndex(name);
    if (i < 0) return false;
    DirectKeyPiece p;
    p.field = i;
    char ft = file_.fields()[size_t(i)].type;
    if (ft == 'C') {
      p.kind = DirectKeyPiece::Text;
      p.upper = upper;
      type = 'C';
    } else if (ft == 'N' || ft == 'F' || ft == 'D' || ft == 'L') {
      p.kind = DirectKeyPiece::Value;
      type = ft == 'F' ? 'N' : ft;
    } else {
      return false;
    }
    out.push_back(p);
    return true;
  }

  bool fieldOf(DirectKeyPiece& p, std::string_view types) {
    std::string name = word();
    int i = name.empty() ? -1 : file_.fieldIndex(name);
    if (i < 0 || types.find(file_.fields()[size_t(i)].type) == std::string_view::npos) return false;
    p.field = i;
    return true;
  }

  std::optional<int> number() {
    skipBlanks();
    size_t from = at_;
    int v = 0;
    while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_])) && at_ - from < 6)
      v = v * 10 + (s_[at_++] - '0');
    if (at_ == from || (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_])))) return std::nullopt;
    return v;
  }

  std::string word() {
    skipBlanks();
    std::string w;
    if (at_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_'))
      while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_'))
        w += static_cast<char>(std::toupper(static_cast<unsigned char>(s_[at_++])));
    return w;
  }

  bool eat(char c) {
    skipBlanks();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void skipBlanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t')) ++at_;
  }

  std::string_view s_;
  const DbfFile& file_;
  size_t at_ = 0;
};

}  // namespace

std::shared_ptr<const DirectKey> DirectKey::compile(std::string_view text, const DbfFile& file) {
  if (!tables().ok) return nullptr;
  if (file.codePage() != rt::CodePage::Cp852) return nullptr;  // the byte tables are code page 852's
  auto k = std::make_shared<DirectKey>();
  char type = 0;
  if (!Parser(text, file).parse(k->pieces_, type)) return nullptr;
  // Anything but a text is a single field's value.
  if (type != 'C' && k->pieces_.size() != 1) return nullptr;
  for (const DirectKeyPiece& p : k->pieces_)
    if (p.fn && std::find(k->fns_.begin(), k->fns_.end(), p.fn) == k->fns_.end()) k->fns_.push_back(p.fn);
  k->textOnly_ = std::all_of(k->pieces_.begin(), k->pieces_.end(),
                             [](const DirectKeyPiece& p) { return p.kind == DirectKeyPiece::Text; });
  return k;
}

bool DirectKey::usable() const {
  for (const KeyTextEntry* e : fns_) {
    const uint64_t gen = rt::registryGeneration();
    uint64_t c = e->checked.load(std::memory_order_acquire);
    if (c >> 1 != gen) {
      const rt::FunctionInfo* fi = rt::findFunction(e->fn.name);
      const auto* target = fi ? fi->fn.target<rt::Value (*)(rt::Args)>() : nullptr;
      c = gen << 1 | (target && *target == e->fn.registered ? 1 : 0);
      e->checked.store(c, std::memory_order_release);
    }
    if (!(c & 1) || !e->fn.state || e->fn.state() < 0) return false;
  }
  return true;
}

std::string DirectKey::key(DbfFile& file, const uint8_t* rec, const KeyType& type, IndexFormat format) const {
  std::string out;
  keyInto(file, rec, type, format, out);
  return out;
}

const DirectKey::ByteMap& DirectKey::mapOf(const DirectKeyPiece& p, bool cdx) {
  const ByteTables& t = tables();
  return p.fn ? p.fn->map(cdx) : cdx ? (p.upper ? t.upperWeight : t.sameWeight) : (p.upper ? t.upper : t.same);
}

template <class F>
bool DirectKey::eachText(const DbfFile& file, const uint8_t* rec, size_t length, bool cdx, F&& f) const {
  size_t n = 0;
  for (const DirectKeyPiece& p : pieces_) {
    const auto& field = file.fields()[size_t(p.field)];
    const ByteMap& map = mapOf(p, cdx);
    const size_t take = std::min(size_t(field.len), length - n);
    if (!f(rec + field.offset, take, map)) return false;
    n += take;
  }
  return true;
}

bool DirectKey::matches(DbfFile& file, const uint8_t* rec, const KeyType& type, IndexFormat format,
                        std::string_view stored) const {
  const char pad = type.type == 'C' ? ' ' : '\0';
  if (textOnly_ && type.type == 'C' && stored.size() == type.length) {
    // As keyInto maps the bytes, compared as they come.
    const ByteTables& t = tables();
    const bool cdx = format == IndexFormat::Cdx;
    const auto* s = reinterpret_cast<const uint8_t*>(stored.data());
    size_t n = 0;
    const bool equal = eachText(file, rec, stored.size(), cdx, [&](const uint8_t* b, size_t take, const ByteMap& map) {
      if (&map == &t.same && t.sameIsIdentity) {
        if (std::memcmp(b, s + n, take) != 0) return false;
        n += take;
        return true;
      }
      for (size_t i = 0; i < take; ++i, ++n)
        if (map[b[i]] != s[n]) return false;
      return true;
    });
    if (!equal) return false;
    const uint8_t blank = cdx ? collation::weight(' ') : uint8_t(' ');
    for (; n < stored.size(); ++n)
      if (s[n] != blank) return false;
    return true;
  }
  std::string key;
  keyInto(file, rec, type, format, key);
  key.resize(stored.size(), pad);
  return key == stored;
}

void DirectKey::keysInto(DbfFile& file, const uint8_t* recs, size_t count, size_t recLen, const KeyType& type,
                         IndexFormat format, char* out) const {
  const size_t keyLen = type.length;
  const ByteTables& t = tables();
  const bool cdx = format == IndexFormat::Cdx;
  if (textOnly_ && type.type == 'C') {
    // As keyInto, with each piece's place and map worked out once for the block.
    struct Span {
      size_t from, at, take;
      const ByteMap* map;  // nullptr: the bytes as they are
    };
    std::array<Span, 8> few;
    std::vector<Span> many;
    Span* spans = few.data();
    if (pieces_.size() > few.size()) {
      many.resize(pieces_.size());
      spans = many.data();
    }
    size_t pieces = 0, n = 0;
    eachText(file, recs, keyLen, cdx, [&](const uint8_t* b, size_t take, const ByteMap& map) {
      spans[pieces++] = {size_t(b - recs), n, take, &map == &t.same && t.sameIsIdentity ? nullptr : &map};
      n += take;
      return true;
    });
    const uint8_t blank = cdx ? collation::weight(' ') : uint8_t(' ');
    if (pieces == 1 && !spans[0].map && n == keyLen) {  // a text field as it stands: a plain copy
      const size_t from = spans[0].from;
      for (size_t r = 0; r < count; ++r) detail::copyKey(out + r * keyLen, recs + r * recLen + from, keyLen);
      return;
    }
    for (size_t r = 0; r < count; ++r) {
      const uint8_t* rec = recs + r * recLen;
      auto* o = reinterpret_cast<uint8_t*>(out + r * keyLen);
      for (size_t p = 0; p < pieces; ++p) {
        const Span sp = spans[p];  // a copy: the byte stores below may alias it
        const uint8_t* b = rec + sp.from;
        uint8_t* to = o + sp.at;
        if (!sp.map) {
          std::memcpy(to, b, sp.take);
        } else {
          const uint8_t* map = sp.map->data();
          for (size_t i = 0; i < sp.take; ++i) to[i] = map[b[i]];
        }
      }
      if (n < keyLen) std::memset(o + n, blank, keyLen - n);
    }
    return;
  }
  const char pad = type.type == 'C' ? ' ' : '\0';
  std::string key;
  for (size_t r = 0; r < count; ++r) {
    keyInto(file, recs + r * recLen, type, format, key);
    char* o = out + r * keyLen;
    const size_t have = std::min(key.size(), keyLen);
    std::memcpy(o, key.data(), have);
    std::memset(o + have, pad, keyLen - have);
  }
}

const DirectKey::ByteMap* DirectKey::singleMap(const DbfFile& file, const KeyType& type, IndexFormat format) const {
  if (!textOnly_ || type.type != 'C' || pieces_.size() != 1) return nullptr;
  if (file.fields()[size_t(pieces_[0].field)].len < type.length) return nullptr;  // padded
  const ByteTables& t = tables();
  const ByteMap& map = mapOf(pieces_[0], format == IndexFormat::Cdx);
  if (&map == &t.same && t.sameIsIdentity) return nullptr;
  return &map;
}

void DirectKey::keysRaw(const DbfFile& file, const uint8_t* recs, size_t count, size_t recLen, const KeyType& type,
                        char* out) const {
  const size_t keyLen = type.length, from = file.fields()[size_t(pieces_[0].field)].offset;
  for (size_t r = 0; r < count; ++r) detail::copyKey(out + r * keyLen, recs + r * recLen + from, keyLen);
}

void DirectKey::keyInto(DbfFile& file, const uint8_t* rec, const KeyType& type, IndexFormat format,
                        std::string& out) const {
  const ByteTables& t = tables();
  if (textOnly_ && type.type == 'C') {
    // Field bytes mapped straight into the key, cut and padded to its length.
    const bool cdx = format == IndexFormat::Cdx;
    out.resize(type.length);
    char* o = out.data();
    size_t n = 0;
    eachText(file, rec, out.size(), cdx, [&](const uint8_t* b, size_t take, const ByteMap& map) {
      char* to = o + n;
      if (&map == &t.same && t.sameIsIdentity)
        std::memcpy(to, b, take);
      else
        for (size_t i = 0; i < take; ++i) to[i] = static_cast<char>(map[b[i]]);
      n += take;
      return true;
    });
    if (n < out.size()) std::memset(o + n, cdx ? collation::weight(' ') : ' ', out.size() - n);
    return;
  }
  if (pieces_.size() == 1 && pieces_[0].kind == DirectKeyPiece::Value) {
    out = encodeKey(file.getField(rec, pieces_[0].field), type, format);
    return;
  }
  out.clear();
  for (const DirectKeyPiece& p : pieces_) {
    const auto& f = file.fields()[size_t(p.field)];
    const auto& map = p.fn ? p.fn->map(false) : p.upper ? t.upper : t.same;
    switch (p.kind) {
      case DirectKeyPiece::Text: {
        const uint8_t* b = rec + f.offset;
        for (int i = 0; i < f.len; ++i) out += static_cast<char>(map[b[i]]);
        break;
      }
      case DirectKeyPiece::Str: {
        rt::Value v = file.getField(rec, p.field);
        std::string s = p.width < 0 ? rt::strDefault(v.asNumeric()) : rt::str(v.asNumber(), p.width, p.decimals);
        for (char c : s) out += static_cast<char>(map[static_cast<uint8_t>(c)]);
        break;
      }
      case DirectKeyPiece::DToS: out += file.getField(rec, p.field).asDate().dtos(); break;
      case DirectKeyPiece::Value: break;  // not joined (compile refuses it)
    }
  }
  keyenc::textKeyInPlace(out, type, format);
}

}  // namespace vab::table
