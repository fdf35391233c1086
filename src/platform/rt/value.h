// Values of the runtime: NIL, logical, numeric, character, date, array, code block, object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vab::rt {

class Value;
class Array;
class CodeBlock;
class Object;
using ArrayPtr = std::shared_ptr<Array>;
using BlockPtr = std::shared_ptr<CodeBlock>;
using ObjectPtr = std::shared_ptr<Object>;

// A calendar date held as a Julian day number; 0 is the empty date. Only the years 1 to 9999
// exist: a day number outside them (from a damaged file, or arithmetic that leaves the range)
// gives the empty date, so every date has a four-digit year and a weekday.
class Date {
 public:
  static constexpr int32_t kFirstDay = 1721426;  // 0001-01-01
  static constexpr int32_t kLastDay = 5373484;   // 9999-12-31

  constexpr Date() = default;
  static constexpr Date fromJulian(int64_t jd) {
    Date d;
    if (jd >= kFirstDay && jd <= kLastDay) d.jd_ = static_cast<int32_t>(jd);
    return d;
  }
  // An invalid year/month/day gives the empty date.
  static Date fromYmd(int year, int month, int day);
  static bool validYmd(int year, int month, int day);

  bool empty() const { return jd_ == 0; }
  int32_t julian() const { return jd_; }
  int year() const;
  int month() const;
  int day() const;
  // 1 = Sunday ... 7 = Saturday; 0 for the empty date.
  int dow() const;
  // "YYYYMMDD", or eight spaces for the empty date.
  std::string dtos() const;
  // Parses "YYYYMMDD"; anything else gives the empty date.
  static Date stod(std::string_view s);

  // The empty date stays empty; a result outside the years 1 to 9999 is the empty date.
  Date operator+(int64_t days) const {
    if (empty() || days > kLastDay || days < -kLastDay) return Date();
    return fromJulian(jd_ + days);
  }
  Date operator-(int64_t days) const { return days < -kLastDay ? Date() : *this + (-days); }
  auto operator<=>(const Date&) const = default;

 private:
  int32_t jd_ = 0;
};

// A number with the count of decimals it was made with (for display).
struct Number {
  double value = 0;
  int decimals = 0;
  // The display width (point and decimals included) that STR() without a width gives: a numeric
  // field's length, or the width the language gives a function's result (VAL of a text is as
  // wide as the text, YEAR() is 5 wide); 0 for a computed number, which takes the default.
  int width = 0;
};

// A number truncated toward zero and held to [lo, hi]; NaN gives 0. (Casting a double that does not
// fit the integer type is undefined, and numbers from texts and files can be anything.)
int64_t truncClamp(double d, int64_t lo = INT64_MIN, int64_t hi = INT64_MAX);

enum class Type : uint8_t { Nil, Logical, Numeric, Character, Date, Array, Block, Object };

// The one-letter type code of VALTYPE(): "U", "L", "N", "C", "D", "A", "B", "O".
char typeLetter(Type t);
const char* typeName(Type t);

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int n) : v_(Number{static_cast<double>(n), 0}) {}
  Value(long n) : v_(Number{static_cast<double>(n), 0}) {}
  Value(long long n) : v_(Number{static_cast<double>(n), 0}) {}
  Value(unsigned n) : v_(Number{static_cast<double>(n), 0}) {}
  Value(unsigned long n) : v_(Number{static_cast<double>(n), 0}) {}
  Value(double d, int decimals) : v_(Number{d, decimals}) {}
  Value(Number n) : v_(n) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Date d) : v_(d) {}
  Value(ArrayPtr a) : v_(std::move(a)) {}
  Value(BlockPtr b) : v_(std::move(b)) {}
  Value(ObjectPtr o) : v_(std::move(o)) {}

  // A number made by arithmetic: decimals from SET DECIMALS when it has a fraction.
  static Value number(double d);
  static Value number(double d, int decimals) { return Value(d, decimals); }
  static Value array(std::vector<Value> items = {});

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNil() const { return type() == Type::Nil; }
  bool isLogical() const { return type() == Type::Logical; }
  bool isNumeric() const { return type() == Type::Numeric; }
  bool isString() const { return type() == Type::Character; }
  bool isDate() const { return type() == Type::Date; }
  bool isArray() const { return type() == Type::Array; }
  bool isBlock() const { return type() == Type::Block; }
  bool isObject() const { return type() == Type::Object; }

  // Typed access; a wrong type raises a runtime error (argument error).
  bool asLogical() const;
  double asNumber() const;
  int64_t asInt() const;  // truncated toward zero
  int decimals() const;   // of a numeric, else 0
  const Number& asNumeric() const;
  const std::string& asString() const;
  std::string& asStringMut();
  Date asDate() const;
  const ArrayPtr& asArray() const;
  const BlockPtr& asBlock() const;
  const ObjectPtr& asObject() const;

  // Lenient access with a fallback for other types (for optional parameters).
  bool logicalOr(bool def) const { return isLogical() ? std::get<bool>(v_) : def; }
  double numberOr(double def) const { return isNumeric() ? std::get<Number>(v_).value : def; }
  std::string stringOr(std::string def) const { return isString() ? std::get<std::string>(v_) : def; }

  // Raw variant access for the hot paths of the evaluator.
  const std::variant<std::monostate, bool, Number, std::string, Date, ArrayPtr, BlockPtr, ObjectPtr>& raw() const {
    return v_;
  }

 private:
  std::variant<std::monostate, bool, Number, std::string, Date, ArrayPtr, BlockPtr, ObjectPtr> v_;
};

