// The partner form's e-mail address check and the messenger call of the partner lists.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::reports {

// True when the address may stay in the form; a refused one is explained in a message.
bool MAILCIMELL(const rt::Value& address);
// Calls the partner's messenger address (SKYPEKULD); an empty one is named in a message.
void PSKYPE(const rt::Value& address);

}  // namespace vab::reports
