#include "sales/invoice_print/item_lines.h"

#include <algorithm>
#include <cmath>

#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/amount_width.h"
#include "sales/helpers/document_numbers.h"
#include "sales/helpers/partner_articles.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/lines/article_fields.h"
#include "ui/browse/numpicture.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;

namespace {

using item_text::col;
using item_text::kPos;
using item_text::row;
using item_text::say;
using item_text::text;
std::string trimmedText(const Value& v) { return std::string(rt::alltrim(text(v))); }
double numberOf(std::string_view text) { return rt::val(rt::alltrim(text)).value; }

using item_text::discountCaption;
using item_text::fieldMask;
using item_text::fit;
using item_text::padMask;
std::string fmt(double v, std::string_view picture) { return item_text::amount(v, picture); }
// The discount text of the line (ARENGSTR: the field's text, then " %" after three characters,
// else "%"); a surcharge shows its absolute value after its caption.
std::string percentText(table::WorkArea& t, double discount) {
  if (discount >= 0) return ARENGSTR();
  const auto def = t.fieldDef(t.fieldPos("ARENGEDM"));
  const std::string text = rt::str(std::fabs(discount), def.len, def.dec);
  return text + (rt::utf8Length(text) == 3 ? " %" : "%");
}

// The line's note: "TMEGJ", else "SZTMEGJ"; position 0 when the table has neither.
int notePos(table::WorkArea& t) {
  const int pos = t.fieldPos("TMEGJ");
  return pos > 0 ? pos : t.fieldPos("SZTMEGJ");
}

}  // namespace

namespace item_text {

double kPos() { return util::varValue("K_POS").numberOr(0); }
double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
void say(double r, double c, const std::string& text) { R_SAY(r, c, Value(text)); }
std::string text(const Value& v) { return v.isString() ? v.asString() : DATATOSTR(v); }

std::string fieldMask(table::WorkArea& t, std::string_view name) {
  const int pos = t.fieldPos(name);
  if (pos == 0) return "9";
  const auto def = t.fieldDef(pos);
  std::string mask(static_cast<size_t>(std::max(1, def.len)), '9');
  if (def.dec > 0 && def.len > def.dec + 1) mask[static_cast<size_t>(def.len - def.dec - 1)] = '.';
  return mask;
}

std::string padMask(const std::string& mask, size_t width) { return rt::padl(mask, width, "9"); }

std::string amount(double v, std::string_view picture) { return rt::transform(Value::number(v), picture); }

std::string fit(const std::string& text, int width, bool dropZeros, bool local) {
  return SZAMLENELL(Value(text), Value(width), dropZeros ? Value(true) : Value(), local ? Value(true) : Value());
}

std::string discountCaption(double discount) { return discount < 0 ? "Felár :" : "Áreng.:"; }

}  // namespace item_text

void lineVat(PrintJob& job, const std::string& classCode, ItemTexts& x) {
  table::WorkArea* t = table::workAreas().currentArea();
  const int ownVat = t ? t->fieldPos("SZTAFA") : 0;
  if (ownVat == 0) {
    Value code = lines::AGKIF(Value(6));
    if (!job.lBelfoldi && !classCode.starts_with(' ')) code = Value(" 0");
    if (rt::functionExists("AFAELL2006")) code = rt::callFunction("AFAELL2006", {code});
    x.cAfaKod = text(code);
  } else {
    x.cAfaKod = text(t->fieldGet(ownVat));
  }
  x.cAfaKulcs = x.cAfaKod;
  const std::string article = text(t ? t->fieldGet("CIKKSZAM") : Value());
  if (rt::alltrim(x.cAfaKulcs) == "FA" && !util::logicalIfExists("FADOTERM", {Value(article)}, false))
    job.lFordAfa = true;
  if (rt::alltrim(x.cAfaKulcs) == "TA") job.lTargyMentes = true;
  x.nAfaSzaz = prices::vatPercentOf(Value(x.cAfaKulcs));
  x.nTetAfaErt = rt::roundHalfAway(rt::money::percentOf(job.nNetto, x.nAfaSzaz), 0);

  // A foreign-currency document: no VAT to a foreign payer (the export code where the article
  // has one), the line VAT in the currency's decimals.
  if (job.nDevSzorz != 0 && ownVat == 0) {
    if (!job.lBelfoldi) {
      if (x.nAfaSzaz > 0) {
        x.cAfaKulcs = " 0";
        x.nAfaSzaz = 0;
        x.nTetAfaErt = 0;
      }
      if (job.agtorPos[1] > 0) {
        x.cAfaKulcs = text(lines::AGKIF(Value("AAFAE")));
        x.nAfaSzaz = prices::vatPercentOf(Value(x.cAfaKulcs));
      }
    }
    x.nTetAfaErt = rt::roundHalfAway(rt::money::percentOf(job.nNetto, x.nAfaSzaz), prices::defaultCurrencyDecimals());
  }
}

