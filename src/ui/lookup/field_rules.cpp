#include "ui/lookup/field_rules.h"

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_fields.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/switches.h"

namespace vab::lookup {

using rt::Value;
using util::callIfExists;
using namespace common;

namespace {

// The rules named after what they ask of the value.
Value uniqueCode(const Value& desc) {
  return check([desc] { return callIfExists("UCHAR", {Value(true), desc, Value(), Value(false)}).logicalOr(false); },
               "{||UCHAR(.T.,aDBase,NIL,.F.)}");
}
Value ascendingNumber() {
  return check([] { return callIfExists("KAZONOS", {Value(true)}).logicalOr(false); }, "{||KAZONOS(.T.)}");
}
Value number() {
  return check([] { return callIfExists("KAZONOS", {Value(false)}).logicalOr(false); }, "{||KAZONOS(.F.)}");
}
Value upperCase() {
  return check([] { return callIfExists("UCHAR", {Value(true)}).logicalOr(false); }, "{||UCHAR(.T.)}");
}
// The active field's value.
Value typed() { return entry::GETVAR(); }
// Upper-cased into the field, then one of the characters (a blank field holds a blank).
Value upperIn(const std::string& set) {
  return check([set] {
    const Value field = entry::XGETACTIVE();
    const std::string v = rt::upper(typed().stringOr(""));
    form::callObj(field, "SetData", {Value(v)});
    return !v.empty() && set.find(v) != std::string::npos;
  }, "{||UCHAR(.T.) .AND. GETVAR()$'" + set + "'}");
}
Value valueIn(const std::string& set) {
  return check([set] {
    const std::string v = typed().stringOr("");
    return !v.empty() && set.find(v) != std::string::npos;
  }, "{||GETVAR()$'" + set + "'}");
}
Value numberCheck(std::function<bool(double)> ok, std::string src) {
  return check([ok = std::move(ok)] { return ok(typed().numberOr(0)); }, std::move(src));
}
Value ledgerAccount() {
  return check([] { return KODELLOEDIT(var("foksz"), Value(false), Value(), var("nFSzMezo")); },
               "{||KODELLOEDIT(foksz,.F.,NIL,nFSzMezo)}");
}
Value codeOf(const char* table, std::vector<Value> more, std::string src) {
  return check([table, more] {
    std::vector<Value> a{var(table)};
    a.insert(a.end(), more.begin(), more.end());
    return KODELLEDIT(rt::Args{std::span<Value>(a)});
  }, std::move(src));
}
Value cols1234() { return Value::array({Value(1), Value(2), Value(3), Value(4)}); }
Value article() {
  return Value::array({codeOf("agtor", {Value(false), Value(false), Value(true), Value(AGLSTSOR()), cols1234()},
                              "{||KODELLEDIT(agtor,.F.,.F.,.T.,AGLSTSOR(),{1,2,3,4})}"),
                       Value(), Value(), Value::array({var("agtor"), Value(2)})});
}
Value readOnly() { return Value(false); }

bool installation(const char* name) { return util::logicalIfExists(name, {}, false); }

}  // namespace

Value KODELLGEN(const Value& table, Value* russianField) {
  VAB_PROC("KODELLGEN");
  if (!TableDesc::isDescriptor(table)) return {};
  const std::string name = rt::upper(TableDesc(table).file());
  table::WorkArea* wa = current();
  const int fields = wa ? wa->fieldCount() : 0;
  auto fieldName = [&](int n) { return wa && n <= fields ? rt::upper(wa->fieldName(n)) : std::string(); };
  auto fieldType = [&](int n) { return wa && n <= fields ? wa->file().fields()[static_cast<size_t>(n - 1)].type : ' '; };
  auto fieldLen = [&](int n) { return wa && n <= fields ? wa->file().fields()[static_cast<size_t>(n - 1)].len : 0; };

  std::vector<Value> r;
  bool pad = false;
  // The language step of the tables that name things in several languages.
  auto languages = [&](const char* titleWord, const char* russian, const Value& desc) {
    for (int n = static_cast<int>(r.size()) + 1; n <= fields; ++n) {
      r.push_back(Value());
      if (TableDesc::isDescriptor(desc) && rt::functionExists("NYELVGEN")) {
        rt::Array& d = TableDesc(desc).array();
        if (d.size() >= 2 && d.at(2).isArray() && static_cast<int>(d.at(2).asArray()->size()) < n) {
          const Value title(std::string(titleWord) + callIfExists("NYELVGEN", {Value(fieldName(n))}).stringOr(""));
          d.at(2).asArray()->items.push_back(title);
          if (d.size() >= 3 && d.at(3).isArray() && d.at(3).asArray() != d.at(2).asArray())
            d.at(3).asArray()->items.push_back(title);
        }
      }
      if (russianField && fieldName(n).starts_with(russian)) *russianField = Value(n);
    }
  };
  auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (name == n) return true;
    return false;
  };
  auto begins = [&](const char* p) { return name.starts_with(p); };
  const Value free;

