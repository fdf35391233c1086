// The item-level report on delivery notes not yet invoiced, and the small delivery-note
// functions that it, the document-level report and column texts call: is a reseller on the
// note, a partner's name in place of its code in a criteria text, the name behind a header
// field, an invoice-header column turned to the delivery-note header.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::evaluations {

// The item report: criteria, sort order, query, browse with totals, again until Esc.
void SERT_KIM();
// Its criteria window over the lines; {criteria values, row specs, title, criteria text}. The
// window stays open for the sort dialog.
rt::Value SERT_KIM2(int headerArea);

// "I" when the reseller field `field` of the delivery note is filled, else "N". With no header
// area the current record is the header itself; otherwise it is a line and the header is found
// through its number.
std::string VISZELADVAN(const rt::Value& headerArea, int field);
// The partner code that follows position `pos` + 5 of the text, replaced by the partner's name
// (that code only: another number in the text that happens to hold the same digits stays).
std::string PARTFELD(const std::string& text, int pos);
// The name of the partner whose code stands in field `field` of the current line's header.
std::string SZOLGIGVNEV(int field);
// A column spec reaching the invoice header re-aimed at the delivery-note header (a copy);
// anything else as it is.
rt::Value SZSPCONV(const rt::Value& spec);

// What the two reports share.
namespace uninvoiced_detail {
// SZALLSTATUSIS by name: the delivery-note status feature, off while it is not there.
bool statusFeature();
// The status question; true on "I".
bool onlyUninvoiced();
// The criteria's partner, payment-mode and delivery-mode checks and the " IN"-type letter checks.
rt::Value letterCheck(const char* letters);
// A row spec reached through the line's header {szallfej, 1, field}.
rt::Value headerField(const rt::Value& header, int field);
// A full-screen browse window.
rt::Value fullWindow();
}  // namespace uninvoiced_detail

}  // namespace vab::evaluations
