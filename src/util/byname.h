// Calls into subsystems above this one (or not built yet) by name, through the function
// registry's exists test, as the system itself asks for optional routines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::util {

// The routine's result, or NIL when no routine of that name exists.
rt::Value callIfExists(std::string_view name, std::vector<rt::Value> args = {});
// A logical answer of a routine; `def` when it does not exist or answers something else.
bool logicalIfExists(std::string_view name, std::vector<rt::Value> args, bool def);
// VANFILE (file name): the marker-file test on the data path list; false while no such routine
// exists.
bool markerFileFound(std::string_view file);

// The value of the memory variable `name` as this routine sees it; NIL when there is none.
rt::Value varValue(std::string_view name);
// The get/set block of the memory variable `name` that an entry field reads and writes: called
// with a value it assigns it, and it answers the variable's value.
rt::Value varBlock(const std::string& name);

// A user setting read with the settings' error handler (SMERROR) in place, which creates a
// missing setting with its default; NIL when it neither exists nor can be made.
rt::Value readSetting(std::string_view name);

// R_NYELVM by name: the index (1-3) into three-variant texts; 1 while no such routine exists.
int languageIndex();
// The one of three texts (Hungarian, German, English) that languageIndex() picks.
std::string pick3(const char* hu, const char* de, const char* en);

}  // namespace vab::util

namespace vab::util {

// Calls `name` when it exists; otherwise tells the user that `what` is not available in this
// edition ("… nem érhető el ebben a változatban.") and answers NIL: a key or run that needs a
// missing subsystem never succeeds silently.
rt::Value callOrSay(const char* name, std::vector<rt::Value> args, const std::string& what);

}  // namespace vab::util
