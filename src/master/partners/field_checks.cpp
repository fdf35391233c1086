#include "master/partners/field_checks.h"

#include <algorithm>
#include <span>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_fields.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::partners {

using rt::Value;

namespace {

using rt::text;

// aGet of the running form, nullptr when there is none.
rt::Array* formValues() {
  Value* get = rt::varRef("aGet");
  return get && get->isArray() ? get->asArray().get() : nullptr;
}

// Characters of aGet[i] without leading and trailing blanks (0 for a place that is not there).
size_t trimmedLength(const rt::Array* get, double i) {
  if (!get || i < 1 || i > static_cast<double>(get->size())) return 0;
  return rt::utf8Length(rt::alltrim(text(get->at(static_cast<size_t>(i)))));
}

void setPlace(rt::Array* get, double i, const std::string& v) {
  if (get && i >= 1 && i <= static_cast<double>(get->size())) get->at(static_cast<size_t>(i)) = Value(v);
}

bool addressTooLong(const char* title) {
  rt::callFunction("RMESSAGEBOX", {Value(), Value(title), Value("A cím adatok rövidítendők !")});
  return false;
}

bool yes(const std::string& answer) { return answer.size() == 1 && std::string_view("IJYD").find(answer[0]) != std::string_view::npos; }

}  // namespace

bool P_FOKELL() {
  const Value field = entry::XGETACTIVE();
  if (!field.isObject()) return true;
  const bool local = rt::upper(FILEPATH("FOKSZ.DBF")) == "FOKSZ.DBF";
  if ((local || util::markerFileFound("FOKSZNK.TXT")) && rt::isEmpty(entry::GETVAR())) return true;
  Value foksz, column;
  if (!rt::findVar("foksz", foksz)) return false;
  rt::findVar("nFSzMezo", column);
  const bool ok = lookup::KODELLOEDIT(foksz, Value(false), Value(true), column);
  // The check may have replaced a summary account by the sub-account chosen.
  const Value posting = lookup::KODKIF(foksz, entry::GETVAR(), Value(3), Value(false), nullptr);
  return ok && !rt::isEmpty(posting);
}

bool CIMLENELL(const Value& first) {
  const rt::Array* get = formValues();
  const double from = first.numberOr(0);
  size_t sum = 0;
  for (int i = 0; i < 5; ++i) sum += trimmedLength(get, from + i) + 1;
  table::WorkArea* wa = table::workAreas().currentArea();
  const int pos = wa ? wa->fieldPos("PCIM") : 0;
  if (pos <= 0) return true;
  const size_t width = static_cast<size_t>(wa->structure()[static_cast<size_t>(pos - 1)].len);
  if (sum >= width) return addressTooLong("Cím hossz hiba !");
  return true;
}

bool CIMLENELLSZ(const Value& first) {
  const rt::Array* get = formValues();
  const double from = first.numberOr(0);
  size_t sum = trimmedLength(get, 7);
  for (int i = 0; i < 3; ++i) sum += trimmedLength(get, from + i) + 1;
  if (sum > 80) return addressTooLong("Szállítási cím hossz hiba !");
  return true;
}

bool PADOHIBA(const Value& taxNumber) {
  table::WorkArea* wa = table::workAreas().currentArea();
  std::string who;
  if (wa) {
    const auto fields = wa->structure();
    const int width = fields.empty() ? 4 : fields[0].len;
    who = rt::padl(rt::fixedText(wa->fieldGet(1).numberOr(0), 0), static_cast<size_t>(width)) + " " +
          std::string(rt::rtrim(text(wa->fieldGet(2))));
  }
  const std::string answer = rt::upper(
      rt::callFunction("RMESSAGEBOX", {Value(), Value(text(taxNumber)),
                                       Value("Az adott adószámmal rögzített már partnert:|" + who + "|Jóváhagyja ?"), Value(), Value("IN")})
          .stringOr(""));
  return yes(answer);
}

// Page Down accepts the whole form, so the duplicate is looked for then as well.
bool P_VANADO() {
  const Value value = entry::GETVAR();
  const Value field = entry::XGETACTIVE();
  if (rt::isEmpty(value) || !form::objMember(field, "changed").logicalOr(false)) return true;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa || wa->fieldPos("PADO") <= 0) return true;
  const std::string tax(rt::alltrim(text(value)));
  const uint32_t here = wa->recNo();
  bool result = true;
  auto sameTax = [&] { return std::string(rt::alltrim(text(wa->fieldGet("PADO")))) == tax; };

  int indexOrder = 0;
  Value desc;
  if (rt::findVar(wa->alias().starts_with("R") ? "rpartner" : "partner", desc) && TableDesc::isDescriptor(desc)) {
    const TableDesc d(desc);
    for (int i = 1; i <= d.indexCount() && indexOrder == 0; ++i)
      if (rt::upper(rt::alltrim(d.index(i).key)).starts_with("PADO")) indexOrder = i;
  }
  if (indexOrder > 0 && indexOrder <= wa->orderCount()) {
    const int order = wa->order();
    wa->setOrder(indexOrder);
    wa->seek(Value(tax), false);
    for (; !wa->eof() && sameTax(); wa->skip(1)) {
      if (wa->recNo() != here) {
        result = PADOHIBA(value);
        break;
      }
    }
    wa->setOrder(order);
  } else {
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      if (wa->recNo() != here && sameTax()) {
        result = PADOHIBA(value);
        break;
      }
    }
  }
  wa->goTo(here);
  return result;
}

