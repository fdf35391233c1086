// What a run of the real program at the clerk's desk leaves behind in the test process, put
// back: the command starter, the print switches, the log-in, the end of the run, the station's
// identity, the totals' decimals, the process log, the menu dispatch and the work directory.
#pragma once

#include <stdlib.h>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "app/menu/zt_modules.h"
#include "app/start/end_of_run.h"
#include "master/prices/decimals.h"
#include "platform/os/windows_api.h"
#include "sales/invoice_print/print_switches.h"
#include "util/identity.h"

namespace vab::testing {

inline void forgetClerkState() {
  ::vab::os::setCommandStarter(nullptr);
  ::vab::sales::print_switches_detail::reset();
  ::vab::zt::rights_detail::logOut();
  ::vab::end_detail::reset();
  ::unsetenv("HCIM");
  ::vab::detail::resetIdentity();
  ::vab::prices::detail::forgetTotalsDecimals();
  ::vab::proclog_detail::reset();
  ::vab::dispatch_detail::reset();
  ::unsetenv("VAB_WORK_DIR");
}

}  // namespace vab::testing
