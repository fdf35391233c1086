#include "reports/correspondence/address_lines.h"

#include <iterator>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::correspondence {

using rt::Value;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr size_t kLineWidth = 79;

bool has(const table::WorkArea& w, const char* field) { return w.fieldPos(field) > 0; }

std::string field(table::WorkArea& w, const char* name) {
  const Value v = w.fieldGet(name);
  return v.isString() ? v.asString() : std::string();
}

std::string rtrimmed(std::string_view s) { return std::string(rt::rtrim(s)); }
std::string trimmed(std::string_view s) { return std::string(rt::alltrim(s)); }

// The two-field layout: postcode in characters 1-4 of the first field, city from character 6.
std::string cityOf(const std::string& first) { return rtrimmed(rt::substr(first, 6)); }
std::string postcodeOf(const std::string& first) { return std::string(rt::left(first, 4)); }

// The free text with its "|" turned into line breaks.
std::string freeText(const std::string& stored) { return rt::strtran(rt::alltrim(stored), "|", kCrLf); }

// Offers the mailing address beside the normal one; true when the user takes the mailing one.
bool mailingChosen(const std::string& normal, const std::string& mailing) {
  const Value entries = Value::array({Value::array({Value("Normál cím")}), Value::array({Value("Levelezési cím")})});
  const Value hints = Value::array({Value(rt::strtran(normal, "|", ",")), Value(mailing)});
  const Value window = Value::array({Value(6), Value(15), Value(16), Value(55), Value(), Value(true), Value(9), Value(1), Value(-1)});
  const Value chosen = util::callIfExists("BOXMENU", {entries, hints, Value("Levelezési cím"), Value(1), window});
  util::callIfExists("ABLAKZAR");
  return chosen.numberOr(0) == 2;
}

// The mailing address's first three comma-separated parts, each trimmed, one a line.
std::string mailingText(const std::string& stored) {
  const std::vector<std::string> parts = rt::memoLines(rt::strtran(rt::alltrim(stored), ",", kCrLf), 100000, 4, false);
  std::string out;
  for (size_t i = 0; i < parts.size() && i < 3; ++i) {
    if (i) out += kCrLf;
    out += trimmed(parts[i]);
  }
  return out;
}

}  // namespace

std::string PARTCIM(const Value& code) {
  table::WorkAreas& areas = table::workAreas();
  const int entry = areas.current();
  std::string text;
  if (DBSELECT(rt::publics::get("partner"), Value(false), Value(1))) {
    if (table::WorkArea* w = areas.currentArea(); w && w->seek(code, false)) {
      const char* free = has(*w, "PCIM") ? "PCIM" : has(*w, "SPCIM") ? "SPCIM" : nullptr;
      if (free) {
        text = freeText(field(*w, free));
      } else if (has(*w, "PCIM1")) {
        const std::string first = field(*w, "PCIM1");
        text = cityOf(first) + kCrLf + postcodeOf(first) + kCrLf + rtrimmed(field(*w, "PCIM2"));
      } else if (has(*w, "PHELYSEG")) {
        const char* parts[] = {"PHELYSEG", "PIRSZAM", "PUTCA", "PFIRSZAM", "PFSZAM"};
        for (size_t i = 0; i < std::size(parts); ++i) text += (i ? kCrLf : "") + rtrimmed(field(*w, parts[i]));
      }
    }
  }
  areas.select(entry);
  return text;
}

std::array<std::string, 5> CIMGEN(const Value& withPoBox) {
  std::array<std::string, 5> out;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return out;
  const bool poBoxApart = !rt::isEmpty(withPoBox);
  const char* free = has(*w, "PCIM") ? "PCIM" : has(*w, "TCIM") ? "TCIM" : nullptr;
  if (free) {
    const std::string stored = field(*w, free);
    std::string text = freeText(stored);
    if (has(*w, "PLEVCIM")) {
      const std::string mailing = field(*w, "PLEVCIM");
      if (!rt::isEmpty(Value(mailing)) && mailingChosen(stored, mailing)) text = mailingText(mailing);
    }
    auto line = [&](size_t n) { return rt::memoLine(text, kLineWidth, n); };
    out[0] = trimmed(line(1));
    const bool poBox = !trimmed(line(4)).empty() && !trimmed(line(5)).empty();
    if (poBox && !poBoxApart) {
      out[1] = trimmed(line(4));
      out[2] = trimmed(line(5));
    } else {
      out[1] = trimmed(line(2));
      out[2] = trimmed(line(3));
    }
    if (poBox && poBoxApart) {
      out[3] = line(4);
      out[4] = line(5);
    }
  } else if (has(*w, "PCIM1")) {
    const std::string first = field(*w, "PCIM1");
    out[0] = cityOf(first);
    out[1] = postcodeOf(first);
    out[2] = rtrimmed(field(*w, "PCIM2"));
  } else if (has(*w, "PHELYSEG")) {
    out[0] = rtrimmed(field(*w, "PHELYSEG"));
    const bool box = !rtrimmed(field(*w, "PFIRSZAM")).empty();
    out[1] = rtrimmed(field(*w, box ? "PFIRSZAM" : "PIRSZAM"));
    out[2] = rtrimmed(field(*w, box ? "PFSZAM" : "PUTCA"));
  }
  return out;
}

VAB_REGISTER(correspondence_address_lines) {
  rt::registerFunction("PARTCIM", [](rt::Args a) { return Value(PARTCIM(a[1])); }, 1, 1);
  rt::registerFunction("CIMGEN", [](rt::Args a) {
    std::vector<Value> lines;
    for (const std::string& s : CIMGEN(a[1])) lines.emplace_back(s);
    return Value::array(std::move(lines));
  }, 0, 1);
}

}  // namespace vab::correspondence
