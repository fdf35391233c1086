// The macro compiler's front: the cache of compiled texts, the C++ API and TYPE().
#include "platform/rt/macro.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/rt/error.h"
#include "platform/rt/macro_tree.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

namespace vab::rt {

using macro::Ctx;

Macro::Macro(std::string text, MacroMode mode, std::unique_ptr<macro::Node> root, int depth)
    : text_(std::move(text)), mode_(mode), root_(std::move(root)), depth_(depth) {}
Macro::~Macro() = default;

Value Macro::eval() const {
  Ctx c{&currentTask(), fieldHook(), nullptr, this};
  if (!isRestrictedMode(mode_)) return root_->eval(c);
  macro::BudgetScope budget(*c.task);
  return macro::restrictedRun([&] { return root_->eval(c); });
}

bool Macro::assignable() const { return root_->assignable(); }

void Macro::assign(const Value& v) const {
  if (isRestrictedMode(mode_))
    throwError(makeError(EG_SYNTAX, text_, "Syntax error: assignment is not allowed in \"" + text_ + "\"", {v}));
  if (!root_->assignable())
    throwError(makeError(EG_SYNTAX, text_, "Syntax error: \"" + text_ + "\" cannot be assigned", {v}));
  Ctx c{&currentTask(), fieldHook(), nullptr, this};
  root_->assign(c, v);
}

namespace {

// A text compiled as the body of a block without parameters.
class TextBlock : public CodeBlock {
 public:
  explicit TextBlock(MacroPtr m) : m_(std::move(m)) { source_ = "{||" + m_->text() + "}"; }
  Value call(Args) override { return m_->eval(); }