Value CIMUPDATE(const Value& mode, const Value& getLen, Value& extra) {
  Value none = Value::array({Value()});
  if (mode.numberOr(0) == 1) return none;
  table::WorkArea* wa = table::workAreas().currentArea();
  rt::Array* get = formValues();
  if (!wa || !get) return none;
  const double base = getLen.numberOr(0);
  auto lines = [&](const char* name, size_t wrap) {
    const int pos = wa->fieldPos(name);
    const std::string stored = pos > 0 ? text(wa->fieldGet(pos)) : std::string();
    std::vector<std::string> l = rt::memoLines(rt::strtran(stored, "|", "\r\n"), wrap);
    l.resize(std::max<size_t>(l.size(), 5));
    return l;
  };
  size_t more = 0;
  if (rt::functionExists("CIMHNOVEL")) {
    std::vector<Value> args{extra};
    if (rt::callFunction("CIMHNOVEL", rt::Args(std::span<Value>(args))).logicalOr(false)) {
      extra = args[0];
      more = static_cast<size_t>(std::max(0.0, extra.numberOr(0)));
    } else {
      extra = args[0];
    }
  }
  const auto address = lines("PCIM", 50);
  for (int i = 1; i <= 5; ++i)
    setPlace(get, base + i, rt::padr(address[static_cast<size_t>(i - 1)], (i == 1 || i == 3) ? 25 + more : 10));
  if (static_cast<double>(get->size()) > base + 5) {
    const auto delivery = lines("PSZCIM", 79);
    for (int i = 1; i <= 3; ++i) setPlace(get, base + 5 + i, rt::padr(delivery[static_cast<size_t>(i)], i == 2 ? 10 : 25));
    setPlace(get, 7, rt::padr(delivery[0], 60));
  }
  return none;
}

bool PARTMANUAL(const Value& mode) { return mode.numberOr(0) == 1 && util::markerFileFound("PKODMANU.TXT"); }

bool NOVENYVED(Value* firstLine) {
  const std::string found = FILEPATH("NOVENYV.TXT");
  if (found.empty()) return false;
  if (firstLine) {
    std::string content;
    rt::readFile(rt::resolveTaskPath(found), content);
    const size_t end = content.find_first_of("\r\n");
    *firstLine = Value(std::string(rt::rtrim(content.substr(0, end))));
  }
  return true;
}

bool HITELKERET() { return util::markerFileFound("PHKERET.TXT"); }

std::string taxNumberText(const std::string& stored) {
  std::string digits;
  for (char c : stored) {
    if (c == '-') continue;
    if (c < '0' || c > '9') break;
    digits += c;
  }
  while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
  static const std::string picture = "99999999-9-99";
  const size_t slots = 11;
  if (digits.size() > slots) {
    std::string out = picture;
    for (char& c : out)
      if (c == '9') c = '*';
    return out;
  }
  const std::string filled = std::string(slots - digits.size(), ' ') + digits;
  std::string out;
  size_t next = 0;
  for (char c : picture) out += c == '9' ? filled[next++] : c;
  return out;
}

std::string PARTADO(const Value& partnerCode) {
  Value partner;
  if (!rt::findVar("partner", partner) || !partnerCode.isNumeric() || rt::isEmpty(partnerCode)) return {};
  const std::string stored(rt::alltrim(text(lookup::KODKIF(partner, partnerCode, Value(10), Value(false), nullptr))));
  if (stored.empty() || stored[0] < '0' || stored[0] > '9') return {};
  return taxNumberText(stored);
}

VAB_REGISTER(partners_field_checks) {
  using rt::Args;
  rt::registerFunction("P_FOKELL", [](Args) { return Value(P_FOKELL()); }, 0, 0);
  rt::registerFunction("CIMLENELL", [](Args a) { return Value(CIMLENELL(a[1])); }, 1, 1);
  rt::registerFunction("CIMLENELLSZ", [](Args a) { return Value(CIMLENELLSZ(a[1])); }, 1, 1);
  rt::registerFunction("P_VANADO", [](Args) { return Value(P_VANADO()); }, 0, 0);
  rt::registerFunction("PADOHIBA", [](Args a) { return Value(PADOHIBA(a[1])); }, 1, 1);
  rt::registerFunction("CIMUPDATE", [](Args a) {
    Value extra = a[3];
    Value r = CIMUPDATE(a[1], a[2], extra);
    if (a.count() >= 3) a.ref(3) = extra;
    return r;
  }, 2, 3);
  rt::registerFunction("PARTMANUAL", [](Args a) { return Value(PARTMANUAL(a[1])); }, 0, 1);
  rt::registerFunction("NOVENYVED", [](Args a) {
    Value line = a[1];
    const bool on = NOVENYVED(&line);
    if (on && a.count() >= 1) a.ref(1) = line;
    return Value(on);
  }, 0, 1);
  rt::registerFunction("HITELKERET", [](Args) { return Value(HITELKERET()); }, 0, 0);
  rt::registerFunction("PARTADO", [](Args a) { return Value(PARTADO(a[1])); }, 1, 1);
}

}  // namespace vab::partners
