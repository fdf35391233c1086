#include "sales/conversions/repeat_notes.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/articles/article_values.h"
#include "master/partners/country.h"
#include "master/prices/partner_prices.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "sales/conversions/conversion_blocks.h"
#include "sales/conversions/conversion_common.h"
#include "docstore/write_unit.h"
#include "sales/invoices/order_link.h"
#include "sales/invoices/totals.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/doc_numbers.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using namespace lookup::common;

namespace {

constexpr const char* kKind = "SZALLTOSZALL";
constexpr const char* kCredit = "Jóváír";

using rt::at;

// A number as field 1 of the table holds it: a text padded to the field's width, so that a seek
// finds that note and not a longer number beginning with it.
Value numberKey(table::WorkArea* w, const Value& number) {
  if (!number.isString() || !w->fieldGet(1).isString()) return number;
  return Value(rt::padr(rt::rtrim(number.asString()), static_cast<size_t>(w->fieldDef(1).len)));
}

// After each line written: the stock decrease of a stock-kept article. The line just written
// is the current record, as the stock posting wants its source line. extra: {site, per line
// whether its stock is kept, whether the source kept a value in currency}.
void lineStep(const docstore::WriteUnit& u, int i) {
  if (!at(at(u.extra, 2), static_cast<size_t>(i)).logicalOr(false)) return;
  const Value line = at(u.lines, static_cast<size_t>(i));
  callIfExists("KESZALL", {at(u.extra, 1), at(line, 3), Value(at(line, 4).numberOr(0), 2), at(line, 8), Value("-"), Value("u"), Value(1)});
}

// After the last line: the note's value from its own lines (their prices may have been lowered),
// as the header editor stores it. The same on a second run.
bool finishNote(const docstore::WriteUnit& u) {
  const Value head = doc::descriptor("szallfej");
  if (!DBSELECT(head, Value(false), Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w->seek(u.number, false) || !DB_IO(head, DBIO_RLOCK)) return false;
  Value currency;
  TotalsCall call;
  call.number = u.number;
  call.force = true;
  call.rewrite = true;
  call.currency = &currency;
  const double total = SZLAOSSZ(call);
  table::workAreas().select(table::workAreas().areaOf(w->alias()));
  w->fieldPut(12, Value(std::fabs(total), 2));
  if (at(u.extra, 3).logicalOr(false) && currency.isNumeric()) w->fieldPut(21, Value(std::fabs(currency.asNumber()), 2));
  DB_IO(head, DBIO_COMMIT);
  DB_IO(head, DBIO_UNLOCK);
  return true;
}

// The VAT code of a copied line: the article's; on a note with an exchange rate " 0" for a
// foreign payer, and the article's export code where the article table has one.
Value vatCode(const Value& agtor, const Value& article, const Value& aGet) {
  if (!TableDesc::isDescriptor(agtor)) return Value("");
  Value code = lookup::KODKIF(agtor, article, Value(6), Value(false));
  if (rt::isEmpty(doc::get(aGet, 20))) return code;
  if (!partners::BELFOLDI(Value(partners::ORSZPOS()), doc::get(aGet, 6))) code = Value(" 0");
  const int n = table::workAreas().areaOf(TableDesc(agtor).alias());
  table::WorkArea* a = n ? table::workAreas().area(n) : nullptr;
  if (const int p = a ? a->fieldPos("AAFAE") : 0; p > 0) code = lookup::KODKIF(agtor, article, Value(p), Value(false));
  return code;
}

// A date entry's value, kept where the form's blocks and the caller both reach it.
Value slot(const std::shared_ptr<Value>& v) {
  return Value(rt::CodeBlock::fromFunction([v](rt::Args b) {
    if (b.count() >= 1 && !b[1].isNil()) *v = b[1];
    return *v;
  }));
}

}  // namespace

void SZMEGT(const Value& number) {
  callOrSay("SZAMLAKARB", {number, Value(4), Value(), Value(true)}, "A szállító megtekintése");
}

bool SZALLTOSZALL(const Value& number, const Value& date) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  table::WorkArea* h = areas.currentArea();
  if (!h || !date.isDate() || date.asDate().empty()) return true;
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(h->fieldCount()))));
  auto& g = aGet.asArray()->items;
  if (!h->seek(numberKey(h, number), false)) return true;
  const Value source = h->fieldGet(1);
  for (int k = 1; k <= h->fieldCount(); ++k) g[static_cast<size_t>(k - 1)] = h->fieldGet(k);
  // The note's dates move with its performance date.
  const rt::Date newDate = date.asDate();
  const Value oldDate = h->fieldGet(2);
  const int64_t shift = oldDate.isDate() && !oldDate.asDate().empty() ? newDate.julian() - oldDate.asDate().julian() : 0;
  for (size_t k : {2u, 3u})
    if (g.size() > k && g[k].isDate() && !g[k].asDate().empty()) g[k] = Value(g[k].asDate() + shift);
  g[0] = Value();
  g[1] = Value(newDate);
  if (g.size() >= 15) {
    g[12] = Value(0);
    g[14] = Value(rt::clock::today());
  }

  // The lines to copy: those with a positive quantity.
  std::vector<std::vector<Value>> kept;
  const Value lineDesc = doc::descriptor("szalltet");
  table::WorkArea* l = nullptr;
  if (TableDesc::isDescriptor(lineDesc) && DBSELECT(lineDesc, Value(false), Value(1))) {
    l = areas.currentArea();
    for (bool f = l->seek(numberKey(l, source), false); f && !l->eof() && docstore::sameDocumentNumber(l->fieldGet(1), source); l->skip()) {
      if (l->deleted() || l->fieldGet(4).numberOr(0) <= 0) continue;
      std::vector<Value> e;
      for (int k = 1; k <= l->fieldCount(); ++k) e.push_back(l->fieldGet(k));
      kept.push_back(std::move(e));
    }
  }
  areas.select(back);
  if (kept.empty()) return true;

  // The header: fields 1 to 23 where the value is not empty; its value follows from the lines.
  std::vector<Value> hv(static_cast<size_t>(h->fieldCount()));
  for (size_t k = 1; k < std::min<size_t>(23, g.size()); ++k)
    if (!rt::isEmpty(g[k])) hv[k] = g[k];
  if (hv.size() >= 12) hv[11] = Value();
  const bool currencyValue = g.size() >= 21 && !rt::isEmpty(g[19]) && !rt::isEmpty(g[20]);

  const Value agtor = doc::descriptor("agtor");
  const Value payer = doc::get(aGet, 6);
  const int vatPos = l->fieldPos("SZTAFA");
  std::vector<Value> lines, stockKept;
  std::vector<bool> keptFlags;
  for (const auto& e : kept) {
    std::vector<Value> lv(static_cast<size_t>(l->fieldCount()));
    const Value article = e[2];
    double price = e[4].numberOr(0);
    const double partnerPrice = prices::PARTARVAN(payer, article, newDate, prices::PriceMode::AtDate).price;
    if (partnerPrice != 0 && partnerPrice < price) price = partnerPrice;
    lv[2] = article;
    lv[3] = e[3];
    lv[4] = Value(price, 2);
    lv[5] = e[5];
    lv[6] = Value("1");
    lv[7] = lookup::KODKIF(agtor, article, Value(13), Value(false));
    if (!lv[7].isNumeric()) lv[7] = Value(0, 2);
    if (vatPos > 0) lv[static_cast<size_t>(vatPos - 1)] = vatCode(agtor, article, aGet);
    keptFlags.push_back(!articles::stockHandlingOff(lookup::KODKIF(agtor, article, Value(18), Value(false))));
    lines.push_back(Value::array(std::move(lv)));
  }
  areas.select(back);
  for (const bool k : keptFlags) stockKept.emplace_back(k);

  docstore::WriteUnit u;
  u.kind = kKind;
  u.headerTable = "szallfej";
  u.lineTable = "szalltet";
  u.numberDate = g[1];
  u.header = Value::array(std::move(hv));
  u.lines = Value::array(std::move(lines));
  u.extra = Value::array({doc::get(aGet, 23), Value::array(std::move(stockKept)), Value(currencyValue)});
  const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
  g[0] = u.number;
  // Only a note that could not be given a number is left unwritten without a word.
  const bool done = outcome == docstore::WriteOutcome::Written || outcome == docstore::WriteOutcome::NoNumber;
  areas.select(back);
  return done;
}

