#include "purchase/supplies/voucher.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "purchase/supplies/voucher_lines.h"
#include "sales/helpers/output_device.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/letterhead.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/workarea_save.h"
#include "util/value_text.h"

namespace vab::purchase::supplies {

using rt::Value;
using namespace sales::order_print::letter_parts;

namespace {

constexpr int kF5 = -4;
constexpr double kTitleWidth = 75;
constexpr size_t kAddressWidth = 25, kAddressLines = 3;
constexpr const char* kClosingFile = "BESZSZOV.TXT";

// A file of the data directory by its own name, not along the path list.
bool plainFile(const char* name) { return rt::findInDir(rt::taskDataDir(), name).has_value(); }

std::string plainFileText(const char* name) {
  const std::string dir = rt::taskDataDir();
  const auto found = rt::findInDir(dir, name);
  std::string bytes;
  if (!found || !rt::readFile(dir + "/" + *found, bytes)) return {};
  return rt::findInvalidUtf8(bytes) == std::string::npos ? bytes : rt::toUtf8(bytes, rt::CodePage::Cp852);
}

bool answeredYes(const char* question) {
  const Value a = rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")});
  return rt::upper(a.stringOr("")) == "I";
}

// The supplier as the voucher names it; a code without a partner gives the look-up's not-found
// texts and counts as foreign.
struct Supplier {
  std::string name, phone;
  std::vector<std::string> address;
  bool domestic = false;
};
Supplier supplierOf(const Value& code, int back) {
  Supplier s;
  const Value partners = rt::publics::get("partner");
  if (TableDesc::isDescriptor(partners)) {
    s.name = sales::codeText(partners, code, 2);
    s.address = addressLines(sales::codeText(partners, code, 6), kAddressWidth);
    s.phone = sales::codeText(partners, code, 8);
    const Value country = lookup::KODKIF(partners, code, Value(4), Value(false));
    const std::string c = rt::padr(country.stringOr(""), 2);
    s.domestic = c.starts_with("H ") || c.starts_with("HU");
  }
  if (s.address.size() > kAddressLines) s.address.resize(kAddressLines);
  selectArea(back);
  return s;
}

// One voucher's print job, from its start to its end: ended by finish(), and on any other way
// out (an error on the way) given up, so no printing window, print object or printer device
// outlasts the voucher.
class VoucherJob {
 public:
  explicit VoucherJob(bool graphic) : graphic_(graphic) {
    if (graphic_) {
      rt::assignVar("oWin", rt::callFunction("PRNTJELZ", {Value(true)}));
      RPRINTINIT();
      RPAGEINIT(Value(1));
      ZTEGMENTINIT(Value(SMPRFONT_G()));
      return;
    }
    rt::assignVar("oWin", rt::callFunction("PRNTJELZ"));
    sales::SETDEVICEP(Value(1));
    PRINTCODES(PR_V(1));
  }
  ~VoucherJob() {
    if (done_) return;
    try {
      rt::callFunction("ABLAKZAR");
      if (graphic_) {
        RPRINTCLOSE();
      } else {
        sales::SETDEVICES();
      }
    } catch (const std::exception&) {  // already unwinding from the voucher's own fault
    }
  }
  VoucherJob(const VoucherJob&) = delete;
  VoucherJob& operator=(const VoucherJob&) = delete;

  void finish() {
    done_ = true;
    if (graphic_) {
      rt::callFunction("RSEGMENTCLOSE");
      RPAGECLOSE();
      rt::callFunction("ABLAKZAR");
      rt::callFunction("RPREVIEW", {Value(), firmBegins("NEPO") ? Value(2) : Value()});
      RPRINTCLOSE();
      return;
    }
    print::PrinterDevice::eject();
    util::callIfExists("RPRINTSET", {Value("")});
    sales::SETDEVICES();
    rt::callFunction("ABLAKZAR");
  }

