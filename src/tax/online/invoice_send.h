// Carrying one invoice through the online invoice service: the transport of one exchange
// (OSXmlFeltolt) and the send sequence (ONLSZLAKULD): token, manage request, status queries.
//
// Each invoice is reported exactly once, whoever sends it (the background pass, the exit check,
// the list's send key, another workstation):
//  - a send first claims the invoice: an open-file-description lock on "xmlkuld/<invoice>.lock",
//    which dies with its holder; a thread, process or station that cannot take it skips the
//    invoice;
//  - before the manage request is posted the transport writes and syncs the in-flight mark
//    "xmlkuld/<invoice>.inflight"; it is removed once the answer's log row is committed and the
//    answer is a sure one (a transaction id, or the service's rejection of this request);
//  - a marked invoice (a kill, time-out, dropped connection or unreadable answer left its post
//    open) is settled before anything is sent again: by a status query when the log holds the
//    post's transaction id, else (interface 1.1) by a query of the invoice's data: found, a
//    "DONE" row; not found, it is sent again; or (interface 3.0) through the service's list of
//    transactions, five minutes after the post: the post's transaction found, its status is
//    asked; none of them the post's, it is sent again; no sure answer, nothing is sent.
// The state lives in the log and the marks only.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::tax {

// OSXmlFeltolt: posts "xmlkuld/<name>" as request `kind` (the file is deleted first, a masked
// copy kept), writes the answer to "xmlfogad/<name>" and hands it to the answer intake; the
// reader's result, the answer text for kind 2, "" after a failure ("Hiba: ..." shown).
rt::Value OSXmlFeltolt(const std::string& name, int kind, const rt::Value& number = {});

enum class SendOutcome {
  Traced,       // no invoice number: the trace file was written, nothing sent
  Busy,         // another sender holds the invoice
  AlreadyDone,  // the log shows it reported: nothing sent
  Settled,      // an open post was found done at the service: logged "DONE", nothing sent
  Unsettled,    // an open post could not be settled now: nothing sent
  Ran,          // the sequence ran (its outcome is in the log)
};

// ONLSZLAKULD: the send sequence for invoice `number`. `resume` of 48 characters is an exchange
// token, a transaction id of the service's type (1 to 30 of [+a-zA-Z0-9_]) asks its status
// only; any other non-empty value sends nothing. `annulment` makes the manage request a technical annulment, with `reason` (empty:
// asked) and `code` (empty: "ERRATIC_DATA").
SendOutcome ONLSZLAKULD(const std::string& number, const std::string& resume = {}, bool annulment = false,
                        const std::string& reason = {}, const std::string& code = {});

// The file key of an invoice in the exchange folders: the number without its outer blanks (the
// forwarding edition: right-aligned in 8), separators made "_".
std::string invoiceFileKey(const std::string& number);

}  // namespace vab::tax
