#include "stock/lots/disposition_tables.h"

#include <filesystem>
#include <map>
#include <utility>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/per_task.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::stock::lots {

using rt::Value;

namespace {

struct Files {
  std::string table;
  std::vector<std::string> indexes;
};

void removeFiles(const Files& f) {
  std::error_code ec;
  std::filesystem::remove(f.table, ec);
  for (const auto& i : f.indexes) std::filesystem::remove(i, ec);
}

// What a task made: the files go when they are dropped, and at the latest when the task ends.
struct Held {
  std::map<std::string, Files> tables;       // by upper-case alias
  std::map<std::string, std::string> copies;  // copy key -> alias
  Held() = default;
  Held(Held&& o) noexcept : tables(std::move(o.tables)), copies(std::move(o.copies)) { o.tables.clear(); }
  Held& operator=(Held&& o) noexcept {
    if (this != &o) {
      release();
      tables = std::move(o.tables);
      copies = std::move(o.copies);
      o.tables.clear();
      o.copies.clear();
    }
    return *this;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { release(); }
  void release() {
    for (const auto& [alias, f] : tables) removeFiles(f);
    tables.clear();
    copies.clear();
  }
};

rt::PerTask<Held>& held() {
  static rt::PerTask<Held> h;
  return h;
}

std::string stemOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// A new name in the work directory, its empty file kept as the reservation: the table or index
// made there replaces it, so another task or workstation never draws the same name meanwhile.
std::string freshPath(std::string_view prefix, std::string_view ext) { return rt::createWorkFile(prefix, ext); }

std::string indexPathBeside(const std::string& tablePath) {
  return (std::filesystem::path(tablePath).parent_path() / (stemOf(tablePath) + ".NTX")).string();
}

int openExclusive(const std::string& path, const std::string& alias) {
  auto& areas = table::workAreas();
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = alias;
  spec.shared = false;
  return areas.use(spec, 0);
}

Value cloneArray(const Value& v) {
  if (!v.isArray()) return v;
  std::vector<Value> items;
  for (const Value& e : v.asArray()->items) items.push_back(e);
  return Value::array(std::move(items));
}

// The copy's descriptor: the head of `source` with the copy's name, its titles and headings, and
// a clone of its first index spec with the copy's own index file and `key`.
Value copyDescriptor(const Value& source, const std::string& alias, const std::string& key) {
  std::vector<Value> d;
  const auto& items = source.asArray()->items;
  Value head = cloneArray(items.size() >= 1 ? items[0] : Value::array({}));
  if (head.isArray()) {
    auto& h = head.asArray()->items;
    if (h.empty()) h.push_back(Value());
    h[0] = Value(alias);
    if (h.size() >= 5) h.resize(4);  // not verified: the copy's index is made here
  }
  d.push_back(head);
  d.push_back(items.size() >= 2 ? items[1] : Value());
  d.push_back(items.size() >= 3 ? items[2] : Value());
  Value index = items.size() >= 4 ? cloneArray(items[3]) : Value::array({Value(), Value()});
  auto& ix = index.asArray()->items;
  if (ix.size() < 2) ix.resize(2);
  ix[0] = Value(alias);
  ix[1] = Value(key);
  if (ix.size() >= 6) ix[5] = Value();  // no condition of the shared order
  d.push_back(index);
  return Value::array(std::move(d));
}

WorkTable openCopy(const std::string& copyKey, const std::string& prefix, const Value& source,
                   const std::vector<table::FieldDef>& structure, const std::string& key) {
  WorkTable t;
  if (!TableDesc::isDescriptor(source)) return t;
  Held& h = held().mine();
  auto& areas = table::workAreas();
  auto known = h.copies.find(copyKey);
  // A copy whose file has gone meanwhile is made again, empty.
  if (known != h.copies.end() && !areas.areaOf(known->second) && !std::filesystem::exists(h.tables[known->second].table)) {
    h.tables.erase(known->second);
    h.copies.erase(known);
    known = h.copies.end();
  }
  if (known != h.copies.end()) {
    const std::string alias = known->second;
    const Files& f = h.tables[alias];
    t.alias = alias;
    t.path = f.table;
    t.descriptor = copyDescriptor(source, alias, key);
    t.area = areas.areaOf(alias);
    if (t.area == 0 && std::filesystem::exists(f.table)) {
      t.area = openExclusive(f.table, alias);
      if (t.area) {
        table::WorkArea* w = areas.area(t.area);
        if (!f.indexes.empty() && std::filesystem::exists(f.indexes[0])) w->addIndexFile(f.indexes[0]);
        else {
          table::WorkArea::IndexCreate ic;
          ic.bagPath = indexPathBeside(f.table);
          ic.keyText = key;
          w->createIndex(ic);
          h.tables[alias].indexes = {ic.bagPath};
        }
        w->setOrder(1);
      }
    }
    if (t.area) areas.select(t.area);
    return t;
  }
  const std::string path = freshPath(prefix, ".DBF");
  t.path = path;
  t.alias = rt::upper(stemOf(path));
  h.tables[t.alias] = Files{path, {}};
  h.copies[copyKey] = t.alias;
  table::createTable(path, structure);
  t.area = openExclusive(path, t.alias);
  if (!t.area) return t;
  table::WorkArea::IndexCreate ic;
  ic.bagPath = indexPathBeside(path);
  ic.keyText = key;
  h.tables[t.alias].indexes.push_back(ic.bagPath);
  areas.area(t.area)->createIndex(ic);
  areas.area(t.area)->setOrder(1);
  t.descriptor = copyDescriptor(source, t.alias, key);
  areas.select(t.area);
  return t;
}

std::string lastChar(const std::string& name) {
  const std::string_view trimmed = rt::rtrim(name);
  return trimmed.empty() ? std::string() : rt::upper(std::string(rt::right(trimmed, 1)));
}

}  // namespace

std::string timedPrefix(std::string_view letters) {
  std::string t = rt::clock::timeString();
  std::erase(t, ':');
  return std::string(letters) + t;
}

table::FieldDef fieldOf(const std::vector<table::FieldDef>& structure, std::string_view name) {
  for (const auto& f : structure)
    if (rt::upper(f.name) == rt::upper(name)) return f;
  return table::FieldDef{std::string(name), 'C', 0, 0};
}

WorkTable createWorkTable(std::string_view prefix, const std::vector<table::FieldDef>& fields, const std::string& title,
                          const Value& fieldTitles, const Value& headings, const std::vector<IndexDef>& indexes) {
  WorkTable t;
  Held& h = held().mine();
  t.path = freshPath(prefix, ".DBF");
  t.alias = rt::upper(stemOf(t.path));
  h.tables[t.alias] = Files{t.path, {}};
  table::createTable(t.path, fields);
  t.area = openExclusive(t.path, t.alias);
  std::vector<IndexSpec> specs;
  if (t.area) {
    table::WorkArea* w = table::workAreas().area(t.area);
    for (const auto& ix : indexes) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = ix.prefix.empty() ? indexPathBeside(t.path) : freshPath(ix.prefix, ".NTX");
      ic.keyText = ix.key;
      h.tables[t.alias].indexes.push_back(ic.bagPath);
      w->createIndex(ic);
      specs.push_back(IndexSpec{stemOf(ic.bagPath), ix.key, ix.title.empty() ? Value() : Value(ix.title)});
    }
    if (!indexes.empty()) w->setOrder(1);
    table::workAreas().select(t.area);
  }
  t.descriptor = makeDescriptor(TableHead{t.alias, title, false, {}}, fieldTitles, headings, specs);
  return t;
}

