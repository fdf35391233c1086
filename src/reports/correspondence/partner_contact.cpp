#include "reports/correspondence/partner_contact.h"

#include <array>
#include <string_view>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::reports {
namespace {

using rt::Value;

using vab::say;

constexpr std::array<std::string_view, 18> kAccented = {"á", "é", "í", "ó", "ö", "ő", "ú", "ü", "ű",
                                                         "Á", "É", "Í", "Ó", "Ö", "Ő", "Ú", "Ü", "Ű"};

}  // namespace

bool MAILCIMELL(const Value& addressArg) {
  const std::string address(rt::alltrim(addressArg.stringOr("")));
  if (address.empty()) return true;
  const std::string head = "Hibás email cím !";
  if (address.find('@') == std::string::npos) {
    say(head + "|Hiányzik a @ karakter !");
    return false;
  }
  bool dot = false;
  for (size_t i = 0; i < address.size();) {
    for (std::string_view a : kAccented)
      if (address.compare(i, a.size(), a) == 0) {
        say(head + "|Ékezetes karakter nem lehet benne !");
        return false;
      }
    if (address[i] == '.') dot = true;
    ++i;
  }
  if (!dot) {
    say(head + "|Hiányzik a \".\" (pont) karater !");
    return false;
  }
  return true;
}

void PSKYPE(const Value& addressArg) {
  const std::string address(rt::alltrim(addressArg.stringOr("")));
  if (address.empty()) {
    say("Nincs megadva skype cím");
    return;
  }
  util::callOrSay("SKYPEKULD", {Value(), Value(address)}, "A skype hívás");
}

VAB_REGISTER(reports_partner_contact) {
  using rt::Args;
  rt::registerFunction("MAILCIMELL", [](Args a) { return Value(MAILCIMELL(a[1])); }, 0, 1);
  rt::registerFunction("PSKYPE", [](Args a) {
    PSKYPE(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::reports
