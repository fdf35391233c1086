#include "platform/rt/get.h"

#include <cmath>
#include <cwctype>

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"

namespace vab::rt {

namespace {

std::u32string toU32(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) out.push_back(utf8Decode(s, i));
  return out;
}

std::string toU8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) utf8Append(out, c);
  return out;
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c >= 0xC0; }
bool isBlank(char32_t c) { return c == U' '; }

constexpr std::u32string_view kInputChars = U"ANX9#LY!";

}  // namespace

bool insertMode() { return currentTask().settings.insert; }
void setInsertMode(bool on) { currentTask().settings.insert = on; }

Get::Get(Value block, std::string picture) : block_(std::move(block)), picture_(std::move(picture)) {}

Value Get::varGet() const { return block_.isBlock() ? evalBlock(block_) : Value(); }

void Get::varPut(const Value& v) {
  if (!block_.isBlock()) return;
  Value arg = v;
  evalBlock(block_, std::span<Value>(&arg, 1));
}

void Get::setFocus() {
  original_ = varGet();
  build(original_);
  home();
  typeOut_ = false;
}

void Get::updateBuffer() {
  const int keep = pos_;
  build(varGet());
  setPos(keep);
}

void Get::build(const Value& v) {
  type_ = v.isString() ? 'C' : v.isNumeric() ? 'N' : v.isDate() ? 'D' : v.isLogical() ? 'L' : 'U';
  const Picture pic = parsePicture(picture_);
  upperAll_ = pic.upper;
  insertLiterals_ = pic.insertLiterals;
  buf_ = toU32(transform(v, picture_));
  std::u32string t = toU32(pic.tmpl);
  if (t.empty()) {
    // No template: every position of the buffer takes input by the type.
    t.assign(buf_.size(), type_ == 'C' ? U'X' : type_ == 'L' ? U'L' : U'9');
    if (type_ == 'N' || type_ == 'D')
      for (size_t i = 0; i < buf_.size(); ++i)
        if (!isDigit(buf_[i]) && buf_[i] != U' ' && buf_[i] != U'-') t[i] = buf_[i];
    if (type_ == 'N') {
      // The point of STR's text marks the decimals.
      for (size_t i = 0; i < t.size(); ++i)
        if (t[i] != U'9') t[i] = U'.';
    }
  }
  if (t.size() < buf_.size()) t.append(buf_.size() - t.size(), type_ == 'C' ? U'X' : U'9');
  if (buf_.size() < t.size()) buf_.append(t.size() - buf_.size(), U' ');
  tmpl_ = std::move(t);
  decPos_ = 0;
  if (type_ == 'N')
    for (size_t i = 0; i < tmpl_.size(); ++i)
      if (tmpl_[i] == U'.') {
        decPos_ = static_cast<int>(i) + 1;
        break;
      }
  if (pos_ > length()) pos_ = std::max(1, length());
}

std::string Get::buffer() const { return toU8(buf_); }

void Get::setBuffer(std::string_view text) {
  std::u32string t = toU32(text);
  if (t.size() < tmpl_.size()) t.append(tmpl_.size() - t.size(), U' ');
  if (!tmpl_.empty() && t.size() > tmpl_.size()) t.resize(tmpl_.size());
  buf_ = std::move(t);
  if (tmpl_.empty()) tmpl_.assign(buf_.size(), U'X');
}

void Get::setPos(int p) {
  pos_ = std::max(1, std::min(p, std::max(1, length())));
  typeOut_ = false;
}

bool Get::isEditable(int p) const {
  if (p < 1 || p > static_cast<int>(tmpl_.size())) return false;
  return kInputChars.find(tmpl_[p - 1]) != std::u32string_view::npos;
}

int Get::firstEditable() const {
  for (int p = 1; p <= length(); ++p)
    if (isEditable(p)) return p;
  return 1;
}

int Get::lastEditable() const {
  for (int p = length(); p >= 1; --p)
    if (isEditable(p)) return p;
  return std::max(1, length());
}

int Get::runEnd(int p) const {
  int e = p;
  while (e < length() && isEditable(e + 1)) ++e;
  return e;
}

bool Get::fits(char32_t& c, int p) const {
  const char32_t t = tmpl_[p - 1];
  bool ok = false;
  switch (t) {
    case U'9': ok = isDigit(c) || (type_ == 'N' && c == U'-'); break;
    case U'#': ok = isDigit(c) || c == U' ' || c == U'-' || c == U'+'; break;
    case U'A': ok = isLetter(c); break;
    case U'N': ok = isLetter(c) || isDigit(c); break;
    case U'L':
      c = upperChar(c);
      ok = c == U'T' || c == U'F' || c == U'Y' || c == U'N';
      break;
    case U'Y':
      c = upperChar(c);
      ok = c == U'Y' || c == U'N';
      break;
    case U'!': c = upperChar(c); ok = true; break;
    default: ok = true; break;  // X
  }
  if (ok && upperAll_) c = upperChar(c);
  return ok;
}

