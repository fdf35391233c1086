// BKESES_LEV: the supplier invoices the firm paid after their due date, in plain calendar days
// (settlement date less due date, neither moved to a working day), one row each by supplier.
// Sorted by supplier and due date, the screen list with subtotals also shows the EUR rate of
// the day after each due date and the forint value of 40 euros at it, with the running total
// (SLKIEGARF). The late-payment interest range of the form selects on KKAMAT's supplier
// computation, the business-line range on the header's SZFUZLAG. Nothing is written but the
// work table, which goes on every way out.
#include <map>
#include <memory>

#include "db/access/access.h"
#include "finance/debtors/late_common.h"
#include "finance/debtors/late_payers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::debtors {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using namespace detail;

namespace {

// The rates of one run by day: the browse paints a row many times, the rate of a day is asked
// once (and so is anything the rate query says about it).
struct RateMemo {
  struct Rate {
    Value rate, day;
  };
  std::map<int32_t, Rate> byDay;
  Value dArfDat;
};

}  // namespace

void BKESES_LEV(const std::string& title, Value& argument) {
  (void)argument;
  const Value desc = rt::publics::get("bszlafej");
  if (!TableDesc::isDescriptor(desc)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A szállítói számlák nincsenek nyilvántartva ebben a változatban.")});
    return;
  }
  const bool interestRange = !rt::isEmpty(var("nErtTol")) || !rt::isEmpty(var("nErtIg"));
  if (interestRange && !routinesThere({{"KKAMAT", "A késedelmi kamat számítása (KKAMAT)"}})) return;
  CurrentAreaBack back;
  rt::PrivateScope scope;
  Value& aSor = scope.declare("aSor");
  Value& fldKieg = scope.declare("SLFldKieg");
  // The bank rate query says once per run that the bank has no EUR rate (BSZKDEV reads it).
  scope.declare("lArfNincs", Value(false));
  // 4.-5. The order, asked before anything is opened.
  Value box = arr({Value(8), Value(23), Value(16), Value(55), Value(), Value(true), Value(3), Value(1), Value(-1)});
  const int choice = static_cast<int>(
      callIfExists("BOXMENU", {arr({arr({Value("Szállítók+fiz.határidő szerint")}), arr({Value("Szállítók neve szerint")})}), Value(),
                               Value("Rendezettség"), Value(1), box, Value(2)})
          .numberOr(0));
  callIfExists("ABLAKZAR");
  const bool byDue = choice < 2;
  aSor = byDue ? arr({Value("11")}) : arr({Value("1")});
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  ListRun run;
  const int h = run.headerArea;
  auto hasDue = [h] {
    const Value d = fieldOf(h, 5);
    return d.isDate() && !d.asDate().empty();
  };
  const Value daysCol = computed(txt("Késés;(nap)", "Spät;(Tage)", "Late;(days)"), [h] { return Value(dayDiff(fieldOf(h, 19), fieldOf(h, 5))); },
                                 "N", "{||FieldGet(19)-FieldGet(5)}");
  const Value signedCol = computed(txt("Számla;összege", "Rechnungs;-wert", "Invoice;value"), [h] { return Value(signedAmount(h, 12), 2); },
                                   "N", "{||Val(Str(FieldGet(12)*EloJel(),13,2))}");
  const Value signedDev = computed(txt("Számla érték;devizában", "Rechnungs;-wert", "Invoice;value"),
                                   [h] { return Value(signedAmount(h, 22), 2); }, "N", "{||Val(Str(FieldGet(22)*EloJel(),13,2))}");
  const Value lateFlag = computed("Késedelmes", [h, hasDue] { return Value(dayDiff(fieldOf(h, 19), fieldOf(h, 5)) > 0 && hasDue() ? 1 : 0); },
                                  "N", "{||if(FieldGet(19)-FieldGet(5)>0.and.!Empty(FieldGet(5)),1,0)}");
  // Without foreign-currency handling every supplier counts as domestic.
  const bool devizas = rt::publics::get("DEVIZAS").logicalOr(false);
  const Value domesticCol = computed("Belföldi", [h, devizas] {
    if (!devizas) return Value(1);
    const Value pos = callIfExists("ORSZPOS");
    return Value(callIfExists("BELFOLDI", {pos, fieldOf(h, 7)}).logicalOr(true) ? 1 : 2);
  }, "N", devizas ? "{||if(Belfoldi(OrszPos(),FieldGet(7)),1,2)}" : "{||1}");
  const Value countable = computed("Számít", [h] {
    table::WorkArea* w = table::workAreas().area(h);
    const Value mark = fieldOf(h, 2);
    return Value((mark.isString() && mark.asString().starts_with("J:")) || (w && w->deleted()) ? 0 : 1);
  }, "N", "{||if(FieldGet(2)='J:'.or.Deleted(),0,1)}");
  const Value nameKey = computed("Szállító", [h] { return Value(partnerKey(fieldOf(h, 7))); }, "C",
                                 "{||KodKif(partner,FieldGet(7),3,.F.)+Str(FieldGet(7),9)}");
  const Value dueKey = computed("Szállító+határidő", [h] {
    const Value due = fieldOf(h, 5);
    return Value(partnerKey(fieldOf(h, 7)) + " " + (due.isDate() ? due.asDate().dtos() : std::string(8, ' ')));
  }, "C", "{||KodKif(partner,FieldGet(7),3,.F.)+Str(FieldGet(7),9)+' '+DtoS(FieldGet(5))}");
  const Value partnerLook = arr({rt::publics::get("partner"), Value(7), Value(3)});
  // 1. The browse columns (field 2 second), the sums, the selection columns.
  std::vector<Value> cols{partnerLook, Value(2),  Value(1),  Value(5),  Value(19), daysCol, signedCol,
                          Value(10),   Value(3),  Value(4),  Value(16), Value(7),  Value(20), signedDev};
  const Value sums = arr({signedCol, signedDev});
  std::vector<Value> sel{nameKey, lateFlag, Value(3), daysCol, signedCol, Value(7), Value(10), domesticCol, countable, Value(16), dueKey};
  // 3. The criteria.
  const Value aFelt = lateCriteria();
  setPair(aFelt, 11, Value(), Value());
  // The interest range, on the supplier form of the late-payment interest.
  if (interestRange) {
    sel.push_back(computed("Kamat", [h] {
      CurrentAreaBack inner;
      table::workAreas().select(h);
      const Value v = callIfExists("KKAMAT", {Value(), Value(true), Value(), Value(true)});
      return Value(rt::roundHalfAway(v.numberOr(0), 2), 2);
    }, "N", "{||Val(Str(KKamat(,.T.,,.T.),13,2))}"));
    setPair(aFelt, sel.size(), var("nErtTol"), var("nErtIg"));
  }
  // The business line, on the header's own field.
  std::string suffix;
  const Value line1 = var("nUzletagB1"), line2 = var("nUzletagB2");
  table::WorkArea* hw = table::workAreas().area(h);
  const int linePos = hw ? hw->fieldPos("SZFUZLAG") : 0;
  if (!rt::isEmpty(line1) && linePos > 0) {
    sel.push_back(businessLineColumn(h, linePos));
    setPair(aFelt, sel.size(), line1, line2);
    suffix = businessLineSuffix(line1, line2);
  }
  // 7.-8. The query.
  table::workAreas().select(h);
  std::string stem;
  const Value area = runQuery(aSor, aFelt, stem, arr(sel));
  run.work(stem, area);
  table::WorkArea* work = workTable(area);
  table::workAreas().select(h);
  if (!work || work->number() == h || work->lastRec() == 0) {
    callIfExists("MMG", {Value(2)});
    return;
  }
  const int workNo = work->number();
  // 9. The keys.
  run.saveKeys();
  auto choices = std::make_shared<PrintChoices>();
  run.setKey(kF5, block([h, workNo, choices] {
    letter("SZEGYENL", "Az egyenlegkérő levél (SZEGYENL)", workNo, fieldOf(h, 6), *choices);
    return Value();
  }, "{||SZEGYENL(nWork,RecNo(),FieldGet(6),@lKozvNyom,@lPDF,@cSaveDir)}"));
  // 10.-11. The title and the key help.
  DescView view(desc);
  view.setTitle(title + suffix);
  const std::string help = WMG("K") + txt(",Enter:Számla", ",Enter:Rechnung", ",Enter:Invoice") + ",F5:Szállítói egyenlegközlő levél";
  // 13. Enter, and the rate of the day after the due date where a rate model is in use.
  const Value enter = block([h] {
    callOrSay("BSZKARB", {fieldOf(h, 1), Value(4)}, "A beérkező számla megtekintése (BSZKARB)");
    return Value();
  }, "{||BSZKARB(FieldGet(1),4)}");
  auto memo = std::make_shared<RateMemo>();
  const int model = static_cast<int>(callIfExists("DEVTIP").numberOr(0));
  if ((model == 1 || model == 2) && routinesThere({{"BSZKDEV", "Az EUR árfolyam a határidő utáni napon (BSZKDEV)"}})) {
    cols.push_back(computed("Árfolyam", [h, memo] {
      const Value due = fieldOf(h, 5);
      if (!due.isDate() || due.asDate().empty()) {
        memo->dArfDat = Value(rt::Date());
        return Value(0.0, 5);
      }
      const rt::Date day = due.asDate() + 1;
      auto it = memo->byDay.find(day.julian());
      if (it == memo->byDay.end()) {
        std::vector<Value> args{Value(day), Value(rt::Date())};
        const Value rate = rt::callFunction("BSZKDEV", rt::Args(std::span<Value>(args)));
        it = memo->byDay.emplace(day.julian(), RateMemo::Rate{rate, args[1]}).first;
      }
      memo->dArfDat = it->second.day;
      return it->second.rate;
    }, "N", "{||BSzKDev(FieldGet(5)+1,@dArfDat)}"));
    cols.back().asArray()->items.push_back(Value("999.99999"));
    cols.push_back(computed("Árfolyam;napja", [memo] { return memo->dArfDat; }, "D", "{||dArfDat}"));
  }
  // 14. The screen list's rate, rate day and 40-euro value, with the running sum they add to.
  if (byDue && routinesThere({{"SLKIEGARF", "Az árfolyam oszlopok a képernyőlistán (SLKIEGARF)"}})) {
    scope.declare("nOsszeg", Value(0));
    auto rateDay = std::make_shared<Value>(Value(rt::Date()));
    auto slRate = [workNo, rateDay](bool summing) {
      std::vector<Value> args{Value(workNo), *rateDay, Value(summing)};
      const Value r = rt::callFunction("SLKIEGARF", rt::Args(std::span<Value>(args)));
      *rateDay = args[1];
      return r.numberOr(0);
    };
    Value rateCol = arr({Value("Árfolyam"), block([slRate] { return Value(slRate(false), 5); }, "{||SLKiegArf(nWork,@dArfDat,.F.)}"),
                         Value("N"), Value("999.99999")});
    Value dayCol = arr({Value("Árfolyam;napja"), block([rateDay] { return *rateDay; }, "{||dArfDat}"), Value("D")});
    Value valueCol = arr({Value("Érték"), block([slRate] { return Value(rt::roundHalfAway(rt::money::times(40, slRate(true)), 2), 2); },
                                                 "{||Round(40*SLKiegArf(nWork,@dArfDat,.T.),2)}"),
                          Value("N"), Value("999999999.99")});
    fldKieg = arr({arr({Value(4), rateCol}), arr({Value(5), dayCol}), arr({Value(6), valueCol})});
  }
  // 15.-16. The browse over the work table.
  work->goTop();
  if (table::WorkArea* hh = table::workAreas().area(h)) hh->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
  table::workAreas().select(h);
  callOrSay("KODBROWSE", {view.value(), arr({Value(1), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
                          arr({Value(title + suffix), Value(help)}), arr(cols), sums, Value(), Value(), Value(), Value(false), Value(),
                          Value(), enter, area, Value::array(std::vector<Value>(cols.size(), Value(false)))},
            "A lista böngészése (KODBROWSE)");
}

VAB_REGISTER(finance_debtors_own_late_payments) {
  detail::registerTitledList("BKESES_LEV", BKESES_LEV);
}

}  // namespace vab::finance::debtors
