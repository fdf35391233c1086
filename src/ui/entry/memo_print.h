// Printing a free text (a memo, a remark, a result list) under a title, page by page with a
// small header, on the graphic print object (with preview) or on a character printer.
#pragma once

#include "platform/rt/value.h"

namespace vab::entry {

// MEMONYOMR(xTitle, cText, lPreview, lCondensed, nWidest).
void MEMONYOMR(const rt::Value& title, const rt::Value& text, const rt::Value& preview = {},
               const rt::Value& condensed = {}, const rt::Value& widest = {});

}  // namespace vab::entry
