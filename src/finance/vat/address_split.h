// Free address texts split into the parts the tax files want (postcode, town, street name,
// house number, street type), and a cash customer's one-line text split into name and address.
#pragma once

#include <string>
#include <vector>

namespace vab::finance::vat {

// CIMBONT: {postcode, town, street part}; with `full` {postcode, town, street name, house number,
// street type}. A missing postcode is looked up by the town in the postcode-town list (HELYSEGK)
// when the installation has it; the caller's work area, order and record are left as they were.
std::vector<std::string> CIMBONT(const std::string& address, bool full = false);

// KPVEVOFELD: {name, "", address}; a tax number ("ADÓSZ" on) is cut off first.
std::vector<std::string> KPVEVOFELD(const std::string& text);

}  // namespace vab::finance::vat
