// What the settlement views share: their work table of one call, blocks over C++ code, footer
// cells, key binding, and the comparisons of link keys.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"
#include "platform/table/table.h"
#include "util/work_table_files.h"

namespace vab::finance::settle::view {

// The view's work table: "WD" + time of day claimed by an exclusive create in the work
// directory, opened exclusively under its own name, its files erased when this goes out of scope.
struct WorkTable {
  util::WorkTableFiles files;
  std::string id;
  rt::Value desc;
  // The descriptor's title and lock mark; `quiet`: a failure is left to the caller to say.
  struct Options {
    std::string title;
    bool lock = false;
    bool quiet = false;
  };
  // Creates and opens it with the headings of its fields; false (said to the user unless quiet)
  // on failure.
  bool create(const std::vector<table::FieldDef>& fields, const std::vector<rt::Value>& headings, const Options& options);
  bool create(const std::vector<table::FieldDef>& fields, const std::vector<rt::Value>& headings) {
    return create(fields, headings, Options{});
  }
  table::WorkArea* w() const { return table::workAreas().area(files.area); }
};

rt::Value blockOf(std::function<rt::Value()> fn, std::string source = {});
// A footer cell block showing `total` as COLSUMSTR formats it (the value follows later changes).
rt::Value footer(const double& total);
// SETKEY_R(key, block): the key's previous block.
rt::Value setKey(int key, const rt::Value& block);

// The hot keys saved by SAVSETK, given back by RESTSETK when this goes out of scope.
struct SavedKeys {
  rt::Value saved;
  SavedKeys();
  ~SavedKeys();
  SavedKeys(const SavedKeys&) = delete;
  SavedKeys& operator=(const SavedKeys&) = delete;
};

// A member of a browse-data object; nil when it is no object or lacks the member.
rt::Value member(const rt::Value& obj, const char* name);
// Posts `key` to a browse as a keyboard event (nothing without a browse).
void postKey(const rt::Value& browse, int key);

// The sources the caller's step blocks are shown by.
struct StepSources {
  const char* up;
  const char* down;
  const char* stable;
  const char* reopen;
};
// A list opened from a caller's browse steps to the caller's previous (Ctrl+Up, 65574) or next
// row: it closes its own browse (the "oBrowse" of `ownData`) with Esc and leaves the caller the
// blocks that move its browse, stabilise it and post `reopenKey` to open the list again.
void stepCaller(const rt::Value& ownData, const rt::Value& callerData, const rt::Value& key, int reopenKey,
                const StepSources& sources);

bool startsWith(const rt::Value& v, std::string_view prefix);
std::string trimmed(const rt::Value& v);
// Val() of a text, a number as it is.
rt::Value numberOf(const rt::Value& v);
// Two link keys (invoice or voucher numbers) are the same: numbers by value, texts without their
// trailing blanks exactly (12 never takes 123's), a text against a number by its value.
bool sameKey(const rt::Value& a, const rt::Value& b);
// The program code (PROGNEV), "VAB" without one.
std::string programCode();
// Severing links is allowed: not in this edition while a separate finance program is installed.
bool severingAllowed();
// The help letters' text (WMG).
std::string keyHelp(const char* letters);

namespace key {
inline constexpr int F4 = -3, F5 = -4, F9 = -8, CtrlUp = 589862, CtrlDown = 589864;
}

}  // namespace vab::finance::settle::view
