#include "sales/invoice_print2/item_lines.h"

#include <algorithm>

#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/gui/controls.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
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
#include "sales/helpers/amount_width.h"
#include "sales/helpers/document_numbers.h"
#include "sales/helpers/export_data.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/invoice_print2/print_run.h"
#include "sales/lines/article_fields.h"
#include "sales/variants/captions.h"
#include "ui/form/form_values.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;

namespace {

double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
double kPos() { return util::varValue("K_POS").numberOr(0); }
size_t len(std::string_view s) { return rt::utf8Length(s); }
void say(double r, double c, const std::string& text) { R_SAY(r, c, Value(text)); }
std::string text(const Value& v) { return v.isString() ? v.asString() : DATATOSTR(v); }
std::string trimmed(const Value& v) { return std::string(rt::alltrim(text(v))); }
std::string ltrimmed(const std::string& s) { return std::string(rt::ltrim(s)); }
std::string rtrimmed(const std::string& s) { return std::string(rt::rtrim(s)); }

void select(int n) {
  if (n > 0) table::workAreas().select(n);
}

// An amount with thousands points and a decimal comma, its trailing decimal zeros dropped.
std::string amountText(double v, const std::string& picture, int width) {
  return SZAMLENELL(Value(rt::transform(Value::number(v), picture)), Value(width), Value(true), Value(1));
}

double quantity(table::WorkArea& t) { return t.fieldGet(4).numberOr(0); }
double discount(table::WorkArea& t) { return t.fieldGet(6).numberOr(0); }
std::string discountWord(table::WorkArea& t) { return discount(t) > 0 ? "Áreng.:" : "Felár :"; }

// The unit-price picture: as wide as the list price field, padded with nines to 12.
std::string priceePicture(table::WorkArea& t) { return rt::padl(PIC_GEN(DATATOSTR(t.fieldGet(5)), false, 0), 12, "9"); }

std::string nameInLanguage(const PrintRun2& run, table::WorkArea& t) {
  return IDKODNEV(rt::publics::get("agtor"), Value(run.nNyelvPos), t.fieldGet("CIKKSZAM"));
}
std::string unitInLanguage(const Value& language) {
  return IDKODNEV(rt::publics::get("meegys"), language, lines::AGKIF(Value(3)));
}

Value callIfThere(const char* name, std::vector<Value> args, const Value& otherwise) {
  return rt::functionExists(name) ? rt::callFunction(name, std::move(args)) : otherwise;
}
std::string adjustedVat(const std::string& code) {
  return callIfThere("AFAELL2006", {Value(code)}, Value(code)).stringOr(code);
}

// The quantity's text as the number field gives it, with a decimal comma.
std::string quantityText(table::WorkArea& t, int width) {
  return SZAMLENELL(Value(DATATOSTR(t.fieldGet(4))), Value(width), Value(false), Value(1));
}

void exportColumns(PrintRun2& run, table::WorkArea& t, ItemLine2& x) {
  const double c = kPos(), w = run.nTSzHossz;
  const bool sutu = variantOn("SUTU");
  const std::string name = rtrimmed(nameInLanguage(run, t));
  const std::string cArPic = priceePicture(t);
  if (sutu) {
    const std::string f31 = rtrimmed(text(lines::AGKIF(Value(31))));
    std::string item = text(t.fieldGet("CIKKSZAM")) + "\xC3\xBF" + name + (f31.empty() ? "" : " " + f31);
    item = rt::strtran(item, " ", "\xC3\xBF");
    const std::string on = PR_V(3);
    say(row(), c + w + 1, on + item);
    PRINTCODES(PR_V(4));
    if (const std::string f38 = rtrimmed(text(lines::AGKIF(Value(38)))); !f38.empty()) {
      const std::string on2 = PR_V(3);
      say(row() + 1, c + w + 11, on2 + rt::strtran(f38, " ", "\xC3\xBF"));
      PRINTCODES(PR_V(4));
    }
  } else {
    say(row(), c + w + 1, name);
  }
  const double unitRow = col() > c + (sutu ? 73 : 40) ? row() + 1 : row();
  say(unitRow, c + 42, rt::padr(unitInLanguage(Value(run.nNyelvPos)), 5));
  say(row(), c + 47, rt::str(quantity(t), 8, 0));
  if (run.lArak) {
    say(row(), col(), rt::transform(Value::number(prices::KEREKAR()), cArPic));
    say(row(), col(), rt::transform(Value::number(x.nNetto), "999999999.99"));
    say(row(), col() + 2, run.cDevNem);
  }
}

void denseColumns(PrintRun2& run, table::WorkArea& t, ItemLine2& x) {
  const double c = kPos(), w = run.nTSzHossz;
  const bool sutu = variantOn("SUTU");
  const std::string name = nameInLanguage(run, t);
  if (sutu) {
    const std::string f31 = rtrimmed(text(lines::AGKIF(Value(31))));
    say(row(), c + w + 2, text(t.fieldGet("CIKKSZAM")) + " " + name + (f31.empty() ? "" : " " + f31));
    if (const std::string f38 = rtrimmed(text(lines::AGKIF(Value(38)))); !f38.empty()) say(row() + 1, c + w + 18, f38);
  } else {
    std::string first = name;
    while (first.find("  ") != std::string::npos) first = rt::strtran(first, "  ", " ");
    if (!run.lFolitpek) {
      first += " (" + std::string(rt::alltrim(x.cCikk));
      if (const std::string v(rt::alltrim(x.cVtsz)); !v.empty()) first += ":" + v;
      first += ")";
    }
    say(row(), c + w + 2, first);
  }
  const double u = c + 59 - (run.lFolitpek ? 3 : sutu ? 2 : 0);
  const double d = discount(t) != 0 || col() > u ? 1 : 0;
  if (discount(t) != 0) {
    const std::string price = amountText(t.fieldGet(5).numberOr(0), "999999999.99", 8);
    const size_t j = price.find_first_not_of(' ') == std::string::npos ? 1 : price.find_first_not_of(' ') + 1;
    const double at = c + 71 + static_cast<double>(j);
    say(col() > at ? row() + 1 : row(), at, price.substr(j - 1) + " ");
    const std::string pic = run.cEngPic;
    say(row(), col() + 1,
        discountWord(t) + rt::transform(Value::number(std::abs(discount(t))), pic) + (len(pic) <= 3 ? " %" : "%"));
  }
  say(row() + d, u, rt::padr(unitInLanguage(Value(run.nNyelvPos)), 4));
  const std::string qty = DATATOSTR(t.fieldGet(4));
  if (firmBegins("NEPO")) {
    const std::string shown = qty.ends_with(".00") ? "   " + qty.substr(0, qty.size() - 3) : qty;
    say(row(), col(), std::string(rt::utf8Mid(shown, 2)));
  } else if (run.lFolitpek) {
    say(row(), col(), qty.ends_with(".00") ? "   " + qty.substr(0, qty.size() - 3) : qty);
  } else {
    say(row(), col() + 1, quantityText(t, 9));
  }
  if (!run.lArak) return;
  say(row(), col() + 1, amountText(prices::KEREKAR(), priceePicture(t), 9));
  say(row(), col() + 1, amountText(x.nNetto, "999,999,999.99", 12));
  say(row(), col() + 2, x.cAfaKulcs);
  say(row(), col() + 1, amountText(x.nAfa, "99,999,999.99", 12));
  say(row(), col(), amountText(x.nNetto + x.nAfa, "999,999,999.99", 13));
}

void normalColumns(PrintRun2& run, table::WorkArea& t, ItemLine2& x) {
  const double c = kPos(), w = run.nTSzHossz;
  const bool sutu = variantOn("SUTU"), lwc = variantOn("LW_C");
  const int mode = run.nTetelAfa;
  const std::string cArPic = priceePicture(t);
  // The installations that print the code first carry the name on the code row instead.
  std::string first;
  if (sutu) {
    const std::string f38 = rtrimmed(text(lines::AGKIF(Value(38))));
    first = text(t.fieldGet("CIKKSZAM")) + " " + nameInLanguage(run, t) + (f38.empty() ? "" : " " + f38);
  } else if (lwc) {
    first = x.cCikk;
  } else {
    first = run.nNyelvPos == 1 ? x.cNev : IDKODNEV(rt::publics::get("agtor"), Value(run.cNyelv), t.fieldGet("CIKKSZAM"));
  }
  const std::string codeRowText = lwc ? x.cNev : x.cCikk;
  say(row(), c + w + 1, first);
  if (lwc && mode < 2) say(row(), col() + 1, x.cVtsz);
  const std::string cArErt = rt::transform(Value::number(prices::KEREKAR()), cArPic) + rt::transform(Value::number(x.nNetto), "9999999999.99");
  if (discount(t) != 0 && run.lArak) {
    if (mode <= 1) {
      say(row(), c + 57, DATATOSTR(t.fieldGet(5)));
      say(row(), col() + 1, discountWord(t) + ARENGSTR());
      if (mode == 1) say(row() + 1, c + 55, cArErt);
    } else {
      x.nSorEl = col() >= c + 38 ? 1 : 0;
      say(row() + x.nSorEl, c + 38, amountText(t.fieldGet(5).numberOr(0), "999999999.99", 8) + " ");
      say(row(), col() + 1, discountWord(t) + ARENGSTR());
    }
  } else if (mode == 1 && run.lArak) {
    say(row(), c + 55, cArErt);
  }
  if (mode <= 1) say(row() + 1, c + w + 1, codeRowText);

  if (mode == 2) {
    std::string cKod2(rt::alltrim(codeRowText));
    std::string cVtsz(rt::alltrim(x.cVtsz));
    if (!run.lFolitpek) {
      if (len(cKod2) + len(cVtsz) + 2 > 20) {
        if (discount(t) > 0 && x.nSorEl > 0) {
          say(row(), c + w + 1, cKod2);
        } else {
          say(row(), col() + 1, "(C:" + cKod2 + ")");
        }
        say(row() + 1, c + w + 1, cVtsz);
      } else {
        say(row() + 1, c + w + 1, cKod2);
        say(row(), cKod2.empty() ? col() : col() + 1, cVtsz);
      }
      cVtsz.clear();
      x.nSorEl = 0;
    } else {
      x.nSorEl = col() >= c + 22 ? 1 : 0;
    }
    say(row() + x.nSorEl, c + 23, rt::padr(unitInLanguage(Value(run.cNyelv)), 5));
    say(row(), c + 28, SZAMLENELL(Value(DATATOSTR(t.fieldGet(4))), Value(8)));
    if (run.lArak) {
      say(row(), c + 37, amountText(prices::KEREKAR(), cArPic, 9));
      say(row(), c + 46, amountText(x.nNetto, "999999999.99", 12));
      say(row(), c + 60, x.cAfaKulcs);
      say(row(), c + 63, amountText(x.nAfa, "999999999.99", 12));
      say(row(), c + 75, amountText(x.nNetto + x.nAfa, "9999999999.99", 13));
      if (!cVtsz.empty()) say(row() + 1, c + w + 1, cVtsz);
    } else {
      say(row(), col() + 2, cVtsz);
    }
    return;
  }

  // Modes 0, 1 and 3: the values on the code row (mode 3: the first row or the discount's).
  const std::string storedCode = text(t.fieldGet("CIKKSZAM"));
  if (len(storedCode) < 15) {
    say(row(), c + 17, ltrimmed(x.cVtsz));
    if (run.nABtoPos > 0) say(row(), c + 24, ltrimmed(text(lines::AGKIF(Value(run.nABtoPos)))));
  } else if (!lwc) {
    say(row(), c + 22, ltrimmed(x.cVtsz));
  }
  if (run.lForint) {
    const std::string v = run.nSzTAfaPos > 0 ? text(t.fieldGet(run.nSzTAfaPos)) : adjustedVat(text(lines::AGKIF(Value(6))));
    if (!rt::alltrim(v).empty()) say(row(), c + 35, v);
    else say(row(), c + 33, "Mentes");
  }
  say(row(), c + 39, text(lines::AGKIF(Value(3))));
  say(row(), c + 55 - static_cast<double>(len(run.cMennyPic)), rt::transform(t.fieldGet(4), run.cMennyPic));
  if (!run.lArak) return;
  if (mode == 0) {
    say(row(), col(), rt::transform(Value::number(prices::KEREKAR()), cArPic));
    say(row(), col(), rt::transform(Value::number(x.nNetto), "9999999999.99"));
  } else {
    say(row(), col(), rt::transform(Value::number(x.nAfa), "999999999.99"));
    say(row(), col(), rt::transform(Value::number(x.nNetto + x.nAfa), "9999999999.99"));
  }
}

// The VAT code the line is summed under and its VAT; the flags and reverse-charge list.
void lineVat(PrintRun2& run, table::WorkArea& t, ItemLine2& x) {
  const Value article = t.fieldGet("CIKKSZAM");
  if (run.nSzTAfaPos == 0) {
    x.cAfa = text(lines::AGKIF(Value(6)));
    const std::string itj = text(lines::AGKIF(Value(5)));
    if (!run.lBelfoldi && !itj.empty() && itj[0] != ' ') x.cAfa = " 0";
    x.cAfa = adjustedVat(x.cAfa);
  } else {
    x.cAfa = text(t.fieldGet(run.nSzTAfaPos));
  }
  x.cAfaKulcs = x.cAfa;
  const bool reverseCharge = util::logicalIfExists("FADOTERM", {article}, false);
  select(run.nTetArea);
  if (x.cAfaKulcs.starts_with("FA") && !reverseCharge) run.lVanFA = true;
  if (x.cAfaKulcs.starts_with("TA")) run.lVanTA = true;
  if (!rt::isEmpty(util::varValue("cVevoAdosz")) && !run.lSzall) {
    run.lVanFordAdo = run.lVanFordAdo || (reverseCharge && x.cAfa.starts_with("FA"));
    if (reverseCharge && run.nMeSzorzPos > 0) {
      const double kg = rt::money::times(quantity(t), lines::AGKIF(Value(run.nMeSzorzPos)).numberOr(0));
      double value = prices::NETAR();
      if (run.nDevSzorzo != 0) value = rt::roundHalfAway(rt::money::times(value, run.nDevSzorzo), 0);
      auto it = run.aFordAdo.begin();
      for (; it != run.aFordAdo.end(); ++it)
        if (std::get<0>(*it).starts_with(x.cFaVtsz)) break;
      if (it == run.aFordAdo.end()) {
        run.aFordAdo.emplace_back(x.cFaVtsz, value, kg);
      } else {
        std::get<1>(*it) += value;
        std::get<2>(*it) += kg;
      }
    }
  }
  x.nAfaKulcs = rt::val(x.cAfaKulcs).value;
  x.nAfa = rt::roundHalfAway(rt::money::percentOf(x.nNetto, x.nAfaKulcs), run.lKerekFt ? 0 : 2);
  if (run.nSzTAfaPos == 0 && !run.lKerekFt) {
    if (!run.lBelfoldi) {
      if (x.nAfaKulcs > 0) {
        x.cAfaKulcs = " 0";
        x.nAfaKulcs = 0;
        x.nAfa = 0;
      }
      if (run.nAAfaEPos > 0) {
        x.cAfaKulcs = text(lines::AGKIF(Value("AAFAE")));
        x.nAfaKulcs = rt::val(x.cAfaKulcs).value;
      }
    }
    x.nAfa = rt::roundHalfAway(rt::money::percentOf(x.nNetto, x.nAfaKulcs), prices::defaultCurrencyDecimals());
  }
}

// The VAT row of the line's code (told apart exactly) with its net and VAT.
void addToVatRow(PrintRun2& run, const ItemLine2& x) {
  size_t i = 0;
  for (; i < run.aAfa.size(); ++i)
    if (run.aAfa[i].code == x.cAfaKulcs) break;
  if (i == run.aAfa.size()) {
    run.aAfa.push_back({x.nAfaKulcs, static_cast<int>(run.aAfa.size()) + 1, x.cAfaKulcs});
    run.aAfaNetto.push_back(0);
    run.aAfaErt.push_back(0);
  }
  run.aAfaNetto[i] += x.nNetto;
  run.aAfaErt[i] += rt::val(prices::BRUTTOSZAM(0, false)).value;
}

void differenceLine(PrintRun2& run, bool last) {
  std::vector<Value> sums;
  // The quantity keeps the decimals of the field it was summed from, as the sum of the lines does.
  sums.push_back(Value::number(run.aKulonb[0], run.nKulonbDec));
  for (size_t i = 1; i < run.aKulonb.size(); ++i) sums.push_back(Value::number(run.aKulonb[i]));
  std::vector<Value> args{Value::array(std::move(sums)), Value(run.lSuru), Value(run.lKerekFt)};
  if (last) args.emplace_back(true);
  util::callOrSay(kDiff2Stage, std::move(args), "A helyesbítő számla különbözete");
}

void stripe(PrintRun2& run) {
  if (!(run.lCsikos && run.lSorMinta)) return;
  const double r = row(), c = kPos(), right = c + (run.nTetelAfa == 2 ? 88 : 80);
  if (LPDF(currentPrintObject())) {
    NYOMTATBMPPDF(run.cSorMintaPath, c, r + 2.2, right, r + 1.2);
    return;
  }
  auto* bmp = run.oSorMinta.isObject() ? dynamic_cast<gui::Bitmap*>(run.oSorMinta.asObject().get()) : nullptr;
  if (auto p = currentRPrinter(); p && bmp) p->image(TR_X(c), TR_Y(r + 2.2), TR_X(right), TR_Y(r + 1.2), bmp->image());
}

std::string remarkOf(const PrintRun2& run, table::WorkArea& t) {
  return run.lTMegj ? std::string(rt::alltrim(text(t.fieldGet(run.nTMegjPos)))) : std::string();
}

void closingRule(PrintRun2& run) {
  const double c = kPos();
  if (util::varValue("SMGrafic").logicalOr(false)) {
    const bool exportVariant = run.lBidomozi && run.nNyelvPos > 1;
    const double n = run.nTetelAfa == 2 ? (run.lSuru ? 123 : 88) : exportVariant ? 86 : 80;
    RVONAL(Value(1), n, row() + 1, Value::number(c));
    say(row() + 1, 0, "");
  } else {
    say(row() + 1, c, rt::replicate("─", 80 + run.nVonalPlusz));
  }
}

}  // namespace

