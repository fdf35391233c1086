#include "stock/movements/movement_selection.h"

#include <span>
#include <string>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "platform/rt/call.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/movements/movement_entry.h"
#include "stock/movements/movement_rules.h"
#include "stock/movements/turnover_lists.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

constexpr int kF4 = -3;

using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
using util::item;
using util::sizeOf;
Value field(int n) {
  table::WorkArea* wa = table::workAreas().currentArea();
  return wa && !wa->eof() && n <= wa->fieldCount() ? wa->fieldGet(n) : Value();
}
void setPrivate(const char* name, const Value& v) {
  if (Value* p = rt::varRef(name)) *p = v;
}

// A code check by name; a check that is not there accepts.
Value codeCheck(const char* table, std::vector<Value> rest, std::string src) {
  return block([table, rest] {
    std::vector<Value> args{rt::publics::get(table)};
    args.insert(args.end(), rest.begin(), rest.end());
    return Value(util::logicalIfExists("KODELLEDIT", args, true));
  }, std::move(src));
}

Value siteSpec() {
  return arr({Value(true), codeCheck("tphely", {Value(false), Value(true)}, "{||KODELLEDIT(tphely,.F.,.T.)}")});
}

Value partnerSpec() {
  return arr({Value(), block([] {
    Value columns;
    if (util::logicalIfExists("ZAFATLINE", {}, false)) {
      const Value nameAddress = block([] { return rt::callFunction("NEVCIMKIFP"); }, "{||NEVCIMKIFP()}");
      columns = arr({Value(1), arr({Value("Név és cím"), nameAddress, Value("C")}), Value(8), Value(7), Value(5)});
    } else {
      columns = arr({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)});
    }
    return Value(util::logicalIfExists(
        "KODELLEDIT", {rt::publics::get("partner"), Value(false), Value(true), Value(true), Value(2), columns, Value(2)}, true));
  }, "{||KODELLEDIT(partner,.F.,.T.,.T.,2,aOszlop,2)}")});
}

// Specs of movement fields 1 to 6, 7 and 8.
Value spec(int n) {
  switch (n) {
    case 2: return arr({Value(true), codeCheck("mozgas", {Value(false), Value(true)}, "{||KODELLEDIT(mozgas,.F.,.T.)}")});
    case 3:
    case 4: return siteSpec();
    case 6:
      return arr({Value(true), block([] { return Value(util::logicalIfExists("AGKOD_E", {}, true)); }, "{||AGKOD_E()}")});
    case 8: return arr({Value(true), Value(), Value(), Value("FERTEK")});
    default: return arr({Value(true)});
  }
}

// The voucher, remote-site and partner criteria, as far as the table has those fields.
void addLaterFields(std::vector<Value>& fields, std::vector<Value>& specs) {
  Value save;
  int count = 0;
  if (DBSET(rt::publics::get("forg"), save))
    if (table::WorkArea* wa = table::workAreas().currentArea()) count = wa->fieldCount();
  DBREST(save);
  if (count > 8) {
    fields.emplace_back(9);
    specs.push_back(arr({Value(true)}));
  }
  if (count > 9) {
    fields.emplace_back(10);
    specs.push_back(siteSpec());
    fields.emplace_back(11);
    specs.push_back(partnerSpec());
  }
}

Value criteriaWindow(const Value& kind, const Value& window, std::vector<Value> fields, std::vector<Value> specs) {
  const Value list = arr(std::move(fields));
  std::vector<Value> args{kind,         rt::publics::get("forg"), window,  Value(FO_WMG(Value("5"))), list, arr(std::move(specs)),
                          Value(15),    Value(35),                Value(), Value(),                    Value("")};
  Value criteria;
  if (rt::functionExists("GENLEV")) criteria = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  else util::callOrSay("GENLEV", {}, byLanguage({"A leválogatás", "Die Selektion", "The selection"}));
  if (!criteria.isArray()) criteria = arr({});
  return arr({criteria, list, args[10].isString() ? args[10] : Value("")});
}

}  // namespace

