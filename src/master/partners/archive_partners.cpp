#include "master/partners/archive_partners.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF6 = -5;

bool isDesc(const Value& v) { return TableDesc::isDescriptor(v); }
table::WorkArea* current() { return table::workAreas().currentArea(); }

Value blockOf(std::function<Value()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }));
}

// The code-explanation spec (element 5) of the form's entry of field `n`; false when none, so the
// text beside the entry stays as it is.
Value explanationOf(const Value& fields, int n) {
  if (!fields.isArray()) return Value(false);
  for (const Value& f : fields.asArray()->items)
    if (f.isArray() && !f.asArray()->items.empty() && f.asArray()->at(1).numberOr(0) == n)
      return f.asArray()->size() >= 5 && f.asArray()->at(5).isArray() ? f.asArray()->at(5) : Value(false);
  return Value(false);
}

// The archive contact persons of `code`, each as its field values.
std::vector<Value> archivePersons(const Value& rszemely, const Value& code) {
  std::vector<Value> out;
  Value save;
  if (!DBSET(rszemely, save, Value(1))) {
    if (save.isArray()) DBREST(save);
    return out;
  }
  table::WorkArea& w = *current();
  if (w.seek(code, false)) {
    for (; !w.eof() && rt::valuesEqual(w.fieldGet(1), code, true); w.skip()) {
      if (w.deleted()) continue;
      std::vector<Value> person;
      for (int i = 1; i <= w.fieldCount(); ++i) person.push_back(w.fieldGet(i));
      out.push_back(Value::array(std::move(person)));
    }
  }
  DBREST(save);
  return out;
}

}  // namespace

void writeArchivePersons(const Value& persons, const Value& code) {
  const Value pszemely = util::varValue("pszemely");
  if (!persons.isArray() || persons.asArray()->items.empty() || !isDesc(pszemely)) return;
  Value save, area;
  if (!DBSET(pszemely, save, Value(1), &area)) {
    if (save.isArray()) DBREST(save);
    return;
  }
  table::WorkArea& w = *current();
  for (const Value& p : persons.asArray()->items) {
    if (!p.isArray() || !DB_IO(area, DBIO_APPEND)) continue;
    w.fieldPut(1, code);
    const int n = std::min<int>(w.fieldCount(), static_cast<int>(p.asArray()->size()));
    for (int i = 2; i <= n; ++i) w.fieldPut(i, p.asArray()->at(i));
    DB_IO(area, DBIO_UNLOCK);
  }
  DB_IO(area, DBIO_COMMIT);
  DBREST(save);
}