void printItemLine(PrintJob& job) {
  auto& areas = table::workAreas();
  const int lineArea = areas.current();
  table::WorkArea* t = areas.currentArea();
  if (!t) return;
  const bool rizev = variantOn("RIZEVAZIT");
  const int noteShift = job.lSuru && !rizev ? 2 : 1;
  const int nTszLen = (t->fieldCount() >= 2 ? t->fieldDef(2).len : 0) + (job.lSula ? 1 : 0);
  const int nMegj1Pos = t->fieldPos("SZTMEGJ1");
  const int nMegjPos = notePos(*t);
  const std::string cMennyPic = fieldMask(*t, "ELMENNY");
  const std::string cEngPic = browse::B_P_GEN(fieldMask(*t, "ARENGEDM"));
  const double qty = t->fieldGet("ELMENNY").numberOr(0);
  const Value listPrice = t->fieldGet("ELEGYSAR");
  const double discount = t->fieldPos("ARENGEDM") > 0 ? t->fieldGet("ARENGEDM").numberOr(0) : 0;
  const Value articleCode = t->fieldGet("CIKKSZAM");
  const double k = kPos();

  // Corrective pairs: the corrected line, then the correcting one; the difference of a pair is
  // printed when the next pair begins.
  if (job.lHelyes) {
    if (job.nTetelSzam % 2 == 0) {
      if (job.lParVolt) KULONBIR(job.aKul, job.lSuru, false);
      job.aKul = {0, 0, 0, 0};
    } else {
      job.lParVolt = true;
    }
    say(row() + 1, k, job.nTetelSzam % 2 == 0 ? "Eredeti számla tétel" : "Helyesbítő tétel");
    areas.select(lineArea);
  }

  ItemTexts x;
  x.cNev = trimmedText(lines::AGKIF(Value(2)));
  x.cCikkszam = text(articleCode);
  {
    Value number(x.cCikkszam), name(x.cNev);
    const bool own = VANMCIKK(job.cVevo, articleCode, number, name);
    areas.select(lineArea);
    if (own) {
      if (!trimmedText(name).empty()) x.cNev = trimmedText(name);
      x.cCikkszam = "C:" + std::string(rt::ltrim(text(number)));
    } else {
      x.cCikkszam = job.lSula ? std::string() : "C:" + std::string(rt::ltrim(text(articleCode)));
    }
  }

  if (nMegj1Pos > 0) {
    const std::string heading(rt::rtrim(text(t->fieldGet(nMegj1Pos))));
    if (!rt::alltrim(heading).empty()) sayBetween(row() + 1, k + nTszLen + noteShift, heading, 5, 6);
  }

  ++job.nTetelSzam;
  say(row() + 1, k, rt::padl(std::to_string(job.nTetelSzam), static_cast<size_t>(nTszLen)));
  const double itemRow = row();

  const std::string classCode = text(lines::AGKIF(Value(5)));
  x.cJegyzek = std::string(classCode.starts_with(' ') ? "SZJ" : "ITJ") + ":" + std::string(rt::ltrim(classCode));
  if (const std::string tariff = trimmedText(SZTVTSZ(Value(job.agtorPos[0]))); !tariff.empty()) x.cJegyzek = "V:" + tariff;
  areas.select(lineArea);
  x.cCikkszam = std::string(rt::alltrim(x.cCikkszam));

  lineVat(job, classCode, x);
  areas.select(lineArea);

  if (job.lSuru) {
    // Without the compressed row the clerk hears of it once, at the first item.
    if (rt::functionExists(kCompressedLineStage)) {
      const Value vat = rt::callFunction(kCompressedLineStage,
                                         {job.value(), Value(x.cNev), Value(x.cCikkszam), Value(x.cJegyzek), Value(x.cAfaKod),
                                          Value(x.cAfaKulcs), Value::number(x.nAfaSzaz), Value::number(x.nTetAfaErt),
                                          Value(nTszLen), Value(cEngPic), Value(cMennyPic)});
      if (vat.isNumeric()) x.nTetAfaErt = vat.asNumber();
    } else if (job.nTetelSzam == 1) {
      util::callOrSay(kCompressedLineStage, {}, "A tömörített tételsor nyomtatása");
    }
    areas.select(lineArea);
  } else {
    const int mode = job.nTetAfa;
    const double unitNet = prices::KEREKAR();
    const std::string priceMask = fieldMask(*t, "ELEGYSAR");

    // The item row.
    say(itemRow, k + nTszLen + 1, x.cNev);
    const std::string mode1Text = "E" + fmt(unitNet, padMask(priceMask, 10)) + fmt(job.nNetto, "9999999999.99") + " N";
    if (mode == 2 && rt::utf8Length(x.cCikkszam) > 12) {
      say(itemRow, col() + 1, "(" + x.cCikkszam + ")");
      x.cCikkszam.clear();
    }
    if (discount != 0) {
      if (mode == 2) {
        const double r = col() >= k + 38 ? itemRow + 1 : itemRow;
        say(r, k + 38, fit(fmt(listPrice.numberOr(0), "999999999.99"), 8, false, true));
        say(r, col() + 2, discountCaption(discount) + rt::transform(Value::number(std::fabs(discount), 1), cEngPic) + " %");
      } else {
        say(itemRow, k + (mode == 0 ? 56 : 57), trimmedText(listPrice));
        say(itemRow, col() + 1, discountCaption(discount) + percentText(*t, discount));
        if (mode == 1) say(itemRow + 1, k + 56, mode1Text);
      }
    } else if (mode == 1) {
      say(itemRow, k + 56, mode1Text);
    }

    // The second row.
    say(row() + 1, k + nTszLen + 1, x.cJegyzek);
    double r = row();
    const double after = col() + 1;
    if (col() + static_cast<double>(rt::utf8Length(x.cCikkszam)) >= k + 32) say(r, after, x.cCikkszam);
    else say(r, std::min(k + nTszLen + 15, after), x.cCikkszam);
    const std::string unit = text(lines::AGKIF(Value(3)));
    areas.select(lineArea);
    if (mode <= 1) {
      if (col() >= k + 32) r = row() + 1;
      say(r, k + 32, rt::alltrim(x.cAfaKod).empty() ? std::string("ÁFA ment.") : "ÁFA:" + x.cAfaKod + "%");
      say(r, k + 39, unit);
      say(r, k + 55 - static_cast<double>(cMennyPic.size()), rt::transform(Value::number(qty, 2), cMennyPic));
      if (mode == 0) {
        say(r, col(), fmt(unitNet, padMask(priceMask, 11)));
        say(r, col(), fmt(job.nNetto, "99999999999.99"));
      } else {
        say(r, k + 56, "Á" + fmt(x.nTetAfaErt, "9999999.99") + fmt(job.nNetto + x.nTetAfaErt, "9999999999.99") + " B");
      }
    } else {
      if (col() > k + 23) r = row() + 1;
      say(r, k + 23, std::string(rt::utf8Left(unit, 4)));
      say(r, k + 28, fit(trimmedText(Value::number(qty, 2)), 9, false, true));
      say(r, k + 37, fit(fmt(unitNet, padMask(priceMask, 12)), 9, job.lForint, true));
      say(r, k + 46, fit(fmt(job.nNetto, "999999999.99"), 12, false, true));
      say(r, k + 60, x.cAfaKulcs);
      say(r, k + 63, fit(fmt(x.nTetAfaErt, "999999999.99"), 12, true, false));
      say(r, k + 75, fit(fmt(job.nNetto + x.nTetAfaErt, "9999999999.99"), 13, false, true));
    }
  }

  // The note under the item, its empty rows left out.
  if (nMegjPos > 0) {
    const std::string note(rt::alltrim(text(t->fieldGet(nMegjPos))));
    if (!note.empty()) {
      const double c = k + nTszLen + noteShift;
      for (const std::string& l : rt::memoLines(note, 79))
        if (!rt::alltrim(l).empty()) say(row() + 1, c, std::string(rt::rtrim(l)));
    }
  }

  // The sums.
  if (job.nDevSzorz != 0) job.nFtOssz += numberOf(prices::SZFTSZAM(1, Value::number(job.nDevSzorz)));
  size_t p = 0;
  while (p < job.aAfaKulcs.size() && job.aAfaKulcs[p] != x.cAfaKulcs) ++p;
  if (p == job.aAfaKulcs.size()) {
    job.aAfaKulcs.push_back(x.cAfaKulcs);
    job.aAfaNetto.push_back(0);
    job.aAfaAdo.push_back(0);
  }
  job.aAfaNetto[p] += job.nNetto;
  job.aAfaAdo[p] += numberOf(prices::BRUTTOSZAM(0, false));
  if (job.lHelyes) {
    job.aKul[0] += qty;
    job.aKul[1] += job.nNetto;
    job.aKul[2] += x.nTetAfaErt;
    job.aKul[3] += job.nNetto + x.nTetAfaErt;
  }
  areas.select(lineArea);
}

