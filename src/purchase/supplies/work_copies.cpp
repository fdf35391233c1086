#include "purchase/supplies/work_copies.h"

#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/work_files.h"
#include "util/byname.h"

namespace vab::purchase::supplies {

using rt::Value;

namespace {

constexpr const char* kMask = "BSZFEJ?.DBF";

// The letter of the task's entry: one entry runs per task, and another window's entry never
// takes this one's files.
rt::PerTask<std::string>& letters() {
  static rt::PerTask<std::string> m;
  return m;
}

}  // namespace

std::string BSZLA_FILE(bool lNew) {
  std::string& letter = letters().mine();
  if (lNew) {
    const Value listing = rt::callFunction("DIRECTORY", {Value(kMask)});
    letter = sales::KOVWKERES(listing, Value(7), Value(), Value(kMask));
    if (letter.empty())
      util::callIfExists("RMESSAGEBOX", {Value(), Value(),
                                         Value(util::pick3("Nincs szabad munkafájl betűjel (A-Z) !|Zárjon be egy megnyitott beszállítást !",
                                                           "Kein freier Arbeitsdateibuchstabe (A-Z) !|Schließen Sie eine offene Einlieferung !",
                                                           "No free work file letter (A-Z) !|Close an open incoming supply !"))});
  }
  return letter;
}

void BSZERASE(const std::string& cBase) {
  const std::string letter = BSZLA_FILE(false);
  if (letter.empty()) return;
  // SZERASE leaves alone a file another workstation holds, and drops this task's claim.
  sales::SZERASE(rt::upper(cBase) + letter);
}

Value workDescriptor(const Value& real, const std::string& workName) {
  const auto& src = real.asArray()->items;
  std::vector<Value> top;
  top.push_back(Value::array(src[0].asArray()->items));
  top[0].asArray()->items[0] = Value(workName);
  top.push_back(src.size() >= 2 ? src[1] : Value::array());
  top.push_back(src.size() >= 3 ? src[2] : Value::array());
  if (src.size() >= 4 && src[3].isArray()) {
    top.push_back(Value::array(src[3].asArray()->items));
    top[3].asArray()->items[0] = Value(workName);
  }
  return Value::array(std::move(top));
}

Value createWorkCopy(const Value& real, int realArea, const std::string& cBase, int* area) {
  if (area) *area = 0;
  auto& ws = table::workAreas();
  table::WorkArea* rw = ws.area(realArea);
  const std::string letter = BSZLA_FILE(false);
  if (!rw || letter.empty() || !TableDesc::isDescriptor(real)) return {};
  const std::string name = rt::upper(cBase) + letter;
  const std::string base = rt::resolveTaskPath(name);
  // Index and memo files of an earlier copy of the letter go first; the table itself is the
  // claimed file, made anew in place.
  std::error_code ec;
  for (const char* ext : {".NTX", ".CDX", ".DBT", ".FPT"}) std::filesystem::remove(base + ext, ec);
  try {
    table::createTable(base + ".DBF", rw->structure(), rw->engine());
  } catch (const rt::RuntimeError&) {
    return {};
  }
  const Value work = workDescriptor(real, name);
  Value opened;
  if (!DBSELECT(work, Value(false), Value(1), Value(), &opened)) return {};
  if (area) *area = static_cast<int>(opened.numberOr(0));
  return work;
}

namespace work_copies_detail {
void forget() { letters().mine().clear(); }
}  // namespace work_copies_detail

VAB_REGISTER(purchase_supply_work_copies) {
  rt::registerFunction("BSZLA_FILE", [](rt::Args a) { return Value(BSZLA_FILE(a[1].logicalOr(false))); }, 0, 1);
  rt::registerFunction("BSZERASE", [](rt::Args a) { BSZERASE(a[1].stringOr("")); return Value(); }, 1, 1);
}

}  // namespace vab::purchase::supplies
