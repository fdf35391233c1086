// Recovery of missing print settings: the error handler that makes a missing SM* setting with its
// default, and the reader that installs it around one read.
#pragma once

#include <string_view>

#include "platform/rt/value.h"

namespace vab::report {

// SMERROR(oError): for a missing variable that is one of the recoverable settings, creates it as a
// PUBLIC with its default; then gives the caller's PRIVATE bOldError back as the error handler.
// Always .T. (retry).
rt::Value SMERROR(const rt::Value& oError);

// Reads one setting with SMERROR installed as the error handler, the handler in force kept in the
// PRIVATE bOldError for the read: a missing recoverable setting is made and read again; any other
// failure of the repeated read goes to the previous handler.
rt::Value readRecoveredSetting(std::string_view name);

}  // namespace vab::report
