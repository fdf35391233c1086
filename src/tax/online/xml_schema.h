// Checking XML documents against the online invoice schemas (interface 1.1 and 3.0) that the
// program carries built in. The check reads the document with libxml2 and never reaches out: no network,
// no file, no DTD; a document that declares a document type (and so could declare entities) is
// refused before anything of it is used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vab::tax {

enum class OnlineSchema {
  InvoiceData,  // invoiceData.xsd: the invoice data document
  InvoiceApi,   // invoiceApi.xsd: requests and answers of the service
  // Interface 3.0 (folder "3.0/"; the files import common.xsd and invoiceBase.xsd beside them).
  InvoiceData3,       // 3.0/invoiceData.xsd
  InvoiceApi3,        // 3.0/invoiceApi.xsd
  InvoiceAnnulment3,  // 3.0/invoiceAnnulment.xsd: a technical annulment
};

struct SchemaCheck {
  bool valid = false;
  // What is wrong, one line each ("line 3: ..."), at most kMaxMessages of them.
  std::vector<std::string> messages;
  static constexpr size_t kMaxMessages = 50;
};

// Checks the document against the schema.
SchemaCheck checkAgainstSchema(std::string_view xml, OnlineSchema schema);
// True when the built-in schema could be read (it is read once per run).
bool schemaLoaded(OnlineSchema schema);

// The built-in copy of a file of the schema folder ("invoiceApi.xsd", "invoiceData.xsd",
// "LICENCE.md", "3.0/common.xsd", ...); empty when there is none.
std::string_view builtInSchemaFile(std::string_view name);

}  // namespace vab::tax
