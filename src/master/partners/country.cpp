#include "master/partners/country.h"

#include <mutex>

#include "db/access/access.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/libraries.h"

namespace vab::partners {

using rt::Value;

namespace {

using rt::text;

// aGet[index] of the running form, NIL when there is no such place.
Value formValue(const Value& index) {
  Value get;
  if (!rt::findVar("aGet", get) || !get.isArray()) return {};
  const double n = index.numberOr(0);
  if (n < 1 || n > static_cast<double>(get.asArray()->size())) return {};
  return get.asArray()->at(static_cast<size_t>(n));
}

// The EU country table selected (no lock, order 1), the caller's work area remembered and
// selected again when this goes out of scope.
class EuTable {
 public:
  EuTable() : was_(table::workAreas().current()) {
    Value desc;
    if (!rt::findVar("euorszag", desc) || !TableDesc::isDescriptor(desc)) return;
    if (!DBSELECT(desc, Value(false), Value(1))) return;
    area_ = table::workAreas().currentArea();
    desc_ = desc;
  }
  ~EuTable() { table::workAreas().select(was_); }
  EuTable(const EuTable&) = delete;
  EuTable& operator=(const EuTable&) = delete;

  table::WorkArea* area() const { return area_; }
  const Value& descriptor() const { return desc_; }
  // The code padded with blanks to the width of the code field.
  std::string padded(std::string code) const {
    const auto fields = area_->structure();
    const size_t width = fields.empty() ? code.size() : static_cast<size_t>(fields[0].len);
    if (code.size() < width) code.append(width - code.size(), ' ');
    return code;
  }
  bool seek(const std::string& code) { return area_->seek(Value(padded(code)), false); }
  void reselectCaller() const { table::workAreas().select(was_); }

 private:
  int was_;
  table::WorkArea* area_ = nullptr;
  Value desc_;
};

bool inEuTable(const std::string& code) {
  if (!rt::varExists("euorszag")) return false;
  EuTable eu;
  return eu.area() && eu.seek(code);
}

std::string number(size_t n) { return std::to_string(n); }

// What the online check keeps for the whole run, shared by every thread.
struct OnlineState {
  std::mutex m;
  bool decided = false, available = false;
  bool asked = false;
  std::string answer;
  bool accepted = false;
  std::string lastAccepted;
};

OnlineState& online() {
  static OnlineState s;
  return s;
}

constexpr const char* kLibrary = "ZTEUADO.DLL";

// The per-user opt-out marker: the settings file's name with "MENT" made "EU_E", plus ".TXT".
bool optedOut() {
  const std::string base = rt::callFunction("SETMEMFILE").stringOr("");
  if (base.empty()) return false;
  return VANFILE(rt::strtran(base, "MENT", "EU_E") + ".TXT");
}

bool yesLetter(const std::string& answer) { return answer.size() == 1 && std::string_view("IJYD").find(answer[0]) != std::string_view::npos; }

// The online step of the EU VAT-number check; `result` stands unless the service answers.
void onlineStep(const std::string& num, bool& result) {
  OnlineState& s = online();
  {
    std::lock_guard lock(s.m);
    if (!s.decided) {
      // The library is a registered module, never a file: found when registered.
      s.available = DLLLOAD_R(Value(kLibrary)) != 0 && !optedOut();
      s.decided = true;
    }
    if (!s.available) return;
    // Only a number other than the one the service accepted last is sent again.
    if (s.accepted && s.lastAccepted == num) return;
  }
  const int64_t lib = DLLLOAD_R(Value(kLibrary));
  if (lib == 0) return;
  std::string answer;
  bool ask = false;
  {
    std::lock_guard lock(s.m);
    ask = !s.asked;
    answer = s.answer;
  }
  if (ask) {
    answer = rt::upper(rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("Az adószám helyességét ellenőrzi|a nemzetközi adatbázisban ?"),
                                                      Value("Később sem"), Value("INK")})
                           .stringOr(""));
    std::lock_guard lock(s.m);
    if (!s.asked) {  // a second form asking at the same time: the first answer holds
      s.asked = true;
      s.answer = answer;
    }
    answer = s.answer;
  }
  if (yesLetter(answer)) {
    const Value r = libraryCall(lib, "NetEUAdoszEll", {Value(num)});
    // No logical answer: the service could not be asked, and the pattern result stands.
    if (r.isLogical()) {
      result = r.asLogical();
      if (result) {
        std::lock_guard lock(s.m);
        s.accepted = true;
        s.lastAccepted = num;
      }
    }
  } else if (answer == "K") {
    libraryCall(lib, "NetEUAdoszEll", {Value(false)});
  }
}

}  // namespace

