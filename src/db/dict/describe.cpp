// Descriptors built on the table catalogue, titles in the installation's language, and the
// column sets with the ways the run extends them.
#include <algorithm>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/dictionary.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

int dictLanguage() {
  const Value v = pub::get("R_Nyelv");
  const int n = v.isNumeric() ? static_cast<int>(v.asInt()) : 1;
  return n == 2 || n == 3 ? n : 1;
}

std::string tr(const Tri& t) {
  const int n = dictLanguage();
  // A text given in one language only stands in every language.
  const char* s = n == 2 ? t.de : n == 3 ? t.en : t.hu;
  if (!s) s = t.hu;
  return s ? s : "";
}

namespace {

const CatalogueTable& catalogueTable(std::string_view file) {
  const CatalogueTable* t = Catalogue::builtin().table(file);
  // The dictionary describes only what the catalogue holds: a miss is a fault of the program.
  if (!t) rt::throwError(rt::makeError(rt::EG_ARG, "describe", "no table " + std::string(file) + " in the catalogue"));
  return *t;
}

IndexSpec specOf(const CatalogueIndex& ix) {
  IndexSpec s;
  s.name = ix.name;
  s.key = ix.key;
  s.unique = ix.unique;
  if (!ix.forCondition.empty()) s.condition = Value(ix.forCondition);
  return s;
}

rt::Array& element(const Value& desc, int n) {
  return *desc.asArray()->at(n).asArray();
}

}  // namespace

Value describe(std::string_view file, const Tri& title, const std::vector<FieldTitle>& fields, bool ownHeadings) {
  const CatalogueTable& t = catalogueTable(file);
  Value titles = Value::array();
  Value headings = ownHeadings ? Value::array() : titles;
  for (const FieldTitle& f : fields) {
    titles.asArray()->items.emplace_back(tr(f.title));
    if (ownHeadings) headings.asArray()->items.emplace_back(f.heading.hu ? tr(f.heading) : tr(f.title));
  }
  std::vector<IndexSpec> indexes;
  for (const CatalogueIndex& ix : t.indexes)
    if (ix.when.empty()) indexes.push_back(specOf(ix));
  Value desc = makeDescriptor(TableHead{t.file, tr(title), false, {}}, titles, headings, indexes);
  pub::set(t.alias, desc);
  return desc;
}

rt::Array& titlesOf(const Value& desc) { return element(taskView(desc), 2); }

rt::Array* headingsOf(const Value& desc) {
  const Value& h = taskView(desc).asArray()->at(3);
  return h.isArray() ? h.asArray().get() : nullptr;
}

void headingsAreTitles(const Value& desc) { desc.asArray()->at(3) = desc.asArray()->at(2); }

void setIndexTitle(const Value& desc, int n, const Value& title) { element(desc, n + 3).at(3) = title; }

void titleIndexByField(const Value& desc, int n, int field, std::string_view suffix) {
  const rt::Array& titles = titlesOf(desc);
  std::string s = field >= 1 && static_cast<size_t>(field) <= titles.size() ? titles.at(field).stringOr("") : "";
  s += suffix;
  setIndexTitle(desc, n, Value(s));
}

int addCatalogueIndex(const Value& desc, std::string_view name, int field, std::string_view when) {
  const CatalogueTable& t = catalogueTable(TableDesc(desc).file());
  const std::string u = rt::upper(name);
  auto it = std::find_if(t.indexes.begin(), t.indexes.end(), [&](const CatalogueIndex& ix) {
    return ix.name == u && (when.empty() || ix.when == when);
  });
  if (it == t.indexes.end())
    rt::throwError(rt::makeError(rt::EG_ARG, "describe", "no index " + u + " of " + t.file + " in the catalogue"));
  desc.asArray()->items.push_back(makeIndexSpec(specOf(*it)));
  const int n = static_cast<int>(desc.asArray()->size()) - 3;
  if (field > 0) titleIndexByField(desc, n, field);
  return n;
}

// ---- column sets ---------------------------------------------------------------------------

namespace fld {

Value field(int n) { return Value(n); }

Value computed(const std::string& heading, std::string_view expr, std::string_view type, std::string_view picture) {
  std::vector<Value> v{Value(heading), Value(rt::macroBlock("{||" + std::string(expr) + "}"))};
  if (!type.empty()) {
    v.emplace_back(std::string(type));
    if (!picture.empty()) v.emplace_back(std::string(picture));
  }
  return Value::array(std::move(v));
}

Value lookup(const Value& table, const Value& key, const Value& field) { return Value::array({table, key, field}); }

Value lookup(const Value& table, const Value& key, const Value& field, const Value& format) {
  return Value::array({table, key, field, format});
}

}  // namespace fld

