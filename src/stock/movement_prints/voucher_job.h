// The output of a voucher printed in one pass: a graphic job (the printing window, the first page
// and the font) or the text printer. However the print ends, the window is closed and the job or
// the printer given back, unless the print ended the job itself and said so (`done`).
#pragma once

#include <exception>
#include <vector>

#include "platform/print/printer_device.h"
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
  // The print's own end: the page and the job closed with the preview, or the page ejected, the
  // printer reset (`resetCodes`: codes 1 and 9 first) and given back.
  void finish(bool resetCodes) {
    done = true;
    if (graphic) {
      util::callIfExists("ZTEGMENTCLOSE");
      RPAGECLOSE();
      util::callIfExists("ABLAKZAR");
      util::callIfExists("RPREVIEW");
      RPRINTCLOSE();
    } else {
      print::PrinterDevice::eject();
      if (resetCodes) PRINTCODES(PR_V(1) + PR_V(9));
      util::callIfExists("RPRINTSET", {rt::Value("")});
      util::callIfExists("SETDEVICES");
      util::callIfExists("ABLAKZAR");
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
