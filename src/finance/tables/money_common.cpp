#include "finance/tables/money_common.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "db/access/access.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/table/table.h"
#include "util/timed_file.h"

namespace vab::finance::money_common {

namespace {

// A marker holding a number is a line; more than this is not a setting but some other file.
constexpr size_t kMarkerMax = 256;

bool printable(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 32 || c == '\r' || c == '\n' || c == '\t' || c == 26;  // 26: the DOS end-of-file mark
  });
}

}  // namespace

std::optional<std::string> markerContent(const char* name) {
  const std::string found = FILEPATH(name);
  if (found.empty()) return std::nullopt;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(found), text)) {
    quietLog(std::string(name) + ": the file cannot be read");
    text.clear();
  }
  return text;
}

int markerDecimals(const char* name, const std::string& content) {
  if (content.size() > kMarkerMax || !printable(content)) {
    quietLog(std::string(name) + ": the content is no number (binary or too long), 0 is used");
    return 0;
  }
  const size_t first = content.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || content[first] == 26) return 0;  // an empty file: 0
  const char c = content[first];
  if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '+' && c != '.') {
    quietLog(std::string(name) + ": the content is no number, 0 is used");
    return 0;
  }
  const double v = rt::val(content).value;
  if (!std::isfinite(v)) return v < 0 ? -15 : 15;
  return static_cast<int>(std::clamp(std::trunc(v), -15.0, 15.0));
}

void quietLog(const std::string& line) {
  std::string path;
  const int fd = util::createTimedWorkFile("XF", path);
  if (fd < 0) return;
  rt::writeAll(fd, rt::fromUtf8Subst(line + "\r\n", rt::CodePage::Cp852));
  ::close(fd);
}

table::WorkArea* current() { return table::workAreas().currentArea(); }

rt::Value field(table::WorkArea* w, int pos) {
  if (!w || pos < 1 || pos > w->fieldCount()) return {};
  return w->fieldGet(pos);
}

int smallInt(const rt::Value& v, int def) {
  if (!v.isNumeric() || !std::isfinite(v.asNumber())) return def;
  return static_cast<int>(std::clamp(std::trunc(v.asNumber()), -1e6, 1e6));
}

bool startsWith(std::string_view text, std::string_view constant) {
  return text.substr(0, constant.size()) == constant && text.size() >= constant.size();
}

}  // namespace vab::finance::money_common
