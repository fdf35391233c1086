// The program's identity: the edition code, the program name in each language, the version
// text, and the version file that keeps the version of the last run.
#pragma once

#include <string>
#include <string_view>

namespace vab {

std::string PROGNEV();
std::string VERZIO();
// The program name of language 1 to 3 (anything else: 1), with its blanks.
std::string FELDNEV(int lang = 1);
// True unless the version file exists and its content begins with `version`.
bool VERZVALT(std::string_view version);
// Writes `version` as the whole version file; false when it cannot be written.
bool VERZSAV(std::string_view version);
// The version file's path (in the main thread's current directory).
std::string versionFilePath();

}  // namespace vab
