// The forwarded movement files: an issue voucher written out with its articles for another
// installation, which takes it in as an incoming supply.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// The voucher file's name for a voucher number: the trimmed number (from its third character on
// when longer than 8) and ".DBF".
std::string forwardedFileName(const std::string& voucher);
// The sending folder of a line whose remote site is `site`: "TOVABBIT", or "TOVABB" and the site
// as two digits.
std::string forwardingFolder(int site);

// FORGTOV (voucher number): writes the issue voucher the caller stands on, and the article
// records of its lines, into the forwarding folder; the caller's area, order and record stay.
void FORGTOV(const rt::Value& voucher);
// ASZAMGYUJT (list, value): appends the value to the list; .T., so it can stand in a condition.
bool ASZAMGYUJT(const rt::Value& list, const rt::Value& value);

}  // namespace vab::purchase::supplies
