// Memory variables: PUBLIC variables in one process-wide table, PRIVATE variables on the current
// task's private stack with dynamic scope. Names are case-insensitive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::rt {

class Task;

// Upper-cases an ASCII identifier (memvar, field, function and alias names).
std::string upperName(std::string_view name);

// PUBLIC variables. Safe to use from any thread.
namespace publics {
// Creates the variable (value .F. as PUBLIC does, or `init`); an existing one keeps its value.
void create(std::string_view name, const Value& init = Value(false));
bool exists(std::string_view name);
// NIL when missing.
Value get(std::string_view name);
bool tryGet(std::string_view name, Value& out);
// Creates the variable when missing.
void set(std::string_view name, const Value& v);
void release(std::string_view name);
// Names matching a mask with * and ? ("SM*"), upper case, sorted.
std::vector<std::string> names(std::string_view mask = "*");
// Removes every PUBLIC (tests).
void clearAll();

// For compiled texts that keep where a PUBLIC lives: the storage of `upperName` (already upper
// case) or nullptr, with the table's generation, which changes whenever a PUBLIC is created or
// released. readSlot/writeSlot use the slot under the table's lock and answer false when the
// generation moved on meanwhile (look the name up again).
const Value* findSlot(std::string_view upperName, uint64_t& generation);
bool readSlot(const Value* slot, uint64_t generation, Value& out);
bool writeSlot(const Value* slot, uint64_t generation, const Value& v);
uint64_t generation();
}  // namespace publics

// Creates PRIVATE variables of a routine; releases them when it goes out of scope.
class PrivateScope {
 public:
  PrivateScope();
  ~PrivateScope();
  PrivateScope(const PrivateScope&) = delete;
  PrivateScope& operator=(const PrivateScope&) = delete;
  // PRIVATE name := value. A second declaration of the same name in this scope reassigns. The
  // reference stays valid until this scope ends, whatever callees declare meanwhile.
  Value& declare(std::string_view name, const Value& init = Value());

 private:
  Task* task_;
  size_t mark_;
};

// Variable look-up as compiled texts see it: the newest PRIVATE of the current task, then the
// PUBLIC. Returns false when neither exists.
bool findVar(std::string_view name, Value& out);
bool varExists(std::string_view name);
// Assigns the newest visible PRIVATE, else the PUBLIC; when neither exists a PRIVATE is NOT made:
// the PUBLIC is created (as an undeclared assignment in a compiled text does).
void assignVar(std::string_view name, const Value& v);
// Pointer to the visible variable's storage, or nullptr (valid until the scope changes).
Value* varRef(std::string_view name);

// Matches an upper-case name against a mask with * and ?, case-insensitively.
bool maskMatch(std::string_view mask, std::string_view name);

}  // namespace vab::rt
