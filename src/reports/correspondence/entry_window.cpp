#include "reports/correspondence/entry_window.h"

#include <cmath>
#include <filesystem>

#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "util/byname.h"

namespace vab::correspondence {

using rt::Args;
using rt::Value;
using util::callIfExists;

int EntryWindow::read() const {
  callIfExists("ABLAKNYIT", {spec, title, Value(), Value(), icon});
  int result = 27;
  if (rt::functionExists("READMODALR")) {
    for (;;) {
      const Value getList = Value::array();
      for (const auto& s : says) callIfExists("SAYGEN", s.asArray()->items);
      for (const auto& g : gets) getList.asArray()->items.push_back(callIfExists("GETGEN", g));
      result = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
      getList.asArray()->items.clear();
      if (result == 27 || (result == 3 && (!accept || accept()))) break;
    }
  }
  callIfExists("ABLAKZAR");
  return result;
}

Value windowSpec(int top, int left, int bottom, int right) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

Value sayAt(int row, int col, const std::string& text) {
  return Value::array({Value(), Value(), Value(), Value(row), Value(col), Value(text)});
}

std::vector<Value> getAt(int row, int col, const Slots& s, size_t n, std::function<bool()> ok, const char* validText,
                         const char* name, const char* picture) {
  const Value data(rt::CodeBlock::fromFunction([s, n](Args b) {
    if (b.count() >= 1 && !b[1].isNil()) (*s)[n] = b[1];
    return (*s)[n];
  }));
  const Value valid(rt::CodeBlock::fromFunction([ok = std::move(ok)](Args) { return Value(ok()); }, validText));
  return {Value(), Value(), Value(), Value(row), Value(col), Value(), valid, data, Value(name), Value(picture)};
}

bool readSettingsLines(const std::string& file, std::vector<std::string>& lines, size_t count, bool* unreadable) {
  bool bad = false;
  std::string error;
  if (!readLines(file, lines, &bad, &error)) {
    if (bad) sayUnreadable(file, error);
    if (unreadable) *unreadable = bad;
    return false;
  }
  if (unreadable) *unreadable = false;
  lines.resize(std::max(lines.size(), count));
  return true;
}

bool readLines(const std::string& file, std::vector<std::string>& lines, bool* unreadable, std::string* error) {
  std::string text;
  lines.clear();
  if (unreadable) *unreadable = false;
  std::string path;
  if (!rt::tryResolvePath(rt::taskDataDir(), file, path)) return false;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  auto refuse = [&](const std::string& why) {
    if (unreadable) *unreadable = true;
    if (error) *error = why;
    return false;
  };
  // A settings file is a few short lines; anything larger is not one.
  constexpr uintmax_t kMaxSize = 64 * 1024;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxSize) return refuse(ec ? ec.message() : "túl nagy állomány");
  std::string readError;
  if (!rt::readFile(path, text, &readError)) return refuse(readError);
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return true;
}

bool writeLines(const std::string& file, const std::vector<std::string>& lines, std::string* error) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  std::string path;
  if (!rt::tryResolvePath(rt::taskDataDir(), file, path, error)) return false;
  return rt::writeFileAtomic(path, text, error);
}

void sayUnreadable(const std::string& file, const std::string& error) {
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A(z) " + file + " állomány nem használható" + (error.empty() ? "" : " (" + error + ")") + ".")});
}

void sayNotWritten(const std::string& file, const std::string& error) {
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A beállítás nem menthető: " + file + (error.empty() ? "" : " (" + error + ")"))});
}

std::string numberText(double v, int decimals) {
  std::string s = rt::fixedText(v, decimals);
  if (decimals > 0) {
    // Decimals as they were typed: 4.50 is written 4.5, 4.00 as 4.
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

double lineValue(const std::string& line) {
  const double v = rt::parseNumber(rt::alltrim(line));
  return std::isfinite(v) ? v : 0;
}

std::string trimmed(const Value& v) { return std::string(rt::alltrim(textOf(v))); }

bool isYes(const Value& answer) {
  const std::string a = rt::upper(trimmed(answer));
  return !a.empty() && std::string("IJY").find(a[0]) != std::string::npos;
}

}  // namespace vab::correspondence
