#include "sales/helpers/print_rows.h"

#include <atomic>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "sales/helpers/order_switches.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;

namespace {

std::atomic<int> gTestPrint{-1};  // -1 not asked yet, else the answer

void positionsFrom(const char* file) { util::callIfExists("KROWPOS", {Value(FILEPATH(file))}); }

std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : DATATOSTR(v))); }

bool setting(const char* name, Value& out) { return rt::findVar(name, out); }

bool sameCode(const Value& a, const Value& b) {
  if (a.isString() && b.isString()) return rt::rtrim(a.asString()) == rt::rtrim(b.asString());
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return false;
}

}  // namespace

void SETRVPRSOR() { positionsFrom("PRRENDAJ.TXT"); }
void SETSRVPRSOR() { positionsFrom("PRSRENDV.TXT"); }
void SETBSZPRSOR() { positionsFrom("PRBSZALL.TXT"); }
void SETFORGPRSOR() { positionsFrom("PRFSZALL.TXT"); }
void SETMLAPPRSOR() { positionsFrom("PRFSZALL.TXT"); }

bool TESZTPRN() {
  int v = gTestPrint.load();
  if (v < 0) {
    int expected = -1;
    gTestPrint.compare_exchange_strong(expected, VANFILE("SZLAPROB.TXT") ? 0 : 1);
    v = gTestPrint.load();
  }
  return v == 1;
}

bool SZLAKERET() {
  Value grafic, frame;
  if (!setting("SMGrafic", grafic) || !grafic.logicalOr(false)) return false;
  if (!setting("SMPKeret", frame) || rt::isEmpty(frame)) return false;
  int mode = 0;
  TETELAFA(mode, false);
  return mode >= 2;
}

double SORPERLAP() {
  Value grafic;
  if (setting("SMGrafic", grafic) && grafic.logicalOr(false)) return G_SOR_LAP() - 2;
  Value rows;
  return setting("SMSor_Lap", rows) && !rt::isEmpty(rows) ? rows.numberOr(60) : 60;
}

std::string codeText(const Value& table, const Value& code, int field) {
  if (rt::isEmpty(code)) return {};
  const std::string text = trimmed(lookup::KODKIF(table, code, Value(field), Value(false)));
  if (!text.empty() || !TableDesc::isDescriptor(table)) return text;
  // The look-up leaves the code table at its end when the code is not there.
  table::WorkAreas& areas = table::workAreas();
  const table::WorkArea* w = areas.area(areas.areaOf(TableDesc(table).alias()));
  return w && w->eof() ? std::string("Hibás kód !") : text;
}

std::string CIKK_ES_NEV(const Value& code) { return trimmed(code) + " " + codeText(rt::publics::get("agtor"), code) + " "; }

std::string TP_NEV(const Value& site) { return codeText(rt::publics::get("tphely"), site) + " "; }

Value KODKIF_SZA(const Value& code, const Value& field) {
  const Value articles = rt::publics::get("agtor");
  table::WorkAreas& areas = table::workAreas();
  const int at = TableDesc::isDescriptor(articles) ? areas.areaOf(TableDesc(articles).alias()) : 0;
  if (table::WorkArea* art = at ? areas.area(at) : nullptr) {
    const int n = static_cast<int>(field.numberOr(0));
    if (!art->eof() && art->fieldCount() >= 1 && sameCode(art->fieldGet(1), code) && n >= 1 && n <= art->fieldCount())
      return art->fieldGet(n);
  }
  // The look-up moves the article table; the relations of the current area are put back as they
  // were afterwards, so the line's own article is shown again.
  table::WorkArea* here = areas.currentArea();
  std::vector<table::WorkArea::Relation> kept;
  if (here) {
    kept = here->relations();
    if (!kept.empty()) here->clearRelations();
  }
  const Value value = lookup::KODKIF(articles, code, field, Value(false));
  if (here && !kept.empty()) {
    here->clearRelations();
    for (const auto& r : kept) here->addRelation(r.child, r.keyText, r.key);
  }
  return value;
}

std::string COLSUMSTR(const Value& sum, const Value& column, const Value& prefix) {
  std::string out = prefix.isString() ? prefix.asString() : std::string();
  const Value picture = column.isObject() ? column.asObject()->getMember("Picture") : Value();
  if (picture.isString() && !picture.asString().empty()) out += rt::transform(sum, picture.asString());
  else out += rt::str(sum.numberOr(0), 12, 2);
  return out;
}

void KODLIST(const Value& table, const Value& fieldsArg) {
  if (!TableDesc::isDescriptor(table) || !DBSELECT(table, Value(false), Value(1))) return;
  Value fields = fieldsArg;
  if (!fields.isArray()) {
    const table::WorkArea* a = table::workAreas().currentArea();
    const TableDesc desc(table);
    const Value titles = desc.array().size() >= 2 ? desc.array().at(2) : Value();
    const size_t count = std::min(a ? static_cast<size_t>(a->fieldCount()) : 0, titles.isArray() ? titles.asArray()->size() : 0);
    std::vector<Value> numbers;
    for (size_t i = 1; i <= count; ++i) numbers.emplace_back(static_cast<int>(i));
    fields = Value::array(std::move(numbers));
  }
  util::callOrSay("LISTAZ", {table, Value(), util::varValue("Felhnev"), fields}, "A lista nyomtatás");
}

namespace print_rows_detail {
void reset() { gTestPrint = -1; }
}  // namespace print_rows_detail

VAB_REGISTER(sales_print_rows) {
  using rt::Args;
  auto proc = [](void (*f)()) {
    return [f](Args) {
      f();
      return Value();
    };
  };
  rt::registerFunction("SETRVPRSOR", proc(SETRVPRSOR), 0, 0);
  rt::registerFunction("SETSRVPRSOR", proc(SETSRVPRSOR), 0, 0);
  rt::registerFunction("SETBSZPRSOR", proc(SETBSZPRSOR), 0, 0);
  rt::registerFunction("SETFORGPRSOR", proc(SETFORGPRSOR), 0, 0);
  rt::registerFunction("SETMLAPPRSOR", proc(SETMLAPPRSOR), 0, 0);
  rt::registerFunction("TESZTPRN", [](Args) { return Value(TESZTPRN()); }, 0, 0);
  rt::registerFunction("SZLAKERET", [](Args) { return Value(SZLAKERET()); }, 0, 0);
  rt::registerFunction("SORPERLAP", [](Args) { return Value::number(SORPERLAP()); }, 0, 0);
  rt::registerFunction("CIKK_ES_NEV", [](Args a) { return Value(CIKK_ES_NEV(a[1])); }, 1, 1);
  rt::registerFunction("TP_NEV", [](Args a) { return Value(TP_NEV(a[1])); }, 1, 1);
  rt::registerFunction("KODKIF_SZA", [](Args a) { return KODKIF_SZA(a[1], a[2]); }, 2, 2);
  rt::registerFunction("COLSUMSTR", [](Args a) { return Value(COLSUMSTR(a[1], a[2], a[3])); }, 1, 3);
  rt::registerFunction("KODLIST", [](Args a) {
    KODLIST(a[1], a[2]);
    return Value();
  }, 1, 2);
}

}  // namespace vab::sales
