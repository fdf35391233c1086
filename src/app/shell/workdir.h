// The work directory of the run, where lists and queries build their work tables: a private
// sub-directory of the first writable candidate, proven by writing a small test table there.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// The work directory (cached); with a non-empty argument only the user's drive is tried again.
std::string C_TEMPDIR(const rt::Value& retest = {});
// The candidate's private sub-directory when a test table could be written there, else "".
std::string TEMPDIRELL(const std::string& candidate);
// The Windows drive type of a drive ("C:") through the drive map: 1 no root, 3 fixed, 4 network,
// 5 optical, 6 RAM disk.
int XGETDRIVETYPE(const std::string& drive);
// The system's temporary path with a closing separator, padded with NULs to 261 characters.
std::string TEMPDIRPATH();

namespace workdir_detail {
void reset();
}

}  // namespace vab