Value fieldSet(std::initializer_list<int> fields) {
  Value s = Value::array();
  for (int n : fields) s.asArray()->items.emplace_back(n);
  return s;
}

Value elementsOf(const Value& set, std::initializer_list<int> positions) {
  Value s = Value::array();
  for (int p : positions) s.asArray()->items.push_back(set.asArray()->at(p));
  return s;
}

bool FTOMBKIEG(const Value& desc, int pos, const std::string& title, const std::string& heading) {
  if (pos < 1) return false;
  rt::Array& titles = titlesOf(desc);
  while (titles.size() < static_cast<size_t>(pos)) titles.items.emplace_back("");
  rt::Array* heads = headingsOf(desc);
  if (heads)
    while (heads->size() < static_cast<size_t>(pos)) heads->items.emplace_back("");
  titles.at(pos) = Value(title);
  if (heads) heads->at(pos) = Value(heading.empty() ? title : heading);
  return true;
}

bool addFieldColumn(const Value& desc, const Value& set, int pos, const std::string& title, const std::string& heading) {
  if (!FTOMBKIEG(desc, pos, title, heading)) return false;
  auto& items = set.asArray()->items;
  const bool held = std::any_of(items.begin(), items.end(),
                                [&](const Value& v) { return v.isNumeric() && v.asInt() == pos; });
  if (!held) items.emplace_back(pos);
  return true;
}

int appendFieldColumn(const Value& desc, const Value& set, const std::string& title, const std::string& heading) {
  rt::Array& titles = titlesOf(desc);
  rt::Array* heads = headingsOf(desc);
  titles.items.emplace_back(title);
  if (heads && heads != &titles) heads->items.emplace_back(heading.empty() ? title : heading);
  const int pos = static_cast<int>(titles.size());
  set.asArray()->items.emplace_back(pos);
  return pos;
}

// ---- helpers of the sections -----------------------------------------------------------------

std::optional<double> markerNumber(std::string_view file) {
  const std::string found = FILEPATH(file);
  if (found.empty()) return std::nullopt;
  std::string text;
  if (!rt::readFile(realPath(found), text)) text.clear();
  return rt::val(text.substr(0, text.find('\n'))).value;
}

bool PFLSKIEG(int pos, const std::string& title, const std::string& heading) {
  const Value partner = pub::get("partner"), set = pub::get("PartFoSp");
  if (!TableDesc::isDescriptor(partner) || !set.isArray()) return false;
  return addFieldColumn(partner, set, pos, title, heading);
}

bool openForLook(const Value& desc) { return DBSELECT(desc, Value(false), Value(1)); }

table::WorkArea* openArea(std::string_view alias) {
  auto& areas = table::workAreas();
  return areas.area(areas.areaOf(alias));
}

int fieldPosHere(std::string_view name) {
  table::WorkArea* a = table::workAreas().currentArea();
  return a ? a->fieldPos(name) : 0;
}

void closeCurrentArea() {
  table::WorkAreas& w = table::workAreas();
  if (w.currentArea()) w.close(w.current());
}

bool switchOn(const char* name, bool dflt) {
  if (!rt::functionExists(name)) return dflt;
  return rt::callFunction(name).logicalOr(dflt);
}

std::string firmName() {
  if (!rt::functionExists("FELHNEV")) return {};
  return rt::upper(rt::callFunction("FELHNEV").stringOr(""));
}

bool articleListsByCode() {
  return rt::functionExists("AGLSTSOR") ? rt::callFunction("AGLSTSOR").numberOr(2) == 1 : VANFILE("ACIKKSOR.TXT");
}

bool beginsWith(std::string_view text, std::string_view code) { return text.substr(0, code.size()) == code; }

VAB_REGISTER(dict_colsets) {
  rt::registerFunction(
      "FTOMBKIEG",
      [](rt::Args a) {
        const Value d = a[1];
        if (!TableDesc::isDescriptor(d) || !a[2].isNumeric()) rt::argError("FTOMBKIEG", {a[1], a[2]});
        return Value(FTOMBKIEG(d, static_cast<int>(a[2].asInt()), a[3].stringOr(""), a[4].stringOr("")));
      },
      2, 4);
  rt::registerFunction(
      "PFLSKIEG",
      [](rt::Args a) {
        if (!a[1].isNumeric()) rt::argError("PFLSKIEG", {a[1]});
        return Value(PFLSKIEG(static_cast<int>(a[1].asInt()), a[2].stringOr(""), a[3].stringOr("")));
      },
      1, 3);
}

}  // namespace vab::db
