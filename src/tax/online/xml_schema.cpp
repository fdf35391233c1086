#include "tax/online/xml_schema.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <mutex>

namespace vab::tax {

namespace detail {
// Generated from the schema folder's files at build time.
std::string_view builtInFile(std::string_view name);
}  // namespace detail

namespace {

// Set while this thread reads a schema or checks a document: the entity loader then serves only
// the built-in schema files and refuses everything else.
thread_local bool tChecking = false;
xmlExternalEntityLoader gPreviousLoader = nullptr;

constexpr std::string_view kBuiltInBase = "builtin:/schemas/";

// The built-in file a schema location names: the path below the built-in folder (an import
// beside a 3.0 schema resolves to "3.0/common.xsd"), else the location's last part.
std::string_view builtInName(std::string_view url) {
  if (url.starts_with(kBuiltInBase)) return url.substr(kBuiltInBase.size());
  const size_t slash = url.find_last_of("/\\:");
  return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

xmlParserInputPtr builtInLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (!tChecking) return gPreviousLoader ? gPreviousLoader(url, id, ctxt) : nullptr;
  const std::string_view name = url ? builtInName(url) : std::string_view();
  const std::string_view file = name.ends_with(".xsd") ? detail::builtInFile(name) : std::string_view();
  if (file.empty() || !ctxt) return nullptr;
  // The generated arrays end with a NUL after the file's bytes.
  xmlParserInputPtr in = xmlNewStringInputStream(ctxt, reinterpret_cast<const xmlChar*>(file.data()));
  if (!in) return nullptr;
  if (!in->filename) in->filename = reinterpret_cast<const char*>(xmlCharStrdup(url));
  return in;
}

struct Messages {
  std::vector<std::string>* out;
};

void collect(void* ctx, xmlErrorPtr err) {
  auto* m = static_cast<Messages*>(ctx);
  if (!m || !err || m->out->size() >= SchemaCheck::kMaxMessages) return;
  std::string text = err->message ? err->message : "?";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  m->out->push_back(err->line > 0 ? "line " + std::to_string(err->line) + ": " + text : text);
}

void quiet(void*, const char*, ...) {}

// This thread's libxml2 error handlers pointed at `messages` for the scope, and the built-in
// loader in charge.
class CheckScope {
 public:
  explicit CheckScope(std::vector<std::string>& messages) : messages_{&messages} {
    prevStructured_ = xmlStructuredError;
    prevStructuredCtx_ = xmlStructuredErrorContext;
    prevGeneric_ = xmlGenericError;
    prevGenericCtx_ = xmlGenericErrorContext;
    xmlSetStructuredErrorFunc(&messages_, collect);
    xmlSetGenericErrorFunc(nullptr, quiet);
    tChecking = true;
  }
  ~CheckScope() {
    tChecking = false;
    xmlSetStructuredErrorFunc(prevStructuredCtx_, prevStructured_);
    xmlSetGenericErrorFunc(prevGenericCtx_, prevGeneric_);
  }
  CheckScope(const CheckScope&) = delete;
  CheckScope& operator=(const CheckScope&) = delete;
  Messages* messages() { return &messages_; }

 private:
  Messages messages_;
  xmlStructuredErrorFunc prevStructured_;
  void* prevStructuredCtx_;
  xmlGenericErrorFunc prevGeneric_;
  void* prevGenericCtx_;
};

// A document type declaration stops the reading: nothing here has one, and it is where
// entities would be declared.
void refuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  ctxt->_private = reinterpret_cast<void*>(1);
  xmlStopParser(ctxt);
}

constexpr int kReadOptions = XML_PARSE_NONET;

// Reads a document without DTD, entities or network; nullptr (and a message) when it fails.
xmlDocPtr readDocument(std::string_view xml, const char* url, std::vector<std::string>& messages) {
  if (xml.size() > static_cast<size_t>(INT32_MAX)) {
    messages.push_back("the document is too large");
    return nullptr;
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    messages.push_back("out of memory");
    return nullptr;
  }
  ctxt->sax->internalSubset = refuseDoctype;
  ctxt->sax->externalSubset = refuseDoctype;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, xml.data(), static_cast<int>(xml.size()), url, nullptr, kReadOptions);
  const bool doctype = ctxt->_private != nullptr;
  const bool wellFormed = ctxt->wellFormed != 0;
  xmlFreeParserCtxt(ctxt);
  if (doctype || !wellFormed || !doc) {
    if (doc) xmlFreeDoc(doc);
    if (doctype) messages.insert(messages.begin(), "a document type declaration is not accepted");
    else if (messages.empty()) messages.push_back("the document cannot be read");
    return nullptr;
  }
  return doc;
}

