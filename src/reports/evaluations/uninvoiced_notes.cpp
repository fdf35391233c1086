// The document-level report on delivery notes not yet invoiced. Unless the status feature is on
// and the clerk asks for every note, only notes of statuses 1 to 7 are listed.
//
// The posted flag is written in place by the browse's cell editor, which takes the note's record
// lock and reads the record again before the edit: a flag another station has just set is what
// the clerk sees and changes. Every column has its edit mark, the ones appended later too, so
// only the flag is ever editable, and only when the report was started for editing.
#include "reports/evaluations/uninvoiced_notes.h"

#include <span>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/item_common.h"
#include "reports/doclists/list_frame.h"
#include "reports/evaluations/criteria_window.h"
#include "reports/evaluations/uninvoiced_items.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::evaluations {

using doclists::item_detail::arr;
using doclists::item_detail::byLanguage;
using doclists::item_detail::item;
using doclists::item_detail::sizeOf;
using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace uninvoiced_detail;
namespace pub = rt::publics;

namespace {

Value single(const Value& check, const Value& picture = {}) { return doclists::lineSpec(false, check, picture); }

int fieldHere(const char* name) {
  table::WorkArea* wa = table::workAreas().currentArea();
  return wa ? wa->fieldPos(name) : 0;
}

// KODELLEDIT over the code table in the variable `table`: picker flag on, an empty code allowed,
// the name shown; a table that is not described checks nothing.
Value namedCodeCheck(const char* table) {
  const std::string t(table);
  return lookup::common::check([t] {
    const Value d = util::varValue(t);
    if (!TableDesc::isDescriptor(d)) return true;
    return util::logicalIfExists("KODELLEDIT", {d, Value(true), Value(true), Value(true)}, true);
  }, "{||KODELLEDIT(" + t + ",.T.,.T.,.T.)}");
}

Value deliveryPlaceCheck() {
  return lookup::common::check([] {
    const Value d = util::varValue("szhtorzs");
    if (!TableDesc::isDescriptor(d)) return true;
    const Value picker = lookup::common::block([d] {
      return callIfExists("KODEDIT", {d, Value(1), Value(true),
                                      arr({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)})});
    }, "{||KODEDIT(szhtorzs,1,.T.,{1,1,23,45,NIL,.T.,1,1})}");
    return util::logicalIfExists("KODELL", {d, picker, Value(true)}, true);
  }, "{||KODELL(szhtorzs,{||KODEDIT(szhtorzs,1,.T.,{1,1,23,45,NIL,.T.,1,1})},.T.)}");
}

Value glell(const char* letters) {
  const std::string l(letters);
  return lookup::common::check([l] { return util::logicalIfExists("GLELL", {Value(l)}, false); }, "{||GLELL(\"" + l + "\")}");
}

void setPrivate(const char* name, const Value& v) { rt::assignVar(name, v); }

}  // namespace

