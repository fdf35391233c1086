#include "tax/online/annulment_form.h"

#include <memory>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "tax/online/v3/interface_version.h"
#include "util/byname.h"

namespace vab::tax {

using rt::Value;
using util::callIfExists;

namespace {

constexpr AnnulmentCode kCodes[] = {
    {"ERRATIC_DATA", "Hibás adattartalom miatti technikai érvénytelenítés"},
    {"ERRATIC_INVOICE_NUMBER", "Hibás számlaszám miatti technikai érvénytelenítés"},
    {"ERRATIC_INVOICE_ISSUE_DATE", "Hibás számla kiállítási dátum miatti technikai érvénytelenítés"},
    {"ERRATIC_ELECTRONIC_HASH_VALUE", "Hibás elektronikus számla hash érték miatti technikai érvénytelenítés"},
};

void say(const std::string& t) { callIfExists("RMESSAGEBOX", {Value(), Value(), Value(t)}); }

Value link(const std::shared_ptr<std::vector<Value>>& values, size_t i, const char* name) {
  return Value(rt::CodeBlock::fromFunction([values, i](rt::Args b) {
    if (b.count() >= 1 && !b[1].isNil()) (*values)[i] = b[1];
    return (*values)[i];
  }, std::string("{|x| ") + name + "}"));
}

}  // namespace

std::vector<AnnulmentCode> annulmentCodes() {
  // Interface 1.1 knows only the first two.
  const size_t n = online::interfaceVersion3() ? std::size(kCodes) : 2;
  return {kCodes, kCodes + n};
}

bool annulmentCodeAllowed(std::string_view code) {
  for (const AnnulmentCode& c : annulmentCodes())
    if (code == c.code) return true;
  return false;
}

std::optional<AnnulmentChoice> annulmentForm(const std::string& number) {
  VAB_PROC("ONLSZLAERVENYT");
  if (!rt::functionExists("READMODALR")) {
    util::callOrSay("READMODALR", {}, "A technikai érvénytelenítés");
    return std::nullopt;
  }
  const std::vector<AnnulmentCode> codes = annulmentCodes();
  // The code's digit and the reason, as the entries edit them.
  auto values = std::make_shared<std::vector<Value>>(
      std::vector<Value>{Value(std::string(" ")), Value(std::string(kAnnulmentReasonMax, ' '))});
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  const int bottom = 8 + static_cast<int>(codes.size());
  callIfExists("ABLAKNYIT", {Value::array({Value(4), Value(2), Value(bottom), Value(77), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({Value("Technikai érvénytelenítés"), callIfExists("WMG", {Value("KJ")})})});
  const auto sayAt = [](int row, const std::string& text) {
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(1), Value(text)});
  };
  const auto get = [&](int row, int col, size_t i, const char* name, const Value& picture) {
    const Value g = callIfExists("GETGEN", {Value(), Value(), Value(), Value(row), Value(col), Value(), Value(),
                                            link(values, i, name), Value(name), picture});
    if (g.isObject()) g.asObject()->setMember("NAME", Value(name));
    getList.asArray()->items.push_back(g);
  };
  sayAt(1, "Számla: " + std::string(rt::alltrim(number)));
  sayAt(2, "Érvénytelenítés kódja");
  get(2, 24, 0, "cKod", Value());
  for (size_t i = 0; i < codes.size(); ++i) sayAt(3 + static_cast<int>(i), "  " + std::to_string(i + 1) + " - " + codes[i].text);
  const int reasonRow = 4 + static_cast<int>(codes.size());
  sayAt(reasonRow, "Érvénytelenítés oka");
  get(reasonRow + 1, 1, 1, "cOka", Value("@S70"));

  std::optional<AnnulmentChoice> chosen;
  for (;;) {
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList}).numberOr(27));
    if (key == 27) break;
    if (key != 3) continue;
    const std::string digit(rt::alltrim((*values)[0].stringOr("")));
    const size_t n = digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9' ? static_cast<size_t>(digit[0] - '0') : 0;
    if (n == 0 || n > codes.size()) {
      say("Válassza ki az érvénytelenítés kódját (1-" + std::to_string(codes.size()) + ") !");
      continue;
    }
    std::string reason(rt::alltrim((*values)[1].stringOr("")));
    if (reason.empty()) {
      say("Az érvénytelenítés okát meg kell adni !");
      continue;
    }
    chosen = AnnulmentChoice{codes[n - 1].code, std::string(rt::utf8Left(reason, kAnnulmentReasonMax))};
    break;
  }
  callIfExists("ABLAKZAR");
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  return chosen;
}

VAB_REGISTER(tax_annulment_form) {
  // {code, reason}, or NIL on Esc.
  rt::registerFunction("ONLSZLAERVENYT", [](rt::Args a) -> Value {
    const std::optional<AnnulmentChoice> c = annulmentForm(a[1].stringOr(""));
    if (!c) return {};
    return Value::array({Value(c->code), Value(c->reason)});
  }, 1, 1);
}

}  // namespace vab::tax