bool Get::put(std::string_view ch, bool ins) {
  rejected_ = false;
  size_t i = 0;
  if (ch.empty() || buf_.empty()) {
    rejected_ = true;
    return false;
  }
  char32_t c = utf8Decode(ch, i);
  int p = pos_;
  while (p <= length() && !isEditable(p)) ++p;
  if (p > length() || !fits(c, p)) {
    rejected_ = true;
    return false;
  }
  if (ins) {
    const int e = runEnd(p);
    for (int k = e; k > p; --k) buf_[k - 1] = buf_[k - 2];
  }
  buf_[p - 1] = c;
  int n = p + 1;
  while (n <= length() && !isEditable(n)) ++n;
  if (n > length()) {
    typeOut_ = true;
    pos_ = p;
  } else {
    typeOut_ = false;
    pos_ = n;
  }
  return true;
}

bool Get::insert(std::string_view ch) { return put(ch, true); }
bool Get::overstrike(std::string_view ch) { return put(ch, false); }

void Get::right() {
  typeOut_ = false;
  for (int p = pos_ + 1; p <= length(); ++p)
    if (isEditable(p)) {
      pos_ = p;
      return;
    }
}

void Get::left() {
  typeOut_ = false;
  for (int p = pos_ - 1; p >= 1; --p)
    if (isEditable(p)) {
      pos_ = p;
      return;
    }
}

void Get::home() {
  typeOut_ = false;
  pos_ = firstEditable();
}

void Get::end() {
  typeOut_ = false;
  int last = 0;
  for (int p = 1; p <= length(); ++p)
    if (isEditable(p) && !isBlank(buf_[p - 1])) last = p;
  int p = last + 1;
  while (p <= length() && !isEditable(p)) ++p;
  pos_ = std::min(p, lastEditable());
  if (last == 0) pos_ = firstEditable();
}

void Get::wordRight() {
  int p = pos_;
  while (p < length() && !isBlank(buf_[p - 1])) ++p;
  while (p < length() && isBlank(buf_[p - 1])) ++p;
  pos_ = std::max(1, p);
}

void Get::wordLeft() {
  int p = pos_ - 1;
  while (p > 1 && isBlank(buf_[p - 1])) --p;
  while (p > 1 && !isBlank(buf_[p - 2])) --p;
  pos_ = std::max(1, p);
}

void Get::del() {
  if (!isEditable(pos_)) return;
  const int e = runEnd(pos_);
  for (int k = pos_; k < e; ++k) buf_[k - 1] = buf_[k];
  buf_[e - 1] = U' ';
}

void Get::backSpace() {
  // Typed full, the cursor stands behind the last cell: Backspace takes that last character.
  if (typeOut_) {
    typeOut_ = false;
    del();
    return;
  }
  const int before = pos_;
  left();
  if (pos_ < before) del();
}

void Get::delEnd() {
  for (int p = pos_; p <= length(); ++p)
    if (isEditable(p)) buf_[p - 1] = U' ';
}

void Get::delWordRight() {
  const int start = pos_;
  int p = pos_;
  while (p <= length() && !isBlank(buf_[p - 1])) ++p;
  while (p <= length() && isBlank(buf_[p - 1]) && p < length()) ++p;
  for (int n = p - start; n > 0; --n) del();
}

void Get::delWordLeft() {
  const int start = pos_;
  wordLeft();
  const int n = start - pos_;
  for (int k = 0; k < n; ++k) del();
}

double Get::numericValue(int* decimals) const {
  std::string digits;
  bool neg = false;
  int dec = 0;
  bool afterPoint = false;
  for (int p = 1; p <= length(); ++p) {
    const char32_t c = buf_[p - 1];
    if (p == decPos_) {
      if (!afterPoint) digits.push_back('.');
      afterPoint = true;
      continue;
    }
    if (c == U'-' || c == U'(') neg = true;
    if (!isEditable(p) && tmpl_.size() == buf_.size()) continue;
    if (isDigit(c)) {
      digits.push_back(static_cast<char>(c));
      if (afterPoint) ++dec;
    }
  }
  if (decimals) *decimals = decPos_ ? length() - decPos_ : 0;
  (void)dec;
  double v = digits.empty() || digits == "." ? 0.0 : parseNumber(digits);
  return neg ? -v : v;
}

void Get::toDecPos() {
  if (type_ != 'N') return;
  int decimals = 0;
  const double v = numericValue(&decimals);
  build(Value(Number{v, decimals, length()}));
  typeOut_ = false;
  pos_ = decPos_ > 0 ? std::min(decPos_ + 1, length()) : pos_;
}

void Get::undo() {
  varPut(original_);
  build(original_);
}

void Get::assign() { varPut(untransform()); }

Value Get::untransform() const {
  switch (type_) {
    case 'C': {
      if (!insertLiterals_) return toU8(buf_);
      std::u32string out;
      for (int p = 1; p <= length(); ++p)
        if (isEditable(p)) out.push_back(buf_[p - 1]);
      return toU8(out);
    }
    case 'N': {
      int decimals = 0;
      const double v = numericValue(&decimals);
      return Value(Number{v, decimals, length()});
    }
    case 'D': return Value(ctod(toU8(buf_)));
    case 'L': {
      for (int p = 1; p <= length(); ++p) {
        const char32_t c = upperChar(buf_[p - 1]);
        if (c == U'T' || c == U'Y') return Value(true);
        if (c == U'F' || c == U'N') return Value(false);
      }
      return Value(false);
    }
    default: return {};
  }
}

}  // namespace vab::rt
