#include "sales/helpers/contact_picker.h"

#include <atomic>

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

std::atomic<int> featureOn{-1};

bool feature() {
  int v = featureOn.load();
  if (v < 0) {
    int expected = -1;
    featureOn.compare_exchange_strong(expected, VANFILE("KAPCSNEV.TXT") ? 1 : 0);
    v = featureOn.load();
  }
  return v == 1;
}

constexpr int kPgDn = 65570, kUp = 65574, kDown = 65576;

// The names of the partner's contact text, in order, each at most 22 characters.
std::vector<std::string> names(const std::string& text) {
  std::string t = text;
  for (const char* sep : {",", "|", ";"}) t = rt::strtran(t, sep, "\r\n");
  std::vector<std::string> out;
  for (const std::string& line : rt::memoLines(t, 79)) {
    const std::string_view name = rt::alltrim(line);
    if (!name.empty()) out.emplace_back(rt::utf8Left(name, 22));
  }
  return out;
}

bool same(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isString() && b.isString()) return rt::rtrim(a.asString()) == rt::rtrim(b.asString());
  return false;
}

}  // namespace

Value KAPCSNEV(const Value& xPartner, const Value& nContactField, const Value& nKey) {
  const bool inForm = !rt::isEmpty(nContactField);
  const Value ok = inForm ? Value(true) : Value();
  if (!feature()) return Value(true);
  const Value aGet = util::varValue("aGet");
  rt::Array* form = aGet.isArray() ? aGet.asArray().get() : nullptr;
  auto element = [&](const Value& n) -> Value {
    const int i = static_cast<int>(n.numberOr(0));
    return form && i >= 1 && static_cast<size_t>(i) <= form->size() ? form->at(i) : Value();
  };
  const int key = static_cast<int>(nKey.numberOr(0));
  if (key == kPgDn || key == kUp || (key == kDown && inForm && !rt::isEmpty(element(nContactField)))) return Value(true);

  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  const Value partners = util::varValue("partner");
  table::WorkArea* p = TableDesc::isDescriptor(partners) ? areas.area(areas.areaOf(TableDesc(partners).alias())) : nullptr;
  Value result = ok;
  if (p) {
    areas.select(p->number());
    const Value code = inForm ? element(xPartner) : xPartner;
    if (p->eof() || !same(p->fieldGet(1), code)) p->seek(code);
    const int field = p->fieldPos("PKAPCS");
    const std::vector<std::string> list = field > 0 ? names(p->eof() ? std::string() : p->fieldGet(field).stringOr("")) : std::vector<std::string>{};
    if (!list.empty()) {
      const bool tall = list.size() > 10;
      const Value window = Value::array({Value(tall ? 0 : 10), Value(45), Value(tall ? 24 : 18), Value(75), Value(), Value(true),
                                         Value(3), Value(1), Value(-1)});
      Value chosen;
      if (list.size() < 22) {
        std::vector<Value> items(list.begin(), list.end());
        const int n = static_cast<int>(
            callIfExists("BOXMENU", {Value::array(items), Value::array(), Value("Kapcsolattartó személy"), Value(1), window})
                .numberOr(0));
        callIfExists("ABLAKZAR");
        if (n >= 1 && static_cast<size_t>(n) <= list.size()) chosen = Value(std::string(rt::alltrim(list[n - 1])));
      } else {
        std::vector<Value> rows;
        for (const auto& n : list) rows.push_back(Value::array({Value(n)}));
        const Value got = callIfExists("BVALASZT", {window, Value::array({Value("Kapcsolattartó személy"), callIfExists("WMG", {Value("K")})}),
                                                    Value::array(rows), Value::array({Value("Személy")}), Value(false)});
        if (got.isString() && !got.asString().empty()) chosen = got;
        else if (got.isArray() && !got.asArray()->items.empty()) chosen = got.asArray()->at(1);
      }
      if (!chosen.isNil()) {
        if (inForm) {
          const size_t width = rt::utf8Length(element(nContactField).stringOr(""));
          const std::string name(rt::alltrim(chosen.stringOr("")));
          entry::GETSET(nContactField, Value(width ? rt::padr(name, width) : name));
        } else {
          result = chosen;
        }
      }
    }
  }
  areas.select(here);
  return result;
}

namespace contact_picker_detail {
void reset() { featureOn.store(-1); }
}  // namespace contact_picker_detail

VAB_REGISTER(sales_contact_picker) {
  rt::registerFunction("KAPCSNEV", [](rt::Args a) { return KAPCSNEV(a[1], a[2], a[3]); }, 1, 3);
}

}  // namespace vab::sales
