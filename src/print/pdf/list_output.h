// Where a list goes when it is asked for as a file: the destination dialog, the check of the
// name for the destination, and the test for the names of the system's own tables.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// NYOMFILE(@name, @destination, @textOutput, @pdfHandle[, @delimited]): the arguments as the
// list printers pass them by reference; the result as the dialog gives it (" " when saving is
// not allowed, else whether the destination is anything but N).
rt::Value NYOMFILE(rt::Args args);
bool JOFILENEV(const std::string& name, const std::string& letter, int lang);
bool RENDSZERFILE(const std::string& name, int lang);
// The letter typed in the language mapped to the Hungarian one.
std::string hungarianDestination(const std::string& letter, int lang);

}  // namespace vab
