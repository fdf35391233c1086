// Advance invoices and the documents that correct or credit an invoice: the check of the header's
// reference field ("E:" and the advance invoice it settles), whether a header is an advance
// invoice, the advance a header deducts, and the mark of a corrected or credited document.
#pragma once

#include "platform/rt/value.h"

namespace vab::lookup {

bool ELOLEGELL();
bool ELOSZLA();
double ELOSZKERES();
// `mark`, when given, receives the text to show in place of field 7.
bool JOVAIRT(const rt::Value& number, const rt::Value& key, rt::Value* mark = nullptr);

}  // namespace vab::lookup
