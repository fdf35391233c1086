#include "sales/invoice_print/total_lines.h"

#include <algorithm>
#include <cmath>

#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/picture.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "sales/helpers/amount_width.h"
#include "sales/invoice_print/print_job.h"
#include "util/byname.h"

namespace vab::sales::totline {

using rt::Value;

double row() { return R_P_ROW().numberOr(0); }
double kPos() { return util::varValue("K_POS").numberOr(0); }

std::string pic(double x) {
  const std::string text = rt::transform(Value::number(x), kPicture);
  const size_t lead = std::min(text.find_first_not_of(' '), text.size());
  // The blanks in front that a 14-character picture would not have.
  const size_t extra = text.size() > kPictureWidth ? text.size() - kPictureWidth : 0;
  return text.substr(std::min(lead, extra));
}

std::string fitted(double x, int width, const char* picture) {
  // The compact form is asked wide enough never to be cut, then padded to the column.
  const std::string text(rt::alltrim(SZAMLENELL(Value(rt::transform(Value::number(x), picture)), Value(40), Value(true), Value(true))));
  const size_t len = rt::utf8Length(text);
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  return len >= w ? text : std::string(w - len, ' ') + text;
}

namespace {
// Where the last caption printed here ends (form columns): an amount after it on its row keeps
// a blank between them.
struct LastText {
  double row = -1, end = 0;
};
// Per window: two windows printing at once each keep their own.
LastText& lastText() {
  static rt::PerTask<LastText> last;
  return last.mine();
}
void noteText(double r, double col, const std::string& text) { lastText() = {r, col + static_cast<double>(rt::utf8Length(text))}; }

double rightMargin() {
  const double page = PAGECOLUMNS();
  return page > 0 ? std::floor(page) - kPos() : 1e9;
}

// The row and the columns for amounts planned at `at`: moved right of the caption before them on
// their row while the page has room, else to the next row as planned.
double placeAfterCaption(double r, std::vector<double>& at, const std::vector<size_t>& lengths, const std::string& first) {
  // The first amount's figures, not the blanks that pad it, must clear the caption.
  const double lead = static_cast<double>(std::min(first.find_first_not_of(' '), first.size()));
  if (at.empty() || lastText().row != r || at[0] + lead >= lastText().end + 1) return r;
  const double shift = lastText().end + 1 - at[0] - lead;
  if (at.back() + static_cast<double>(lengths.back()) + shift <= rightMargin()) {
    for (double& a : at) a += shift;
    return r;
  }
  return r + 1;
}
}  // namespace

void say(double r, double col, const std::string& text) {
  R_SAY(r, kPos() + col, Value(text));
  noteText(r, col, text);
}
void sayBold(double r, double col, const std::string& text) {
  sayBetween(r, kPos() + col, text, 5, 6);
  noteText(r, col, text);
}

double amountColumn(double end, size_t length) {
  double col = end - static_cast<double>(length);
  // The page's right margin, in columns of the form; a character printer's form is as wide as
  // its layout.
  return std::min(col, rightMargin() - static_cast<double>(length));
}

double sayAmount(double r, double col, const std::string& amount, size_t width) {
  const size_t len = rt::utf8Length(amount);
  std::vector<double> at{amountColumn(col + static_cast<double>(width), len)};
  r = placeAfterCaption(r, at, {len}, amount);
  say(r, at[0], amount);
  return at[0];
}

double sayAmountBold(double r, double col, const std::string& amount, size_t width) {
  const size_t len = rt::utf8Length(amount);
  std::vector<double> at{amountColumn(col + static_cast<double>(width), len)};
  r = placeAfterCaption(r, at, {len}, amount);
  sayBold(r, at[0], amount);
  return at[0];
}

void amountsInRow(double r, const std::vector<std::pair<std::string, double>>& amounts) {
  std::vector<double> at(amounts.size());
  std::vector<size_t> lengths;
  for (const auto& a : amounts) lengths.push_back(rt::utf8Length(a.first));
  double limit = 1e9;  // where the figures of the amount to the right begin, less a blank
  for (size_t i = amounts.size(); i-- > 0;) {
    const std::string& text = amounts[i].first;
    const size_t len = rt::utf8Length(text);
    at[i] = std::min(amountColumn(amounts[i].second, len), limit - static_cast<double>(len));
    // The blanks in front of a padded amount may stand over the one before; its figures not.
    const size_t lead = std::min(text.find_first_not_of(' '), text.size());
    limit = at[i] + static_cast<double>(lead) - 1;
  }
  r = placeAfterCaption(r, at, lengths, amounts.empty() ? std::string() : amounts[0].first);
  for (size_t i = 0; i < amounts.size(); ++i) say(r, at[i], amounts[i].first);
}

void threeColumns(double r, double first, int width, double net, double vat, double gross) {
  const double w = width;
  amountsInRow(r, {{fitted(net, width), first + w}, {fitted(vat, width), first + 17 + w}, {fitted(gross, width), first + 30 + w}});
}

void blankRow() { R_SAY(row() + 1, 0, Value(" ")); }

std::string discountCaption(double percent, const char* end, const std::string& document) {
  return document + "összege " + rt::str(percent, 4, 1) + " % " + (percent > 0 ? "engedménnyel" : "felárral    ") + end;
}
double discounted(double x, double percent) { return rt::money::percentOff(x, percent); }

}  // namespace vab::sales::totline
