#include "reports/doclists/order_lists.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/list_frame.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::varValue;

namespace {

constexpr int kF4 = -3;

using util::item;
using util::sizeOf;
void setPrivate(const char* name, const Value& v) {
  if (Value* p = rt::varRef(name)) *p = v;
}
Value triple(const Value& table, int key, int field) { return Value::array({table, Value(key), Value(field)}); }

struct Lines {
  std::vector<Value> fields, specs;
  void add(const Value& field, const Value& spec) {
    fields.push_back(field);
    specs.push_back(spec);
  }
};

bool lwc() { return util::logicalIfExists("LW_C", {}, false); }

// Element 9 of a PUBLIC column set becomes the line's delivery week (field 11).
void weekInSet(const char* name) {
  const Value set = varValue(name);
  if (sizeOf(set) < 9) return;
  std::vector<Value> items = set.asArray()->items;
  items[8] = Value(11);
  rt::publics::set(name, Value::array(std::move(items)));
}

// The column chooser; the chosen columns and sums it hands back replace the named PUBLIC sets
// whole. The full set keeps its order: the criteria take columns from it by position.
void chooseColumns(const Value& desc, const char* full, Value& columns, Value& sums, const char* columnsName, const char* sumsName) {
  if (!rt::functionExists("FIELDSEL")) return;
  std::vector<Value> args{desc, copyOfSet(full), columns, sums};
  rt::callFunction("FIELDSEL", Args(std::span<Value>(args)));
  if (args[2].isArray()) columns = args[2];
  if (args[3].isArray()) sums = args[3];
  if (columnsName && columns.isArray()) rt::publics::set(columnsName, columns);
  if (sumsName && sums.isArray()) rt::publics::set(sumsName, sums);
}

// The column choice of a run: the list sets (kept for later runs) or a copy of the report sets.
void columnChoice(const Value& desc, bool report, const std::string& prefix, Value& columns, Value& sums) {
  if (!report) {
    columns = copyOfSet((prefix + "LstSp").c_str());
    sums = copyOfSet((prefix + "SumSp").c_str());
    chooseColumns(desc, (prefix + "FoSp").c_str(), columns, sums, (prefix + "LstSp").c_str(), (prefix + "SumSp").c_str());
  } else {
    columns = copyOfSet((prefix + "KimSp").c_str());
    sums = copyOfSet((prefix + "KimSumSp").c_str());
    chooseColumns(desc, (prefix + "KimSp").c_str(), columns, sums, nullptr, nullptr);
  }
}

// The hot keys saved (and cleared) for the browse, put back however it ends.
class KeysBack {
 public:
  KeysBack() : saved_(callIfExists("SAVSETK")) {}
  ~KeysBack() {
    try {
      callIfExists("RESTSETK", {saved_});
    } catch (...) {
    }
  }
  KeysBack(const KeysBack&) = delete;
  KeysBack& operator=(const KeysBack&) = delete;

 private:
  Value saved_;
};

// One key's block put back however the list ends.
class KeyBack {
 public:
  explicit KeyBack(int key) : key_(key), saved_(lookup::common::keyOf(key)) {}
  ~KeyBack() {
    try {
      lookup::common::setKey(key_, saved_);
    } catch (...) {
    }
  }
  KeyBack(const KeyBack&) = delete;
  KeyBack& operator=(const KeyBack&) = delete;

