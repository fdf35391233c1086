// Rules and boxes on the character grid of a graphic or PDF job: a single or double rule along a
// row, a line between two grid points, a box of four lines, and a row of dashes. The drawing
// routines return the empty text so that a call can stand inside a printed text.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

std::string RVONAL(const rt::Value& kind, double length, double row, const rt::Value& col = {},
                   const rt::Value& width = {});
std::string RVONAL1(double row1, double col1, double row2, double col2, const rt::Value& offset = {},
                    const rt::Value& width = {});
std::string RBOX(double top, double left, double bottom, double right, const rt::Value& offset = {},
                 const rt::Value& width = {});
std::string RALAHUZ(const rt::Value& unused, const rt::Value& n);

}  // namespace vab
