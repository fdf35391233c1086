#include "stock/movement_prints/vozove_voucher.h"

#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/promo_prices.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "stock/movement_prints/voucher_job.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Value;
using util::callIfExists;
using lookup::common::var;

namespace {

constexpr const char* kFont = "12.Courier New";
constexpr double kWidth = 90;

double kPos() { return var("K_POS").numberOr(0); }
double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
void say(double r, double c, const std::string& text) { R_SAY(r, kPos() + c, Value(text)); }

std::string fileText(const std::string& path) {
  std::string bytes;
  if (path.empty() || !rt::readFile(rt::resolveTaskPath(path), bytes)) return {};
  return rt::findInvalidUtf8(bytes) == std::string::npos ? bytes : rt::toUtf8(bytes, rt::CodePage::Cp852);
}

double asNumber(const Value& v) {
  if (v.isNumeric()) return v.asNumber();
  if (v.isString()) return rt::parseNumber(std::string(rt::alltrim(v.asString())));
  return 0;
}

// Two field values of the selection key alike: numbers and dates by value, texts without
// trailing blanks.
bool same(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isDate() && b.isDate()) return a.asDate() == b.asDate();
  if (a.isString() && b.isString()) return rt::rtrim(a.asString()) == rt::rtrim(b.asString());
  return a.isNil() && b.isNil();
}

std::string trimmed(const Value& v) { return v.isString() ? std::string(rt::rtrim(v.asString())) : std::string(); }

void rule(bool doubled) {
  const double r = row() + 1;
  if (graphicPrint()) {
    RVONAL(Value(doubled ? 2 : 1), kWidth, r, Value::number(kPos()));
    say(r, 0, "");
  } else {
    say(r, 0, rt::replicate(doubled ? "═" : "─", static_cast<int64_t>(kWidth)));
  }
}

// A field of the current movement line's article: the voucher header's article reading where it
// exists, else the article table by the line's article number.
Value articleField(int field) {
  if (rt::functionExists("AGKIF1")) return callIfExists("AGKIF1", {Value(field)});
  table::WorkArea* line = table::workAreas().currentArea();
  const int back = table::workAreas().current();
  const Value v = line ? lookup::KODKIF(var("agtor"), line->fieldGet(6), Value(field), Value(false)) : Value();
  table::workAreas().select(back);
  return v;
}

void subtotal(double amount) {
  rule(false);
  const double r = row() + 1;
  say(r, 63, "Összesen:");
  say(r, 74, rt::transform(Value::number(amount), "999,999,999"));
}

void packagingForm() {
  const std::string u40(40, '_'), u20(20, '_'), u17(17, '_');
  const auto next = [](const std::string& t) { say(row() + 1, 0, t); };
  next("Göngyöleg visszáru");
  const char* right[] = {"  9.", " 10.", " 11.", " 12.", " 13."};
  for (int i = 0; i < 5; ++i) next(std::to_string(i + 1) + "." + u40 + right[i] + u40);
  next("6." + u40 + "  A Kiszállítva     :" + u20 + " Ft");
  next("7." + u40 + "  B Vissza göngyöleg:" + u20 + " Ft");
  next("8." + u40 + "  C Összesen (A-B)  :" + u20 + " Ft");
  say(row() + 3, 0, u17 + " átadó " + u17 + "   " + u17 + " átvevő" + u17);
}

}  // namespace

bool isPackaging(const Value& article) {
  const std::string a(rt::alltrim(article.stringOr("")));
  return a >= "8000" && a < "9000";
}

