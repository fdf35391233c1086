// Small interaction routines the document modules share: the confirmation before a document that
// changes stock is finalised, and marking every row of a pick list.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::tools {

// MMGKER(kind): kind 1 delivery note, 2 invoice, 3 incoming supply. Asks whether the document may
// be finalised with its stock change and answers the letter chosen (the yes letter of the current
// language is "I", "J" or "Y"; Esc gives what the box gives for it).
std::string MMGKER(int kind);
// MINDJELOL(rows, browse): the mark flag of a pick-list row is its last element (as many as the
// first row has); every row is marked and the browse shows them again. An empty list is left.
void MINDJELOL(const rt::Value& rows, const rt::Value& browse);

}  // namespace vab::tools
