// Late-payment interest and days late.
#include "finance/settlement/late_interest.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "db/access/access.h"
#include "finance/tables/money_common.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Value;
namespace mc = money_common;

namespace {

struct Period {
  rt::Date from;
  double rate = 0;
  int partner = 0;
};

// The live periods of the rate table; nothing when it is not there, cannot be opened or is empty.
bool readPeriods(std::vector<Period>& out) {
  if (!VANDBFILE("KKAMAT") || !TableDesc::isDescriptor(rt::publics::get("kkamat"))) return false;
  CurrentAreaBack back;
  if (!DBSELECT(rt::publics::get("kkamat"), Value(false), Value(0))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldCount() < 3) return false;
  for (uint32_t r = 1, n = w->lastRec(); r <= n; ++r) {
    w->goTo(r);
    if (w->deleted()) continue;
    const Value d = w->fieldGet(1);
    out.push_back({d.isDate() ? d.asDate() : rt::Date(), w->fieldGet(2).numberOr(0),
                   mc::smallInt(w->fieldGet(3), 0)});
  }
  return !out.empty();
}

// The yearly rate without a rate table: the first two characters of the trimmed first line of
// "KKAMATSZ.TXT"; 20 % where the file is missing or empty or holds no number there.
constexpr double kDefaultYearlyRate = 20;

double markerRate() {
  const auto content = mc::markerContent("KKAMATSZ.TXT");
  if (!content) return kDefaultYearlyRate;
  std::string line = *content;
  if (const size_t nl = line.find_first_of("\r\n"); nl != std::string::npos) line.resize(nl);
  const std::string head(rt::utf8Left(std::string(rt::alltrim(line)), 2));
  size_t used = 0;
  const double rate = rt::parseNumber(head, &used);
  if (used == 0 || !std::isfinite(rate)) {
    if (!content->empty()) mc::quietLog("KKAMATSZ.TXT: no rate in \"" + head + "\"");
    return kDefaultYearlyRate;
  }
  return rate;
}

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

}  // namespace

double KKAMATOSSZ(const Value& due, const Value& paid, const Value& amount, const Value& partner, std::string* text) {
  const rt::Date dueDay = dateOf(due), paidDay = dateOf(paid);
  if (dueDay.empty() || paidDay.empty()) return 0;
  const rt::Date first = dueDay + 1;
  if (paidDay <= first) return 0;
  const double sum = amount.numberOr(0);
  std::vector<Period> all;
  if (!readPeriods(all)) {
    // The days from the first day of interest to the payment, both counted, as the table's
    // periods count them: a rate file gives the same interest as one period at that rate.
    const double rate = markerRate();
    const double days = static_cast<double>(paidDay.julian() - first.julian() + 1);
    return rt::money::quotient(rt::money::times(rt::money::times(days, rate), sum), 36500, 0);
  }
  const int lowest = std::min_element(all.begin(), all.end(), [](const Period& a, const Period& b) {
                       return a.partner < b.partner;
                     })->partner;
  // The partner's own periods, else the general rate, else the lowest code's: each step tried
  // once, so the search always ends.
  int code = mc::smallInt(partner, 0);
  std::vector<Period> mine;
  for (int step = 0; step < 3 && mine.empty(); ++step) {
    for (const Period& p : all)
      if (p.partner == code) mine.push_back(p);
    if (mine.empty()) code = code == 0 ? lowest : 0;
  }
  std::sort(mine.begin(), mine.end(), [](const Period& a, const Period& b) { return a.from > b.from; });
  double total = 0;
  rt::Date end = paidDay;
  std::string out = text ? *text : std::string();
  for (const Period& p : mine) {
    if (p.from > end) continue;
    const rt::Date from = std::max(p.from, first);
    const double days = static_cast<double>(end.julian() - from.julian() + 1);
    total = rt::money::add(total, rt::money::quotient(rt::money::times(rt::money::times(days, p.rate), sum), 36500, 0));
    if (!out.empty()) out = ";" + out;
    out = rt::dtoc(from) + "-" + rt::dtoc(end) + ": " + rt::str(p.rate, 4, 1) + " %" + out;
    if (p.from <= first) break;
    end = p.from - 1;
  }
  if (text) *text = out;
  return total;
}

double KESNAP(const Value& due, const Value& paid) {
  const rt::Date d = dateOf(due), p = dateOf(paid);
  if (d.empty() || p.empty()) return 0;
  return static_cast<double>(p.julian() - (d + 1).julian());
}

VAB_REGISTER(finance_settle_interest) {
  using rt::Args;
  rt::registerFunction("KKAMATOSSZ", [](Args a) {
    std::string text = a[5].isString() ? a[5].asString() : std::string();
    const double r = KKAMATOSSZ(a[1], a[2], a[3], a[4], &text);
    if (a.count() >= 5) a.ref(5) = Value(text);
    return Value::number(r);
  }, 3, 5);
  rt::registerFunction("KESNAP", [](Args a) { return Value::number(KESNAP(a[1], a[2])); }, 2, 2, true);
}

}  // namespace vab::finance::settle
