#include "purchase/supplier_orders/page_header.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_output.h"
#include "print/text/printer_codes.h"
#include "purchase/supplier_orders/letter.h"
#include "purchase/supplier_orders/print_switches.h"
#include "sales/helpers/document_small.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/variants/captions.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/words.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using sales::ADOSZAM;
using sales::IDKODNEV;
using sales::IDSTR;
using sales::SZLAKERET;

namespace {

constexpr const char* kFont = "12.Courier New";

std::string trimmed(const Value& v) {
  if (v.isString()) return std::string(rt::alltrim(v.asString()));
  if (v.isNil()) return {};
  return std::string(rt::alltrim(DATATOSTR(v)));
}
std::string trimmed(const std::string& s) { return std::string(rt::alltrim(s)); }
size_t len(const std::string& s) { return rt::utf8Length(s); }

double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
void say(double r, double c, const std::string& text) { R_SAY(r, c, Value(text)); }
void code(int n) { PRINTCODES(PR_V(n)); }

double privateNumber(const char* name) {
  Value v;
  return rt::findVar(name, v) ? v.numberOr(0) : 0;
}

// A field of a code table by code, as KODKIF gives it; an empty code an empty value.
Value codeValue(const char* table, const Value& key, int field) {
  if (rt::isEmpty(key)) return Value("");
  return lookup::KODKIF(util::varValue(table), key, Value(field), Value(false));
}
std::string codeText(const char* table, const Value& key, int field) { return trimmed(codeValue(table, key, field)); }

// The position of a field of a code table by its name, 0 without it; the work area stays.
int fieldPosIn(const char* table, std::string_view field) {
  table::WorkAreas& areas = table::workAreas();
  const int back = areas.current();
  int pos = 0;
  const Value desc = util::varValue(table);
  if (TableDesc::isDescriptor(desc) && DBSELECT(desc, Value(false), Value(1)))
    if (table::WorkArea* w = areas.currentArea()) pos = w->fieldPos(field);
  if (areas.area(back)) areas.select(back);
  return pos;
}

// A line longer than `limit` is printed at pitch 10 condensed and the pitch comes back after it.
void sayLong(double r, double c, const std::string& text, size_t limit) {
  if (len(text) <= limit) return say(r, c, text);
  R_SAY(r, c, Value(PR_V(1) + PR_V(3) + text));
  code(2);
  code(4);
}

// A picture file drawn into the rectangle of the print grid as the platform bitmap on the
// print object's drawing surface, or placed on the PDF page; false when it does not load.
bool drawPicture(const std::string& found, double left, double top, double right, double bottom, double* ratio = nullptr,
                 const std::function<void(double, double&, double&, double&, double&)>& place = {}) {
  std::string path;
  if (found.empty() || !rt::tryResolvePath(rt::taskDataDir(), found, path)) return false;
  auto bmp = std::make_shared<gui::Bitmap>();
  std::vector<Value> args{Value(path)};
  if (!bmp->callMethod("LoadFile", rt::Args(std::span<Value>(args))).logicalOr(false) || bmp->image().isNull() ||
      bmp->image().height() == 0)
    return false;
  const double r = static_cast<double>(bmp->image().width()) / bmp->image().height();
  if (ratio) *ratio = r;
  if (place) place(r, left, top, right, bottom);
  if (LPDF(currentPrintObject())) {
    NYOMTATBMPPDF(path, left, bottom, right, top);
  } else if (auto p = currentRPrinter()) {
    p->image(TR_X(left), TR_Y(bottom), TR_X(right), TR_Y(top), bmp->image());
  }
  bmp->destroy();
  return true;
}

// The item table's headings, two rows from column `kp`.
void headings(int lang, bool compressed, bool fofado, const std::string& currency, double kp) {
  const std::string vat = IDSTR(11, lang);
  const std::string percent = " % ";
  if (compressed) {
    if (lang == 2) {
      say(row() + 1, kp, "Pos.Specifikation       Einh.   Menge Einh.Preis    Betrag  " + vat + "      Betrag   Betrag " + currency);
      say(row() + 1, kp, std::string(50, ' ') + "ohne Mws  " + percent + "     des Mws      mit Mws");
    } else if (lang == 3) {
      say(row() + 1, kp, "Pos.Item               Unit Quantity Unitprice      Amount  " + vat + "      Amount  Amount " + currency);
      say(row() + 1, kp, std::string(14, ' ') + "intr.code" + std::string(28, ' ') + "w/o VAT  " + percent + "      of VAT      w. VAT");
    } else {
      say(row() + 1, kp,
          "Tét.Termék megnevezése (Cikksz:ITJ/SZJ/VT)              Menny.Mennyiség  Egységár       Érték  " + vat +
              "  Áthárított    Érték " + currency);
      const double r = row() + 1;
      say(r, kp, "sz.");
      say(r, kp + 56, "egys.");
      say(r, kp + 72, "ÁFA nélk.    ÁFA nélk.  %  ÁFA összege      ÁFA-val");
    }
    return;
  }
  if (lang == 2) {
    say(row() + 1, kp, "Pos.Specifikation       Einh.   Menge Einh.Preis     Betrag  " + vat + "      Betrag   Betrag " + currency);
    say(row() + 1, kp, std::string(50, ' ') + "ohne Mws  " + percent + "     des Mws      mit Mws");
  } else if (lang == 3) {
    say(row() + 1, kp, "Pos.Specifikation       Unit Quantity Unitprice      Amount  " + vat + "      Amount   Amount " + currency);
    say(row() + 1, kp, std::string(51, ' ') + "w/o VAT  " + percent + "      of VAT       w. VAT");
  } else if (fofado) {
    say(row() + 1, kp, "Tét.Cikkszám         Termék megnevezése                 Mennyiség Menny. Egységár" + currency + " Eng.");
    say(row() + 1, kp, "sz.                                                                egys.  ÁFA nélk.   %");
  } else {
    say(row() + 1, kp, "Tét.Termék megnevezése  Menny.Mennyiség Egységár      Érték  ÁFA  Áthárított   Érték " + currency);
    say(row() + 1, kp, "sz. Cikkszám ITJ/SZJ/VT  egys.          ÁFA nélk.  ÁFA nélk.  %  ÁFA összege     ÁFA-val");
  }
}

}  // namespace

