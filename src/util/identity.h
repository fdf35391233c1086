// Network mode, user and station identity, each decided once per run. On Linux the user is the
// login name and the station the host name; the Windows registry holds no user name here, so
// the registry read answers as for a key that does not exist.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab {

// True unless SINGLE.USR exists in the current directory.
bool NETWORK();
// The user name: registry, else GETUSER, else GETSTATION; "USER..." names become their first
// two characters and the value of HCIM when that is set.
std::string NNETWHOAMI();
// A short station identifier from the user name: blanks out, every 2nd, 3rd or 4th character of
// a long name, accents stripped.
std::string NNETSTAID();
// The login name of the process, "" when it has none.
std::string GETUSER();
// The host name (up to the first dot, at most 31 characters), "" on failure.
std::string GETSTATION();
std::string QUERYREGISTRY(const rt::Value& root, const rt::Value& keyPath, const rt::Value& valueName);
// Windows registry result codes: 0 success, 2 not found, 6 invalid handle.
int REGOPENKEYEXA(const rt::Value& root, const rt::Value& keyPath, rt::Value& handle);
int REGQUERYVALUEEXA(const rt::Value& handle, const rt::Value& valueName, rt::Value& type, rt::Value& data,
                     rt::Value& size);
int REGCLOSEKEY(const rt::Value& handle);
bool ISMAINSTATUS();

// The user-name rule alone: the first non-empty of the registry value, the user and the station
// name (the last two asked only when needed), then the HCIM rule.
std::string userNameFrom(std::string registry, const std::function<std::string()>& user,
                         const std::function<std::string()>& station, std::string_view hcim);
// The station identifier rule alone.
std::string stationIdFromName(std::string_view name);

namespace detail {
// Forgets the answers kept for the run (tests).
void resetIdentity();
}  // namespace detail

}  // namespace vab