void printLineColumns2(PrintRun2& run, ItemLine2& x) {
  table::WorkArea* t = table::workAreas().area(run.nTetArea);
  if (!t) return;
  if (run.lBidomozi && run.nNyelvPos > 1) exportColumns(run, *t, x);
  else if (run.lSuru) denseColumns(run, *t, x);
  else normalColumns(run, *t, x);
  select(run.nTetArea);
}

void printItemLines2(PrintRun2& run) {
  table::WorkArea* t = table::workAreas().area(run.nTetArea);
  if (!t) return;
  select(run.nTetArea);
  const bool grafic = util::varValue("SMGrafic").logicalOr(false);
  const bool exportVariant = run.lBidomozi && run.nNyelvPos > 1;
  const int numberPos = t->fieldPos("SZAMLSZM");
  auto newPage = [&] {
    printPageHeader2(run);
    select(run.nTetArea);
  };
  if (numberPos > 0 && t->seek(Value(run.cSzamlaSzam))) {
    while (!t->eof() && rt::alltrim(text(t->fieldGet(numberPos))) == run.cSzamlaSzam) {
      if (quantity(*t) == 0 || (t->deleted() && !run.lFejTorolt)) {
        t->skip();
        continue;
      }
      const uint32_t rec = t->recNo();
      ItemLine2 x;
      x.nNetto = prices::NETAR(run.lFejTorolt);
      const std::string remark = remarkOf(run, *t);
      const int m = remark.empty() ? 0 : static_cast<int>(rt::mlCount(remark, 79));
      if (lineNeedsNewPage(row(), run.nSorLap, m)) newPage();
      if (run.nTMegj1Pos > 0 && !rt::isEmpty(t->fieldGet(run.nTMegj1Pos)))
        sayBetween(row() + 1, kPos() + run.nTSzHossz + (run.lSuru ? 2 : 1), text(t->fieldGet(run.nTMegj1Pos)), 5, 6);
      if (exportVariant && row() > util::varValue("K_ROW").numberOr(0) + (run.nLap == 1 ? 38 : 48)) {
        select(run.nFejArea);
        if (run.nLap == 1) SZCSOMNYOMW(Value(run.nNyelvPos));
        const Value o = currentPrintObject();
        if (grafic && o.isObject()) o.asObject()->setMember("lEgzaktIras", Value(true));
        newPage();
        if (grafic && o.isObject()) o.asObject()->setMember("lEgzaktIras", Value(run.lEgzakt));
      }
      if (run.lHelyesbito) {
        if (run.nTetel % 2 == 0) {
          if (run.lVoltPar) differenceLine(run, false);
          run.aKulonb = {0, 0, 0, 0};
          run.nKulonbDec = 0;
        } else {
          run.lVoltPar = true;
        }
        say(row() + 1, kPos(), run.nTetel % 2 == 0 ? "Eredeti számla tétel" : "Helyesbítő tétel");
        select(run.nTetArea);
      }
      x.cNev = trimmed(lines::AGKIF(Value(2)));
      x.cCikk = ltrimmed(DATATOSTR(t->fieldGet("CIKKSZAM")));
      const std::string tariff = text(SZTVTSZ(Value(run.nVtszPos)));
      x.cVtsz = rt::isEmpty(Value(tariff)) ? text(lines::AGKIF(Value(5))) : tariff;
      x.cFaVtsz = std::string(rt::utf8Left(tariff, 4));
      if (rt::alltrim(x.cFaVtsz).empty()) x.cFaVtsz.clear();
      select(run.nTetArea);
      stripe(run);
      ++run.nTetel;
      R_SAY(row() + 1, kPos(), Value(rt::str(run.nTetel, run.nTSzHossz)));
      if (exportVariant) {
        printLineColumns2(run, x);
        run.nExpNetto += x.nNetto;
        if (trimmed(lines::AGKIF(Value(3))).starts_with("KG")) run.nKgOssz += quantity(*t);
      } else {
        lineVat(run, *t, x);
        printLineColumns2(run, x);
        if (!remark.empty())
          for (size_t i = 1, n = rt::mlCount(remark, 79); i <= n; ++i)
            if (const std::string l = rt::memoLine(remark, 79, i); !rt::alltrim(l).empty())
              say(row() + 1, kPos() + run.nTSzHossz + (run.lSuru ? 2 : 1), l);
        if (!run.lKerekFt) run.nFtOssz += rt::val(prices::SZFTSZAM(1, Value::number(run.nDevSzorzo))).value;
        addToVatRow(run, x);
        if (run.lHelyesbito) {
          run.aKulonb[0] += quantity(*t);
          run.nKulonbDec = std::max(run.nKulonbDec, t->fieldGet(4).decimals());
          run.aKulonb[1] += x.nNetto;
          run.aKulonb[2] += x.nAfa;
          run.aKulonb[3] += x.nNetto + x.nAfa;
        }
      }
      select(run.nTetArea);
      if (t->recNo() != rec) t->goTo(rec);
      t->skip();
    }
  }
  if (run.lHelyesbito && run.lVoltPar) differenceLine(run, true);
  closingRule(run);
}

VAB_REGISTER(sales_invoice_print2_items) {
  rt::registerFunction(kLines2Stage, [](rt::Args a) {
    if (PrintRun2* run = printRun2Of(a[1])) printItemLines2(*run);
    return Value();
  }, 1, 1);
}

}  // namespace vab::sales
