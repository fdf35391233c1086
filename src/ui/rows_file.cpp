#include "ui/rows_file.h"

#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

std::string rowsFileText(const Value& rows) {
  std::string text;
  if (!rows.isArray()) return text;
  for (const Value& row : rows.asArray()->items) {
    if (row.isArray())
      for (const Value& v : row.asArray()->items) text += DATATOSTR(v) + "\t";
    text += "\r\n";
  }
  return text;
}

bool RSARRAYSAV(const Value& rows, const std::string& file) {
  if (file.empty()) return false;
  return rt::writeFileAtomic(rt::resolveTaskPath(file), rowsFileText(rows));
}

VAB_REGISTER(ui_rows_file) {
  rt::registerFunction("RSARRAYSAV", [](rt::Args a) { return Value(RSARRAYSAV(a[1], a[2].stringOr(""))); }, 2, 2);
}

}  // namespace vab
