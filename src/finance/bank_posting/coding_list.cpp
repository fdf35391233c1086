// BBIZ_K_LST: the bank documents still to be coded, chosen by criteria where the installation
// marks coded documents, and coded one after the other through the coding window. BBKKELL is
// the criteria test of one document. The list's title lives in the task's view of the
// descriptor; the deleted-records setting, the keys and nRogz come back, and the work table goes,
// on every way out.
#include <cstdio>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/coding.h"
#include "finance/bank_posting/coding_rules.h"
#include "finance/bank_posting/value_reads.h"
#include "finance/cash/value_at.h"
#include "finance/tables/ledger_checks.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using cash::detail::at;
using lookup::common::block;
using lookup::common::check;
using rt::Value;
using reads::text;
using util::callIfExists;

namespace {

constexpr int kF5 = -4, kF6 = -5, kF7 = -6;


// The runtime's "=": a text equals another when it begins with it; an empty right side matches.
bool begins(const Value& left, const Value& right) {
  if (right.isString()) return text(left).starts_with(right.asString());
  return rt::valuesEqual(left, right, false);
}

// A statement's column for the current document's statement (field 2): empty without one.
Value statementColumn(table::WorkArea& t, const BankFields& m, int column) {
  const Value statement = m.get(t, kKivonat);
  const Value kiv = kivonat();
  if (statement.numberOr(0) == 0 || !TableDesc::isDescriptor(kiv)) return Value();
  const int back = table::workAreas().current();
  const Value v = lookup::KODKIF(kiv, statement, Value(column), Value(false));
  table::workAreas().select(back);
  return v;
}

bool dateIn(const Value& d, const Value& from, const Value& to) {
  if (!d.isDate() || d.asDate().empty()) return false;
  const rt::Date x = d.asDate();
  if (from.isDate() && x < from.asDate()) return false;
  if (to.isDate() && !to.asDate().empty() && to.asDate() < x) return false;
  return true;
}

// The work table's name: the time of day without its colons.
std::string workName() {
  std::string stamp = rt::clock::timeString().substr(0, 8);
  std::erase(stamp, ':');
  return stamp;
}

}  // namespace

bool BBKKELL(const Value& aFelt, bool bankCriterion) {
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t || t->eof() || !aFelt.isArray()) return false;
  const BankFields m = fieldsOf(*t);
  auto row = [&](size_t i) { return at(aFelt, static_cast<int>(i)); };
  const size_t rows = aFelt.asArray()->size();
  // 1 document date: an empty upper bound is the lower one.
  if (rows >= 1 && row(1).isArray() && !rt::isEmpty(at(row(1), 1))) {
    auto& r = row(1).asArray()->items;
    if (r.size() < 2) r.resize(2);
    if (rt::isEmpty(r[1])) r[1] = r[0];
    if (!dateIn(m.get(*t, kDatum), r[0], r[1])) return false;
  }
  // 2 statement date.
  if (rows >= 2 && row(2).isArray() && !rt::isEmpty(at(row(2), 1))) {
    auto& r = row(2).asArray()->items;
    if (r.size() < 2) r.resize(2);
    if (rt::isEmpty(r[1])) r[1] = r[0];
    if (!dateIn(statementColumn(*t, m, 3), r[0], r[1])) return false;
  }
  // 3 statement number of the bank.
  if (rows >= 3 && row(3).isArray() && !rt::isEmpty(at(row(3), 1))) {
    const Value got = statementColumn(*t, m, 2);
    if (got.isNil() || !begins(got, at(row(3), 1))) return false;
  }
  // 4 the bank of the statement's own account.
  if (bankCriterion && rows >= 5 && row(4).isArray() && !rt::isEmpty(at(row(4), 1))) {
    const Value account = statementColumn(*t, m, 4);
    if (account.isNil()) return false;
    const std::optional<Value> bank = sbankField(text(account), "SBANKNEV");
    if (!bank || !begins(*bank, at(row(4), 1))) return false;
  }
  // last: the kind.
  if (rows >= 1 && row(rows).isArray() && !rt::isEmpty(at(row(rows), 1)) && (rows > 3 + (bankCriterion ? 1u : 0u))) {
    if (!begins(m.get(*t, kTipus), at(row(rows), 1))) return false;
  }
  return true;
}

