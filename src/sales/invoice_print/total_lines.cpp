#include "sales/invoice_print/total_lines.h"

#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/strings.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "sales/helpers/amount_width.h"
#include "sales/invoice_print/print_job.h"
#include "util/byname.h"

namespace vab::sales::totline {

using rt::Value;

double clean(double x) { return rt::roundHalfAway(x, 9); }
double row() { return R_P_ROW().numberOr(0); }
double kPos() { return util::varValue("K_POS").numberOr(0); }

std::string pic(double x) { return rt::transform(Value::number(x), kPicture); }
std::string fitted(double x, int width, const char* picture) {
  return SZAMLENELL(Value(rt::transform(Value::number(x), picture)), Value(width), Value(true), Value(true));
}

void say(double r, double col, const std::string& text) { R_SAY(r, kPos() + col, Value(text)); }
void sayBold(double r, double col, const std::string& text) { sayBetween(r, kPos() + col, text, 5, 6); }
void blankRow() { R_SAY(row() + 1, 0, Value(" ")); }

std::string discountCaption(double percent, const char* end, const std::string& document) {
  return document + "összege " + rt::str(percent, 4, 1) + " % " + (percent > 0 ? "engedménnyel" : "felárral    ") + end;
}
double discounted(double x, double percent) { return clean(x * ((100 - percent) / 100)); }

}  // namespace vab::sales::totline
