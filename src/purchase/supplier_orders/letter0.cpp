#include "purchase/supplier_orders/letter0.h"

#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "purchase/supplier_orders/header_browse.h"
#include "purchase/supplier_orders/letter0_items.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/order_print/dates_words.h"
#include "sales/order_print/letter_helpers.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/letter_setup.h"
#include "sales/order_print/print_tables.h"
#include "sales/variants/captions.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using namespace sales::order_print::letter_parts;

namespace {

constexpr double kWidth = 75;
constexpr size_t kAddressWidth = 25;

// What one letter works with.
struct Letter0 {
  bool hun = true, request = false, lPrinter = true, graphic = false, lkatoze = false;
  double left = 4;
  int language = 1;
  std::string letter = "M", currency, contact;
};

// The engine's left margin set to 0 for a graphic letter and given back however the letter ends.
class MarginZero {
 public:
  explicit MarginZero(bool graphic) : on_(graphic) {
    if (!on_) return;
    own_ = printState().margin;
    before_ = leftMarginTenthMm();
    SETBALMARGO(Value(0));
  }
  ~MarginZero() {
    if (!on_) return;
    SETBALMARGO(Value::number(before_ / 10));
    printState().margin = own_;
  }
  MarginZero(const MarginZero&) = delete;
  MarginZero& operator=(const MarginZero&) = delete;

