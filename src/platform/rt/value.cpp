#include "platform/rt/value.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/rt/codepage.h"
#include "platform/rt/value_fault.h"
#include "platform/rt/numbers.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"

namespace vab::rt {

namespace {
int64_t civilToJd(int y, int m, int d) {
  // Julian day number of a proleptic Gregorian date.
  int64_t a = (14 - m) / 12;
  int64_t yy = y + 4800 - a;
  int64_t mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}
void jdToCivil(int64_t jd, int& y, int& m, int& d) {
  int64_t a = jd + 32044;
  int64_t b = (4 * a + 3) / 146097;
  int64_t c = a - 146097 * b / 4;
  int64_t dd = (4 * c + 3) / 1461;
  int64_t e = c - 1461 * dd / 4;
  int64_t mm = (5 * e + 2) / 153;
  d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
  m = static_cast<int>(mm + 3 - 12 * (mm / 10));
  y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}
}  // namespace

bool Date::validYmd(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int md = mdays[month - 1];
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) md = 29;
  return day <= md;
}

Date Date::fromYmd(int year, int month, int day) {
  if (!validYmd(year, month, day)) return Date();
  return fromJulian(static_cast<int32_t>(civilToJd(year, month, day)));
}

int Date::year() const {
  if (empty()) return 0;
  int y, m, d;
  jdToCivil(jd_, y, m, d);
  return y;
}
int Date::month() const {
  if (empty()) return 0;
  int y, m, d;
  jdToCivil(jd_, y, m, d);
  return m;
}
int Date::day() const {
  if (empty()) return 0;
  int y, m, d;
  jdToCivil(jd_, y, m, d);
  return d;
}
int Date::dow() const {
  if (empty()) return 0;
  // JD 0 was a Monday; 1 = Sunday.
  return static_cast<int>((jd_ + 1) % 7) + 1;
}
std::string Date::dtos() const {
  if (empty()) return std::string(8, ' ');
  int y, m, d;
  jdToCivil(jd_, y, m, d);
  if (y >= 0 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
    // The digits written straight: index keys of dates are made so for every record.
    std::string out(8, '0');
    for (int i = 3, v = y; i >= 0; --i, v /= 10) out[size_t(i)] = static_cast<char>('0' + v % 10);
    out[4] = static_cast<char>('0' + m / 10);
    out[5] = static_cast<char>('0' + m % 10);
    out[6] = static_cast<char>('0' + d / 10);
    out[7] = static_cast<char>('0' + d % 10);
    return out;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}
Date Date::stod(std::string_view s) {
  if (s.size() < 8) return Date();
  int v[3] = {0, 0, 0};
  const int len[3] = {4, 2, 2};
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < len[i]; ++k, ++pos) {
      char c = s[pos];
      if (c < '0' || c > '9') return Date();
      v[i] = v[i] * 10 + (c - '0');
    }
  }
  return fromYmd(v[0], v[1], v[2]);
}

char typeLetter(Type t) {
  switch (t) {
    case Type::Nil: return 'U';
    case Type::Logical: return 'L';
    case Type::Numeric: return 'N';
    case Type::Character: return 'C';
    case Type::Date: return 'D';
    case Type::Array: return 'A';
    case Type::Block: return 'B';
    case Type::Object: return 'O';
  }
  return 'U';
}
const char* typeName(Type t) {
  switch (t) {
    case Type::Nil: return "NIL";
    case Type::Logical: return "logical";
    case Type::Numeric: return "numeric";
    case Type::Character: return "character";
    case Type::Date: return "date";
    case Type::Array: return "array";
    case Type::Block: return "block";
    case Type::Object: return "object";
  }
  return "?";
}

Value Value::number(double d) {
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return Value(d, 0);
  return Value(d, currentTask().settings.decimals);
}

Value Value::array(std::vector<Value> items) { return Value(std::make_shared<Array>(std::move(items))); }

namespace {
[[noreturn]] void typeFault(const char* wanted, const Value& got) {
  argumentFault(std::string("type ") + wanted,
             std::string("Argument error: ") + wanted + " expected, " + typeName(got.type()) + " found",
             {got});
}
}  // namespace

