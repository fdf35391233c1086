#include "master/articles/article_form_helpers.h"

#include "db/access/access.h"
#include "master/articles/article_form.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::articles {

using rt::Value;

namespace {

int lang() {
  const int n = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  return n == 2 || n == 3 ? n : 1;
}

Value var(const char* name) {
  Value v;
  rt::findVar(name, v);
  return v;
}

void getSet(int field, const Value& value, const Value& keepText = {}) {
  util::callIfExists("GETSET", {Value(field), value, keepText});
}

// The entry being read; NIL when none is.
Value activeEntry() {
  const Value get = util::callIfExists("XGETACTIVE");
  return get.isObject() ? get : Value();
}

// The values of the current record, one per field (the first `n` when given).
Value recordValues(table::WorkArea& wa, int n = -1) {
  std::vector<Value> v;
  const int count = n < 0 ? wa.fieldCount() : std::min(n, wa.fieldCount());
  for (int i = 1; i <= count; ++i) v.push_back(wa.fieldGet(i));
  return Value::array(std::move(v));
}

// The article picked from the picker over `desc`, found again in the table by its code; false
// when nothing was picked. The table's order and record are the caller's to restore.
bool pickArticle(const Value& desc, table::WorkArea& wa, std::vector<Value> extra = {}) {
  std::vector<Value> args{desc, Value(0)};
  for (Value& e : extra) args.push_back(std::move(e));
  const Value picked = util::callIfExists("CIKKEDIT", std::move(args));
  if (!picked.isArray() || picked.asArray()->items.empty()) return false;
  wa.setOrder(1);
  return wa.seek(picked.asArray()->at(1), false);
}

// Order and record of the table the form stands on, put back at the end.
class TablePlace {
 public:
  TablePlace() : area_(table::workAreas().current()) {
    if (table::WorkArea* wa = table::workAreas().area(area_)) {
      order_ = wa->order();
      rec_ = wa->recNo();
      eof_ = wa->eof();
    }
  }
  ~TablePlace() {
    table::workAreas().select(area_);
    table::WorkArea* wa = table::workAreas().area(area_);
    if (!wa) return;
    if (wa->order() != order_) wa->setOrder(order_);
    if (wa->recNo() != rec_ || wa->eof() != eof_) wa->goTo(eof_ ? wa->lastRec() + 1 : rec_);
  }
  TablePlace(const TablePlace&) = delete;
  TablePlace& operator=(const TablePlace&) = delete;

 private:
  int area_;
  int order_ = 0;
  uint32_t rec_ = 0;
  bool eof_ = false;
};

}  // namespace

bool AGFOKSET() {
  const Value get = activeEntry();
  table::WorkArea* wa = table::workAreas().currentArea();
  if (get.isNil() || !wa || !get.asObject()->getMember("CHANGED").logicalOr(false)) return true;
  const int account = wa->fieldPos("AFOKSZ"), exportAccount = wa->fieldPos("AFOKSZE");
  const Value group = get.asObject()->callMethod("GetData", rt::Args{});
  if (!group.isString()) return true;
  const Value groups = var("arucsop"), accounts = var("foksz");
  if (!TableDesc::isDescriptor(groups)) return true;
  const Value explain = Value::array({accounts, Value(2)});
  const Value groupAccount = lookup::KODKIF(groups, group, Value(3), Value(false));
  if (account > 0) getSet(account, groupAccount, explain);
  if (exportAccount > 0) {
    Value groupExport = lookup::KODKIF(groups, group, Value(4), Value(false));
    // The group table keeps the export account as a number; the entry holds account texts.
    if (groupExport.isNumeric()) groupExport = groupExport.asNumber() == 0 ? Value("") : Value(rt::fixedText(groupExport.asNumber(), 0));
    if (!rt::isEmpty(groupExport)) getSet(exportAccount, groupExport, explain);
  }
  table::workAreas().select(wa->number());
  return true;
}

void AGADATISM(const Value& fields) {
  const Value memory = previousArticle();
  if (!memory.isArray()) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Először megtekintésre hívja elő a hasonló árucikk adatait !")});
    return;
  }
  if (!fields.isArray()) return;
  const auto& list = fields.asArray()->items;
  const size_t known = memory.asArray()->size();
  for (size_t i = 1; i < list.size(); ++i) {
    const Value& entry = list[i];
    const Value n = entry.isArray() && !entry.asArray()->items.empty() ? entry.asArray()->at(1) : entry;
    if (!n.isNumeric()) continue;
    const int64_t field = n.asInt();
    // A memory taken from a narrower archive table has no value for the fields beyond it: those
    // entries keep what they hold.
    if (field < 1 || static_cast<size_t>(field) > known) continue;
    getSet(static_cast<int>(field), memory.asArray()->at(static_cast<size_t>(field)), Value(true));
  }
}

