// Text helpers of document printing: an amount fitted to its print column, and the discount of
// the current line as a percentage text.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// SZAMLENELL(cAmount, nWidth, xForce, xLocal): a formatted amount right-aligned in `width`
// characters. Trailing decimal zeros go when the amount is too wide (always with `force`); the
// local form writes a decimal comma, "." between thousands and ",-" after whole amounts.
std::string SZAMLENELL(const rt::Value& amount, const rt::Value& width, const rt::Value& force = {},
                       const rt::Value& local = {});
// The discount of the current line ("ArEngedm") with " %" or "%" after it.
std::string ARENGSTR();

}  // namespace vab::sales
