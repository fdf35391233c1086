// The remote stop (a marker file makes every running copy end itself after a delay), the
// log-out record in the rights table, the program updater (none exists here), and the calls
// that reach outside the program: the messenger (not installed here), web addresses, key state.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// One poll of the remote stop; never sleeps: the second delay is counted by later polls.
void STOPEXE();
void EXITTONE();
// The log-out stamp: YYMMDD, "*" when forced (else a blank), HH:MM.
std::string logoutStamp(rt::Date day, const std::string& time, bool forced);
void RILLKILEP(const rt::Value& recno, const rt::Value& forced);
bool FTPFRISSVAN();
void FTPUPDT();
// True when the desktop has a handler for "skype:" links.
bool SKYPEVAN();
// Opens "skype:ADDRESS?call" through the desktop's opener (no address: "skype:"); an address
// holding anything but letters, digits and ". , - _ : @ +" is refused with a message.
void SKYPEKULD(const rt::Value& contactName = {}, const rt::Value& address = {});
void ROPENURL(const std::string& address);

namespace remote_detail {
void reset();
}

}  // namespace vab
