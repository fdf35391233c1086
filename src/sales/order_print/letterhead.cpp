#include "sales/order_print/letterhead.h"

#include <algorithm>
#include <string>

#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/print/printer_device.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/variants/captions.h"
#include "ui/lookup/code_lookup.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::sales::order_print {

using rt::Value;

namespace {

constexpr const char* kPageFont = "12.Courier New";

double memvarNumber(const char* name) {
  Value v;
  return rt::findVar(name, v) ? v.numberOr(0) : 0;
}

int languageOf(const Value& v) {
  if (v.isNumeric()) return static_cast<int>(v.asNumber());
  if (v.isString()) return NYELVPOS(rt::alltrim(v.asString()));
  return 1;
}

// A site field, trailing blanks removed.
std::string siteField(const Value& site, int field) {
  const Value v = lookup::KODKIF(rt::publics::get("tphely"), site, Value(field), Value(false));
  return std::string(rt::rtrim(v.isString() ? v.asString() : std::string()));
}

}  // namespace

void CEGFEJLEC(const Value& left, const Value& site, const Value& page, const Value& language) {
  const double kRow = memvarNumber("K_ROW"), kPos = memvarNumber("K_POS");
  const double row = kRow + 1, col = left.numberOr(0) + 37;
  const bool lwc = variantOn("LW_C");
  const int lang = languageOf(language);
  const bool graphic = graphicPrint();
  const double pageNo = page.isNumeric() ? page.asNumber() : 0;

  if (pageNo > 1) {
    if (graphic) {
      RPAGECLOSE(Value::number(kPos));
      RPAGEINIT(Value::number(pageNo));
      ZTEGMENTINIT(Value(kPageFont));
    }
    // On a character printer the move to a row above the head begins the new sheet.
    const std::string caption = IDSTR(1, lang);
    R_SAY(std::min(kRow - 1, 0.0), 70 + kPos - static_cast<double>(rt::utf8Length(caption)),
          Value(rt::str(pageNo, 3) + caption));
  } else if (!page.isNumeric() || pageNo >= 1) {
    if (R_P_ROW().numberOr(0) > 0) {
      if (graphic) {
        // Any number past 1 starts a new sheet; the caller's own count is not known here.
        RPAGECLOSE(Value::number(kPos));
        RPAGEINIT(Value(2));
        ZTEGMENTINIT(Value(kPageFont));
      } else {
        print::PrinterDevice::eject();
      }
    }
  }

  const Value siteNo = site.isNil() || rt::isEmpty(site) ? Value(1) : site;
  if (!lwc && !firmBegins("SULAVA")) {
    sayBetween(row, col, siteField(siteNo, 3), 5, 6);
    R_SAY(row + 1, col, Value(siteField(siteNo, 4)));
    R_SAY(row + 2, col, Value(std::string(lang == 1 ? "Levélcím:" : "Address:") + siteField(siteNo, 5)));
    R_SAY(row + 3, col, Value(siteField(siteNo, 6)));
  } else {
    // Pre-printed letter paper: only the print position moves past the head.
    R_SAY(row + 5, col, Value(""));
  }
}

VAB_REGISTER(order_print_letterhead) {
  rt::registerFunction("CEGFEJLEC", [](rt::Args a) { return CEGFEJLEC(a[1], a[2], a[3], a[4]), Value(); }, 1, 4);
}

}  // namespace vab::sales::order_print