 private:
  int key_;
  Value saved_;
};

Value criteriaWindow() {
  return Value::array({Value(1), Value(7), Value(17), Value(70), Value(), Value(true), Value(3), Value(1)});
}

// The criteria window over the line table: {rows (empty after Esc), criteria text}.
std::pair<Value, std::string> askCriteria(const Value& desc, const OrderCriteriaPlan& p) {
  std::vector<Value> args{Value(0), desc, criteriaWindow(), Value(p.title), p.fields, p.specs, Value(15), Value(35), Value(), Value(), Value("")};
  Value rows;
  if (rt::functionExists("GENLEV")) rows = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  else util::callOrSay("GENLEV", {}, "A leválogatás");
  if (!rows.isArray()) rows = Value::array();
  return {rows, args[10].stringOr("")};
}

struct Run {
  Value itemDesc, headDesc;
  bool report = false;
  std::string prefix;  // of the column sets
  OrderCriteriaPlan plan;
  const char* form = "";
  Value formExtra;
  int ordered = 4, delivered = 7;
  std::string heading;  // before the criteria and sort texts
  Value window;         // of the browse
  bool allKeys = true;  // F2-F10 (but F8) saved around the browse; else F4 alone
  Value f4;             // NIL: F4 is not set
  std::string f4Hint;
};

void runOrderList(Run& r) {
  if (!TableDesc::isDescriptor(r.itemDesc) || !TableDesc::isDescriptor(r.headDesc)) {
    lookup::common::say(txt("A rendelések táblái nincsenek meg.", "Die Bestellungstabellen fehlen.", "The order tables are missing."));
    return;
  }
  const CurrentAreaBack callerArea;
  const KeyBack f4Back(kF4);
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  Value columns, sums;
  columnChoice(r.itemDesc, r.report, r.prefix, columns, sums);
  const Value agtor = varValue("agtor");
  if (TableDesc::isDescriptor(agtor)) DBSELECT(agtor, Value(false), Value(1));
  if (!DBSELECT(r.headDesc, Value(false), Value(1)) || !DBSELECT(r.itemDesc, Value(false), Value(1))) return;
  table::WorkArea* lines = table::workAreas().currentArea();
  if (!lines) return;
  const int lineArea = lines->number();
  const AreaPlaceBack linePlace(*lines);
  const DeletedHidden hidden;

  auto [rows, criteriaText] = askCriteria(r.itemDesc, r.plan);
  if (sizeOf(rows) == 0) {
    callIfExists("ABLAKZAR");
    return;
  }
  setPrivate("aFelt", rows);
  const Value order = askSortOrder(static_cast<int>(sizeOf(rows)));
  setPrivate("aSor", order);
  callIfExists("ABLAKZAR");
  table::workAreas().select(lineArea);
  const Value colour = deliveredColour(lineArea, r.ordered, r.delivered);
  PassTable pass;
  pass.q = runQuery(order, rows, nameRootNow(), r.plan.fields, lineArea);
  // The browse walks the line table in the order of the work table.
  table::workAreas().select(lineArea);
  if (pass.q.empty()) {
    sayNoData(pass.q);
    return;
  }
  const DescView view(r.itemDesc);
  std::optional<KeysBack> keys;
  if (r.allKeys) keys.emplace();
  std::string hint;
  if (!r.f4.isNil()) {
    lookup::common::setKey(kF4, r.f4);
    hint = r.f4Hint;
  }
  const std::string heading = r.heading + criteriaText + callIfExists("GLEVSORT", {view.value(), r.plan.fields, order}).stringOr("");
  view.setTitle(heading);
  if (!columns.isArray()) columns = Value::array();
  util::callOrSay("KODBROWSE", {view.value(), r.window, Value::array({Value(heading), Value(WMG("KS") + hint)}), columns, sums, Value(),
                                Value(), Value::array({colour}), Value(false), Value(), Value(), viewAction(r.form, 1, r.formExtra),
                                pass.q.area, callIfExists("MFILL", {columns})},
                  txt("A lista böngészése", "Das Durchsehen der Liste", "Browsing the list"));
}

}  // namespace

OrderCriteriaPlan orderCriteriaPlan(bool offers) {
  const Value head = varValue(offers ? "rendfeja" : "rendfej");
  const Value agtor = varValue("agtor");
  const Value fo = varValue(offers ? "AjFoSp" : "RendFoSp");
  const Value orderSet = varValue("RendFoSp");
  const bool week = lwc();
  bool longCodes = false;
  if (TableDesc::isDescriptor(agtor)) {
    Value save;
    if (DBSET(agtor, save)) {
      if (const table::WorkArea* wa = table::workAreas().currentArea(); wa && wa->fieldCount() > 0)
        longCodes = wa->structure().front().len > 12;
    }
    DBREST(save);
  }
  Lines l;
  l.add(Value(1), lineSpec(true));
  l.add(Value(3), lineSpec(!longCodes, articleCodeCheck()));
  l.add(triple(head, 1, 6), lineSpec(false, partnerCheck(true)));
  l.add(triple(head, 1, 4), Value());
  l.add(triple(head, 1, 5), Value());
  l.add(Value(4), lineSpec(true));
  l.add(Value(5), lineSpec(true));
  l.add(item(orderSet, 14), lineSpec(true, Value(), Value(), Value("ERTEK")));
  l.add(week ? Value(11) : triple(head, 1, 8), lineSpec(true));
  l.add(triple(head, 1, 11), lineSpec(false, deliveryModeCheck()));
  l.add(triple(head, 1, 7), lineSpec(false, partnerCheck(true)));
  l.add(triple(head, 1, 9), lineSpec(false, paymentModeCheck(), Value("@!")));
  l.add(triple(agtor, 3, 2), Value());
  l.add(triple(agtor, 3, 8), lineSpec(false, articleGroupCheck(true), Value("@!"), Value(), groupExactMarker()));
  l.add(item(fo, 16), lineSpec(true));
  l.add(item(fo, 17), lineSpec(true));
  l.add(triple(head, 1, 15), lineSpec(false, currencyCheck(), Value("@!")));
  if (week && !offers) {
    l.add(Value(12), lineSpec(true));
    l.add(Value(13), lineSpec(true));
  }
  if (!offers) {
    l.add(Value(7), lineSpec(true));
    l.add(item(orderSet, 8), lineSpec(true, Value(), Value(), Value("HIANY")));
    l.add(item(orderSet, 15), lineSpec(true, Value(), Value(), Value("ERTEK")));
  }
  if (varValue("FelhNev").stringOr("").starts_with("VÓSE")) l.add(Value(10), lineSpec(true));
  OrderCriteriaPlan p;
  p.fields = Value::array(std::move(l.fields));
  p.specs = Value::array(std::move(l.specs));
  p.title = txt(offers ? "Ajánlatok" : "Rendelések", offers ? "Angebot" : "Bestellung", offers ? "Offer" : "Order") +
            txt(" leválogatása", " selektion", " selection");
  return p;
}