Value FORG_LEV2(const Value& nKind) {
  VAB_PROC("FORG_LEV2");
  std::vector<Value> fields, specs;
  for (int n = 1; n <= 8; ++n) {
    fields.emplace_back(n);
    specs.push_back(spec(n));
  }
  addLaterFields(fields, specs);
  const Value window = arr({Value(1), Value(1), Value(10), Value(60), Value(), Value(true), arr({Value(-8), Value(0)}), Value(1)});
  return criteriaWindow(nKind.isNumeric() ? nKind : Value(0), window, std::move(fields), std::move(specs));
}

Value FORG_KIM2() {
  VAB_PROC("FORG_KIM2");
  std::vector<Value> fields, specs;
  for (int n = 1; n <= 6; ++n) {
    fields.emplace_back(n);
    specs.push_back(spec(n));
  }
  const Value agtor = rt::publics::get("agtor");
  fields.push_back(arr({agtor, Value(6), Value(2)}));
  specs.emplace_back();
  fields.push_back(arr({agtor, Value(6), Value(3)}));
  specs.push_back(arr({Value(), block([] {
    return Value(util::logicalIfExists("KODELLEDIT", {rt::publics::get("meegys"), Value(false), Value(true), Value(true), Value(),
                                                      util::callIfExists("MEFLDSPEC"), Value(), util::varValue("nMEMezo")},
                                       true));
  }, "{||KODELLEDIT(meegys,.F.,.T.,.T.,,MEFLDSPEC(),,nMEMezo)}"), Value("@!")}));
  fields.push_back(arr({agtor, Value(6), Value(8)}));
  specs.push_back(arr({Value(true)}));
  for (int n = 7; n <= 8; ++n) {
    fields.emplace_back(n);
    specs.push_back(spec(n));
  }
  addLaterFields(fields, specs);
  const Value window = arr({Value(1), Value(8), Value(10), Value(70), Value(), Value(true), Value(3), Value(1)});
  return criteriaWindow(Value(0), window, std::move(fields), std::move(specs));
}

