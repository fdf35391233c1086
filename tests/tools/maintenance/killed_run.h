// A job run in a child process that is killed (SIGKILL) at a chosen point, and the data
// directory kept aside and put back between the runs: the kill tests of the maintenance jobs.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "db/engine/engine.h"
#include "killed_child.h"
#include "platform/rt/registry.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "platform/table/table.h"
#include "tools/maintenance/movement_repairs.h"

namespace vab::testing {

// Where the child is killed, each counted from 1 (0: not there): before its n-th write to a
// table or index file, at the n-th step of its progress window, before the n-th file of a
// repair job's own it writes or removes, at the n-th step of a table conversion.
struct KillAt {
  int write = 0;
  int progress = 0;
  int file = 0;
  int convert = 0;
};

// Runs `job` in a child killed at `at`: the writes it made when it was not killed, -1 when it
// was. The parent's tables are closed first (the child inherits nothing open).
inline int runKilled(const std::function<void()>& job, KillAt at) {
  return runKilledChild(
      at.write,
      [&job] {
        job();
        return true;
      },
      [at] {
        auto counts = std::make_shared<KillAt>();
        rt::registerFunction("MOZIZ", [counts, at](rt::Args a) {
          if (a[1].isNumeric() && ++counts->progress == at.progress) ::raise(SIGKILL);
          return rt::Value();
        });
        tools::repairs_detail::setFileStepHook([counts, at](const std::string&) {
          if (++counts->file == at.file) ::raise(SIGKILL);
        });
        engine_detail::setConvertStepHook([counts, at](int) {
          if (++counts->convert == at.convert) ::raise(SIGKILL);
        });
      });
}

// The files of a data directory kept aside (`keep`) and put back (`restore`).
class KeptDir {
 public:
  void keep(const std::filesystem::path& data, const std::filesystem::path& aside) {
    table::workAreas().closeAll();
    data_ = data;
    aside_ = aside;
    std::filesystem::create_directories(aside_);
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.is_regular_file()) std::filesystem::copy_file(e.path(), aside_ / e.path().filename());
  }
  void restore() const {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    for (const auto& e : std::filesystem::directory_iterator(aside_))
      std::filesystem::copy_file(e.path(), data_ / e.path().filename());
  }

 private:
  std::filesystem::path data_, aside_;
};

}  // namespace vab::testing
