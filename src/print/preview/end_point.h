// The end point of every print job: a PDF document is saved to a file (the task's preset file,
// when one is set, unasked); the pages of a graphic job are printed, shown in the preview (with
// its control bar) or dropped, as the user answers.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// RPREVIEW(direct, copies, answer, pdfName, noWindow): true when a PDF file was written, when the
// pages were printed without the preview, or when the preview printed all pages at least once.
bool RPREVIEW(const rt::Value& direct = {}, const rt::Value& copies = {}, const rt::Value& answer = {},
              const rt::Value& pdfName = {}, const rt::Value& noWindow = {});

// "3 / 12. lap" in the current language.
std::string pageCounterText(int page, int pages);
// PAGEDISP: the counter text into the caption of oLapStr, when that holds a control.
void PAGEDISP(int page, int pages);

}  // namespace vab
