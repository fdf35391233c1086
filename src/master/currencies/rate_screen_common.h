// What the rate screens and the bank-rate questions share: the rate descriptors as this task
// sees them, the date part of a bank-rate key, the rate model by name, the message window of
// the rate notices and the widths of the key parts.
#pragma once

#include <string>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::currencies::screens {

// The descriptor in the memory variable `name` as this task sees it (a task that points it at a
// work table of its own reads its copy); NIL when there is none.
inline rt::Value descOf(const char* name) {
  const rt::Value d = util::varValue(name);
  return TableDesc::isDescriptor(d) ? taskView(d) : rt::Value();
}

// The date part of an ARF order 3/4 key: bDtoChar of the date, DTOC while there is none.
inline std::string keyDate(rt::Date d) {
  const rt::Value b = util::varValue("bDtoChar");
  if (b.isBlock()) {
    const rt::Value r = (*b.asBlock())(rt::Value(d));
    if (r.isString()) return r.asString();
  }
  return rt::dtoc(d);
}

// The rate model: 1 forint rates, 2 bank rates, 0 none (also while the tables are undescribed).
inline int rateModel() { return static_cast<int>(util::callIfExists("DEVTIP").numberOr(0)); }

// The message window of the rate notices (MESSAGW), rows 21 to 23 and columns 10 to 67 while
// the finance helpers are not there.
inline rt::Value messageWindow() {
  const rt::Value w = util::callIfExists("MESSAGW");
  if (w.isArray()) return w;
  return rt::Value::array({rt::Value(21), rt::Value(10), rt::Value(23), rt::Value(67), util::varValue("MSGSZIN"), rt::Value(true),
                           rt::Value(5), rt::Value(3)});
}

// A text padded or cut to the width of field `pos` of `w` (the key parts are as wide as their
// fields, so that a seek finds what the index holds).
inline std::string fieldWide(const table::WorkArea& w, int pos, std::string_view s) {
  const size_t width = static_cast<size_t>(w.fieldDef(pos).len);
  return rt::padr(rt::utf8Left(s, width), width);
}

inline bool sameText(const rt::Value& a, std::string_view b) { return rt::rtrim(a.stringOr("")) == rt::rtrim(b); }

}  // namespace vab::currencies::screens
