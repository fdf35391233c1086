#include "tools/helpers/interaction.h"

#include "platform/rt/registry.h"
#include "ui/entry/yesno.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Value;

std::string MMGKER(int kind) {
  const char* document = kind == 1 ? "A szállító" : kind == 3 ? "A beszállító" : "A számla";
  const int lang = util::languageIndex();
  const std::string title = lang == 2 ? "Lagerstandmodifikation !" : lang == 3 ? "" : "Készletmódosítás következik !";
  const std::string text = lang == 1 ? std::string(document) + " véglegesítése és a|készletváltozás átvezetése következik.|A rögzítés hibátlan ?"
                                     : std::string("O.K. ?");
  return util::callIfExists("RMESSAGEBOX", {Value(), Value(title), Value(text), Value(INGEN(1)), Value(INGEN(2))}).stringOr("");
}

void MINDJELOL(const Value& rows, const Value& browse) {
  if (!rows.isArray() || rows.asArray()->items.empty()) return;
  const Value& first = rows.asArray()->items.front();
  if (!first.isArray() || first.asArray()->items.empty()) return;
  const size_t mark = first.asArray()->items.size();
  for (Value& row : rows.asArray()->items)
    if (row.isArray() && row.asArray()->items.size() >= mark) row.asArray()->items[mark - 1] = Value(true);
  if (browse.isObject()) form::callObj(browse, "RefreshAll");
}

VAB_REGISTER(tools_interaction) {
  using rt::Args;
  rt::registerFunction("MMGKER", [](Args a) { return Value(MMGKER(static_cast<int>(a[1].numberOr(2)))); }, 0, 1);
  rt::registerFunction("MINDJELOL", [](Args a) {
    MINDJELOL(a[1], a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab::tools
