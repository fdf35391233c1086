#include "stock/movement_prints/invoice_voucher.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "stock/movement_prints/voucher_job.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::stock {

using rt::Value;
using util::callIfExists;
using lookup::common::var;

namespace {

constexpr const char* kFont = "12.Courier New";

double kRow() { return var("K_ROW").numberOr(3); }
double kPos() { return var("K_POS").numberOr(4); }
double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
void say(double r, double c, const std::string& text) { R_SAY(r, kPos() + c, Value(text)); }
// A text where the print head stands.
void sayHere(const std::string& text) { R_SAY(row(), col(), Value(text)); }

std::string codes(std::initializer_list<int> numbers) {
  std::string c;
  for (int n : numbers) c += PR_V(n);
  return c;
}

std::string trimmed(const Value& v) {
  if (v.isString()) return std::string(rt::alltrim(v.asString()));
  if (v.isNumeric()) return std::string(rt::alltrim(rt::fixedText(v.asNumber(), 0)));
  return {};
}

std::string fileText(const std::string& path) {
  std::string bytes;
  if (path.empty() || !rt::readFile(rt::resolveTaskPath(path), bytes)) return {};
  return rt::findInvalidUtf8(bytes) == std::string::npos ? bytes : rt::toUtf8(bytes, rt::CodePage::Cp852);
}

// A field of the current line's article: through the line's article reading where it exists
// (the VAT rate in force for the VAT field), else straight from the article table.
Value articleField(int field) {
  if (rt::functionExists("AGKIF")) return callIfExists("AGKIF", {Value(field)});
  table::WorkArea* line = table::workAreas().currentArea();
  const int back = table::workAreas().current();
  const Value v = line ? lookup::KODKIF(var("agtor"), line->fieldGet(3), Value(field), Value(false)) : Value();
  table::workAreas().select(back);
  return v;
}

double asNumber(const Value& v) {
  if (v.isNumeric()) return v.asNumber();
  if (v.isString()) return rt::parseNumber(std::string(rt::alltrim(v.asString())));
  return 0;
}

void rule(bool doubled, double length, double at = -1) {
  const double r = at >= 0 ? at : row() + 1;
  if (graphicPrint()) {
    RVONAL(Value(doubled ? 2 : 1), length, r, Value::number(kPos()));
    say(r, 0, "");
  } else {
    say(r, 0, rt::replicate(doubled ? "═" : "─", static_cast<int64_t>(length)));
  }
}

// The quantity picture: the field's width and decimals, all digits.
std::string quantityPicture(const table::WorkArea& w) {
  const int pos = w.fieldPos("ELMENNY");
  if (pos <= 0) return "999999.999";
  const auto& f = w.fieldDef(pos);
  const int dec = f.dec;
  const int whole = static_cast<int>(f.len) - (dec > 0 ? dec + 1 : 0);
  std::string p(static_cast<size_t>(std::max(whole, 1)), '9');
  if (dec > 0) p += "." + std::string(static_cast<size_t>(dec), '9');
  return p;
}

struct RateSlot {
  double rate;
  double net = 0;
};

}  // namespace

