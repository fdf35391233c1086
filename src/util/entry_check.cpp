#include "util/entry_check.h"

#include <mutex>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

namespace {

std::mutex gCountMutex;
Value gLastCount;  // program-wide: shared by every thread and progress window

}  // namespace

bool GLELL(const Value& allowed, const Value& upperFlag) {
  VAB_PROC("GLELL");
  Value field = util::callIfExists("XGETACTIVE");
  if (!field.isObject()) return false;
  auto buffer = [&field] { return util::callIfExists("GETBUFFER", {field}).stringOr(""); };
  const std::string text = buffer();
  if (!rt::isEmpty(upperFlag)) {
    const std::string up = H_UPPER(text);
    if (up != text) util::callIfExists("GETBUFFER", {field, Value(up)});  // the field's SetData
  }
  // An empty text occurs in every text, as the "$" test has it.
  return allowed.stringOr("").find(buffer()) != std::string::npos;
}

std::string LMEGALLIT() {
  VAB_PROC("LMEGALLIT");
  static const char* const t[3][4] = {
      {"Felhasználói megszakítás", "A feldolgozásból kilép ?", "Folytat/Kilép/Listáz", "FKL"},
      {"Benutzer Anhalt", "Wollen Sie wirklich verlassen ? ", "Weiter/Verlassen/Listen", "WVL"},
      {"User interrupt", "Do You really want to exit ?", "Continue/Exit/List", "CEL"},
  };
  const auto& r = t[util::languageIndex() - 1];
  return util::callIfExists("RMESSAGEBOX", {Value(), Value(r[0]), Value(r[1]), Value(r[2]), Value(r[3])}).stringOr(" ");
}

void KIVDBIR(const Value& position, const Value& count, const Value& text, Value* result) {
  KIVDBIR(position, count, text, result, 0);
}

void KIVDBIR(const Value& position, const Value& count, const Value& text, Value* result, int lang) {
  VAB_PROC("KIVDBIR");  // the progress window looks at the user's input for this caller
  Value shown;
  {
    std::lock_guard lk(gCountMutex);
    const bool same = !rt::isEmpty(gLastCount) && count.isNumeric() && gLastCount.isNumeric() &&
                      gLastCount.asNumber() == count.asNumber();
    if (!same) {
      const int i = lang >= 1 && lang <= 3 ? lang : util::languageIndex();
      static const char* const unit[] = {" db ", " Rekord ", " record "};
      static const char* const selected[] = {"kiválasztott", "ausgewählt", "selected"};
      shown = Value(LTRIMSTR(count) + unit[i - 1] + (rt::isEmpty(text) ? std::string(selected[i - 1]) : text.stringOr("")));
    }
  }
  Value r = util::callIfExists("MOZIZ", {position, shown});
  if (result) *result = r;
  std::lock_guard lk(gCountMutex);
  gLastCount = count;
}

namespace detail {
void resetKivdbir() {
  std::lock_guard lk(gCountMutex);
  gLastCount = Value();
}
}  // namespace detail

VAB_REGISTER(util_entry_check) {
  using rt::Args;
  rt::registerFunction("GLELL", [](Args a) { return Value(GLELL(a[1], a[2])); }, 0, 2);
  rt::registerFunction("LMEGALLIT", [](Args) { return Value(LMEGALLIT()); }, 0, 0);
  rt::registerFunction("KIVDBIR", [](Args a) {
    Value* res = a.count() >= 4 ? &a.ref(4) : nullptr;
    KIVDBIR(a[1], a[2], a[3], res);
    return Value();
  }, 0, 4);
}

}  // namespace vab