 private:
  bool on_ = false;
  std::optional<double> own_;
  double before_ = 0;
};

std::string dateText(const Value& v) {
  if (!v.isDate() || rt::isEmpty(v)) return {};
  return rt::dtoc(v.asDate());
}

// A page break with the letterhead of site 1 and the page number.
void letterheadPage(const Letter0& l) {
  const int page = static_cast<int>(varNumber("nLap")) + 1;
  rt::assignVar("nLap", Value(page));
  rt::callFunction("CEGFEJLEC", {Value::number(l.left), Value(1), Value(page)});
}

void title(const Letter0& l) {
  const double r = row() + 3;
  if (!l.lPrinter) {
    const double w = l.hun ? 17 - (l.request ? 0 : 5) : 12;
    say(r, l.left + (kWidth - w) / 2, l.request ? "Ajánlatkérés" : (l.hun ? "R e n d e l é s" : "Bestellung"));
    return;
  }
  if (l.language == 4) return;
  if (l.graphic) ZTEGMENTINIT(Value("16.Courier New CE"));
  double c = 0;
  std::string text;
  switch (l.language) {
    case 2:
      c = l.left + ((kWidth - 15) - (l.request ? 2 : 0)) / 2;
      text = l.request ? "Anfrage" : "Bestellung";
      break;
    case 3:
      c = l.left + (kWidth - (l.request ? 20 : 6)) / 2;
      text = l.request ? "Deliverer's inquiry" : "Order";
      break;
    default:
      c = l.left + ((kWidth - 17) - (l.request ? 0 : 5)) / 2;
      text = l.request ? "Ajánlatkérés" : "Rendelés";
      break;
  }
  sales::sayBetween(r, c, text, 7, 8);
  if (l.graphic) ZTEGMENTINIT(Value("12.Courier New"));
}

void supplierBlock(const Letter0& l, table::WorkArea& h, int headerArea) {
  const Value partners = rt::publics::get("partner");
  const Value supplier = h.fieldGet(h.fieldPos("SSZALLKOD"));
  const std::string name(rt::rtrim(trimmed(lookup::KODKIF(partners, supplier, Value(2), Value(false)))));
  const std::vector<std::string> address =
      addressLines(trimmed(lookup::KODKIF(partners, supplier, Value(6), Value(false))), kAddressWidth);
  const std::string phone = trimmed(lookup::KODKIF(partners, supplier, Value(8), Value(false)));
  selectArea(headerArea);

  if (l.lkatoze) say(row() + 2, l.left, "");
  else say(row() + 3, l.left, l.hun ? "Szállító :" : "Firma :");
  sales::sayBetween(row(), l.left + 12, name, 5, 6);
  say(row(), col(), " (" + rt::str(supplier.numberOr(0), 4) + ")");
  for (size_t i = 0; i < 3; ++i) say(row() + 1, l.left + 14, i < address.size() ? trimmed(address[i]) : std::string());
  if (const size_t fax = rt::upper(phone).find("FAX"); fax != std::string::npos) say(row(), 50, phone.substr(fax));

  if (l.lkatoze) say(row() + 1, l.left, "");
  else say(row() + 1, l.left, l.hun ? "Ügyintéző:" : "z.HD. :");
  sales::sayBetween(row(), l.left + 12, trimmed(h.fieldGet(h.fieldPos("SUGYINT"))), 5, 6);
}

void orderDetails(const Letter0& l, table::WorkArea& h, int headerArea) {
  if (l.language == 4) return;
  const Value number = h.fieldGet(h.fieldPos("SRENDSZAM"));
  const std::string date = dateText(h.fieldGet(h.fieldPos("SRENDDAT")));
  const std::string deadline = rt::dtoc(h.fieldGet(h.fieldPos("SSZALLDAT")).isDate() ? h.fieldGet(h.fieldPos("SSZALLDAT")).asDate()
                                                                                      : rt::Date());
  const std::string parity = h.fieldGet(h.fieldPos("SPARITAS")).stringOr("");
  const std::string payment =
      trimmed(sales::IDKODNEV(rt::publics::get("fizmod"), Value(l.hun ? 1 : 2), h.fieldGet(h.fieldPos("SFIZETMOD"))));
  const std::string delivery =
      trimmed(lookup::KODKIF(rt::publics::get("szallmod"), h.fieldGet(h.fieldPos("SSZALLMOD")), Value(2), Value(false)));
  selectArea(headerArea);
  const std::string numberText = trimmed(number);
  const double a = l.left + 4, b = l.left + 44;
  struct Captions {
    std::string date, number, contact, deadline, payment, parity, delivery;
  } c;
  switch (l.language) {
    case 2:
      c = {(l.request ? "Datum unsere Preisanfr." : "Bestelldatum") + std::string(":"),
           (l.request ? "Unsere Preisanfr.Nr.:" : "Bestellnummer") + std::string(":"), "Vertreter : ", "Liefertermin: ",
           "Zahlungsbed.: ", "Parität : ", "Lieferart : "};
      break;
    case 3: {
      const std::string txt = l.request ? " our inquiry" : " our order";
      c = {"Date of" + txt + ":", "Nr. of" + txt + ":", "Our official in charge : ", "Date of delivery: ", "Way of the payment: ",
           "Place of destination : ", "Way of delivery : "};
      break;
    }
    default: {
      const std::string txt = l.request ? "Aj.kérésünk" : "Rendelésünk";
      c = {txt + " kelte : ", txt + " száma : ", "Ügyintézőnk : ", "Kért száll.hat.idő: ", "Fizet.mód : ", "Paritás : ", "Száll.mód : "};
      break;
    }
  }
  say(row() + 2, a, c.date + date);
  say(row(), b, c.number);
  sales::sayBetween(row(), col(), numberText, 5, 6);
  say(row() + 1, a, c.contact + l.contact);
  say(row(), b, c.deadline + deadline);
  say(row() + 1, b, c.payment + payment);
  say(row() + 1, a, c.parity + parity);
  say(row(), b, c.delivery + delivery);
}

// After the items: the remark, place and date, the closing text.
void closing(const Letter0& l, table::WorkArea& h, int headerArea) {
  const std::string remark = h.fieldGet(h.fieldPos("SMEGJ")).stringOr("");
  const Value site = h.fieldGet(h.fieldPos("STELEPKOD"));
  const std::vector<std::string> lines =
      trimmed(remark).empty() ? std::vector<std::string>{} : rt::memoLines(remark, static_cast<size_t>(kWidth));
  double next = row() + 1;
  if (row() + static_cast<double>(lines.size()) > 58) {
    letterheadPage(l);
    next = row() + 1;
  }
  for (const std::string& line : lines) {
    if (row() > 60) {
      letterheadPage(l);
      next = row();
    }
    next += 1;
    say(next, l.left, trimmed(line));
  }
  selectArea(headerArea);
  const rt::Date today = rt::clock::today();
  const std::string town = sales::order_print::FELHSZEKH(site);
  say(row() + 2, l.left, town + ", " + (l.hun ? sales::order_print::MDY(today) : sales::order_print::MDYN(today, false)));
  selectArea(headerArea);
  sales::order_print::RENDVEG();
  selectArea(headerArea);
}

}  // namespace

