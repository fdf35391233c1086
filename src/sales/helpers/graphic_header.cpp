#include "sales/helpers/graphic_header.h"

#include <QImage>

#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/partners/country.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_output.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/document_small.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "sales/variants/captions.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/words.h"

namespace vab::sales {

using rt::Value;

namespace {

std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : std::string())); }

double privateNumber(const char* name) {
  Value v;
  return rt::findVar(name, v) ? v.numberOr(0) : 0;
}

// Element n of the printout's export data, "" when it has none.
std::string exportItem(int n) {
  Value v;
  if (!rt::findVar("aAdat", v) || !v.isArray() || v.asArray()->size() < static_cast<size_t>(n)) return {};
  const Value& item = v.asArray()->at(n);
  return item.isString() ? item.asString() : DATATOSTR(item);
}

void bold(bool on) { PRINTCODES(PR_V(on ? 5 : 6)); }

Value fieldByName(table::WorkArea& a, const char* name) {
  const int pos = a.fieldPos(name);
  return pos > 0 ? a.fieldGet(pos) : Value();
}

// A field of the current site's record.
Value siteValue(int n) { return util::callIfExists("TELEPMEZO", {Value(n)}); }
std::string siteField(int n) { return trimmed(siteValue(n)); }

// The date format of the header, put back however the header ends.
class DateFormatScope {
 public:
  explicit DateFormatScope(const char* format) : was_(rt::currentTask().settings.dateFormat) {
    rt::currentTask().settings.dateFormat = format;
  }
  ~DateFormatScope() { rt::currentTask().settings.dateFormat = was_; }
  DateFormatScope(const DateFormatScope&) = delete;
  DateFormatScope& operator=(const DateFormatScope&) = delete;

 private:
  std::string was_;
};

struct Party {
  std::string name, address;
};

Party partyOf(const Value& code) {
  Party p;
  if (rt::isEmpty(code)) return p;
  std::string name = codeText(rt::publics::get("partner"), code);
  std::string rest;
  DARABOL(name, rest, 45);
  p.name = name;
  p.address = util::callIfExists("PARTCIM", {code}).stringOr("");
  return p;
}

std::string addressLine(const std::string& address, int mode) {
  return trimmed(util::callIfExists("CIMMEZO", {Value(address), Value(mode)}));
}

}  // namespace

bool drawLogo(const std::string& found, double top, double left, double bottom, double right) {
  std::string path;
  if (!rt::tryResolvePath(rt::taskDataDir(), found, path)) return false;
  const Value o = currentPrintObject();
  if (LPDF(o)) {
    // On a PDF page the picture keeps its proportions inside the same rectangle.
    rt::Object& pdf = *o.asObject();
    std::vector<Value> a{Value(path)};
    const Value id = pdf.callMethod("AddImageFromFile", rt::Args(std::span<Value>(a)));
    if (id.isNil()) return false;
    a = {id};
    pdf.callMethod("SelectImage", rt::Args(std::span<Value>(a)));
    const double w = pdf.getMember("nBetuSzel").numberOr(0), h = pdf.getMember("nBetuMag").numberOr(0);
    const double x = PDFMARGOX() + left * w, y = PDFMARGOY() + (top - 1.4) * h;
    a = {Value::number(x), Value::number(y), Value::number((right - left) * w), Value::number((bottom - top) * h)};
    pdf.callMethod("FitImage", rt::Args(std::span<Value>(a)));
    return true;
  }
  QImage picture;
  if (!picture.load(QString::fromStdString(path))) return false;
  if (auto p = currentRPrinter()) p->image(TR_X(left), TR_Y(bottom), TR_X(right), TR_Y(top), picture);
  return true;
}

