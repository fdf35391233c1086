#include "platform/rt/arrays.h"

#include <algorithm>
#include <unordered_map>

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"

namespace vab::rt {

namespace {
constexpr int64_t kMaxElements = int64_t{1} << 26;

// The 0-based range [b, e) of `count` elements from the 1-based `start`, cut to the array.
void range(size_t size, int64_t start, int64_t count, size_t& b, size_t& e) {
  if (start < 1) start = 1;
  b = static_cast<size_t>(start - 1);
  if (b > size) b = size;
  size_t avail = size - b;
  e = b + ((count < 0 || static_cast<uint64_t>(count) > avail) ? avail : static_cast<size_t>(count));
}

Value makeDims(const std::vector<int64_t>& dims, size_t level) {
  int64_t n = std::max<int64_t>(dims[level], 0);
  std::vector<Value> items(static_cast<size_t>(n));
  if (level + 1 < dims.size())
    for (auto& it : items) it = makeDims(dims, level + 1);
  return Value::array(std::move(items));
}

int typeRank(Type t) {
  switch (t) {
    case Type::Nil: return 0;
    case Type::Logical: return 1;
    case Type::Numeric: return 2;
    case Type::Date: return 3;
    case Type::Character: return 4;
    default: return 5;
  }
}

// The default order of ASORT: by type, then by value; texts in text order on their whole length.
bool defaultLess(const Value& x, const Value& y) {
  int rx = typeRank(x.type()), ry = typeRank(y.type());
  if (rx != ry) return rx < ry;
  switch (x.type()) {
    case Type::Logical: return !x.asLogical() && y.asLogical();
    case Type::Numeric: return x.asNumber() < y.asNumber();
    case Type::Date: return x.asDate() < y.asDate();
    case Type::Character: return compareTexts(x.asString(), y.asString()) < 0;
    default: return false;
  }
}

Value callBlock2(const Value& block, const Value& x, const Value& y) {
  Value argv[2] = {x, y};
  return evalBlock(block, argv);
}

ArrayPtr cloneRec(const Array& a, std::unordered_map<const Array*, ArrayPtr>& done) {
  auto copy = std::make_shared<Array>();
  done[&a] = copy;
  copy->items.reserve(a.items.size());
  for (const Value& v : a.items) {
    if (v.isArray()) {
      const ArrayPtr& inner = v.asArray();
      auto it = done.find(inner.get());
      copy->items.emplace_back(it != done.end() ? it->second : cloneRec(*inner, done));
    } else {
      copy->items.push_back(v);
    }
  }
  return copy;
}
}  // namespace

Value arrayNew(const std::vector<int64_t>& dims) {
  if (dims.empty()) return Value::array();
  // The limit holds for all the arrays made together: ARRAY(1000,1000,1000) is a billion.
  int64_t total = 0, level = 1;
  for (int64_t d : dims) {
    d = std::max<int64_t>(d, 0);
    if (d <= kMaxElements) {
      level *= d;  // both at most 2^26
      total += level;
    }
    if (d > kMaxElements || level > kMaxElements || total > kMaxElements) {
      std::vector<Value> args(dims.begin(), dims.end());
      throwError(makeError(EG_LIMIT, "ARRAY", "Array too large", std::move(args)));
    }
    if (level == 0) break;
  }
  chargeEvalBudget(static_cast<size_t>(total) * sizeof(Value));
  return makeDims(dims, 0);
}

const Value& aadd(Array& a, Value v) {
  a.items.push_back(std::move(v));
  return a.items.back();
}

void asize(Array& a, int64_t n) {
  if (n > kMaxElements) throwError(makeError(EG_LIMIT, "ASIZE", "Array too large", {Value(n)}));
  a.items.resize(n < 0 ? 0 : static_cast<size_t>(n));
}

size_t ascan(const Array& a, const Value& what, int64_t start, int64_t count) {
  size_t b, e;
  range(a.size(), start, count, b, e);
  if (what.isBlock()) {
    for (size_t i = b; i < e && i < a.size(); ++i) {
      Value argv[2] = {a.items[i], Value(i + 1)};
      if (evalBlock(what, argv).logicalOr(false)) return i + 1;
    }
    return 0;
  }
  for (size_t i = b; i < e; ++i) {
    const Value& el = a.items[i];
    if (el.type() != what.type()) continue;
    if (valuesEqual(el, what, false)) return i + 1;
  }
  return 0;
}

void asort(Array& a, int64_t start, int64_t count, const Value& block) {
  size_t b, e;
  range(a.size(), start, count, b, e);
  if (e - b < 2) return;
  std::vector<Value> work(a.items.begin() + static_cast<std::ptrdiff_t>(b),
                          a.items.begin() + static_cast<std::ptrdiff_t>(e));
  std::vector<Value> buf(work.size());
  bool useBlock = block.isBlock();
  auto less = [&](const Value& x, const Value& y) {
    return useBlock ? callBlock2(block, x, y).logicalOr(false) : defaultLess(x, y);
  };
  // Bottom-up merge sort: every index stays in range whatever the comparison answers.
  size_t n = work.size();
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buf[k++] = less(work[j], work[i]) ? work[j++] : work[i++];
      while (i < mid) buf[k++] = work[i++];
      while (j < hi) buf[k++] = work[j++];
    }
    work.swap(buf);
  }
  // The block may have resized the array meanwhile; write back what still fits.
  for (size_t i = 0; i < work.size() && b + i < a.items.size(); ++i) a.items[b + i] = std::move(work[i]);
}

