#include "master/partners/account_picker.h"

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"


namespace vab::partners {

using rt::Args;
using rt::Value;

Value OSZTEDIT(const Value& aDBase, const Value&, const Value& nKifMezo, const Value& cStart) {
  VAB_PROC("OSZTEDIT");
  const TableDesc desc(aDBase);  // an argument error when no descriptor is given
  const int textField = nKifMezo.isNil() ? 2 : static_cast<int>(nKifMezo.numberOr(2));
  const Value columns = Value::array({Value(1), Value(textField), Value(3), Value(true)});
  // The headings are the titles of fields 1 and 2 whatever field is shown as text.
  Value headings = Value::array({Value(), Value()});
  const Value& titles = desc.array().size() >= 2 ? desc.array().at(2) : Value();
  if (titles.isArray()) {
    const rt::Array& t = *titles.asArray();
    for (size_t i = 1; i <= 2 && i <= t.size(); ++i) headings.asArray()->at(i) = t.at(i);
  }
  DBSELECT(aDBase, Value(false), Value(1));
  const Value window = Value::array({Value(3), Value(2), Value(24), Value(50), Value(), Value(true), Value(1), Value(1)});
  return rt::callFunction("KODKERES", {window, Value(desc.title()), columns, Value(""), headings, Value(1),
                                      Value(textField), rt::publics::get("bLevelSzin"), Value(), Value(), Value(),
                                      Value(), Value(), cStart});
}

VAB_REGISTER(partners_account_picker) {
  rt::registerFunction("OSZTEDIT", [](Args a) { return OSZTEDIT(a[1], a[2], a[3], a[4]); }, 1, 4);
}

}  // namespace vab::partners
