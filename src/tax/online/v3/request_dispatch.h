// The request documents of the report task built for interface 3.0: the same kinds the task
// asks for (1 manage invoice or its technical annulment, 2 query of an invoice's data, 3 query of
// the transaction's status, 4 query of a taxpayer, 5 token exchange), each checked against the
// 3.0 schema before it is handed to the transport. A request the check refuses is not sent: the
// clerk is told which element and why.
#pragma once

#include <optional>
#include <string>

#include "platform/rt/clock.h"
#include "tax/online/log_tables.h"

namespace vab::tax::v3 {

// What the task's request builder has gathered for one request.
struct TaskRequest {
  int kind = 0;
  std::string givenNumber;         // as the caller gave it (noted as the request's invoice)
  std::string number;              // the invoice number as reported
  std::string requestId;
  rt::clock::TimePoint now;        // the request's instant
  std::string tokenOrTransaction;  // the exchange token (kind 1) or the transaction id (kind 3)
  std::string invoice;             // kind 1: the Base64 invoice data document
  int operationCode = 0;           // 0 CREATE, 1 MODIFY, 2 STORNO
  bool annulment = false;
  std::string annulmentReason;
  std::string taxNumber;           // kind 4
  std::string annulmentCode = "ERRATIC_DATA";
};

// The technical annulment document of interface 3.0 (invoiceAnnulment.xsd).
std::string annulmentDocument(const std::string& number, const std::string& timestamp, const std::string& reason,
                              const std::string& code = "ERRATIC_DATA");

// The request document, or nullopt (after the message) when it cannot be built or its check fails.
std::optional<std::string> taskRequest(const TaskRequest& r);

// The root of the answer to the last manage request this thread built: "ManageAnnulmentResponse"
// after a technical annulment of interface 3.0 (its own operation), else "ManageInvoiceResponse".
const char* manageAnswerRoot();

}  // namespace vab::tax::v3
