// A written PDF file handed to the desktop to be shown or printed, and image files for prints
// found by their base name.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// NYOMTATPDF(file, lPrint): true when the file was handed over; a logical second argument
// prints without a question.
bool NYOMTATPDF(const std::string& file, const rt::Value& print = {});
// The first of base + ".BMP", ".JPG", ".GIF" that exists; "" when none does.
std::string AKEPFILEVAN(const std::string& base);

}  // namespace vab