bool Value::asLogical() const {
  if (!isLogical()) typeFault("logical", *this);
  return std::get<bool>(v_);
}
double Value::asNumber() const {
  if (!isNumeric()) typeFault("numeric", *this);
  return std::get<Number>(v_).value;
}
int64_t truncClamp(double d, int64_t lo, int64_t hi) {
  int64_t v;
  if (std::isnan(d)) v = 0;
  else if (d >= 9223372036854775808.0) v = INT64_MAX;  // 2^63: the first double beyond the range
  else if (d < -9223372036854775808.0) v = INT64_MIN;
  else v = static_cast<int64_t>(d);
  return v < lo ? lo : (v > hi ? hi : v);
}

int64_t Value::asInt() const { return truncClamp(asNumber()); }
int Value::decimals() const { return isNumeric() ? std::get<Number>(v_).decimals : 0; }
const Number& Value::asNumeric() const {
  if (!isNumeric()) typeFault("numeric", *this);
  return std::get<Number>(v_);
}
const std::string& Value::asString() const {
  if (!isString()) typeFault("character", *this);
  return std::get<std::string>(v_);
}
std::string& Value::asStringMut() {
  if (!isString()) typeFault("character", *this);
  return std::get<std::string>(v_);
}
Date Value::asDate() const {
  if (!isDate()) typeFault("date", *this);
  return std::get<Date>(v_);
}
const ArrayPtr& Value::asArray() const {
  if (!isArray()) typeFault("array", *this);
  return std::get<ArrayPtr>(v_);
}
const BlockPtr& Value::asBlock() const {
  if (!isBlock()) typeFault("block", *this);
  return std::get<BlockPtr>(v_);
}
const ObjectPtr& Value::asObject() const {
  if (!isObject()) typeFault("object", *this);
  return std::get<ObjectPtr>(v_);
}

Value& Array::at(int64_t index1) {
  if (index1 < 1 || static_cast<size_t>(index1) > items.size())
    boundFault("array access", "Bound error: array access", {Value(index1)});
  return items[static_cast<size_t>(index1 - 1)];
}
const Value& Array::at(int64_t index1) const { return const_cast<Array*>(this)->at(index1); }

const Value& Args::operator[](size_t index1) const {
  static const Value nil;
  if (index1 < 1 || index1 > v_.size()) return nil;
  return v_[index1 - 1];
}
Value& Args::ref(size_t index1) {
  if (index1 < 1 || index1 > v_.size()) argumentFault("parameter reference", "Argument error", {});
  return v_[index1 - 1];
}

namespace {
class FunctionBlock : public CodeBlock {
 public:
  FunctionBlock(std::function<Value(Args)> fn, std::string src) : fn_(std::move(fn)) { source_ = std::move(src); }
  Value call(Args args) override { return fn_(args); }

 private:
  std::function<Value(Args)> fn_;
};
}  // namespace

BlockPtr CodeBlock::fromFunction(std::function<Value(Args)> fn, std::string source) {
  return std::make_shared<FunctionBlock>(std::move(fn), std::move(source));
}

Value Object::getMember(std::string_view name) {
  noMemberFault(std::string(name), "No exported method: " + std::string(name));
}
void Object::setMember(std::string_view name, const Value&) {
  noMemberFault(std::string(name), "No exported variable: " + std::string(name));
}
Value Object::callMethod(std::string_view name, Args) {
  noMemberFault(std::string(name), "No exported method: " + std::string(name));
}

Value evalBlock(const Value& block, std::span<Value> args) {
  if (!block.isBlock()) argumentFault("EVAL", "Argument error", {block});
  return block.asBlock()->call(Args(args));
}

