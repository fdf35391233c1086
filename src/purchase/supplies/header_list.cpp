#include "purchase/supplies/header_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/array_values.h"

namespace vab::purchase::supplies {

using rt::Args;
using rt::Value;
using lookup::common::block;
using lookup::common::current;

namespace {

using util::arr;
// At the end of the table the blank value of the field's type, as the browse reads an empty list.
Value field(int n) {
  table::WorkArea* w = current();
  return w && n >= 1 && n <= w->fieldCount() ? w->fieldGet(n) : Value();
}

}  // namespace

void BSZLST(const Value& lNyom) {
  VAB_PROC("BSZLST");
  const Value bszfej = rt::publics::get("bszfej"), partner = rt::publics::get("partner");
  if (!TableDesc::isDescriptor(bszfej)) return;
  const bool picker = lNyom.isNumeric();
  const int mode = picker ? static_cast<int>(lNyom.asNumber()) : 0;
  const int word = std::clamp(mode, 2, 4);

  // 1. Columns and colours.
  std::vector<Value> columns{Value(2), Value(3), Value(4),
                             arr({Value(txt("Partner neve", "Nahme Abk.", "Short name")), block([partner] {
                                    return lookup::KODKIF(partner, field(5), Value(3), Value(false));
                                  }, "{||KODKIF(partner,FieldGet(5),3,.F.)}"),
                                  Value("C")}),
                             Value(6), Value(7), Value(8), Value(10), Value(11)};
  const Value colours = block([] {
    table::WorkArea* c = current();
    return lookup::common::colourPair(c && !c->eof() && c->deleted());
  }, "{||IIF(Deleted(),{1,2},{3,4})}");

  // 2.-4. Deleted headers shown for the time of the list; the caller's order put back after.
  bool& hide = rt::currentTask().settings.deleted;
  const bool was = hide;
  table::WorkArea* before = current();
  const int beforeOrder = before ? before->order() : -1;
  const int beforeArea = table::workAreas().current();
  Value area;
  if (!DBSELECT(bszfej, Value(false), Value(picker ? 1 : 2), Value(), &area)) return;
  hide = false;
  struct Back {
    bool& hide;
    bool was;
    int area, order;
    ~Back() {
      hide = was;
      auto& areas = table::workAreas();
      areas.select(area);
      if (order >= 0 && areas.currentArea()) areas.currentArea()->setOrder(order);
    }
  } back{hide, was, beforeArea, beforeOrder};
  table::WorkArea* heads = table::workAreas().area(static_cast<int>(area.numberOr(0)));

  // 5. The order, contract and finance invoice numbers where the table has them.
  if (const int p = heads->fieldPos("BRENDSZAM"); p > 0) {
    columns.emplace_back(p);
    if (p < heads->fieldCount()) columns.emplace_back(p + 1);
  }
  if (const int q = heads->fieldPos("BPSZAMLA"); q > 0) columns.emplace_back(q);

  // 6. Start row, Enter, title and key help.
  heads->goTop();
  const Value last = block([] { return util::callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
  std::string title = txt("Szállító adatok", "Lieferscheindaten", "Waybill data");
  std::string help;
  Value start, enter;
  if (picker) {
    const Value words = lookup::common::var("KarbAkcio");
    if (words.isArray() && words.asArray()->size() >= static_cast<size_t>(word))
      title += " " + std::string(rt::alltrim(words.asArray()->at(word).stringOr("")));
    help = WMG("K") + "," + LMG(word - 1);
    if (mode == 2) start = last;
    enter = block([lNyom] { return util::callOrSay("BSZKARB", {field(2), lNyom}, txt("Beszállítás", "Einlieferung", "Incoming supply")); },
                  "{||BSZKARB(FieldGet(2),lNyom)}");
  } else {
    help = WMG("Kn");
    start = last;
    enter = block([] { return util::callOrSay("BSZPRINT", {field(2)}, txt("Bizonylat nyomtatás", "Beleg drucken", "Print voucher")); },
                  "{||BSZPRINT(FieldGet(2))}");
  }
  std::vector<Value> head{Value(title), Value(help)};
  if (!start.isNil()) head.push_back(start);

  // 7. The browse.
  const Value cols = arr(columns);
  std::vector<Value> a{bszfej, arr({Value(0), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
                       arr(head), cols, Value(), Value(), Value(), arr({colours}), Value(false), Value(), Value(), enter, Value(),
                       rt::callFunction("MFILL", {cols})};
  rt::callFunction("KODBROWSE", Args(std::span<Value>(a)));
}

VAB_REGISTER(purchase_header_list) {
  rt::registerEntryPoint("BSZLST", [](Args a) { BSZLST(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::purchase::supplies