 private:
  MacroPtr m_;
};

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Compiled texts by text, one table per mode. Texts made up at run time (a criterion per
// record, a work table name per run) could grow it without end, so a full table starts over;
// holders of a compiled text keep theirs. What is held is bounded by bytes as well as by count,
// and a text too long to be one of the program's own is never kept: its tree goes with its
// last holder.
struct Cache {
  static constexpr size_t kLimit = 50000;
  static constexpr size_t kByteLimit = size_t{32} << 20;
  static constexpr size_t kLongestKept = size_t{64} << 10;
  std::shared_mutex mu;
  // Keys view the text held by their own compiled value.
  std::unordered_map<std::string_view, MacroPtr, TextHash> byText[3];
  size_t bytes[3] = {0, 0, 0};
};
// What a compiled text takes, roughly: its text, the literals and names of its tree (no larger
// than the text) and the nodes.
size_t costOf(const Macro& m) { return 2 * m.text().size() + 256; }
Cache& cache() {
  static Cache c;
  return c;
}

// nullptr and the reason in *error when the text does not compile.
MacroPtr compile(std::string_view text, MacroMode mode, std::string* error) {
  auto& c = cache();
  auto& table = c.byText[static_cast<int>(mode)];
  {
    std::shared_lock lk(c.mu);
    auto it = table.find(text);
    if (it != table.end()) return it->second;
  }
  macro::NodePtr root;
  int depth = 0;
  try {
    root = macro::parse(text, mode, &depth);
  } catch (macro::SyntaxError& e) {
    if (error) *error = e.detail;
    return nullptr;
  }
  auto m = std::make_shared<const Macro>(std::string(text), mode, std::move(root), depth);
  if (text.size() > Cache::kLongestKept) return m;
  const size_t cost = costOf(*m);
  const int t = static_cast<int>(mode);
  std::unique_lock lk(c.mu);
  if (table.size() >= Cache::kLimit || c.bytes[t] + cost > Cache::kByteLimit) {
    table.clear();
    c.bytes[t] = 0;
  }
  // Another thread may have compiled the same text meanwhile: everyone gets the first tree.
  std::string_view key = m->text();
  auto [it, made] = table.try_emplace(key, std::move(m));
  if (made) c.bytes[t] += cost;
  return it->second;
}

// The message quotes the start of a long text only: the error record and the log keep it.
[[noreturn]] void syntaxError(std::string_view text, const std::string& detail) {
  constexpr size_t kQuoted = 200;
  std::string quoted(text.substr(0, kQuoted));
  if (text.size() > kQuoted) quoted += "...";
  throwError(makeError(EG_SYNTAX, "&", "Syntax error: " + detail + " in \"" + quoted + "\"",
                       {Value(text.substr(0, kQuoted))}));
}

}  // namespace

BlockPtr Macro::block() const {
  if (dynamic_cast<const macro::BlockLit*>(root_.get())) return eval().asBlock();
  return std::make_shared<TextBlock>(shared_from_this());
}

MacroPtr macroCompile(std::string_view text, MacroMode mode) {
  std::string error;
  MacroPtr m = compile(text, mode, &error);
  if (!m) syntaxError(text, error);
  return m;
}

Value macroEval(std::string_view text, MacroMode mode) { return macroCompile(text, mode)->eval(); }

BlockPtr macroBlock(std::string_view text, MacroMode mode) { return macroCompile(text, mode)->block(); }

void macroAssign(std::string_view target, const Value& v) { macroCompile(target)->assign(v); }

bool macroCompiles(std::string_view text, std::string* error, MacroMode mode) {
  return compile(text, mode, error) != nullptr;
}

std::string macroType(std::string_view text) {
  MacroPtr m = compile(text, MacroMode::Full, nullptr);
  if (!m) return "UE";
  // The question is whether the text can be evaluated: its faults are answers, not errors for
  // the error block to show.
  Task& t = currentTask();
  struct Quiet {
    Task& t;
    Value saved;
    ~Quiet() { t.errorBlock = std::move(saved); }
  } quiet{t, std::move(t.errorBlock)};
  t.errorBlock = Value();
  try {
    Value v = m->eval();
    return std::string(1, typeLetter(v.type()));
  } catch (RuntimeError& e) {
    return e.info().genCode == EG_NOFUNC ? "UI" : "U";
  }
}

size_t macroCacheSize() {
  auto& c = cache();
  std::shared_lock lk(c.mu);
  return c.byText[0].size() + c.byText[1].size() + c.byText[2].size();
}
size_t macroCacheBytes() {
  auto& c = cache();
  std::shared_lock lk(c.mu);
  return c.bytes[0] + c.bytes[1] + c.bytes[2];
}

bool inRestrictedEval() { return currentTask().budget.on; }

void chargeEvalBudget(size_t bytes) {
  Task::EvalBudget& b = currentTask().budget;
  if (!b.on) return;
  if (bytes > b.bytes) {
    b.bytes = 0;
    throwError(makeError(EG_LIMIT, "&", "Text exceeds its memory budget", {}));
  }
  b.bytes -= bytes;
}

size_t guardedSize(double n, const char* fn, size_t unit) {
  if (!(n > 0)) return 0;  // NaN too
  const double bytes = std::trunc(n) * static_cast<double>(std::max<size_t>(unit, 1));
  // Charged before the size is used, so that a hostile text is stopped by its budget before the
  // allocator sees what it asked for.
  if (inRestrictedEval() && bytes > 4096)
    chargeEvalBudget(bytes >= static_cast<double>(kMaxBuiltSize) * 4 ? SIZE_MAX : static_cast<size_t>(bytes));
  if (bytes > static_cast<double>(kMaxBuiltSize))
    throwError(makeError(EG_STROVERFLOW, fn, std::string("String overflow: ") + fn, {Value::number(n)}));
  return static_cast<size_t>(n);
}

size_t guardedSize(const Value& v, const char* fn, size_t unit, size_t def) {
  return v.isNumeric() ? guardedSize(v.asNumber(), fn, unit) : def;
}

VAB_REGISTER(macro) {
  registerFunction(
      "TYPE",
      [](Args a) -> Value {
        if (!a[1].isString()) argError("TYPE", {a[1]});
        return Value(macroType(a[1].asString()));
      },
      1, 1);
  // Inside a compiled block: how many arguments the block was called with.
  registerFunction("PCOUNT", [](Args) { return Value(currentTask().blockArgCount); }, 0, 0, true);
}

}  // namespace vab::rt