OrderCriteriaPlan ownOrderCriteriaPlan() {
  const Value head = varValue("srendfej");
  const Value agtor = varValue("agtor");
  const Value fo = varValue("SRendFoSp");
  Lines l;
  l.add(triple(head, 1, 1), lineSpec(true, siteCheck()));
  l.add(Value(1), lineSpec(true));
  l.add(Value(2), lineSpec(true));
  l.add(Value(3), lineSpec(true, articleCodeCheck()));
  l.add(triple(head, 1, 6), lineSpec(false, partnerCheck(true)));
  l.add(Value(4), lineSpec(true));
  l.add(Value(5), lineSpec(true));
  l.add(item(fo, 13), lineSpec(true, Value(), Value(), Value("ERTEK")));
  l.add(triple(head, 1, 7), lineSpec(true));
  l.add(triple(head, 1, 10), lineSpec(false, deliveryModeCheck()));
  l.add(triple(head, 1, 8), lineSpec(false, paymentModeCheck(), Value("@!")));
  l.add(triple(agtor, 3, 2), Value());
  l.add(triple(agtor, 3, 8), lineSpec(true, articleGroupCheck(false), Value("@!"), Value(), groupExactMarker()));
  l.add(Value(6), lineSpec(true));
  l.add(item(fo, 7), lineSpec(true));
  l.add(triple(head, 1, 5), Value());
  l.add(triple(head, 1, 13), lineSpec(true));
  OrderCriteriaPlan p;
  p.fields = Value::array(std::move(l.fields));
  p.specs = Value::array(std::move(l.specs));
  p.title = txt("Saját megrendelések leválogatása", "Liste der Lieferantenbestellungen", "List of own orders");
  return p;
}

void RENDLEV(const Value& xMode, const Value& lAj) {
  VAB_PROC("RENDLEV");
  const bool offers = lAj.logicalOr(false);
  Run r;
  r.itemDesc = varValue(offers ? "rendteta" : "rendtet");
  r.headDesc = varValue(offers ? "rendfeja" : "rendfej");
  r.report = !rt::isEmpty(xMode);
  r.prefix = offers ? "Aj" : "Rend";
  const bool week = lwc();
  if (week) {
    // The chooser offers the delivery week where the deadline stands, for orders and offers alike.
    if (r.report) {
      weekInSet("AjKimSp");
      weekInSet("RendKimSp");
    } else {
      weekInSet("AjFoSp");
      weekInSet("RendFoSp");
    }
  }
  r.plan = orderCriteriaPlan(offers);
  r.form = "RENDFKARB";
  r.formExtra = Value(offers);
  r.ordered = 4;
  r.delivered = 7;
  r.heading = txt(std::string("Kimutatás a") + (offers ? "z ajánlat" : " rendelés") + "állományról",
                  std::string("Liste der ") + (offers ? "Angebote" : "Bestellungen"), std::string("List of ") + (offers ? "Offers" : "Orders"));
  r.window = Value::array({Value(0), Value(0), callIfExists("RMAXROW").isNumeric() ? callIfExists("RMAXROW") : Value(24), Value(77), Value(),
                           Value(true), Value(3), Value(1)});
  r.allKeys = true;
  if (week && !offers) {
    r.f4 = lookup::common::block([] { return util::callOrSay("SRTETDISP", {lookup::common::fieldOfRow(10)}, "A szállítói rendelés tételei"); },
                                 "{||SRTETDISP(FieldGet(10))}");
    r.f4Hint = ",F4:Száll.rend.tétel";
  }
  runOrderList(r);
}

void SRENDLEV(const Value& xMode) {
  VAB_PROC("SRENDLEV");
  Run r;
  r.itemDesc = varValue("srendtet");
  r.headDesc = varValue("srendfej");
  r.report = !rt::isEmpty(xMode);
  r.prefix = "SRend";
  r.plan = ownOrderCriteriaPlan();
  r.form = "SRENDFKARB";
  r.ordered = 4;
  r.delivered = 6;
  r.heading = txt("Kimutatás a saját megrendelésekről", "Bericht über Lieferantenbestellungen", "Own orders report");
  r.window = Value::array({Value(0), Value(2), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
  r.allKeys = false;
  if (lwc()) {
    r.f4 = lookup::common::block([] { return util::callOrSay("VEVORTLST", {}, "A vevői megrendelések tételei"); }, "{||VEVORTLST()}");
    r.f4Hint = ",F4:Vev.megr.tételek";
  }
  runOrderList(r);
}

VAB_REGISTER(doclists_order_lists) {
  rt::registerEntryPoint("RENDLEV", [](Args a) { RENDLEV(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerEntryPoint("SRENDLEV", [](Args a) { SRENDLEV(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::doclists
