#include "tax/online/connection_test.h"

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "tax/online/exchange_files.h"
#include "tax/online/log_tables.h"
#include "util/byname.h"

namespace vab::tax {

using rt::Value;

namespace {

constexpr const char* kTestKey = "6PEOLFSEMK";

bool plainName(const std::string& n) {
  return !n.empty() && n.find("..") == std::string::npos && n.find('/') == std::string::npos &&
         n.find('\\') == std::string::npos && n.find(':') == std::string::npos;
}

// The request text of the builder, written to "xmlkuld/<file>"; false when there is none or it
// could not be written.
bool writeRequest(const std::string& file, const Value& request) {
  if (!request.isString() || request.asString().empty()) return false;
  if (writeRequestFile(file, request.asString())) return true;
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("xmlkuld/" + file + " írása nem sikerült !")});
  return false;
}

}  // namespace

void OSELESELL() {
  DIRSTRUELL();
  const std::string file = std::string(kTestKey) + "_T.xml";
  const Value request = util::callOrSay("ONLSZLAREQUEST", {Value(5), Value(1), Value(kTestKey)}, "Az online számla kérés");
  if (!writeRequest(file, request)) return;
  Value token = util::callOrSay("OSXMLFELTOLT", {Value(file), Value(5)}, "Az online számla adatküldés");
  const bool works = token.isString() && rt::utf8Length(token.asString()) == 48;
  token = Value();
  if (works) util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A NAV online számla kommunikáció működik !")});
}

void ONLTAXLEKERD(const std::string& name) {
  OSSZLADBF();
  if (!plainName(name)) return;
  DIRSTRUELL();
  const std::string file = "TX" + name + ".xml";
  const Value request = util::callOrSay("ONLSZLAREQUEST", {Value(4), Value(1)}, "Az online számla kérés");
  if (!writeRequest(file, request)) return;
  util::callOrSay("OSXMLFELTOLT", {Value(file), Value(4)}, "Az online számla adatküldés");
}

VAB_REGISTER(tax_connection_test) {
  rt::registerEntryPoint("OSELESELL", [](rt::Args) { OSELESELL(); return Value(); }, 0, 0);
  rt::registerFunction("ONLTAXLEKERD", [](rt::Args a) { ONLTAXLEKERD(a[1].stringOr("")); return Value(); }, 0, 1);
}

}  // namespace vab::tax