void FVOZNYOM(const Value& key, const Value& byVoucher, const Value& grossNoForm) {
  VAB_PROC("FVOZNYOM");
  auto& areas = table::workAreas();
  const bool voucherMode = !rt::isEmpty(byVoucher);
  const bool noAsk = !rt::isEmpty(grossNoForm);
  const bool lRazun = util::logicalIfExists("LRAZUN", {}, false);
  const bool articlePrices = FILEPATH("FNINCSAR.TXT").empty();
  int priceField = 0;
  if (const std::string f = FILEPATH("KIARU.TXT"); !f.empty()) {
    const double n = asNumber(Value(fileText(f)));
    if (n > 0) priceField = static_cast<int>(n);
  }
  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");
  scope.declare("lPrinter", Value(true));
  scope.declare("K_ROW", Value(6));
  scope.declare("K_POS", Value(0));

  // The voucher is sought before any output: a wrong number starts no print job.
  Value save;
  const Value forg = var("forg");
  if (!TableDesc::isDescriptor(forg) || !DBSET(forg, save, Value(voucherMode ? 5 : 1))) return;
  const int forgArea = areas.current();
  table::WorkArea* f = areas.currentArea();
  struct Restore {
    Value& save;
    int area;
    bool voucher;
    ~Restore() {
      table::workAreas().select(area);
      if (voucher) {
        if (table::WorkArea* w = table::workAreas().currentArea()) w->setOrder(5);
      }
      DBREST(save);
    }
  } restore{save, forgArea, voucherMode};
  const Value agtor = var("agtor");
  int articleArea = 0, aar1 = 0;
  if (TableDesc::isDescriptor(agtor) && DBSELECT(agtor, Value(false), Value(1))) {
    articleArea = areas.current();
    aar1 = areas.currentArea()->fieldPos("AAR1");
  }
  areas.select(forgArea);
  f->clearRelations();
  if (articleArea > 0) f->addRelation(articleArea, "FCIKK");
  Value seekKey = key;
  if (voucherMode && key.isString()) seekKey = Value(rt::padr(rt::rtrim(key.asString()), static_cast<size_t>(f->fieldDef(9).len)));
  f->goTop();
  if (!f->seek(seekKey, false)) {
    lookup::common::say("Hibás bizonylatszám !");
    return;
  }
  const uint32_t found = f->recNo();
  const Value kind = f->fieldGet(2), out = f->fieldGet(3), in = f->fieldGet(4), date = f->fieldGet(5);
  const std::string voucherNo = trimmed(f->fieldGet(9));
  if (voucherMode) {
    f->setOrder(6);
    f->goTo(found);
  }

  const bool graphic = graphicPrint();
  if (!graphic && !callIfExists("PRINTTESZT").logicalOr(false)) return;
  VoucherJob job(graphic, graphic ? std::vector<Value>{Value(true)} : std::vector<Value>{}, kFont);

  bool gross = !FILEPATH("KIARUBR.TXT").empty();
  std::string answer;
  if (noAsk) {
    gross = true;
  } else if (gross || priceField > 0) {
    answer = rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Válasszon árat, amit a szállítón szerepeltetni kíván  !"),
                                                    Value("Elszámoló ár/Netto elad.ár./Brutto elad.ár."), Value("ENB")})
                           .stringOr(""));
    gross = answer == "B";
  }
  if (gross && priceField == 0) priceField = aar1;
  double rowsPerPage = callIfExists("SORPERLAP").numberOr(60) - 2;
  if (rowsPerPage < 50) rowsPerPage = 60;
  areas.select(forgArea);

  std::vector<Value> header{Value(0), key, Value(lRazun), Value(articlePrices), Value(gross), grossNoForm};
  // The voucher header raises the page counter (its first argument, by reference).
  const auto headerCall = [&] {
    if (rt::functionExists("FFEJNYOM")) rt::callFunction("FFEJNYOM", rt::Args(std::span<Value>(header)));
    else util::callOrSay("FFEJNYOM", {}, "A bizonylat fejléce");
    areas.select(forgArea);
  };
  headerCall();

  // The lines of the movement: goods first, packaging after them, each in reading order.
  std::vector<uint32_t> goods, packaging;
  for (; !f->eof(); f->skip(1)) {
    if (voucherMode) {
      if (trimmed(f->fieldGet(9)) != voucherNo) break;  // its own number only
    } else if (!(same(f->fieldGet(2), kind) && same(f->fieldGet(3), out) && same(f->fieldGet(4), in) && same(f->fieldGet(5), date))) {
      break;
    }
    if (f->deleted() || f->fieldGet(7).numberOr(0) == 0) continue;
    (isPackaging(f->fieldGet(6)) ? packaging : goods).push_back(f->recNo());
  }
  const size_t goodsCount = goods.size();
  goods.insert(goods.end(), packaging.begin(), packaging.end());

  const bool promotions = !FILEPATH("SPECAR.DBF").empty();
  const rt::Date today = rt::clock::today();
  double block = 0, grand = 0;
  for (size_t i = 0; i < goods.size(); ++i) {
    f->goTo(goods[i]);
    if (row() > rowsPerPage) headerCall();
    const Value article = f->fieldGet(6);
    const double qty = f->fieldGet(7).numberOr(0);
    double price = f->fieldGet(8).numberOr(0);
    if (priceField > 0 && articlePrices) {
      price = asNumber(lookup::KODKIF(agtor, article, Value(priceField), Value(false)));
      areas.select(forgArea);
    }
    if (promotions && articlePrices) {
      rt::Date from = today, to;
      const Value promo = prices::SPECARVAN(article, from, to);
      areas.select(forgArea);
      const int level = priceField == 7 ? 1 : priceField == 15 ? 2 : priceField == 16 ? 3 : priceField == 17 ? 4 : 0;
      if (level > 0 && promo.isArray() && promo.asArray()->size() >= static_cast<size_t>(level))
        price = promo.asArray()->at(static_cast<size_t>(level)).numberOr(price);
    }
    if (answer == "E") price = f->fieldGet(8).numberOr(0);
    const double vat = asNumber(articleField(6));
    areas.select(forgArea);
    double value = rt::roundHalfAway(rt::money::times(qty, price), 1);
    double grossValue;
    if (gross) {
      price = rt::roundHalfAway(rt::money::times(price, 100 + vat) / 100, 1);
      value = rt::roundHalfAway(rt::money::times(qty, price), 1);
      grossValue = value;
    } else {
      grossValue = rt::roundHalfAway(rt::money::times(value, 100 + vat) / 100, 0);
    }
    const std::string name = rt::padr(std::string(rt::substr(articleField(2).stringOr(""), 1, 35)), 35);
    const std::string unit = articleField(3).stringOr("");
    areas.select(forgArea);
    const double r = row() + 1;
    say(r, 0, rt::padl(std::to_string(i + 1), 3));
    say(r, 4, name);
    R_SAY(r, col() + 2, Value(article.stringOr("")));
    R_SAY(r, col() + 2, Value(unit));
    R_SAY(r, col(), Value(rt::transform(Value::number(qty), "9999999.99")));
    R_SAY(r, col(), Value(rt::transform(Value::number(price), "99999999.99")));
    say(r, 74, rt::transform(Value::number(grossValue), "999,999,999"));
    say(r, 87, rt::transform(Value::number(vat), "99"));
    block = rt::money::add(block, grossValue);
    if (i + 1 == goodsCount) {
      subtotal(block);
      grand = rt::money::add(grand, block);
      block = 0;
      say(row() + 1, 0, "Göngyöleg");
    }
    if (i + 1 == goods.size()) {
      subtotal(block);
      grand = rt::money::add(grand, block);
      rule(true);
      const double g = row() + 1;
      say(g, 63, "Összesen:");
      say(g, 74, rt::transform(Value::number(grand), "999,999,999"));
    }
  }
  rule(false);
  if (row() > rowsPerPage) headerCall();
  if (!noAsk) packagingForm();
  if (const std::string z = FILEPATH("FZARSZOV.TXT"); !z.empty())
    for (const std::string& l : rt::memoLines(fileText(z), 79)) say(row() + 1, 0, l);
  job.finish(false);
}

VAB_REGISTER(stock_movement_prints_vozove) {
  rt::registerFunction("FVOZNYOM", [](rt::Args a) {
    FVOZNYOM(a[1], a[2], a[3]);
    return Value();
  }, 1, 3);
}

}  // namespace vab::stock
