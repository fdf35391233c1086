#include "reports/agents/agent_common.h"

#include <filesystem>
#include <span>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "print/lists/work_tables.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"

namespace vab::agents {

using rt::Args;
using rt::Value;

bool agentTableHere() { return TableDesc::isDescriptor(rt::publics::get("ugynokok")) && VANDBFILE("UGYNOKOK"); }
table::WorkArea* areaNo(int n) { return n > 0 ? table::workAreas().area(n) : nullptr; }
table::WorkArea* current() { return table::workAreas().currentArea(); }

int openShared(const char* desc, int order) {
  const Value d = rt::publics::get(desc);
  if (!TableDesc::isDescriptor(d)) return 0;
  Value area;
  if (!DBSELECT(d, Value(false), Value(order), Value(), &area)) return 0;
  return table::workAreas().current();
}

std::string dateText(const rt::Date& d) { return d.empty() ? std::string() : rt::dtoc(d); }

Value computed(const std::string& heading, std::function<Value()> fn, const std::string& src, const char* type) {
  return arr({Value(heading), lookup::common::block(std::move(fn), src), Value(type)});
}

HeaderReader::HeaderReader(int headerArea, int agentPos) : area_(headerArea), agentPos_(agentPos) {}

table::WorkArea* HeaderReader::area() const { return areaNo(area_); }

const LineHeader& HeaderReader::of(const Value& number) {
  const std::string no = number.isString() ? number.asString() : std::string();
  if (!last_.empty() && no == last_) return h_;
  last_ = no;
  h_ = LineHeader{};
  table::WorkArea* w = area();
  if (!w || rt::isEmpty(number)) return h_;
  if (w->order() != 1) w->setOrder(1);
  if (!w->seek(number, false)) return h_;
  h_.found = true;
  const Value d = w->fieldGet(2);
  h_.performed = d.isDate() ? d.asDate() : rt::Date();
  const double r = w->fieldCount() >= 20 ? w->fieldGet(20).numberOr(0) : 0;
  h_.rate = r == 0 ? 1 : r;
  if (agentPos_ > 0 && agentPos_ <= w->fieldCount()) h_.agent = w->fieldGet(agentPos_);
  h_.customer = w->fieldGet(5).numberOr(0);
  return h_;
}

namespace {
void eraseFiles(const std::string& base) {
  std::error_code ec;
  for (const char* ext : {".DBF", ".NTX"}) std::filesystem::remove(base + ext, ec);
}
}  // namespace

ReportTable::~ReportTable() {
  try {
    auto& areas = table::workAreas();
    if (!auxName.empty()) util::callIfExists("WORKDEL", {Value(auxName), auxArea && areas.area(auxArea) ? Value(auxArea) : Value()});
    if (area && areas.area(area)) areas.close(area);
    if (!id.empty()) eraseFiles(dir_ + id);
  } catch (...) {
    // Leaving on an error already: the start-up clean-up erases what is left of the work files.
  }
}

bool ReportTable::create(const std::string& title, const std::vector<table::FieldDef>& fields, const std::vector<std::string>& titles,
                         const std::string& key, const std::string& indexTitle) {
  scope_ = std::make_unique<rt::PrivateScope>();
  // The name is claimed where the list generator keeps its work tables, so that a totals list
  // made from this browse never takes the same name.
  dir_ = RDRIVE();
  if (dir_.empty()) dir_ = rt::workDir();
  if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
  std::string digits = rt::clock::timeString();
  std::erase(digits, ':');
  WDBNEVELL(dir_ + "WS", digits);
  id = "WS" + digits;
  struct {
    std::string path;
  } name{dir_ + id};
  scope_->declare("cID", Value(id));
  scope_->declare("DbNev", Value("'" + id + "'"));
  std::vector<Value> t;
  for (const std::string& s : titles) t.emplace_back(s);
  const Value titleArray = arr(t);
  desc = makeDescriptor(TableHead{id, title, false, {}}, titleArray, arr(t), {IndexSpec{id, key, Value(indexTitle)}});
  scope_->declare(id, desc);
  auto& areas = table::workAreas();
  try {
    table::createTable(name.path + ".DBF", fields, table::Engine::DbfNtx);
    area = areas.use({name.path + ".DBF", id, false, false, table::Engine::DbfNtx});
    table::WorkArea* w = areaNo(area);
    if (!w) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, "DBSELECT", "Open error", {Value(id)}));
    table::WorkArea::IndexCreate ic;
    ic.bagPath = name.path + ".NTX";
    ic.keyText = key;
    w->createIndex(ic);
    w->setOrder(1);
  } catch (const rt::RuntimeError&) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A munkaállomány nem hozható létre !")});
    return false;
  }
  return true;
}

void ReportTable::buildRecordTable() {
  table::workAreas().select(area);
  std::string digits = rt::clock::timeString();
  std::erase(digits, ':');
  std::vector<Value> args{arr({Value("1")}), arr({arr({Value(""), Value("")})}), Value(digits), arr({Value(1)}), Value(true)};
  Value r;
  if (rt::functionExists("TEMPLSTGEN")) r = rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(args)));
  auxName = args[2].stringOr(digits);
  auxArea = static_cast<int>(r.numberOr(0));
  if (auxArea == area) {
    auxArea = 0;
    auxName.clear();
  }
  table::workAreas().select(area);
}

void ReportTable::browse(const Value& columns, const Value& sums) {
  table::workAreas().select(area);
  if (table::WorkArea* w = areaNo(area)) w->goTop();
  const Value window = arr({Value(2), Value(1), Value(22), Value(78), Value(), Value(true), Value(1), Value(1)});
  util::callOrSay("KODBROWSE",
                  {desc, window, arr({Value(TableDesc(desc).title()), Value(WMG("K"))}), columns, sums, Value(), Value(), Value(),
                   Value(false), Value(), Value(), Value(), auxArea ? Value(auxArea) : Value(), util::callIfExists("MFILL", {columns})},
                  "A lista böngészése");
}

}  // namespace vab::agents
