// Date checks of entry forms: unusual dates are not refused but confirmed by the user through
// one warning box (DAT_MSG); and the date format of lists and of data entry.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// Message 1..5 (5: message 1 with the background-colour argument) or a title text. With
// letters: whether the answer is a yes letter; without: what the box answers.
rt::Value DAT_MSG(const rt::Value& message, const rt::Value& letters = {});
bool DATELL1(const rt::Value& date = {}, const rt::Value& allowFuture = {}, const rt::Value& farCheck = {});
bool DATELL2(const rt::Value& from, const rt::Value& to);
// yearGapCheck may be a by-reference slot: it is set to .F. once the gap was asked about.
bool DATELL3(const rt::Value& reference, const rt::Value& date, rt::Value* yearGapCheck = nullptr);
// Set the date format and return the previous one.
std::string GDATFORMSET(const rt::Value& mode);
std::string BDATFORMSET();

}  // namespace vab