void SZALLISM() {
  docstore::writeUnitsFinish(kKind);
  auto& areas = table::workAreas();
  const Value keys = callIfExists("SAVSETK");
  rt::PrivateScope scope;
  scope.declare("SMINUSZNEM", Value(true));
  const Value desc = doc::descriptor("szallfej");
  if (!TableDesc::isDescriptor(desc)) conv::deliveryNotesNotKept();
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(1))) {
    callIfExists("RESTSETK", {keys});
    return;
  }
  auto& settings = rt::currentTask().settings;
  const bool hidden = settings.deleted;
  settings.deleted = true;
  const int notesNo = areas.current();
  table::WorkArea* notes = areas.currentArea();
  const auto finish = [&] {
    settings.deleted = hidden;
    callIfExists("RESTSETK", {keys});
  };

  // The new date and the day to repeat, a week before it.
  const rt::Date today = rt::clock::today();
  auto dDatum = std::make_shared<Value>(Value(today + 1));
  auto dDatum0 = std::make_shared<Value>(Value(today - 6));
  callIfExists("ABLAKNYIT", {Value::array({Value(10), Value(20), Value(17), Value(65), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({Value("Szállítók ismétlése"), Value(WMG("KJ"))})});
  int key = 27;
  {
    rt::PrivateScope form;
    const Value getList = Value::array();
    form.declare("GetList", getList);
    auto entry = [&](int row, const char* text, const std::shared_ptr<Value>& v, const char* name) {
      callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(2), Value(text)});
      const Value valid = check([v] { return !rt::isEmpty(*v); }, std::string("{||!Empty(") + name + ")}");
      getList.asArray()->items.push_back(
          callIfExists("GETGEN", {Value(), Value(), Value(), Value(row), Value(25), Value(), valid, slot(v), Value(name)}));
    };
    for (;;) {
      entry(1, "Szállítás dátuma", dDatum, "dDatum");
      entry(2, "Ismétlendő nap", dDatum0, "dDatum0");
      callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array({Value("PSZAM")})});
      key = static_cast<int>(callOrSay("READMODALR", {getList, Value(10)}, "Az adatbekérés").numberOr(27));
      getList.asArray()->items.clear();
      if (key == 27) break;
      if (key == 3 && !rt::isEmpty(*dDatum) && !rt::isEmpty(*dDatum0)) break;
    }
  }
  callIfExists("ABLAKZAR");
  if (key == 27) {
    finish();
    return;
  }

  // The notes of the day to repeat, credit notes left out, in number order.
  areas.select(notesNo);
  if (notes->order() != 1) notes->setOrder(1);
  notes->goTop();
  const rt::Date day = dDatum0->asDate();
  Value workName = Value(rt::strtran(rt::clock::timeString(), ":"));
  const Value work = WORKGEN(workName, conv::untilEndOfTable(), block([day] {
    table::WorkArea* a = current();
    const Value d = a->fieldGet(2);
    return Value(d.isDate() && d.asDate() == day && a->fieldGet(7).stringOr("").rfind(kCredit, 0) != 0);
  }, "{||FieldGet(2)==dDatum0.AND.!(FieldGet(7)=\"Jóváír\")}"));
  areas.select(notesNo);
  if (notes->order() != 1) notes->setOrder(1);

  std::vector<Value> rows;
  if (table::WorkArea* t = work.isNumeric() ? areas.area(static_cast<int>(work.asNumber())) : nullptr) {
    const Value partner = doc::descriptor("partner");
    for (t->goTop(); !t->eof(); t->skip()) {
      notes->goTo(static_cast<uint32_t>(t->fieldGet(1).numberOr(0)));  // the header's record number
      if (notes->eof()) continue;
      const std::string name = lookup::KODKIF(partner, notes->fieldGet(5), Value(2), Value(false)).stringOr("");
      rows.push_back(Value::array({Value(std::string(rt::left(name, 30))), notes->fieldGet(1),
                                   Value(rt::transform(notes->fieldGet(12), "999,999,999")), Value(true)}));
    }
  }
  areas.select(notesNo);
  if (rows.empty()) {
    callIfExists("MMG", {Value(2)});
  } else {
    const Value list = Value::array(rows);
    setKey(F5, conv::noteViewAction(list));
    callOrSay("BVALASZT", {Value::array({Value(1), Value(10), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
                           Value::array({Value("Kiválasztott szállítók"), Value(WMG("KP") + "+/-,F5:Megtekint")}), list,
                           Value::array({Value("Vevő neve"), Value("Szállító"), Value("Össz.érték"), Value("")}), Value(true),
                           conv::markRowColours(4, 4)},
              "A szállítók választása");
    setKey(F5, Value());
    const std::string answer = rt::upper(
        callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A kijelölt szállítók létrehozása indítható ?"), Value(), Value("IN")}).stringOr(""));
    if (answer == "I") {
      const auto& items = list.asArray()->items;
      callIfExists("MOZIZ", {Value("E"), Value("Szállítók ismétlése"), Value(), Value(), Value(static_cast<int>(items.size()))});
      bool stopped = false;
      for (size_t i = 0; i < items.size(); ++i) {
        if (!stopped && at(items[i], 4).logicalOr(false) && DBSELECT(desc, Value(false), Value(1)))
          stopped = !SZALLTOSZALL(at(items[i], 2), *dDatum);
        callIfExists("MOZIZ", {Value(static_cast<int>(i + 1))});
      }
      callIfExists("MOZIZ", {Value("U")});
      // A copy cut short: its journal finishes it at the next start; the notes after it wait
      // for the clerk, who sees which were made.
      if (stopped) conv::say("A szállító írása félbemaradt, a következő indításkor befejeződik !");
    }
  }
  WORKDEL(workName, work);
  finish();
}

VAB_REGISTER(sales_repeat_notes) {
  rt::registerEntryPoint("SZALLISM", [](rt::Args) { SZALLISM(); return Value(); }, 0, 0);
  rt::registerFunction("SZMEGT", [](rt::Args a) { SZMEGT(a[1]); return Value(); }, 1, 1);
  rt::registerFunction("SZALLTOSZALL", [](rt::Args a) { SZALLTOSZALL(a[1], a[2]); return Value(); }, 2, 2);
  docstore::registerWriteUnitLineStep(kKind, lineStep);
  docstore::registerWriteUnitFinish(kKind, finishNote);
}

}  // namespace vab::sales
