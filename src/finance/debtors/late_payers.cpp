// KESES_LEV and KESES_LEVS: the invoices settled after their due date, of the customers (sales
// invoice headers) or of the suppliers (supplier invoice headers), one row each with the days
// late, the late-payment interest and the signed value, by partner. An invoice is late when it
// is fully settled (state 6), has a due date and its settlement date as lateness counts it
// (KORRTDAT) is after the due date moved to a working day (KORRFH). Days late are the plain
// difference of those dates. The list reads the headers shared and writes nothing but its work
// table, which goes on every way out.
#include "finance/debtors/late_payers.h"

#include <memory>

#include "db/access/access.h"
#include "finance/debtors/late_common.h"
#include "platform/rt/memvar.h"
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

// The header fields of one side, by position.
struct Side {
  bool sales;
  const char* desc;
  int due, partner, creditField;
  const char* creditPrefix;
  int total, state, settled, currencyValue;  // currencyValue 0: no currency fields
  std::vector<int> further;                  // the columns after field 10
};

Side customers() {
  const int dev = static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0));
  return {true, "szlafej", 4, 6, 7, "Jóváírás", 12, 13, 18, dev > 0 ? dev + 2 : 0, {2, 3, 13, 6}};
}
Side suppliers() { return {false, "bszlafej", 5, 7, 2, "J:", 12, 16, 19, 22, {3, 4, 2, 16, 7}}; }

std::string tri(const char* hu, const char* de, const char* en) { return txt(hu, de, en); }