bool dropWorkTable(std::string_view alias) {
  Held& h = held().mine();
  const std::string key = rt::upper(alias);
  const auto it = h.tables.find(key);
  if (it == h.tables.end()) return false;
  auto& areas = table::workAreas();
  const int current = areas.current();
  if (const int area = areas.areaOf(key)) areas.close(area);
  const Files f = it->second;
  h.tables.erase(it);
  for (auto c = h.copies.begin(); c != h.copies.end();) c = c->second == key ? h.copies.erase(c) : std::next(c);
  removeFiles(f);
  areas.select(current);
  return true;
}

bool dropWorkArea(int area) {
  table::WorkArea* w = table::workAreas().area(area);
  return w && dropWorkTable(w->alias());
}

bool isWorkTable(std::string_view alias) { return held().mine().tables.contains(rt::upper(alias)); }

std::vector<std::string> workTableFiles(std::string_view alias) {
  Held& h = held().mine();
  const auto it = h.tables.find(rt::upper(alias));
  if (it == h.tables.end()) return {};
  std::vector<std::string> out{it->second.table};
  out.insert(out.end(), it->second.indexes.begin(), it->second.indexes.end());
  return out;
}

WorkTable openLotCopy(const std::string& workFileName, const Value& lotDescriptor,
                      const std::vector<table::FieldDef>& lotStructure) {
  return openCopy("BESZALL|" + workFileName, "BESZALL" + lastChar(workFileName), lotDescriptor, lotStructure,
                  "BSZCIKK+Str(BSZBSZTET,3)");
}

