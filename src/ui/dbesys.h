// Table engines at start-up: DBESYS picks the run's default engine and collation by marker
// files in the data directory. DBFNTX and FOXCDX are this program's own engines; the database
// server (ADSDBE) and ODBC (ODBCDBE) engines do not exist on this system, so their marker files
// only bring the failure boxes.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

void DBESYS();

// What DBESYS decided, beyond the default engine (defaultEngineName): the platform settings
// it names are kept here; the engines have nothing they select.
struct DbeSettings {
  int collation = -1;     // 0 (CSYSTEM.TXT) or 2; -1 before DBESYS
  int dbfOption6 = 0;     // 2 when FOXCDX.TXT without LOCKENEM.TXT
  int foxOption1007 = 0;  // 2 once FOXCDX is built
};
DbeSettings dbeSettings();

// The server client's wrappers: the client library (module "ACE32") is not there, so the
// connection type is 0 and the callback calls answer kAceClientMissing.
constexpr int kAceClientMissing = -1;
int AX_GETCONNECTIONTYPE(const rt::Value& handle);
int ADSREGISTERCALLBACKFUNCTION(const rt::Value& callback, const rt::Value& id);
int ADSCLEARCALLBACKFUNCTION();
// Stores the percentage in GLO_PctDone for callback id 1; always 0 (never cancels).
int ADSCALLBACK(const rt::Value& percent, const rt::Value& id);

namespace detail {
void resetDbeSettings();
}

}  // namespace vab
