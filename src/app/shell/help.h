// The help files beside the program: the key reference "help1", the common functions "seged"
// and a system manual, each in the user's language where a variant exists.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

bool VANUJHELP();
// The system manual's file name, "" when there is none.
std::string VANHELP();
std::string HELPFILEKERES(const std::string& name, int lang);
// A block that shows the file when evaluated.
rt::Value RUNHELPBLK(const std::string& name);
std::string HELPFILE(const std::string& name);

}  // namespace vab