void KULONBIR(const std::array<double, 4>& s, bool compressed, bool last) {
  const double k = kPos();
  say(row() + 1, k, "Különbözet:");
  const double r = row();
  if (variantOn("RIZEVAZIT")) {
    say(r, k + 108, SZAMLENELL(Value(DECTOROL(fmt(s[3], "999,999,999.99"))), Value(14)));
  } else if (compressed) {
    say(r, k + 59, SZAMLENELL(Value(DATATOSTR(Value::number(s[0]))), Value(10)));
    say(r, col() + 10, SZAMLENELL(Value(fmt(s[1], "999,999,999.99")), Value(13)));
    say(r, col() + 4, SZAMLENELL(Value(fmt(s[2], "99,999,999.99")), Value(12)));
    say(r, col(), SZAMLENELL(Value(fmt(s[3], "999,999,999.99")), Value(14)));
  } else {
    say(r, k + 28, SZAMLENELL(Value(DATATOSTR(Value::number(s[0]))), Value(9)));
    say(r, k + 46, fit(fmt(s[1], "999999999.99"), 12, false, true));
    say(r, k + 63, fit(fmt(s[2], "999999999.99"), 12, false, true));
    say(r, k + 75, fit(fmt(s[3], "9999999999.99"), 13, false, true));
  }
  if (!last) say(row() + 1, k, "");
}

