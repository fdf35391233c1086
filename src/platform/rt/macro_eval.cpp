// Evaluation of compiled texts.
#include <cmath>
#include <optional>

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/macro_tree.h"
#include "platform/rt/memvar.h"

namespace vab::rt::macro {

void opError(const char* op, const Value& a, const Value& b) {
  throwError(makeError(EG_ARG, op, std::string("Argument error: ") + op, {a, b}));
}
void opError1(const char* op, const Value& a) {
  throwError(makeError(EG_ARG, op, std::string("Argument error: ") + op, {a}));
}
void noVariable(const std::string& name) {
  throwError(makeError(EG_NOVAR, name, "Variable does not exist: " + name));
}
void noAlias(const std::string& alias) {
  throwError(makeError(EG_NOALIAS, alias, "Alias does not exist: " + alias));
}
void stepsExceeded() {
  currentTask().budget.steps = 0;
  throwError(makeError(EG_LIMIT, "&", "Text exceeds its step budget"));
}

void foreignFault(bool memory, const char* what) {
  if (memory) throwError(makeError(EG_LIMIT, "&", "Text exceeds its memory budget", {}));
  throwError(makeError(EG_ARG, "&", std::string("Argument error: ") + what, {}));
}

void Node::assign(Ctx&, const Value&) const {
  throwError(makeError(EG_SYNTAX, ":=", "Syntax error: cannot assign"));
}
Value Node::update(Ctx& c, FnRef<Value(const Value&)> change, Value* old) const {
  Value v = eval(c);
  Value n = change(v);
  assign(c, n);
  if (old) *old = std::move(v);
  return n;
}

namespace {

// The newest PRIVATE of that name, searching the task's private stack from the top.
Value* findPrivate(Task* t, const std::string& name) {
  auto& p = t->privates;
  for (size_t i = p.size(); i > 0; --i)
    if (p[i - 1].name == name) return &p[i - 1].value;
  return nullptr;
}

const Value& readMemvar(Ctx& c, const std::string& name, const GenCache& publicSlot, Value& tmp) {
  if (Value* p = findPrivate(c.task, name)) return *p;
  // Where the PUBLIC lives is kept while no PUBLIC is created or released.
  uint64_t gen, d;
  if (publicSlot.load(gen, d) && publics::readSlot(reinterpret_cast<const Value*>(static_cast<uintptr_t>(d)), gen, tmp))
    return tmp;
  if (const Value* slot = publics::findSlot(name, gen)) {
    publicSlot.put(gen, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(slot)));
    if (publics::readSlot(slot, gen, tmp) || publics::tryGet(name, tmp)) return tmp;
  }
  noVariable(name);
}

// An assignment to a name that is no variable creates the PUBLIC, as assignVar() does.
void writeMemvar(Ctx& c, const std::string& name, const Value& v) {
  if (Value* p = findPrivate(c.task, name)) *p = v;
  else publics::set(name, v);
}

// A resolved field as kept in a node: found flag, the task it was found for (work areas are
// per task), area and field.
constexpr uint64_t kTaskMask = 0x7fffffffu;
uint64_t packSlot(bool found, uint32_t task, const FieldSlot& s) {
  uint64_t d = (uint64_t(task) & kTaskMask) << 32;
  if (found) d |= (uint64_t(1) << 63) | (uint64_t(uint16_t(s.area)) << 16) | uint16_t(s.field);
  return d;
}

// A field looked up through the hook, kept while the hook's generation stays and the same task
// asks.
bool cachedField(Ctx& c, const GenCache& cache, std::string_view alias, std::string_view name, FieldSlot& slot) {
  uint64_t gen = c.hook->generation();
  uint32_t task = static_cast<uint32_t>(c.task->id());
  uint64_t d;
  if (cache.get(gen, d) && ((d >> 32) & kTaskMask) == (task & kTaskMask)) {
    if (!(d >> 63)) return false;
    slot.area = static_cast<int32_t>((d >> 16) & 0xffff);
    slot.field = static_cast<int32_t>(d & 0xffff);
    return true;
  }
  bool found = c.hook->findField(alias, name, slot);
  if (!found || (slot.area >= 0 && slot.area <= 0xffff && slot.field >= 0 && slot.field <= 0xffff))
    cache.put(gen, packSlot(found, task, slot));
  return found;
}

std::string aliasText(const Value& v) {
  if (v.isString()) {
    std::string_view s = v.asString();
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    return b == std::string_view::npos ? std::string() : upperName(s.substr(b, e - b + 1));
  }
  if (v.isNumeric()) return std::to_string(v.asInt());
  throwError(makeError(EG_BADALIAS, "->", "Bad alias", {v}));
}

// Arguments of a call, on the stack for the usual few; each made in place from its node.
class ArgBuffer {
 public:
  ArgBuffer(Ctx& c, const std::vector<NodePtr>& args) {
    size_t n = args.size();
    p_ = n > kInline ? static_cast<Value*>(::operator new(n * sizeof(Value))) : reinterpret_cast<Value*>(raw_);
    for (const auto& a : args) {
      if (a) new (p_ + made_) Value(a->eval(c));
      else new (p_ + made_) Value();
      ++made_;
    }
  }
  ~ArgBuffer() {
    for (size_t i = made_; i > 0; --i) p_[i - 1].~Value();
    if (p_ != reinterpret_cast<Value*>(raw_)) ::operator delete(p_);
  }
  ArgBuffer(const ArgBuffer&) = delete;
  ArgBuffer& operator=(const ArgBuffer&) = delete;
  Value* data() { return p_; }
  std::span<Value> span() { return {p_, made_}; }