SupplierLogoRect supplierLogoRect(double ratio, bool liFirm, double kRow, double kPos) {
  if (liFirm) return {kPos + 1, kRow + 2.5, 35, kRow + 7.5};
  if (ratio < 4) return {kPos + 5, kRow + 3.5, 29, kRow + 7.5};
  // Logos a little wider than the narrow ones keep a middle rectangle.
  if (ratio < 5) return {kPos + 3, kRow + 3.5, 31, kRow + 7.5};
  return {kPos, kRow + 3.5, 35, kRow + 7.5};
}

void SVFEJNYOM(Value& page, const Value& languageArg, const Value& requestArg, const Value& earlier) {
  VAB_PROC("SVFEJNYOM");
  table::WorkAreas& areas = table::workAreas();
  const int headArea = areas.current();
  table::WorkArea* h = areas.currentArea();
  if (!h) return;
  // 1. Four-digit years for the call; the caller's format comes back on every way out.
  std::optional<rt::DateFormatScope> dates(std::in_place, "yyyy.mm.dd");

  // 2. What the head works with.
  const int lang = static_cast<int>(languageArg.numberOr(1));
  const bool request = requestArg.logicalOr(false);
  const bool graphic = graphicPrint();
  const bool frame = SZLAKERET();
  const bool compressed = supplierRowsCompressed();
  const bool fofado = sales::variantOn("FOFADO");
  const bool lkatoze = sales::variantOn("LKATOZE");
  const bool busut = util::logicalIfExists("BUSUT", {}, false);
  const std::string title = IDSTR(request ? 17 : 16, lang);
  const int devizaPos = h->fieldPos("SDEVIZA");
  const std::string currencyCode = devizaPos > 0 ? trimmed(h->fieldGet(devizaPos)) : std::string();
  const std::string currency = currencyCode.empty() ? std::string(" Ft") : currencyCode;
  const std::string logo = FILEPATH("CEGLOGO.BMP");
  const std::string form = busut ? FILEPATH(request ? "SAJANL.BMP" : "SREND.BMP") : std::string();
  const bool formFlag = graphic && logo.empty() && !form.empty();
  const bool logoFlag = graphic && (!logo.empty() || !form.empty());
  const Value number = h->fieldGet("SRENDSZAM");
  const Value site = h->fieldGet("STELEPKOD");
  const Value supplier = h->fieldGet("SSZALLKOD");

  // 3.-4. The page counted; letter quality, condensed off, pitch 12.
  const int pageNo = static_cast<int>(page.numberOr(0)) + 1;
  page = Value(pageNo);
  code(10);
  code(4);
  code(2);

  // 5.-6. A page after a compressed one starts from the job's left column again.
  if (graphic && compressed && pageNo > 1) {
    PRSETBAZISNEXT();
    rt::assignVar("K_POS", Value::number(privateNumber("nK_Pos0")));
  }
  const double kr = privateNumber("K_ROW");
  double kp = privateNumber("K_POS");
  double right = kp + 45;

  // 7.-9. The page change and the page number.
  const std::string pageCaption = IDSTR(1, lang);
  const std::string numberCaption = lang == 2   ? std::string("Anfrage-Nr : ")
                                    : lang == 3 ? std::string("Number of inquiry : ")
                                                : std::string(request ? "Ajánlatkérés száma" : "Rendelés száma") + " : ";
  const std::string pageText = rt::padl(std::to_string(pageNo), 3) + pageCaption;
  if (pageNo > 1) {
    if (graphic) {
      RPAGECLOSE(Value::number(kp));
      RPAGEINIT(Value(pageNo));
      ZTEGMENTINIT(Value(kFont));
    }
    if (form.empty()) {
      say(lkatoze ? 1 : 0, kp + 84 - static_cast<double>(len(pageCaption)), pageText);
      code(5);
      say(kr, kp, numberCaption + DATATOSTR(number));
    }
  }

  // 10.-12. The title, or the order form picture; bold up to the names.
  code(5);
  if (!form.empty() && graphic) drawPicture(form, kp, kr, kp + 88, kr + RVBMPSOR());
  if (!form.empty() && pageNo > 1) {
    const double r = lkatoze ? 1 : 0.9;
    say(r, kp + 85 - static_cast<double>(len(pageCaption)), pageText);
    code(5);
    say(r, kp, numberCaption + DATATOSTR(number));
  }
  if (formFlag) {
    say(kr, kp, "");
  } else {
    sales::sayBetween(kr, kp + 38 - (static_cast<double>(len(title)) - 11) / 2, title, 7, 8);
  }

  // 13.-17. The block captions and the names.
  if (frame) {
    kp += 1;
    right += 1;
  }
  const std::string supplierCaption = IDSTR(3, lang);
  const std::string firmCaption = logoFlag && !formFlag ? std::string() : IDSTR(request ? 15 : 14, lang);
  const bool lpt = rt::upper(print::PrinterDevice::printFile()).starts_with("LPT");
  if (lpt) {
    say(kr + 2, right, supplierCaption);
    say(row(), kp, firmCaption);
  } else {
    say(kr + 2, kp, firmCaption);
    say(row(), right, supplierCaption);
  }
  std::string name = codeText("partner", supplier, 2), second;
  if (len(name) > 45) DARABOL(name, second, 45);
  const std::string firm = codeText("tphely", site, 3);
  double nameRow;
  if (lpt) {
    say(row() + 2, right, name);
    nameRow = row();
    if (!logoFlag) say(nameRow, kp, firm);
    say(nameRow + 1, right, second);
  } else {
    say(row() + 2, kp, logoFlag ? std::string() : firm);
    nameRow = row();
    say(nameRow, right, name);
    say(nameRow + 1, right, second);
  }
  code(6);

  // 18.-21. The site and seat lines; the supplier's address and country.
  const std::string siteLine = trimmed((fofado ? std::string("Telephely:") : std::string()) + codeText("tphely", site, 4));
  if (!logoFlag) sayLong(nameRow + 2, kp, siteLine, 35);
  const std::string address = rt::strtran(codeText("partner", supplier, 6), "|", "\r\n");
  const std::vector<std::string> lines = address.empty() ? std::vector<std::string>{} : rt::memoLines(address, 79);
  const auto line = [&lines](size_t n) { return n <= lines.size() ? trimmed(lines[n - 1]) : std::string(); };
  say(nameRow + 2, right, line(2) + " " + line(1));
  const std::string seat = (fofado ? std::string("Székhely :") : std::string()) + codeText("tphely", site, 5);
  if (!logoFlag) sayLong(nameRow + 3, kp, seat, 38);
  std::string third = line(3);
  if (!currencyCode.empty()) {
    const Value countryCode = codeValue("partner", supplier, 4);
    std::string country = codeText("orszag", countryCode, 1 + lang);
    if (country.empty()) country = codeText("orszag", countryCode, 2);
    third += (third.empty() ? "" : " ") + country;
  }
  say(nameRow + 3, right, third);

  // 22.-24. The site's phone, the supplier's fax, the bank account and the supplier's phone.
  say(row() + 1, kp, formFlag ? std::string() : codeText("tphely", site, 6));
  std::string phone = codeText("partner", supplier, 8);
  if (const size_t fax = rt::upper(phone).find("FAX"); fax != std::string::npos) {
    say(row(), right, phone.substr(fax));
    phone.clear();
  }
  say(row() + 1, kp, formFlag ? std::string() : IDSTR(5, lang) + " : " + codeText("tphely", site, 8));
  say(row(), right, phone);

  // 25.-26. The tax numbers.
  if (formFlag) {
    say(row() + 1, kp, "");
  } else if (const std::string own = trimmed(ADOSZAM(codeValue("tphely", site, 7))); !own.empty()) {
    say(row() + 1, kp, IDSTR(6, lang) + " : " + own);
  }
  if (const int taxPos = fieldPosIn("partner", "PADO"); taxPos > 0) {
    const std::string tax = trimmed(codeValue("partner", supplier, taxPos));
    if (!tax.empty()) say(row(), right, "Adóig.szám : " + trimmed(ADOSZAM(Value(tax))));
  }
  areas.select(headArea);
  h = areas.currentArea();

  // 27.-29. The contact persons.
  std::string person = codeText("tphely", site, 9);
  if (const int agentPos = h->fieldPos("SUGYNOK"); agentPos > 0 && !rt::isEmpty(h->fieldGet(agentPos)))
    person = codeText("ugynokok", h->fieldGet(agentPos), 2);
  areas.select(headArea);
  h = areas.currentArea();
  static const char* const kOurs[] = {"Ügyintézőnk : ", "Unser Sachbearbeiter : ", "Contact person : "};
  static const char* const kTheirs[] = {"Ügyintézőjük : ", "Ihr Sachbearbeiter : ", "Contact person : "};
  const size_t li = lang == 2 ? 1 : lang == 3 ? 2 : 0;
  say(row() + 1, kp, kOurs[li] + person);
  if (const std::string contact = trimmed(h->fieldGet("SUGYINT")); !contact.empty()) say(row(), right, kTheirs[li] + contact);
  if (frame) kp -= 1;

  // 30.-32. The order details on the first page; a rule under the blocks of later ones.
  if (pageNo == 1) {
    if (graphic) {
      if (!frame) RVONAL(Value(2), 88, row() + 1, Value::number(kp));
      say(row() + 1, 0, "");
    } else {
      say(row() + 1, kp, rt::replicate("═", 88));
    }
    const double dc = kp + 10, lc = dc - 4, rc = dc + 38;
    const std::string kind = request ? "Ajánlatkérésünk" : "Megrendelésünk";
    const std::string mode = codeText("szallmod", h->fieldGet("SSZALLMOD"), 2);
    areas.select(headArea);
    h = areas.currentArea();
    const Value ordered = h->fieldGet("SRENDDAT"), deadline = h->fieldGet("SSZALLDAT"), payment = h->fieldGet("SFIZETMOD");
    const std::string place = trimmed(h->fieldGet("SPARITAS"));
    const std::string orderDate = ordered.isDate() && !ordered.asDate().empty() ? rt::dtoc(ordered.asDate())
                                  : !ordered.isDate() && !rt::isEmpty(ordered) ? trimmed(ordered)
                                                                                : rt::dtoc(rt::clock::today());
    const std::string paymentName = rt::isEmpty(payment)  ? std::string()
                                    : lang == 2 || lang == 3 ? IDKODNEV(util::varValue("fizmod"), Value(lang), payment)
                                                             : codeText("fizmod", payment, 2);
    areas.select(headArea);
    h = areas.currentArea();
    const std::string numberText = trimmed(number), deadlineText = DATATOSTR(deadline);
    const std::string noun = rt::upper(h->alias()).find('A') != std::string::npos ? "inquiry" : "order";
    struct Details {
      std::string first, deadlineCaption, dated, modeCaption, place, payment;
      double deadlineGap;
    } d;
    if (lang == 2) {
      d = {"Unsere Anfrage-Nr : ", "Liefertermin : ", "vom : " + orderDate, "Transportart : ", "Ort der übernahme : " + place,
           "Zahlungsbedingungen : " + paymentName, 0};
    } else if (lang == 3) {
      d = {"Number of our " + noun + ": ", "Date of delivery  : ", "Date of our " + noun + "  : " + orderDate, "Mode of transport : ",
           "Terms of delivery  : " + place, "Terms of payment  : " + paymentName, 0};
    } else {
      d = {kind + " száma : ", deadline.isDate() ? "Kért száll.hat.idő :" : "Kért hat.idő :", kind + " kelte : " + orderDate,
           "Szállítási mód : ", "Átvétel helye : " + place, "Fizetési mód  : " + paymentName, 1};
    }
    double r = row() + 2;
    say(r, lc, d.first);
    sales::sayBetween(r, col(), numberText, 5, 6);
    say(r, rc, d.deadlineCaption);
    sales::sayBetween(r, col() + d.deadlineGap, deadlineText, 5, 6);
    r = row() + 1;
    say(r, lc, d.dated);
    say(r, rc, d.modeCaption);
    if (len(mode) > 24) {
      if (graphic) PRSETEXACT(Value(false));
      sales::sayBetween(r, col(), mode, 3, 4);
      if (graphic) PRSETEXACT(Value(true));
    } else {
      say(r, col(), mode);
    }
    r = row() + 1;
    say(r, lc, d.place);
    say(r, rc, d.payment);
    say(row() + 1, dc, "");
    if (graphic) {
      RVONAL(Value(2), 88, row() + 1, Value::number(kp));
      say(row() + 1, 0, "");
    } else {
      say(row() + 1, kp, rt::replicate("═", 88));
    }
  } else {
    if (frame) RVONAL(Value(1), 88, row() + 1.1, Value::number(kp));
    say(row() + 1, 0, "");
  }

  // 33.-35. The logo and the frame, graphic only.
  Value exact;
  if (graphic) {
    exact = PRSETEXACT(Value(true));
    if (logoFlag && !logo.empty()) {
      const bool li = firmBegins("LI");
      drawPicture(logo, 0, 0, 0, 0, nullptr, [&](double ratio, double& l, double& t, double& rr, double& b) {
        const SupplierLogoRect rect = supplierLogoRect(ratio, li, kr, kp);
        l = rect.left, t = rect.top, rr = rect.right, b = rect.bottom;
      });
    }
    if (frame) {
      RBOX(kr + 2, kp, kr + 12.85, kp + 88);
      RVONAL1(kr + 2, kp + 44, kr + 12.85, kp + 44);
    }
  }

  // 36.-38. The headings, compressed with the item rows when they are.
  if (compressed) {
    if (graphic) {
      PRSETBAZISNEXT();
      kp *= 1.405;
      rt::assignVar("K_POS", Value::number(kp));
    }
    PRINTCODES(PR_V(1) + PR_V(3));
  }
  headings(lang, compressed, fofado, currency, kp);
  if (graphic) {
    PRSETEXACT(exact);
    RVONAL(Value(1), compressed ? 123 : 88, row() + 1, Value::number(kp));
    say(row() + 1, kp, "");
  } else {
    say(row() + 1, kp, rt::replicate("─", 88));
  }

  // 39.-40. The date format back; the earlier orders' title.
  dates.reset();
  if (earlier.logicalOr(false)) sales::sayBetween(row() + 1, kp, "Korábbi rendelések teljesítetlen tételei", 5, 6);
}

VAB_REGISTER(purchase_supplier_page_header) {
  rt::registerFunction("SVFEJNYOM", [](rt::Args a) {
    Value page;
    Value& p = a.count() >= 1 ? a.ref(1) : page;
    SVFEJNYOM(p, a[2], a[3], a[4]);
    return Value();
  }, 0, 4);
}

}  // namespace vab::purchase::supplier_orders
