// Inside the macro compiler: the nodes of a compiled text and the state of one evaluation.
// Only macro_*.cpp include this.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "platform/rt/fieldhook.h"
#include "platform/rt/macro_mode.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/value.h"

namespace vab::rt::macro {

// Parameters of one running code block; inner blocks keep their outer block's frame alive.
struct Env : std::enable_shared_from_this<Env> {
  Env(size_t n, std::shared_ptr<Env> up) : vars(n), parent(std::move(up)) {}
  std::vector<Value> vars;
  std::shared_ptr<Env> parent;
};

// One evaluation: what every node needs, looked up once.
struct Ctx {
  Task* task;
  FieldHook* hook;
  Env* env;
  const Macro* macro;  // owner of the tree, kept alive by blocks made from it
};

// A non-owning callable reference (read-modify-write of assignable nodes).
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
 public:
  template <class F>
  FnRef(F&& f) : obj_(const_cast<void*>(static_cast<const void*>(&f))),
                 call_([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...); }) {}
  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};

// A value resolved once and kept while a generation number stays the same. Several threads
// evaluate one tree, so the pair is guarded by a sequence counter: a reader that races a writer
// simply misses and resolves again.
class GenCache {
 public:
  bool get(uint64_t gen, uint64_t& data) const {
    uint64_t s1 = seq_.load(std::memory_order_acquire);
    if (s1 & 1) return false;
    uint64_t g = gen_.load(std::memory_order_relaxed);
    uint64_t d = data_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (seq_.load(std::memory_order_relaxed) != s1 || g != gen) return false;
    data = d;
    return true;
  }
  // Whatever pair is held (the initial one is ~0 and 0).
  bool load(uint64_t& gen, uint64_t& data) const {
    uint64_t s1 = seq_.load(std::memory_order_acquire);
    if (s1 & 1) return false;
    uint64_t g = gen_.load(std::memory_order_relaxed);
    uint64_t d = data_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (seq_.load(std::memory_order_relaxed) != s1) return false;
    gen = g;
    data = d;
    return true;
  }
  void put(uint64_t gen, uint64_t data) const {
    uint64_t s = seq_.load(std::memory_order_relaxed);
    if ((s & 1) || !seq_.compare_exchange_strong(s, s + 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
    gen_.store(gen, std::memory_order_relaxed);
    data_.store(data, std::memory_order_relaxed);
    seq_.store(s + 2, std::memory_order_release);
  }

 private:
  mutable std::atomic<uint64_t> seq_{0};
  mutable std::atomic<uint64_t> gen_{~uint64_t(0)};
  mutable std::atomic<uint64_t> data_{0};
};

struct Node {
  virtual ~Node() = default;
  virtual Value eval(Ctx& c) const = 0;
  // The value without a copy when it sits in storage that stays put until the caller's next
  // evaluation step (literals, variables); otherwise evaluates into tmp and returns it.
  virtual const Value& ref(Ctx& c, Value& tmp) const {
    tmp = eval(c);
    return tmp;
  }
  // Whether ref() can answer without a copy (a literal, a variable).
  virtual bool hasRef() const { return false; }
  virtual bool assignable() const { return false; }
  // May be passed by reference (@name).
  virtual bool isVariable() const { return false; }
  virtual void assign(Ctx& c, const Value& v) const;
  // Reads, changes and writes back, evaluating the target's parts once; returns the new value
  // and leaves the old one in *old when asked.
  virtual Value update(Ctx& c, FnRef<Value(const Value&)> change, Value* old) const;
};
using NodePtr = std::unique_ptr<Node>;

// Raises the errors the evaluator shares.
[[noreturn]] void opError(const char* op, const Value& a, const Value& b);
[[noreturn]] void opError1(const char* op, const Value& a);
[[noreturn]] void noVariable(const std::string& name);
[[noreturn]] void noAlias(const std::string& alias);

struct Literal : Node {
  explicit Literal(Value v) : value(std::move(v)) {}
  Value eval(Ctx&) const override { return value; }
  const Value& ref(Ctx&, Value&) const override { return value; }
  Value value;
  bool hasRef() const override { return true; }
};

struct ArrayLit : Node {
  Value eval(Ctx& c) const override;
  std::vector<NodePtr> items;  // nullptr: an empty element (NIL)
};

struct BlockLit : Node {
  Value eval(Ctx& c) const override;
  size_t nparams = 0;
  std::vector<NodePtr> body;
  std::string source;
};

// A name without alias: a field of the current work area, else a PRIVATE, else a PUBLIC.
struct Ident : Node {
  explicit Ident(std::string n) : name(std::move(n)) {}
  Value eval(Ctx& c) const override;
  const Value& ref(Ctx& c, Value& tmp) const override;
  bool assignable() const override { return true; }
  bool isVariable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  bool field(Ctx& c, FieldSlot& slot) const;
  std::string name;  // upper case
  GenCache cache;      // the field, by the hook's generation
  GenCache publicSlot;  // the PUBLIC, by the PUBLIC table's generation
  bool hasRef() const override { return true; }
};

// M->name, MEMVAR->name.
struct Memvar : Node {
  explicit Memvar(std::string n) : name(std::move(n)) {}
  Value eval(Ctx& c) const override;
  const Value& ref(Ctx& c, Value& tmp) const override;
  bool assignable() const override { return true; }
  bool isVariable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  std::string name;
  GenCache publicSlot;
  bool hasRef() const override { return true; }
};

// ALIAS->name, FIELD->name (empty alias), (expr)->name.
struct FieldRef : Node {
  Value eval(Ctx& c) const override;
  bool assignable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  FieldSlot resolve(Ctx& c) const;
  std::string alias;   // upper case; a number in digits; empty: current area
  NodePtr aliasExpr;   // (expr)->name
  std::string name;
  GenCache cache;
};

// alias->(expr), (expr)->(expr), n->(expr).
struct AliasEval : Node {
  Value eval(Ctx& c) const override;
  std::string alias;
  NodePtr aliasExpr;
  NodePtr expr;
};

// A parameter of an enclosing code block.
struct Local : Node {
  Local(int d, size_t i) : depth(d), index(i) {}
  Value& slot(Ctx& c) const;
  Value eval(Ctx& c) const override { return slot(c); }
  const Value& ref(Ctx& c, Value&) const override { return slot(c); }
  bool assignable() const override { return true; }
  bool isVariable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override { slot(c) = v; }
  int depth;
  size_t index;
  bool hasRef() const override { return true; }
};

struct Call : Node {
  Value eval(Ctx& c) const override;
  const FunctionInfo* function(Ctx& c) const;
  std::string name;  // upper case
  std::vector<NodePtr> args;  // nullptr: an empty argument (NIL)
  std::vector<bool> byRef;    // empty unless anyByRef
  bool anyByRef = false;
  bool restricted = false;
  bool letter = false;  // compiled in a letter template: letter functions allowed too
  GenCache cache;
};

struct Iif : Node {
  Value eval(Ctx& c) const override;
  NodePtr cond, yes, no;
};

enum class Op : uint8_t { Add, Sub, Mul, Div, Mod, Pow, Eq, ExactEq, Ne, Lt, Le, Gt, Ge, In };
// The arithmetic and comparison of two values as the language does it.
Value binary(Op op, const char* opText, Value&& a, const Value& b, Ctx& c);

// A run of operators of one level, left to right: a + b - c is one node, so long texts
// ("Str(A)+Str(B)+...") make flat trees.
struct Binary : Node {
  struct Step {
    Op op;
    const char* opText;
    NodePtr rhs;
    bool rhsRef;  // rhs->hasRef()
  };
  Value eval(Ctx& c) const override;
  NodePtr first;
  std::vector<Step> steps;
};

struct Logic : Node {  // a run of .AND. or of .OR., short-circuit
  Value eval(Ctx& c) const override;
  bool isAnd;
  std::vector<NodePtr> operands;
};

struct Unary : Node {
  enum Kind : uint8_t { Neg, Plus, Not } kind;
  Value eval(Ctx& c) const override;
  NodePtr operand;
};

struct List : Node {  // (e1, e2, ...): the last
  Value eval(Ctx& c) const override;
  std::vector<NodePtr> items;
};

struct Index : Node {  // a[i]
  Value eval(Ctx& c) const override;
  bool assignable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  Value update(Ctx& c, FnRef<Value(const Value&)> change, Value* old) const override;
  Value& element(Ctx& c, ArrayPtr& hold) const;
  NodePtr base, index;
};

struct Member : Node {  // o:name
  Value eval(Ctx& c) const override;
  bool assignable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  Value update(Ctx& c, FnRef<Value(const Value&)> change, Value* old) const override;
  NodePtr object;
  std::string name;
};

struct Method : Node {  // o:name(args)
  Value eval(Ctx& c) const override;
  NodePtr object;
  std::string name;
  std::vector<NodePtr> args;
  std::vector<bool> byRef;
  bool anyByRef = false;
};

struct Assign : Node {  // t := v, t += v ...
  Value eval(Ctx& c) const override;
  NodePtr target, value;
  bool compound = false;
  Op op = Op::Add;
  const char* opText = ":=";
};

struct IncDec : Node {  // ++t, t++, --t, t--
  Value eval(Ctx& c) const override;
  NodePtr target;
  bool increment = true;
  bool prefix = true;
};

// &name, &(expr): the text held by the operand, compiled (cached) and evaluated or assigned.
struct MacroSub : Node {
  Value eval(Ctx& c) const override;
  bool assignable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  MacroPtr compiled(Ctx& c) const;
  NodePtr text;
};

// Turns the task's budget on for a restricted evaluation; one inside another shares the outer
// one's, and the outermost turns it off again.
struct BudgetScope {
  Task& t;
  bool outer;
  explicit BudgetScope(Task& task) : t(task), outer(!task.budget.on) {
    if (!outer) return;
    t.budget.on = true;
    t.budget.bytes = kRestrictedBytes;
    t.budget.steps = kRestrictedSteps;
  }
  ~BudgetScope() {
    if (outer) t.budget.on = false;
  }
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;
};
[[noreturn]] void stepsExceeded();
// A C++ fault (no memory, a length past what a string can hold, a bad argument of the library)
// raised inside a restricted evaluation, turned into the runtime error: the text is foreign, and
// nothing it does may end the program by another way than the error handler.
[[noreturn]] void foreignFault(bool memory, const char* what);
// Runs `body` of a restricted evaluation so that only the runtime error (and BREAK, and the
// unwinding of a task) leaves it.
template <class F>
Value restrictedRun(F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    foreignFault(true, "");
  } catch (const std::length_error&) {
    foreignFault(true, "");
  } catch (const std::logic_error& e) {
    foreignFault(false, e.what());
  } catch (const std::runtime_error& e) {
    foreignFault(false, e.what());
  } catch (const std::bad_optional_access& e) {
    foreignFault(false, e.what());
  } catch (const std::bad_variant_access& e) {
    foreignFault(false, e.what());
  } catch (const std::bad_function_call& e) {
    foreignFault(false, e.what());
  } catch (const std::bad_cast& e) {
    foreignFault(false, e.what());
  }
}
// One step of a budgeted evaluation.
inline void budgetStep(Task& t) {
  if (t.budget.on && t.budget.steps-- == 0) stepsExceeded();
}
// The bytes a value holds, as charged to the budget.
inline size_t budgetBytesOf(const Value& v) {
  if (v.isString()) return v.asString().size();
  if (v.isArray()) return v.asArray()->size() * sizeof(Value);
  return 0;
}

// How deep one text may nest (see Parser::Nest), and how deep the texts that "&" runs inside one
// another may nest together: each level of evaluation takes stack, and a fiber's stack is 2 MiB.
constexpr int kMaxMacroNesting = 200;
constexpr int kMaxMacroChainNesting = 2 * kMaxMacroNesting;

// Compiles text into a tree; throws SyntaxError. *depth receives the tree's nesting (at most
// kMaxMacroNesting).
struct SyntaxError {
  std::string detail;
};
NodePtr parse(std::string_view text, MacroMode mode, int* depth = nullptr);

}  // namespace vab::rt::macro
