// The library module "ZTEUADO": its NetEUAdoszEll asks the EU VAT-number service whether a
// number is registered. The service address is the setting VAB_VIES_ENDPOINT (the European
// Commission's service when unset). A number: true when registered, false when the service says
// it is not (with a message), NIL with a message when the service cannot be asked. The logical
// false (the clerk does not want the check): nothing. NIL when the clerk gave up the wait.
#include <cstdlib>
#include <optional>

#include "platform/net/offthread.h"
#include "platform/net/vies.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/dialog_words.h"
#include "ui/texts/lang.h"
#include "util/libraries.h"

namespace vab::partners {

using rt::Value;

namespace {

std::string endpoint() {
  const char* e = std::getenv("VAB_VIES_ENDPOINT");
  return e && *e ? std::string(e) : net::viesDefaultEndpoint();
}

using vab::say;

Value netEuAdoszEll(rt::Args a) {
  if (!a[1].isString()) return {};
  const std::string number(rt::alltrim(a[1].asString()));
  // The exchange takes up to its time-out; it runs off the GUI thread so the other windows work
  // meanwhile, and the clerk may give up the wait with Esc (the number stays unchecked).
  const std::optional<net::ViesAnswer> asked = net::runOffThread<net::ViesAnswer>(
      txt("EU adószám ellenőrzése... (Esc: megszakítás)", "EU-USt-IdNr. wird geprüft... (Esc: Abbruch)",
          "checking the EU VAT number... (Esc: cancel)"),
      [where = endpoint(), number] { return net::viesCheck(where, number); });
  if (!asked) return {};
  const net::ViesAnswer& answer = *asked;
  switch (answer.status) {
    case net::ViesStatus::Valid: return Value(true);
    case net::ViesStatus::Invalid:
      say("A(z) " + number + " EU adószám|a nemzetközi adatbázis szerint érvénytelen !");
      return Value(false);
    case net::ViesStatus::Unavailable: break;
  }
  say("A nemzetközi adatbázis nem érhető el,|az adószámot nem ellenőrizte.|" + answer.detail);
  return {};
}

}  // namespace

VAB_REGISTER(partners_eu_vat_online) { registerLibraryModule("ZTEUADO", {{"NetEUAdoszEll", netEuAdoszEll}}); }

}  // namespace vab::partners