 private:
  bool graphic_ = false, done_ = false;
};

// The header table: the caller's area when it is BSZFEJ, else opened at order 1.
table::WorkArea* headerTable() {
  return currentOrOpened(rt::publics::get("bszfej"));
}

struct Header {
  Value id, site, supplier, multiplier;
  std::string waybill;
  rt::Date date;
  bool isReturn = false;
};

void headerBlock(const Header& hd, const Supplier& s, bool siteAddress) {
  const double m = varNumber("K_POS");
  const std::string title = hd.isReturn ? "Szállítólevél" : "Árubeszállítás";
  sales::sayBetween(row() + 2, m + (kTitleWidth - 30) / 2, title, 5, 6);
  say(row() + 1, m, hd.isReturn ? "Címzett :" : "Szállító:");
  sales::sayBetween(row(), m + 11, s.name, 5, 6);
  for (size_t i = 0; i < kAddressLines; ++i) say(row() + 1, m + 13, i < s.address.size() ? s.address[i] : std::string());
  if (sales::variantOn("LW_C") || util::markerFileFound("VEVTELSZ.TXT")) say(row() + 1, m + 13, s.phone);
  say(row() + 2, m, "Szállító azonosító : ");
  codes(5);
  say(row(), col(), "B" + trimmed(rt::str(hd.id.numberOr(0), 10)));
  codes(6);
  if (!hd.isReturn) {
    say(row(), m + 37, "Szállítólevél száma : ");
    sales::sayBetween(row(), col(), std::string(rt::rtrim(hd.waybill)), 5, 6);
  }
  say(row() + 1, m, "Szállítás dátuma   : " + rt::dtoc(hd.date, "yyyy.mm.dd"));
  const Value sites = rt::publics::get("tphely");
  say(row(), m + 37, std::string(hd.isReturn ? "Kiadó " : "Átvevő") + " tph.: " + sales::codeText(sites, hd.site, 2));
  if (siteAddress) say(row() + 1, m + 37, sales::codeText(sites, hd.site, 4));
  const double multiplier = hd.multiplier.numberOr(0);
  if (multiplier != 0 && multiplier != 1) say(row() + 1, m + 37, "Devizaszorzó : " + rt::transform(Value::number(multiplier, 5), "999.99999"));
}

void closingText() {
  const double m = varNumber("K_POS");
  say(row() + 2, m, "");
  std::string text = rt::strtran(plainFileText(kClosingFile), "\r\n", "\n");
  if (!text.empty() && text.back() == '\n') text.pop_back();
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    if (trimmed(line).empty()) {
      say(row() + 1, m, "");
    } else {
      for (const std::string& part : rt::memoLines(line, 100)) say(row() + 1, m, part);
    }
    start = end + 1;
  }
}

}  // namespace

