// Small look-ups of the invoice data document: the service's unit code of a unit of measure,
// the last line number of an original invoice, the seller's excise licence number and the
// decimals of unit prices.
#pragma once

#include <string>

namespace vab::tax::online {

// MEEGYSCNV: the service's unit code ("OWN" when none applies); the text is compared unchanged.
std::string MEEGYSCNV(const std::string& unit);
// ORIGSZLALASTTET: the number of lines the original invoice was reported with; the header
// discount of the caller's current record counts as one line more.
int ORIGSZLALASTTET(const std::string& number);
// JOVENGOLV: the excise licence number (from "HU" on) of the first line of "JOVEDEKI.TXT", read
// once per run; "" without the file or the "HU".
std::string JOVENGOLV();
// OSEGYSARDEC: the decimals of the unit price field of the invoice lines as the file holds them.
int OSEGYSARDEC();
// PENZFORG: cash-flow accounting is on ("PENZFORG.TXT" on the data path), taken once per run.
bool PENZFORG();

namespace detail {
// Forgets the kept licence number (tests).
void resetExciseLicence();
// Forgets the kept cash-flow accounting answer (tests).
void resetCashAccounting();
}  // namespace detail

}  // namespace vab::tax::online
