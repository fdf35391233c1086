#include "purchase/supplier_orders/offer_order.h"

#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "purchase/supplier_orders/same_items.h"
#include "docstore/write_unit.h"
#include "ui/dialog_words.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::purchase::supplier_orders {

using rt::Args;
using rt::Value;
using util::callIfExists;
using lookup::common::block;

namespace {

constexpr const char* kKind = "SAJTOREND";

using vab::ask;
bool yesLetter(const std::string& a) { return !a.empty() && std::string("IYJ").find(a[0]) != std::string::npos; }
using vab::say;

}  // namespace

namespace detail {

std::string numberList(const std::vector<double>& numbers) {
  std::string s;
  for (double n : numbers) s += (s.empty() ? "" : ", ") + rt::fixedText(n, 0);
  return s;
}

std::vector<double> sameItemDocuments(const char* headerName, const char* itemName, const std::function<bool(table::WorkArea&)>& headerMatches,
                                      const std::vector<ItemKey>& items) {
  std::vector<double> out;
  auto& areas = table::workAreas();
  const int back = areas.current();
  const Value heads = rt::publics::get(headerName), lines = rt::publics::get(itemName);
  if (!TableDesc::isDescriptor(heads) || !TableDesc::isDescriptor(lines) || !DBSELECT(lines, Value(false), Value(1))) {
    if (areas.area(back)) areas.select(back);
    return out;
  }
  table::WorkArea* t = areas.currentArea();
  std::vector<double> candidates;
  if (DBSELECT(heads, Value(false), Value(1))) {
    table::WorkArea* h = areas.currentArea();
    for (h->goTop(); !h->eof(); h->skip()) {
      if (h->deleted() || !headerMatches(*h)) continue;
      candidates.push_back(h->fieldGet(2).numberOr(0));
    }
  }
  for (double number : candidates) {
    std::vector<ItemKey> theirs;
    for (bool f = t->seek(Value::number(number, 0), false); f && !t->eof() && t->fieldGet(1).numberOr(-1) == number; t->skip()) {
      if (t->deleted()) continue;
      theirs.push_back({std::string(rt::rtrim(t->fieldGet(3).stringOr(""))), t->fieldGet(4).numberOr(0)});
    }
    if (theirs == items) out.push_back(number);
  }
  if (areas.area(back)) areas.select(back);
  return out;
}

}  // namespace detail

void SAJTOREND(const Value& number, const Value& lAjArg) {
  VAB_PROC("SAJTOREND");
  // A conversion that a stopped run left half-written is finished first.
  docstore::writeUnitsFinish(kKind);
  const bool lAj = lAjArg.logicalOr(false);
  const char* srcItems = lAj ? "srendtta" : "srendtet";
  const char* dstHead = lAj ? "srendfej" : "srendfja";
  const char* dstItems = lAj ? "srendtet" : "srendtta";
  const std::string source = lAj ? "Az ajánlat " : "A rendelés ";
  const std::string target = lAj ? "A rendelés " : "Az ajánlat ";

  // 1., 5. The header fields, as many as the descriptor titles.
  rt::PrivateScope scope;
  const Value orders = rt::publics::get("srendfej");
  const size_t titles = TableDesc::isDescriptor(orders) && TableDesc(orders).array().items.size() > 1 &&
                                TableDesc(orders).array().items[1].isArray()
                            ? TableDesc(orders).array().items[1].asArray()->items.size()
                            : 13;
  std::vector<Value> values(titles);
  if (table::WorkArea* here = table::workAreas().currentArea(); here && !here->eof())
    for (size_t n = 1; n <= titles && static_cast<int>(n) <= here->fieldCount(); ++n) values[n - 1] = here->fieldGet(static_cast<int>(n));
  Value& aGet = scope.declare("aGet", Value::array(values));

  // 6. The live items of the source, each as its field values.
  Value save, itemArea;
  const Value itemDesc = rt::publics::get(srcItems);
  if (!TableDesc::isDescriptor(itemDesc) || !DBSET(itemDesc, save, Value(1), &itemArea)) return;
  // Back where the conversion found things, from the source items' area.
  const auto restore = [&] {
    if (itemArea.isNumeric() && table::workAreas().area(static_cast<int>(itemArea.asNumber())))
      table::workAreas().select(static_cast<int>(itemArea.asNumber()));
    DBREST(save);
  };
  table::WorkArea* w = table::workAreas().currentArea();
  std::vector<Value> lines;
  std::vector<detail::ItemKey> keys;
  for (bool f = w->seek(number, false); f && !w->eof() && w->fieldGet(1).numberOr(-1) == number.numberOr(-2); w->skip()) {
    if (w->deleted()) continue;
    std::vector<Value> line;
    for (int k = 1; k <= w->fieldCount(); ++k) line.push_back(k <= 2 ? Value() : w->fieldGet(k));
    lines.push_back(Value::array(std::move(line)));
    keys.push_back({std::string(rt::rtrim(w->fieldGet(3).stringOr(""))), w->fieldGet(4).numberOr(0)});
  }
  for (size_t n = 0; n < lines.size(); ++n) lines[n].asArray()->items[1] = Value::number(static_cast<double>(n + 1), 0);

  // More items than the item number counts: nothing is made.
  int itemWidth = 2;
  if (const Value d = rt::publics::get(dstItems); TableDesc::isDescriptor(d) && DBSELECT(d, Value(false), Value(1)))
    if (table::WorkArea* t = table::workAreas().currentArea(); t->fieldCount() >= 2 && t->fieldDef(2).len > 0) itemWidth = t->fieldDef(2).len;
  double most = 1;
  for (int k = 0; k < itemWidth; ++k) most *= 10;
  --most;
  if (static_cast<double>(lines.size()) > most) {
    say(source + std::to_string(lines.size()) + " tétele több, mint amennyit egy " + (lAj ? "rendelés" : "ajánlat") + " befogad (" +
        rt::fixedText(most, 0) + ") !|" + target + "nem készült el.");
    restore();
    return;
  }

  // 3. The question, naming a document of the target kind already made for the same supplier
  // with the same items.
  std::string question = target + "készítés indítható ?";
  if (!keys.empty()) {
    const Value supplier = values.size() >= 6 ? values[5] : Value();
    const std::vector<double> earlier = detail::sameItemDocuments(
        dstHead, dstItems, [&](table::WorkArea& h) { return h.fieldGet(6).numberOr(0) == supplier.numberOr(-1); }, keys);
    if (!earlier.empty())
      question = "Ugyanettől a szállítótól ugyanezekkel a tételekkel már van " + std::string(lAj ? "rendelés" : "ajánlat") + ": " +
                 detail::numberList(earlier) + " !|" + question;
  }
  if (!yesLetter(ask(question))) {
    restore();
    return;
  }
  callIfExists("MUKJELZ", {Value(source + "feldolgozása folyik")});

  if (lines.empty()) {
    callIfExists("ABLAKZAR");
    say(target + "generálás sikertelen volt !");
    restore();
    return;
  }

  // 8., 9. The new header and its items, stored whole under the new number.
  docstore::WriteUnit u;
  u.kind = kKind;
  u.headerTable = dstHead;
  u.lineTable = dstItems;
  u.headerNumberField = 2;
  u.numberDate = values.size() >= 7 ? values[6] : Value();
  std::vector<Value> head;
  for (const Value& v : aGet.asArray()->items) head.push_back(rt::isEmpty(v) ? Value() : v);
  if (head.size() >= 2) head[1] = Value();
  u.header = Value::array(std::move(head));
  u.lines = Value::array(std::move(lines));
  docstore::WriteOutcome outcome = docstore::WriteOutcome::Refused;
  if (DBSELECT(rt::publics::get(dstHead), Value(false), Value(1))) outcome = docstore::writeUnitWrite(u);
  if (aGet.asArray()->size() >= 2) aGet.asArray()->items[1] = u.number;
  callIfExists("ABLAKZAR");
  if (outcome != docstore::WriteOutcome::Written) {
    say(target + (outcome == docstore::WriteOutcome::Left ? "generálása félbemaradt, a következő indításkor befejeződik !" : "generálás sikertelen volt !"));
    restore();
    return;
  }
  // 10. The new document's header form, to change.
  rt::callFunction("SRENDFKARB", {u.number, Value(2), Value(!lAj)});
  restore();
}

