#include "master/prices/decimals.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "util/byname.h"

namespace vab::prices {

using rt::Value;

namespace {

// Settings are written by the start-up before any function thread exists and read per line by
// every thread: atomics keep the reads free of locks and of tearing.
std::atomic<int> gSzeBelf{1}, gSzeDev{2}, gSztBelf{1}, gSztDev{2};

std::mutex gTotalsMutex;
std::optional<int> gTotals;

// A marker file's number taken as a count of decimals: whole places only, and within what a
// double can carry (a "1.5" line gives 1, a huge one 15).
int placesOf(double v) {
  if (!std::isfinite(v)) return v < 0 ? -15 : 15;
  return static_cast<int>(std::clamp(std::trunc(v), -15.0, 15.0));
}

// The text of a marker file found on the data path; nothing when it is not found.
std::optional<std::string> markerText(const char* name) {
  const std::string found = FILEPATH(name);
  if (found.empty()) return std::nullopt;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(found), text)) text.clear();
  return text;
}

// KEREKOLV: the leading number of a line of the text (split as a memo is shown, 79 wide), or
// nothing when that line does not begin with a digit.
std::optional<int> KEREKOLV(const std::string& text, size_t line) {
  const std::vector<std::string> lines = rt::memoLines(text, 79);
  if (line == 0 || line > lines.size()) return std::nullopt;
  const std::string& l = lines[line - 1];
  if (l.empty() || !std::isdigit(static_cast<unsigned char>(l[0]))) return std::nullopt;
  return placesOf(rt::val(l).value);
}

}  // namespace

Decimals decimals() {
  return {gSzeBelf.load(std::memory_order_relaxed), gSzeDev.load(std::memory_order_relaxed),
          gSztBelf.load(std::memory_order_relaxed), gSztDev.load(std::memory_order_relaxed)};
}

void SETKEREKIT() {
  Decimals d;
  if (auto text = markerText("SZEKEREK.TXT")) {
    d.szeBelf = KEREKOLV(*text, 1).value_or(d.szeBelf);
    d.szeDev = KEREKOLV(*text, 2).value_or(d.szeDev);
  }
  if (auto text = markerText("SZTKEREK.TXT")) {
    d.sztBelf = KEREKOLV(*text, 1).value_or(d.sztBelf);
    d.sztDev = KEREKOLV(*text, 2).value_or(d.sztDev);
  }
  gSzeBelf = d.szeBelf;
  gSzeDev = d.szeDev;
  gSztBelf = d.sztBelf;
  gSztDev = d.sztDev;
  rt::publics::set("nSzeKerekBelf", Value(d.szeBelf));
  rt::publics::set("nSzeKerekDev", Value(d.szeDev));
  rt::publics::set("nSztKerekBelf", Value(d.sztBelf));
  rt::publics::set("nSztKerekDev", Value(d.sztDev));
}

int SZLAKEREK(const Value& kind, const Value& currency) {
  const bool domestic = currency.isNil() || rt::isEmpty(currency);
  return kind.isNumeric() && kind.asNumber() == 1 ? lineDecimals(domestic) : unitDecimals(domestic);
}

int N_KEREK() {
  std::lock_guard lock(gTotalsMutex);
  if (!gTotals) {
    const auto text = markerText("KEREKIT.TXT");
    gTotals = text ? placesOf(rt::val(*text).value) : 1;
  }
  return *gTotals;
}

int defaultCurrencyDecimals() {
  const Value v = util::callIfExists("DEVKEREK");
  return v.isNumeric() ? placesOf(v.asNumber()) : 2;
}

namespace detail {
void forgetTotalsDecimals() {
  std::lock_guard lock(gTotalsMutex);
  gTotals.reset();
}
}  // namespace detail

VAB_REGISTER(prices_decimals) {
  using rt::Args;
  rt::registerFunction("SETKEREKIT", [](Args) { SETKEREKIT(); return Value(); }, 0, 0);
  rt::registerFunction("SZLAKEREK", [](Args a) { return Value(SZLAKEREK(a[1], a[2])); }, 0, 2, true);
  rt::registerFunction("N_KEREK", [](Args) { return Value(N_KEREK()); }, 0, 0);
}

}  // namespace vab::prices
