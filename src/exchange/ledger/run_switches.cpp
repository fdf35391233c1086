#include "exchange/ledger/run_switches.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "db/access/access.h"
#include "exchange/ledger/kept_values.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::ledger {

using rt::Value;
namespace fs = std::filesystem;

namespace {

rt::Date fileDate(const std::string& path) {
  std::error_code ec;
  const auto t = fs::last_write_time(path, ec);
  if (ec) return {};
  const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      t - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  const std::time_t tt = std::chrono::system_clock::to_time_t(sys);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return rt::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace

double SZEURSZORZ() {
  {
    std::lock_guard lock(kept::mutex);
    if (kept::eurRate) return *kept::eurRate;
  }
  const std::string found = FILEPATH("SZKDEVSZ.TXT");
  std::string file = found.empty() ? rt::resolveTaskPath("SZKDEVSZ.TXT") : rt::resolveTaskPath(found);
  double rate = 0;
  std::string text(20, ' ');
  bool ask = true;
  if (!found.empty()) {
    const std::optional<std::string> read = kept::markerText(file);
    if (read) text = *read;
    rate = rt::val(std::string(rt::alltrim(text))).value;
    // Today's rate stands without a question, unless what the file holds is no rate at all.
    ask = rate <= 0 || fileDate(file) != rt::clock::today();
  }
  while (ask) {
    const Value spec = Value::array({Value(6), Value(15), Value(18), Value(65), Value(), Value(true), Value(3), Value(1)});
    const Value entered = rt::callFunction("MEDIT", {Value(text), spec, Value("EUR árfolyam a külföldi számlákra"), Value(true),
                                                     Value(), Value(true)});
    const std::string typed(entered.isString() ? rt::alltrim(entered.asString()) : std::string_view());
    if (typed.empty()) continue;
    const double v = rt::val(typed).value;
    if (!(v > 200 && v < 450)) {
      text = entered.asString();
      continue;
    }
    rate = v;
    rt::writeFileAtomic(file, entered.asString());
    ask = false;
  }
  std::lock_guard lock(kept::mutex);
  if (!kept::eurRate) kept::eurRate = rate;
  return *kept::eurRate;
}

bool LOCALWORK(Value& drive) {
  bool on = false;
  std::string letter;
  {
    std::lock_guard lock(kept::mutex);
    if (!kept::localWork) {
      kept::localWork = VANFILE("SZLOKWRK.TXT");
      const char* env = std::getenv("RVAB");
      kept::workDrive = env && *env ? env : "V";
    }
    on = *kept::localWork;
    letter = kept::workDrive;
  }
  if (on) drive = Value(letter);
  return on;
}

VAB_REGISTER(ledger_run_switches) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("SZEURSZORZ", [](Args) { return Value::number(SZEURSZORZ()); }, 0, 0);
  registerFunction("LOCALWORK", [](Args a) {
    Value drive = a[1];
    const bool on = LOCALWORK(drive);
    if (on && a.count() >= 1) a.ref(1) = drive;
    return Value(on);
  }, 0, 1);
}

}  // namespace vab::ledger
