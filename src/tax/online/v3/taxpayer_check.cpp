#include "tax/online/v3/taxpayer_check.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

#include "platform/rt/registry.h"
#include "tax/online/exchange_files.h"
#include "tax/online/service_post.h"
#include "tax/online/v3/interface_version.h"
#include "tax/online/v3/requests3.h"
#include "tax/online/xml_schema.h"
#include "tax/online/xml_nodes.h"

namespace vab::tax::v3 {

namespace {

using xml_nodes::child;
using xml_nodes::text;

void seat(const xmlNode* data, TaxpayerCheck& c) {
  const xmlNode* address = nullptr;
  // The seat's address, else the first listed.
  for (const xmlNode* item = child(child(data, "taxpayerAddressList"), "taxpayerAddressItem"); item; item = item->next) {
    if (item->type != XML_ELEMENT_NODE) continue;
    if (!address || text(child(item, "taxpayerAddressType")) == "HQ") address = child(item, "taxpayerAddress");
  }
  if (!address) return;
  c.postalCode = text(child(address, "postalCode"));
  c.city = text(child(address, "city"));
  c.street = text(child(address, "streetName"));
  for (const char* part : {"publicPlaceCategory", "number"})
    if (const std::string v = text(child(address, part)); !v.empty()) c.street += " " + v;
  c.address = c.postalCode + " " + c.city + ", " + c.street;
}

TaxpayerCheck unavailable(std::string why) {
  TaxpayerCheck c;
  c.detail = std::move(why);
  return c;
}

}  // namespace

TaxpayerCheck checkTaxpayer(std::string_view taxNumber) {
  std::string digits;
  for (char c : taxNumber) {
    if (c >= '0' && c <= '9') digits += c;
    else if (c != '-' && c != ' ') break;
  }
  if (digits.size() < 8) {
    TaxpayerCheck invalid;
    invalid.status = TaxpayerCheck::Status::Invalid;
    return invalid;
  }
  digits.resize(8);

  const RequestContext ctx = newRequest(digits);
  const BuiltRequest request = queryTaxpayer(ctx, digits);
  if (!request.ok()) return unavailable(request.problems());
  const net::HttpsReply reply = postToInvoiceService(4, request.xml, !ONLSZELES());
  if (!reply.ok()) return unavailable(reply.detail.empty() ? "HTTP " + std::to_string(reply.status) : reply.detail);
  // Only an answer of the published form is read (the check also refuses a document type).
  const SchemaCheck check = checkAgainstSchema(reply.body, OnlineSchema::InvoiceApi3);
  if (!check.valid) return unavailable("Hibás válasz: " + (check.messages.empty() ? std::string() : check.messages.front()));
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(reply.body.data(), static_cast<int>(reply.body.size()), "answer.xml", nullptr,
                    XML_PARSE_NONET),
      &xmlFreeDoc);
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!root || std::string_view(reinterpret_cast<const char*>(root->name)) != "QueryTaxpayerResponse")
    return unavailable("Hibás válasz: nem a lekérdezés válasza");
  if (text(child(child(root, "header"), "requestId")) != ctx.requestId) return unavailable("Hibás válasz: idegen requestId");
  if (text(child(child(root, "result"), "funcCode")) != "OK")
    return unavailable(text(child(child(root, "result"), "errorCode")) + " " + text(child(child(root, "result"), "message")));
  TaxpayerCheck c;
  const xmlNode* data = child(root, "taxpayerData");
  if (text(child(root, "taxpayerValidity")) != "true" || !data) {
    c.status = TaxpayerCheck::Status::Invalid;
    return c;
  }
  c.status = TaxpayerCheck::Status::Valid;
  c.name = text(child(data, "taxpayerName"));
  seat(data, c);
  return c;
}

VAB_REGISTER(tax_taxpayer_check) {
  rt::registerFunction("ONLADOSZLEKER", [](rt::Args a) -> rt::Value {
    if (!online::interfaceVersion3()) return {};
    net::HttpsService service;
    std::string why;
    if (!net::httpsServiceFromSettings(invoiceServicePrefix(!ONLSZELES()), service, why)) return {};
    const TaxpayerCheck c = checkTaxpayer(a[1].stringOr(""));
    const char* status = c.status == TaxpayerCheck::Status::Valid ? "V" : c.status == TaxpayerCheck::Status::Invalid ? "I" : "U";
    return rt::Value::array({rt::Value(status), rt::Value(c.name), rt::Value(c.postalCode), rt::Value(c.city),
                             rt::Value(c.street), rt::Value(c.detail)});
  }, 1, 1);
}

}  // namespace vab::tax::v3