std::vector<std::string> wrapWords(const std::string& words, size_t width) {
  std::vector<std::string> rows;
  if (width < 1) width = 1;
  std::string rest = words;
  while (rt::utf8Length(rest) > width) {
    // The last blank at or before the row's width (dropped), else the last hyphen between the
    // groups of the number within it (kept), else a cut at the width.
    const std::string head(rt::utf8Left(rest, width + 1));
    const size_t blank = head.rfind(' ');
    const std::string within(rt::utf8Left(rest, width));
    const size_t hyphen = within.rfind('-');
    if (blank != std::string::npos && blank > 0 && (hyphen == std::string::npos || blank >= hyphen)) {
      rows.push_back(rest.substr(0, blank));
      rest = rest.substr(blank + 1);
    } else if (hyphen != std::string::npos && hyphen > 0) {
      rows.push_back(rest.substr(0, hyphen + 1));
      rest = rest.substr(hyphen + 1);
    } else {
      rows.push_back(within);
      rest = rest.substr(within.size());
    }
  }
  rows.push_back(rest);
  return rows;
}

void ARSZOVEG(const std::string& words) {
  const double r = row(), c = col();
  // Seventy-four characters a row, fewer where the page ends sooner; as many rows as the words
  // need, each under the first.
  size_t width = 74;
  if (const double page = PAGECOLUMNS(); page > 0) width = static_cast<size_t>(std::clamp(std::floor(page - c), 1.0, 74.0));
  const std::vector<std::string> rows = wrapWords(words, width);
  for (size_t i = 0; i < rows.size(); ++i) sayBetween(r + static_cast<double>(i), c, rows[i], 5, 6);
}

VAB_REGISTER(sales_invoice_item_lines) {
  using rt::Args;
  rt::registerFunction(kLineStage, [](Args a) {
    if (PrintJob* job = printJobOf(a[1])) printItemLine(*job);
    return Value();
  }, 1, 1);
  rt::registerFunction(kDiffStage, [](Args a) {
    std::array<double, 4> sums{0, 0, 0, 0};
    if (a[1].isArray()) {
      const auto& items = a[1].asArray()->items;
      for (size_t i = 0; i < 4 && i < items.size(); ++i) sums[i] = items[i].numberOr(0);
    }
    KULONBIR(sums, a[3].logicalOr(false), !a[4].isNil() && a[4].logicalOr(false));
    return Value();
  }, 1, 5);
  rt::registerFunction("ARSZOVEG", [](Args a) {
    ARSZOVEG(a[1].stringOr(""));
    return Value();
  }, 1, 1);
}

}  // namespace vab::sales