// Arrays have reference semantics: copying the Value shares the array.
class Array {
 public:
  Array() = default;
  explicit Array(std::vector<Value> items) : items(std::move(items)) {}
  // 1-based access; out of range raises a runtime error (bound error).
  Value& at(int64_t index1);
  const Value& at(int64_t index1) const;
  size_t size() const { return items.size(); }
  std::vector<Value> items;
};

// Arguments of a call. Missing arguments read as NIL. Arguments passed by reference are
// updated through ref(): the caller sees what the callee stored there.
class Args {
 public:
  Args() = default;
  explicit Args(std::span<Value> values) : v_(values) {}
  size_t count() const { return v_.size(); }
  // 1-based; NIL when missing.
  const Value& operator[](size_t index1) const;
  // 1-based writable slot; raises an argument error when missing.
  Value& ref(size_t index1);
  std::span<Value> span() const { return v_; }

 private:
  std::span<Value> v_;
};

// A code block: callable with arguments, remembers the text it was compiled from.
class CodeBlock {
 public:
  virtual ~CodeBlock() = default;
  virtual Value call(Args args) = 0;
  // The source text, e.g. "{|a| a+1}"; empty for blocks made in C++.
  virtual const std::string& source() const { return source_; }

  Value operator()() { return call(Args{}); }
  template <class... A>
  Value operator()(A&&... a) {
    Value argv[] = {Value(std::forward<A>(a))...};
    return call(Args(std::span<Value>(argv)));
  }

  // A block around a C++ function.
  static BlockPtr fromFunction(std::function<Value(Args)> fn, std::string source = {});

 protected:
  std::string source_;
};

// A runtime object (thread objects, windows, sessions...). Members are reached by name
// from compiled texts; the default answers raise a "no exported method" error.
class Object {
 public:
  virtual ~Object() = default;
  virtual std::string className() const = 0;
  virtual Value getMember(std::string_view name);
  virtual void setMember(std::string_view name, const Value& v);
  virtual Value callMethod(std::string_view name, Args args);
};

// Evaluates a block value with arguments; a non-block raises a runtime error.
Value evalBlock(const Value& block, std::span<Value> args = {});

// Equality and ordering as the language compares values.
//  exactOp = true is "==": texts must be equal after nothing is trimmed.
//  exactOp = false is "=": with SET EXACT off, a text equals another text when it begins with it
//  (the right operand's length decides; an empty right operand matches).
// Comparing different types raises a runtime error (argument error), except NIL which only
// equals NIL.
bool valuesEqual(const Value& a, const Value& b, bool exactOp);
// <0, 0, >0; texts compare character by character in code page 852 order, or by the active
// collation's weights (with SET EXACT off, only the right operand's length of the left one is
// compared).
int compareValues(const Value& a, const Value& b);
// Two whole texts in that order.
int compareTexts(std::string_view l, std::string_view r);
// The collation that orders texts: 256 weights, one per code page 852 byte (kept alive by the
// caller for the run), or nullptr for the code page's own byte order. Process-wide.
void setTextCollation(const uint8_t* weights);
const uint8_t* textCollation();

// A debug rendering ("{1, "a"}", ".T.", "NIL"), for messages and logs.
std::string debugString(const Value& v);

}  // namespace vab::rt
