#include "sales/invoice_print/compressed_lines.h"

#include <cmath>

#include "db/access/access.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/lines/article_fields.h"
#include "sales/variants/captions.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales {

using item_text::amount;
using item_text::col;
using item_text::fit;
using item_text::kPos;
using item_text::row;
using item_text::say;
using item_text::text;
using rt::Value;

namespace {

std::string trimmed(const Value& v) { return std::string(rt::alltrim(text(v))); }

// A field of the current line by position; NIL beyond the table's fields.
Value lineField(table::WorkArea& t, int pos) { return pos <= t.fieldCount() ? t.fieldGet(pos) : Value(); }

// The quantity as its field prints it.
std::string quantityText(table::WorkArea& t, double qty) {
  const int pos = t.fieldPos("ELMENNY");
  return DATATOSTR(Value::number(qty, pos > 0 ? t.fieldDef(pos).dec : 2));
}

// The name of a code in the print language; `fallback` where the code table has none.
std::string inLanguage(const char* table, int language, const Value& code, const std::string& fallback) {
  const Value desc = util::varValue(table);
  if (!TableDesc::isDescriptor(desc) || rt::isEmpty(code)) return fallback;
  const std::string name = IDKODNEV(desc, Value(language), code);
  return name.empty() ? fallback : name;
}

void compressedRow(PrintJob& job, table::WorkArea& t, const CompressedItem& item, double vat) {
  auto& areas = table::workAreas();
  const int lineArea = areas.current();
  const double k = kPos();
  const double itemRow = row();
  const double qty = t.fieldGet("ELMENNY").numberOr(0);
  const double listPrice = t.fieldGet("ELEGYSAR").numberOr(0);
  const double discount = t.fieldPos("ARENGEDM") > 0 ? t.fieldGet("ARENGEDM").numberOr(0) : 0;
  const Value article = t.fieldGet("CIKKSZAM");
  const std::string priceMask = item_text::fieldMask(t, "ELEGYSAR");

  // The partner's own name stands in Hungarian; another language takes the article's name in it.
  const std::string name =
      job.nNyelvPos == 1 ? item.texts.cNev : inLanguage("agtor", job.nNyelvPos, article, item.texts.cNev);
  const Value unitCode = lines::AGKIF(Value(3));
  areas.select(lineArea);
  const std::string unit = inLanguage("meegys", job.nNyelvPos, unitCode, trimmed(unitCode));
  areas.select(lineArea);

  say(itemRow, k + item.nTszLen + 2, std::string(rt::alltrim(name)));
  if (discount != 0 && !job.lProforma) {
    say(itemRow, k + 70, fit(amount(listPrice, "999999999.99"), 9, false, false) + " ");
    const std::string percent = rt::transform(Value::number(std::fabs(discount), 1), item.cEngPic);
    say(itemRow, col() + 2, item_text::discountCaption(discount) + percent + (rt::utf8Length(item.cEngPic) <= 3 ? " %" : "%"));
  }
  const std::string cArPic = item_text::padMask(priceMask, 12);
  const double r = col() >= k + 54 ? itemRow + 1 : itemRow;
  say(r, k + 55, rt::padr(unit, 4));
  say(r, col(), fit(quantityText(t, qty), 10, false, false));
  if (job.lProforma) return;
  say(r, col(), fit(amount(prices::KEREKAR(), cArPic), 10, false, false));
  say(r, col(), fit(amount(job.nNetto, "999,999,999.99"), 13, false, false));
  say(r, col() + 2, item.texts.cAfaKulcs);
  say(r, col(), fit(amount(vat, "99,999,999.99"), 12, false, false));
  say(r, col(), fit(amount(job.nNetto + vat, "999,999,999.99"), 14, false, false));
}

// The export row: no VAT columns, article numbers and weights.
void exportRow(PrintJob& job, table::WorkArea& t, const CompressedItem& item) {
  auto& areas = table::workAreas();
  const int lineArea = areas.current();
  const double k = kPos();
  const double itemRow = row();
  const double qty = t.fieldGet("ELMENNY").numberOr(0);
  const bool forint = job.nDevSzorz == 0;
  const std::string pricePic = forint ? "999,999.99" : "9,999.9999";
  const char* const weightPic = "999,999.99";
  const int headings = static_cast<int>(util::varValue("nMASzlatip").numberOr(1));
  const double nameCol = k + item.nTszLen + 1;

  std::string cArtNr;
  if (!forint) {
    cArtNr = "Art.Nr.:" + std::string(rt::rtrim(text(lineField(t, 3))));
    if (const Value drawing = lineField(t, 19); !rt::isEmpty(drawing)) cArtNr += " Zg.Nr.:" + text(drawing);
  }
  if (const Value engine = lineField(t, 13); headings == 2 && !rt::isEmpty(engine)) {
    if (!cArtNr.empty()) cArtNr += " ";
    cArtNr += "Motor Nr.:" + std::string(rt::rtrim(text(engine)));
  }
  const double w = headings == 1 ? 60 : 42;
  std::string cNev = item.texts.cNev;
  if (static_cast<double>(rt::utf8Length(cNev) + rt::utf8Length(cArtNr) + 4) < w) {
    cNev += " " + cArtNr;
    cArtNr.clear();
  }
  const std::string articleText(rt::utf8Left(text(lines::AGKIF(Value(20))), 7));
  areas.select(lineArea);

  say(itemRow, nameCol, cNev);
  double r = itemRow;
  if (col() >= k + w - 2) {
    say(r + 1, nameCol, cArtNr);
    cArtNr.clear();
    r = row();
  }
  say(r, k + w, articleText);
  if (const Value f12 = lineField(t, 12); headings == 2 && !rt::isEmpty(f12)) say(r, k + 51, text(f12));
  say(r, k + 67, text(lineField(t, 14)));
  std::string q = fit(quantityText(t, qty), 7, false, false);
  if (q.ends_with(".00")) q = rt::padr(rt::utf8Left(q, 6), 7);
  say(r, k + 84, q);
  const double unitWeight = lineField(t, 15).numberOr(0);
  if (!rt::isEmpty(lineField(t, 15))) say(r, k + 91, fit(amount(unitWeight * qty, weightPic), 9, false, false));
  if (!job.lSzall) {
    const double unitNet = prices::KEREKAR();
    std::string price = amount(unitNet, pricePic);
    if (price.starts_with("*")) price = amount(unitNet, "999" + pricePic);
    say(r, k + 100, fit(DECTOROL(price), 9, false, false));
    say(r, k + 108, fit(DECTOROL(amount(job.nNetto, "999,999,999.99")), 14, false, false));
  }
  if (!cArtNr.empty()) say(row() + 1, nameCol, cArtNr);
  job.nOsszSuly = rt::money::add(job.nOsszSuly, rt::roundHalfAway(rt::money::times(unitWeight, qty), 2));
  job.nOsszMenny = rt::money::add(job.nOsszMenny, qty);
}

}  // namespace

