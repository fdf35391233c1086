#include "sales/conversions/order_convert.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/articles/article_values.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/conversions/conversion_blocks.h"
#include "sales/conversions/conversion_common.h"
#include "sales/conversions/offer_order.h"
#include "docstore/write_unit.h"
#include "sales/invoices/due_date.h"
#include "sales/invoices/order_link.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/doc_numbers.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kKind = "AJTOSZALL";

using rt::at;

// extra of a unit: {source kind ("rendtet" or ""), site, per line {stock kept, order line record,
// warehouse}}; the line's warehouse is the one it names (a journal of an earlier version has
// none: the site).
//
// The delivered quantity of the order line the line was matched to, exactly once for the line.
void raiseDelivered(const docstore::WriteUnit& u, int i) {
  const Value line = at(u.lines, static_cast<size_t>(i));
  const Value plan = at(at(u.extra, 3), static_cast<size_t>(i));
  const double qty = at(line, 4).numberOr(0);
  const auto rec = static_cast<uint32_t>(at(plan, 2).numberOr(0));
  const Value orders = doc::descriptor("rendtet");
  Value area;
  if (rec == 0 || qty == 0 || !TableDesc::isDescriptor(orders) || !DBSELECT(orders, Value(false), Value(1), Value(), &area)) return;
  const int a = static_cast<int>(area.numberOr(0));
  const int pos = table::workAreas().area(a)->fieldPos("RTSZME");
  docstore::writeUnitAddOnce(u, i, a, rec, pos, qty);  // not had: the line keeps its link
}

// After each line written: the stock decrease of a stock-kept article, and the delivered
// quantity of its order line.
void lineStep(const docstore::WriteUnit& u, int i) {
  const Value line = at(u.lines, static_cast<size_t>(i));
  const Value plan = at(at(u.extra, 3), static_cast<size_t>(i));
  const double qty = at(line, 4).numberOr(0);
  if (at(plan, 1).logicalOr(false))
    callIfExists("KESZALL", {at(plan, 3).isNil() ? at(u.extra, 2) : at(plan, 3), at(line, 3), Value(qty, 2), at(line, 8), Value("-"),
                             Value("u"), Value(1)});
  raiseDelivered(u, i);
}

// A line whose step a stopped run may have half written: its stock key made again from the
// documents (the line carries its warehouse), its order line raised once.
void repairLine(const docstore::WriteUnit& u, int i) {
  const Value line = at(u.lines, static_cast<size_t>(i));
  const Value plan = at(at(u.extra, 3), static_cast<size_t>(i));
  if (at(plan, 1).logicalOr(false)) callIfExists("KESZLKULCSREG", {at(plan, 3).isNil() ? at(u.extra, 2) : at(plan, 3), at(line, 3)});
  raiseDelivered(u, i);
}

}  // namespace

