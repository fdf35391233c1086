#include "purchase/supplier_orders/proforma.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "purchase/supplier_orders/letter.h"
#include "purchase/supplier_orders/proforma_lines.h"
#include "sales/invoice_print/print_job.h"
#include "sales/order_print/dates_words.h"
#include "sales/order_print/letter_helpers.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/letter_setup.h"
#include "sales/order_print/letterhead.h"
#include "sales/order_print/print_tables.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using namespace sales::order_print::letter_parts;

namespace {

constexpr const char* kFont = "12.Courier New";
constexpr int kF4 = -3, kF5 = -4;
constexpr double kLeft = 4, kWidth = 75;
constexpr size_t kAddressWidth = 25, kAddressLines = 3;

Value headerDescriptor() {
  const Value d = rt::publics::get("srendfej");
  return TableDesc::isDescriptor(d) ? d : Value();
}

Value callMethod(const Value& o, const char* name, std::vector<Value> args) {
  return o.isObject() ? o.asObject()->callMethod(name, rt::Args(std::span<Value>(args))) : Value();
}

// The title double size. A text printer gets its double-strike, double-height and double-width
// codes around the word; graphic and PDF pages draw it bold in a font twice the size, at the
// page's pitch, on the page's own grid, so nothing after it moves.
void title(double r, double c, const std::string& text) {
  if (!graphicPrint()) {
    std::string s = PR_V(14);
    s += "\x1bw\x01\x1bW\x01";
    s += text;
    s += std::string("\x1bW\0\x1bw\0", 6);
    s += PR_V(15);
    say(r, c, s);
    return;
  }
  PRINTCODES(PR_V(5));
  const Value o = currentPrintObject();
  if (LPDF(o)) {
    callMethod(o, "SetFontSize", {Value(24)});
    say(r, c, text);
    callMethod(o, "SetFontSize", {Value(0)});  // the page's own size
  } else if (auto p = currentRPrinter()) {
    ZTEGMENTINIT(Value("24.Courier New"));
    p->setFontHeight(p->nFontMeretY * 2);
    say(r, c, text);
    ZTEGMENTINIT(Value(kFont));
  } else {
    say(r, c, text);
  }
  PRINTCODES(PR_V(6));
}

// The left margin a graphic job sets to 0, given back however the form ends.
struct MarginBack {
  bool set = false;
  int before = 0;
  explicit MarginBack(bool graphic) {
    if (!graphic) return;
    before = SETBALMARGO();
    SETBALMARGO(Value(0));
    set = true;
  }
  ~MarginBack() {
    if (!set) return;
    try {
      SETBALMARGO(Value(before));
    } catch (const std::exception&) {  // already leaving on the form's own fault
    }
  }
  MarginBack(const MarginBack&) = delete;
  MarginBack& operator=(const MarginBack&) = delete;
};

// The partner block's values.
struct Partner {
  Value code;
  std::string name;
  std::vector<std::string> address;
  bool domestic = false;
};

Partner partnerOf(const Value& code) {
  const Value partners = rt::publics::get("partner");
  Partner p;
  p.code = code;
  if (!TableDesc::isDescriptor(partners)) return p;
  p.name = std::string(rt::rtrim(lookup::KODKIF(partners, code, Value(2), Value(false)).stringOr("")));
  p.address = addressLines(lookup::KODKIF(partners, code, Value(6), Value(false)).stringOr(""), kAddressWidth);
  if (p.address.size() > kAddressLines) p.address.resize(kAddressLines);
  // Only the Hungarian code exactly ("H" and two blanks) is domestic; an empty one is not.
  const Value country = lookup::KODKIF(partners, code, Value(4), Value(false));
  p.domestic = country.isString() && rt::padr(country.asString(), 3) == "H  " && !country.asString().empty();
  return p;
}

void headerBlock(bool german, const Value& number, const Partner& p) {
  const rt::Date today = rt::clock::today();
  title(row() + 3, kLeft + (kWidth - 18) / 2, german ? "Proforma" : "Előszámla");
  say(row() + 3, kLeft, german ? "Firma :" : "Vevő :");
  sales::sayBetween(row() + 1, 14, p.name + " (" + rt::str(p.code.numberOr(0), 4) + ")", 5, 6);
  for (size_t i = 0; i < kAddressLines; ++i) say(row() + 1, 17, i < p.address.size() ? p.address[i] : std::string());
  const double c = german ? 47 : 50;
  say(row() + 2, c, german ? "Rechnung Nummer : " : "Számlaszám   : ");
  sales::sayBetween(row(), col(), "P" + rt::str(number.numberOr(0), 10), 5, 6);
  say(row() + 1, c, std::string(german ? "Rechnung Datum  : " : "Számla dátum : ") + rt::dtoc(today));
}

void closing(bool german, const Value& site, const std::string& notes) {
  if (!trimmed(notes).empty()) {
    double r = row() + 2;
    for (const std::string& line : rt::memoLines(notes, static_cast<size_t>(kWidth))) {
      say(r, kLeft, trimmed(line));
      r = row() + 1;
    }
  }
  const rt::Date today = rt::clock::today();
  say(row() + 2, kLeft,
      sales::order_print::FELHSZEKH(site) + ", " + (german ? sales::order_print::MDYN(today, false) : sales::order_print::MDY(today)));
}

// The header table the list runs on: the current work area when it is that table, else opened.
table::WorkArea* headerTable() {
  return currentOrOpened(headerDescriptor());
}

// The list's two keys for its time, the caller's own given back after.
struct ListKeys {
  Value f4 = lookup::common::keyOf(kF4), f5 = lookup::common::keyOf(kF5);
  ListKeys() {
    using lookup::common::block;
    using lookup::common::fieldOfRow;
    lookup::common::setKey(kF4, block([] { return rt::callFunction("PROFORM", {fieldOfRow(2), Value(false)}); }, "{||PROFORM(FieldGet(2),.F.)}"));
    lookup::common::setKey(kF5, block([] { return rt::callFunction("SRENDFKARB", {fieldOfRow(2), Value(4)}); }, "{||SRendFKarb(FieldGet(2),4)}"));
  }
  ~ListKeys() {
    try {
      lookup::common::setKey(kF4, f4);
      lookup::common::setKey(kF5, f5);
    } catch (const std::exception&) {  // already leaving on an error
    }
  }
  ListKeys(const ListKeys&) = delete;
  ListKeys& operator=(const ListKeys&) = delete;
};

}  // namespace

