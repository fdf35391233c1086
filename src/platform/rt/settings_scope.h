// Settings of the current task that a routine changes for its own work and gives back however
// it ends: the date format, and whether records marked as deleted are seen.
#pragma once

#include <string>
#include <utility>

#include "platform/rt/task.h"

namespace vab::rt {

// SET DATE FORMAT for the life of the scope.
class DateFormatScope {
 public:
  explicit DateFormatScope(std::string format) : was_(currentTask().settings.dateFormat) {
    currentTask().settings.dateFormat = std::move(format);
  }
  ~DateFormatScope() { currentTask().settings.dateFormat = was_; }
  DateFormatScope(const DateFormatScope&) = delete;
  DateFormatScope& operator=(const DateFormatScope&) = delete;

 private:
  std::string was_;
};

// SET DELETED OFF for the life of the scope when `show` holds (records marked as deleted seen).
class ShowDeletedScope {
 public:
  explicit ShowDeletedScope(bool show) : was_(currentTask().settings.deleted), on_(show) {
    if (on_) currentTask().settings.deleted = false;
  }
  ~ShowDeletedScope() {
    if (on_) currentTask().settings.deleted = was_;
  }
  ShowDeletedScope(const ShowDeletedScope&) = delete;
  ShowDeletedScope& operator=(const ShowDeletedScope&) = delete;

 private:
  bool was_;
  bool on_;
};

}  // namespace vab::rt
