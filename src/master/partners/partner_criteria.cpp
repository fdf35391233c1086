#include "master/partners/partner_criteria.h"

#include <functional>
#include <span>
#include <vector>

#include "db/access/access.h"
#include "master/partners/form_aids.h"
#include "master/partners/partner_form.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::varValue;

namespace {

Value check(std::function<bool()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return Value(fn()); }, std::move(src)));
}

// A code-table check by the table's variable name; a table that is not there checks nothing.
Value codeCheck(const char* fn, const char* table, std::vector<Value> rest, std::string src) {
  return check([fn, table, rest] {
    const Value d = varValue(table);
    if (!TableDesc::isDescriptor(d)) return true;
    std::vector<Value> args{d};
    args.insert(args.end(), rest.begin(), rest.end());
    return util::logicalIfExists(fn, args, true);
  }, std::move(src));
}

Value edit(const char* table) {
  return codeCheck("KODELLEDIT", table, {Value(true), Value(true), Value(true)}, std::string("{||KODELLEDIT(") + table + ",.T.,.T.,.T.)}");
}

Value spec(Value range, Value valid = {}, Value picture = {}) {
  std::vector<Value> items{std::move(range)};
  if (!valid.isNil() || !picture.isNil()) items.push_back(std::move(valid));
  if (!picture.isNil()) items.push_back(std::move(picture));
  return Value::array(std::move(items));
}

Value letters(std::string allowed, std::string src) {
  return check([allowed] {
    const std::string v = callIfExists("GETVAR").stringOr("");
    return allowed.find(v.empty() ? ' ' : v[0]) != std::string::npos;
  }, std::move(src));
}

bool on(const char* name) { return util::logicalIfExists(name, {}, false); }

// Field number of a partner field by name, 0 when the table has none.
int partnerField(const char* name) {
  Value save;
  int pos = 0;
  if (DBSET(rt::publics::get("partner"), save)) {
    if (table::WorkArea* wa = table::workAreas().currentArea()) pos = wa->fieldPos(name);
  }
  DBREST(save);
  return pos;
}

Value window() { return Value::array({Value(0), Value(15), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)}); }

Value runGenlev(const Value& asked, const CriteriaPlan& p) {
  std::vector<Value> args{asked.isNumeric() ? asked : Value(0), rt::publics::get("partner"), p.window, Value(p.title), p.fields, p.specs,
                          Value(13), Value(p.width), Value(), Value(), Value("")};
  Value criteria;
  if (rt::functionExists("GENLEV"))
    criteria = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  else
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A leválogatás nem érhető el ebben a változatban.")});
  if (!criteria.isArray()) criteria = Value::array();
  return Value::array({criteria, p.fields, Value(p.title), args[10].isString() ? args[10] : Value("")});
}

}  // namespace

