// The yes/no button captions and answer letters of the current language for question boxes.
#pragma once

#include <string>

namespace vab {

// INGEN(1): "" (Hungarian: the box's own captions), "Ja/Nein", "Yes/No"; INGEN(other): "IN",
// "JN", "YN". The first letter is yes.
std::string INGEN(int n);

}  // namespace vab
