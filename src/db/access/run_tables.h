// The tables of a run that needs them to itself, taken through the access layer before the run
// changes anything.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// The tables a run needs to itself (a rebuild, a repair of a whole table), taken before the run
// changes anything: each is opened exclusively in the calling task, reopened when the task held
// it shared. One that another station still holds gets the layer's box naming it, with its retry
// question ("I" waits on); when the clerk gives up, every table taken so far is let go and the
// run must end with nothing changed. What was taken is closed when the holder goes.
class RunTables {
 public:
  RunTables() = default;
  ~RunTables();
  RunTables(const RunTables&) = delete;
  RunTables& operator=(const RunTables&) = delete;

  // Takes the table of a descriptor; false when it cannot be had (everything taken is let go).
  bool takeTable(const rt::Value& descriptor);
  // Takes the tables of the descriptors that variables of these names hold, in order; false at
  // the first that cannot be had. A name that holds no descriptor is no table of this
  // installation and is passed over.
  bool take(std::initializer_list<std::string_view> names);
  // The same for tables the installation may lack: each passed over when its file is not there.
  bool takeIfPresent(std::initializer_list<std::string_view> names);
  // Whether the table of the descriptor is among those taken.
  bool holds(const rt::Value& table) const;
  // Closes every table taken.
  void release();

 private:
  std::vector<rt::Value> held_;
};

}  // namespace vab