void AJTOSZALL(const Value& number, bool invoice, bool offer) {
  docstore::writeUnitsFinish(kKind);
  const char* headName = invoice ? "szlafej" : "szallfej";
  const char* lineName = invoice ? "szlatet" : "szalltet";
  const std::string subject = invoice ? "A számla " : "A szállító ";
  if (!conv::yes(subject + "készíthető ?")) return;
  table::WorkArea* src = table::workAreas().currentArea();
  if (!src) return;
  const std::string alias = rt::upper(src->alias());
  const bool fromOffer = !alias.empty() && alias.back() == 'A';
  callIfExists("MUKJELZ", {Value(std::string(fromOffer ? "Az ajánlat" : "A rendelés") + " feldolgozása folyik")});

  rt::PrivateScope scope;
  const Value invoiceHead = doc::descriptor("szlafej");
  int fields = 23;
  if (TableDesc::isDescriptor(invoiceHead) && TableDesc(invoiceHead).array().items.size() > 1 &&
      TableDesc(invoiceHead).array().items[1].isArray())
    fields = std::max<int>(23, static_cast<int>(TableDesc(invoiceHead).array().items[1].asArray()->items.size()));
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(fields))));
  // Set by the header editor when it offers the new document's print itself.
  scope.declare("lNyomtKerdes", Value(false));
  auto& g = aGet.asArray()->items;
  const Value site = src->fieldGet(1);
  g[22] = site;
  g[4] = src->fieldGet(6);
  g[5] = src->fieldGet(6);
  g[9] = src->fieldGet(9);
  g[16] = src->fieldGet(4);
  g[6] = Value("nem");

  Value save;
  const Value srcLines = doc::descriptor(offer ? "rendteta" : "rendtet");
  if (!TableDesc::isDescriptor(srcLines) || !DBSET(srcLines, save, Value(1))) {
    callIfExists("ABLAKZAR");
    return;
  }
  table::WorkArea* s = table::workAreas().currentArea();
  std::vector<std::vector<Value>> entries;
  std::vector<conv::OpenOrderItem> pending;
  for (bool f = s->seek(number, false); f && !s->eof() && s->fieldGet(1).numberOr(-1) == number.numberOr(-2); s->skip()) {
    if (s->deleted()) continue;
    std::vector<Value> e;
    for (int k = 1; k <= s->fieldCount(); ++k) e.push_back(s->fieldGet(k));
    const double ordered = e[3].numberOr(0), delivered = e[6].numberOr(0);
    const double left = ordered > 0 ? std::max(rt::money::sub(ordered, delivered), 0.0) : ordered;
    if (!offer) {
      e[3] = Value(left, 2);
      pending.push_back({left, e[2].stringOr(""), e[1], s->recNo()});
    }
    entries.push_back(std::move(e));
  }
  if (entries.empty()) {
    callIfExists("ABLAKZAR");
    conv::say(subject + "generálás sikertelen volt !");
    DBREST(save);
    return;
  }
  // An order delivered in full leaves nothing to deliver or invoice: a document of nothing but
  // zero lines would only take a number of the series.
  if (!offer && std::all_of(entries.begin(), entries.end(), [](const std::vector<Value>& e) { return e[3].numberOr(0) == 0; })) {
    callIfExists("ABLAKZAR");
    conv::say(invoice ? "A rendelés minden tétele teljesítve, nincs mit számlázni !"
                      : "A rendelés minden tétele teljesítve, nincs mit szállítani !");
    DBREST(save);
    return;
  }
  bool done = false;
  Value newNumber;
  const Value head = doc::descriptor(headName);
  if (DBSELECT(head, Value(false), Value(1))) {
    table::WorkArea* h = table::workAreas().currentArea();
    g[1] = Value(rt::clock::today());
    if (rt::isEmpty(g[9])) g[9] = Value("KP ");
    if (invoice) {
      g[2] = Value(rt::clock::today());
      g[3] = Value(FIZHATSZAM(rt::clock::today(), g[9]));
    }
    {
      g[12] = Value(1);
      std::vector<Value> hv(static_cast<size_t>(h->fieldCount()));
      for (int k = 1; k <= std::min(10, h->fieldCount()); ++k)
        if (!rt::isEmpty(g[static_cast<size_t>(k - 1)])) hv[static_cast<size_t>(k - 1)] = g[static_cast<size_t>(k - 1)];
      hv[12] = g[12];
      hv[16] = g[16].isString() ? g[16] : Value("");
      if (h->fieldCount() >= 23 && site.isNumeric()) hv[22] = site;
      // The lines and what follows from each.
      const Value agtor = doc::descriptor("agtor");
      std::vector<Value> lines, plans;
      table::WorkArea* dst = nullptr;
      if (DBSELECT(doc::descriptor(lineName), Value(false), Value(1))) dst = table::workAreas().currentArea();
      // A delivery note carries its lines' VAT as well: its gross values and the invoice made
      // from it rest on it, as they do on a note typed by hand.
      const int vatPos = dst ? dst->fieldPos("SZTAFA") : 0;
      // The installation whose stock records carry the settlement prices takes them from there, for
      // warehouse 1.
      const bool stockPrices = util::logicalIfExists("SUTU_UJAR", {}, false) && dst;
      // Every line names the warehouse its stock leaves, so the stock rebuild counts it there.
      const int storePos = dst ? dst->fieldPos("STRAKTAR") : 0;
      const Value warehouse = stockPrices ? Value(1) : site.isNumeric() ? site : Value();
      const int price2Pos = stockPrices ? dst->fieldPos("ELSZAMAR2") : 0;
      const int price3Pos = stockPrices ? dst->fieldPos("ELSZAMAR3") : 0;
      for (auto& e : entries) {
        std::vector<Value> lv(static_cast<size_t>(dst ? dst->fieldCount() : 9));
        const Value article = e[2];
        lv[2] = article;
        lv[3] = e[3];
        lv[4] = e[4];
        lv[5] = e[5];
        lv[6] = Value("1");
        lv[7] = lookup::KODKIF(agtor, article, Value(13), Value(false));
        if (stockPrices) {
          const Value more = Value::array({Value::number(0), Value::number(0)});
          lv[7] = callIfExists("SUTUELSZAR", {Value(1), article, more});
          if (price2Pos > 0) lv[static_cast<size_t>(price2Pos - 1)] = more.asArray()->at(1);
          if (price3Pos > 0) lv[static_cast<size_t>(price3Pos - 1)] = more.asArray()->at(2);
        }
        if (!lv[7].isNumeric()) lv[7] = Value(0);
        if (storePos > 0 && !warehouse.isNil()) lv[static_cast<size_t>(storePos - 1)] = warehouse;
        uint32_t orderRec = 0;
        if (!offer) {
          if (const int k = conv::bookingItem(pending, article.stringOr("")); k >= 0) {
            auto& p = pending[static_cast<size_t>(k)];
            lv[8] = p.item;
            p.left = rt::money::sub(p.left, e[3].numberOr(0));
            orderRec = p.rec;
          }
        }
        if (vatPos > 0) lv[static_cast<size_t>(vatPos - 1)] = lookup::KODKIF(agtor, article, Value(6), Value(false));
        // The article's stock is kept unless its stock-keeping field says otherwise.
        const bool kept = !articles::stockHandlingOff(lookup::KODKIF(agtor, article, Value(18), Value(false)));
        plans.push_back(Value::array({Value(kept), Value(orderRec), warehouse}));
        lines.push_back(Value::array(std::move(lv)));
      }
      docstore::WriteUnit u;
      u.kind = kKind;
      u.headerTable = headName;
      u.lineTable = lineName;
      u.numberDate = g[1];
      u.header = Value::array(std::move(hv));
      u.lines = Value::array(std::move(lines));
      u.extra = Value::array({Value(offer ? "" : "rendtet"), site, Value::array(std::move(plans))});
      const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
      newNumber = u.number;
      g[0] = newNumber;
      done = outcome == docstore::WriteOutcome::Written;
      if (outcome == docstore::WriteOutcome::Left) conv::say(subject + "írása félbemaradt, a következő indításkor befejeződik !");
    }
  }
  callIfExists("ABLAKZAR");
  if (done) {
    util::callOrSay("SZAMLAKARB", {newNumber, Value(2), Value(), Value(!invoice)}, "A bizonylat módosítása");
    // The print is offered once: not again when the header editor has asked already.
    const Value* offered = rt::varRef("lNyomtKerdes");
    if (invoice && !(offered && offered->logicalOr(false)) && conv::yes("A számla nyomtatás indítható ?")) {
      const int copies = std::max(1, static_cast<int>(callIfExists("SZLAPLD").numberOr(1)));
      for (int i = 1; i <= copies; ++i) {
        util::callOrSay("SZAMLANYOM", {newNumber, Value(), Value(false), Value(i < copies)}, "A számla nyomtatása");
        callIfExists("SZPLDWAIT");
      }
    }
  }
  DBREST(save);
}

