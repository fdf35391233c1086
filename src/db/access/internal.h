// Shared inside the access layer: calls by name into subsystems above this one, the language
// of texts, the wait between tries and the module-wide state of the index opening.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::access_internal {

// The routine's result, or NIL when no routine of that name exists (the miss is recorded).
rt::Value callIfExists(std::string_view name, std::vector<rt::Value> args = {});
bool logicalIfExists(std::string_view name, std::vector<rt::Value> args, bool def);

// The language index for texts, 1..3 (Serbian reads the English texts).
int textLanguage();
// The full language 1..4 as the PUBLIC R_Nyelv holds it.
int fullLanguage();
// One of four variants {Hungarian, German, English, Serbian}, picked by R_NYELV as every text
// of the system is (the language code, the fall-back, two-language menus); by fullLanguage()
// where the language module is not linked.
std::string byLanguage(const char* hu, const char* de, const char* en, const char* sr);
// The answer letters of the current language ("IN", "JN", "YN", "DN") and its yes letter.
std::string answerLetters();
std::string yesLetter();

// Waits between tries (0.1 s steps); tests replace it.
void retryWait(int ms);

// The main task (thread 1).
bool isMainTask();

// The program file's full name and its directory.
std::string programFile();

// Walks the call stack outward from `level`: true when a routine of that name is active.
bool procActive(std::string_view name, int level = 0);

// Whether a path-list file name exists (resolved against the task's data directory).
bool fileExists(std::string_view prefixed);

// Whether the data path list has been built.
bool pathListBuilt();

// Reindex run flag of the index opening (reset by the tests).
void resetOpenState();
// The main thread's data directory is also written by the index opening.
void setMainAktPath(const std::string& path);
std::string mainAktPath();

}  // namespace vab::access_internal
