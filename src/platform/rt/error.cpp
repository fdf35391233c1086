#include "platform/rt/error.h"

#include <memory>

#include "platform/rt/task.h"
#include "platform/rt/value_fault.h"

namespace vab::rt {

std::string ErrorInfo::summary() const {
  std::string s = "Error " + subSystem + "/" + std::to_string(subCode ? subCode : genCode);
  if (!description.empty()) s += "  " + description;
  if (!operation.empty() && description.find(operation) == std::string::npos) s += ": " + operation;
  if (!fileName.empty()) s += " (" + fileName + ")";
  return s;
}

RuntimeError::RuntimeError(ErrorInfo info) : info_(std::move(info)), what_(info_.summary()) {}

ErrorInfo makeError(int genCode, std::string operation, std::string description, std::vector<Value> args,
                    std::string subSystem, int subCode) {
  ErrorInfo e;
  e.genCode = genCode;
  e.subCode = subCode;
  e.operation = std::move(operation);
  e.description = std::move(description);
  e.args = std::move(args);
  e.subSystem = std::move(subSystem);
  const auto& cs = currentTask().callStack;
  for (auto it = cs.rbegin(); it != cs.rend(); ++it) e.callStack.push_back(std::string(it->name) + "(" + std::to_string(it->line) + ")");
  return e;
}

namespace {
// The error record as an object, for error blocks written in the language. It shares the record:
// a block may keep the object ({|e| HLASTERR := e, ...}) long after the fault has unwound.
class ErrorObject : public Object {
 public:
  explicit ErrorObject(std::shared_ptr<ErrorInfo> e) : e_(std::move(e)) {}
  std::string className() const override { return "ERROR"; }
  Value getMember(std::string_view n) override {
    std::string name;
    for (char c : n) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "SUBSYSTEM") return e_->subSystem;
    if (name == "GENCODE") return e_->genCode;
    if (name == "SUBCODE") return e_->subCode;
    if (name == "OPERATION") return e_->operation;
    if (name == "DESCRIPTION") return e_->description;
    if (name == "FILENAME") return e_->fileName;
    if (name == "OSCODE") return e_->osCode;
    if (name == "ARGS") return Value::array(e_->args);
    if (name == "CANRETRY") return e_->canRetry;
    if (name == "CANDEFAULT") return e_->canDefault;
    if (name == "CANSUBSTITUTE") return e_->canSubstitute;
    if (name == "TRIES") return e_->tries;
    if (name == "SEVERITY") return static_cast<int>(e_->severity);
    if (name == "CARGO") return e_->cargo;
    return Object::getMember(n);
  }
  void setMember(std::string_view n, const Value& v) override {
    std::string name;
    for (char c : n) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "CARGO") e_->cargo = v;
    else if (name == "TRIES") e_->tries = static_cast<int>(truncClamp(v.numberOr(0), 0, 1000000000));
    else Object::setMember(n, v);
  }
  ErrorInfo* info() { return e_.get(); }

 private:
  std::shared_ptr<ErrorInfo> e_;
};

// Hands the record to the error block as an object and returns the block's answer; what the
// block changed in the record (cargo, tries) is copied back into `e`.
Value callErrorBlock(const Value& block, ErrorInfo& e) {
  auto shared = std::make_shared<ErrorInfo>(e);
  Value arg(std::static_pointer_cast<Object>(std::make_shared<ErrorObject>(shared)));
  Value answer = block.asBlock()->call(Args(std::span<Value>(&arg, 1)));
  e = *shared;
  return answer;
}

class HandlerBlock : public CodeBlock {
 public:
  explicit HandlerBlock(std::function<Value(ErrorInfo&)> fn) : fn_(std::move(fn)) {}
  Value call(Args args) override {
    ErrorInfo* e = errorFromValue(args[1]);
    if (!e) return Value();
    return fn_(*e);
  }

 private:
  std::function<Value(ErrorInfo&)> fn_;
};
}  // namespace

