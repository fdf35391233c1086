// The finance catalogue: run once at start-up in the main thread when the finance part is
// present (PENZUGY.TXT). It describes every finance table in its PUBLIC descriptor, makes the
// finance tables a data directory lacks, brings existing ones to the current field lists after
// a version change, a change of the voucher numbering or a feature that needs new fields, reads
// the legal-title lines and loads the finance parameters. A conversion that is refused or fails
// is named in a message and leaves the finance part off for the run, its descriptors withdrawn.
#pragma once

namespace vab::finance {

// True when the finance part is on for the run (lPenzugy stays as it was); false: it is off.
bool FILES_KP();

}  // namespace vab::finance
