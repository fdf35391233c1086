#include "util/hungarian.h"

#include <array>
#include <atomic>

#include "db/engine/engine.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/cp852_chars.h"

namespace vab {

using rt::Value;

namespace {

using ByteMap = std::array<unsigned char, 256>;

ByteMap identity() {
  ByteMap m{};
  for (int i = 0; i < 256; ++i) m[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
  return m;
}

struct KeyTables {
  ByteMap classic = identity();
  ByteMap fresh = identity();
  KeyTables() {
    // Letters A..Z.
    const unsigned char oldLetters[26] = {65, 67, 68, 69, 70, 72, 73, 74, 75, 76, 77, 78, 79,
                                          80, 81, 83, 84, 85, 86, 87, 88, 90, 91, 92, 93, 94};
    const unsigned char newLetters[26] = {65, 67, 68, 69, 70, 72, 73, 74, 75, 77, 78, 79, 80,
                                          81, 82, 86, 87, 88, 89, 90, 91, 95, 96, 97, 98, 99};
    for (int i = 0; i < 26; ++i) {
      classic[static_cast<size_t>('A' + i)] = classic[static_cast<size_t>('a' + i)] = oldLetters[i];
      fresh[static_cast<size_t>('A' + i)] = fresh[static_cast<size_t>('a' + i)] = newLetters[i];
    }
    // [ \ ] ^ _ and the back quote sort after the letters.
    for (int c = 91; c <= 96; ++c) {
      classic[static_cast<size_t>(c)] = static_cast<unsigned char>(c + 4);
      fresh[static_cast<size_t>(c)] = static_cast<unsigned char>(c + 9);
    }
    // 129..165: {classic, new}.
    const unsigned char high[37][2] = {
        {89, 93},   {71, 71},   {66, 66},   {66, 66},   {66, 92},   {66, 128},  {128, 128}, {71, 71},
        {71, 71},   {82, 85},   {82, 85},   {75, 76},   {75, 99},   {66, 66},   {66, 66},   {71, 71},
        {145, 79},  {146, 76},  {82, 85},   {82, 84},   {81, 94},   {89, 94},   {88, 83},   {152, 83},
        {82, 84},   {89, 93},   {155, 90},  {156, 90},  {157, 79},  {158, 128}, {159, 69},  {66, 66},
        {75, 76},   {81, 83},   {88, 92},   {164, 66},  {165, 66},
    };
    for (int i = 0; i < 37; ++i) {
      classic[static_cast<size_t>(129 + i)] = high[i][0];
      fresh[static_cast<size_t>(129 + i)] = high[i][1];
    }
    // The six capitals and small letters above 165 that have a key.
    const unsigned char above[6][3] = {{0xB5, 66, 66}, {0xD6, 75, 76}, {0xE0, 81, 83},
                                       {0xE9, 88, 92}, {0xEB, 89, 94}, {0xFB, 89, 94}};
    for (const auto& a : above) {
      classic[a[0]] = a[1];
      fresh[a[0]] = a[2];
    }
  }
};

const KeyTables& keyTables() {
  static const KeyTables t;
  return t;
}

// What a key function decided at its first call from the program (the dictionary run makes
// one): 0 not yet, else 1 + marker file + 2 * CDX. A stored text decides nothing for the run.
struct FirstCall {
  std::atomic<int> state{0};
  int get() {
    int s = state.load();
    if (s == 0) {
      s = 1 + (util::markerFileFound("HUPPERUJ.TXT") ? 1 : 0) + (LCDX() ? 2 : 0);
      if (rt::inRestrictedEval()) return s - 1;
      int expected = 0;
      if (!state.compare_exchange_strong(expected, s)) s = expected;
    }
    return s - 1;
  }
};

FirstCall gHupper;
FirstCall gHupper0;

// The key in state `s` (marker file + 2 * CDX).
std::string keyIn(std::string_view text, bool force, int s) {
  const bool newTable = (s & 1) != 0;
  const bool cdx = (s & 2) != 0;
  if (cdx && !force) return std::string(text);
  const ByteMap& m = newTable ? keyTables().fresh : keyTables().classic;
  return util::mapCp852(text, [&m](uint8_t b) { return m[b]; });
}

std::string key(std::string_view text, bool force, FirstCall& first) { return keyIn(text, force, first.get()); }

ByteMap upperMap() {
  ByteMap m = identity();
  for (int c = 97; c <= 122; ++c) m[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 32);
  const unsigned char pairs[11][2] = {{0xA0, 0xB5}, {0x82, 0x90}, {0xA1, 0xD6}, {0xA2, 0xE0},
                                      {0x94, 0x99}, {0x93, 0x8A}, {0x8B, 0x8A}, {0xA3, 0xE9},
                                      {0x81, 0x9A}, {0x96, 0xEB}, {0xFB, 0xEB}};
  for (const auto& p : pairs) m[p[0]] = p[1];
  return m;
}

ByteMap stripMap(bool older) {
  ByteMap m = identity();
  const std::pair<unsigned char, char> pairs[] = {
      {0xB5, 'A'}, {0xA0, 'a'}, {0x90, 'E'}, {0x82, 'e'}, {0xD6, 'I'}, {0xA1, 'i'}, {0x99, 'O'},
      {0x94, 'o'}, {0x8A, 'O'}, {0x8B, 'o'}, {0x9A, 'U'}, {0x81, 'u'}, {0xEB, 'U'}, {0xFB, 'u'},
      {0xE0, 'O'}, {0xA2, 'o'}, {0xE9, 'U'}, {0xA3, 'u'}};
  for (const auto& [b, c] : pairs) m[b] = static_cast<unsigned char>(c);
  if (older) {
    m[0x8F] = 'A';
    m[0x96] = 'u';
  }
  return m;
}

}  // namespace

unsigned char hupperKeyByte(unsigned char b, bool newTable) {
  return (newTable ? keyTables().fresh : keyTables().classic)[b];
}

std::string HUPPER(std::string_view text, bool force) { return key(text, force, gHupper); }

std::string HUPPER0(std::string_view text, bool force) { return key(text, force, gHupper0); }

std::string H_UPPER(std::string_view text) {
  if (LCDX()) return rt::upper(text);
  static const ByteMap m = upperMap();
  return util::mapCp852(text, [](uint8_t b) { return m[b]; });
}

std::string H_LOWER(std::string_view text) {
  static const std::pair<unsigned char, unsigned char> pairs[] = {
      {0xB5, 0xA0}, {0x90, 0x82}, {0xD6, 0xA1}, {0xE0, 0xA2}, {0x99, 0x94},
      {0x8A, 0x8B}, {0xE9, 0xA3}, {0x9A, 0x81}, {0xEB, 0xFB}};
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = util::nextChar(text, pos);
    const int b = util::cp852Byte(c);
    bool done = false;
    for (const auto& [cap, small] : pairs)
      if (b > 122 && cap == b) {
        util::appendCp852(out, small);
        done = true;
      }
    if (!done) {
      std::string one;
      rt::utf8Append(one, c);
      out += rt::lower(one);
    }
  }
  return out;
}

std::string EKTELEN(std::string_view text) {
  static const ByteMap m = stripMap(true);
  return util::mapCp852(text, [](uint8_t b) { return m[b]; });
}

std::string EKEZETELT(std::string_view text) {
  static const ByteMap m = stripMap(false);
  return util::mapCp852(text, [](uint8_t b) { return m[b]; });
}

namespace detail {
void resetHupper() {
  gHupper.state.store(0);
  gHupper0.state.store(0);
}
}  // namespace detail

namespace {
// The force flag counts when it is not empty.
bool notEmpty(const Value& v) {
  if (v.isNil()) return false;
  if (v.isLogical()) return v.asLogical();
  if (v.isNumeric()) return v.asNumber() != 0;
  if (v.isString()) return !rt::alltrim(v.asString()).empty();
  return true;
}

Value fnHupper(rt::Args a) { return Value(HUPPER(a[1].stringOr(""), notEmpty(a[2]))); }
Value fnHupper0(rt::Args a) { return Value(HUPPER0(a[1].stringOr(""), notEmpty(a[2]))); }

// What a key's call sees of a first call (a key is a restricted text: it decides nothing), once
// decided; -1 before.
int settled(const FirstCall& f) {
  const int s = f.state.load();
  return s == 0 ? -1 : s - 1;
}
}  // namespace

VAB_REGISTER(util_hungarian) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("HUPPER", fnHupper, 1, 2, true);
  registerFunction("HUPPER0", fnHupper0, 1, 2, true);
  // Both map character by character: an index key of them is read from the record bytes.
  auto apply = [](std::string_view text, int state) { return keyIn(text, false, state); };
  table::registerKeyTextFunction({"HUPPER", 4, [] { return settled(gHupper); }, apply, fnHupper});
  table::registerKeyTextFunction({"HUPPER0", 4, [] { return settled(gHupper0); }, apply, fnHupper0});
  registerFunction("H_UPPER", [](Args a) { return Value(H_UPPER(a[1].stringOr(""))); }, 0, 1, true);
  registerFunction("H_LOWER", [](Args a) { return Value(H_LOWER(a[1].stringOr(""))); }, 1, 1, true);
  registerFunction("EKTELEN", [](Args a) { return Value(EKTELEN(a[1].stringOr(""))); }, 1, 1, true);
  registerFunction("EKEZETELT", [](Args a) { return Value(EKEZETELT(a[1].stringOr(""))); }, 1, 1, true);
}

}  // namespace vab
