#include "reports/evaluations/address_keys.h"

#include <string>
#include <vector>

#include "platform/rt/numbers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/value_text.h"

namespace vab::evaluations {

using rt::Value;

namespace {

// What the look-up shows for a code its table does not hold.
const char* const kWrongCode = "Hibás kód !";

struct PartnerAddress {
  std::string name, county, address, delivery, phone;
};

std::string textOf(const Value& v) {
  if (v.isString()) return v.asString();
  if (v.isNil()) return {};
  return std::string(rt::alltrim(DATATOSTR(v)));
}

// The partner's fields through the code look-up (the caller's area and its order come back).
// A code the table lacks reads as the wrong-code text in every position.
PartnerAddress partnerOf(const Value& code) {
  PartnerAddress p;
  if (rt::isEmpty(code)) return p;
  const Value got = lookup::KODKIF(rt::publics::get("partner"), code,
                                   Value::array({Value(1), Value(2), Value(5), Value(6), Value(7), Value(8)}), Value(false));
  const auto field = [&got](size_t n) { return got.isArray() && got.asArray()->size() >= n ? got.asArray()->at(n) : Value(); };
  if (rt::isEmpty(field(1))) {
    p.name = p.county = p.address = p.delivery = p.phone = kWrongCode;
    return p;
  }
  p.name = textOf(field(2));
  p.county = textOf(field(3));
  p.address = textOf(field(4));
  p.delivery = textOf(field(5));
  p.phone = textOf(field(6));
  return p;
}

bool blank(const std::string& s) { return rt::alltrim(s).empty(); }

// Town and street of a three-part address: its first and third line, "|" taken as a break.
std::string townAndStreet(const std::string& address) {
  const std::string text = rt::strtran(std::string(rt::rtrim(address)), "|", "\n");
  return std::string(rt::rtrim(rt::memoLine(text, 79, 1))) + ", " + std::string(rt::rtrim(rt::memoLine(text, 79, 3)));
}

double leadingNumber(const std::string& s) { return rt::val(s).value; }

}  // namespace

std::string PIRSZAM(const Value& cVevo) {
  const PartnerAddress p = partnerOf(cVevo);
  std::string key = p.county;
  const size_t bar = p.address.find('|');
  if (bar != std::string::npos) {
    const std::string postcode(rt::substr(p.address.substr(bar + 1), 1, 4));
    key = (leadingNumber(postcode) > 999 ? postcode + " " : std::string(5, ' ')) + p.county;
  }
  if (!blank(p.delivery)) {
    key = std::string(5, ' ');
    if (leadingNumber(p.delivery) > 999) {
      const std::string postcode(rt::left(p.delivery, 4));
      const Value town = lookup::KODKIF(rt::publics::get("helysegk"), Value(leadingNumber(postcode), 0),
                                        Value::array({Value(1), Value(3)}), Value(false));
      const bool known = town.isArray() && town.asArray()->size() >= 2 && !rt::isEmpty(town.asArray()->at(1));
      const std::string countyText = known ? textOf(town.asArray()->at(2)) : std::string(kWrongCode);
      key = postcode + " " + countyText;
    }
  }
  return rt::padr(key, 9);
}

std::string ZACIMKIF(const Value& cVevo, const Value& noPhone) {
  const PartnerAddress p = partnerOf(cVevo);
  std::string text = townAndStreet(p.address);
  if (!blank(p.delivery)) {
    text = std::string(rt::rtrim(p.delivery));
    if (leadingNumber(p.delivery) > 999) text = std::string(rt::substr(text, 6));
  }
  if (rt::isEmpty(noPhone)) text += ", " + std::string(rt::rtrim(p.phone));
  return text;
}

std::string NEVCIMKIFP() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return {};
  return std::string(rt::rtrim(textOf(w->fieldGet(2)))) + ",  " + townAndStreet(textOf(w->fieldGet(6)));
}

VAB_REGISTER(evaluations_address_keys) {
  using rt::Args;
  rt::registerFunction("PIRSZAM", [](Args a) { return Value(PIRSZAM(a[1])); }, 1, 1);
  rt::registerFunction("ZACIMKIF", [](Args a) { return Value(ZACIMKIF(a[1], a[2])); }, 1, 2);
  rt::registerFunction("NEVCIMKIFP", [](Args) { return Value(NEVCIMKIFP()); }, 0, 0);
}

}  // namespace vab::evaluations
