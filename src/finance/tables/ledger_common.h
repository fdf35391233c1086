// What the ledger checks share: calls by name, the active entry field, the messages, marker-file
// numbers read as values, a quiet error-log line, and exact look-ups in a chart of accounts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"
#include "util/byname.h"

namespace vab::table {
class WorkArea;
}

namespace vab::finance::ledger_common {

using util::callIfExists;
// The message box with its default window and title.
std::string box(const std::string& text, const rt::Value& captions = {}, const rt::Value& letters = {});
// The answer letter is a yes of one of the three languages.
bool yes(const std::string& letter);
// The PUBLIC descriptor (or variable) of that name; NIL when there is none.
rt::Value desc(const char* name);

// The active entry field (NIL when none), its value as text, and a new value for it.
rt::Value activeField();
std::string fieldText(const rt::Value& field);
void setField(const rt::Value& field, const rt::Value& value);

// A marker file's text read as a number: a missing file gives `fallback` silently; a text that
// is no number, binary or longer than a line gives `fallback` and a quiet error-log line.
double markerNumber(const std::string& path, const char* name, double fallback = 0);
// A line in the error log (the task's tables stay open).
void quietLog(const std::string& what, const std::string& detail);

// An installation switch asked by its registered name (the variant registry registers each).
bool switchOn(std::string_view name);

bool beginsWith(std::string_view text, std::string_view constant);
std::string trim(std::string_view s);

// A chart of accounts (`foksz` or `fokszm`) current in order 2 on `account` sought exactly (as
// wide as the account field), the work area given back however it ends.
struct ChartRow {
  bool found = false;
  bool ledgerCard = false;
  double category = 0;
  std::string name;
};
ChartRow chartRow(const char* chart, std::string_view account, bool keepCurrent = false);

}  // namespace vab::finance::ledger_common
