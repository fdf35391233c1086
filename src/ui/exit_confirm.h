// The question before the program is left, asked only where the installation has the marker
// file KILEPMSG.TXT.
#pragma once

namespace vab {

// True when the program may be left.
bool KILEPMSG();

}  // namespace vab
