// Settling a manage post whose answer never reached the log (the sender was killed, timed out or
// lost its connection after the post), through the service's list of the firm's transactions
// (interface 3.0). The service allows five minutes to save what it received, so the list is asked
// only after that: for the minutes around the post; each listed transaction the invoice's log does
// not hold yet is asked its status with the original request, and the one whose document is of
// this invoice is the post's. None of them: the post never reached the service, and the invoice
// may go again.
#pragma once

#include <string>

#include "platform/rt/clock.h"

namespace vab::tax::v3 {

// The text of the in-flight mark of a manage post made at `at` ("annulment" for a technical
// annulment): the local "yyyymmdd hh:mm:ss" first (what the log's rows are compared with), then
// the UTC instant and the operation, a line each.
std::string inFlightMarkText(rt::clock::TimePoint at, bool annulment);

struct OpenPostFinding {
  enum class Kind {
    Unsure,     // the service told nothing sure (a failure, a refusal, an unreadable answer)
    Early,      // less than five minutes since the post: asked later
    NotPosted,  // no transaction of the service is the post's: it may go again
    Found,      // `transaction` is the post's
  };
  Kind kind = Kind::Unsure;
  std::string transaction;
  std::string why;  // Unsure, Early: for the status line
};

// The post of invoice `number` that the in-flight mark `markText` stands for. Every exchange
// that fails is a row of the log ("Hiba: queryTransactionList: ...").
OpenPostFinding findOpenPost(const std::string& number, const std::string& markText);

}  // namespace vab::tax::v3
