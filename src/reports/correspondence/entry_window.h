// What the small settings windows of correspondence printing share: a modal window of entry
// fields over a local array of values, opened, read with the modal reader and closed, and the
// helpers of the settings text files (lines read as values, written whole under a new name
// first and renamed over the old one).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "util/array_values.h"

namespace vab::correspondence {

// The values an entry window edits; the entry blocks read and write them.
using Slots = std::shared_ptr<std::vector<rt::Value>>;

struct EntryWindow {
  rt::Value spec;   // {top, left, bottom, right, NIL, .T., 3, 1}
  rt::Value title;  // {title, key-help line}
  rt::Value icon;
  std::vector<rt::Value> says;               // SAYGEN arguments
  std::vector<std::vector<rt::Value>> gets;  // GETGEN arguments
  // An accept that this refuses reads the form again.
  std::function<bool()> accept;

  // Opens the window with a new entry list (the caller's is kept aside), places the prompts and
  // entries, reads them until the read ends with Esc (27) or accept (3) and closes the window.
  // 27 also when no modal reader exists.
  int read() const;
};

rt::Value windowSpec(int top, int left, int bottom, int right);
rt::Value sayAt(int row, int col, const std::string& text);
// An entry at row, col editing slot n, valid while `ok` holds.
std::vector<rt::Value> getAt(int row, int col, const Slots& s, size_t n, std::function<bool()> ok, const char* validText,
                             const char* name, const char* picture);

// The lines of a settings file (CR LF or LF), with or without a line end after the last one;
// false when it is missing, cannot be read or is larger than a settings file can be (then
// `unreadable` is set, with the reason in `error`).
bool readLines(const std::string& file, std::vector<std::string>& lines, bool* unreadable = nullptr, std::string* error = nullptr);
// Tells the user that a settings file is there but cannot be used, naming it.
void sayUnreadable(const std::string& file, const std::string& error);
// The lines of a settings file, at least `count` of them (blank ones added below); false when it
// cannot be read, a damaged one named to the user (`unreadable` then true).
bool readSettingsLines(const std::string& file, std::vector<std::string>& lines, size_t count, bool* unreadable = nullptr);
// The lines joined with CR LF, no line end after the last, written to a new file beside `file`
// and renamed over it. The error of a failed write is put into `error`.
bool writeLines(const std::string& file, const std::vector<std::string>& lines, std::string* error);
// Tells the user that a settings file could not be written, naming it.
void sayNotWritten(const std::string& file, const std::string& error);

// A whole number without leading blanks ("-" before a negative one).
std::string numberText(double v, int decimals = 0);
// The value of a text line as the settings files hold it (0 when it is not a number).
double lineValue(const std::string& line);

// The text of a value that may be absent.
using util::textOf;
std::string trimmed(const rt::Value& v);
// An answer counts as yes when its first letter is one of "IJY".
bool isYes(const rt::Value& answer);

}  // namespace vab::correspondence
