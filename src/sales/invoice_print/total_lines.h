// The printing helpers that the totals blocks of both invoice layouts share: amounts in the
// picture or the compact Hungarian form, text and bold text at a column of the form, a blank row,
// and the caption of a header discount or surcharge.
#pragma once

#include <string>

namespace vab::sales::totline {

inline constexpr const char* kPicture = "999,999,999.99";

// Sums of money carry the binary noise of their arithmetic; cleaned to nine places it decides no
// rounding and no comparison.
double clean(double x);

double row();   // the current print row
double kPos();  // the left column of the form (K_POS)

std::string pic(double x);
// An amount fitted to its column: trailing decimal zeros dropped, Hungarian form.
std::string fitted(double x, int width, const char* picture = kPicture);

// Text at a row and a column of the form, plain or bold.
void say(double r, double col, const std::string& text);
void sayBold(double r, double col, const std::string& text);
// A blank row, at the page's own first column.
void blankRow();

// "<document> összege 10.0 % engedménnyel" (or "felárral    " for a negative percent) + end.
std::string discountCaption(double percent, const char* end, const std::string& document = "Számla ");
// An amount after the header discount of `percent`.
double discounted(double x, double percent);

}  // namespace vab::sales::totline