ErrorInfo* errorFromValue(const Value& v) {
  if (!v.isObject()) return nullptr;
  auto* eo = dynamic_cast<ErrorObject*>(v.asObject().get());
  return eo ? eo->info() : nullptr;
}

Value errorValue(ErrorInfo e) {
  return Value(std::static_pointer_cast<Object>(std::make_shared<ErrorObject>(std::make_shared<ErrorInfo>(std::move(e)))));
}

BlockPtr errorHandlerBlock(std::function<Value(ErrorInfo&)> fn) { return std::make_shared<HandlerBlock>(std::move(fn)); }

ErrorAnswer signalError(ErrorInfo& e, Value* substitute) {
  Task& t = currentTask();
  if (!t.errorBlock.isBlock()) throw RuntimeError(e);
  if (e.callStack.empty()) {
    for (auto it = t.callStack.rbegin(); it != t.callStack.rend(); ++it)
      e.callStack.push_back(std::string(it->name) + "(" + std::to_string(it->line) + ")");
  }
  Value block = t.errorBlock;
  Value answer = callErrorBlock(block, e);
  e.seenByHandler = true;
  if (answer.isLogical()) {
    if (answer.asLogical() && e.canRetry) {
      ++e.tries;
      return ErrorAnswer::Retry;
    }
    if (e.canDefault) return ErrorAnswer::Default;
    if (answer.asLogical() && !e.canRetry && !e.canSubstitute) throw RuntimeError(e);
  }
  if (e.canSubstitute) {
    if (substitute) *substitute = answer;
    return ErrorAnswer::Substitute;
  }
  if (e.canDefault) return ErrorAnswer::Default;
  throw RuntimeError(e);
}

void throwError(ErrorInfo e) {
  e.canRetry = e.canDefault = e.canSubstitute = false;
  // The error block sees it first (it may log, BREAK or end the program); what comes back
  // cannot go on, so the fault travels on as an exception.
  Task& t = currentTask();
  if (t.errorBlock.isBlock()) {
    Value block = t.errorBlock;
    callErrorBlock(block, e);
    e.seenByHandler = true;
  }
  throw RuntimeError(std::move(e));
}

Value raiseSubstitutable(ErrorInfo e) {
  e.canSubstitute = true;
  Value v;
  signalError(e, &v);
  return v;
}

bool retryLoop(ErrorInfo e, const std::function<bool()>& op) {
  e.canRetry = true;
  e.canDefault = true;
  for (;;) {
    if (op()) return true;
    if (signalError(e) != ErrorAnswer::Retry) return false;
  }
}

bool beginSequence(const std::function<void()>& body, const std::function<void(const Value&)>& recover) {
  Task& t = currentTask();
  size_t depth = t.callStack.size();
  size_t privDepth = t.privates.size();
  try {
    body();
    return true;
  } catch (BreakSignal& b) {
    if (t.callStack.size() > depth) t.callStack.resize(depth);
    if (t.privates.size() > privDepth) t.privates.resize(privDepth);
    if (recover) recover(b.value);
    return false;
  }
}

void breakSequence(Value v) { throw BreakSignal{std::move(v)}; }

Value setErrorBlock(Value block) {
  Task& t = currentTask();
  Value prev = t.errorBlock;
  t.errorBlock = std::move(block);
  return prev;
}

void argumentFault(std::string operation, std::string description, std::vector<Value> args) {
  throwError(makeError(EG_ARG, std::move(operation), std::move(description), std::move(args)));
}
void boundFault(std::string operation, std::string description, std::vector<Value> args) {
  throwError(makeError(EG_BOUND, std::move(operation), std::move(description), std::move(args)));
}
void noMemberFault(std::string name, std::string description) {
  throwError(makeError(EG_NOMETHOD, name, std::move(description)));
}

void argError(std::string operation, std::vector<Value> args) {
  std::string d = "Argument error";
  throwError(makeError(EG_ARG, std::move(operation), std::move(d), std::move(args)));
}

}  // namespace vab::rt
