#include "sales/helpers/print_type.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "sales/helpers/order_switches.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

constexpr const char* kLineVatFile = "TETELAFA.TXT";

int choose(const std::vector<std::string>& entries, const std::vector<std::string>& help, int start, int left, int right) {
  return chooseSetting(entries, help, "Válasszon !", start, left, right);
}

Value setting(const char* name) {
  Value v;
  rt::findVar(name, v);
  return v;
}

// The line-VAT mode as the file in the data directory says, 1 to 3.
int lineVatMode() {
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(kLineVatFile), text)) text.clear();
  return static_cast<int>(std::clamp(rt::val(text).value, 1.0, 3.0));
}

}  // namespace

int chooseSetting(const std::vector<std::string>& entries, const std::vector<std::string>& help, const std::string& title,
                  int start, int left, int right) {
  std::vector<Value> e, h;
  for (const auto& s : entries) e.push_back(Value::array({Value(s)}));
  for (const auto& s : help) h.push_back(Value(s));
  const Value spec = Value::array({Value(6), Value(left), Value(16), Value(right), Value(), Value(true), Value(3), Value(1), Value(-1)});
  const int n = static_cast<int>(util::callIfExists("BOXMENU", {Value::array(std::move(e)), Value::array(std::move(h)),
                                                                Value(title), Value(start), spec, Value(2)})
                                     .numberOr(0));
  util::callIfExists("ABLAKZAR");
  return n >= 1 && static_cast<size_t>(n) <= entries.size() ? n : 0;
}

void SZNYTVAL() {
  VAB_PROC("SZNYTVAL");
  const std::string rows2 = "A tétel ÁFA és bruttó értékek 2 sorban";
  const std::string rows1 = "A tétel ÁFA és bruttó értékek 1 sorban";
  std::vector<std::string> entries = {"Nyomtatás üres lapra I.", "Nyomtatás üres lapra II.", "Nyomtatás nyomtatványra I.",
                                      "Nyomtatás nyomtatványra II."};
  std::vector<std::string> help = {rows2, rows1, rows2, rows1};
  const bool third = rt::utf8Length(setting("P_ASZAM_").stringOr("")) <= 6;
  if (third) {
    entries.emplace_back("Nyomtatás üres lapra III.");
    help.push_back(rows1 + ", egységár Áfa rovattal");
  }
  const int mode = lineVatMode();
  const int type = static_cast<int>(setting("SMSzNyTip").numberOr(1));
  int start = type < 2 ? type + mode - 1 : type < 3 ? type + mode : type + 2;
  // Blank paper with the unit-price VAT column is what the third layout stores.
  if (type == 1 && mode == 3 && third) start = 5;
  start = std::clamp(start, 1, static_cast<int>(entries.size()));

  const int n = choose(entries, help, start, 20, 60);
  if (n == 0) return;
  const int newType = n == 3 || n == 4 ? 2 : 1;
  const int newMode = n == 5 ? 3 : n > 2 ? n - 2 : n;
  rt::assignVar("SMSzNyTip", Value(newType));
  rt::writeFileAtomic(rt::resolveTaskPath(kLineVatFile), std::to_string(newMode));
  util::callIfExists("PARSAV");
  int now = 0;
  TETELAFA(now, true);
}

void SZPSZVAL() {
  VAB_PROC("SZPSZVAL");
  if (!rt::varExists("SMPLSzov")) rt::publics::set("SMPLSzov", Value(false));
  const std::vector<std::string> entries = {"\"n. példány\" szöveg", "\"n. eredeti nyomtatás\" szöveg"};
  const int n = choose(entries, entries, rt::isEmpty(setting("SMPLSzov")) ? 1 : 2, 20, 57);
  if (n == 0) return;
  rt::assignVar("SMPLSzov", Value(n == 2));
  util::callIfExists("PARSAV");
}

void PTARGEPVAN() {
  VAB_PROC("PTARGEPVAN");
  const int n = choose({"Pénztárgép nincs", "Pénztárgép van"}, {"Pénztárgép nincs", "Pénztárgép csatlakozik a rendszerhez"},
                       setting("SMPtarGep").logicalOr(false) ? 2 : 1, 15, 55);
  if (n == 0) return;
  rt::assignVar("SMPtarGep", Value(n == 2));
  util::callIfExists("PARSAV");
}

VAB_REGISTER(sales_print_type) {
  using rt::Args;
  rt::registerEntryPoint("SZNYTVAL", [](Args) {
    SZNYTVAL();
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("SZPSZVAL", [](Args) {
    SZPSZVAL();
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("PTARGEPVAN", [](Args) {
    PTARGEPVAN();
    return Value();
  }, 0, 0);
}

}  // namespace vab::sales
