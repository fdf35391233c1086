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

// One code line: its 20 code columns as they stand, and the positions of its code among the
// text codes and among the numeric codes (0: not taken in that mode).
struct FfAdvanceLists {
  std::vector<std::string> textCodes;  // list 1, compared as text
  std::vector<double> numCodes;        // list 1, compared as numbers (value > 0)
  std::vector<std::string> accounts[3];
  std::vector<std::string> moreText;   // list 5
  std::vector<double> moreNum;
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

void takeCode(const std::string& line, std::vector<std::string>& text, std::vector<double>& num) {
  const std::string code(rt::substr(line, 1, 20));
  if (rt::alltrim(code).empty()) return;
  text.push_back(code);
  if (const double v = rt::val(code).value; v > 0) num.push_back(v);
}

int accountWidth() {
  Value v;
  if (rt::publics::tryGet("nFokszLen", v) && !rt::isEmpty(v) && v.isNumeric() && v.asInt() > 0) return static_cast<int>(v.asInt());
  return 9;
}

FfAdvanceLists load() {
  FfAdvanceLists l;
  const size_t width = static_cast<size_t>(accountWidth());
  for (const std::string& physical : fileLines("ELOLEG.TXT")) {
    const std::string line(rt::alltrim(physical));
    const size_t len = rt::utf8Length(line);
    for (int i = 0; i < 3; ++i) {
      const std::string cols(rt::substr(line, 21 + 10 * i, 10));
      if (len > static_cast<size_t>(22 + 10 * i) && rt::val(cols).value > 0) l.accounts[i].push_back(rt::padr(cols, width));
    }
    takeCode(line, l.textCodes, l.numCodes);
  }
  for (const std::string& physical : fileLines("ELOLEGM.TXT")) takeCode(std::string(rt::alltrim(physical)), l.moreText, l.moreNum);
  return l;
}

// The position (1-based) of the code in a list, 0 when absent. Whole trimmed codes are compared,
// so a short code never matches a longer one and an empty code matches nothing.
size_t position(const Value& code, const std::vector<std::string>& text, const std::vector<double>& num) {
  if (code.isNumeric()) {
    const double c = code.asNumber();
    for (size_t i = 0; i < num.size(); ++i)
      if (num[i] == c) return i + 1;
    return 0;
  }
  const std::string c(rt::alltrim(code.stringOr("")));
  if (c.empty()) return 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (rt::alltrim(text[i]) == c) return i + 1;
  return 0;
}

}  // namespace

bool ELOLEGKOD(const Value& code, Value* account, const Value& selector, const Value& alternative) {
  const FfAdvanceLists* l;
  {
    std::lock_guard lock(ffAdvanceMutex);
    if (!ffAdvance) ffAdvance = load();
    l = &*ffAdvance;
  }
  if (const size_t at = position(code, l->textCodes, l->numCodes); at > 0) {
    if (account && selector.isLogical()) {
      if (!selector.asLogical()) {
        const auto& list = l->accounts[alternative.logicalOr(false) ? 1 : 2];
        if (list.size() >= at) *account = Value(list[at - 1]);
      }
      if (rt::isEmpty(*account) && l->accounts[0].size() >= at) *account = Value(l->accounts[0][at - 1]);
    }
    return true;
  }
  return position(code, l->moreText, l->moreNum) > 0;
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
