#include "sales/order_print/graphic_head.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_output.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/document_small.h"
#include "sales/variants/captions.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/words.h"

namespace vab::sales::order_print {

using rt::Value;

namespace {

std::string trimmed(const Value& v) {
  if (v.isString()) return std::string(rt::alltrim(v.asString()));
  if (v.isNil()) return {};
  return std::string(rt::alltrim(DATATOSTR(v)));
}

double privateNumber(const char* name) {
  Value v;
  return rt::findVar(name, v) ? v.numberOr(0) : 0;
}

bool privateLogical(const char* name) {
  Value v;
  return rt::findVar(name, v) && v.logicalOr(false);
}

void code(int n) { PRINTCODES(PR_V(n)); }

double row() { return R_P_ROW().numberOr(0); }

// A field of a code table for a code; an empty code gives an empty text.
std::string codeField(const char* table, const Value& key, int field) {
  if (rt::isEmpty(key)) return {};
  return trimmed(lookup::KODKIF(util::varValue(table), key, Value(field), Value(false)));
}

std::string dateText(const Value& d) {
  if (!d.isDate()) return trimmed(d);
  return d.asDate().empty() ? std::string() : rt::dtoc(d.asDate());
}

// The logo picture on the page, scaled into its rectangle; a picture that does not load draws
// nothing.
void drawLogo(const std::string& found, double kRow, double kPos) {
  std::string path;
  if (!rt::tryResolvePath(rt::taskDataDir(), found, path)) return;
  auto bmp = std::make_shared<gui::Bitmap>();
  std::vector<Value> args{Value(path)};
  if (!bmp->callMethod("LoadFile", rt::Args(std::span<Value>(args))).logicalOr(false) || bmp->image().isNull() ||
      bmp->image().height() == 0)
    return;
  const double ratio = static_cast<double>(bmp->image().width()) / bmp->image().height();
  const LogoRect r = logoRect(ratio, kRow, kPos);
  if (LPDF(currentPrintObject())) {
    NYOMTATBMPPDF(path, r.col1, r.row1, r.col2, r.row2);
    return;
  }
  if (auto p = currentRPrinter()) p->image(TR_X(r.col1), TR_Y(r.row1), TR_X(r.col2), TR_Y(r.row2), bmp->image());
}

}  // namespace

LogoRect logoRect(double ratio, double kRow, double kPos) {
  // Columns 29 and 35 are fixed on the sheet, whatever the left column.
  if (ratio < 4) return {kPos + 5, kRow + 7.5, 29, kRow + 3.5};
  return {kPos, kRow + 7.5, 35, kRow + 3.5};
}

void VIFEJNYOM(Value& page, const Value& languageArg, const Value& offerArg) {
  VAB_PROC("VIFEJNYOM");
  table::WorkArea* head = table::workAreas().currentArea();
  if (!head) return;
  const int lang = static_cast<int>(languageArg.numberOr(1));
  const bool offer = offerArg.logicalOr(false);
  const bool graphic = util::varValue("SMGrafic").logicalOr(false);
  const double kr = privateNumber("K_ROW"), kp = privateNumber("K_POS");
  const double right = kp + 45, textCol = kp + 47;

  // 1. Preparation.
  std::optional<rt::DateFormatScope> dates(std::in_place, "yyyy.mm.dd");
  const std::string title = IDSTR(offer ? 13 : 12, lang);
  const std::string currencyCode = trimmed(head->fieldGet(15));
  const std::string currency = currencyCode.empty() ? std::string(" Ft") : currencyCode;
  const std::string logo = FILEPATH("CEGLOGO.BMP");
  const bool withLogo = graphic && !logo.empty();
  page = Value::number(page.numberOr(0) + 1);
  code(10);
  code(4);
  code(2);
  code(5);

  // 2. The page change and the page number; no letterhead text in this layout.
  rt::callFunction("CEGFEJLEC", {Value::number(kp), head->fieldGet(1), page, Value(lang)});
  head = table::workAreas().currentArea();
  if (!head) return;

  // 3. The customer.
  const Value customer = head->fieldGet(6);
  std::string name = codeField("partner", customer, 2);
  std::string address = rt::strtran(codeField("partner", customer, 6), "|", "\r\n");
  code(5);
  R_SAY(kr + 7.5, textCol, Value(title));
  const bool fits = rt::utf8Length(name) <= 45;
  std::string rest;
  if (!fits) DARABOL(name, rest, 45);
  R_SAY(kr + 10, textCol, Value(name));
  R_SAY(kr + 11, textCol, Value(rest));
  code(6);
  for (size_t i = 1; i <= 3; ++i)
    R_SAY(kr + 11 + static_cast<double>(i), textCol, Value(std::string(rt::rtrim(rt::memoLine(address, 25, i)))));
  if (VANFILE("VEVTELSZ.TXT")) R_SAY(row() + 1, kp + 14, Value(codeField("partner", customer, 8)));

  // 4. The contact persons and the payer's tax number.
  std::string own = codeField("tphely", head->fieldGet(1), 9);
  int agentPos = head->fieldPos("UGYNOK");
  if (agentPos <= 0) agentPos = head->fieldPos("RUGYNOK");
  if (agentPos > 0 && !rt::isEmpty(head->fieldGet(agentPos))) own = codeField("ugynokok", head->fieldGet(agentPos), 2);
  static const char* const kOwn[] = {"Ügyintézőnk : ", "Unser Sachbearbeiter : ", "Our contact person : "};
  static const char* const kTheirs[] = {"Ügyintézőjük : ", "Ihr Sachbearbeiter : ", "Your contact person : "};
  const bool known = lang >= 1 && lang <= 3;
  const std::string ownLine = (known ? kOwn[lang - 1] : "") + own;
  const std::string contact = trimmed(head->fieldGet(4));
  const std::string theirLine = contact.empty() ? std::string() : (known ? kTheirs[lang - 1] : "") + contact;
  R_SAY(row() + 1, kp, Value(ownLine));
  R_SAY(row(), right, Value(theirLine));
  // The payer's tax number as stored (with or without hyphens); below the customer's contact
  // when there is one, so that the two never overlap.
  if (fits) {
    const Value stored = head->fieldGet(7);
    const std::string tax = rt::isEmpty(stored) ? std::string() : trimmed(lookup::KODKIF(util::varValue("partner"), stored, Value(10), Value(false)));
    if (!tax.empty()) R_SAY(theirLine.empty() ? row() : row() + 1, right, Value("Adóig.szám : " + ADOSZAM(Value(tax))));
  }

  // 5. The references, on the first page.
  if (page.numberOr(0) == 1) {
    const double lc = kp, rc = kp + 44;
    const bool delivery = privateLogical("lSzallito");
    const Value number = head->fieldGet(2);
    const std::string theirRef = trimmed(head->fieldGet(5));
    const std::string ordered = dateText(head->fieldGet(3));
    const std::string today = rt::dtoc(rt::clock::today());
    const Value deadline = head->fieldGet(8);
    const Value mode = head->fieldGet(9);
    const std::string transport = codeField("szallmod", head->fieldGet(11), 2);
    const std::string place = trimmed(head->fieldGet(10));
    struct Row {
      std::string left, right;
    };
    std::vector<Row> rows;
    if (lang == 1) {
      const std::string theirWord = offer ? "Ajánlatkérésük" : "Megrendelésük";
      const std::string ownWord = delivery ? "Szállító" : offer ? "Ajánlat" : "Visszaigazolás";
      rows = {{theirWord + " száma : " + theirRef, ownWord + " száma :"},
              {theirWord + " kelte : " + ordered, ownWord + " kelte : " + today},
              {deadline.isDate() ? "Szállítási határidő : " + dateText(deadline) : "Száll.határidő : " + trimmed(deadline),
               "Fizetési mód  : " + codeField("fizmod", mode, 2)},
              {"Szállítási mód : " + transport, "Átvétel helye : " + place}};
    } else if (lang == 2) {
      const std::string ownWord = offer ? "Angebot" : "Auftragsbestätigung";
      rows = {{"Ihre Anfrage-Nr : " + theirRef, ownWord + " Nr : "},
              {"vom : " + ordered, ownWord + "sdatum : " + today},
              {"Liefertermin : " + dateText(deadline),
               "Zahlungsweise : " + (rt::isEmpty(mode) ? std::string() : IDKODNEV(util::varValue("fizmod"), Value(2), mode))},
              {"Transportart : " + transport, "Ort der übernahme : " + place}};
    } else if (lang == 3) {
      rows = {{"Number of your inquiry : " + theirRef, std::string(offer ? "Offer" : "Confirmation of order") + " Nr : "},
              {"Date of your inquiry : " + ordered, std::string("Date of our ") + (offer ? "offer" : "order confirm.") + " : " + today},
              {"Date of delivery : " + dateText(deadline),
               "Payment method : " + (rt::isEmpty(mode) ? std::string() : IDKODNEV(util::varValue("fizmod"), Value(3), mode))},
              {"Terms of delivery : " + transport, "Place of destination : " + place}};
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      const double r = row() + (i == 0 ? 2 : 1);
      R_SAY(r, lc, Value(rows[i].left));
      R_SAY(r, rc, Value(rows[i].right));
      if (i == 0) {
        const double after = R_P_COL().numberOr(0) + 1;
        code(5);
        R_SAY(r, after, Value(trimmed(number)));
        code(6);
      }
    }
    R_SAY(row() + 1, kp, Value(ownLine));
    R_SAY(row(), rc, Value(theirLine));
  }

  // 6. The rule under the head.
  if (graphic) {
    RVONAL(Value(2), 88, row() + 1, Value::number(kp));
    R_SAY(row() + 1, 0, Value(""));
  } else {
    R_SAY(row() + 1, kp, Value(rt::replicate("═", 88)));
  }

  // 7. The heading of the line table.
  const std::string vat = IDSTR(11, lang);
  const std::string percent = " % ";
  const Value exact = graphic ? PRSETEXACT(Value(true)) : Value();
  if (lang == 1) {
    R_SAY(row() + 1, kp, Value("Tét.Termék megnevezése  Menny.Mennyiség Egységár     Érték  ÁFA  Áthárított    Érték " + currency));
    R_SAY(row() + 1, kp, Value("sz. Cikkszám ITJ/SZJ/VT  egys.          ÁFA nélk. ÁFA nélk.  %  ÁFA összege      ÁFA-val"));
  } else if (lang == 2) {
    R_SAY(row() + 1, kp, Value("Pos.Specifikation       Einh.   Menge Einh.Preis    Betrag  " + vat + "      Betrag   Betrag " + currency));
    R_SAY(row() + 1, kp, Value(std::string(50, ' ') + "ohne Mws  " + percent + "    des MWST     mit MWST"));
  } else if (lang == 3) {
    R_SAY(row() + 1, kp, Value("Pos.Specifikation      Unit Quantity Unitprice      Amount  " + vat + "      Amount   Amount " + currency));
    R_SAY(row() + 1, kp, Value(std::string(51, ' ') + "w/o VAT  " + percent + "      of VAT       w. VAT"));
  }
  if (graphic) {
    PRSETEXACT(exact);
    RVONAL(Value(1), 88, row() + 1, Value::number(kp));
    R_SAY(row() + 1, kp, Value(""));
  } else {
    R_SAY(row() + 1, kp, Value(rt::replicate("─", 88)));
  }

  // 8. The date format back before the picture.
  dates.reset();

  // 9. The logo, on every page.
  if (withLogo) drawLogo(logo, kr, kp);
}

VAB_REGISTER(sales_order_print_graphic_head) {
  // A fourth argument of one caller is taken and left unused.
  rt::registerFunction("VIFEJNYOM", [](rt::Args a) {
    if (a.count() >= 1) {
      VIFEJNYOM(a.ref(1), a[2], a[3]);
    } else {
      Value page;
      VIFEJNYOM(page, a[2], a[3]);
    }
    return Value();
  }, 0, 4);
}

}  // namespace vab::sales::order_print
