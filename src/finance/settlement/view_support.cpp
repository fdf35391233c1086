#include "finance/settlement/view_support.h"

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/strings.h"
#include "print/lists/work_name.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::finance::settle::view {

using rt::Value;
using util::callIfExists;

bool WorkTable::create(const std::vector<table::FieldDef>& fields, const std::vector<Value>& headings, const Options& options) {
  try {
    const WorkName claimed = claimWorkName("WD");
    id = claimed.id;
    files.path = claimed.path;
    table::createTable(files.path + ".DBF", fields, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = files.path + ".DBF";
    spec.alias = id;
    spec.shared = false;
    spec.engine = table::Engine::DbfNtx;
    files.area = table::workAreas().use(spec, 0);
    if (files.area == 0) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, "WORKTABLE", "Open error", {Value(id)}));
  } catch (const rt::RuntimeError&) {
    if (!options.quiet) callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A munkaállomány nem hozható létre !")});
    return false;
  }
  desc = makeDescriptor(TableHead{id, options.title, options.lock, {}}, Value::array(headings), Value::array(headings));
  return true;
}

Value blockOf(std::function<Value()> fn, std::string source) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(source)));
}

Value footer(const double& total) {
  return Value(rt::CodeBlock::fromFunction([&total](rt::Args a) {
    if (rt::functionExists("COLSUMSTR")) return rt::callFunction("COLSUMSTR", {Value::number(total, 2), a[1]});
    return Value(rt::fixedText(total, 2));
  }));
}

Value setKey(int key, const Value& block) { return callIfExists("SETKEY_R", {Value(key), block}); }

SavedKeys::SavedKeys() : saved(callIfExists("SAVSETK")) {}
SavedKeys::~SavedKeys() { callIfExists("RESTSETK", {saved}); }

Value member(const Value& obj, const char* name) {
  if (!obj.isObject()) return {};
  try {
    return obj.asObject()->getMember(name);
  } catch (const rt::RuntimeError&) {
    return {};
  }
}

void postKey(const Value& browse, int key) {
  if (browse.isObject()) callIfExists("POSTAPPEVENT", {Value(1048580), Value(key), Value(), browse});
}

void stepCaller(const Value& ownData, const Value& callerData, const Value& key, int reopenKey, const StepSources& sources) {
  postKey(member(ownData, "oBrowse"), 27);
  if (!callerData.isObject()) return;
  const Value browse = member(callerData, "oBrowse");
  const bool up = key.numberOr(0) == 65574;
  const Value steps = Value::array(
      {blockOf([browse, up] {
         if (browse.isObject()) browse.asObject()->callMethod(up ? "up" : "down", {});
         return Value();
       }, up ? sources.up : sources.down),
       blockOf([browse] {
         if (browse.isObject()) browse.asObject()->callMethod("forceStable", {});
         return Value();
       }, sources.stable),
       blockOf([browse, reopenKey] { postKey(browse, reopenKey); return Value(); }, sources.reopen)});
  callerData.asObject()->setMember("bKeyBlock", steps);
}

bool startsWith(const Value& v, std::string_view prefix) {
  if (!v.isString()) return false;
  return std::string_view(v.asString()).substr(0, prefix.size()) == prefix;
}

std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

Value numberOf(const Value& v) {
  if (v.isNumeric()) return v;
  return Value::number(rt::parseNumber(trimmed(v)));
}

bool sameKey(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isString() && b.isString()) return rt::rtrim(a.asString()) == rt::rtrim(b.asString());
  if (a.isNumeric() || b.isNumeric()) return numberOf(a).numberOr(0) == numberOf(b).numberOr(0) && !rt::isEmpty(a);
  return false;
}

std::string programCode() {
  const Value p = callIfExists("PROGNEV");
  return p.isString() ? std::string(rt::rtrim(p.asString())) : std::string("VAB");
}

bool severingAllowed() {
  if (programCode() != "VAB") return true;
  return !util::varValue("lPenzugy").logicalOr(false);
}

std::string keyHelp(const char* letters) { return callIfExists("WMG", {Value(letters)}).stringOr(""); }

}  // namespace vab::finance::settle::view
