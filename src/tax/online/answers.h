// The answers of the online invoice service. Each is outside input: read by libxml2 with no
// network, no entities and no document type, and its values taken by local name at their place
// in the answer's schema (so an answer with namespace prefixes reads as one without). An answer
// that cannot be read, has the wrong root element or echoes another request's id is a rejection:
// the log records it as such, a notice (the status line, never a box) names the invoice, and
// nothing else changes. What the service refuses is shown to a clerk who sent, noticed in the
// background.
//
// The readers log as the send sequence goes: TOKENOLV a token row (kind 5; the token itself is
// returned only, never stored or shown), SZLAOLV a manage row (kind 1), STATUSOLV a status row
// (kind 3) or, for an intermediate answer, the invoice's last row updated.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::tax {

// TOKENOLV: the exchange token (48 characters) of the answer file; "" when the technical user
// has no exchange key (the answer is not read, no row); nullopt when the answer is a rejection.
std::optional<std::string> TOKENOLV(const std::string& file);
// SZLAOLV: the transaction id, or "" after a rejection (the row is written either way).
std::string SZLAOLV(const std::string& file);
// STATUSOLV: the invoice status as read; nullopt after a rejection. An empty file name reads
// "xmlfogad/status.xml", labels nothing and writes no row.
std::optional<std::string> STATUSOLV(const std::string& file, const std::string& number);
// ADOSZOLV: shows the taxpayer's data; returns the text shown ("" when nothing is shown).
std::string ADOSZOLV(const std::string& file);
// HIBAFELD: the values of every "<message>" element from `start` (1-based) on, each followed by
// CR LF.
std::string HIBAFELD(std::string_view xml, int64_t start);
// OSEREDMFELD: one validation message element's text formatted for the user.
std::string OSEREDMFELD(std::string_view element);

// The answer to a query of invoice data for `number`: true when the service holds the invoice,
// false when it answered that it does not, nullopt when the answer tells neither (a rejection,
// an unreadable or foreign answer).
std::optional<bool> invoiceDataFound(std::string_view answer, const std::string& number);

// The log row of an exchange of `kind` that brought no answer to read (the request could not be
// read or marked, the post was refused before it went, an HTTP failure, a time-out, a dropped
// connection), for the invoice of the request posted on this thread: field 5 the transaction
// id for a status query (its status is asked again), else empty (the step is taken again),
// field 6 the kind, field 7 "Hiba: <operation>: <failure>". The same failure again on the same
// day updates that row: the time of the latest and, in field 8, how many so far.
void logExchangeFailure(int kind, const std::string& failure);

// The service's own words in the body of an answer that is no answer of the operation (a
// server fault, a refusal): its error codes and messages when it is XML that holds them, else
// its text without tags; blanks collapsed, at most 200 characters ("" for an empty body).
std::string serviceWords(std::string_view body);

// Whether the last manage answer read on this thread was a definite one: a transaction id, or a
// rejection by the service of this very request. Anything else leaves the outcome of the post
// open.
bool lastManageAnswerDefinite();
void forgetManageAnswer();

// The main window's status line: the text is shown there (when there is one) and kept.
void showStatus(const std::string& text);
std::vector<std::string> statusHistory();
void clearStatusHistory();

}  // namespace vab::tax
