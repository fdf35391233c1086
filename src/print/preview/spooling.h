// Spooling the recorded pages of a graphic job to its printer: all pages, one, or the odd or
// even ones, with copies, as one job or one job per page (SMSpool).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/print/print_job.h"
#include "platform/rt/value.h"

class QPrinter;

namespace vab {

// Sends one job: the pages (1-based) of the document with copies under the job name. Raises a
// print error when the printer fails. The platform's printPages unless a test puts its own.
using SpoolSender = std::function<void(const print::RecordedDocument& doc, QPrinter& printer,
                                       const std::vector<int>& pages, int copies, const std::string& jobName)>;
void setSpoolSender(SpoolSender sender);

// PRINTIT(oParent, xPages, nCopies, lNoWindow): true when every selected page went out; false when
// there is nothing to print on, the printer failed (a message names it) or the user stopped.
bool PRINTIT(const rt::Value& parent, const rt::Value& pages, const rt::Value& copies, const rt::Value& noWindow = {});

// The pages PRINTIT sends for its selection: NIL all, a number that page, .F. the odd, .T. the
// even ones.
std::vector<int> printItPages(const rt::Value& selection, int pageCount);
// PRINTIT for a list of pages (1-based).
bool spoolPages(const rt::Value& parent, const std::vector<int>& pages, int copies, const rt::Value& noWindow = {});

// The job name: the program's title (FeldNev) or SpoolNev, first letter kept, the rest lower case.
std::string spoolJobName();

}  // namespace vab
