#include "purchase/supplies/price_correction.h"

#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/browse.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "purchase/supplies/item_values.h"
#include "purchase/supplies/supply_totals.h"
#include "sales/helpers/document_numbers.h"
#include "sales/lines/article_fields.h"
#include "sales/lines/line_editor.h"
#include "ui/browse/headings.h"
#include "ui/browse/tetbrowse.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/workarea_save.h"

namespace vab::purchase::supplies {

using lookup::common::block;
using rt::Value;
using util::pick3;

namespace {

bool given(const Value& v) { return !v.isNil() && !rt::isEmpty(v); }
using rt::at;
table::WorkArea* current() { return table::workAreas().currentArea(); }
std::string shortHeading(const Value& desc, size_t n) { return at(at(desc, 3), n).stringOr(""); }
// An entry of the line form: {what, WHEN, VALID, picture, text beside, default, display-only}.
Value entry(const Value& what, bool displayOnly) {
  std::vector<Value> e(10);
  e[0] = what;
  if (displayOnly) e[6] = Value(1);
  return Value::array(std::move(e));
}
Value column(const std::string& heading, const Value& blk, const char* type) {
  return Value::array({Value(heading), blk, Value(type)});
}

// The window: the default item window, under the header form when the form said how many rows
// it takes.
Value itemWindow(const Value& rowOffset) {
  Value w = Value::array({Value(12), Value(0), Value(25), Value(77), Value(), Value(true), Value(9), Value(1)});
  const double offset = rowOffset.numberOr(0);
  if (offset == 0) return w;
  Value formWindow;
  if (gui::threadNumber() > 1)
    if (auto th = gui::currentThread()) formWindow = th->getMember("aGetAblak");
  const double top = at(formWindow, 1).isNumeric() ? at(formWindow, 1).asNumber() : 0;
  auto& items = w.asArray()->items;
  items[0] = Value::number(top + offset + 5);
  items[2] = Value::number(items[2].numberOr(25) + 3);
  return w;
}

std::string numberTitle(const Value& number) {
  if (number.isNumeric()) return std::string(rt::ltrim(rt::transform(number, sales::SZLA_PIC())));
  return std::string(rt::ltrim(number.stringOr("")));
}

}  // namespace

int BSZTETMOD(const Value& number, const Value& rowOffset) {
  VAB_PROC("BSZTETMOD");
  auto& areas = table::workAreas();
  const Value window = itemWindow(rowOffset);
  const Value agtor = rt::publics::get("agtor");
  const Value bsztet = util::varValue("bsztet");
  const Value bszfej = util::varValue("bszfej");
  const int back = areas.current();
  // The currency of the supply's header, for the value column's caption.
  std::string currency;
  if (TableDesc::isDescriptor(bszfej)) currency = std::string(rt::rtrim(lookup::KODKIF(bszfej, number, Value(6), Value(false)).stringOr("")));
  areas.select(back);

  // The article table's place when it was open already.
  const int articleWasOpen = TableDesc::isDescriptor(agtor) ? areas.areaOf(TableDesc(agtor).alias()) : 0;
  uint32_t articleRec = 0;
  int articleOrder = 0;
  if (articleWasOpen > 0) {
    articleRec = areas.area(articleWasOpen)->recNo();
    articleOrder = areas.area(articleWasOpen)->order();
  }
  Value got;
  if (!DBSELECT(agtor, Value(false), Value(1), Value(), &got)) {
    areas.select(back);
    return 0;
  }
  const int nArticle = static_cast<int>(got.numberOr(0));
  areas.select(back);

  Value save, itemArea;
  if (!DBSET(bsztet, save, Value(1), &itemArea)) {
    DBREST(save);
    return 0;
  }
  const int nTet = static_cast<int>(itemArea.numberOr(0));
  table::WorkArea* items = areas.area(nTet);
  items->clearRelations();
  items->addRelation(nArticle, "BCIKKSZAM");

  auto giveBack = [&] {
    areas.select(nTet);
    items->clearRelations();
    DBREST(save);
    // After the work areas: the saved state of the caller's area was taken with the article
    // table already in its own order.
    if (articleWasOpen > 0)
      if (table::WorkArea* a = areas.area(articleWasOpen)) {
        a->setOrder(articleOrder);
        a->goTo(articleRec);
      }
  };

  rt::PrivateScope scope;
  for (const char* n : {"TBFldVez", "TBFldPos", "TBLstBlock", "aTetSumBlock"}) scope.declare(n);

  // Columns: item, article, quantity, unit price, unit, value at multiplier 1, name.
  const std::vector<Value> cols{
      Value(2), Value(3), Value(4), Value(5),
      column(shortHeading(agtor, 3), block([] { return sales::lines::AGKIF(Value(3)); }, "{||AgKif(3)}"), "C"),
      column((util::languageIndex() == 1 ? "Érték " : "Wert ") + currency,
             block([] { return Value::number(rt::val(ERTSZAM(Value(2), Value(1))).value); }, "{||Val(ErtSzam(2,1))}"),
             "N"),
      column(shortHeading(agtor, 2), block([] { return sales::lines::AGKIF(Value(2)); }, "{||AgKif(2)}"), "C")};
  const Value columns = Value::array(cols);
  const Value footer = Value::array({Value::array(
      {Value(6), Value(rt::CodeBlock::fromFunction([](rt::Args a) { return Value(BTETSUMSTR(Value(1), Value(), a[1])); },
                                                   "{|oCol|BTetSumStr(1,,oCol)}"))})});
  rt::assignVar("aTetSumBlock", footer);

  // The line form: only the unit price is taken.
  std::vector<Value> form{entry(Value(2), true), entry(Value(3), true), entry(Value(4), true), entry(Value(5), false)};
  form[1].asArray()->items[4] = Value::array({agtor, Value(2)});
  form[3].asArray()->items[2] = block([] {
    const Value aGet = util::varValue("aGet");
    return Value(at(aGet, 5).numberOr(0) != 0);
  }, "{||aGet[5]<>0}");
  rt::assignVar("TBFldVez", Value::array(std::move(form)));
  rt::assignVar("TBFldPos", Value::array({}));

  const Value bBof = block([number] {
    table::WorkArea* w = current();
    return Value(!w || w->bof() || rt::compareValues(w->fieldGet(1), number) < 0);
  }, "{||BSZLSZM<nBSzlSzam.or.Bof()}");
  const Value bEof = block([number] {
    table::WorkArea* w = current();
    return Value(!w || w->eof() || rt::compareValues(w->fieldGet(1), number) > 0);
  }, "{||BSZLSZM>nBSzlSzam.or.Eof()}");

  areas.select(nTet);
  if (!items->seek(number, false)) {
    sales::lines::lineErrorBox();
    giveBack();
    return 0;
  }
  const int first = static_cast<int>(items->recNo());

  const std::string title = numberTitle(number) + pick3(".beszállító tételei", ".Lieferscheintitel", ".Waybill items");
  const std::string keyHelp = util::callIfExists("WMG", {Value("KM")}).stringOr("");
  Value state;
  for (;;) {
    areas.select(nTet);
    Value lastKey;
    std::vector<Value> flags(cols.size(), Value(false));
    std::vector<Value> argv{bsztet, Value::array(window.asArray()->items), Value::array({Value(title), Value(keyHelp)}),
                            columns, state, Value(), Value(true), Value(), Value(true), bBof, bEof, Value(), Value(),
                            Value::array(std::move(flags)), number, Value(), lastKey};
    const Value result = rt::callFunction("TETBROWSE", rt::Args(std::span<Value>(argv)));
    state = argv[4];
    if (!result.isNumeric()) break;
    if (result.asNumber() == 23) {
      // Ctrl+W came back from a column short of the last: the browse goes on from the last one.
      gui::Browse* g = browse::gridOf(given(state) ? state : browse::GETTBROWS());
      if (g && g->colPos() < g->colCount())
        for (int i = g->colPos(); i < g->colCount(); ++i) gui::postKey(rt::currentTask(), gui::key::Right);
    }
  }
  giveBack();
  return first;
}

VAB_REGISTER(purchase_supply_price_correction) {
  using rt::Args;
  rt::registerFunction("BSZTETMOD", [](Args a) { return Value(BSZTETMOD(a[1], a[2])); }, 1, 2);
}

}  // namespace vab::purchase::supplies
