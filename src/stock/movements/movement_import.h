// The import of the movement files another site forwarded: each waiting voucher file posted as
// receipt lines with their stock increase, at most once, and the sent article master merged.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock {

void ATADFELD();

// What one file's import came to.
enum class FileImport { Posted, AlreadyPosted, Unopenable, Failed };
// Posts one waiting file of "TOVABBIT" (its name with extension). Needs the caller's PRIVATE
// aGet (receiving warehouse 4, date 5, issuing site 10). A line that cannot be posted takes the
// file's lines back. `skipped` counts the malformed records passed over.
FileImport FORGFELD(const std::string& file, int* skipped = nullptr);

// The waiting voucher files of a folder, oldest year first (a name begins with the two last
// digits of its year; 90-99 are of the 1900s): every ".DBF" whose name begins with a digit, the
// article file K_AGTOR.DBF and links left out. The one rule of every import of the folder.
std::vector<std::string> waitingFiles(const std::string& folder);

}  // namespace vab::stock