void FFEJNYOMSZ(int& page, const Value& /*number*/, bool prices, int headerArea) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  rt::DateFormatScope dates("yyyy.mm.dd");
  if (headerArea > 0) areas.select(headerArea);
  table::WorkArea* head = areas.currentArea();
  ++page;
  const bool graphic = graphicPrint();
  if (page > 1 && graphic) {
    callIfExists("ZTEGMENTCLOSE");
    RPAGECLOSE(Value::number(kPos()));
    RPAGEINIT(Value(page));
    ZTEGMENTINIT(Value(kFont));
  }
  const double r0 = kRow();
  PRINTCODES(codes({10, 2}));
  PRINTCODES(codes({5, 7}));
  say(r0, 32, "Árumozgás bizonylat");
  const Value docNo = head ? head->fieldGet(1) : Value();
  const Value date = head ? head->fieldGet(2) : Value();
  const Value partnerCode = head ? head->fieldGet(5) : Value();
  const Value partner = var("partner");
  const Value tphely = var("tphely");
  const Value site = var("TelepSzam");
  const auto partnerField = [&](int f) {
    const std::string t = trimmed(lookup::KODKIF(partner, partnerCode, Value(f), Value(false)));
    areas.select(headerArea > 0 ? headerArea : back);
    return t;
  };
  const auto siteField = [&](int f) {
    const std::string t(rt::rtrim(lookup::KODKIF(tphely, site, Value(f), Value(false)).stringOr("")));
    areas.select(headerArea > 0 ? headerArea : back);
    return t;
  };
  const std::string name = partnerField(2);
  std::vector<std::string> address;
  {
    std::string a = partnerField(6);
    for (size_t p; (p = a.find('|')) != std::string::npos;) {
      address.emplace_back(rt::alltrim(a.substr(0, p)));
      a = a.substr(p + 1);
    }
    address.emplace_back(rt::alltrim(a));
  }
  const auto addr = [&](size_t i) { return i < address.size() ? address[i] : std::string(); };
  PRINTCODES(codes({6, 8}));
  if (page > 1) say(r0, 72, rt::padl(std::to_string(page), 3) + ".lap");
  say(r0 + 1, 7, siteField(3));
  std::string number = PR_V(5);
  number += "Biz.szám: S" + trimmed(docNo);
  number += PR_V(6);
  say(r0 + 1, var("lEv2000").logicalOr(false) ? 59 : 60, number);
  const bool vozove = util::logicalIfExists("LVOZOVE", {}, false);
  double ruleRow = r0 + 3;
  if (page == 1) {
    const double r = r0 + 3;
    say(r, 7, siteField(4));
    say(r, 47, "Átvevő:");
    say(r + 1, 7, siteField(5));
    say(r + 1, 52, std::string(rt::substr(name, 1, 40)));
    say(r + 2, 52, addr(1).empty() ? addr(0) : addr(1) + " " + addr(0));
    say(r + 3, 7, "Telefon:" + siteField(6));
    say(r + 3, 52, addr(2));
    ruleRow = r + 4;
  }
  rule(true, vozove ? 90 : 80, ruleRow);
  say(row() + 1, 0, "Mozgás típusa     Bizonylat kelte   Átadó                Átvevő");
  const std::string kind = trimmed(lookup::KODKIF(var("mozgas"), Value(11), Value(2), Value(false)));
  areas.select(headerArea > 0 ? headerArea : back);
  std::string kindText = PR_V(5);
  if (rt::utf8Length(kind) < 20) {
    kindText += kind;
  } else if (util::logicalIfExists("LKIBAV", {}, false)) {
    kindText += std::string(rt::substr(kind, 1, 20));
  } else {
    kindText += PR_V(3);
    kindText += kind;
    kindText += PR_V(4);
  }
  kindText += PR_V(6);
  const double r = row() + 1;
  say(r, 0, kindText);
  say(r, 20, date.isDate() ? rt::dtoc(date.asDate()) : trimmed(date));
  say(r, 36, std::string(rt::substr(siteField(2), 1, 19)));
  say(r, 56, std::string(rt::substr(name, 1, 20)));
  rule(true, 80);
  say(row() + 1, 0,
      std::string("Tét.Termék megnevezése     Biz.  ") + "ÁFA" + "   Menny.     Menny." + (prices ? "   Egységár        Érték" : "    Vonalkód"));
  std::string second = std::string("sz. Cikkszám     ITJ/SZJ   sz.   ") + " % " + "    egys.";
  if (prices) {
    if (util::logicalIfExists("LFEMIR", {}, false))
      second += std::string(12, ' ') + "Elad./Besz." + std::string(7, ' ') + " Ft";
    else
      second += std::string(16, ' ') + " Ft" + "/Me" + std::string(10, ' ') + " Ft";
  }
  say(row() + 1, 0, second);
  rule(false, 80);
  areas.select(back);
}

