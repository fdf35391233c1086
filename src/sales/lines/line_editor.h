// The line editor of an invoice or delivery note as its header editor calls it, and the finish
// of a new document whose writing stopped part way.
#pragma once

#include "platform/rt/seam.h"
#include "sales/lines/editor_setup.h"

namespace vab::sales::lines {

// The record number of the document's first line, or 0 (cancelled, not confirmed, viewed, or
// no line to show or keep).
int SZTETKARB(const LineEditorArgs& args);
// What the header editors open the line editor through: SZTETKARB, or a stand-in.
rt::Seam<int(const LineEditorArgs&)>& lineEditor();
// Finishes every new document whose journal is left in the data directory and whose writer is
// gone: what is missing of it is written and posted. The number of documents finished.
int SZTETBEFEJ();
// The box of lines that are missing or not available.
void lineErrorBox();

}  // namespace vab::sales::lines
