// Advance-payment article codes ("ELOLEG.TXT" with up to three ledger accounts a line,
// "ELOLEGM.TXT" with further codes) and the online-invoice wrappers of the line price arithmetic.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/tables/form_detail.h"
#include "finance/tables/form_helpers.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"

namespace vab::finance {

using rt::Args;
using rt::Value;

namespace {

// One code line: its 20 code columns as they stand, their numeric value (0 when not above 0)
// and the line's own accounts ("" where the line has none).
struct FfAdvanceCode {
  std::string text;
  double number = 0;
  std::string accounts[3];
};

struct FfAdvanceLists {
  std::vector<FfAdvanceCode> codes;  // "ELOLEG.TXT"
  std::vector<FfAdvanceCode> more;   // "ELOLEGM.TXT"
};

std::mutex ffAdvanceMutex;
std::optional<FfAdvanceLists> ffAdvance;

std::vector<std::string> fileLines(std::string_view name) {
  const std::string found = FILEPATH(name);
  if (found.empty()) return {};
  std::string raw;
  if (!rt::readFile(rt::resolveTaskPath(found), raw)) return {};
  return rt::memoLines(rt::cp852ToUtf8(raw), 79);
}

bool takeCode(const std::string& line, FfAdvanceCode& c) {
  c.text = std::string(rt::substr(line, 1, 20));
  if (rt::alltrim(c.text).empty()) return false;
  if (const double v = rt::val(c.text).value; v > 0) c.number = v;
  return true;
}

int accountWidth() {
  Value v;
  if (rt::publics::tryGet("nFokszLen", v) && !rt::isEmpty(v) && v.isNumeric() && v.asInt() > 0) return static_cast<int>(v.asInt());
  return 9;
}

// Each code keeps the accounts of its own line: a line whose code columns are blank gives
// accounts to no code, so it cannot shift the accounts of the codes after it.
FfAdvanceLists load() {
  FfAdvanceLists l;
  const size_t width = static_cast<size_t>(accountWidth());
  for (const std::string& physical : fileLines("ELOLEG.TXT")) {
    const std::string line(rt::alltrim(physical));
    const size_t len = rt::utf8Length(line);
    FfAdvanceCode c;
    if (!takeCode(line, c)) continue;
    for (int i = 0; i < 3; ++i) {
      const std::string cols(rt::substr(line, 21 + 10 * i, 10));
      if (len > static_cast<size_t>(22 + 10 * i) && rt::val(cols).value > 0) c.accounts[i] = rt::padr(cols, width);
    }
    l.codes.push_back(std::move(c));
  }
  for (const std::string& physical : fileLines("ELOLEGM.TXT")) {
    FfAdvanceCode c;
    if (takeCode(std::string(rt::alltrim(physical)), c)) l.more.push_back(std::move(c));
  }
  return l;
}

// The position (1-based) of the code in a list, 0 when absent. Whole trimmed codes are compared,
// so a short code never matches a longer one and an empty code matches nothing.
// The code's entry, null when absent. Whole trimmed codes are compared, so a short code never
// matches a longer one and an empty code matches nothing; a number matches a line whose code
// is that number (above 0).
const FfAdvanceCode* find(const Value& code, const std::vector<FfAdvanceCode>& list) {
  if (code.isNumeric()) {
    const double c = code.asNumber();
    for (const FfAdvanceCode& e : list)
      if (e.number > 0 && e.number == c) return &e;
    return nullptr;
  }
  const std::string c(rt::alltrim(code.stringOr("")));
  if (c.empty()) return nullptr;
  for (const FfAdvanceCode& e : list)
    if (rt::alltrim(e.text) == c) return &e;
  return nullptr;
}

}  // namespace

bool ELOLEGKOD(const Value& code, Value* account, const Value& selector, const Value& alternative) {
  const FfAdvanceLists* l;
  {
    std::lock_guard lock(ffAdvanceMutex);
    if (!ffAdvance) ffAdvance = load();
    l = &*ffAdvance;
  }
  if (const FfAdvanceCode* e = find(code, l->codes)) {
    if (account && selector.isLogical()) {
      if (!selector.asLogical()) {
        const std::string& other = e->accounts[alternative.logicalOr(false) ? 1 : 2];
        if (!other.empty()) *account = Value(other);
      }
      if (rt::isEmpty(*account) && !e->accounts[0].empty()) *account = Value(e->accounts[0]);
    }
    return true;
  }
  return find(code, l->more) != nullptr;
}

namespace detail {
void resetAdvanceCodes() {
  std::lock_guard lock(ffAdvanceMutex);
  ffAdvance.reset();
}
}  // namespace detail

VAB_REGISTER(finance_advance_codes) {
  auto elolegkod = [](Args a) {
    Value* account = a.count() >= 2 ? &a.ref(2) : nullptr;
    return Value(ELOLEGKOD(a[1], account, a[3], a[4]));
  };
  rt::registerFunction("ELOLEGKOD", elolegkod, 1, 4);
  rt::registerFunction("OSELOLEGKOD", elolegkod, 1, 4);
  // The online invoice data and the tax-audit export reach the line price arithmetic through
  // these, their arguments handed on unchanged (references too).
  rt::registerFunction("OSNETAR", [](Args a) { return rt::callFunction("NETAR", a); }, 0, 4);
  rt::registerFunction("OSKEREKAR", [](Args a) { return rt::callFunction("KEREKAR", a); }, 0, 3);
}

}  // namespace vab::finance
