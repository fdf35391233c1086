// The cash-customer partner codes: the generic partner codes under which walk-in buyers are sold
// to ("EGYVEVO.TXT" under MAGEREND, then the leading code of "KPVEVO.TXT"), loaded once per run.
#pragma once

#include <vector>

namespace vab::tools {

// KPVEVOTOLT(): the list read from the files now.
std::vector<double> KPVEVOTOLT();
// LKPVEVO(code): the code is a cash customer's (the list loaded on the first call).
bool LKPVEVO(double code);

namespace testing {
// Forgets the loaded list (tests that change the files between runs).
void resetCashCustomerList();
}  // namespace testing

}  // namespace vab::tools
