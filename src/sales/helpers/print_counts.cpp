#include "sales/helpers/print_counts.h"

#include <atomic>
#include <filesystem>
#include <optional>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "sales/helpers/variants.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

// The number a marker file holds (its whole content), 0 when unreadable or not a number.
double contentNumber(const std::string& path) {
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(path), text)) return 0;
  return rt::val(text).value;
}

// The number of a marker file found on the data path list; nothing when it is not found.
std::optional<double> marker(const char* file) {
  const std::string path = FILEPATH(file);
  if (path.empty()) return std::nullopt;
  return contentNumber(path);
}

std::atomic<double> keptCopies{-1};

}  // namespace

double SZLAPLD(const Value& lDeliv) {
  double count = 1;
  if (auto n = marker("SZLAPLD.TXT")) count = *n;
  if (auto n = marker("SZLAPLDW.TXT")) count = *n;
  if (!rt::isEmpty(lDeliv))
    if (auto n = marker("SZALLPLD.TXT")) {
      count = *n;
      if (auto w = marker("SZALLPLW.TXT")) count = *w;
    }
  return count;
}

double RENDVPLD() {
  if (const double k = keptCopies.load(); k >= 0) return k;
  double count = variantOn("LVOZOVE") && util::varValue("SMGrafic").logicalOr(false) ? 2 : 1;
  if (auto n = marker("RENDVPLD.TXT"); n && *n > 0 && *n < 5) count = *n;
  double expected = -1;
  keptCopies.compare_exchange_strong(expected, count);
  return keptCopies.load();
}

double MARSOR() {
  std::error_code ec;
  const std::string path = rt::resolveTaskPath("MARVOSOR.TXT");
  return std::filesystem::is_regular_file(path, ec) ? contentNumber(path) : 0;
}

namespace print_counts_detail {
void reset() { keptCopies.store(-1); }
}  // namespace print_counts_detail

VAB_REGISTER(sales_print_counts) {
  using rt::Args;
  rt::registerFunction("SZLAPLD", [](Args a) { return Value::number(SZLAPLD(a[1])); }, 0, 1, true);
  rt::registerFunction("RENDVPLD", [](Args) { return Value::number(RENDVPLD()); }, 0, 0, true);
  rt::registerFunction("MARSOR", [](Args) { return Value::number(MARSOR()); }, 0, 0, true);
}

}  // namespace vab::sales
