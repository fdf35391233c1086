// The partner record form: one window that creates (1), changes (2), deletes (3) and shows (4) a
// partner of PARTNER, or of its archive copy when the caller stands in RPARTNER.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::partners {

// Window titles of the partner windows in the user's language ("1" title, "3" unknown code...).
std::string P_WMG(const std::string& code);
// VALID of the code entry: a code already used, deleted partners included, is refused.
bool PARTKELL(int nJel);
// True when the partner table changed.
bool PARTKARB(const rt::Value& code, int nJel);
// New partners one after the other until one is abandoned.
void PARTFELV();

// The five address lines of an address text ("city|postcode|street|box postcode|box"), each cut
// to 50 characters; missing lines are empty.
std::vector<std::string> splitAddress(std::string_view text);
// The lines trimmed and joined with "|" (always five parts).
std::string joinAddress(const std::vector<std::string>& lines);

// The field list of the form as the open table and the installation shape it: `fields` and
// `pos` come in as the base lists and go out assembled; `nGetLen` may grow by one.
struct FieldSet {
  rt::Value desc;
  rt::Value fields;
  rt::Value pos;
  int nGetLen = 0;
  int nJel = 1;
  bool fesem = false;
};
void assembleFieldSet(FieldSet& s);

}  // namespace vab::partners