void FORG_LEV(const Value& xReport, const Value& xChoose) {
  VAB_PROC("FORG_LEV");
  const Value colours = block([] {
    table::WorkArea* wa = table::workAreas().currentArea();
    return wa && wa->deleted() ? arr({Value(1), Value(2)}) : arr({Value(3), Value(4)});
  }, "{||IIF(Deleted(),{1,2},{3,4})}");
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  const Value forg = rt::publics::get("forg");
  if (!TableDesc::isDescriptor(forg) || !DBSELECT(forg, Value(false), Value(1))) return;
  const bool report = !xReport.isNil();
  rt::Array& head = TableDesc(forg).head();
  for (;;) {
    DBSELECT(forg, Value(false), Value(1));
    const Value step = report ? FORG_KIM2() : FORG_LEV2(Value(0));
    setPrivate("aSor", step);
    Value criteria = item(step, 1);
    if (sizeOf(criteria) == 0) {
      call("ABLAKZAR");
      break;
    }
    setPrivate("aFelt", criteria);
    Value fieldList = item(step, 2);
    const std::string criteriaText = item(step, 3).stringOr("");
    std::string name = rt::clock::timeString();
    std::erase(name, ':');
    Value columns = rt::publics::get("FORGLstSp");
    Value promptFlag;
    if (!report) {
      std::vector<Value> lek{Value(1), Value()};
      if (rt::callFunction("LEKMMG", Args(std::span<Value>(lek))).logicalOr(false)) {
        const Value extra = call("AGTOR_LEV2", {Value(static_cast<int>(sizeOf(criteria)))});
        const Value more = item(extra, 1);
        if (sizeOf(more) > 0) {
          criteria = call("TOMBSUM", {criteria, more});
          setPrivate("aFelt", criteria);
          columns = call("TOMBSUMS", {columns, call("FLDSPECADD", {Value("agtorlstSp"), Value("agtor"), Value(6)})});
          setPrivate("aSor", item(extra, 2));
          fieldList = call("TOMBSUM", {fieldList, call("FLDSPECADD", {Value("aSor"), Value("agtor"), Value(6)})});
        } else {
          lek[1] = call("LEKABLZAR", {lek[1]});
        }
      }
      promptFlag = lek[1];
    }
    std::vector<Value> sortArgs{util::varValue("aSor"), Value(static_cast<int>(sizeOf(criteria)))};
    rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
    const Value order = sortArgs[0];
    setPrivate("aSor", order);
    call("LEKABLZAR", {promptFlag});
    call("ABLAKZAR");

    const int forgNo = table::workAreas().current();
    std::vector<Value> genArgs{order, criteria, Value(name), fieldList};
    const Value area = rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(genArgs)));
    name = genArgs[2].stringOr(name);
    const int areaNo = static_cast<int>(area.numberOr(0));
    table::WorkArea* work = areaNo > 0 ? table::workAreas().area(areaNo) : nullptr;
    if (!work || work->lastRec() == 0) {
      call("MMG", {Value(2)});
    } else {
      DBSELECT(forg, Value(false), Value(1));
      const Value oldF4 = call("SETKEY_R", {Value(kF4), block([] {
        FORGCR_LST(field(3), field(6), Value(), Value());
        return Value();
      }, "{||FORGCR_LST(FieldGet(3),FieldGet(6))}")});
      // The descriptor's title and the F4 block are the caller's again however the browse ends.
      struct Restore {
        rt::Array& head;
        Value title, f4;
        ~Restore() {
          head.at(2) = title;
          rt::callFunction("SETKEY_R", {Value(kF4), f4});
        }
      } restore{head, head.at(2), oldF4};
      const std::string title =
          FO_WMG(Value("5")) + criteriaText + call("GLEVSORT", {forg, fieldList, order}).stringOr("");
      head.at(2) = Value(title);
      if (!xChoose.isNil()) {
        columns = rt::publics::get("FORGKimSp");
        std::vector<Value> sel{forg, arr(columns.isArray() ? columns.asArray()->items : std::vector<Value>{}), columns,
                               rt::publics::get("FORGSumSp")};
        rt::callFunction("FIELDSEL", Args(std::span<Value>(sel)));
        columns = sel[2];
        // The chosen sums stay for the rest of the run.
        rt::publics::set("FORGSumSp", sel[3]);
      }
      const std::string help = call("WMG", {Value("K")}).stringOr("") + "," + call("LMG", {Value(3)}).stringOr("") + ",F4:" +
                               byLanguage({"Részletes adatok", "Detaillierte Daten", "Detailed data"});
      const Value enter = block([] { return Value(FORG_KARB(field(1), Value(4))); }, "{||FORG_KARB(FSZAM,4)}");
      call("KODBROWSE", {forg, arr({Value(0), Value(0), call("RMAXROW"), Value(79), Value(), Value(true), Value(3), Value(1)}),
                         arr({Value(title), Value(help)}), columns, rt::publics::get("FORGSumSp"), Value(), Value(), colours,
                         Value(false), Value(), Value(), enter, area, call("MFILL", {columns})});
    }
    if (areaNo > 0 && areaNo != forgNo) call("WORKDEL", {Value(name), area});
  }
}

VAB_REGISTER(stock_movement_selection) {
  rt::registerEntryPoint("FORG_LEV", [](Args a) { FORG_LEV(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("FORG_LEV2", [](Args a) { return FORG_LEV2(a[1]); }, 0, 1);
  rt::registerFunction("FORG_KIM2", [](Args) { return FORG_KIM2(); }, 0, 0);
}

}  // namespace vab::stock