Value SERT_KIMF2() {
  VAB_PROC("SERT_KIMF2");
  const Value header = pub::get("szallfej");
  std::vector<Value> fields, options;
  auto add = [&](Value f, Value o = {}) {
    fields.push_back(std::move(f));
    options.push_back(std::move(o));
  };
  const bool vozove = util::logicalIfExists("LVOZOVE", {}, false);
  const int agent = fieldHere("SZUGYNOK");
  const int posted = fieldHere("SZPOSTAZ");
  const int job = fieldHere("SZMUNKASZ");
  const int place = fieldHere("SZHELY");
  const int reseller = fieldHere("VISZELADO");
  const int deliveryMode = fieldHere("SZALLMOD");
  add(Value(2), doclists::lineSpec(true));
  add(Value(23), doclists::lineSpec(true));
  add(Value(1), doclists::lineSpec(true));
  add(Value(5), single(doclists::partnerCheck(true)));
  add(Value(6), single(doclists::partnerCheck(true)));
  add(Value(7));
  const Value valueColumn = item(pub::get("SzlafFoSp"), 12);
  add(arr({item(item(header, 3), 12), item(valueColumn, 2), Value("N")}), doclists::lineSpec(true));
  add(Value(17));
  if (vozove) {
    add(arr({Value("Vevő/Akc.bolt"), lookup::common::block([] {
               table::WorkArea* wa = table::workAreas().currentArea();
               return Value(util::logicalIfExists("NEMSBOLT", {wa ? wa->fieldGet(5) : Value()}, true) ? "V" : "A");
             }, "{||IIF(NEMSBOLT(FieldGet(5)),'V','A')}"), Value("C")}),
        single(letterCheck(" VA"), Value("!")));
    if (agent > 0) add(Value(agent), single(namedCodeCheck("ugynokok")));
    add(Value(14));
  }
  if (posted > 0) add(Value(posted), single(glell(" IN"), Value("!")));
  if (job > 0) add(Value(job), single(namedCodeCheck("munkasz")));
  if (statusFeature()) add(headerField(header, 13), doclists::lineSpec(true));
  if (place > 0) add(Value(place), TableDesc::isDescriptor(util::varValue("szhtorzs")) ? single(deliveryPlaceCheck()) : Value());
  if (reseller > 0) {
    add(Value(reseller), single(doclists::partnerCheck(true)));
    add(arr({Value("Visz.eladós (I/N)"), lookup::common::block([reseller] { return Value(VISZELADVAN(Value(), reseller)); },
                                                                "{||VISZELADVAN(," + std::to_string(reseller) + ")}"),
             Value("C")}),
        single(letterCheck(" IN"), Value("!")));
  }
  if (VANDBFILE("UGYNOKOK") && fieldHere("UGYNOK") == 0 && agent == 0) add(Value(14), single(namedCodeCheck("ugynokok")));
  if (deliveryMode > 0) add(Value(deliveryMode), single(doclists::deliveryModeCheck()));
  if (util::logicalIfExists("RIFOPEZI", {}, false)) {
    add(Value(28), single(Value(), Value("@!")));
    add(Value(29), doclists::lineSpec(true));
  }

  const std::string title =
      byLanguage("Kimutatás a függő szállítókról", "Bericht über unfakturierte Lieferscheine", "Uninvoiced waybills report");
  const Value window = arr({Value(7), Value(15), Value(12), Value(63), Value(), Value(true), Value(3), Value(1)});
  const Value rowSpecs = arr(std::move(fields));
  const Criteria asked = askCriteria(header, window, title, rowSpecs, arr(std::move(options)), 14, 27);
  return arr({asked.values.isArray() ? asked.values : arr({}), rowSpecs, Value(title), Value(asked.heading)});
}