 private:
  static constexpr size_t kInline = 6;
  alignas(Value) unsigned char raw_[kInline * sizeof(Value)];
  Value* p_;
  size_t made_ = 0;
};

void writeBack(Ctx& c, const std::vector<NodePtr>& args, const std::vector<bool>& byRef, Value* vals) {
  for (size_t i = 0; i < args.size(); ++i)
    if (byRef[i]) args[i]->assign(c, vals[i]);
}

const ObjectPtr& objectOf(const Value& v, const std::string& name) {
  if (!v.isObject()) throwError(makeError(EG_NOMETHOD, name, "No exported method: " + name, {v}));
  return v.asObject();
}

// A code block compiled from text: parameters in a frame of their own, memvars and fields looked
// up when it runs (so it sees its caller's PRIVATEs).
class MacroBlock : public CodeBlock {
 public:
  MacroBlock(MacroPtr owner, const BlockLit* node, std::shared_ptr<Env> captured)
      : owner_(std::move(owner)), node_(node), captured_(std::move(captured)) {}
  const std::string& source() const override { return node_->source; }
  Value call(Args args) override {
    Ctx c{&currentTask(), fieldHook(), captured_.get(), owner_.get()};
    std::optional<BudgetScope> budget;
    if (isRestrictedMode(owner_->mode())) budget.emplace(*c.task);
    budgetStep(*c.task);
    struct ArgCount {
      Task* t;
      int prev;
      ~ArgCount() { t->blockArgCount = prev; }
    } count{c.task, c.task->blockArgCount};
    c.task->blockArgCount = static_cast<int>(args.count());
    std::shared_ptr<Env> env;
    if (node_->nparams) {
      env = std::make_shared<Env>(node_->nparams, captured_);
      auto given = args.span();
      for (size_t i = 0; i < node_->nparams && i < given.size(); ++i) env->vars[i] = given[i];
      c.env = env.get();
    }
    auto run = [&] {
      Value r;
      for (const auto& e : node_->body) r = e->eval(c);
      return r;
    };
    return budget ? restrictedRun(run) : run();
  }

 private:
  MacroPtr owner_;
  const BlockLit* node_;
  std::shared_ptr<Env> captured_;
};

int maxDec(const Value& a, const Value& b) { return std::max(a.decimals(), b.decimals()); }
// A whole number without decimals, as the language keeps integers apart from other numbers.
bool integral(const Value& v) {
  const double d = v.asNumber();
  return v.decimals() == 0 && std::fabs(d) < 9.2e18 && d == std::trunc(d);
}

}  // namespace

Value ArrayLit::eval(Ctx& c) const {
  if (c.task->budget.on) chargeEvalBudget(items.size() * sizeof(Value));
  std::vector<Value> v(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]) v[i] = items[i]->eval(c);
  return Value::array(std::move(v));
}

Value BlockLit::eval(Ctx& c) const {
  std::shared_ptr<Env> captured = c.env ? c.env->shared_from_this() : nullptr;
  return Value(BlockPtr(std::make_shared<MacroBlock>(c.macro->shared_from_this(), this, std::move(captured))));
}

bool Ident::field(Ctx& c, FieldSlot& slot) const { return c.hook && cachedField(c, cache, {}, name, slot); }

