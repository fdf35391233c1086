// Invoice print and form helpers: print offsets, ruled-line widths, the footer of summed columns,
// an index by its key, the first entry field of the voucher form, the missing-lines box and the
// average-rate switch.
#include <mutex>
#include <optional>
#include <string>

#include "db/access/access.h"
#include "finance/tables/form_detail.h"
#include "finance/tables/form_helpers.h"
#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "sales/helpers/variants.h"
#include "ui/form/entry_state.h"
#include "ui/errorlog.h"
#include "ui/msgbox.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::finance {

using rt::Args;
using rt::Value;

namespace {

struct FfLineWidths {
  double ordinary = 1, second = 0.1;
  bool found = false;
};

std::mutex ffPrintMutex;
std::optional<FfLineWidths> ffLineWidths;
std::optional<bool> ffNoAverageRate;

// A marker file's content that cannot be used: the default stays, and a line in the error log
// (the task's tables stay open) tells why.
void quietLog(const char* file, const char* what) {
  ERRORLOG(rt::makeError(rt::EG_DATATYPE, file, what, {}, "FINANCE"), 2, LogTables::Keep);
}

// A width line: a plain positive number, else nothing (text, binary or an overlong line leaves
// the default).
std::optional<double> widthOf(const std::string& line) {
  const std::string t(rt::alltrim(line));
  if (t.empty() || t.size() > 20) return std::nullopt;
  size_t used = 0;
  const double v = rt::parseNumber(t, &used);
  if (used != t.size() || !(v > 0) || v > 1000) return std::nullopt;
  return v;
}

FfLineWidths readLineWidths() {
  FfLineWidths w;
  const std::string found = FILEPATH("SZLALINE.TXT");
  w.found = !found.empty();
  if (!w.found) return w;
  std::string raw;
  if (!rt::readFile(rt::resolveTaskPath(found), raw)) return w;
  const auto lines = rt::memoLines(rt::cp852ToUtf8(raw), 79);
  if (!lines.empty()) {
    if (auto v = widthOf(lines[0])) w.ordinary = *v;
    else if (!rt::alltrim(lines[0]).empty()) quietLog("SZLALINE.TXT", "line 1 is no width: 1 is kept");
  }
  if (lines.size() > 1) {
    if (auto v = widthOf(lines[1])) w.second = *v;
    else if (!rt::alltrim(lines[1]).empty()) quietLog("SZLALINE.TXT", "line 2 is no width: 0.1 is kept");
  }
  return w;
}

bool printerHasCourier() {
  Value print;
  if (!rt::findVar("oPrint", print) || !print.isObject()) return false;
  try {
    print.asObject()->getMember("nCourier");
    return true;
  } catch (const rt::RuntimeError&) {
    return false;
  }
}

}  // namespace

namespace detail {

std::string financeColSumText(double sum, const Value& column) {
  const Value picture = form::objMember(column, "Picture");
  const std::string pic = picture.isString() ? std::string(rt::alltrim(picture.asString())) : std::string();
  return rt::transform(Value::number(sum, 2), pic.empty() ? std::string("999,999,999") : picture.asString());
}

void resetPrintHelpers() {
  std::lock_guard lock(ffPrintMutex);
  ffLineWidths.reset();
  ffNoAverageRate.reset();
}

}  // namespace detail

void SETSZPRSOR() { util::callIfExists("KROWPOS", {Value(FILEPATH("PRSZAMLA.TXT"))}); }

bool SZLALINEWIDTH(Value& width) {
  FfLineWidths w;
  {
    std::lock_guard lock(ffPrintMutex);
    if (!ffLineWidths) ffLineWidths = readLineWidths();
    w = *ffLineWidths;
  }
  if (util::varValue("SMGrafic").logicalOr(false)) width = Value::number(printerHasCourier() ? w.second : w.ordinary, 2);
  return w.found;
}

int ORDKERES(const Value& desc, const std::string& key) {
  if (!desc.isArray()) return 0;
  const auto& items = desc.asArray()->items;
  for (size_t i = 3; i < items.size(); ++i) {
    const Value& spec = items[i];
    if (spec.isArray() && spec.asArray()->size() >= 2 && spec.asArray()->at(2).isString() && spec.asArray()->at(2).asString() == key)
      return static_cast<int>(i + 1) - 3;
  }
  return 0;
}

// The rounding setting belongs to another edition of the program; this one never has it.
bool KENYER() { return false; }

bool PSZSZAMIR(const Value& aGet) {
  const Value first = aGet.isArray() && aGet.asArray()->size() > 0 ? aGet.asArray()->at(1) : Value();
  const Value text(DATATOSTR(first));
  const Value gets = util::callIfExists("AGETLIST");
  if (gets.isArray() && gets.asArray()->size() > 0) form::callObj(gets.asArray()->at(1), "SetData", {text});
  return true;
}

void RTETHIBA() {
  const Value win = Value::array({Value(20), Value(2), Value(23), Value(40), Value(), Value(true), Value(5), Value(3)});
  util::callIfExists("RMESSAGEBOX", {win, Value(util::pick3("Tétel hiba", "Falsche Titel", "Items error")),
              Value(util::pick3("A tételek hiányoznak,|vagy nem elérhetők !", "Fehlende, oder|unerreichbare Titel !",
                                "Missing or|unaccessable items !"))});
}

bool NEMATLAGAR() {
  {
    std::lock_guard lock(ffPrintMutex);
    if (ffNoAverageRate) return *ffNoAverageRate;
  }
  // The installations that keep no average rate are a switch of the variant registry (their
  // firm codes); an outside routine may say so, else the marker file.
  bool on = sales::variantOn("NEMATLKOD") || util::logicalIfExists("Szulfat", {}, false) || VANFILE("NEMATLAR.TXT");
  std::lock_guard lock(ffPrintMutex);
  if (!ffNoAverageRate) ffNoAverageRate = on;
  return *ffNoAverageRate;
}

VAB_REGISTER(finance_print_helpers) {
  rt::registerFunction("SETSZPRSOR", [](Args) {
    SETSZPRSOR();
    return Value();
  }, 0, 0);
  rt::registerFunction("SZLALINEWIDTH", [](Args a) {
    Value local;
    Value& w = a.count() >= 1 ? a.ref(1) : local;
    return Value(SZLALINEWIDTH(w));
  }, 0, 1);
  rt::registerFunction("ORDKERES", [](Args a) { return Value(ORDKERES(a[1], a[2].stringOr(""))); }, 2, 2, true);
  rt::registerFunction("KENYER", [](Args) { return Value(KENYER()); }, 0, 0, true);
  rt::registerFunction("PSZSZAMIR", [](Args a) { return Value(PSZSZAMIR(a[1])); }, 0, 1);
  rt::registerFunction("RTETHIBA", [](Args) {
    RTETHIBA();
    return Value();
  }, 0, 0);
  rt::registerFunction("NEMATLAGAR", [](Args) { return Value(NEMATLAGAR()); }, 0, 0);
}

}  // namespace vab::finance