void SZFEJNYOMW(const Value& languageArg, const Value& pageArg, const Value& deliveryTitle) {
  VAB_PROC("SZFEJNYOMW");
  const int lang = static_cast<int>(languageArg.numberOr(1));
  // The fixed texts exist in Hungarian, German and English; a Russian document gets the English.
  const int t = lang == 2 ? 2 : lang == 1 ? 1 : 3;
  const bool firstPage = pageArg.numberOr(1) == 1;
  const double kr = privateNumber("K_ROW"), kp = privateNumber("K_POS"), h = kp + 43;

  table::WorkArea* a = table::workAreas().currentArea();
  if (!a) return;
  const std::string alias = rt::upper(a->alias());
  const bool order = alias.starts_with("RE");
  const bool invoice = alias.starts_with("SZLA") && rt::isEmpty(deliveryTitle);
  const bool delivery = !invoice && !order;
  const std::string number = order ? DATATOSTR(a->fieldGet(2)) : DATATOSTR(a->fieldGet(1));
  const Value date = a->fieldGet(order ? 8 : 2);
  const Value recipientCode = fieldByName(*a, order ? "RVEVOKOD" : "VEVOKOD");
  const Value buyerCode = fieldByName(*a, order ? "RFIZETOKOD" : "FIZETOKOD");
  const Value modeCode = fieldByName(*a, order ? "RFIZETMOD" : "FIZETMOD");

  DateFormatScope dates("dd.mm.yyyy");
  bold(true);

  // Logo, or the supplier block.
  if (const std::string logo = FILEPATH("CEGLOGO.BMP"); !logo.empty()) {
    drawLogo(logo, kr + 2, kp + 5, kr + 6, 35);
  } else {
    RVONAL1(kr + 1, kp, kr + 1, kp + 43);
    RVONAL1(kr + 1, kp, kr + 5, kp);
    R_SAY(kr + 1, kp + 1, Value(IDSTR(3, lang)));
    R_SAY(kr + 2, kp + 4, Value(siteField(3)));
    bold(false);
    R_SAY(kr + 3, kp + 4, Value(siteField(4)));
    R_SAY(kr + 4, kp + 4, Value(siteField(6)));
    R_SAY(kr + 5, kp + 4, Value(IDSTR(6, lang) + trimmed(Value(ADOSZAM(siteValue(7))))));
    if (const std::string eu = siteField(10); !eu.empty())
      R_SAY(R_P_ROW().numberOr(0), R_P_COL().numberOr(0), Value(", " + IDSTR(20, lang) + " " + eu));
    if (variantOn("SUTU") && !rt::isEmpty(Value(exportItem(13)))) {
      static const char* const kContract[] = {"Szerződésszám", "Kontrakt Nr.", "Contract No"};
      R_SAY(R_P_ROW().numberOr(0), h + 2, Value(std::string(kContract[t - 1]) + ": " + exportItem(13)));
    }
    bold(true);
  }

  // Title line.
  if (variantOn("LKATOZE")) {
    const std::string title = delivery ? (lang == 2 ? "LIEFERSCHEIN VON " : "DELIVERY NOTE FROM ")
                                       : (lang == 2 ? "RECHNUNG VON " : "INVOICE FROM ");
    PRINTCODES(PR_V(7));
    R_SAY(kr + 1, h + 7, Value(title + util::varValue("Felhnev").stringOr("")));
    PRINTCODES(PR_V(8));
  }

  // Number box.
  RBOX(kr + 3, h, kr + 4.8, kp + 86);
  static const char* const kInvoiceNo[] = {"Számlaszám:", "Rechnung Nr.:", "Invoice-No.:"};
  static const char* const kDeliveryNo[] = {"Száll.szám:", "Liefersch.Nr.:", "Deliv.note No.:"};
  static const char* const kDate[] = {" Dátum:", " Dat.:", " Date:"};
  const double numberCol = t == 3 && !invoice ? h + 1 : h + 2;
  R_SAY(kr + 3, numberCol, Value(std::string((delivery ? kDeliveryNo : kInvoiceNo)[t - 1]) + number + kDate[t - 1]));
  R_SAY(kr + 3, R_P_COL().numberOr(0), Value(date.isDate() ? rt::dtoc(date.asDate()) : DATATOSTR(date)));

  // Identifier line.
  double r = 7;
  if (const std::string vpid = FILEPATH("VPID.TXT"); !vpid.empty()) {
    std::string path, text;
    if (rt::tryResolvePath(rt::taskDataDir(), vpid, path)) rt::readFile(path, text);
    const size_t end = text.find_first_of("\r\n");
    bold(false);
    R_SAY(kr + 6, kp + 4, Value("VPID :" + std::string(rt::alltrim(text.substr(0, end)))));
    bold(true);
    r = 8;
  }

  // Recipient and buyer.
  RBOX(kr + r, kp, kr + r + 6, kp + 86);
  RVONAL1(kr + r, kp + 43, kr + r + 6, kp + 43);
  const Party recipient = partyOf(recipientCode), buyer = partyOf(buyerCode);
  static const char* const kTo[] = {"Átvevő", "Empfänger", "To be available"};
  static const char* const kBuyer[] = {"Vásárló", "Käufer", "Buyer"};
  R_SAY(kr + r, kp + 1, Value(kTo[t - 1]));
  R_SAY(kr + r, h + 1, Value(kBuyer[t - 1]));
  R_SAY(kr + r + 1, kp + 4, Value(recipient.name));
  R_SAY(kr + r + 1, h + 4, Value(buyer.name));
  bold(false);
  R_SAY(kr + r + 2, kp + 4, Value(addressLine(recipient.address, 2)));
  R_SAY(kr + r + 2, h + 4, Value(addressLine(buyer.address, 2)));
  R_SAY(kr + r + 3, kp + 4, Value(addressLine(recipient.address, 3)));
  R_SAY(kr + r + 3, h + 4, Value(addressLine(buyer.address, 3)));
  const Value partner = rt::publics::get("partner");
  const Value country = rt::isEmpty(buyerCode) ? Value("") : lookup::KODKIF(partner, buyerCode, Value(partners::ORSZPOS()), Value(false));
  const std::string countryName = rt::isEmpty(country) ? std::string()
                                                        : IDKODNEV(rt::publics::get("orszag"), Value(lang), country);
  R_SAY(kr + r + 4, kp + 4, Value(countryName.empty() ? trimmed(country) : countryName));
  if (util::logicalIfExists("EUORSZF", {country}, false)) {
    std::string euNumber;
    const table::WorkArea* pa = TableDesc::isDescriptor(partner)
                                    ? table::workAreas().area(table::workAreas().areaOf(TableDesc(partner).alias()))
                                    : nullptr;
    if (const int pos = pa ? pa->fieldPos("PEUADO") : 0; pos > 0)
      euNumber = trimmed(lookup::KODKIF(partner, buyerCode, Value(pos), Value(false)));
    if (!euNumber.empty()) R_SAY(kr + r + 4, h + 4, Value(IDSTR(20, lang) + " " + euNumber));
  } else {
    R_SAY(kr + r + 4, h + 4, Value(trimmed(country)));
  }

  // Export terms, on the first page.
  if (firstPage) {
    r = 22;
    if (t > 1) {
      const bool de = t == 2;
      R_SAY(kr + 14, kp, Value(de ? "Zur Verfügung" : "To the order"));
      R_SAY(kr + 14, h, Value((de ? "Parität " : "Terms of delivery ") + exportItem(1)));
      if (!rt::isEmpty(Value(exportItem(12)))) {
        bold(true);
        R_SAY(kr + 15, kp + 5, Value(exportItem(12)));
        bold(false);
      }
      R_SAY(kr + 16, kp, Value((de ? "Art der Lieferung " : "Way of transport ") + exportItem(9)));
      R_SAY(kr + 16, h, Value(de ? "Zahlungsbedingungen" : "Terms of payment"));
      R_SAY(kr + 17, kp, Value("LKW Nr.: " + exportItem(10)));
    }
    static const char* const kModeLetter[] = {"", "N", "A"};
    R_SAY(kr + 17, h, Value(IDKODNEV(rt::publics::get("fizmod"), Value(kModeLetter[t - 1]), modeCode)));
    if (variantOn("CSAKBIDOMOZI"))
      for (int i = 0; i < 3; ++i) R_SAY(kr + 18 + i, h, Value(exportItem(6 + i)));
  } else {
    r = 15;
  }

  // Frame and headings of the item table.
  RVONAL1(kr + r, kp, kr + r, kp + 86);
  RVONAL1(kr + r, kp, kr + r + 3, kp);
  RVONAL1(kr + r, kp + 86, kr + r + 3, kp + 86);
  if (t == 2) {
    R_SAY(kr + r, kp + 1, Value("Signo    Verpackungsart und Kollianzahl  Mass-    Menge     Einheits-     Betrag"));
    R_SAY(kr + r + 1, kp + 1, Value("und Nr.  Warenbeschreibung und Warekode  einheit            preis"));
  } else if (t == 3) {
    R_SAY(kr + r, kp + 1, Value("Number   Packaging and description       Unit     Quantity    Unit       Total"));
    R_SAY(kr + r + 1, kp + 1, Value("         ot the goods                    quantity            price       price"));
  }
  RVONAL1(kr + 52, kp, kr + 52, kp + 86);
  RVONAL1(kr + 52, kp, kr + 50, kp);
  RVONAL1(kr + 52, kp + 86, kr + 50, kp + 86);
  R_SAY(kr + r + 2, kp + 1, Value(""));
}

VAB_REGISTER(sales_graphic_header) {
  rt::registerFunction("SZFEJNYOMW", [](rt::Args a) {
    SZFEJNYOMW(a[1], a[2], a[3]);
    return Value();
  }, 0, 3);
}

}  // namespace vab::sales