void FNYOMSZ(const Value& number) {
  VAB_PROC("FNYOMSZ");
  auto& areas = table::workAreas();
  const int caller = areas.current();
  struct Back {
    int area;
    ~Back() { table::workAreas().select(area); }
  } back{caller};
  const bool prices = FILEPATH("FNINCSAR.TXT").empty();
  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");
  scope.declare("lPrinter", Value(true));
  scope.declare("K_ROW", Value(3));
  scope.declare("K_POS", Value(4));
  callIfExists("SETFORGPRSOR");

  // The invoice is sought before any output: a wrong number starts no print job.
  const Value agtor = var("agtor");
  const Value szlatet = var("szlatet");
  int articleArea = 0, tariffPos = 0, barcodePos = 21;
  if (TableDesc::isDescriptor(agtor) && DBSELECT(agtor, Value(false), Value(1))) {
    articleArea = areas.current();
    tariffPos = areas.currentArea()->fieldPos("AVAMTARIFA");
    // The barcode by its name: the article table's layout places it where its installation has it.
    if (const int p = areas.currentArea()->fieldPos("AVONALKOD"); p > 0) barcodePos = p;
  }
  if (!TableDesc::isDescriptor(szlatet) || !DBSELECT(szlatet, Value(false), Value(1))) return;
  table::WorkArea* lines = areas.currentArea();
  const int linesArea = areas.current();
  lines->clearRelations();
  if (articleArea > 0) lines->addRelation(articleArea, "CIKKSZAM");
  Value key = number;
  if (key.isString() && lines->fieldGet(1).isString())
    key = Value(rt::padr(rt::rtrim(key.asString()), static_cast<size_t>(lines->fieldDef(1).len)));
  if (!lines->seek(key, false)) {
    lookup::common::say("Hibás bizonylatszám !");
    return;
  }
  const uint32_t first = lines->recNo();
  const std::string qtyPicture = quantityPicture(*lines);

  const bool graphic = graphicPrint();
  if (!graphic && !callIfExists("PRINTTESZT").logicalOr(false)) return;
  VoucherJob job(graphic, {Value(true)}, kFont);
  const double rowsPerPage = callIfExists("SORPERLAP").numberOr(60) - 2;
  int priceField = 0;
  if (const std::string f = FILEPATH("KIARU.TXT"); !f.empty()) {
    const double n = rt::parseNumber(std::string(rt::alltrim(fileText(f))));
    if (n > 0) priceField = static_cast<int>(n);
  }
  const std::string answer = rt::upper(
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Válasszon árat, amit a szállítón szerepeltetni kíván  !"),
                                   Value("Elszámoló ár/Netto elad.ár./Brutto elad.ár."), Value("ENB")})
          .stringOr(""));
  const bool gross = answer == "B";

  int page = 0;
  const int headerArea = caller;
  FFEJNYOMSZ(page, number, prices, headerArea);
  areas.select(linesArea);
  std::vector<RateSlot> rates;
  std::vector<double> grossValues;
  int lineNo = 0;
  for (lines->goTo(first); !lines->eof(); lines->skip(1)) {
    if (rt::rtrim(lines->fieldGet(1).stringOr(trimmed(lines->fieldGet(1)))) != rt::rtrim(key.stringOr(trimmed(key)))) break;
    if (lines->deleted()) continue;
    const double qty = lines->fieldGet(4).numberOr(0);
    if (qty == 0 || !rt::isEmpty(articleField(18))) continue;
    areas.select(linesArea);
    double value = callIfExists("NETAR").numberOr(0);
    if (row() > rowsPerPage) {
      FFEJNYOMSZ(page, number, prices, headerArea);
      areas.select(linesArea);
    }
    const std::string name = trimmed(articleField(2));
    say(row() + 1, 0, rt::padl(std::to_string(++lineNo), 2));
    say(row(), 3, name);
    const double r = row() + 1;
    say(r, 3, trimmed(articleField(1)));
    std::string tariff;
    if (tariffPos > 0) tariff = trimmed(articleField(tariffPos));
    if (tariff.empty()) tariff = trimmed(articleField(5));
    say(r, 17, tariff);
    say(r, 25, rt::transform(lines->fieldGet(2), "9999"));
    const double vat = asNumber(articleField(6));
    say(r, 34, rt::transform(Value::number(vat), "99"));
    say(r, 40, trimmed(articleField(3)));
    say(r, 46, rt::transform(Value::number(qty), qtyPicture));
    areas.select(linesArea);
    double price = callIfExists("KEREKAR").numberOr(0);
    if (prices) {
      if (priceField > 0 && answer != "E") {
        price = asNumber(lookup::KODKIF(agtor, lines->fieldGet(3), Value(priceField), Value(false)));
        areas.select(linesArea);
        value = rt::roundHalfAway(rt::money::times(qty, price), 1);
      }
      // Gross prices: the shown price with its VAT, with or without a price field of the articles.
      if (gross) {
        price = rt::roundHalfAway(rt::money::times(price, 100 + vat) / 100, 0);
        value = rt::roundHalfAway(rt::money::times(qty, price), 0);
      }
      if (price > 999999999) say(r, 54, rt::transform(Value::number(price), "999999999999.99"));
      else sayHere(rt::transform(Value::number(price), "999999999.99"));
      sayHere(rt::transform(Value::number(value), "9999999999.99"));
    } else {
      const Value code = articleField(barcodePos);
      areas.select(linesArea);
      if (!rt::isEmpty(code)) R_SAY(r, col() + 2, Value(rt::padl(trimmed(code), 13)));
      if (gross) {
        price = rt::roundHalfAway(rt::money::times(price, 100 + vat) / 100, 0);
        value = rt::roundHalfAway(rt::money::times(qty, price), 0);
      }
    }
    if (!gross) {
      auto it = std::find_if(rates.begin(), rates.end(), [vat](const RateSlot& s) { return rt::money::same(s.rate, vat); });
      if (it == rates.end()) {
        rates.push_back({vat});
        it = rates.end() - 1;
      }
      it->net = rt::money::add(it->net, value);
    } else {
      grossValues.push_back(value);
    }
    areas.select(linesArea);
  }
  rule(false, 80);
  if (row() > rowsPerPage) FFEJNYOMSZ(page, number, prices, headerArea);
  double total = 0;
  if (!gross) {
    for (const auto& s : rates) total = rt::money::add(total, s.net);
  } else {
    total = rt::money::sum(grossValues);
  }
  if (total > 0 && prices) {
    const auto bold = [](const std::string& text) {
      std::string t = PR_V(5);
      t += text;
      t += PR_V(6);
      return t;
    };
    if (!gross) {
      const double r = row() + 2;
      say(r, 50, "Netto érték  :");
      say(r, 67, bold(rt::transform(Value::number(total, 2), "9999999999.99")));
      for (const auto& s : rates) total = rt::money::add(total, rt::roundHalfAway(rt::money::percentOf(s.net, s.rate), 0));
    }
    const double r = row() + 1;
    say(r, 50, "Brutto érték :");
    say(r, 67, bold(rt::transform(Value::number(total, 2), "9999999999.99")));
    say(row() + 2, 3, "Azaz ");
    util::callOrSay("ARSZOVEG", {callIfExists("BETUVEL", {Value::number(total), Value("")})}, "Az összeg betűvel");
  }
  if (const std::string f = FILEPATH("FZARSZOV.TXT"); !f.empty())
    for (const std::string& l : rt::memoLines(fileText(f), 79)) say(row() + 1, 0, l);
  job.finish(true);
}

VAB_REGISTER(stock_movement_prints_invoice_voucher) {
  rt::registerEntryPoint("FNYOMSZ", [](rt::Args a) { FNYOMSZ(a[1]); return Value(); }, 0, 2);
  rt::registerFunction("FFEJNYOMSZ", [](rt::Args a) {
    int page = static_cast<int>(a[1].numberOr(0));
    FFEJNYOMSZ(page, a[2], a[3].logicalOr(true), static_cast<int>(a[4].numberOr(0)));
    a.ref(1) = Value(page);
    return Value();
  }, 1, 4);
}

}  // namespace vab::stock