void CIKKEDITV(const Value& fields) {
  const Value get = activeEntry();
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return;
  TablePlace place;
  if (!pickArticle(var("agtor"), *wa, {Value(), Value(false)}) || get.isNil()) return;
  setPreviousArticle(recordValues(*wa));
  getSet(1, wa->fieldGet(1));
  AGADATISM(fields);
}

void AGGYROGZ() {
  const Value get = activeEntry();
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return;
  TablePlace place;
  if (!pickArticle(var("agtor"), *wa) || get.isNil()) return;
  const Value values = recordValues(*wa);
  setPreviousArticle(values);
  for (int i = 2; i <= wa->fieldCount(); ++i) getSet(i, values.asArray()->at(static_cast<size_t>(i)), Value(true));
}

void AGGYROGZA() {
  const Value get = activeEntry();
  table::WorkArea* own = table::workAreas().currentArea();
  const Value archive = var("ragtor");
  if (!own || !TableDesc::isDescriptor(archive)) return;
  int n = own->fieldCount();
  Value save;
  if (!DBSET(archive, save, Value(1))) {
    if (save.isArray()) DBREST(save);
    return;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  if (wa && pickArticle(archive, *wa) && !get.isNil()) {
    n = std::min(n, wa->fieldCount());
    const Value values = recordValues(*wa, n);
    setPreviousArticle(values);
    for (int i = 1; i <= n; ++i) getSet(i, values.asArray()->at(static_cast<size_t>(i)), Value(true));
  }
  DBREST(save);
}

bool VANAG() {
  Value aGet;
  rt::findVar("aGet", aGet);
  const Value code = aGet.isArray() && !aGet.asArray()->items.empty() ? aGet.asArray()->at(1) : Value();
  if (rt::isEmpty(code)) return false;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return false;
  const uint32_t rec = wa->recNo();
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool wasHiding = hideDeleted;
  hideDeleted = false;
  const bool found = wa->seek(code, false);
  if (found)
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adott termékkód már létezik, nem adható meg újra !")});
  hideDeleted = wasHiding;
  wa->goTo(rec);
  return !found;
}

bool CSAKRAZUN() {
  if (!util::logicalIfExists("LRAZUN", {}, false)) return true;
  if (rt::callFunction("FILE", {Value("KOZPONT.TXT")}).logicalOr(false)) return true;
  Value site;
  rt::findVar("nTphKod", site);
  return site.isNumeric() && site.numberOr(0) == 3;
}

std::string A_WMG(const std::string& key) {
  const int l = lang();
  auto pick = [l](const char* hu, const char* de, const char* en) { return std::string(l == 2 ? de : l == 3 ? en : hu); };
  if (key == "1") return pick("Árutörzs adat ", "Artikeldaten ", "Article record ");
  if (key == "3") return pick("Nemlétező áru kód", "Falsche Artikelnummer", "Article data does not exist");
  if (key == "5") return pick("Árutörzs leválogatás", "Artikelselektion", "Article record selection");
  return "";
}

VAB_REGISTER(articles_form_helpers) {
  rt::registerFunction("VANAG", [](rt::Args) { return Value(VANAG()); }, 0, 0);
  rt::registerFunction("CSAKRAZUN", [](rt::Args) { return Value(CSAKRAZUN()); }, 0, 0);
  rt::registerFunction("AGFOKSET", [](rt::Args) { return Value(AGFOKSET()); }, 0, 0);
  rt::registerFunction("AGADATISM", [](rt::Args a) { AGADATISM(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("CIKKEDITV", [](rt::Args a) { CIKKEDITV(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("AGGYROGZ", [](rt::Args) { AGGYROGZ(); return Value(); }, 0, 0);
  rt::registerFunction("AGGYROGZA", [](rt::Args) { AGGYROGZA(); return Value(); }, 0, 0);
  rt::registerFunction("A_WMG", [](rt::Args a) { return Value(A_WMG(a[1].stringOr(""))); }, 0, 1);
}

}  // namespace vab::articles