CriteriaPlan partnerCriteria(const Value& asked, bool itemList) {
  CriteriaPlan p;
  p.title = P_WMG("5");
  p.window = window();
  p.width = itemList ? 25 : 35;
  rt::Array& w = *p.window.asArray();
  if (itemList || asked.numberOr(0) > 0) {
    w.at(2) = Value(30);
    w.at(7) = Value::array({Value(15), Value(0)});
  } else {
    w.at(2) = Value(10);
    w.at(4) = Value(67);
  }
  std::vector<Value> fields;
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 12, 22, 13, 14, 15, 16, 17, 18, 19, 20}) fields.push_back(Value(n));
  const Value partnerCode = check([] {
    const Value d = rt::publics::get("partner");
    if (!TableDesc::isDescriptor(d)) return true;
    return util::logicalIfExists("KODELLEDIT", {d, Value(false), Value(true), Value(), Value(2), partnerPickColumns(), Value(2)}, true);
  }, "{||KODELLEDIT(partner,.F.,.T.,,2,aOszlop,2)}");
  const Value account = codeCheck("KODELLOEDIT", "FOKSZ", {Value(true), Value(true), varValue("nFSzMezo")}, "{||KODELLOEDIT(FOKSZ,.T.,.T.,nFSzMezo)}");
  std::vector<Value> specs{spec(Value(true), partnerCode),
                           Value(),
                           Value(),
                           spec(Value(), edit("orszag"), Value("@!")),
                           spec(Value(), edit("megye"), Value("@!")),
                           Value(),
                           Value(),
                           Value(),
                           on("LVOZOVE") ? Value()
                                         : spec(Value(true), codeCheck("KODELLOEDIT", "kshkod", {Value(true)}, "{||KODELLOEDIT(kshkod,.T.)}"), Value("9999")),
                           spec(Value(), Value(), Value("999999999999")),
                           spec(Value(), Value(), Value("@!")),
                           varValue("lJovedeki").logicalOr(false) ? Value() : spec(Value(), edit("bank")),
                           spec(Value(), account, Value("999999999")),
                           spec(Value(), account, Value("999999999")),
                           spec(Value(), check([] { return util::logicalIfExists("VCSOPELL", {Value(true), Value(true)}, true); }, "{||VCSOPELL(.T.,.T.)}"),
                                Value("@!")),
                           spec(Value(), Value(), Value("@!")),
                           Value(),
                           Value(),
                           Value(),
                           Value(),
                           spec(Value(true)),
                           spec(Value(true))};
  if (const int eu = partnerField("PEUADO"); eu > 0) {
    fields.push_back(Value(eu));
    specs.push_back(spec(Value(true)));
  }
  p.fields = Value::array(std::move(fields));
  p.specs = Value::array(std::move(specs));
  if (on("LBIPIVO")) {
    const Value pair = callIfExists("BipivoPtLv");
    if (pair.isArray() && pair.asArray()->size() >= 2) {
      p.fields = pair.asArray()->at(1);
      p.specs = pair.asArray()->at(2);
    }
  }
  if (on("LKATOZE")) {
    p.fields.asArray()->items.push_back(Value(24));
    p.specs.asArray()->items.push_back(spec(Value(), letters(" VBSM", "{||GetVar()$' VBSM'}"), Value("!")));
  }
  if (util::logicalIfExists("VANDBFILE", {Value("PKATKOD")}, false) && p.specs.asArray()->size() >= 15)
    p.specs.asArray()->at(15) = spec(Value(), edit("pkatkod"), Value("@!"));
  if (util::logicalIfExists("VANFILE", {Value("PNEM_KSH.TXT")}, false) && rt::functionExists("Partner_2")) {
    const Value f = callIfExists("Partner_2", {Value(2)});
    const Value s = callIfExists("Partner_2", {Value(3)});
    if (f.isArray() && s.isArray()) {
      p.fields = f;
      p.specs = s;
    }
  }
  if (const std::string dir = callIfExists("FILEPATH", {Value("PARTNPRV.TXT")}).stringOr(""); !dir.empty() && rt::functionExists("LEVFLDSEL")) {
    std::vector<Value> args{Value(dir), p.fields, p.specs};
    const Value chosen = rt::callFunction("LEVFLDSEL", Args(std::span<Value>(args)));
    if (chosen.isArray()) {
      p.fields = chosen;
      p.specs = args[2];
    }
  }
  if (const int mail = partnerField("PMAIL"); mail > 0) {
    p.fields.asArray()->items.push_back(Value(mail));
    p.specs.asArray()->items.push_back(spec(Value()));
  }
  if (on("LVOZOVE")) {
    p.fields.asArray()->items.push_back(Value(34));
    p.specs.asArray()->items.push_back(spec(Value(), Value(), Value("@!")));
  }
  return p;
}

CriteriaPlan extraPartnerCriteria(const Value& asked) {
  CriteriaPlan p;
  p.title = "SUTU partnertörzs mezők";
  p.window = window();
  p.width = 25;
  if (asked.numberOr(0) > 0) {
    p.window.asArray()->at(2) = Value(30);
    p.window.asArray()->at(7) = Value::array({Value(asked.numberOr(0) < 25 ? 15 : 20), Value(0)});
  }
  std::vector<Value> fields;
  for (int n : {27, 25, 28, 30, 34, 29, 31, 32, 33, 35, 36, 37}) fields.push_back(Value(n));
  const Value payment = check([] {
    const Value d = varValue("fizmod");
    if (!TableDesc::isDescriptor(d)) return true;
    return util::logicalIfExists("KODELL", {d, Value(), Value(true), Value(true), Value(), varValue("nFMMezo"), Value(true)}, true);
  }, "{||KODELL(fizmod,...)}");
  const Value currency = check([] {
    const Value d = varValue("aDevFile");
    if (!TableDesc::isDescriptor(d)) return true;
    return util::logicalIfExists("KODELLEDIT", {d, Value(false), Value(true), Value(), Value(), Value::array({Value(1), Value(2), Value(3)})}, true);
  }, "{||KODELLEDIT(aDevFile,.F.,.T.,NIL,,{1,2,3})}");
  p.fields = Value::array(std::move(fields));
  p.specs = Value::array({spec(Value(), payment, Value("@!")), spec(Value(), currency, Value("@!")),
                          spec(Value(), letters(" VS", "{||GetVar()$' VS'}"), Value("@!")), spec(Value(), edit("iabc")),
                          spec(Value(), edit("iszkod")), spec(Value(), edit("imarket")), spec(Value(), edit("ielado")),
                          spec(Value(), edit("ivevotip")), spec(Value(), edit("iorszkod")), spec(Value(), edit("ivcsop")), Value(),
                          spec(Value(), letters(" EDW", "{||GetVar()$' EDW'}"), Value("@!"))});
  return p;
}

Value PART_LEV2(const Value& asked, bool itemList) { return runGenlev(asked, partnerCriteria(asked, itemList)); }

Value PART_LEV22(const Value& asked) { return runGenlev(asked, extraPartnerCriteria(asked)); }

VAB_REGISTER(partners_criteria) {
  rt::registerFunction("PART_LEV2", [](Args a) { return PART_LEV2(a[1], a[2].logicalOr(false)); }, 0, 2);
  rt::registerFunction("PART_LEV22", [](Args a) { return PART_LEV22(a[1]); }, 0, 1);
}

}  // namespace vab::partners