void SERT_KIMF(const Value& edit) {
  VAB_PROC("SERT_KIMF");
  const Value header = pub::get("szallfej");
  if (!TableDesc::isDescriptor(header)) {
    lookup::common::say(byLanguage("A szállítólevelek táblái nincsenek meg.", "Die Lieferscheintabellen fehlen.",
                                   "The waybill tables are missing."));
    return;
  }
  const CurrentAreaBack callerArea;
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  scope.declare("lVevoi", Value(true));
  if (!DBSELECT(header, Value(false), Value(1))) return;
  table::WorkArea* head = table::workAreas().currentArea();
  const int headerNo = head->number();
  const int reseller = head->fieldPos("VISZELADO");
  head->goTop();

  for (;;) {
    table::workAreas().select(headerNo);
    const Value asked = SERT_KIMF2();
    setPrivate("aSor", asked);
    Value rows = item(asked, 1);
    if (sizeOf(rows) == 0) {
      callIfExists("ABLAKZAR");
      return;
    }
    setPrivate("aFelt", rows);
    Value fields = doclists::item_detail::copyOf(item(asked, 2));
    const std::string heading = item(asked, 3).stringOr("") + item(asked, 4).stringOr("");
    const std::string root = doclists::nameRootNow();

    const Value partner = pub::get("partner");
    const Value set = pub::get("SzlafFoSp");
    std::vector<Value> columns{Value(1), arr({partner, Value(5), Value(3)}), Value(2), Value(10), item(set, 12), item(set, 13),
                               item(set, 14), Value(7), Value(17)};
    if (reseller > 0) columns.push_back(arr({partner, Value(reseller), Value(3)}));
    const Value sums = arr({item(set, 12), item(set, 13), item(set, 14)});
    if (util::logicalIfExists("LVOZOVE", {}, false)) columns.push_back(arr({pub::get("ugynokok"), Value(14), Value(2)}));
    if (const int job = head->fieldPos("SZMUNKASZ"); job > 0) columns.emplace_back(job);

    const Value order = doclists::askSortOrder(static_cast<int>(sizeOf(rows)));
    setPrivate("aSor", order);
    callIfExists("ABLAKZAR");

    table::workAreas().select(headerNo);
    const DescView view(header);
    view.setTitle(heading);
    // A row that sets no condition (both bounds blank) over the payment mode's first letter.
    fields.asArray()->items.push_back(arr({Value(""), lookup::common::block([] {
                                            table::WorkArea* wa = table::workAreas().currentArea();
                                            return callIfExists("SLEFT", {wa ? wa->fieldGet(10) : Value()});
                                          }, "{||SLEFT(FieldGet(10))}"), Value("C")}));
    rows.asArray()->items.push_back(arr({Value(" "), Value(" ")}));
    const bool status = statusFeature();
    if (!status || onlyUninvoiced()) {
      fields.asArray()->items.emplace_back(13);
      rows.asArray()->items.push_back(arr({Value(1), Value(7)}));
    }
    setPrivate("aFelt", rows);
    if (status) columns.emplace_back(13);

    Value cols = arr(std::move(columns));
    Value marks = callIfExists("MFILL", {cols});
    size_t valueAt = 5;
    const int posted = head->fieldPos("SZPOSTAZ");
    if (!rt::isEmpty(edit) && posted > 0) {
      ABESZUR(cols, 2, Value(posted));
      marks = callIfExists("MFILL", {cols});
      marks.asArray()->at(2) = arr({glell("IN"), Value("!")});
      valueAt = 6;
    }
    if (const int place = head->fieldPos("SZHELY"); place > 0) {
      cols.asArray()->items.emplace_back(place);
      marks.asArray()->items.emplace_back(false);
    }
    if (util::logicalIfExists("RIFOPEZI", {}, false))
      for (int i = 0; i < 3; ++i) cols.asArray()->at(valueAt + static_cast<size_t>(i)) = Value(28 + i);

    table::workAreas().select(headerNo);
    doclists::PassTable pass;
    pass.q = doclists::runQuery(order, rows, root, fields, headerNo);
    table::workAreas().select(headerNo);
    if (pass.q.empty()) {
      doclists::sayNoData(pass.q);
      continue;
    }
    const Value enter = doclists::viewAction("SZAMLAKARB", 1, Value(), Value(true),
                                             byLanguage("A szállítólevél megtekintése", "Die Ansicht des Lieferscheins",
                                                        "Viewing the waybill"));
    const std::string help = WMG("K") + "," + LMG(3);
    util::callOrSay("KODBROWSE", {view.value(), fullWindow(), arr({Value(heading), Value(help)}), cols, sums, Value(), Value(), Value(),
                                  Value(false), Value(), Value(), enter, pass.q.area, marks, Value(), Value(), Value(), Value(),
                                  doclists::footerTotals(cols, sums, pass.q.area)},
                    byLanguage("A lista böngészése", "Das Durchsehen der Liste", "Browsing the list"));
  }
}

VAB_REGISTER(evaluations_uninvoiced_notes) {
  rt::registerEntryPoint("SERT_KIMF", [](Args a) { SERT_KIMF(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("SERT_KIMF2", [](Args) { return SERT_KIMF2(); }, 0, 0);
}

}  // namespace vab::evaluations
