// The output of a voucher printed in one pass: a graphic job (the printing window, the first page
// and the font) or the text printer. However the print ends, the window is closed and the job or
// the printer given back, unless the print ended the job itself and said so (`done`).
#pragma once

#include <exception>
#include <vector>

#include "platform/rt/memvar.h"
#include "print/job/job.h"
#include "print/text/printer_codes.h"
#include "util/byname.h"

namespace vab::stock {

struct VoucherJob {
  bool graphic;
  bool done = false;
  // `window` is what the printing window (PRNTJELZ) is opened with.
  VoucherJob(bool graphicJob, std::vector<rt::Value> window, const char* font) : graphic(graphicJob) {
    rt::assignVar("oWin", util::callIfExists("PRNTJELZ", std::move(window)));
    if (graphic) {
      RPRINTINIT();
      RPAGEINIT(rt::Value(1));
      ZTEGMENTINIT(rt::Value(font));
    } else {
      util::callOrSay("SETDEVICEP", {}, "A nyomtató kimenet");
      PRINTCODES(PR_V(1));
    }
  }
  ~VoucherJob() {
    if (done) return;
    try {
      util::callIfExists("ABLAKZAR");
      if (graphic) RPRINTCLOSE();
      else util::callIfExists("SETDEVICES");
    } catch (const std::exception&) {  // already unwinding
    }
  }
  VoucherJob(const VoucherJob&) = delete;
  VoucherJob& operator=(const VoucherJob&) = delete;
};

}  // namespace vab::stock
