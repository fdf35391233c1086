#include "app/start/line_tables.h"

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab {
namespace {

using rt::Value;

struct F {
  const char* name;
  const char* type;
  int len, dec;
};

template <size_t N>
Value fields(const F (&list)[N]) {
  std::vector<Value> out;
  for (const F& f : list) out.push_back(Value::array({Value(f.name), Value(f.type), Value(f.len), Value(f.dec)}));
  return Value::array(std::move(out));
}

bool creditNote() {
  Value v;
  return rt::findVar("lJovair", v) && v.logicalOr(false);
}

}  // namespace

Value SZTSTRU() {
  static const F list[] = {{"SZAMLSZM", "C", 10, 0}, {"TETSZ", "N", 2, 0},    {"CIKKSZAM", "C", 14, 0}, {"ELMENNY", "N", 9, 2},
                           {"ELEGYSAR", "N", 10, 2}, {"ARENGEDM", "N", 4, 1}, {"CFAJTA", "C", 1, 0},    {"ELSZAMAR", "N", 10, 2},
                           {"RENDSZM", "N", 10, 0},  {"RENDTETSZ", "N", 2, 0}, {"TMEGJ", "M", 10, 0},   {"STRAKTAR", "N", 3, 0},
                           {"SZTAFA", "C", 2, 0},    {"SZTERMSZAM", "M", 10, 0}};
  return fields(list);
}

Value BSZTSTRU() {
  static const F list[] = {{"BSZLSZM", "N", 10, 0},  {"BTETSZ", "N", 2, 0},    {"BCIKKSZAM", "C", 14, 0},
                           {"BEMENNY", "N", 10, 2},  {"BEEGYSAR", "N", 10, 2}, {"BEELSZAR", "N", 10, 2},
                           {"BRTHIVATK", "M", 10, 0}, {"BTRAKTAR", "N", 3, 0}, {"BTGYSZAM", "C", 20, 0}};
  return fields(list);
}

Value FORGSTRU() {
  static const F list[] = {{"FSZAM", "N", 6, 0},      {"FMOZGAS", "N", 2, 0},    {"FKIRAKTAR", "N", 3, 0}, {"FBERAKTAR", "N", 3, 0},
                           {"FDATUM", "D", 8, 0},     {"FCIKK", "C", 14, 0},     {"FMENNY", "N", 10, 2},   {"FAR", "N", 12, 2},
                           {"FBIZSZAM", "C", 10, 0},  {"FBERAKTART", "N", 2, 0}, {"FBEPART", "N", 4, 0},   {"FROGZDAT", "D", 8, 0},
                           {"FROGZKOD", "N", 3, 0},   {"FTERMSZAM", "M", 10, 0}};
  return fields(list);
}

bool MEELL(const Value& quantity) { return creditNote() || quantity.numberOr(0) > 0; }
bool ARELL(const Value& price) { return creditNote() || price.numberOr(0) >= 0; }

void OSZTKODKER() {
  VAB_PROC("OSZTKODKER");  // the picker chooses its key line by its caller
  table::WorkAreas& areas = table::workAreas();
  const int back = areas.current();
  table::WorkArea* w = areas.currentArea();
  if (!w || w->alias() != "PARTNER" || w->orderKey().rfind("PKSH", 0) != 0) return;
  const Value kshkod = rt::publics::get("kshkod");
  if (!kshkod.isArray() || !DBSELECT(kshkod, Value(false), Value(1))) {
    areas.select(back);
    return;
  }
  if (areas.current() != back) {
    const std::string title = TableDesc(kshkod).title();
    if (table::WorkArea* k = areas.currentArea()) k->goTop();
    const Value got = util::callIfExists(
        "KODKERES", {Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)}),
                     Value(title), Value::array({Value(1), Value(2), Value(3), Value(true)}), Value(""), Value(title), Value(1),
                     Value(2), rt::publics::get("bLevelSzin")});
    if (got.isArray() && !got.asArray()->items.empty()) {
      // The chosen code goes to the keyboard, as typed input of the partner list's search.
      const std::string code = got.asArray()->at(1).stringOr("");
      for (size_t pos = 0; pos < code.size();) gui::postKey(rt::currentTask(), static_cast<int>(rt::utf8Decode(code, pos)));
    }
  }
  areas.select(back);
}

void KPVEVOCONV() {
  const Value szlafej = rt::publics::get("szlafej");
  if (!szlafej.isArray() || !DBSELECT(szlafej, Value(true), Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return;
  const auto st = w->structure();
  if (st.size() < 24 || st[23].len >= 60) return;
  std::vector<Value> out;
  for (size_t i = 0; i < st.size(); ++i) {
    const int len = i == 16 || i == 23 ? 60 : st[i].len;
    out.push_back(Value::array({Value(st[i].name), Value(std::string(1, st[i].type)), Value(len), Value(st[i].dec)}));
  }
  util::callIfExists("DBCONV", {szlafej, Value::array(std::move(out))});
}

VAB_REGISTER(app_start_line_tables) {
  using rt::Args;
  rt::registerFunction("SZTSTRU", [](Args) { return SZTSTRU(); }, 0, 0, true);
  rt::registerFunction("BSZTSTRU", [](Args) { return BSZTSTRU(); }, 0, 0, true);
  rt::registerFunction("FORGSTRU", [](Args) { return FORGSTRU(); }, 0, 0, true);
  rt::registerFunction("MEELL", [](Args a) { return Value(MEELL(a[1])); }, 0, 1, true);
  rt::registerFunction("ARELL", [](Args a) { return Value(ARELL(a[1])); }, 0, 1, true);
  rt::registerFunction("OSZTKODKER", [](Args) { OSZTKODKER(); return Value(); }, 0, 0);
  rt::registerFunction("LLUMODIZOTI", [](Args) { return Value(false); }, 0, 0, true);
  rt::registerFunction("KPVEVOCONV", [](Args) { KPVEVOCONV(); return Value(); }, 0, 0);
}

}  // namespace vab
