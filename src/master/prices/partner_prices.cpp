#include "master/prices/partner_prices.h"

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/value_text.h"

namespace vab::prices {

using rt::Value;

namespace {

// Text of a given width: padded with blanks or cut, as a fixed-width key field holds it.
std::string fit(const std::string& s, size_t width) { return rt::padr(rt::utf8Left(s, width), width); }

std::string textOf(const Value& v) {
  if (v.isString()) return v.asString();
  if (v.isNumeric()) return std::string(rt::alltrim(rt::strDefault(v.asNumeric())));
  return DATATOSTR(v);
}

// The partner's price category (field 14), or the credit-note category (field 29) while a
// credit note is entered and the partner has one.
std::string partnerCategory(const Value& partnerNo, bool& promotions) {
  promotions = true;
  const Value partner = rt::publics::get("partner");
  if (!TableDesc::isDescriptor(partner)) return {};
  auto& areas = table::workAreas();
  const int back = areas.current();
  const Value own = lookup::KODKIF(partner, partnerNo, Value(14), Value(false));
  std::string category = rt::isEmpty(own) ? std::string() : textOf(own);
  Value creditNote;
  if (rt::findVar("lJovair", creditNote) && creditNote.logicalOr(false)) {
    table::WorkArea* p = areas.area(areas.areaOf(TableDesc(partner).alias()));
    if (p && p->fieldCount() >= 29) {
      const Value credit = lookup::KODKIF(partner, partnerNo, Value(29), Value(false));
      if (!rt::isEmpty(credit)) {
        category = textOf(credit);
        promotions = false;
      }
    }
  }
  areas.select(back);
  return std::string(rt::rtrim(category));
}

struct Entry {
  double price = 0;
  rt::Date date;
  std::string currency;
  uint32_t record = 0;
  bool accepted = false;
};

// One pass over the entries of a key in order 2, the last accepted one winning.
Entry pass(table::WorkArea& t, const std::string& key, const rt::Date& date, PriceMode mode) {
  Entry e;
  const bool endDates = t.fieldCount() > 5;
  if (!t.seek(Value(key), false)) return e;
  while (!t.eof()) {
    const Value k = t.keyValue();
    if (!k.isString() || k.asString() != key) break;
    const rt::Date start = t.fieldGet(4).isDate() ? t.fieldGet(4).asDate() : rt::Date();
    if (mode == PriceMode::ExactStart) {
      if (start == date) e = {t.fieldGet(3).numberOr(0), {}, {}, t.recNo(), true};
    } else {
      const Value endV = endDates ? t.fieldGet(6) : Value();
      const bool hasEnd = endV.isDate() && !endV.asDate().empty();
      const bool valid = !(start > date) && !(hasEnd && date > endV.asDate());
      if (valid) {
        const rt::Date handed = endDates ? (endV.isDate() ? endV.asDate() : rt::Date()) : start;
        e = {t.fieldGet(3).numberOr(0), handed, t.fieldGet(5).stringOr(""), t.recNo(), true};
      }
    }
    t.skip(1);
  }
  return e;
}

}  // namespace

PartnerPrice PARTARVAN(const Value& partner, const Value& article, const rt::Date& date, PriceMode mode) {
  PartnerPrice out;
  const Value desc = rt::publics::get("PartAr");
  if (!TableDesc::isDescriptor(desc)) return out;
  auto& areas = table::workAreas();
  const int back = areas.current();
  if (!DBSELECT(desc, Value(false), Value(2))) {
    areas.select(back);
    return out;
  }
  table::WorkArea& t = *areas.currentArea();
  // Keys are built as the index builds them: Str() of the code field at its own width, the
  // article as the field holds it.
  std::string articleKey = textOf(article);
  const Value articleField = t.fieldGet(2);
  if (articleField.isString()) articleKey = fit(articleKey, rt::utf8Length(articleField.asString()));
  const Value codeField = t.fieldGet(1);
  std::string key;
  bool promotions = false;
  if (codeField.isNumeric()) {
    rt::Number n = codeField.asNumeric();
    n.value = partner.numberOr(0);
    key = rt::strDefault(n) + articleKey;
  } else {
    const size_t width = rt::utf8Length(codeField.stringOr(""));
    const std::string category = partner.isNumeric() ? partnerCategory(partner, promotions) : std::string(rt::rtrim(textOf(partner)));
    if (category.empty()) {
      areas.select(back);
      return out;
    }
    key = fit(category, width) + articleKey;
    areas.select(areas.areaOf(t.alias()));
    const Entry own = pass(t, key, date, mode);
    Entry won = own;
    if (promotions) {
      const Entry promo = pass(t, fit("AKC ", width) + articleKey, date, mode);
      if (promo.accepted) won = promo;
      // The lower of the two prices wins, with its own date, currency and record.
      if (own.price != 0 && promo.price != 0 && own.price < promo.price) won = own;
      else if (own.accepted && !promo.accepted) won = own;
    }
    areas.select(back);
    out = {won.price, won.accepted, won.date, won.currency, won.record, true};
    return out;
  }
  const Entry e = pass(t, key, date, mode);
  areas.select(back);
  out = {e.price, e.accepted, e.date, e.currency, e.record, true};
  return out;
}

VAB_REGISTER(prices_partner_prices) {
  // Five arguments ask for the entry starting on the day; four or fewer, or six, for the price
  // valid on the day. Date, currency and record come back through references.
  rt::registerFunction("PARTARVAN", [](rt::Args a) {
    const PriceMode mode = a.count() == 5 ? PriceMode::ExactStart : PriceMode::AtDate;
    const rt::Date day = a[3].isDate() ? a[3].asDate() : rt::Date();
    const PartnerPrice p = PARTARVAN(a[1], a[2], day, mode);
    if (!p.searched) return Value::number(0);
    if (a.count() >= 5) a.ref(5) = Value(static_cast<int>(p.record));
    if (mode == PriceMode::AtDate && p.accepted) {
      if (a.count() >= 4) a.ref(4) = Value(p.currency);
      if (p.price != 0 && a.count() >= 3) a.ref(3) = Value(p.date);
    }
    return Value::number(p.price);
  }, 2, 6);
}

}  // namespace vab::prices
