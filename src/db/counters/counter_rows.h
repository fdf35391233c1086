// Shared by the document counters and the running identifiers: saving the caller's work area
// around a counter table, the creation lock, and advancing one counter row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/rt/value.h"

namespace vab::table {
class DbfFile;
}

namespace vab::counters_internal {

// The caller's work area and the counter table's position, put back by restoreArea.
struct AreaSave {
  int prev = 0;
  uint32_t prevRec = 0;
  int prevOrder = 0;
  bool prevUsed = false;
  int area = 0;
  uint32_t rec = 0;
  int order = 0;
  bool wasOpen = false;
};
// Selects the table (opening it through DBSELECT when this task has not) in `order`.
bool selectSaving(const rt::Value& descriptor, int order, AreaSave& save);
void restoreArea(const AreaSave& save);

// An exclusive lock that only the counter routines take, on a byte of the table file far beyond
// its data and the table engine's locks: held while a missing counter row is looked for again
// and created, so two first takes never make two rows. A table on a database server has no file:
// there it is the table's header lock, which every station's appends wait for. Released on
// destruction.
class CreationLock {
 public:
  explicit CreationLock(table::DbfFile& table);
  explicit CreationLock(const std::string& tableFile);  // a table file's, wherever it is open
  ~CreationLock();
  CreationLock(const CreationLock&) = delete;
  CreationLock& operator=(const CreationLock&) = delete;
  bool tryLock();
  void release();

 private:
  std::string path_;
  table::DbfFile* server_ = nullptr;  // the table, when it is on a server
  uint64_t hold_ = 0;                 // the header lock's hold taken there
  int fd_ = -1;
  bool held_ = false;
};
// Takes the lock with the table routine's timing: eleven tries 0.1 s apart, then the retry
// question (as for a file lock); false when the user gives up.
bool takeCreationLock(CreationLock& lock, int area);

struct CounterRow {
  int area = 0;
  std::string key;   // seek key in the area's current order
  std::string name;  // 8 characters
  int nameField = 1;
  int yearField = 0;  // 0: yearless
  int counterField = 2;
  std::optional<int> year;
};
// Advances the counter under its row lock (creating the row under the creation lock when it is
// missing) and returns the new counter value: (counter, or start when the counter is 0) + count.
// nullopt when the user cancelled the wait.
std::optional<double> advanceCounter(const CounterRow& row, double count, double start);

// Sets the counter to `value` under its row lock, creating the row under the creation lock
// when it is missing (a row another workstation made meanwhile is set, not added to). False
// when a lock was refused.
bool setCounter(const CounterRow& row, double value);

}  // namespace vab::counters_internal
