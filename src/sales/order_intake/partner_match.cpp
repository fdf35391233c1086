#include "sales/order_intake/partner_match.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/counters/counters.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/workarea_save.h"

namespace vab::sales::order_intake {

using rt::Value;

namespace {

const std::string kCrLf = "\r\n";

using rt::text;

// The left text begins with the right one over the right one's length.
bool beginsWith(std::string_view left, std::string_view right) {
  return rt::utf8Length(left) >= rt::utf8Length(right) && rt::left(left, static_cast<int64_t>(rt::utf8Length(right))) == right;
}

Value element(const Value& a, int n) {
  if (!a.isArray() || a.asArray()->size() < static_cast<size_t>(n)) return Value();
  return a.asArray()->at(n);
}

// The address lines of the current partner record: the correspondence module's where it is
// there, else the lines of the free-text address.
std::vector<std::string> storedAddress(table::WorkArea& w) {
  std::vector<std::string> lines;
  Value got;
  if (rt::functionExists("CIMGEN")) got = rt::callFunction("CIMGEN");
  if (got.isArray()) {
    for (const Value& v : got.asArray()->items) lines.emplace_back(rt::rtrim(text(v)));
  } else {
    const int pos = w.fieldPos("PCIM") > 0 ? w.fieldPos("PCIM") : 6;
    const Value split = CIMGENSTR(text(w.fieldGet(pos)));
    for (const Value& v : split.asArray()->items) lines.push_back(text(v));
  }
  lines.resize(std::max<size_t>(lines.size(), 3));
  return lines;
}

// The incoming address agrees with the record's: town and postcode begin with the stored ones,
// and so do the first five characters of the street.
bool addressAgrees(table::WorkArea& w, const std::string& incoming) {
  const Value a = CIMGENSTR(incoming);
  const std::vector<std::string> b = storedAddress(w);
  const auto line = [&](int n) { return text(a.asArray()->at(n)); };
  return beginsWith(line(1), b[0]) && beginsWith(line(2), b[1]) &&
         beginsWith(rt::left(line(3), 5), rt::left(b[2], 5));
}

int fieldOr(table::WorkArea& w, const char* name, int pos) {
  const int n = w.fieldPos(name);
  return n > 0 ? n : pos;
}

// A field by name where the layout has it; nothing where it has not.
void putNamed(table::WorkArea& w, const char* name, const Value& v) {
  if (const int n = w.fieldPos(name); n > 0) w.fieldPut(n, v);
}

bool fitsField(table::WorkArea& w, int pos, double code) {
  if (pos < 1 || pos > w.fieldCount()) return true;
  const table::FieldDef f = w.fieldDef(pos);
  return f.type != 'N' || table::numberFits(code, f);
}

std::string nameOf(const Value& customer) { return std::string(rt::rtrim(text(element(customer, 2)))); }

// The fields a matched partner takes over: the name (when it is the name that differed), the
// address, the shipping address, the telephone and the e-mail.
void overwrite(const Value& partner, table::WorkArea& w, const Value& customer, bool name) {
  if (!DB_IO(partner, DBIO_RLOCK)) return;
  if (name) {
    w.fieldPut(2, Value(text(element(customer, 2))));
    w.fieldPut(3, Value(text(element(customer, 2))));
  }
  w.fieldPut(fieldOr(w, "PCIM", 6), Value(text(element(customer, 6))));
  w.fieldPut(fieldOr(w, "PSZCIM", 7), Value(text(element(customer, 7))));
  w.fieldPut(fieldOr(w, "PTEL", 8), Value(text(element(customer, 8))));
  putNamed(w, "PMAIL", Value(text(element(customer, 5))));
  DB_IO(partner, DBIO_COMMIT);
  DB_IO(partner, DBIO_UNLOCK);
}

bool yes(const std::string& question) {
  const Value answer = rt::callFunction("RMESSAGEBOX", {Value(""), Value(""), Value(question), Value(""), Value("IN")});
  // Only an explicit yes overwrites a stored partner: Esc or a closed box keeps it.
  return rt::upper(rt::alltrim(text(answer))) == "I";
}

bool create(const Value& partner, table::WorkArea& w, const Value& customer) {
  const double code = element(customer, 1).numberOr(0);
  if (!DB_IO(partner, DBIO_APPEND)) return false;
  const std::string address = text(element(customer, 6));
  const Value lines = CIMGENSTR(address);
  w.fieldPut(1, Value(code, 0));
  w.fieldPut(2, Value(text(element(customer, 2))));
  w.fieldPut(3, Value(text(element(customer, 2))));
  w.fieldPut(4, Value("H"));
  putNamed(w, "PMAIL", Value(text(element(customer, 5))));
  w.fieldPut(5, Value(MEGYEKERES(text(lines.asArray()->at(1)), text(lines.asArray()->at(2)))));
  w.fieldPut(fieldOr(w, "PCIM", 6), Value(address));
  w.fieldPut(fieldOr(w, "PSZCIM", 7), Value(text(element(customer, 7))));
  w.fieldPut(fieldOr(w, "PTEL", 8), Value(text(element(customer, 8))));
  w.fieldPut(fieldOr(w, "PVFOLY", 12), Value("311"));
  w.fieldPut(fieldOr(w, "PSZFOLY", 22), Value("4541"));
  DB_IO(partner, DBIO_COMMIT);
  DB_IO(partner, DBIO_UNLOCK);
  return true;
}

bool byCode(const Value& partner, table::WorkArea& w, const Value& customer) {
  rt::Array& c = *customer.asArray();
  double code = c.at(1).numberOr(0);
  if (code < kWebshopCodeBase) code += kWebshopCodeBase;
  c.at(1) = Value(code, 0);
  if (!partnerCodeFits(code)) return false;
  table::workAreas().select(w.number());
  w.setOrder(1);
  if (!w.seek(Value(code, 0), false)) {
    // Two stations taking in the same customer's first order: the second finds the partner the
    // first appended while it waited for the table's append lock.
    if (!w.lockHeader()) return false;
    const bool found = w.seek(Value(code, 0), false);
    const bool made = found || create(partner, w, customer);
    table::workAreas().select(w.number());
    w.unlockHeader();
    if (!found) return made;
  }
  const std::string codeText = rt::str(code, 7, 0);
  const std::string stored(rt::rtrim(text(w.fieldGet(2))));
  const std::string incoming = nameOf(customer);
  if (!beginsWith(stored, incoming)) {
    if (yes(codeText + " ügyfélkódhoz|eltérő név tartozik !|Törzsben:" + stored + "|Érkezett:" + incoming + "|Felülírja ?"))
      overwrite(partner, w, customer, true);
    return true;
  }
  const std::string address = text(element(customer, 6));
  if (!addressAgrees(w, address)) {
    const std::string was(rt::rtrim(rt::strtran(text(w.fieldGet(fieldOr(w, "PCIM", 6))), "||")));
    const std::string now(rt::rtrim(rt::strtran(address, "||")));
    if (yes(codeText + " ügyfélkódhoz|eltérő cím tartozik !|Törzsben:" + was + "|Érkezett:" + now + "|Felülírja ?"))
      overwrite(partner, w, customer, false);
  }
  return true;
}

bool byName(const Value& partner, table::WorkArea& w, const Value& customer) {
  rt::Array& c = *customer.asArray();
  table::workAreas().select(w.number());
  w.setOrder(2);
  const Value key = w.keyValue();
  const size_t keyLength = key.isString() ? rt::utf8Length(key.asString()) : 5;
  const std::string search = HUPPER(rt::left(text(c.at(2)), static_cast<int64_t>(keyLength)));
  const std::string address = text(c.at(6));
  for (bool f = w.seek(Value(search), false); f && !w.eof(); w.skip()) {
    if (!beginsWith(text(w.keyValue()), search)) break;
    if (addressAgrees(w, address)) {
      c.at(1) = w.fieldGet(1);
      return true;
    }
  }
  const Value drawn = UJSORSZ(Value("PARTNER"), Value(1), Value(rt::Date()), Value(true));
  const double code = drawn.numberOr(0);
  if (code <= 0) return false;
  c.at(1) = Value(code, 0);
  if (!partnerCodeFits(code)) return false;
  table::workAreas().select(w.number());
  return create(partner, w, customer);
}

}  // namespace

bool partnerCodeFits(double code) {
  auto fits = [code](const char* table, std::vector<std::pair<const char*, int>> fields) {
    const Value desc = rt::publics::get(table);
    if (!TableDesc::isDescriptor(desc)) return true;
    Value save;
    if (!DBSET(desc, save)) return true;
    table::WorkArea* w = table::workAreas().currentArea();
    bool ok = true;
    for (const auto& [name, pos] : fields) ok = ok && fitsField(*w, fieldOr(*w, name, pos), code);
    DBREST(save);
    return ok;
  };
  return fits("partner", {{"PSZAM", 1}}) && fits("rendfej", {{"RVEVOKOD", 6}, {"RFIZETOKOD", 7}});
}

bool FPARTKERES(const Value& customer) {
  if (!customer.isArray() || customer.asArray()->size() < 8) return false;
  const Value partner = rt::publics::get("partner");
  Value save;
  if (!DBSET(partner, save, Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  const double code = customer.asArray()->at(1).numberOr(0);
  const bool ok = code != 0 ? byCode(partner, *w, customer) : byName(partner, *w, customer);
  table::workAreas().select(w->number());
  // The name search leaves the partners in their order by code: a look-up by code that reads
  // the open table after this (a list's partner column) seeks a code, never a name.
  w->setOrder(1);
  DBREST(save);
  return ok;
}

Value CIMGENSTR(const std::string& address) {
  const std::string lines = rt::strtran(address, "|", kCrLf);
  std::vector<Value> out;
  for (size_t n = 1; n <= 3; ++n) out.emplace_back(std::string(rt::rtrim(rt::memoLine(lines, 79, n))));
  return Value::array(std::move(out));
}

std::string MEGYEKERES(const std::string& town, const std::string& postcode) {
  const Value desc = rt::publics::get("helysegk");
  // An installation without the postcode table knows no counties.
  if (!TableDesc::isDescriptor(desc) || !VANDBFILE(TableDesc(desc).file())) return "";
  Value save;
  if (!DBSET(desc, save, Value(1))) return "";
  table::WorkArea* w = table::workAreas().currentArea();
  std::string county;
  bool found = false;
  const std::string code(rt::alltrim(postcode));
  if (!code.empty()) {
    const table::FieldDef f = w->fieldDef(1);
    const Value key = f.type == 'N' ? Value(rt::val(code).value, 0) : Value(rt::padr(code, static_cast<size_t>(f.len)));
    found = w->seek(key, false);
  }
  if (!found && !rt::alltrim(town).empty()) {
    w->setOrder(2);
    // The town as the name index holds it.
    found = w->seek(Value(HUPPER(rt::padr(H_UPPER(rt::alltrim(town)), 30))), false);
  }
  if (found) county = text(w->fieldGet(3));
  w->setOrder(1);
  DBREST(save);
  return county;
}

VAB_REGISTER(sales_order_intake_partner_match) {
  rt::registerFunction("FPARTKERES", [](rt::Args a) { return Value(FPARTKERES(a[1])); }, 1, 1);
  rt::registerFunction("CIMGENSTR", [](rt::Args a) { return CIMGENSTR(a[1].stringOr("")); }, 1, 1, true);
  rt::registerFunction("MEGYEKERES", [](rt::Args a) { return Value(MEGYEKERES(a[1].stringOr(""), a[2].stringOr(""))); }, 0, 2);
}

}  // namespace vab::sales::order_intake
