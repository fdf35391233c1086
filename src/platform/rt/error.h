// The error protocol: a runtime fault makes an error record and hands it to the task's error
// block, whose answer retries the operation, goes on with a default, substitutes a value, or
// breaks out to the nearest recover point.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::rt {

// General error codes as the error records carry them.
enum GenCode : int {
  EG_ARG = 1,
  EG_BOUND = 2,
  EG_STROVERFLOW = 3,
  EG_NUMOVERFLOW = 4,
  EG_ZERODIV = 5,
  EG_NUMERR = 6,
  EG_SYNTAX = 7,
  EG_COMPLEXITY = 8,
  EG_MEM = 11,
  EG_NOFUNC = 12,
  EG_NOMETHOD = 13,
  EG_NOVAR = 14,
  EG_NOALIAS = 15,
  EG_NOVARMETHOD = 16,
  EG_BADALIAS = 17,
  EG_DUPALIAS = 18,
  EG_CREATE = 20,
  EG_OPEN = 21,
  EG_CLOSE = 22,
  EG_READ = 23,
  EG_WRITE = 24,
  EG_PRINT = 25,
  EG_UNSUPPORTED = 30,
  EG_LIMIT = 31,
  EG_CORRUPTION = 32,
  EG_DATATYPE = 33,
  EG_DATAWIDTH = 34,
  EG_NOTABLE = 35,
  EG_NOORDER = 36,
  EG_SHARED = 37,
  EG_UNLOCKED = 38,
  EG_READONLY = 39,
  EG_APPENDLOCK = 40,
  EG_LOCK = 41,
};

enum class Severity : int { Warning = 1, Error = 2, Catastrophic = 3 };

// The error record.
struct ErrorInfo {
  std::string subSystem = "BASE";
  int genCode = 0;
  int subCode = 0;
  std::string operation;    // the operator, function or file operation
  std::string description;  // the text shown to the user
  std::string fileName;     // for file errors
  int osCode = 0;
  std::vector<Value> args;
  bool canRetry = false;
  bool canDefault = false;
  bool canSubstitute = false;
  int tries = 0;
  Severity severity = Severity::Error;
  Value cargo;
  // The call stack at the moment of the fault: "NAME(line)" innermost first.
  std::vector<std::string> callStack;
  // Set when the error block has already seen this fault (the task's top need not show it again).
  bool seenByHandler = false;

  // "Error BASE/1081  Argument error: +" style one-line summary.
  std::string summary() const;
};

// A fault that no error block handled, carried to the task's top as a C++ exception.
class RuntimeError : public std::exception {
 public:
  explicit RuntimeError(ErrorInfo info);
  const char* what() const noexcept override { return what_.c_str(); }
  const ErrorInfo& info() const { return info_; }
  ErrorInfo& info() { return info_; }

 private:
  ErrorInfo info_;
  std::string what_;
};

// BREAK [value]: unwinds to the nearest beginSequence().
struct BreakSignal {
  Value value;
};

// Makes an error record with the current call stack filled in.
ErrorInfo makeError(int genCode, std::string operation, std::string description, std::vector<Value> args = {},
                    std::string subSystem = "BASE", int subCode = 0);

// What the error block decided.
enum class ErrorAnswer { Retry, Default, Substitute };

// Hands the record to the current task's error block (ERRORBLOCK()) and returns its answer:
//  - the block returns .T. and the record can retry: Retry (tries is counted up);
//  - it returns .F. (or .T. where no retry is possible) and the record can default: Default;
//  - it returns another value and the record can substitute: Substitute, with *substitute set;
//  - the block breaks (BREAK): the BreakSignal propagates to the recover point.
// Without a block, or when the answer fits none of the record's permissions, RuntimeError is
// thrown.
ErrorAnswer signalError(ErrorInfo& e, Value* substitute = nullptr);

// Raises an error that cannot be retried or defaulted (argument errors, type mismatches...).
// A substitute from the error block becomes the result where canSubstitute is set.
[[noreturn]] void throwError(ErrorInfo e);
Value raiseSubstitutable(ErrorInfo e);  // canSubstitute: returns the error block's value

// Runs `op` and, when it fails (returns false), offers a retry through the error block; returns
// true when op succeeded, false when the block chose the default.
bool retryLoop(ErrorInfo e, const std::function<bool()>& op);

// BEGIN SEQUENCE ... RECOVER USING v ... END: runs body; a BREAK inside lands in recover with the
// break value. Returns true when body completed without a break.
bool beginSequence(const std::function<void()>& body, const std::function<void(const Value&)>& recover = {});

// BREAK(v)
[[noreturn]] void breakSequence(Value v = {});

// ERRORBLOCK(): sets the current task's error block and returns the previous one.
Value setErrorBlock(Value block);

// A handler written in C++ as an error block.
BlockPtr errorHandlerBlock(std::function<Value(ErrorInfo&)> fn);
// The error record passed to an error block made by errorHandlerBlock (as an object value); the
// object shares the record, so the pointer stays good while `v` (or a copy of it) lives.
ErrorInfo* errorFromValue(const Value& v);
// A record as that object value, for routines that take it by name (the error log).
Value errorValue(ErrorInfo e);

// Convenience for argument errors: "Argument error" with the operation's name.
[[noreturn]] void argError(std::string operation, std::vector<Value> args = {});

}  // namespace vab::rt