void lateList(const Side& s, const std::string& title) {
  const Value desc = rt::publics::get(s.desc);
  if (!TableDesc::isDescriptor(desc)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A szállítói számlák nincsenek nyilvántartva ebben a változatban.")});
    return;
  }
  // Lateness and interest cannot be told without these: the list says which is missing, once.
  if (!routinesThere({{"KORRFH", "A fizetési határidő munkanapra igazítása (KORRFH)"},
                      {"KORRTDAT", "A teljesítés napjának számítása (KORRTDAT)"},
                      {"KKAMAT", "A késedelmi kamat számítása (KKAMAT)"}}))
    return;
  CurrentAreaBack back;
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  ListRun run;
  const int h = run.headerArea;
  // Days late as the list counts them: the settlement day as lateness counts it less the due
  // date moved to a working day.
  auto days = [h, s] {
    return dayDiff(callIfExists("KORRTDAT", {fieldOf(h, s.settled)}), callIfExists("KORRFH", {fieldOf(h, s.due)}));
  };
  auto hasDue = [h, s] {
    const Value d = fieldOf(h, s.due);
    return d.isDate() && !d.asDate().empty();
  };
  const std::string f = std::to_string(s.settled), d = std::to_string(s.due);
  const Value daysCol = computed(tri("Késés;(nap)", "Spät;(Tage)", "Late;(days)"), [days] { return Value(days()); }, "N",
                                 "{||KorrTDat(FieldGet(" + f + "))-KorrFH(FieldGet(" + d + "))}");
  const Value interestCol = computed(tri("Kamat;összege", "Zinsen;-wert", "Interest;amount"), [h, s] {
    CurrentAreaBack inner;
    table::workAreas().select(h);
    const Value v = s.sales ? callIfExists("KKAMAT", {Value(), Value(true)})
                            : callIfExists("KKAMAT", {Value(), Value(true), Value(), Value(true)});
    return Value(rt::roundHalfAway(v.numberOr(0), 2), 2);
  }, "N", s.sales ? "{||Val(Str(KKamat(,.T.),13,2))}" : "{||Val(Str(KKamat(,.T.,,.T.),13,2))}");
  const Value signedCol = computed(tri("Számla;összege", "Rechnungs;-wert", "Invoice;value"),
                                   [h, s] { return Value(signedAmount(h, s.total), 2); }, "N",
                                   "{||Val(Str(FieldGet(12)*EloJel(),13,2))}");
  const Value lateFlag = computed("Késedelmes", [days, hasDue] { return Value(days() > 0 && hasDue() ? 1 : 0); }, "N",
                                  "{||if(KorrTDat(FieldGet(" + f + "))-KorrFH(FieldGet(" + d + "))>0.and.!Empty(FieldGet(" + d + ")),1,0)}");
  const Value kindCol = computed("Deviza", [h, s] {
    if (s.currencyValue <= 0) return Value(1);
    return Value(rt::isEmpty(fieldOf(h, s.currencyValue)) ? 1 : 2);
  }, "N", "{||if(Empty(FieldGet(" + std::to_string(s.currencyValue) + ")),1,2)}");
  const Value countable = computed("Számít", [h, s] {
    table::WorkArea* w = table::workAreas().area(h);
    const Value mark = fieldOf(h, s.creditField);
    const bool credit = mark.isString() && mark.asString().starts_with(s.creditPrefix);
    return Value(credit || (w && w->deleted()) ? 0 : 1);
  }, "N", "{||if(FieldGet(" + std::to_string(s.creditField) + ")='" + s.creditPrefix + "'.or.Deleted(),0,1)}");
  const Value partnerLook = arr({rt::publics::get("partner"), Value(s.partner), Value(3)});
  const Value keyCol = computed("Partner", [h, s] { return Value(partnerKey(fieldOf(h, s.partner))); }, "C",
                                "{||KodKif(partner,FieldGet(" + std::to_string(s.partner) + "),3,.F.)+Str(FieldGet(" +
                                    std::to_string(s.partner) + "),9)}");
  // The browse columns.
  std::vector<Value> cols{partnerLook, Value(1), Value(s.due), Value(s.settled), daysCol, interestCol, signedCol, Value(10)};
  for (int n : s.further) cols.emplace_back(n);
  const Value sums = arr({interestCol, signedCol});
  // The selection columns and their criteria.
  std::vector<Value> sel{keyCol, lateFlag, Value(s.due), daysCol, signedCol, Value(s.partner), Value(10), kindCol, countable,
                         Value(s.state), interestCol};
  const Value aFelt = lateCriteria();
  setPair(aFelt, 11, var("nErtTol"), var("nErtIg"));
  // The business line, on the header's own field; without the field there is nothing to select by.
  std::string suffix;
  const Value line1 = var("nUzletagB1"), line2 = var("nUzletagB2");
  table::WorkArea* hw = table::workAreas().area(h);
  const int linePos = hw ? hw->fieldPos("SZFUZLAG") : 0;
  if (!rt::isEmpty(line1) && linePos > 0) {
    sel.push_back(businessLineColumn(h, linePos));
    setPair(aFelt, sel.size(), line1, line2);
    suffix = businessLineSuffix(line1, line2);
  }
  table::workAreas().select(h);
  const Value aSor = arr({Value(" 1"), Value(" 7")});
  rt::PrivateScope scope;
  scope.declare("aSor", aSor);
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
  // The keys of the browse.
  run.saveKeys();
  auto choices = std::make_shared<PrintChoices>();
  Value enter;
  std::string help = WMG("K");
  if (s.sales) {
    enter = block([h] {
      callOrSay("SZAMLAKARB", {fieldOf(h, 1), Value(4)}, "A számla megtekintése (SZAMLAKARB)");
      return Value();
    }, "{||SZAMLAKARB(FieldGet(1),4)}");
    run.setKey(kF4, block([] {
      callOrSay("NYPOSSET", {Value("Kamatterhelő levél pozícionálása"), Value("KAMATERP.TXT"), Value(0), Value(5)},
                "A nyomtatási pozíció beállítása (NYPOSSET)");
      return Value();
    }, "{||NYPOSSET('Kamatterhelő levél pozícionálása','KAMATERP.TXT',0,5)}"));
    run.setKey(kF5, block([h, workNo, choices] {
      letter("KAMATTER", "A kamatterhelő levél (KAMATTER)", workNo, fieldOf(h, 6), *choices);
      return Value();
    }, "{||KAMATTER(nWork,RecNo(),FieldGet(6),@lKozvNyom,@lPDF,@cSaveDir)}"));
    run.setKey(kF6, block([h] {
      callOrSay("SZFIZET", {fieldOf(h, 1), Value("+"), fieldOf(h, 4), fieldOf(h, 6)}, "A számla kiegyenlítései (SZFIZET)");
      return Value();
    }, "{||SZFIZET(FieldGet(1),'+',FieldGet(4),FieldGet(6))}"));
    run.setKey(kF9, block([h] {
      callOrSay("SZK", {fieldOf(h, 1), Value("+"), fieldOf(h, 13)}, "A készültség állítása (SZK)");
      return Value();
    }, "{||SZK(FieldGet(1),'+',FieldGet(13))}"));
    help += tri(",Enter:Számla,F4:Nyomtatás pozicionálás,F5:Kamatterhelő levél,F6:Kiegyenl.,F9:Készülts.áll.",
                ",Enter:Rechnung,F4:Druck positionieren,F5:Zinsbelastungsbrief,F6:Zahlungen,F9:Statuseinst.",
                ",Enter:Invoice,F4:Print positioning,F5:Interest charge letter,F6:Payments,F9:Set status");
  } else {
    enter = block([h] {
      callOrSay("BSZKARB", {fieldOf(h, 1), Value(4)}, "A beérkező számla megtekintése (BSZKARB)");
      return Value();
    }, "{||BSZKARB(FieldGet(1),4)}");
    run.setKey(kF4, block([] {
      callOrSay("NYPOSSET", {Value("Egyenlegkérő levél pozícionálása"), Value("SZEGYENP.TXT"), Value(0), Value(5)},
                "A nyomtatási pozíció beállítása (NYPOSSET)");
      return Value();
    }, "{||NYPOSSET('Egyenlegkérő levél pozícionálása','SZEGYENP.TXT',0,5)}"));
    run.setKey(kF5, block([h, workNo, choices] {
      letter("SZEGYENL", "Az egyenlegkérő levél (SZEGYENL)", workNo, fieldOf(h, 6), *choices);
      return Value();
    }, "{||SZEGYENL(nWork,RecNo(),FieldGet(6),@lKozvNyom,@lPDF,@cSaveDir)}"));
    help += tri(",Enter:Számla", ",Enter:Rechnung", ",Enter:Invoice");
  }
  // The list's title in the task's own view of the descriptor, for the time of the browse.
  DescView view(desc);
  view.setTitle(title + suffix);
  work->goTop();
  if (table::WorkArea* hh = table::workAreas().area(h)) hh->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
  table::workAreas().select(h);
  const Value columns = arr(cols);
  callOrSay("KODBROWSE", {view.value(), arr({Value(1), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
                          arr({Value(title + suffix), Value(help)}), columns, sums, Value(), Value(), Value(), Value(false), Value(),
                          Value(), enter, area, Value::array(std::vector<Value>(cols.size(), Value(false)))},
            "A lista böngészése (KODBROWSE)");
}

}  // namespace

void KESES_LEV(const std::string& title, Value& site) {
  (void)site;
  lateList(customers(), title);
}

void KESES_LEVS(const std::string& title, Value& site) {
  (void)site;
  lateList(suppliers(), title);
}

VAB_REGISTER(finance_debtors_late_payers) {
  detail::registerTitledList("KESES_LEV", KESES_LEV);
  detail::registerTitledList("KESES_LEVS", KESES_LEVS);
}

}  // namespace vab::finance::debtors
