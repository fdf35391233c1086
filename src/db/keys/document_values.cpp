// Values of the current sales document (header discount, discounted line amount, sign of a
// header, year and month of a date), article values (consumer price, the name in index keys)
// and the fixed switches of features this system has not, or always has.
#include "db/access/access.h"
#include "db/keys/areas_kept.h"
#include "db/keys/keys.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;

namespace {

table::WorkArea* current() { return table::workAreas().currentArea(); }

Value byName(const char* name, std::vector<Value> args) {
  return rt::functionExists(name) ? rt::callFunction(name, std::move(args)) : Value();
}

int amountWidth() {
  const Value w = rt::publics::get("Sz_ArLen");
  return w.isNumeric() ? static_cast<int>(w.asInt()) : 12;
}

}  // namespace

int SZFENGPOS() {
  table::WorkArea* a = current();
  return a ? a->fieldPos("SZFENG") : 0;
}

double SZF_ENG() {
  const int pos = SZFENGPOS();
  if (pos == 0) return 0;
  const Value v = current()->fieldGet(pos);
  return v.isNumeric() ? v.asNumber() : 0;
}

double SZAMLAENG(const Value& header) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  const TableDesc d(header);
  if (areas.areaOf(d.alias()) == 0) DBSELECT(header, Value(false), Value(1));
  else areas.select(d.alias());
  const double discount = SZF_ENG();
  areas.select(back);
  return discount;
}

std::string SZTERT(int kind) {
  const int width = amountWidth();
  table::WorkArea* line = current();
  const bool delivery = line && rt::upper(line->alias()).rfind("SZALL", 0) == 0;
  const Value header = rt::publics::get(delivery ? "szallfej" : "szlafej");
  if (!line || !TableDesc::isDescriptor(header)) return rt::space(width);
  const Value rate = byName("KODKIF", {header, line->fieldGet(1), Value(20), Value(false)});
  const double discount = SZAMLAENG(header);
  const double r = rate.isNumeric() && rate.asNumber() != 0 ? rate.asNumber() : 1;
  const Value amount = byName("SZFTSZAM", {Value(kind), Value::number(r)});
  if (!amount.isString()) return rt::space(width);
  if (discount == 0) return amount.asString();
  return rt::str(rt::val(amount.asString()).value * ((100 - discount) / 100), width, 2);
}

int SZFEJSZORZO() {
  table::WorkArea* a = current();
  if (!a || a->fieldCount() < 7) return 1;
  const Value v = a->fieldGet(7);
  return v.isString() && v.asString().rfind("Jóváírás", 0) == 0 ? -1 : 1;
}

std::string EVHO(const rt::Date& d) {
  if (rt::functionExists("TELJEVHO")) return rt::callFunction("TELJEVHO", {Value(d)}).stringOr("");
  return std::string(rt::utf8Left(rt::dtoc(d), 7));
}

double FOGYAR1(const Value& code) {
  double price = 0;
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor) || !rt::functionExists("DBSET")) return price;
  std::vector<Value> args{agtor, Value(), Value(1)};
  const bool ok = rt::callFunction("DBSET", rt::Args(std::span<Value>(args))).logicalOr(false);
  table::WorkArea* a = current();
  if (ok && a && a->seek(code)) {
    const Value net = a->fieldGet(7), vat = a->fieldGet(6);
    const double rate = vat.isString() ? rt::val(vat.asString()).value : vat.numberOr(0);
    price = rt::roundHalfAway(rt::money::percentOf(net.numberOr(0), rt::money::add(100, rate)), 2);
  }
  if (args[1].isArray()) rt::callFunction("DBREST", {args[1]});
  return price;
}

std::string ANEV(const Value& code) {
  std::string name;
  const Value agtor = rt::publics::get("agtor");
  if (TableDesc::isDescriptor(agtor)) {
    AreasKept kept;
    name = byName("KODKIF", {agtor, code, Value(2), Value(false)}).stringOr("");
  }
  // Always 20 characters: an index key must keep its width.
  return rt::padr(rt::utf8Left(name, 20), 20);
}

VAB_REGISTER(db_document_values) {
  using rt::Args;
  rt::registerFunction("SZFENGPOS", [](Args) { return Value(SZFENGPOS()); }, 0, 0);
  rt::registerFunction("SZF_ENG", [](Args) { return Value::number(SZF_ENG()); }, 0, 0);
  rt::registerFunction("SZAMLAENG", [](Args a) { return Value::number(SZAMLAENG(a[1])); }, 1, 1);
  rt::registerFunction("SZTERT", [](Args a) { return Value(SZTERT(static_cast<int>(a[1].numberOr(0)))); }, 1, 1);
  rt::registerFunction("SZFEJSZORZO", [](Args) { return Value(SZFEJSZORZO()); }, 0, 0);
  rt::registerFunction("EVHO", [](Args a) {
    if (!a[1].isDate()) rt::argError("EVHO", {a[1]});
    return Value(EVHO(a[1].asDate()));
  }, 1, 1);
  rt::registerFunction("FOGYAR1", [](Args a) { return Value(FOGYAR1(a[1]), 2); }, 1, 1);
  // Reads the article table and leaves the work areas as they were: index keys call it.
  rt::registerFunction("ANEV", [](Args a) { return Value(ANEV(a[1])); }, 1, 1, true);
  rt::registerFunction("VANTERMSZAM", [](Args) { return Value(false); }, 0, -1, true);
  rt::registerFunction("KATOCIKKSZ", [](Args) { return Value(false); }, 0, -1, true);
  rt::registerFunction("VEVOENG", [](Args) { return Value(true); }, 0, -1, true);
  rt::registerFunction("ARUMEZODB", [](Args) { return Value(1); }, 0, -1, true);
}

}  // namespace vab::db