Value Ident::eval(Ctx& c) const {
  Value tmp;
  const Value& r = ref(c, tmp);
  if (&r == &tmp) return tmp;
  return r;
}
const Value& Ident::ref(Ctx& c, Value& tmp) const {
  FieldSlot s;
  if (field(c, s)) {
    tmp = c.hook->getField(s);
    return tmp;
  }
  return readMemvar(c, name, publicSlot, tmp);
}
void Ident::assign(Ctx& c, const Value& v) const {
  FieldSlot s;
  if (field(c, s)) c.hook->putField(s, v);
  else writeMemvar(c, name, v);
}

Value Memvar::eval(Ctx& c) const {
  Value tmp;
  const Value& r = readMemvar(c, name, publicSlot, tmp);
  if (&r == &tmp) return tmp;
  return r;
}
const Value& Memvar::ref(Ctx& c, Value& tmp) const { return readMemvar(c, name, publicSlot, tmp); }
void Memvar::assign(Ctx& c, const Value& v) const { writeMemvar(c, name, v); }

FieldSlot FieldRef::resolve(Ctx& c) const {
  std::string dyn;
  if (aliasExpr) dyn = aliasText(aliasExpr->eval(c));
  const std::string& a = aliasExpr ? dyn : alias;
  if (!c.hook) noAlias(a.empty() ? name : a);
  FieldSlot s;
  bool found = aliasExpr ? c.hook->findField(a, name, s) : cachedField(c, cache, a, name, s);
  if (!found) noVariable(a.empty() ? name : a + "->" + name);
  return s;
}
Value FieldRef::eval(Ctx& c) const {
  FieldSlot s = resolve(c);
  return c.hook->getField(s);
}
void FieldRef::assign(Ctx& c, const Value& v) const {
  FieldSlot s = resolve(c);
  c.hook->putField(s, v);
}

Value AliasEval::eval(Ctx& c) const {
  std::string a = aliasExpr ? aliasText(aliasExpr->eval(c)) : alias;
  if (!c.hook) noAlias(a);
  struct Restore {
    FieldHook* hook;
    int previous;
    ~Restore() { hook->restoreArea(previous); }
  } restore{c.hook, c.hook->selectArea(a)};
  return expr->eval(c);
}

MacroPtr MacroSub::compiled(Ctx& c) const {
  Value t = text->eval(c);
  if (!t.isString()) opError1("&", t);
  return macroCompile(t.asString());
}
Value MacroSub::eval(Ctx& c) const {
  // A text that names itself ("&c" held in c) would recurse without end, and a few deep texts
  // inside one another exhaust a fiber's stack long before many shallow ones: both the count
  // and the nesting the texts add up to are bounded, before the inner text runs.
  Task& t = *c.task;
  auto tooDeep = [] { throwError(makeError(EG_COMPLEXITY, "&", "Macro texts nested too deeply")); };
  if (t.macroLevels >= 64) tooDeep();
  MacroPtr m = compiled(c);
  if (t.macroNesting + m->depth() > kMaxMacroChainNesting) tooDeep();
  struct Level {
    Task& t;
    int depth;
    Level(Task& task, int d) : t(task), depth(d) {
      ++t.macroLevels;
      t.macroNesting += depth;
    }
    ~Level() {
      --t.macroLevels;
      t.macroNesting -= depth;
    }
  } level(t, m->depth());
  return m->eval();
}
void MacroSub::assign(Ctx& c, const Value& v) const { compiled(c)->assign(v); }

Value& Local::slot(Ctx& c) const {
  Env* e = c.env;
  for (int d = 0; d < depth; ++d) e = e->parent.get();
  return e->vars[index];
}

const FunctionInfo* Call::function(Ctx&) const {
  uint64_t gen = registryGeneration();  // before the look-up: a change in between only misses
  uint64_t d;
  const FunctionInfo* fi;
  if (cache.get(gen, d)) {
    fi = reinterpret_cast<const FunctionInfo*>(static_cast<uintptr_t>(d));
  } else {
    fi = findFunction(name);
    cache.put(gen, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(fi)));
  }
  if (!fi) {
    functionExists(name);  // records the name as missing
    throwError(makeError(EG_NOFUNC, name, "Undefined function: " + name));
  }
  return fi;
}

Value Call::eval(Ctx& c) const {
  const FunctionInfo* fi = function(c);
  int n = static_cast<int>(args.size());
  if (n < fi->minArgs || (fi->maxArgs >= 0 && n > fi->maxArgs))
    throwError(makeError(EG_ARG, name, "Argument error: " + name));
  if (restricted && !fi->pure && !(letter && fi->letter)) throwError(makeError(EG_SYNTAX, name, "Function not allowed here: " + name));
  budgetStep(*c.task);
  ArgBuffer buf(c, args);
  Value r = fi->fn(Args(buf.span()));
  if (anyByRef) writeBack(c, args, byRef, buf.data());
  if (c.task->budget.on) chargeEvalBudget(budgetBytesOf(r));
  return r;
}

