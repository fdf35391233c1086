// Small helpers that lists, document screens and print layouts call, most of them by name from
// column, field or print expressions: condensed print, the own-shop test of one installation,
// the exchange-rate field kept in step with the currency, the VAT rate of a document line, the
// document warehouses, a list switch and the terminal folder of one installation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// The text of a file on the data path list; nothing when it is not there or cannot be read.
std::optional<std::string> pathFileText(std::string_view name);
// The lines of a text (LF or CR LF); a last line ending in a line end adds no empty line.
std::vector<std::string> textLines(const std::string& text);

// Prints the text at (row, column) in condensed type (printer codes 3 and 4).
void PRINTCOND(const rt::Value& row, const rt::Value& col, const rt::Value& text);
// False for the own shops of the installation that has them (LVOZOVE), true for everyone else.
bool NEMSBOLT(const rt::Value& partner);
// Keeps the form's exchange-rate field (aGet[ratePos]) in step with the currency: emptied when
// the currency is, 1 for forints when it is empty. Always true (stands in WHEN and VALID).
bool DEVVANELL(const rt::Value& currency, const rt::Value& ratePos);
// The VAT rate (percent) of the current document line.
double SZLAAFA();
// The site numbers listed in "BIZ_RAKT.TXT" that name a site with a name; read once per run.
std::vector<int> BIZRAKT();
// "BSZARISM.TXT" on the path list; asked once per run.
bool BSZARISM();
// A workstation of the terminal set-up: its marker file on drive C and the login routine
// RULogin, which no edition of this program carries (so false here).
bool RUTERMINAL();
// The folder named in "RUTVPATH.TXT" on a terminal workstation, else "".
std::string RUPATH();

namespace list_helpers_detail {
// Forgets the values kept for the run (tests).
void reset();
}  // namespace list_helpers_detail

}  // namespace vab::sales
