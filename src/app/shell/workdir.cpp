#include "app/shell/workdir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStorageInfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/types.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/identity.h"

namespace vab {
namespace {

using rt::Value;
namespace fs = std::filesystem;

std::mutex gMutex;
std::optional<std::string> gWorkDir;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string stripSep(std::string s) {
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

// The private directory of this user inside a candidate: made with mode 0700 when missing; an
// existing one must be a real directory of ours that nobody else can write.
std::string privateDir(const std::string& candidate) {
  std::string user = GETUSER();
  if (user.empty()) user = std::to_string(::geteuid());
  const std::string dir = stripSep(candidate) + "/vab-" + user;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return "";
  return dir;
}

bool listed(const Value& list, const std::string& prefix) {
  if (!list.isArray()) return false;
  for (const Value& v : list.asArray()->items)
    if (v.stringOr("") == prefix) return true;
  return false;
}

}  // namespace

std::string TEMPDIRELL(const std::string& candidate) {
  // Named on the call stack: the table open that tests the directory says nothing when it
  // does not find the test table.
  VAB_PROC("TEMPDIRELL");
  if (candidate.empty()) return candidate;
  std::error_code ec;
  std::string dir;
  {
    std::string real;
    if (!rt::tryResolvePath({}, candidate, real) || !fs::is_directory(real, ec)) return "";
    dir = privateDir(real);
  }
  if (dir.empty()) return "";
  if (!rt::publics::exists("lNetwork")) PATHGEN();
  const Value before = GETPATH();
  const std::string prefix = dir + "/";
  if (!listed(before, prefix)) {
    std::vector<Value> items = before.isArray() ? before.asArray()->items : std::vector<Value>{};
    items.emplace_back(prefix);
    SETPATH(Value::array(std::move(items)));
  }
  table::WorkAreas& areas = table::workAreas();
  const int back = areas.current();
  std::string result = candidate;
  try {
    table::createTable(dir + "/WRKTESZT.DBF", {{"FLD1", 'N', 5, 0}});
    rt::taskSleep(20);
    TableHead head{"WRKTESZT", "Teszt", false, LADSDBE() ? Value("DBFNTX") : Value()};
    const Value desc = makeDescriptor(head);
    Value area;
    if (DBSELECT(desc, Value(true), Value(1), Value(), &area)) {
      for (int i = 1; i <= 10; ++i) {
        if (!DB_IO(desc, DBIO_APPEND)) throw std::runtime_error("append");
        areas.need("TEMPDIRELL").fieldPut(1, Value(i));
      }
      DB_IO(desc, DBIO_CLOSE);
      rt::taskSleep(10);
    } else {
      result.clear();
    }
    fs::remove(dir + "/WRKTESZT.DBF", ec);
  } catch (const std::exception&) {
    result.clear();
  }
  if (result.empty()) {
    if (areas.areaOf("WRKTESZT")) areas.close(areas.areaOf("WRKTESZT"));
    fs::remove(dir + "/WRKTESZT.DBF", ec);
    SETPATH(before);
  }
  areas.select(back);
  return result.empty() ? "" : dir;
}

std::string C_TEMPDIR(const Value& retest) {
  {
    std::lock_guard lock(gMutex);
    if (gWorkDir && rt::isEmpty(retest)) return *gWorkDir;
  }
  std::string dir;
  const std::string drive = rt::publics::get("SMTmpDrv").stringOr("");
  if (!drive.empty() && std::isalpha(static_cast<unsigned char>(drive[0])))
    if (auto root = rt::driveRoot(static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])))))
      dir = TEMPDIRELL(*root);
  if (dir.empty() && rt::isEmpty(retest)) {
    // The temporary directories of drive C, where a C drive is mapped.
    const int type = XGETDRIVETYPE("C:");
    if (type == 1 || type == 3) {
      for (const char* c : {"C:\\TMP", "C:\\WINDOWS\\TEMP"}) {
        std::string real;
        std::error_code ec;
        if (dir.empty() && rt::tryResolvePath({}, c, real) && fs::is_directory(real, ec)) dir = TEMPDIRELL(c);
      }
    }
    for (const std::string& c : {env("TEMP"), env("TMP"), env("TMPDIR"), QDir::tempPath().toStdString()})
      if (dir.empty() && !c.empty()) dir = TEMPDIRELL(c);
  }
  std::lock_guard lock(gMutex);
  gWorkDir = dir;
  return dir;
}

namespace {

// A mount of a stick or a card: the desktop mounts them under /media or /run/media, and the
// kernel marks the block device (or the disk a partition lies on) removable.
bool removableMount(const QStorageInfo& info) {
  const std::string mount = info.rootPath().toStdString();
  if (mount.rfind("/media/", 0) == 0 || mount.rfind("/run/media/", 0) == 0) return true;
  const std::string device = info.device().toStdString();
  if (device.rfind("/dev/", 0) != 0) return false;
  std::error_code ec;
  const fs::path block = fs::canonical(fs::path("/sys/class/block") / fs::path(device).filename(), ec);
  if (ec) return false;
  for (const fs::path& dir : {block, block.parent_path()}) {
    std::FILE* f = std::fopen((dir / "removable").c_str(), "r");
    if (!f) continue;
    const int c = std::fgetc(f);
    std::fclose(f);
    return c == '1';
  }
  return false;
}

}  // namespace

int XGETDRIVETYPE(const std::string& drive) {
  if (drive.empty()) return 1;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
  const auto root = rt::driveRoot(letter);
  if (!root) return 1;
  QStorageInfo info(QString::fromStdString(*root));
  if (!info.isValid()) return 1;
  if (rt::driveMarkedRemovable(letter) || removableMount(info)) return 2;
  const QByteArray type = info.fileSystemType().toLower();
  if (type.contains("nfs") || type.contains("cifs") || type.contains("smb") || type.contains("fuse.sshfs")) return 4;
  if (type.contains("iso9660") || type.contains("udf")) return 5;
  if (type == "tmpfs" || type == "ramfs") return 6;
  return 3;
}

std::string TEMPDIRPATH() {
  std::string p = QDir::tempPath().toStdString() + "/";
  if (p.size() < 261) p.append(261 - p.size(), '\0');
  return p;
}

namespace workdir_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gWorkDir.reset();
}
}  // namespace workdir_detail

VAB_REGISTER(app_shell_workdir) {
  using rt::Args;
  rt::registerFunction("C_TEMPDIR", [](Args a) { return Value(C_TEMPDIR(a[1])); }, 0, 1);
  rt::registerFunction("TEMPDIRELL", [](Args a) { return Value(TEMPDIRELL(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("XGETDRIVETYPE", [](Args a) { return Value(XGETDRIVETYPE(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("TEMPDIRPATH", [](Args) { return Value(TEMPDIRPATH()); }, 0, 0);
}

}  // namespace vab