void PROFORM(const Value& number, const Value& germanArg) {
  VAB_PROC("PROFORM");
  const bool german = germanArg.logicalOr(false);
  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt", "lPrinter"}) scope.declare(n);
  scope.declare("nLap", Value(0));
  scope.declare("K_ROW", Value(2));
  scope.declare("K_POS", Value(4));

  table::WorkArea* h = headerTable();
  if (!h) return;
  const AreaPlaceBack back(*h);
  if (h->order() != 1) h->setOrder(1);

  // The order first: one deleted at another station since the list showed it is not there.
  if (!h->seek(number, false) || h->eof() || h->deleted()) {
    rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("Nincs ilyen rendelésszám !")});
    return;
  }
  const uint32_t orderRec = h->recNo();
  const Value site = h->fieldGet(1);
  const std::string notes = h->fieldGet(11).stringOr("");
  const Partner partner = partnerOf(h->fieldGet(6));

  // A foreign partner's currency before any output: given up, nothing is printed.
  std::string currency = "   ";
  if (!partner.domestic) {
    const std::optional<std::string> chosen = askProformaCurrency();
    if (!chosen) return;
    currency = *chosen;
  }

  const sales::order_print::LetterSetup setup = sales::order_print::readLetterSetup("PRRENDAJ.TXT");
  rt::assignVar("lPrinter", Value(setup.lPrinter));
  const bool graphic = graphicPrint();
  const MarginBack margin(graphic);
  sales::order_print::LetterRun run(setup, graphic, graphic ? std::string() : PR_V(1));
  if (!run.started()) return;

  table::workAreas().select(back.area());
  h = table::workAreas().area(back.area());
  h->goTo(orderRec);
  sales::order_print::CEGFEJLEC(Value::number(kLeft));
  table::workAreas().select(back.area());
  headerBlock(german, number, partner);

  printProformaLines(number, partner.domestic, currency);
  table::workAreas().select(back.area());
  h->goTo(orderRec);
  closing(german, site, notes);
  run.finish();
}

void PROFNYOM() {
  VAB_PROC("PROFNYOM");
  const AreaKeeper keep;
  // The tables of this task's supplier-order prints; another window's stay its own.
  sales::order_print::useSupplierPrintTables(false);
  useSupplierLetterTables(false);
  const Value head = headerDescriptor();
  if (head.isNil()) return;

  const std::string caption = util::varValue("lHun").logicalOr(false) ? "Saját megrendelések" : "*************";
  const std::string help = WMG("K") + ",Nyomtatás:Enter,Magyar:F4,Megnéz:F5";
  const ListKeys keys;
  const Value enter = lookup::common::block([] { return rt::callFunction("PROFORM", {lookup::common::fieldOfRow(2), Value(true)}); },
                                            "{||PROFORM(FieldGet(2),.T.)}");
  browseOrderHeaders(head, caption, help, enter, 3);
}

VAB_REGISTER(purchase_supplier_proforma) {
  rt::registerEntryPoint("PROFNYOM", [](rt::Args) {
    PROFNYOM();
    return Value();
  }, 0, 0);
  rt::registerFunction("PROFORM", [](rt::Args a) {
    PROFORM(a[1], a[2]);
    return Value();
  }, 1, 2);
}

}  // namespace vab::purchase::supplier_orders