namespace {
std::string_view withoutTrailingBlanks(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

[[noreturn]] void compareFault(const Value& a, const Value& b, const char* op) {
  argumentFault(op, std::string("Argument error: ") + op, {a, b});
}
}  // namespace

bool valuesEqual(const Value& a, const Value& b, bool exactOp) {
  if (a.type() != b.type()) {
    if (a.isNil() || b.isNil()) return false;
    compareFault(a, b, exactOp ? "==" : "=");
  }
  switch (a.type()) {
    case Type::Nil: return true;
    case Type::Logical: return a.asLogical() == b.asLogical();
    case Type::Numeric: return a.asNumber() == b.asNumber();
    case Type::Date: return a.asDate() == b.asDate();
    case Type::Character: {
      const std::string& l = a.asString();
      const std::string& r = b.asString();
      if (exactOp) return l == r;
      // SET EXACT ON: equal after trailing blanks are ignored.
      if (currentTask().settings.exact) return withoutTrailingBlanks(l) == withoutTrailingBlanks(r);
      if (r.size() > l.size()) return false;
      return l.compare(0, r.size(), r) == 0;
    }
    case Type::Array: return a.asArray() == b.asArray();
    case Type::Block: return a.asBlock() == b.asBlock();
    case Type::Object: return a.asObject() == b.asObject();
  }
  return false;
}

namespace {
std::atomic<const uint8_t*> activeWeights{nullptr};

// The place of one character in the order: its code page 852 byte, or that byte's collation
// weight; characters the page lacks come after every byte, by code point.
inline uint32_t charRank(std::string_view s, size_t& pos, const uint8_t* weights) {
  char32_t cp = utf8Decode(s, pos);
  int b = codePageByte(static_cast<uint32_t>(cp), CodePage::Cp852);
  if (b < 0) return 256 + static_cast<uint32_t>(cp);
  return weights ? weights[b] : static_cast<uint32_t>(b);
}

// Orders two texts. With `prefixOnly`, a left text that runs on past the end of the right one
// compares equal (SET EXACT off).
int orderTexts(std::string_view l, std::string_view r, bool prefixOnly) {
  const uint8_t* weights = activeWeights.load(std::memory_order_relaxed);
  size_t i = 0, j = 0;
  for (;;) {
    // Equal bytes are equal characters: skip the common run at once.
    size_t n = std::min(l.size() - i, r.size() - j);
    size_t k = 0;
    while (k < n && l[i + k] == r[j + k]) ++k;
    i += k;
    j += k;
    if (j == r.size()) return i == l.size() || prefixOnly ? 0 : 1;
    if (i == l.size()) return -1;
    auto x = static_cast<unsigned char>(l[i]);
    auto y = static_cast<unsigned char>(r[j]);
    // Plain ASCII on either side: byte order is code page order (every other character
    // has a code of 128 or more).
    if (!weights && (x < 0x80 || y < 0x80)) return x < y ? -1 : 1;
    // Back to the start of the character the difference falls in (the bytes before it are the
    // same on both sides).
    while (k > 0 && (utf8IsContinuation(x) || utf8IsContinuation(y))) {
      --i;
      --j;
      --k;
      x = static_cast<unsigned char>(l[i]);
      y = static_cast<unsigned char>(r[j]);
    }
    uint32_t a = charRank(l, i, weights);
    uint32_t b = charRank(r, j, weights);
    if (a != b) return a < b ? -1 : 1;
  }
}
}  // namespace

void setTextCollation(const uint8_t* weights) { activeWeights.store(weights, std::memory_order_relaxed); }
const uint8_t* textCollation() { return activeWeights.load(std::memory_order_relaxed); }

int compareTexts(std::string_view l, std::string_view r) { return orderTexts(l, r, false); }

int compareValues(const Value& a, const Value& b) {
  if (a.type() != b.type()) compareFault(a, b, "<");
  switch (a.type()) {
    case Type::Logical: return static_cast<int>(a.asLogical()) - static_cast<int>(b.asLogical());
    case Type::Numeric: {
      double x = a.asNumber(), y = b.asNumber();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Type::Date: {
      auto x = a.asDate().julian(), y = b.asDate().julian();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Type::Character: {
      std::string_view l = a.asString();
      std::string_view r = b.asString();
      // As "=" does under SET EXACT ON: trailing blanks do not count.
      if (currentTask().settings.exact) return orderTexts(withoutTrailingBlanks(l), withoutTrailingBlanks(r), false);
      return orderTexts(l, r, true);
    }
    default: compareFault(a, b, "<");
  }
}

std::string debugString(const Value& v) {
  switch (v.type()) {
    case Type::Nil: return "NIL";
    case Type::Logical: return v.asLogical() ? ".T." : ".F.";
    case Type::Numeric: {
      return fixedText(v.asNumber(), v.decimals());
    }
    case Type::Character: return "\"" + v.asString() + "\"";
    case Type::Date: {
      Date d = v.asDate();
      if (d.empty()) return "  .  .  ";
      std::string s = d.dtos();
      return s.substr(0, 4) + "." + s.substr(4, 2) + "." + s.substr(6, 2);
    }
    case Type::Array: {
      std::string s = "{";
      const auto& items = v.asArray()->items;
      for (size_t i = 0; i < items.size(); ++i) {
        if (i) s += ", ";
        s += debugString(items[i]);
      }
      return s + "}";
    }
    case Type::Block: return v.asBlock()->source().empty() ? "{||...}" : v.asBlock()->source();
    case Type::Object: return "<" + v.asObject()->className() + ">";
  }
  return "?";
}

}  // namespace vab::rt
