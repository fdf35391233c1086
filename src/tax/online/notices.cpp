#include "tax/online/notices.h"

#include <deque>
#include <mutex>

#include "platform/rt/per_task.h"
#include "platform/rt/strings.h"
#include "platform/rt/value.h"
#include "tax/online/answers.h"
#include "util/byname.h"

namespace vab::tax {

using rt::Value;

namespace {

constexpr size_t kKept = 200;

bool& unattendedHere() {
  static rt::PerTask<bool> flag;
  return flag.mine();
}

std::mutex gMutex;
std::deque<Notice> gNotices;  // guarded by gMutex

std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool gap = c == '\r' || c == '\n' || c == '|' || c == '\t';
    if (gap && (out.empty() || out.back() == ' ')) continue;
    out += gap ? ' ' : c;
  }
  return std::string(rt::alltrim(out));
}

}  // namespace

UnattendedReport::UnattendedReport() : TaskFlagScope(unattendedHere()) {}
bool unattendedReport() { return unattendedHere(); }

void notice(const std::string& givenInvoice, const std::string& text) {
  const std::string invoice(rt::alltrim(givenInvoice));
  const std::string line = oneLine(text);
  {
    std::lock_guard lock(gMutex);
    gNotices.push_back(Notice{invoice, line, rt::clock::now()});
    while (gNotices.size() > kKept) gNotices.pop_front();
  }
  showStatus(invoice.empty() || line.find(invoice) != std::string::npos ? line : invoice + ": " + line);
}

std::vector<Notice> notices() {
  std::lock_guard lock(gMutex);
  return {gNotices.begin(), gNotices.end()};
}

void clearNotices() {
  std::lock_guard lock(gMutex);
  gNotices.clear();
}

void tellClerk(const std::string& invoice, const std::string& title, const std::string& text) {
  if (unattendedReport()) return notice(invoice, title.empty() ? text : title + " " + text);
  util::callIfExists("RMESSAGEBOX", {Value(), Value(title), Value(text)});
}

void tellClerkPlain(const std::string& invoice, const std::string& text) {
  if (unattendedReport()) return notice(invoice, text);
  util::callIfExists("MESSAGEBOX", {Value(), Value(), Value(text)});
}

void showClerkErrors(const std::string& invoice, const std::string& title, const std::string& text) {
  if (unattendedReport()) return notice(invoice, title + " " + text);
  const Value win = Value::array({Value(4), Value(0), Value(19), Value(79), Value(), Value(true), Value(3), Value(1)});
  util::callIfExists("MEDIT", {Value(text), win, Value(title), Value(false), Value(), Value(true)});
}

}  // namespace vab::tax
