// The files of a work table that belongs to one run (a list, a sale, a voucher): on every way out
// of the run its work area is closed and its files removed, the table with whichever memo and
// index files it was given, and any further files named.
//
// A work table's name is claimed by creating its .DBF exclusively (WDBNEVELL), so the .DBF goes
// last: while its memo or index files are still being removed, no other task or program on this
// machine can claim the name and have its new files taken away.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/table/table.h"

namespace vab::util {

// Removes `path` (without extension) + each memo and index extension, then the further files,
// then `path` + ".DBF".
inline void removeTableFiles(const std::string& path, const std::vector<std::string>& also = {}) {
  std::error_code ec;
  if (!path.empty())
    for (const char* ext : {".DBT", ".FPT", ".NTX", ".CDX"}) std::filesystem::remove(path + ext, ec);
  for (const std::string& f : also) std::filesystem::remove(f, ec);
  if (!path.empty()) std::filesystem::remove(path + ".DBF", ec);
}

struct WorkTableFiles {
  std::string path;               // the table without extension; empty: nothing to remove
  int area = 0;                   // its work area, when open
  std::vector<std::string> also;  // further files (whole paths), e.g. indexes of other names

  WorkTableFiles() = default;
  WorkTableFiles(const WorkTableFiles&) = delete;
  WorkTableFiles& operator=(const WorkTableFiles&) = delete;
  ~WorkTableFiles() {
    if (area && table::workAreas().area(area)) table::workAreas().close(area);
    removeTableFiles(path, also);
  }
};

}  // namespace vab::util
