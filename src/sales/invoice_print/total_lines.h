// The printing helpers that the totals blocks of both invoice layouts share: amounts in the
// picture or the compact Hungarian form, placed so that they stay on the page, text and bold text
// at a column of the form, a blank row, and the caption of a header discount or surcharge.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vab::sales::totline {

// Totals hold eleven whole digits, as the header's total field does. An amount below 10^9 takes
// the fourteen characters of "999,999,999.99" as the layout places it; a larger one is wider.
inline constexpr const char* kPicture = "99,999,999,999.99";
inline constexpr size_t kPictureWidth = 14;

double row();   // the current print row
double kPos();  // the left column of the form (K_POS)

// The amount in the picture, at least 14 characters.
std::string pic(double x);
// An amount in the compact Hungarian form (trailing decimal zeros dropped), at least `width`
// characters, never cut.
std::string fitted(double x, int width, const char* picture = kPicture);

// Text at a row and a column of the form, plain or bold.
void say(double r, double col, const std::string& text);
void sayBold(double r, double col, const std::string& text);
// An amount in a column `width` characters wide at `col` of the form: it ends where the column
// ends (a wider amount reaches further left), and moves in when it would cross the page's right
// margin. Returns the column it was printed at.
double sayAmount(double r, double col, const std::string& amount, size_t width = kPictureWidth);
double sayAmountBold(double r, double col, const std::string& amount, size_t width = kPictureWidth);
// The form column an amount of `length` characters ending at `end` (a form column) starts at,
// moved in when it would cross the right margin.
double amountColumn(double end, size_t length);
// Net, VAT and gross in the compact form, `width` wide, in the three columns of a rate row from
// `first` on (the VAT 17 columns after it, the gross 30): each ends where its column ends; moved
// in from the right so that none crosses the right margin and none runs into the one after it.
void threeColumns(double r, double first, int width, double net, double vat, double gross);
// Amounts on one row, each given with the form column its column ends at (left to right): each
// ends there, moved in from the right so that none crosses the right margin and none runs into
// the figures of the one after it.
void amountsInRow(double r, const std::vector<std::pair<std::string, double>>& amounts);
// A blank row, at the page's own first column.
void blankRow();

// "<document> összege 10.0 % engedménnyel" (or "felárral    " for a negative percent) + end.
std::string discountCaption(double percent, const char* end, const std::string& document = "Számla ");
// An amount after the header discount of `percent`, exactly on the decimals.
double discounted(double x, double percent);

}  // namespace vab::sales::totline
