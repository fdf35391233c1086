#include "tools/helpers/switches.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {

// The whole text of a file found on the data path ("" when it is not there or unreadable).
bool readFound(const std::string& file, std::string& text) {
  const std::string found = FILEPATH(file);
  if (found.empty()) return false;
  std::string raw;
  if (!rt::readFile(rt::resolveTaskPath(found), raw)) return false;
  text = rt::cp852ToUtf8(raw);
  return true;
}

}  // namespace

bool ELSZARAS() {
  Value v;
  return rt::findVar("lElszAr", v) && v.logicalOr(false);
}

bool NERTILL() {
  Value v;
  if (!rt::findVar("nRogz", v) || !v.isNumeric()) return true;
  return v.asNumber() >= 8;
}

Value TELEPMEZO(int field) {
  return lookup::KODKIF(util::varValue("tphely"), util::varValue("TelepSzam"), Value(field), Value(false));
}

std::string ARVALTFILE() {
  const std::string word = rt::upper(rt::alltrim(util::varValue("SMArvMappa").stringOr("")));
  std::string dir = rt::upper(rt::taskDataDir());
  if (dir.size() >= 2 && dir[1] == ':') dir.erase(0, 2);
  std::replace(dir.begin(), dir.end(), '\\', '/');
  if (!word.empty() && dir.find(word) != std::string::npos) return "..\\ARVALT.TXT";
  return "ARVALT.TXT";
}

int PFIZMODPOS() {
  Value save;
  if (!DBSET(Value("partner"), save, Value(1))) return 0;
  const table::WorkArea* a = table::workAreas().currentArea();
  const int pos = a ? a->fieldPos("PFIZMOD") : 0;
  DBREST(save);
  return pos;
}

std::string FKEYSORT(const std::string& names) {
  std::string text = names;
  std::replace(text.begin(), text.end(), ',', '\n');
  std::vector<std::pair<double, std::string>> keys;
  for (const std::string& line : rt::memoLines(text, 79)) {
    const std::string name(rt::alltrim(line));
    if (name.empty()) continue;
    keys.emplace_back(rt::val(name.substr(std::min<size_t>(1, name.size()))).value, name);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out = ",";
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += ",";
    out += keys[i].second;
  }
  if (keys.size() > 1) out += ",";
  return out;
}

void PARTMEZOBV(const std::string& file, const Value& title) {
  std::string text;
  if (!readFound(file, text)) return;
  const double number = rt::val(rt::alltrim(text)).value;
  if (number < 1) return;
  const size_t n = static_cast<size_t>(number);
  const Value partner = util::varValue("partner");
  if (!TableDesc::isDescriptor(partner)) return;
  const std::vector<std::string> lines = rt::memoLines(text, 79);
  std::string caption = title.isString() ? title.asString() : std::string();
  if (lines.size() >= 2 && !rt::alltrim(lines[1]).empty()) caption = std::string(rt::alltrim(lines[1]));
  rt::Array& d = *partner.asArray();
  for (size_t element : {size_t{2}, size_t{3}}) {
    if (d.items.size() < element || !d.items[element - 1].isArray()) continue;
    auto& list = d.items[element - 1].asArray()->items;
    while (list.size() < n) list.emplace_back("");
    list[n - 1] = Value(caption);
  }
  Value columns = util::varValue("PartFoSp");
  if (!columns.isArray()) return;
  for (const Value& c : columns.asArray()->items)
    if (c.isNumeric() && c.asNumber() == static_cast<double>(n)) return;
  columns.asArray()->items.push_back(Value::number(static_cast<double>(n), 0));
}

void PODLLHIBA(const std::string& library) {
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A " + library + ".DLL állomány nem található,|a feldolgozás nem indítható !")});
}

VAB_REGISTER(tools_switches) {
  rt::registerFunction("ELSZARAS", [](Args) { return Value(ELSZARAS()); }, 0, 0, true);
  rt::registerFunction("NERTILL", [](Args) { return Value(NERTILL()); }, 0, 0, true);
  rt::registerFunction("BELEPO", [](Args) { return Value(); }, 0, 0, true);
  rt::registerFunction("TELEPMEZO", [](Args a) { return TELEPMEZO(static_cast<int>(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("ARVALTFILE", [](Args) { return Value(ARVALTFILE()); }, 0, 0, true);
  rt::registerFunction("PFIZMODPOS", [](Args) { return Value::number(PFIZMODPOS(), 0); }, 0, 0);
  rt::registerFunction("FKEYSORT", [](Args a) { return Value(FKEYSORT(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("PARTMEZOBV", [](Args a) {
    PARTMEZOBV(a[1].stringOr(""), a[2]);
    return Value();
  }, 1, 2);
  rt::registerFunction("PODLLHIBA", [](Args a) {
    PODLLHIBA(a[1].stringOr(""));
    return Value();
  }, 1, 1);
}

}  // namespace vab::tools