  if (name == "ORSZAG") {
    r = {uniqueCode(table), free};
    languages("Megnevezés ", "MEGNEVEZO", table);
  } else if (is({"MEEGYS", "CSMEEGYS"})) {
    const Value own = var(rt::lower(name));
    r = {uniqueCode(own), free};
    if (fields > 2) languages("Kód ", "NEVO", own);
  } else if (name == "MEGYE" || is({"VEVOCSOP", "TERMFEL", "FUNKCIO", "GYARTO", "KELLEK", "STATUS", "FOCSOP", "PROFIL",
                                    "EUORSZAG", "BOKOK", "KESZULTS", "GYARTM", "PKATKOD", "UGYL_TIP", "RSTATUSZ",
                                    "RSPECJEL", "SZKHELY", "UZLKOTO"})) {
    r = {uniqueCode(table), free};
  } else if (name == "DEVIZA") {
    r = {uniqueCode(table), free, free, free};
  } else if (name == "FIZMOD") {
    r = {uniqueCode(table), free, free, free};
    if (fields > 4) languages("Megnevezés ", "FINEVO", table);
  } else if (name == "MOZGAS") {
    r = {ascendingNumber(), free,
         check([] { return callIfExists("UCHAR", {Value(false), var("mozgas"), Value("+-˝")}).logicalOr(false); },
               "{||UCHAR(.F.,mozgas,'+-˝')}"),
         free};
    if (fields > 4) r.push_back(ledgerAccount());
  } else if (name == "SZALLMOD") {
    r = {ascendingNumber(), free};
    languages("Megnevezés ", "FINEVO", table);
  } else if (name == "OROSZSZV") {
    r = {ascendingNumber(), free, free};
    if (russianField) *russianField = Value(2);
  } else if (is({"SZERZKOD", "FELELOS", "FAJTA", "DOLGOZO"})) {
    r = {ascendingNumber(), free};
  } else if (name == "TPHELY") {
    r.assign(10, free);
    r[0] = number();
    pad = fields > 10;
    if (VANDBFILE("MMOZG") && rt::varExists("MMOZG") && wa && wa->fieldPos("MUNKASZAM") > 0) {
      const int at = wa->fieldPos("MUNKASZAM");
      if (static_cast<int>(r.size()) < at) r.resize(static_cast<size_t>(at));
      r[static_cast<size_t>(at - 1)] = codeOf("tema", {Value(true), Value(true), Value(true), Value(2)},
                                              "{||KODELLEDIT(tema,.T.,.T.,.T.,2)}");
    }
  } else if (name == "ARUCSOP") {
    r = {uniqueCode(table), free};
    if (fields > 2)
      r.push_back(!installation("LRAZUN") && fieldType(3) == 'C' && fieldLen(3) >= 9 ? ledgerAccount() : free);
    if (fields > 3) r.push_back(installation("LSULAVA") ? ledgerAccount() : free);
    if (installation("FOFADO")) {
      r.resize(2);
      pad = true;
    }
  } else if (name == "IRSZAM") {
    r = {free, free};
  } else if (name == "FADO") {
    r = {uniqueCode(table), free, ledgerAccount(), ledgerAccount(), upperIn("I ")};
  } else if (name == "SZEMELY") {
    r = {ascendingNumber(), free, upperCase()};
  } else if (name == "KPJC") {
    r = {number(), free};
    if (fields > 2) r.push_back(ledgerAccount());
  } else if (name == "KSH") {
    r = {number(), free, upperIn("IN")};
  } else if (name == "ARVON") {
    r = {ascendingNumber(), free, free};
  } else if (name == "SZFAJTA") {
    r = {uniqueCode(table), free, free};
  } else if (is({"TIPUS", "MANCIKK", "LISTAAR", "SZERZAR", "SZRVDIJ", "MTARS"})) {
    r.assign(static_cast<size_t>(fields), readOnly());
  } else if (name == "AGCSERE") {
    r = {article(), article()};
  } else if (name == "PENZTAR") {
    r = {ascendingNumber(), free, ledgerAccount(),
         check([] {
           return callIfExists("UCHAR", {Value(true)}).logicalOr(false) &&
                  callIfExists("V_DEVIZA", {Value(true), Value(), Value(true)}).logicalOr(false);
         }, "{||UCHAR(.T.) .AND. V_DEVIZA(.T.,NIL,.T.)}"),
         free};
    if (fields >= 7) {
      pad = true;
      const Value c = var("cTphKod"), n = var("nTphKod");
      const bool branch = (c.isString() && c.asString() > "1") || (n.isNumeric() && n.asNumber() > 1);
      if (branch) {
        r.resize(7);
        r[6] = readOnly();
      }
    }
  } else if (name == "UGYNOKOK") {
    r = {ascendingNumber(), free};
    if (fields > 2)
      r.push_back(installation("ZAFATLINE") ? numberCheck([](double v) { return v >= 0 && v <= 5; }, "{||GETVAR()>=0 .AND. GETVAR()<=5}")
                                            : free);
  } else if (name == "ACSOPGY") {
    r = {readOnly(), codeOf("GYARTM", {Value(true), Value(false)}, "{||KODELLEDIT(GYARTM,.T.,.F.)}")};
  } else if (name == "ARUNEM") {
    r = {uniqueCode(table), free, ledgerAccount()};
  } else if (name == "HELYSEGK") {
    r = {ascendingNumber(), free,
         check([] {
           std::vector<Value> a{var("megye"), Value(true), Value(false), Value(true)};
           return callIfExists("UCHAR", {Value(true)}).logicalOr(false) && KODELLEDIT(rt::Args{std::span<Value>(a)});
         }, "{||UCHAR(.T.) .AND. KODELLEDIT(megye,.T.,.F.,.T.)}")};
  } else if (name == "PARTKAT1") {
    r = {free};
  } else if (name == "APROTERM") {
    r = {ascendingNumber(), article(), free, free, free};
  } else if (begins("JUTTABL")) {
    r = {ascendingNumber(), free, free};
  } else if (begins("GKLIST")) {
    r = {uniqueCode(table), free};
  } else if (begins("GKVEZ")) {
    r = {ascendingNumber(), free, upperCase()};
  } else if (name == "GEPKOCSI") {
    r = {Value::array({uniqueCode(table), Value("@!")}), free, free, free, free, Value::array({valueIn("BDG"), Value("!")}), free};
  } else if (begins("DEVIZAM")) {
    r = {free, free, free};
  } else if (begins("I")) {
    r = {fieldType(1) == 'N' ? number() : free, free};
  } else if (begins("AJANDEK")) {
    const Value maybeArticle = codeOf("agtor", {Value(false), Value(true), Value(true), Value(AGLSTSOR()), cols1234()},
                                      "{||KODELLEDIT(agtor,.F.,.T.,.T.,AGLSTSOR(),{1,2,3,4})}");
    r = {article(), free, maybeArticle, maybeArticle};
  } else if (begins("MUNKASZ")) {
    r = {number(), free};
  } else if (begins("TAROLOT")) {
    r = {uniqueCode(table), free};
  } else if (begins("TAROLO")) {
    r = {number(),
         Value::array({codeOf("tarolot", {Value(false), Value(false), Value(true)}, "{||KODELLEDIT(tarolot,.F.,.F.,.T.)}"),
                       Value("!")}),
         free};
  } else if (begins("AGTABLA")) {
    r = {article(),
         Value::array({codeOf("agtorb", {Value(false), Value(false), Value(true)}, "{||KODELLEDIT(agtorb,.F.,.F.,.T.)}"), Value(),
                       Value(), Value::array({var("agtorb"), Value(2)})}),
         upperIn(" IN"), free};
  } else if (begins("SRKESZ")) {
    r = {ascendingNumber(), free};
  } else if (begins("SZHTORZS")) {
    r = {free};
  } else if (name == "AGTABLG") {
    r = {article(), article(), free};
  } else if (name == "PAGTOR") {
    r = {article(), free, free,
         codeOf("partner", {Value(false), Value(false), Value(), Value(2), cols1234(), Value(2)},
                "{||KODELLEDIT(partner,.F.,.F.,NIL,2,{1,2,3,4},2)}")};
  } else if (name == "TABLTERV") {
    r = {ascendingNumber(), free, free};
  } else if (name == "TABLVAG") {
    r = {codeOf("tablterv", {Value(true), Value(false), Value(true)}, "{||KODELLEDIT(tablterv,.T.,.F.,.T.)}"), article(),
         numberCheck([](double v) { return v > 0; }, "{||GETVAR()>0}"),
         numberCheck([](double v) { return v == 1 || v == -1; }, "{||GETVAR()==1 .OR. GETVAR()==-1}"),
         numberCheck([](double v) { return v >= 0 && v < 100; }, "{||GETVAR()>=0 .AND. GETVAR()<100}")};
  } else {
    return {};
  }
  if (pad)
    while (static_cast<int>(r.size()) < fields) r.push_back(free);
  return Value::array(std::move(r));
}

VAB_REGISTER(lookup_field_rules) {
  rt::registerFunction("KODELLGEN", [](rt::Args a) {
    Value russian = a[2];
    Value r = KODELLGEN(a[1], &russian);
    if (a.count() >= 2) a.ref(2) = russian;
    return r;
  }, 1, 2);
}

}  // namespace vab::lookup
