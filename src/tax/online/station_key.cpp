#include "tax/online/station_key.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value.h"
#include "util/byname.h"

namespace vab::tax {

namespace {

std::mutex gKeyMutex;
std::shared_ptr<const std::string> gKey;  // guarded by gKeyMutex

}  // namespace

std::string stationKeyFrom(std::string_view settingsFile, std::string_view edition, int width) {
  std::string name(settingsFile);
  // The settings file name may come with either folder separator.
  if (const size_t slash = name.find_last_of("\\/"); slash != std::string::npos) name = name.substr(slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
  if (name.starts_with("MENT") && name.size() > 4) name = name.substr(4);
  name = std::string(edition) + name;
  if (width < 0) width = 0;
  const size_t w = static_cast<size_t>(width);
  const size_t len = rt::utf8Length(name);
  if (len > w) return std::string(rt::utf8Left(name, w));
  return name + std::string(w - len, ' ');
}

std::string OSUSERAZON(int width) {
  {
    std::lock_guard lock(gKeyMutex);
    if (gKey) return *gKey;
  }
  const std::string file = util::callIfExists("SETMEMFILE").stringOr("");
  std::string edition;
  if (util::callIfExists("PROGNEV").stringOr("") == "ROZI")
    edition = util::markerFileFound("SZAMLAZO.TXT") ? "S" : "P";
  auto key = std::make_shared<const std::string>(stationKeyFrom(file, edition, width));
  std::lock_guard lock(gKeyMutex);
  if (!gKey) gKey = std::move(key);
  return *gKey;
}

namespace station_key_detail {
void reset() {
  std::lock_guard lock(gKeyMutex);
  gKey.reset();
}
}  // namespace station_key_detail

VAB_REGISTER(tax_station_key) {
  rt::registerFunction("OSUSERAZON", [](rt::Args a) {
    return rt::Value(OSUSERAZON(static_cast<int>(a[1].numberOr(0))));
  }, 1, 1);
}

}  // namespace vab::tax
