#include "tax/online/service_post.h"

#include "util/byname.h"

namespace vab::tax {

std::string invoiceServicePrefix(bool testService) {
  return testService ? "VAB_ONLINE_INVOICE_TEST" : "VAB_ONLINE_INVOICE";
}

std::string invoiceOperation(int kind) {
  switch (kind) {
    case 1: return "manageInvoice";
    case 2: return "queryInvoiceData";
    case 3: return "queryInvoiceStatus";
    case 4: return "queryTaxpayer";
    case 5: return "tokenExchange";
    default: return {};
  }
}

net::HttpsReply postToInvoiceService(int kind, const std::string& body, bool testService) {
  net::HttpsReply refused;
  const std::string operation = invoiceOperation(kind);
  if (operation.empty()) {
    refused.detail = util::pick3("Ismeretlen kérés fajta: ", "Unbekannte Anfrageart: ", "Unknown request kind: ") +
                     std::to_string(kind);
    return refused;
  }
  net::HttpsService service;
  if (!net::httpsServiceFromSettings(invoiceServicePrefix(testService), service, refused.detail)) return refused;
  net::HttpsRequest request;
  request.path = "/invoiceService/" + operation;
  request.contentType = "application/xml; charset=utf-8";
  request.body = body;
  request.waitText = util::pick3("Online számla adatszolgáltatás...", "Online-Rechnungsmeldung...",
                                 "Online invoice reporting...");
  return net::httpsPost(service, request);
}

}  // namespace vab::tax
