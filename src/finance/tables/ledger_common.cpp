#include "finance/tables/ledger_common.h"

#include <algorithm>
#include <cmath>

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/errorlog.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::ledger_common {

using rt::Value;

namespace {

// A marker holding a number is one short line; anything longer is some other file.
constexpr size_t kMarkerMax = 64;

bool printable(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 32 || c == '\r' || c == '\n' || c == '\t' || c == 26;  // 26: the DOS end-of-file mark
  });
}

}  // namespace

using util::callIfExists;

std::string box(const std::string& text, const Value& captions, const Value& letters) {
  return callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), captions, letters}).stringOr("");
}

bool yes(const std::string& letter) {
  return !letter.empty() && std::string_view("IJY").find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])))) !=
                                std::string_view::npos;
}

Value desc(const char* name) { return util::varValue(name); }

Value activeField() {
  const Value f = callIfExists("XGETACTIVE");
  return f.isObject() ? f : Value();
}

std::string fieldText(const Value& field) {
  if (!field.isObject()) return {};
  return form::callObj(field, "GetData").stringOr("");
}

void setField(const Value& field, const Value& value) {
  if (field.isObject()) form::callObj(field, "SetData", {value});
}

void quietLog(const std::string& what, const std::string& detail) {
  ERRORLOG(rt::makeError(rt::EG_DATATYPE, what, detail, {}, "FINANCE"), 2, LogTables::Keep);
}

double markerNumber(const std::string& path, const char* name, double fallback) {
  if (path.empty()) return fallback;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(path), text)) {
    quietLog(name, "the file cannot be read");
    return fallback;
  }
  if (text.size() > kMarkerMax || !printable(text)) {
    quietLog(name, "the content is no number (binary or too long)");
    return fallback;
  }
  const size_t eof = text.find('\x1a');
  if (eof != std::string::npos) text.resize(eof);
  const std::string t(rt::alltrim(text));
  if (t.empty()) return fallback;
  size_t used = 0;
  const double v = rt::parseNumber(t, &used);
  if (used == 0 || !std::isfinite(v)) {
    quietLog(name, "the content is no number");
    return fallback;
  }
  return v;
}

bool switchOn(std::string_view name) { return util::logicalIfExists(name, {}, false); }

bool beginsWith(std::string_view text, std::string_view constant) {
  return !constant.empty() && text.size() >= constant.size() && text.substr(0, constant.size()) == constant;
}

std::string trim(std::string_view s) { return std::string(rt::alltrim(s)); }

ChartRow chartRow(const char* chart, std::string_view account, bool keepCurrent) {
  ChartRow r;
  const Value d = desc(chart);
  if (!TableDesc::isDescriptor(d)) return r;
  Value save;
  if (!DBSET(d, save, Value(2))) return r;
  if (table::WorkArea* w = table::workAreas().currentArea()) {
    const int width = w->fieldCount() >= 1 ? static_cast<int>(w->fieldGet(1).stringOr("").size()) : 9;
    if (w->seek(Value(rt::padr(account, static_cast<size_t>(std::max(width, 1)))), false) && !w->eof()) {
      r.found = true;
      r.name = w->fieldCount() >= 2 ? w->fieldGet(2).stringOr("") : "";
      r.ledgerCard = w->fieldCount() >= 3 && w->fieldGet(3).logicalOr(false);
      r.category = w->fieldCount() >= 4 ? w->fieldGet(4).numberOr(0) : 0;
    }
  }
  DBREST(save, keepCurrent ? Value(true) : Value());
  return r;
}

}  // namespace vab::finance::ledger_common
