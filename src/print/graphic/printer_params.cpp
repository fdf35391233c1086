#include "print/graphic/printer_params.h"

#include <cctype>

#include "platform/print/printer_device.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "util/byname.h"
#include "util/hungarian.h"

namespace vab {

using rt::Value;

namespace {

// PRNEVTRAN of the shell when it is there; the same rule otherwise (letters without accents and
// digits, upper case), so the variable name never depends on what is linked.
std::string nameSafe(const std::string& name) {
  Value v = util::callIfExists("PRNEVTRAN", {Value(name)});
  if (v.isString()) return v.asString();
  std::string out;
  for (unsigned char c : EKTELEN(name))
    if (std::isalnum(c)) out += static_cast<char>(std::toupper(c));
  return out;
}

Value readSetting(const char* name, const Value& def) {
  // A missing setting is made with its default, as the settings error handler does.
  Value v;
  if (!rt::publics::tryGet(name, v)) {
    rt::publics::set(name, def);
    return def;
  }
  return v;
}

}  // namespace

std::string printerParamVariable(const std::string& printerName) { return "SM" + nameSafe(printerName); }

void SMPRINTSAV(const std::string& printerName, const Value& settings) {
  rt::publics::set(printerParamVariable(printerName), settings);
  util::callIfExists("PARSAV");
}

std::optional<print::PrinterSettings> applyStoredSettings(QPrinter& printer, const std::string& printerName,
                                                          bool fullSettings) {
  std::optional<print::PrinterSettings> s = print::PrinterSettings::fromValue(SMPRINTPAR(printerName));
  if (!s) return s;
  print::PrinterSettings apply = *s;
  if (apply.printToFile && *apply.printToFile) apply.printToFile.reset();
  try {
    print::applySettings(printer, apply, fullSettings);
  } catch (const rt::RuntimeError&) {
  }
  return s;
}

Value SMPRINTPAR(const std::string& printerName) {
  Value v;
  if (!rt::publics::tryGet(printerParamVariable(printerName), v)) return {};
  return v;
}

Value S_DBOSSZ() { return readSetting("SMDbOssz", Value(true)); }
Value S_SOR_LAP() { return readSetting("SMSor_Lap", Value(0)); }

void SETPRTO(const Value& target) {
  print::PrinterDevice::close();
  if (target.isObject()) {
    Value dev = target.asObject()->getMember("devName");
    if (dev.isBlock()) dev = rt::evalBlock(dev);
    print::PrinterDevice::setPrintQueue(dev.stringOr(""));
  } else if (target.isString() && !target.asString().empty()) {
    print::PrinterDevice::setPrintFile(target.asString(), false);
  }
}

Value LAPDOB(const Value& options, const Value& n, Value* flag) {
  Value x;
  if (options.isArray() && n.isNumeric()) {
    const auto& a = *options.asArray();
    const int64_t i = n.asInt();
    if (i >= 1 && static_cast<size_t>(i) <= a.size()) x = a.at(i);
  }
  if (x.isNumeric()) {
    if (flag) *flag = Value(true);
    x = Value(x.asNumber() > 0);
  }
  if (x.isNil() || (x.isString() && x.asString().find_first_not_of(' ') == std::string::npos)) return Value(true);
  return x;
}

VAB_REGISTER(print_printer_params) {
  rt::registerFunction("SMPRINTSAV", [](rt::Args a) {
    SMPRINTSAV(a[1].stringOr(""), a[2]);
    return Value();
  }, 2, 2);
  rt::registerFunction("SMPRINTPAR", [](rt::Args a) { return SMPRINTPAR(a[1].stringOr("")); }, 1, 1);
  rt::registerFunction("S_DBOSSZ", [](rt::Args) { return S_DBOSSZ(); }, 0, 0);
  rt::registerFunction("S_SOR_LAP", [](rt::Args) { return S_SOR_LAP(); }, 0, 0);
  rt::registerFunction("SETPRTO", [](rt::Args a) {
    SETPRTO(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("LAPDOB", [](rt::Args a) {
    Value* flag = a.count() >= 3 ? &a.ref(3) : nullptr;
    return LAPDOB(a[1], a[2], flag);
  }, 2, 3);
}

}  // namespace vab