void adel(Array& a, int64_t pos) {
  if (pos < 1 || static_cast<size_t>(pos) > a.size()) return;
  auto it = a.items.begin() + (pos - 1);
  std::move(it + 1, a.items.end(), it);
  a.items.back() = Value();
}

void ains(Array& a, int64_t pos) {
  if (pos < 1 || static_cast<size_t>(pos) > a.size()) return;
  auto it = a.items.begin() + (pos - 1);
  std::move_backward(it, a.items.end() - 1, a.items.end());
  *it = Value();
}

ArrayPtr aclone(const Array& a) {
  std::unordered_map<const Array*, ArrayPtr> done;
  return cloneRec(a, done);
}

void aeval(Array& a, const Value& block, int64_t start, int64_t count) {
  size_t b, e;
  range(a.size(), start, count, b, e);
  // The block may change the array; re-check the bound on every step.
  for (size_t i = b; i < e && i < a.size(); ++i) {
    Value argv[2] = {a.items[i], Value(i + 1)};
    evalBlock(block, argv);
  }
}

Value atail(const Array& a) { return a.items.empty() ? Value() : a.items.back(); }

void afill(Array& a, const Value& v, int64_t start, int64_t count) {
  size_t b, e;
  range(a.size(), start, count, b, e);
  for (size_t i = b; i < e; ++i) a.items[i] = v;
}

void acopy(const Array& src, Array& dst, int64_t start, int64_t count, int64_t target) {
  size_t b, e;
  range(src.size(), start, count, b, e);
  if (target < 1) target = 1;
  size_t t = static_cast<size_t>(target - 1);
  // Copy through a temporary: src and dst may be the same array.
  std::vector<Value> part(src.items.begin() + static_cast<std::ptrdiff_t>(b),
                          src.items.begin() + static_cast<std::ptrdiff_t>(e));
  for (size_t i = 0; i < part.size() && t + i < dst.size(); ++i) dst.items[t + i] = part[i];
}

namespace {
int64_t countArg(Args a, size_t i, const char* fn) { return intArgOr(a, i, -1, fn); }

Value arrayFn(Args a) {
  std::vector<int64_t> dims;
  for (size_t i = 1; i <= a.count(); ++i) dims.push_back(intArg(a, i, "ARRAY"));
  return arrayNew(dims);
}
}  // namespace

VAB_REGISTER(rt_arrays) {
  registerFunction("ARRAY", arrayFn, 1, -1, true);
  registerFunction(
      "AADD", [](Args a) { return aadd(*arrayArg(a, 1, "AADD"), a[2]); }, 2, 2, false);
  registerFunction(
      "ASIZE",
      [](Args a) {
        asize(*arrayArg(a, 1, "ASIZE"), intArg(a, 2, "ASIZE"));
        return a[1];
      },
      2, 2, false);
  registerFunction(
      "ASCAN",
      [](Args a) {
        return Value(ascan(*arrayArg(a, 1, "ASCAN"), a[2], intArgOr(a, 3, 1, "ASCAN"), countArg(a, 4, "ASCAN")));
      },
      2, 4, false);
  registerFunction(
      "ASORT",
      [](Args a) {
        if (!a[4].isNil() && !a[4].isBlock()) badArgs("ASORT", a);
        asort(*arrayArg(a, 1, "ASORT"), intArgOr(a, 2, 1, "ASORT"), countArg(a, 3, "ASORT"), a[4]);
        return a[1];
      },
      1, 4, false);
  registerFunction(
      "ADEL",
      [](Args a) {
        adel(*arrayArg(a, 1, "ADEL"), intArg(a, 2, "ADEL"));
        return a[1];
      },
      2, 2, false);
  registerFunction(
      "AINS",
      [](Args a) {
        ains(*arrayArg(a, 1, "AINS"), intArg(a, 2, "AINS"));
        return a[1];
      },
      2, 2, false);
  registerFunction(
      "ACLONE",
      [](Args a) { return a[1].isArray() ? Value(aclone(*a[1].asArray())) : Value(); }, 1, 1, true);
  registerFunction(
      "AEVAL",
      [](Args a) {
        if (!a[2].isBlock()) badArgs("AEVAL", a);
        aeval(*arrayArg(a, 1, "AEVAL"), a[2], intArgOr(a, 3, 1, "AEVAL"), countArg(a, 4, "AEVAL"));
        return a[1];
      },
      2, 4, false);
  registerFunction("ATAIL", [](Args a) { return atail(*arrayArg(a, 1, "ATAIL")); }, 1, 1, true);
  registerFunction(
      "AFILL",
      [](Args a) {
        afill(*arrayArg(a, 1, "AFILL"), a[2], intArgOr(a, 3, 1, "AFILL"), countArg(a, 4, "AFILL"));
        return a[1];
      },
      2, 4, false);
  registerFunction(
      "ACOPY",
      [](Args a) {
        acopy(*arrayArg(a, 1, "ACOPY"), *arrayArg(a, 2, "ACOPY"), intArgOr(a, 3, 1, "ACOPY"),
              countArg(a, 4, "ACOPY"), intArgOr(a, 5, 1, "ACOPY"));
        return a[2];
      },
      2, 5, false);
}

}  // namespace vab::rt
