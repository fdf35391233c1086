#include "tax/online/v3/request_dispatch.h"

#include "finance/vat/tax_xml_text.h"
#include "platform/net/codec.h"
#include "platform/rt/files.h"
#include "platform/rt/per_task.h"
#include "platform/rt/strings.h"
#include "tax/online/requests.h"
#include "tax/online/answers.h"
#include "tax/online/notices.h"
#include "tax/online/v3/requests3.h"
#include "tax/online/v3/xml_out.h"
#include "tax/online/xml_schema.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::tax::v3 {

namespace {

// Whether the last manage post was a technical annulment: each window's (or background task's) own.
bool& annulmentPosted() {
  static rt::PerTask<bool> posted;
  return posted.mine();
}

// The settings without which no request of interface 3.0 passes its check: the developer's name
// and contact go into every request.
std::string missingSettings() {
  const Software s = software();
  std::string missing;
  if (s.devName.empty()) missing += "|VAB_ONLINE_INVOICE_DEV_NAME (a fejlesztő neve)";
  if (s.devContact.empty()) missing += "|VAB_ONLINE_INVOICE_DEV_CONTACT (a fejlesztő e-mail címe)";
  return missing;
}

// The document, or nullopt after telling the clerk why it cannot go (`why`: the same for the log).
std::optional<std::string> checked(const BuiltRequest& b, const std::string& number, std::string& why) {
  if (b.ok()) return b.xml;
  const std::string head = number.empty() ? std::string() : number + " : ";
  // What to set says more to the clerk than the schema's words on the empty elements.
  if (const std::string missing = missingSettings(); !missing.empty())
    why = "nem küldhető el, mert nincs beállítva:" + missing;
  else
    why = "nem felel meg a 3.0 sémának, nem küldhető el !|" + rt::strtran(b.problems(), "\n", "|");
  tellClerk(number, "", head + "az online számla kérés " + why);
  return std::nullopt;
}

}  // namespace

std::string annulmentDocument(const std::string& number, const std::string& timestamp, const std::string& reason,
                              const std::string& code) {
  XmlOut x;
  x.open("InvoiceAnnulment", std::string("xmlns=\"") + kAnnulNamespace + "\"");
  x.data("annulmentReference", std::string(rt::alltrim(number)));
  x.data("annulmentTimestamp", timestamp);
  x.data("annulmentCode", code);
  x.data("annulmentReason", std::string(rt::alltrim(reason)));
  x.close();
  return x.text();
}

std::optional<std::string> taskRequest(const TaskRequest& r) {
  RequestContext ctx;
  ctx.requestId = r.requestId;
  ctx.timestamp = requestTimestamp(r.now);
  ctx.user = technicalUser().value_or(TechnicalUser{});
  const std::string number(rt::alltrim(r.number));
  std::optional<std::string> doc;
  std::string why;
  switch (r.kind) {
    case 1: {
      annulmentPosted() = r.annulment;
      if (r.annulment) {
        const std::string annul = annulmentDocument(number, ctx.timestamp, r.annulmentReason, r.annulmentCode);
        rt::writeFileAtomic(rt::resolveTaskPath("ANNUL.TXT"), annul);
        const SchemaCheck check = checkAgainstSchema(annul, OnlineSchema::InvoiceAnnulment3);
        if (!check.valid) {
          BuiltRequest refused;
          refused.check = check;
          doc = checked(refused, number, why);
          break;
        }
        doc = checked(manageAnnulment(ctx, r.tokenOrTransaction, {{"ANNUL", net::base64Encode(annul)}}), number, why);
        if (doc) rt::writeFileAtomic(rt::resolveTaskPath("kesz.xml"), maskedCopyText(*doc));
      } else {
        static const char* kOperations[] = {"CREATE", "MODIFY", "STORNO"};
        const char* operation = r.operationCode >= 0 && r.operationCode <= 2 ? kOperations[r.operationCode] : "CREATE";
        doc = checked(manageInvoice(ctx, r.tokenOrTransaction, {{operation, r.invoice}}), number, why);
      }
      break;
    }
    case 2: doc = checked(queryInvoiceData(ctx, number), number, why); break;
    case 3: doc = checked(queryTransactionStatus(ctx, r.tokenOrTransaction), number, why); break;
    case 4: doc = checked(queryTaxpayer(ctx, r.taxNumber), number, why); break;
    default: doc = checked(tokenExchange(ctx), number, why); break;
  }
  noteSentRequest(SentRequest{r.kind, std::string(rt::alltrim(r.givenNumber)), r.requestId,
                              r.kind == 3 ? std::string(r.tokenOrTransaction) : std::string()});
  if (!doc) {
    // The invoice's log tells why it waits, as for a request that went and failed.
    logExchangeFailure(r.kind, rt::strtran(why, "|", " "));
    forgetSentRequest();
  }
  return doc;
}

const char* manageAnswerRoot() { return annulmentPosted() ? "ManageAnnulmentResponse" : "ManageInvoiceResponse"; }

}  // namespace vab::tax::v3
