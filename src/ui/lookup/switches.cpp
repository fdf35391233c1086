#include "ui/lookup/switches.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "util/value_text.h"

namespace vab::lookup {

using rt::Value;

namespace {

// One kept value per switch, shared by every thread of the run.
struct Kept {
  std::mutex m;
  std::optional<double> kisker, speckisker;
  std::optional<bool> busut, kozp, kirend, arucsop;
  std::optional<int> lstsor;
  std::optional<ArticlePickerMarkers> picker;
};
Kept& kept() {
  static Kept k;
  return k;
}

template <class T, class F>
T once(std::optional<T> Kept::*slot, F compute) {
  {
    std::lock_guard lock(kept().m);
    if (auto& v = kept().*slot) return *v;
  }
  // Worked out outside the lock: the computation may ask another switch.
  const T value = compute();
  std::lock_guard lock(kept().m);
  auto& v = kept().*slot;
  if (!v) v = value;
  return *v;
}

// The whole content of a file as a number (0 when unreadable, empty or not a number).
double fileNumber(const std::string& path) {
  std::string text;
  if (!rt::readFile(path, text)) return 0;
  return rt::val(text).value;
}

bool beginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

double TELEP_KOD() {
  const std::string path = rt::resolveTaskPath("RAKTKOD.TXT");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return 1;
  return fileNumber(path);
}

double KISKERTPH() {
  return once(&Kept::kisker, [] {
    double site = 2;
    const std::string path = FILEPATH("KKTELEP.TXT");
    if (!path.empty())
      if (const double n = fileNumber(rt::resolveTaskPath(path)); n > 0) site = n;
    return site;
  });
}

double SPECKISKER(const Value& nTelep) {
  return once(&Kept::speckisker, [&] {
    double v = 1;
    if (nTelep.isNumeric() && nTelep.asNumber() == KISKERTPH()) {
      const std::string path = FILEPATH("NKERSPEC.TXT");
      if (!path.empty()) v = fileNumber(rt::resolveTaskPath(path));
    }
    return v;
  });
}

bool BUSUT() {
  return once(&Kept::busut, [] {
    const std::string firm = FELHNEV();
    return beginsWith(firm, "GOMű") || beginsWith(firm, "GOMŰ");
  });
}

bool BUSUTKOZP() {
  return once(&Kept::kozp, [] { return BUSUT() && VANFILE("GOMUT_KP.TXT"); });
}

bool BUSUTKIREND() {
  return once(&Kept::kirend, [] { return BUSUT() && !VANFILE("GOMUT_KP.TXT"); });
}

int AGLSTSOR() {
  return once(&Kept::lstsor, [] { return VANFILE("ACIKKSOR.TXT") ? 1 : 2; });
}

bool VANARUCSOP() {
  return once(&Kept::arucsop, [] { return VANDBFILE("ARUCSOP"); });
}

ArticlePickerMarkers articlePickerMarkers() {
  return once(&Kept::picker, [] {
    auto found = [](const char* f) { return !FILEPATH(f).empty(); };
    return ArticlePickerMarkers{found("KESZLNEM.TXT"), found("BRUTELAR.TXT"), found("MEEGYNEM.TXT"), found("CIKKKSZL.TXT")};
  });
}

namespace switches_detail {
void reset() {
  std::lock_guard lock(kept().m);
  Kept& k = kept();
  k.kisker.reset();
  k.speckisker.reset();
  k.busut.reset();
  k.kozp.reset();
  k.kirend.reset();
  k.arucsop.reset();
  k.lstsor.reset();
  k.picker.reset();
}
}  // namespace switches_detail

VAB_REGISTER(lookup_switches) {
  using rt::Args;
  rt::registerFunction("TELEP_KOD", [](Args) { return Value::number(TELEP_KOD()); }, 0, 0);
  rt::registerFunction("KISKERTPH", [](Args) { return Value::number(KISKERTPH()); }, 0, 0);
  rt::registerFunction("SPECKISKER", [](Args a) { return Value::number(SPECKISKER(a[1])); }, 0, 1);
  rt::registerFunction("BUSUT", [](Args) { return Value(BUSUT()); }, 0, 0);
  rt::registerFunction("BUSUTKOZP", [](Args) { return Value(BUSUTKOZP()); }, 0, 0);
  rt::registerFunction("BUSUTKIREND", [](Args) { return Value(BUSUTKIREND()); }, 0, 0);
  rt::registerFunction("AGLSTSOR", [](Args) { return Value(AGLSTSOR()); }, 0, 0);
  rt::registerFunction("VANARUCSOP", [](Args) { return Value(VANARUCSOP()); }, 0, 0);
}

}  // namespace vab::lookup