WorkTable openLinkCopy(const std::string& lineAlias, const Value& linkDescriptor,
                       const std::vector<table::FieldDef>& linkStructure) {
  return openCopy("KGYKSZL|" + rt::upper(lineAlias), "KGYKSZL" + lastChar(lineAlias), linkDescriptor, linkStructure,
                  "KKSZTET");
}

std::string lotCopyAlias(const std::string& workFileName) {
  Held& h = held().mine();
  const auto it = h.copies.find("BESZALL|" + workFileName);
  return it == h.copies.end() ? std::string() : it->second;
}

std::string linkCopyAlias(const std::string& lineAlias) {
  Held& h = held().mine();
  const auto it = h.copies.find("KGYKSZL|" + rt::upper(lineAlias));
  return it == h.copies.end() ? std::string() : it->second;
}

WorkTable createEntryTable(const std::vector<table::FieldDef>& copyStructure, const std::string& title) {
  const auto width = [&](const char* name) { return fieldOf(copyStructure, name); };
  const table::FieldDef dispo = width("BSZDISPO"), qty = width("BSZMENNY"), design = width("BSZDESIGN"),
                        price = width("BSZTELADAR");
  const std::vector<table::FieldDef> fields{
      {"DPSORSZ", 'N', 3, 0},
      {"DPMENNY", 'N', 5, 0},
      {"DPDISPO", 'C', dispo.len > 0 ? dispo.len : 15, 0},
      {"DPHOSSZ", 'N', qty.len > 0 ? qty.len : 12, qty.len > 0 ? qty.dec : 3},
      {"DPDESIGN", 'C', design.len > 0 ? design.len : 10, 0},
      {"DPAR", 'N', price.len > 0 ? price.len : 12, price.len > 0 ? price.dec : 2}};
  const Value headings = Value::array({Value("Sorsz."), Value("Mennyiség;(darab)"), Value("Diszpozíció"),
                                       Value("Mennyiség;(menny.egys.)"), Value("Dessen"), Value("Speciális;eladási ár")});
  return createWorkTable(timedPrefix("WD"), fields, title, Value(), headings);
}

WorkTable createChoiceTable(const std::vector<table::FieldDef>& lotStructure, const std::string& title) {
  const auto width = [&](const char* name) { return fieldOf(lotStructure, name); };
  const table::FieldDef dispo = width("BSZDISPO"), qty = width("BSZMENNY"), design = width("BSZDESIGN"),
                        price = width("BSZTELADAR");
  table::FieldDef lot = width("BSZSORSZ");
  if (lot.len == 0) lot = {"BSZSORSZ", 'N', 10, 0};
  const int qLen = qty.len > 0 ? qty.len : 12, qDec = qty.len > 0 ? qty.dec : 3;
  const std::vector<table::FieldDef> fields{{"DPDISPO", 'C', dispo.len > 0 ? dispo.len : 15, 0},
                                            {"DPMENNY", 'N', qLen, qDec},
                                            {"DPHOSSZ", 'N', qLen, qDec},
                                            {"DPDESIGN", 'C', design.len > 0 ? design.len : 10, 0},
                                            {"DPAR", 'N', price.len > 0 ? price.len : 12, price.len > 0 ? price.dec : 2},
                                            {"DPBSORSZ", lot.type, lot.len, lot.dec}};
  const Value headings = Value::array({Value("Diszpozíció"), Value("Választott;mennyiség"), Value("Készlet;mennyiség"),
                                       Value("Dessen"), Value("Speciális ár")});
  return createWorkTable(timedPrefix("WD"), fields, title, Value(), headings,
                         {{"HUpper(DPDISPO)", "Diszpo száma", ""}, {"HUpper(DPDESIGN)", "Dessen száma", timedPrefix("WE")}});
}

DescriptorSwap::DescriptorSwap(std::string_view name, const Value& descriptor) { scope_.declare(name, descriptor); }

namespace disposition_tables_detail {
size_t heldCount() { return held().mine().tables.size(); }
void forget() {
  auto& areas = table::workAreas();
  for (const auto& [alias, f] : held().mine().tables)
    if (const int area = areas.areaOf(alias)) areas.close(area);
  held().mine().release();
}
}  // namespace disposition_tables_detail

}  // namespace vab::stock::lots
