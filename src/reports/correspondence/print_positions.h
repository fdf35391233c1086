// The offsets of printouts on pre-printed forms and the small marker-file settings: KROWPOS reads a
// position file into the printout's K_ROW, K_POS (and nVevoEltol, nMaxSor, nLefeleTol where the
// printout has them); PNEVILEN / ANEVILEN the name-key lengths; ONLFELAD the online-posting
// switch, fixed at its first answer for the run; SZLASORDB the invoice row count.
#pragma once

#include <string>

namespace vab::correspondence {

void KROWPOS(const std::string& path);
std::string PNEVILEN();
std::string ANEVILEN();
bool ONLFELAD();
double SZLASORDB();

namespace print_positions_detail {
// Forgets the online-posting answer (tests only: the program asks once per run).
void reset();
}  // namespace print_positions_detail

}  // namespace vab::correspondence
