// The connection test of the online invoice service and the taxpayer query of a call text.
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
}  // namespace vab::tax
