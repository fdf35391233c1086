// SZLAWDEL(): the start-up clean-up of the workstations' invoice and delivery-note work copies
// ("SZLAFEJ?.DBF" with "SZLATET?", "SZALLFX?.DBF" with "SZALLTX?", each with its memo) left
// from an earlier day. Only copies of a lettered workstation go, and only when nobody holds them:
// an editor that runs on another station keeps its files whatever their date.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "sales/helpers/work_files.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {

namespace fs = std::filesystem;

// The local calendar day a file was last written.
rt::Date writtenOn(const fs::path& p) {
  std::error_code ec;
  const auto ft = fs::last_write_time(p, ec);
  if (ec) return {};
  const auto st = std::chrono::file_clock::to_sys(ft);
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(st));
  std::tm tm{};
  localtime_r(&t, &tm);
  return rt::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Upper-case letters only, as the directory listing names it.
std::string replaced(std::string name, const std::string& from, const std::string& to) {
  if (const size_t at = name.find(from); at != std::string::npos) name.replace(at, from.size(), to);
  return name;
}

void removeQuietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

void sweep(const fs::path& dir, const std::string& prefix, const std::string& head, const std::string& lines) {
  const rt::Date today = rt::clock::today();
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string upper = rt::upper(name);
    // prefix + one workstation character + ".DBF"
    if (upper.size() != prefix.size() + 5 || !upper.starts_with(prefix) || !upper.ends_with(".DBF")) continue;
    const char station = upper[prefix.size()];
    if (station < 'A' || station > 'Z') continue;
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    const rt::Date written = writtenOn(it->path());
    if (written.empty() || !(written < today)) continue;
    const std::string lineName = replaced(name, head, lines);
    if (!sales::workFileFree(it->path().string()) || !sales::workFileFree((dir / lineName).string())) continue;
    removeQuietly(it->path());
    removeQuietly(dir / lineName);
    removeQuietly(dir / replaced(name, "DBF", "DBT"));
    removeQuietly(dir / replaced(lineName, "DBF", "DBT"));
  }
}

}  // namespace

void SZLAWDEL() {
  const fs::path dir = rt::taskDataDir();
  sweep(dir, "SZLAFEJ", "FEJ", "TET");
  sweep(dir, "SZALLFX", "FX", "TX");
}

VAB_REGISTER(tools_stale_copies) {
  rt::registerFunction("SZLAWDEL", [](Args) {
    SZLAWDEL();
    return Value();
  }, 0, 0);
}

}  // namespace vab::tools