void BBIZ_K_LST(const Value& lPartIs) {
  const Value desc = bankbiz();
  if (!TableDesc::isDescriptor(desc)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A bankbizonylatok ebben a telepítésben nincsenek meg !")});
    return;
  }
  // What the list changes for its time comes back on every way out.
  DeletedHidden hidden;
  const Value nRogzWas = util::varValue("nRogz");
  struct RogzBack {
    Value was;
    ~RogzBack() {
      if (rt::varRef("nRogz")) rt::assignVar("nRogz", was);
    }
  } rogzBack{nRogzWas};
  const BankListVisit visit(desc, rt::isEmpty(lPartIs) ? 1 : 3);
  table::WorkArea* t = visit.w();
  if (!t) return;
  const int bankArea = t->number();
  const BankFields m = fieldsOf(*t);
  DescView view(desc);
  view.setTitle("Bankbizonylat kontírozás javítása");
  const bool komp = KOMPKONT();

  std::vector<Value> columns{Value(m.field(kSorszam)), Value(m.field(kTipus))};
  if (komp && m.has(kKontJel)) columns.emplace_back(Value(m.field(kKontJel)));
  columns.emplace_back(Value(m.field(kDatum)));
  const Value partner = rt::publics::get("partner");
  if (TableDesc::isDescriptor(partner)) columns.emplace_back(Value::array({partner, Value(m.field(kParner)), Value(3)}));
  for (int pos : {kOsszeg, kFok, kElfok, kFokm, kKozlem, kKivonat})
    if (m.has(pos)) columns.emplace_back(Value(m.field(pos)));
  const Value kiv = kivonat();
  if (TableDesc::isDescriptor(kiv)) {
    columns.emplace_back(Value::array({kiv, Value(m.field(kKivonat)), Value(3)}));
    columns.emplace_back(Value::array({kiv, Value(m.field(kKivonat)), Value(2)}));
  }
  if (util::varValue("DEVIZAS").logicalOr(false))
    for (int pos : {kDeviza, kDevertek, kDevszorz, kCsekk})
      if (m.has(pos)) columns.emplace_back(Value(m.field(pos)));

  Value work;
  Value workArea;
  struct WorkGone {
    Value& work;
    Value& area;
    ~WorkGone() {
      if (!area.isNil()) WORKDEL(work, area);
    }
  } workGone{work, workArea};
  if (komp || m.kontell > 0) {
    const bool bankCriterion = util::logicalIfExists("VANDBFILE", {Value("vbank")}, false);
    table::workAreas().select(bankArea);
    std::vector<Value> specs{Value(m.field(kDatum))};
    std::vector<Value> controls{Value()};
    if (TableDesc::isDescriptor(kiv)) {
      specs.push_back(Value::array({kiv, Value(m.field(kKivonat)), Value(3)}));
      specs.push_back(Value::array({kiv, Value(m.field(kKivonat)), Value(2)}));
    } else {
      specs.push_back(Value::array({Value("Kivonat dátuma"), block([] { return Value(rt::Date()); }, "{||CtoD('')}"), Value("D")}));
      specs.push_back(Value::array({Value("Kivonatszám (banki)"), block([] { return Value(std::string(10, ' ')); }, "{||Space(10)}"), Value("C")}));
    }
    controls.emplace_back();
    controls.emplace_back();
    if (bankCriterion) {
      specs.push_back(Value::array({Value("Kivonat bankja"), block([] { return Value(std::string(5, ' ')); }, "{||Space(5)}"), Value("C")}));
      controls.push_back(Value::array({Value(), check([] {
        return callIfExists("KODELLEDIT", {rt::publics::get("vbank"), Value(false), Value(true), Value(true)}).logicalOr(true);
      }, "{||KODELLEDIT(vbank,.F.,.T.,.T.)}"), Value("!!!!!")}));
    }
    specs.push_back(Value::array({Value("Bizonylat típusa"), block([] { return Value(std::string(4, ' ')); }, "{||Space(4)}"), Value("C")}));
    controls.push_back(Value::array({Value(), check([] {
      return callIfExists("KODELLEDIT", {bbiztip(), Value(false), Value(true), Value(true)}).logicalOr(true);
    }, "{||KODELLEDIT(bbiztip,.F.,.T.,.T.)}"), Value("!!!!!")}));
    const Value win = Value::array({Value(8), Value(16), Value(12), Value(61), Value(), Value(true), Value(3), Value(1)});
    std::vector<Value> args{Value(), view.value(), win, Value("Kontírozandó bizonylatok"), Value::array(specs), Value::array(controls),
                            Value(12), Value(35)};
    const Value aFelt = rt::functionExists("GENLEV") ? rt::callFunction("GENLEV", rt::Args(args)) : Value();
    callIfExists("ABLAKZAR");
    table::workAreas().select(bankArea);
    if (!aFelt.isArray() || aFelt.asArray()->size() == 0) return;
    bool any = false;
    for (const Value& r : aFelt.asArray()->items)
      if (!rt::isEmpty(at(r, 1)) || !rt::isEmpty(at(r, 2))) any = true;
    if (any) {
      work = Value(workName());
      const Value whileBlock = block([] { return Value(true); }, "{||.T.}");
      const Value forBlock = block([=] {
        table::WorkArea* w = table::workAreas().currentArea();
        if (!w || w->deleted()) return Value(false);
        if (komp) {
          const BankFields mm = fieldsOf(*w);
          if (!rt::isEmpty(mm.get(*w, kKontJel)) || !rt::isEmpty(mm.get(*w, kFeladJel))) return Value(false);
        }
        return Value(BBKKELL(aFelt, bankCriterion));
      }, "{||BBKKELL(aFelt)}");
      t->goTop();
      workArea = WORKGEN(work, whileBlock, forBlock, block([] {
        table::WorkArea* w = table::workAreas().currentArea();
        return w ? w->fieldGet(1) : Value();
      }, "{||FieldGet(1)}"));
      table::workAreas().select(bankArea);
      if (workArea.isNil()) {
        callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs a kérésnek megfelelő kontírozatlan bizonylat !")});
        return;
      }
    }
  }
  // The keys for the list's time.
  const Value keys = callIfExists("SAVSETK");
  struct KeysBack {
    Value keys;
    ~KeysBack() { callIfExists("RESTSETK", {keys}); }
  } keysBack{keys};
  auto serialHere = [bankArea] {
    table::WorkArea* w = table::workAreas().area(bankArea);
    return w && !w->eof() ? w->fieldGet(1) : Value();
  };
  lookup::common::setKey(kF5, block([=] {
    CurrentAreaBack areaBack;
    callIfExists("BSZAMLA", {serialHere()});
    return Value();
  }, "{||BSZAMLA(BBSORSZAM)}"));
  std::string help = WMG("K") + ",Enter:Módosít,F5:Kapcs.számlák";
  const bool vogap = util::logicalIfExists("LVOGAP", {}, false);
  table::workAreas().select(bankArea);
  if (vogap) {
    lookup::common::setKey(kF6, block([=] {
      CurrentAreaBack areaBack;
      util::callOrSay("BESzamla", {serialHere()}, "A kapcsolódó exportszámlák listája");
      return Value();
    }, "{||BESzamla(BBSORSZAM)}"));
    help += ",F6:Kapcs.exp.számlák";
  }
  lookup::common::setKey(kF7, block([=] {
    CurrentAreaBack areaBack;
    table::WorkArea* w = table::workAreas().area(bankArea);
    const Value statement = w && !w->eof() ? fieldsOf(*w).get(*w, kKivonat) : Value();
    util::callOrSay("BKIVON", {statement}, "A bankkivonat");
    return Value();
  }, "{||BKIVON(BBKIVONAT)}"));
  help += ",F7:Kivonat";
  if (vogap) {
    const Value rogz = util::callOrSay("RogzBeker", {}, "A rögzítő bekérése");
    if (!rogz.isNil() && rt::varRef("nRogz")) rt::assignVar("nRogz", rogz);
  }
  table::workAreas().select(bankArea);
  std::vector<Value> colours(columns.size());
  colours[0] = block([bankArea] {
    table::WorkArea* w = table::workAreas().area(bankArea);
    return colourPair(w && w->deleted());
  }, "{||IIF(Deleted(),{1,2},{3,4})}");
  if (util::logicalIfExists("LBIPIVO", {}, false) && colours.size() > 1) {
    const int kontell = komp ? 0 : m.kontell;
    colours[1] = block([bankArea, kontell] {
      table::WorkArea* w = table::workAreas().area(bankArea);
      return colourPair(w && kontell > 0 && rt::alltrim(text(w->fieldGet(kontell))) == "I");
    }, "{||IIF(FieldGet(nKontEllPos)=\"I\",{1,2},{3,4})}");
  }
  const Value enter = block([=] {
    CurrentAreaBack areaBack;
    table::workAreas().select(bankArea);
    CodingArgs c;
    c.partnerEditable = lPartIs;
    c.fromList = Value(true);
    BBIZ_KONT(c);
    return Value();
  }, "{||BBIZ_KONT(lPartIs,,,,.T.)}");
  const Value win = Value::array({Value(0), Value(0), callIfExists("RMAXROW").isNumeric() ? callIfExists("RMAXROW") : Value(24),
                                  Value(77), Value(), Value(true), Value(3), Value(1)});
  table::workAreas().select(bankArea);
  t->goTop();
  callIfExists("KODBROWSE", {view.value(), win, Value::array({Value("Bankbizonylat kontírozás javítása"), Value(help)}),
                             Value::array(columns), Value::array({Value(m.field(kOsszeg))}), Value(), Value(),
                             Value::array(colours), Value(false), Value(), Value(), enter, workArea,
                             Value::array(std::vector<Value>(columns.size(), Value(false)))});
  table::workAreas().select(bankArea);
}

VAB_REGISTER(finance_bank_coding_list) {
  rt::registerEntryPoint("BBIZ_K_LST", [](rt::Args a) {
    BBIZ_K_LST(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("BBKKELL", [](rt::Args a) {
    return Value(BBKKELL(a[1], util::logicalIfExists("VANDBFILE", {Value("vbank")}, false)));
  }, 1, 1);
}

}  // namespace vab::finance::bank