Value Iif::eval(Ctx& c) const {
  Value v = cond->eval(c);
  if (!v.isLogical()) opError1("IIF", v);
  return v.asLogical() ? yes->eval(c) : no->eval(c);
}

Value binary(Op op, const char* opText, Value&& a, const Value& b, Ctx& c) {
  Type ta = a.type(), tb = b.type();
  switch (op) {
    case Op::Add:
      if (ta == Type::Numeric && tb == Type::Numeric) return Value(a.asNumber() + b.asNumber(), maxDec(a, b));
      if (ta == Type::Character && tb == Type::Character) {
        if (c.task->budget.on) chargeEvalBudget(a.asString().size() + b.asString().size());
        a.asStringMut().append(b.asString());
        return std::move(a);
      }
      if (ta == Type::Date && tb == Type::Numeric) return Value(a.asDate() + b.asInt());
      if (ta == Type::Numeric && tb == Type::Date) return Value(b.asDate() + a.asInt());
      break;
    case Op::Sub:
      if (ta == Type::Numeric && tb == Type::Numeric) return Value(a.asNumber() - b.asNumber(), maxDec(a, b));
      if (ta == Type::Character && tb == Type::Character) {
        if (c.task->budget.on) chargeEvalBudget(a.asString().size() + b.asString().size());
        // The left operand's trailing blanks move to the end.
        std::string& s = a.asStringMut();
        size_t keep = s.find_last_not_of(' ');
        keep = keep == std::string::npos ? 0 : keep + 1;
        size_t blanks = s.size() - keep;
        s.resize(keep);
        s.append(b.asString());
        s.append(blanks, ' ');
        return std::move(a);
      }
      if (ta == Type::Date && tb == Type::Numeric) return Value(a.asDate() - b.asInt());
      if (ta == Type::Date && tb == Type::Date) return Value(static_cast<double>(a.asDate().julian() - b.asDate().julian()), 0);
      break;
    case Op::Mul:
      if (ta == Type::Numeric && tb == Type::Numeric) return Value(a.asNumber() * b.asNumber(), a.decimals() + b.decimals());
      break;
    case Op::Div:
      if (ta == Type::Numeric && tb == Type::Numeric) {
        if (b.asNumber() == 0) return raiseSubstitutable(makeError(EG_ZERODIV, opText, "Zero divisor", {a, b}));
        // An exact quotient of two integers is an integer (STR(4/2) is "         2"); any other
        // quotient has the SET DECIMALS places.
        if (integral(a) && integral(b)) {
          const auto x = static_cast<int64_t>(a.asNumber()), y = static_cast<int64_t>(b.asNumber());
          if (y != -1 && x % y == 0) return Value(static_cast<double>(x / y), 0);
          if (y == -1) return Value(-a.asNumber(), 0);
        }
        return Value(a.asNumber() / b.asNumber(), c.task->settings.decimals);
      }
      break;
    case Op::Mod:
      if (ta == Type::Numeric && tb == Type::Numeric) {
        if (b.asNumber() == 0) return raiseSubstitutable(makeError(EG_ZERODIV, opText, "Zero divisor", {a, b}));
        // Integers give an integer; with decimals on either side the SET DECIMALS places.
        const int dec = a.decimals() == 0 && b.decimals() == 0 ? 0 : c.task->settings.decimals;
        return Value(std::fmod(a.asNumber(), b.asNumber()), dec);
      }
      break;
    case Op::Pow:
      if (ta == Type::Numeric && tb == Type::Numeric) {
        double r = std::pow(a.asNumber(), b.asNumber());
        bool whole = a.decimals() == 0 && b.decimals() == 0 && b.asNumber() >= 0 && std::fabs(r) < 1e15;
        return Value(r, whole ? 0 : c.task->settings.decimals);
      }
      break;
    case Op::Eq:
    case Op::ExactEq:
    case Op::Ne:
      if (ta != tb && ta != Type::Nil && tb != Type::Nil) break;
      {
        bool eq = valuesEqual(a, b, op == Op::ExactEq);
        return Value(op == Op::Ne ? !eq : eq);
      }
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: {
      if (ta != tb || !(ta == Type::Numeric || ta == Type::Character || ta == Type::Date || ta == Type::Logical)) break;
      int r = compareValues(a, b);
      return Value(op == Op::Lt ? r < 0 : op == Op::Le ? r <= 0 : op == Op::Gt ? r > 0 : r >= 0);
    }
    case Op::In:
      if (ta == Type::Character && tb == Type::Character) {
        const std::string& needle = a.asString();
        return Value(!needle.empty() && b.asString().find(needle) != std::string::npos);
      }
      break;
  }
  opError(opText, a, b);
}

