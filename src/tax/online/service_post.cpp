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

std::string invoiceOperation3(int kind, std::string_view body) {
  switch (kind) {
    case 1: return body.find("<ManageAnnulmentRequest") != std::string_view::npos ? "manageAnnulment" : "manageInvoice";
    case 3: return "queryTransactionStatus";
    case 6: return "queryTransactionList";
    default: return invoiceOperation(kind);
  }
}

net::HttpsReply postToInvoiceService(int kind, const std::string& body, bool testService) {
  net::HttpsReply refused;
  // A document of interface 3.0 goes to its own resources.
  const bool v3 = body.find("http://schemas.nav.gov.hu/OSA/3.0/api") != std::string::npos;
  const std::string operation = v3 ? invoiceOperation3(kind, body) : invoiceOperation(kind);
  if (operation.empty()) {
    refused.detail = util::pick3("Ismeretlen kérés fajta: ", "Unbekannte Anfrageart: ", "Unknown request kind: ") +
                     std::to_string(kind);
    return refused;
  }
  net::HttpsService service;
  if (!net::httpsServiceFromSettings(invoiceServicePrefix(testService), service, refused.detail)) return refused;
  net::HttpsRequest request;
  request.path = (v3 ? "/invoiceService/v3/" : "/invoiceService/") + operation;
  request.contentType = "application/xml; charset=utf-8";
  request.body = body;
  request.waitText = util::pick3("Online számla adatszolgáltatás...", "Online-Rechnungsmeldung...",
                                 "Online invoice reporting...");
  return net::httpsPost(service, request);
}

}  // namespace vab::tax