void BSZPRINT(const Value& id) {
  VAB_PROC("BSZPRINT");
  // 1. The job's PRIVATE values; an installation's own voucher where it has one.
  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt"}) scope.declare(n);
  scope.declare("lPrinter", Value(true));
  scope.declare("K_ROW", Value(3));
  scope.declare("K_POS", Value(4));
  Value& nLap = scope.declare("nLap", Value(0));
  const bool graphic = graphicPrint();
  if (!graphic && util::markerFileFound("DMERLEG.TXT")) {
    util::callOrSay("KBeszallNyom", {id},
                    txt("A beszállítás nyomtatása (KBeszallNyom)", "Lieferscheindruck (KBeszallNyom)", "Supply voucher print (KBeszallNyom)"));
    return;
  }

  // The supply first, and the printer, before anything is asked or started: a supply deleted at
  // another station since the list showed it prints nothing.
  table::WorkArea* h = headerTable();
  if (!h) return;
  const AreaPlaceBack back(*h);
  if (h->order() != 1) h->setOrder(1);
  if (!h->seek(Value::number(id.numberOr(0))) || h->eof() || h->deleted()) {
    rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("Nincs ilyen beszállító azonosító !")});
    return;
  }
  const uint32_t headerRec = h->recNo();
  Header hd;
  hd.id = h->fieldGet(2);
  hd.site = h->fieldGet(1);
  hd.waybill = h->fieldGet(3).stringOr("");
  hd.date = h->fieldGet(4).isDate() ? h->fieldGet(4).asDate() : rt::Date();
  hd.supplier = h->fieldGet(5);
  hd.multiplier = h->fieldGet(7);
  hd.isReturn = hd.waybill.starts_with("Visszáru");
  if (!graphic && !rt::callFunction("PRINTTESZT").logicalOr(false)) return;

  // 2.-3. The questions.
  const bool closingFile = plainFile(kClosingFile);
  const bool prices = closingFile ? answeredYes("Ár kell a beszállítóra ?") : true;
  const bool positions = firmBegins("KATOZE") && answeredYes("Raktári pozíció kell a beszállítóra ?");

  // 4.-6. The job, the print positions, the date format.
  VoucherJob job(graphic);
  sales::SETBSZPRSOR();
  const double margin = varNumber("K_POS");
  const rt::DateFormatScope dates("yyyy.mm.dd");
  PRINTCODES(PR_V(1));

  // 9. The letterhead of the supply's site.
  table::workAreas().select(back.area());
  h = table::workAreas().area(back.area());
  h->goTo(headerRec);
  sales::order_print::CEGFEJLEC(Value::number(margin), hd.site, nLap, Value());
  nLap = Value(0);

  // 10. The header block.
  const Supplier supplier = supplierOf(hd.supplier, back.area());
  headerBlock(hd, supplier, closingFile);

  // 11. The items and the totals.
  table::workAreas().select(back.area());
  table::workAreas().area(back.area())->goTo(headerRec);
  BSZNYOM(hd.id, nLap, supplier.domestic, prices, positions);

  // 12. The closing text of site 2.
  if (closingFile && hd.site.numberOr(0) == 2) closingText();

  // 13. The end of the job.
  job.finish();
}

void BSZALLNYOM() {
  VAB_PROC("BSZALLNYOM");
  const Value head = rt::publics::get("bszfej");
  if (!TableDesc::isDescriptor(head) || !DBSELECT(head, Value(false), Value(1))) return;
  using lookup::common::block;
  using lookup::common::fieldOfRow;
  const Value enter = block([] { return rt::callFunction("BSZPRINT", {fieldOfRow(2)}); }, "{||BSZPRINT(FieldGet(2))}");
  struct F5 {
    Value before = lookup::common::keyOf(kF5);
    F5() {
      lookup::common::setKey(kF5, block([] { return util::callOrSay("BSZKARB", {fieldOfRow(2), Value(4)}, txt("Beszállítás", "Einlieferung", "Incoming supply")); },
                                        "{||BSZKARB(FieldGet(2),4)}"));
    }
    ~F5() {
      try {
        lookup::common::setKey(kF5, before);
      } catch (const std::exception&) {  // already leaving on an error
      }
    }
    F5(const F5&) = delete;
    F5& operator=(const F5&) = delete;
  } f5;

  const Value cols = Value::array({Value(2), Value(4), Value(3), Value::array({rt::publics::get("partner"), Value(5), Value(3)}), Value(6),
                                   Value(7), Value(8)});
  const Value start = block([] { return rt::callFunction("KBRGOBOTTOM"); }, "{||KBrGoBottom()}");
  std::vector<Value> a{head,
                       Value::array({Value(1), Value(1), Value(22), Value(79), Value(), Value(true), Value(3), Value(1)}),
                       Value::array({Value("Beszállítók listája"), Value(WMG("K") + ",Nyomtatás:Enter,Megnéz:F5"), start}),
                       cols,
                       Value(),
                       Value(),
                       Value(),
                       Value(),
                       Value(false),
                       Value(),
                       Value(),
                       enter,
                       Value(),
                       rt::callFunction("MFILL", {cols})};
  rt::callFunction("KODBROWSE", rt::Args(std::span<Value>(a)));
}

VAB_REGISTER(purchase_supply_voucher) {
  rt::registerEntryPoint("BSZALLNYOM", [](rt::Args) {
    BSZALLNYOM();
    return Value();
  }, 0, 0);
  rt::registerFunction("BSZPRINT", [](rt::Args a) {
    BSZPRINT(a[1]);
    return Value();
  }, 1, 1);
}

}  // namespace vab::purchase::supplies
