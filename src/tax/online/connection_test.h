// The connection test of the online invoice service, the taxpayer query of a call text and the
// cash-accounting switch of the invoice data.
#pragma once

#include <string>

namespace vab::tax {

// OSELESELL: asks the service for an exchange token under the connection test's key
// ("xmlkuld/6PEOLFSEMK_T.xml"); "A NAV online számla kommunikáció működik !" when a token of
// exactly 48 characters comes back. The token itself is dropped at once.
void OSELESELL();
// ONLTAXLEKERD: the taxpayer query as "xmlkuld/TX<name>.xml"; nothing for an empty name or one
// that is not a plain file name.
void ONLTAXLEKERD(const std::string& name);
// PENZFORG: cash accounting, "PENZFORG.TXT" on the data path, decided once per run.
bool PENZFORG();

namespace connection_test_detail {
// Forgets the cash-accounting switch (tests).
void reset();
}  // namespace connection_test_detail

}  // namespace vab::tax
