// Which interface of the online invoice service the firm reports through: 3.0, the interface in
// force, when "OSZLA30.TXT" stands in the data directory (a new data directory is made with it);
// else 1.1, which older data directories keep until the file is put there.
#pragma once

namespace vab::tax::online {

inline constexpr const char* kInterface3Marker = "OSZLA30.TXT";

// True when the firm of the current task reports through interface 3.0 (read at every call: the
// file may be put there while the program runs, and the next report goes through 3.0).
bool interfaceVersion3();

}  // namespace vab::tax::online