void SRENDFLST1(const Value& nKodArg, const Value& lAjArg) {
  VAB_PROC("SRENDFLST1");
  const Value keys = callIfExists("SAVSETK");
  struct Keys {
    Value saved;
    ~Keys() { callIfExists("RESTSETK", {saved}); }
  } keysBack{keys};
  const bool lAj = lAjArg.logicalOr(false);
  const int nKod = nKodArg.isNumeric() && nKodArg.asNumber() >= 1 ? static_cast<int>(nKodArg.asNumber()) : 4;
  const Value desc = rt::publics::get(lAj ? "srendfja" : "srendfej");
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(1))) return;
  rt::PrivateScope scope;
  scope.declare("nKod", Value(nKod));
  scope.declare("lAj", Value(lAj));
  lookup::common::setKey(lookup::common::F7, block([lAj] {
    SAJTOREND(lookup::common::fieldOfRow(2), Value(lAj));
    return Value();
  }, "{||SAjToRend(FieldGet(2 ),lAj)}"));
  const std::string help = WMG("K") + "," + LMG(nKod - 1) + ",F7:" + (lAj ? "Rendelés" : "Ajánlat");
  const Value start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBrGoBottom()}");
  const Value num = Value();
  const auto f = [](int n) { return Value(n); };
  const Value partner = rt::publics::get("partner"), szallmod = rt::publics::get("szallmod");
  const Value cols = Value::array({f(2), f(1), Value::array({partner, f(6), f(3)}), f(3), f(7), f(8), f(4), f(5), f(9),
                                   Value::array({szallmod, f(10), f(2)}), f(12)});
  const Value enter = block([nKod, lAj] {
    return rt::callFunction("SRENDFKARB", {lookup::common::fieldOfRow(2), Value(nKod), Value(lAj)});
  }, "{||SRendFKarb(FieldGet(2 ),nKod,lAj)}");
  const Value win = Value::array({f(0), f(2), f(24), f(77), Value(), Value(true), f(3), f(1)});
  std::vector<Value> a{desc, win, Value::array({Value(TableDesc(desc).title()), Value(help), start}), cols, num, Value(), Value(), Value(),
                       Value(), Value(), Value(), enter, Value(), callIfExists("MFILL", {cols})};
  rt::callFunction("KODBROWSE", Args(std::span<Value>(a)));
}

VAB_REGISTER(purchase_offer_order) {
  rt::registerEntryPoint("SRENDFLST1", [](Args a) { SRENDFLST1(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("SAJTOREND", [](Args a) { SAJTOREND(a[1], a[2]); return Value(); }, 1, 2);
}

}  // namespace vab::purchase::supplier_orders