struct LoadedSchema {
  std::once_flag once;
  xmlSchemaPtr schema = nullptr;
  std::vector<std::string> problems;  // why it could not be read
};

const char* fileOf(OnlineSchema which) {
  switch (which) {
    case OnlineSchema::InvoiceData: return "invoiceData.xsd";
    case OnlineSchema::InvoiceApi: return "invoiceApi.xsd";
    case OnlineSchema::InvoiceData3: return "3.0/invoiceData.xsd";
    case OnlineSchema::InvoiceApi3: return "3.0/invoiceApi.xsd";
    case OnlineSchema::InvoiceAnnulment3: return "3.0/invoiceAnnulment.xsd";
  }
  return "invoiceApi.xsd";
}

LoadedSchema& loaded(OnlineSchema which) {
  static LoadedSchema schemas[5];
  return schemas[static_cast<size_t>(which) % 5];
}

void installLoader() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    gPreviousLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(builtInLoader);
  });
}

xmlSchemaPtr schemaOf(OnlineSchema which, std::vector<std::string>& messages) {
  installLoader();
  LoadedSchema& s = loaded(which);
  std::call_once(s.once, [&] {
    const char* name = fileOf(which);
    const std::string url = std::string(kBuiltInBase) + name;
    CheckScope scope(s.problems);
    xmlDocPtr doc = readDocument(detail::builtInFile(name), url.c_str(), s.problems);
    if (!doc) return;
    xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewDocParserCtxt(doc);
    if (pctxt) {
      xmlSchemaSetParserStructuredErrors(pctxt, collect, scope.messages());
      s.schema = xmlSchemaParse(pctxt);
      xmlSchemaFreeParserCtxt(pctxt);
    }
    // The schema keeps pointers into its document: both stay for the run.
    if (!s.schema) {
      xmlFreeDoc(doc);
      if (s.problems.empty()) s.problems.push_back("the schema cannot be read");
    }
  });
  if (!s.schema) messages.insert(messages.end(), s.problems.begin(), s.problems.end());
  return s.schema;
}

}  // namespace

std::string_view builtInSchemaFile(std::string_view name) { return detail::builtInFile(name); }

bool schemaLoaded(OnlineSchema which) {
  std::vector<std::string> messages;
  return schemaOf(which, messages) != nullptr;
}

SchemaCheck checkAgainstSchema(std::string_view xml, OnlineSchema which) {
  SchemaCheck result;
  xmlSchemaPtr schema = schemaOf(which, result.messages);
  if (!schema) return result;
  CheckScope scope(result.messages);
  xmlDocPtr doc = readDocument(xml, "document.xml", result.messages);
  if (!doc) return result;
  xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(schema);
  if (!vctxt) {
    xmlFreeDoc(doc);
    result.messages.push_back("out of memory");
    return result;
  }
  xmlSchemaSetValidStructuredErrors(vctxt, collect, scope.messages());
  const int rc = xmlSchemaValidateDoc(vctxt, doc);
  xmlSchemaFreeValidCtxt(vctxt);
  xmlFreeDoc(doc);
  result.valid = rc == 0;
  if (!result.valid && result.messages.empty()) result.messages.push_back("the document does not match the schema");
  return result;
}

}  // namespace vab::tax