Value orderListColumns() {
  const Value partner = doc::descriptor("partner");
  return Value::array({Value(2), Value(1), Value::array({partner, Value(6), Value(3)}), Value(3), Value(8), Value(9), Value(4),
                       Value(5), Value(10), Value::array({doc::descriptor("szallmod"), Value(11), Value(2)}), Value(14)});
}

void RENDFLST1(const Value& nKodArg, const Value& lAjArg) {
  using namespace lookup::common;
  const Value keys = callIfExists("SAVSETK");
  const bool lAj = lAjArg.logicalOr(false);
  const int nKod = nKodArg.isNumeric() ? static_cast<int>(nKodArg.asNumber()) : 4;
  const Value desc = doc::descriptor(lAj ? "rendfeja" : "rendfej");
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(1))) {
    callIfExists("RESTSETK", {keys});
    return;
  }
  const bool notes = rt::publics::get("lSzallVan").logicalOr(false);
  std::string help = WMG("K") + "," + LMG(nKod - 1);
  if (notes) {
    setKey(-4, block([lAj] { AJTOSZALL(fieldOfRow(2), false, lAj); return Value(); }, "{||AJTOSZALL(FieldGet(2),.F.,lAj)}"));
    help += ",F5:" + R_NYELV("Szállító", "Lieferschein", "Waybill");
  }
  setKey(-5, block([lAj] { AJTOSZALL(fieldOfRow(2), true, lAj); return Value(); }, "{||AJTOSZALL(FieldGet(2),.T.,lAj)}"));
  setKey(-6, block([lAj] { AJTOREND(fieldOfRow(2), lAj); return Value(); }, "{||AJTOREND(FieldGet(2),lAj)}"));
  help += ",F6:" + R_NYELV("Számla", "Rechnung", "Invoice") + ",F7:" +
          (lAj ? R_NYELV("Rendelés", "Bestellung", "Order") : R_NYELV("Ajánlat", "Angebot", "Offer"));
  const Value columns = orderListColumns();
  const Value enter = block([nKod, lAj] {
    return rt::callFunction("RENDFKARB", {fieldOfRow(2), Value(nKod), Value(lAj)});
  }, "{||RENDFKARB(FieldGet(2),nKod,lAj)}");
  const Value start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
  const Value edits = Value::array(std::vector<Value>(columns.asArray()->items.size(), Value(false)));
  util::callOrSay("KODBROWSE", {desc, Value::array({Value(0), Value(2), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
                                Value::array({Value(TableDesc(desc).title()), Value(help), start}), columns, Value(), Value(), Value(),
                                Value(), Value(), Value(), Value(), enter, Value(), edits},
                  "A rendelés lista");
  for (int k : {-4, -5, -6}) setKey(k, Value());
  callIfExists("RESTSETK", {keys});
}

VAB_REGISTER(sales_order_convert) {
  rt::registerEntryPoint("RENDFLST1", [](rt::Args a) { RENDFLST1(a[1], a[2]); return Value(); }, 0, 2);
  docstore::registerWriteUnitLineStep(kKind, lineStep);
  docstore::registerWriteUnitLineRepair(kKind, repairLine);
  rt::registerFunction("AJTOSZALL", [](rt::Args a) {
    AJTOSZALL(a[1], a[2].logicalOr(false), a[3].logicalOr(false));
    return Value();
  }, 1, 3);
}

}  // namespace vab::sales
