#include "exchange/ledger/sibling_refresh.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::ledger {

using rt::Value;

namespace {

struct Copied {
  const char* var;
  const char* file;
};
constexpr Copied kTables[] = {{"agtor", "AGTOR"}, {"ean", "EAN"}, {"raktar", "RAKTAR"}, {"partner", "PARTNER"}};

using vab::say;

void removeQuietly(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// The table of the current area into `dir` + `file`: written beside the target under a name of
// its own, then renamed over it (the memo file first, so the new table never points into an old
// memo file). Nothing is left behind on a failure.
bool copyInto(table::WorkArea& from, const std::string& dir, const std::string& file, std::string& error) {
  const std::string target = (std::filesystem::path(dir) / (file + ".DBF")).string();
  const std::string targetMemo = (std::filesystem::path(dir) / (file + ".DBT")).string();
  std::string temp;
  try {
    temp = rt::createUniqueFile(dir, file, ".DBF");
  } catch (const rt::RuntimeError& e) {
    error = e.what();
    return false;
  }
  const std::string tempMemo = temp.substr(0, temp.size() - 4) + ".DBT";
  try {
    table::CopySpec spec;
    spec.path = temp;
    spec.engine = table::Engine::DbfNtx;
    table::copyTo(from, spec);
  } catch (const rt::RuntimeError& e) {
    removeQuietly(temp);
    removeQuietly(tempMemo);
    error = e.what();
    return false;
  }
  const bool memo = std::filesystem::exists(tempMemo);
  if ((memo && std::rename(tempMemo.c_str(), targetMemo.c_str()) != 0) || std::rename(temp.c_str(), target.c_str()) != 0) {
    error = "A " + target + " nem írható felül.";
    removeQuietly(temp);
    removeQuietly(tempMemo);
    return false;
  }
  if (!memo) removeQuietly(targetMemo);  // an older copy's memo file belongs to no table now
  rt::syncDir(dir);
  return true;
}

}  // namespace

// A plain test in the data directory: the sibling lives in its subfolder or beside it.
std::string handOverFolder() {
  std::string path;
  const bool below = rt::tryResolvePath(rt::taskDataDir(), "KVAB\\SZALLFEJ.DBF", path) && std::filesystem::is_regular_file(path);
  return below ? "MSATAD\\" : "..\\MSATAD\\";
}

bool VOZPGFRISS(const std::function<void(const std::string&)>& log) {
  VAB_PROC("VOZPGFRISS");
  const std::string folder = handOverFolder();
  std::string dir;
  if (!rt::tryResolvePath(rt::taskDataDir(), folder.substr(0, folder.size() - 1), dir) || !std::filesystem::is_directory(dir)) {
    const std::string text = "Az átadási mappa (" + folder + ") nem található, a törzsadatok nem másolhatók.";
    if (log) log(text + "\r\n");
    else say(text);
    return false;
  }
  auto& areas = table::workAreas();
  for (const Copied& t : kTables) {
    const std::string name = folder + t.file;
    const Value desc = util::varValue(t.var);
    if (!TableDesc::isDescriptor(desc) || !VANDBFILE(TableDesc(desc).file())) {
      // An installation without barcodes has no EAN table: nothing to hand over of it.
      const std::string text = NEVELO(t.file) + " állomány nincs meg, nem került át (" + name + ").";
      if (log) log(text + "\r\n");
      else say(text);
      continue;
    }
    if (!log) util::callIfExists("MUKJELZ", {Value(std::string(t.file) + " másolása folyik")});
    Value areaV;
    bool ok = DBSELECT(desc, Value(false), Value(1), {}, &areaV);
    std::string error;
    if (ok) {
      table::WorkArea* wa = areas.area(static_cast<int>(areaV.numberOr(0)));
      ok = wa && copyInto(*wa, dir, t.file, error);
      DB_IO(desc, DBIO_CLOSE);
    }
    if (!log) util::callIfExists("ABLAKZAR");
    if (!ok) {
      const std::string text = "A " + name + " nem írható" + (error.empty() ? std::string(".") : ": " + error);
      if (log) log(text + "\r\n");
      else say(text);
      return false;
    }
    if (log) log(name + " OK\r\n");
  }
  if (!log) say("A törzsadatok átadása kész (" + folder + ").");
  return true;
}

namespace {

// A handle given by name must be a text or log file open for writing: never a table, an index
// or anything else the process holds.
bool logHandle(const Value& v, int& fd) {
  if (!v.isNumeric()) return false;
  fd = static_cast<int>(v.asNumber());
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  struct stat st {};
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char buf[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
  if (n <= 4) return false;
  const std::string ext = rt::upper(std::string_view(buf + n - 4, 4));
  return ext == ".TXT" || ext == ".LOG";
}

}  // namespace

VAB_REGISTER(exchange_ledger_sibling_refresh) {
  rt::registerEntryPoint("VOZPGFRISS", [](rt::Args a) {
    if (a.count() < 1 || a[1].isNil()) {
      VOZPGFRISS();
      return Value();
    }
    int fd = -1;
    if (!logHandle(a[1], fd)) {
      say("A VOZPGFRISS naplója csak írásra nyitott szöveges állomány lehet.");
      return Value();
    }
    VOZPGFRISS([fd](const std::string& line) { (void)rt::writeAll(fd, line); });
    return Value();
  }, 0, 1);
}

}  // namespace vab::ledger