void SLEVELPH0(const Value& numberArg, const Value& hungarian, const Value& requestArg) {
  VAB_PROC("SLEVELPH0");
  Letter0 l;
  l.hun = hungarian.logicalOr(true);
  l.request = requestArg.logicalOr(false);
  l.lkatoze = sales::variantOn("LKATOZE");
  const AreaKeeper keep;

  // The header table of the kind; without a number the order is picked from its list.
  sales::order_print::useSupplierPrintTables(l.request);
  const Value headDesc = rt::publics::get(sales::order_print::printTables().header);
  if (!TableDesc::isDescriptor(headDesc)) return;
  Value number = numberArg;
  if (number.isNil()) {
    number = pickSupplierOrder(Value(l.request));
    if (number.isNil()) return;
  }
  int headerArea = table::workAreas().current();
  {
    const table::WorkArea* cur = table::workAreas().area(headerArea);
    if (!cur || rt::upper(cur->alias()) != rt::upper(TableDesc(headDesc).alias())) {
      if (!DBSELECT(headDesc, Value(false), Value(1))) return;
      headerArea = table::workAreas().current();
    }
  }

  // 1.2 The PRIVATE values of the letter and of the routines it calls; the printer set-up.
  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt", "lPrinter"}) scope.declare(n);
  Value& cVezer = scope.declare("cVezer", Value(""));
  scope.declare("nLap", Value(1));
  scope.declare("K_ROW", Value(2));
  scope.declare("K_POS", Value(4));
  const sales::order_print::LetterSetup setup = sales::order_print::readLetterSetup("PRRENDAJ.TXT");
  l.lPrinter = setup.lPrinter;
  rt::assignVar("lPrinter", Value(l.lPrinter));
  sales::SETSRVPRSOR();
  l.left = varNumber("K_POS");
  cVezer = Value(setup.control);

  // 1.3-1.4 The print run; the pitch and the control text first.
  l.graphic = graphicPrint();
  const MarginZero margin(l.graphic);
  const std::string pitch = PR_V(l.left > 2 ? 2 : 1);
  sales::order_print::LetterRun run(setup, l.graphic, pitch);
  if (!run.started()) return;
  if (l.graphic) {
    if (!pitch.empty()) PRINTCODES(pitch);
    if (!setup.control.empty()) PRINTCODES(setup.control);
  }
  selectArea(headerArea);
  table::WorkArea* h = table::workAreas().area(headerArea);

  // 1.5 Our contact person, the currency and the document language.
  l.contact = l.lkatoze ? trimmed(util::callIfExists("UGYNVAL").stringOr(""))
                        : trimmed(lookup::KODKIF(rt::publics::get("tphely"), Value(1), Value(9), Value(false)));
  selectArea(headerArea);

  // 1.6 The order.
  if (h->order() != 1) h->setOrder(1);  // the caller's order comes back with `keep`
  if (!h->seek(number) || h->eof() || h->deleted()) {
    rt::callFunction("RMESSAGEBOX", {Value(), Value(WMG("H")), Value("Nincs ilyen rendelésszám !")});
    run.finish();
    return;
  }
  const uint32_t headerRec = h->recNo();
  const int devizaPos = h->fieldPos("SDEVIZA");
  l.currency = devizaPos > 0 ? trimmed(h->fieldGet(devizaPos)) : std::string();
  if (!l.currency.empty() && VANFILE("IDNYSZLA.TXT")) {
    const std::string answer = rt::upper(trimmed(util::callIfExists("NYELVVAL").stringOr("M")));
    if (!answer.empty() && answer != "M") {
      l.letter = answer;
      l.language = sales::NYELVPOS(answer);
    }
    selectArea(headerArea);
    h->goTo(headerRec);
  }

  // 2. The letter head.
  rt::callFunction("CEGFEJLEC", {Value::number(l.left)});
  selectArea(headerArea);
  h->goTo(headerRec);
  title(l);
  supplierBlock(l, *h, headerArea);
  h->goTo(headerRec);
  orderDetails(l, *h, headerArea);
  h->goTo(headerRec);

  // 3. The items.
  SRNYOMH0(number, Value(l.hun), Value(l.request), Value::number(l.left), Value(l.currency), Value(l.letter));
  selectArea(headerArea);
  h->goTo(headerRec);

  // 4.-5. The end of the letter and of the job.
  closing(l, *h, headerArea);
  run.finish();
}

VAB_REGISTER(purchase_supplier_letter0) {
  rt::registerEntryPoint("SLEVELPH0", [](rt::Args a) { return SLEVELPH0(a[1], a[2], a[3]), Value(); }, 0, 3);
}

}  // namespace vab::purchase::supplier_orders
