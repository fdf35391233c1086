// The barcode table of articles (EAN): several barcodes per article, each with a quantity. The
// article form's barcode goes into it, an article's barcodes are listed and kept there, a new or
// changed barcode is checked against the others, and the article's own barcode field follows.
#pragma once

#include "platform/rt/value.h"

namespace vab::lookup {

void EANIR(const rt::Value& aGet);
void EANDISP(const rt::Value& article);
// nJel 1 new, 2 modify, 3 delete. `saved`, when given, receives the barcode written;
// `fromList` refreshes the thread's browse (the list's own calls).
bool EANKARB(const rt::Value& article, int nJel, rt::Value* saved = nullptr, bool fromList = true);
void EANTORL(const rt::Value& row, const rt::Value& browse);

}  // namespace vab::lookup