int ORSZPOS() { return 4; }

bool domesticCountry(std::string_view code) { return code.starts_with("H ") || code.starts_with("HU"); }

bool BELFOLDI(const Value& position, const Value& partnerCode) {
  Value partner;
  if (!rt::findVar("partner", partner) || !TableDesc::isDescriptor(partner)) return false;
  // Partner codes are numbers; an empty or foreign value names no partner (and is no key).
  if (!partnerCode.isNumeric() || rt::isEmpty(partnerCode)) return false;
  const Value country = lookup::KODKIF(partner, partnerCode, position, Value(false), nullptr);
  return domesticCountry(text(country));
}

bool EUORSZ(const Value& index) { return inEuTable(text(formValue(index))); }

bool EUORSZF(const Value& code) {
  const std::string c = text(code);
  if (c.empty() || domesticCountry(c)) return false;
  return inEuTable(c);
}

bool PILLESZT(std::string_view number, std::string_view pattern) {
  if (number.size() != pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char n = number[i], p = pattern[i];
    if (p == '9') {
      if (n < '0' || n > '9') return false;
    } else if (rt::upper(std::string(1, n)) != rt::upper(std::string(1, p))) {
      return false;
    }
  }
  return true;
}

Value EUVALIDBLK(const Value& countryIndex, const Value& numberIndex) {
  const std::string src = "{||EUASZELL(" + std::to_string(static_cast<int>(countryIndex.numberOr(0))) + "," +
                          std::to_string(static_cast<int>(numberIndex.numberOr(0))) + ")}";
  return Value(rt::macroBlock(src));
}

bool EUASZELL(const Value& countryIndex, const Value& numberIndex) {
  bool result = true;
  std::string error = "EU adószám hiba !|";
  const std::string num(rt::alltrim(text(formValue(numberIndex))));
  if (rt::varExists("euorszag")) {
    EuTable eu;
    const std::string country = text(formValue(countryIndex));
    if (eu.area() && eu.seek(country)) {
      result = false;
      if (domesticCountry(country) && num.empty()) return true;
      const std::string key = eu.padded(country);
      table::WorkArea* wa = eu.area();
      while (!result && !wa->eof() && text(wa->fieldGet(1)) == key) {
        const std::string pattern(rt::alltrim(text(wa->fieldGet(2))));
        if (PILLESZT(num, pattern)) {
          result = true;
        } else {
          error += "Előírás : " + pattern + ", hossz : " + number(pattern.size()) + "|";
          wa->skip(1);
        }
      }
    }
  }
  if (!result) {
    const std::string answer =
        rt::upper(rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(error + "rögzített : " + num + ", hossz : " + number(num.size())),
                                                   Value("Javít/Elfogad hibásan/Mintát módosít"), Value("JEM")})
                      .stringOr(""));
    if (answer == "E") return true;
    if (answer == "M") {
      Value desc;
      if (rt::findVar("euorszag", desc)) {
        const int was = table::workAreas().current();
        rt::callFunction("DBKARB", {desc});
        table::workAreas().select(was);
      }
    }
    return false;
  }
  if (form::objMember(entry::XGETACTIVE(), "changed").logicalOr(false)) onlineStep(num, result);
  return result;
}

namespace country_detail {
void resetForTests() {
  OnlineState& s = online();
  std::lock_guard lock(s.m);
  s.decided = s.available = s.asked = s.accepted = false;
  s.answer.clear();
  s.lastAccepted.clear();
}
}  // namespace country_detail

VAB_REGISTER(partners_country) {
  using rt::Args;
  rt::registerFunction("ORSZPOS", [](Args) { return Value(ORSZPOS()); }, 0, 0);
  rt::registerFunction("BELFOLDI", [](Args a) { return Value(BELFOLDI(a[1], a[2])); }, 2, 2);
  rt::registerFunction("EUORSZ", [](Args a) { return Value(EUORSZ(a[1])); }, 1, 1);
  rt::registerFunction("EUORSZF", [](Args a) { return Value(EUORSZF(a[1])); }, 1, 1);
  rt::registerFunction("PILLESZT", [](Args a) { return Value(PILLESZT(a[1].stringOr(""), a[2].stringOr(""))); }, 2, 2);
  rt::registerFunction("EUVALIDBLK", [](Args a) { return EUVALIDBLK(a[1], a[2]); }, 2, 2);
  rt::registerFunction("EUASZELL", [](Args a) { return Value(EUASZELL(a[1], a[2])); }, 2, 2);
}

}  // namespace vab::partners
