#include "sales/proforma/layout1_header.h"

#include <algorithm>
#include <string>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/invoice_print/page_header.h"
#include "sales/proforma/shared_ops.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/words.h"

namespace vab::sales {

using rt::Value;
using namespace header_parts;

namespace {

double varNumber(std::string_view name) { return util::varValue(name).numberOr(0); }

// A partner's name cut for the right-hand column: the first part and the rest, the rest "" when
// it fits in 45 characters.
void partnerName(const Value& code, std::string& name, std::string& rest) {
  name = lookUp("partner", code, 2, false);
  rest.clear();
  DARABOL(name, rest, 45);
}

// Line n of the payer's address, its lines kept with "|" between them.
std::string addressLine(const std::string& address, size_t n) {
  return std::string(rt::alltrim(rt::memoLine(address, 79, n)));
}

bool sameCode(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return rt::alltrim(a.stringOr("")) == rt::alltrim(b.stringOr(""));
}

// The payment mode's name behind the customer's reference: condensed, ended by a carriage
// return, one column after a long reference; else plainly from c + 11 at the earliest.
void sayPaymentMode(double row, double c, const std::string& name) {
  const double col = R_P_COL().numberOr(0);
  if (col > c + 10 && rt::utf8Length(name) > 12) {
    const std::string on = PR_V(3);
    const std::string off = PR_V(4);
    say(row, col + 1, on + name + off + "\r");
  } else {
    say(row, std::max(col + 1, c + 11), name);
  }
}

void sayRemark(const std::string& remark, double c) {
  if (rt::isEmpty(Value(remark))) return;
  const size_t lines = rt::mlCount(remark, 79);
  for (size_t i = 1; i <= lines; ++i) {
    const std::string line(rt::rtrim(rt::memoLine(remark, 79, i)));
    if (rt::alltrim(line).empty()) continue;
    say(R_P_ROW().numberOr(0) + 1, c, line);
  }
}

}  // namespace

void ESZFEJNYOM(Value& page, const Value& /*unused*/) {
  auto& areas = table::workAreas();
  table::WorkArea* h = areas.currentArea();
  if (!h) return;
  const int headerArea = areas.current();

  const int nLap = static_cast<int>(page.numberOr(0)) + 1;
  page = Value(nLap);
  code(10);
  code(4);
  code(2);

  const double r = varNumber("K_ROW"), c = varNumber("K_POS"), c2 = c + 40;
  if (nLap > 1) {
    if (graphicOutput()) {
      util::callIfExists("ZTEGMENTCLOSE");
      RPAGECLOSE(Value::number(c));
      RPAGEINIT(Value(nLap));
      ZTEGMENTINIT(Value("12.Courier New"));
    }
    say(0, c + 72, rt::str(nLap, 3) + ".lap");
  }

  auto field = [h](const char* name) { return fieldOf(*h, name); };
  const Value payer = field("RFIZETOKOD"), customer = field("RVEVOKOD");
  const Value site = util::varValue("TelepSzam");
  auto siteField = [&site](int n) { return lookUp("tphely", site, n, false); };
  const bool deleted = h->deleted();
  const bool foreign = !rt::isEmpty(ESZFDEVNEM());

  std::string payerName, payerRest;
  partnerName(payer, payerName, payerRest);
  std::string customerName, customerRest;
  if (!sameCode(payer, customer)) partnerName(customer, customerName, customerRest);
  const std::string address = rt::strtran(lookUp("partner", payer, 6, false), "|", "\r\n");
  const std::string modeName = lookUp("fizmod", field("RFIZETMOD"), 2, false);
  reselect(headerArea);

  sayBold(r, c2, payerName);
  sayBold(r, c, siteField(3));
  sayBold(r + 1, c2, payerRest);
  if (deleted) sayBold(r + 1, c, "STORNIROZOTT SZÁMLA");
  sayCondensedIfLong(r + 2, c, siteField(4));
  say(r + 2, c2, addressLine(address, 2) + " " + addressLine(address, 1));
  sayCondensedIfLong(r + 3, c, siteField(5));
  {
    std::string line3 = addressLine(address, 3);
    if (foreign) line3 += " " + partnerCountry(payer);
    say(r + 3, c2, line3);
  }
  say(r + 4, c, siteField(6));
  say(r + 5, c, siteField(8));
  say(r + 5, c2, customerName);
  R_SAY(r + 6, c + 20, lookup::KODKIF(rt::publics::get("tphely"), site, Value(7), Value(false)));
  say(r + 6, c2, customerRest);
  reselect(headerArea);

  say(r + 9, c, trimmed(field("RVRENDSZAM")));
  sayPaymentMode(r + 9, c, modeName);
  say(r + 9, c + 27, "Előszámla");
  R_SAY(r + 9, c + 41, Value(rt::clock::today()));
  {
    const rt::Date due = EFIZHATGEN(field("RFIZETMOD"));
    reselect(headerArea);
    R_SAY(r + 9, c + 54, Value(due));
  }
  {
    const Value number = field("RRENDSZAM");
    sayBold(r + 9, c + 70, number.isNumeric() ? rt::str(number.asNumber(), 10) : number.stringOr(""));
  }

  say(r + 12, c, "Ügyintézőnk : " + siteField(9));
  reselect(headerArea);
  if (const Value contact = field("RVUGYINT"); !rt::isEmpty(contact))
    say(r + 12, c2, "Ügyintézőjük : " + contact.stringOr(""));
  sayRemark(field("RMEGJ").stringOr(""), c);
  if (R_P_ROW().numberOr(0) < r + 17) say(r + 17, 0, " ");

  for (const char* t : {"tphely", "fizmod"})
    if (const Value d = rt::publics::get(t); TableDesc::isDescriptor(d)) DB_IO(d, DBIO_CLOSE);
  reselect(headerArea);
}

VAB_REGISTER(sales_proforma_header1) {
  rt::registerFunction("ESZFEJNYOM", [](rt::Args a) {
    Value page = a[1];
    ESZFEJNYOM(page, a[2]);
    if (a.count() >= 1) a.ref(1) = page;
    return Value();
  }, 0, 2);
}

}  // namespace vab::sales