void PARTROGZR(const Value& tableEntries, const Value& fields) {
  const Value rpartner = util::varValue("rpartner"), partner = rt::publics::get("partner");
  if (!isDesc(rpartner) || !isDesc(partner)) return;
  const Value active = callIfExists("XGETACTIVE");
  auto& areas = table::workAreas();
  table::WorkArea* live = areas.area(areas.areaOf(TableDesc(partner).alias()));
  if (!live) return;
  const std::vector<table::FieldDef> structure = live->structure();
  const Value aGet = util::varValue("aGet");
  const Value codeBefore = aGet.isArray() && !aGet.asArray()->items.empty() ? aGet.asArray()->at(1) : Value();
  const int entries = static_cast<int>(tableEntries.numberOr(0));

  Value save;
  if (!DBSET(rpartner, save, Value(1))) {
    if (save.isArray()) DBREST(save);
    return;
  }
  const bool picked = callIfExists("VEVOEDIT", {rpartner, Value(2), Value(false)}).logicalOr(false);
  table::WorkArea* arch = current();
  Value archiveCode;
  const bool taken = picked && !active.isNil() && arch && !arch->eof();
  if (taken) {
    archiveCode = arch->fieldGet(1);
    const int n = std::min<int>(static_cast<int>(structure.size()), arch->fieldCount());
    std::vector<Value> values;
    for (int i = 1; i <= n; ++i) values.push_back(arch->fieldGet(i));
    if (util::logicalIfExists("FEZOFUZ", {}, false) && arch->fieldCount() >= 35) {
      const std::string f35(rt::rtrim(arch->fieldGet(35).stringOr("")));
      const std::string last4 = f35.size() > 4 ? f35.substr(f35.size() - 4) : f35;
      callIfExists("GETSET", {Value(1), Value::number(rt::val(last4).value)});
    }
    for (int i = 2; i <= n; ++i) {
      const Value& v = values[static_cast<size_t>(i - 1)];
      if (rt::upper(structure[static_cast<size_t>(i - 1)].name) == "PCIM") {
        std::string text = v.stringOr("");
        std::replace(text.begin(), text.end(), '|', '\n');
        const std::vector<std::string> lines = rt::memoLines(text, 79);
        for (size_t k = 0; k < 5 && k < lines.size(); ++k)
          if (!rt::alltrim(lines[k]).empty()) callIfExists("GETSET", {Value(entries + static_cast<int>(k) + 1), Value(lines[k])});
        continue;
      }
      if (rt::isEmpty(v)) continue;
      callIfExists("GETSET", {Value(i), v, explanationOf(fields, i)});
      if (structure[static_cast<size_t>(i - 1)].type == 'M') callIfExists("MGJSET", {Value(i), v});
    }
  }
  DBREST(save);

  const Value rszemely = util::varValue("rszemely");
  if (!taken || !isDesc(rszemely) || !VANDBFILE(TableDesc(rszemely).file())) return;
  std::vector<Value> persons = archivePersons(rszemely, archiveCode);
  if (persons.empty()) return;
  const std::string question = std::string(rt::ltrim(rt::str(static_cast<double>(persons.size())))) + " kapcsolattartó átvétele indítható ?";
  const std::string answer = callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr("");
  if (rt::upper(answer) != "I") return;
  // The persons go under the partner's code once the form has saved it (a new partner gets its
  // code only then); outside the form, under the code it held.
  if (rt::varExists(kArchivePersons)) rt::assignVar(kArchivePersons, Value::array(std::move(persons)));
  else writeArchivePersons(Value::array(std::move(persons)), codeBefore);
}

void RPARTLIST() {
  const Value rpartner = util::varValue("rpartner");
  if (!isDesc(rpartner)) {
    // The archive is the installation's choice: this one keeps none.
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az archív partnertörzs|ebben a telepítésben nincs.")});
    return;
  }
  auto& areas = table::workAreas();
  const int back = areas.current();
  Value area;
  if (!DBSELECT(rpartner, Value(false), Value(2), Value(), &area)) {
    areas.select(back);
    return;
  }
  table::WorkArea& w = *areas.area(static_cast<int>(area.numberOr(0)));
  w.goTop();
  std::vector<Value> cols;
  for (int i = 1; i <= w.fieldCount(); ++i) cols.emplace_back(i);
  const Value keys = callIfExists("SAVSETK");
  std::string help = WMG("K") + "," + callIfExists("LMG", {Value(3)}).stringOr("");
  const Value rszemely = util::varValue("rszemely");
  if (isDesc(rszemely) && VANDBFILE(TableDesc(rszemely).file())) {
    callIfExists("SETKEY_R", {Value(kF6), blockOf([] { return callIfExists("SZEMLST", {current() ? current()->fieldGet(1) : Value()}); })});
    help += ",F6:Személyek listája";
  }
  const Value enter = blockOf([] { return callIfExists("PARTKARB", {current() ? current()->fieldGet(1) : Value(), Value(4)}); });
  const size_t n = cols.size();
  callIfExists("KODBROWSE", {rpartner, Value::array({Value(0), Value(0), Value(24), Value(79), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({Value(TableDesc(rpartner).title()), Value(help)}), Value::array(std::move(cols)), Value(), Value(),
                             Value(), Value(), Value(false), Value(), Value(), enter, Value(),
                             Value::array(std::vector<Value>(n, Value(false)))});
  callIfExists("RESTSETK", {keys});
  areas.select(back);
}

VAB_REGISTER(partners_archive) {
  rt::registerFunction("PARTROGZR", [](Args a) { return PARTROGZR(a[1], a[2]), Value(); }, 0, 2);
  rt::registerEntryPoint("RPARTLIST", [](Args) { return RPARTLIST(), Value(); }, 0, 0);
}

}  // namespace vab::partners
