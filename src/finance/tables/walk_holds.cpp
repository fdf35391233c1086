#include "finance/tables/walk_holds.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <mutex>
#include <string_view>

#include "db/access/access.h"
#include "platform/gui/fiber.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/lock_wait.h"

namespace vab::finance {

using rt::Value;

namespace {

struct HoldState {
  const rt::Task* owner = nullptr;
  int depth = 0;
  int fd = -1;
};
std::mutex gHoldMutex;
std::map<std::string, HoldState> gHolds;  // key: file path of the hold

bool tryLock(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

bool yesAnswer(const std::string& a) {
  return !a.empty() &&
         std::string_view("IJY").find(static_cast<char>(std::toupper(static_cast<unsigned char>(a[0])))) != std::string_view::npos;
}

bool holdRecord(table::WorkArea& t, bool& took) {
  took = false;
  const uint32_t r = t.recNo();
  if (t.isLocked(r)) return true;
  took = util::waitForLock([&] { return t.dbrlock(r); }, {1000, 100, true, Value(t.number())});
  return took;
}

std::string walkHoldPath(const std::string& code, int area, const char* prefix, size_t maxLen, const char* none) {
  table::WorkArea* t = area > 0 ? table::workAreas().area(area) : table::workAreas().currentArea();
  std::string dir = ".";
  if (t) {
    const std::string& p = t->file().path();
    if (const auto cut = p.find_last_of('/'); cut != std::string::npos) dir = p.substr(0, cut);
  }
  std::string name;
  for (char c : code)
    if (std::isalnum(static_cast<unsigned char>(c))) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.empty()) name = none;
  return dir + "/" + prefix + name.substr(0, maxLen) + ".LCK";
}

WalkHold::WalkHold(std::string path) : path_(std::move(path)) {
  const rt::Task* me = &rt::currentTask();
  {
    std::lock_guard g(gHoldMutex);
    auto& s = gHolds[path_];
    if (s.owner == me && s.depth > 0) {
      ++s.depth;
      held_ = nested_ = true;
      return;
    }
  }
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  if (util::waitForLock([fd] { return tryLock(fd); }, {4950, 50, true, Value(path_), DBIO_FLOCK})) {
    std::lock_guard g(gHoldMutex);
    gHolds[path_] = {me, 1, fd};
    held_ = true;
    return;
  }
  ::close(fd);
}

WalkHold::~WalkHold() {
  if (!held_) return;
  std::lock_guard g(gHoldMutex);
  auto it = gHolds.find(path_);
  if (it == gHolds.end()) return;
  if (--it->second.depth > 0) return;
  ::close(it->second.fd);  // drops the lock of this open file
  gHolds.erase(it);
}

}  // namespace vab::finance
