#include "master/prices/partner_dialog.h"

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "util/byname.h"

namespace vab::prices {

using rt::Value;
using util::callIfExists;

PartnerDialog::PartnerDialog(const char* title, int bottom, int column) : getList_(Value::array()), column_(column) {
  hadGetList_ = rt::findVar("GetList", oldGetList_);
  if (hadGetList_) rt::assignVar("GetList", getList_);
  callIfExists("ABLAKNYIT", {Value::array({Value(2), Value(4), Value(bottom), Value(45), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({Value(title), callIfExists("WMG", {Value("Kk")})})});
}

void PartnerDialog::field(const char* label, const char* name, const Value& when, const Value& valid, const Value& picture) {
  ++row_;
  callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row_), Value(2), Value(label)});
  getList_.asArray()->items.push_back(callIfExists(
      "GETGEN", {Value(), Value(), Value(), Value(row_), Value(column_), when, valid, util::varBlock(name), Value(name), picture}));
}

bool PartnerDialog::read(const char* dateVar) {
  callIfExists("HELPCOLLECT", {getList_, Value(), Value(), Value(), Value::array({Value("PARTKOD"), Value("DATTOL"), Value("ACSOP")})});
  int key = 27;
  while (rt::functionExists("READMODALR")) {
    key = static_cast<int>(rt::callFunction("READMODALR", {getList_, Value(), Value(10)}).numberOr(27));
    if (key == 27) break;
    if (key == 3) {
      const Value date = util::varValue(dateVar);
      if (date.isDate() && !date.asDate().empty()) break;
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Töltse ki a dátumokat !")});
    }
  }
  getList_.asArray()->items.clear();
  if (hadGetList_) rt::assignVar("GetList", oldGetList_);
  callIfExists("HELPCLOSE");
  callIfExists("ABLAKZAR");
  return key == 3;
}

}  // namespace vab::prices