namespace {
Value applyStep(const Binary::Step& s, Value&& acc, Ctx& c) {
  budgetStep(*c.task);
  if (s.rhsRef) {
    Value tmp;
    return binary(s.op, s.opText, std::move(acc), s.rhs->ref(c, tmp), c);
  }
  Value r = s.rhs->eval(c);
  return binary(s.op, s.opText, std::move(acc), r, c);
}
}  // namespace

Value Binary::eval(Ctx& c) const {
  Value acc = first->eval(c);
  size_t n = steps.size();
  for (size_t i = 0; i + 1 < n; ++i) acc = applyStep(steps[i], std::move(acc), c);
  return applyStep(steps[n - 1], std::move(acc), c);
}

Value Logic::eval(Ctx& c) const {
  const char* opText = isAnd ? ".AND." : ".OR.";
  Value v;
  for (const auto& o : operands) {
    v = o->eval(c);
    if (!v.isLogical()) opError1(opText, v);
    if (v.asLogical() != isAnd) return v;  // .F. .AND. / .T. .OR. decide alone
  }
  return v;
}

Value Unary::eval(Ctx& c) const {
  Value v = operand->eval(c);
  switch (kind) {
    case Neg:
      if (!v.isNumeric()) opError1("-", v);
      return Value(-v.asNumber(), v.decimals());
    case Plus:
      if (!v.isNumeric()) opError1("+", v);
      return v;
    case Not:
      if (!v.isLogical()) opError1(".NOT.", v);
      return Value(!v.asLogical());
  }
  return v;
}

Value List::eval(Ctx& c) const {
  Value r;
  for (const auto& e : items) r = e->eval(c);
  return r;
}

Value& Index::element(Ctx& c, ArrayPtr& hold) const {
  Value b = base->eval(c);
  Value i = index->eval(c);
  if (!b.isArray() || !i.isNumeric()) opError("array access", b, i);
  hold = b.asArray();
  return hold->at(i.asInt());
}
Value Index::eval(Ctx& c) const {
  ArrayPtr hold;
  return element(c, hold);
}
void Index::assign(Ctx& c, const Value& v) const {
  ArrayPtr hold;
  element(c, hold) = v;
}
Value Index::update(Ctx& c, FnRef<Value(const Value&)> change, Value* old) const {
  ArrayPtr hold;
  Value& e = element(c, hold);
  Value n = change(e);
  if (old) *old = e;
  e = n;
  return n;
}

Value Member::eval(Ctx& c) const {
  Value o = object->eval(c);
  return objectOf(o, name)->getMember(name);
}
void Member::assign(Ctx& c, const Value& v) const {
  Value o = object->eval(c);
  objectOf(o, name)->setMember(name, v);
}
Value Member::update(Ctx& c, FnRef<Value(const Value&)> change, Value* old) const {
  Value o = object->eval(c);
  const ObjectPtr& obj = objectOf(o, name);
  Value v = obj->getMember(name);
  Value n = change(v);
  obj->setMember(name, n);
  if (old) *old = std::move(v);
  return n;
}

Value Method::eval(Ctx& c) const {
  Value o = object->eval(c);
  const ObjectPtr& obj = objectOf(o, name);
  ArgBuffer buf(c, args);
  Value r = obj->callMethod(name, Args(buf.span()));
  if (anyByRef) writeBack(c, args, byRef, buf.data());
  return r;
}

Value Assign::eval(Ctx& c) const {
  Value v = value->eval(c);
  if (!compound) {
    target->assign(c, v);
    return v;
  }
  return target->update(c, [&](const Value& old) { return binary(op, opText, Value(old), v, c); }, nullptr);
}

Value IncDec::eval(Ctx& c) const {
  const char* opText = increment ? "++" : "--";
  Value old;
  Value n = target->update(
      c,
      [&](const Value& v) -> Value {
        if (v.isNumeric()) return Value(v.asNumber() + (increment ? 1 : -1), v.decimals());
        if (v.isDate()) return Value(increment ? v.asDate() + 1 : v.asDate() - 1);
        opError1(opText, v);
      },
      prefix ? nullptr : &old);
  return prefix ? n : old;
}

}  // namespace vab::rt::macro
