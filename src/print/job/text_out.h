// Positioned text output: R_SAY puts a value at a print row and column on whichever back end the
// job uses; texts may carry control markers ("#|" and the code in two characters) that switch the
// font of the graphic and PDF back ends between the pieces of the text.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

void R_SAY(double row, double col, const rt::Value& value, const rt::Value& picture = {});
void KIIR(double col1, double row1, const std::string& text);
void KIIRPDF(double col, double row, const std::string& text);

// Pieces of a text and the group of codes before each (empty group: none); equally long.
struct SplitText {
  std::vector<std::string> pieces;
  std::vector<std::vector<int>> groups;
};
SplitText PRVEZFELD(const std::string& text);
std::string LLEVAG(const std::string& text, double& col);
std::string WIN_PR_V(int code);
std::string WIN_PR_V_GEN(int code);
std::string SMPRFONT_G();

namespace detail {
// Forgets the accent-stripping decision (tests).
void resetAccentFlag();
}

}  // namespace vab