double SZTETSURU(PrintJob& job, const CompressedItem& item) {
  table::WorkArea* t = table::workAreas().currentArea();
  // The compressed row's line VAT is kept to one decimal.
  const double vat = rt::roundHalfAway(rt::money::percentOf(job.nNetto, item.texts.nAfaSzaz), 1);
  if (!t) return vat;
  if (variantOn("RIZEVAZIT")) exportRow(job, *t, item);
  else compressedRow(job, *t, item, vat);
  return vat;
}

VAB_REGISTER(sales_invoice_compressed_lines) {
  rt::registerFunction(kCompressedLineStage, [](rt::Args a) {
    PrintJob* job = printJobOf(a[1]);
    if (!job) return Value();
    CompressedItem item;
    item.texts.cNev = a[2].stringOr("");
    item.texts.cCikkszam = a[3].stringOr("");
    item.texts.cJegyzek = a[4].stringOr("");
    item.texts.cAfaKod = a[5].stringOr("");
    item.texts.cAfaKulcs = a[6].stringOr("");
    item.texts.nAfaSzaz = a[7].numberOr(0);
    item.texts.nTetAfaErt = a[8].numberOr(0);
    item.nTszLen = static_cast<int>(a[9].numberOr(0));
    item.cEngPic = a[10].stringOr("");
    item.cMennyPic = a[11].stringOr("");
    return Value::number(SZTETSURU(*job, item), 1);
  }, 1, 11);
}

}  // namespace vab::sales
