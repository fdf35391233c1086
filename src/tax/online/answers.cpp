#include "tax/online/answers.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <initializer_list>
#include <memory>
#include <mutex>

#include "platform/gui/window.h"
#include "platform/net/codec.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "tax/exports/xml_writer.h"
#include "tax/online/exchange_files.h"
#include "tax/online/log_tables.h"
#include "tax/online/notices.h"
#include "tax/online/requests.h"
#include "tax/online/service_post.h"
#include "tax/online/v3/interface_version.h"
#include "tax/online/v3/request_dispatch.h"
#include "tax/online/v3/validation_texts.h"
#include "tax/online/xml_nodes.h"
#include "tax/online/xml_readers.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::tax {

using rt::Value;

namespace {

using xml_nodes::child;
using xml_nodes::children;
using xml_nodes::localName;
using xml_nodes::trimmedText;

constexpr size_t kField7 = 254;
bool& manageDefinite() {
  static rt::PerTask<bool> definite;  // each window's (or background task's) own
  return definite.mine();
}
std::mutex gStatusMutex;
std::vector<std::string> gStatus;  // guarded by gStatusMutex

// ---- reading an answer ------------------------------------------------------------------------

void refuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  ctxt->_private = reinterpret_cast<void*>(1);
  xmlStopParser(ctxt);
}

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// The answer as a tree; empty when it is not well-formed XML or declares a document type.
Doc readAnswer(std::string_view text) {
  if (text.empty() || text.size() > 64u * 1024 * 1024) return {};
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) return {};
  ctxt->sax->internalSubset = refuseDoctype;
  ctxt->sax->externalSubset = refuseDoctype;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), "answer.xml", nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const bool refused = ctxt->_private != nullptr || ctxt->wellFormed == 0;
  xmlFreeParserCtxt(ctxt);
  if (refused || !doc || !xmlDocGetRootElement(doc)) {
    if (doc) xmlFreeDoc(doc);
    return {};
  }
  return Doc(doc);
}

std::string value(const xmlNode* n, std::initializer_list<std::string_view> path) { return trimmedText(child(n, path)); }

enum class Verdict { Ok, Rejected, Invalid };

struct Answer {
  Doc doc;
  const xmlNode* root = nullptr;
  Verdict verdict = Verdict::Invalid;
  std::string funcCode, requestId, errorCode, messages;  // messages: one per line, CR LF each
  std::string why;                                        // Invalid: what is wrong
  bool serviceError = false;                              // a GeneralErrorResponse / exception
  bool exception = false;                                 // a GeneralExceptionResponse: no request id
};

// Reads the answer to a request of `kind` (its root `expected`); the request id must be the
// one sent when it is known.
Answer readAs(const std::string& body, const char* expected, int kind) {
  Answer a;
  a.doc = readAnswer(body);
  if (!a.doc) {
    a.why = "Hibás válasz: nem olvasható XML";
    return a;
  }
  a.root = xmlDocGetRootElement(a.doc.get());
  const std::string root = localName(a.root);
  const xmlNode* result = nullptr;
  if (root == expected || root == "GeneralErrorResponse") {
    result = child(a.root, {"result"});
    a.requestId = value(a.root, {"header", "requestId"});
    a.serviceError = root != expected;
  } else if (root == "GeneralExceptionResponse") {
    result = a.root;  // the result's elements stand right in the root
    a.serviceError = true;
    a.exception = true;
  } else {
    a.why = "Hibás válasz: váratlan elem " + root;
    return a;
  }
  if (!result) {
    a.why = "Hibás válasz: hiányzó result elem";
    return a;
  }
  a.funcCode = value(result, {"funcCode"});
  if (a.funcCode.empty()) {
    a.why = "Hibás válasz: hiányzó funcCode";
    return a;
  }
  if (!a.exception) {
    const std::optional<SentRequest> sent = lastSentRequest();
    if (sent && sent->kind == kind && a.requestId != sent->requestId) {
      a.why = "Hibás válasz: idegen requestId";
      return a;
    }
  }
  a.errorCode = value(result, {"errorCode"});
  for (const xmlNode* m : children(result, "message")) a.messages += FROM_WIN2(trimmedText(m)) + "\r\n";
  for (const xmlNode* t : children(a.root, "technicalValidationMessages"))
    for (const xmlNode* m : children(t, "message")) a.messages += FROM_WIN2(trimmedText(m)) + "\r\n";
  a.verdict = a.funcCode == "OK" && !a.serviceError ? Verdict::Ok : Verdict::Rejected;
  return a;
}

std::string readFileText(const std::string& file) {
  std::string s;
  rt::readFile(!file.empty() && file[0] == '/' ? file : rt::resolveTaskPath(file), s);
  return s;
}

// ---- the log ------------------------------------------------------------------------------------

std::string timeOfDay() { return rt::clock::timeString(); }

// The invoice number of a row: as it was sent when this thread sent the request, else from the
// answer's request id (its first 10 characters, a separator in the 10th place made a blank).
std::string rowNumber(const Answer& a, int kind) {
  const std::optional<SentRequest> sent = lastSentRequest();
  if (sent && sent->kind == kind && !sent->number.empty()) return sent->number;
  std::string n = a.requestId.substr(0, LFURO() && kind == 1 ? 8 : 10);
  if (!LFURO() && n.size() == 10 && n[9] == '_') n[9] = ' ';
  if (LFURO() && kind == 5) {
    n = n.substr(0, n.find('_'));
    n = rt::strZero(rt::parseNumber(n), 8);
  }
  return n;
}

void logRow(std::map<int, Value> fields) {
  fields.emplace(2, Value::number(1));
  fields.emplace(3, Value(rt::clock::today()));
  fields.emplace(4, Value(timeOfDay()));
  writeLogRow(fields);
}

// The first `n` characters of a text (the log's fields count characters, not bytes).
std::string leftChars(const std::string& s, size_t n) { return std::string(rt::utf8Left(s, n)); }

void splitInto(std::map<int, Value>& fields, const std::string& message) {
  fields[7] = Value(leftChars(message, kField7));
  if (rt::utf8Length(message) > kField7) fields[8] = Value(std::string(rt::utf8Mid(message, kField7)));
}

// The last log row of an invoice: its record (0 when there is none) and what it holds.
struct LastRow {
  uint32_t record = 0;
  rt::Date date;
  double kind = 0;
  std::string result, answer1, answer2;  // fields 5, 7 and 8, trimmed
};

LastRow lastRowOf(const std::string& number) {
  LastRow last;
  if (!OSSZLADBF()) return last;
  Value save;
  if (!DBSET(rt::publics::get("OSSZAMLA"), save, Value(1))) return last;
  if (table::WorkArea* w = table::workAreas().currentArea()) {
    const std::string want = rt::padr(number, static_cast<size_t>(w->fieldDef(1).len)).substr(0, w->fieldDef(1).len);
    const auto trimmedField = [w](int n) { return std::string(rt::alltrim(w->fieldGet(n).stringOr(""))); };
    if (w->seek(Value(want), false))
      for (; !w->eof() && w->fieldGet(1).stringOr("") == want; w->skip(1)) {
        last.record = w->recNo();
        const Value d = w->fieldGet(3);
        last.date = d.isDate() ? d.asDate() : rt::Date();
        last.kind = w->fieldGet(6).numberOr(0);
        last.result = trimmedField(5);
        last.answer1 = trimmedField(7);
        last.answer2 = trimmedField(8);
      }
  }
  DBREST(save);
  return last;
}

// The transaction a status answer that decides nothing leaves waiting: the one this thread asked
// about, else the invoice's open one in the log.
std::string waitingTransaction(const std::string& number) {
  const std::optional<SentRequest> sent = lastSentRequest();
  if (sent && sent->kind == 3 && !sent->transaction.empty()) return sent->transaction;
  return openTransaction(number);
}

// The operation of a request kind under the interface in force (a technical annulment of 3.0 is
// an operation of its own).
std::string operationOf(int kind) {
  if (!online::interfaceVersion3()) return invoiceOperation(kind).empty() ? invoiceOperation3(kind, {}) : invoiceOperation(kind);
  if (kind == 1 && std::string_view(v3::manageAnswerRoot()) == "ManageAnnulmentResponse") return "manageAnnulment";
  return invoiceOperation3(kind, {});
}
std::string manageOperation() { return operationOf(1); }
std::string statusOperation() { return operationOf(3); }

std::string formatValidation(const std::string& code, const std::string& message, const std::string& tag,
                             const std::string& line) {
  std::string out;
  if (!code.empty()) {
    out += "|Részletek : " + code;
    if (code == "ERROR") out += " : HIBÁS ADAT !";
    else if (code == "WARN") out += " : FIGYELMEZTETÉS ÉRKEZETT !";
  }
  if (!message.empty()) out += "|" + FROM_WIN2(message);
  if (!tag.empty()) out += "|" + tag + " tag";
  if (!line.empty()) out += "|" + line + ". tétel";
  return out;
}

}  // namespace

// ---- the readers ------------------------------------------------------------------------------

std::optional<std::string> TOKENOLV(const std::string& given) {
  const std::string file = given.empty() ? "response.txt" : given;
  const std::string key = technicalUserSecret(7).value_or("");
  if (key.empty()) return std::string();
  Answer a = readAs(readFileText(file), "TokenExchangeResponse", 5);
  std::string token;
  if (a.verdict == Verdict::Ok) {
    const std::optional<std::string> cipher = net::base64Decode(value(a.root, {"encodedExchangeToken"}));
    const std::optional<std::string> clear = cipher ? net::aes128EcbDecrypt(*cipher, key) : std::nullopt;
    if (clear) token = std::string(rt::alltrim(clear->substr(0, 48)));
    if (token.empty()) {
      a.verdict = Verdict::Invalid;
      a.why = "Hibás válasz: a token nem fejthető vissza";
    }
  }
  if (a.verdict == Verdict::Ok) {
    logRow({{1, Value(rowNumber(a, 5))}, {6, Value::number(5)}, {7, Value(value(a.root, {"tokenValidityFrom"}))},
            {8, Value(value(a.root, {"tokenValidityTo"}))}});
    return token;
  }
  const std::string number = rowNumber(a, 5);
  if (a.verdict == Verdict::Invalid) {
    logRow({{1, Value(number)}, {6, Value::number(5)}, {7, Value(a.why)}});
    notice(number, "tokenExchange: " + a.why);
    return std::nullopt;
  }
  showClerkErrors(number, "Válasz üzenet (hibalista)", a.funcCode + "\r\n" + a.errorCode + "\r\n" + a.messages);
  // The refusal is why the invoice still waits (a wrong password, a user not allowed): the log
  // tells it.
  logExchangeFailure(5, a.errorCode + "\r\n" + a.messages);
  return std::nullopt;
}

std::string SZLAOLV(const std::string& given) {
  const std::string file = given.empty() ? "response.txt" : given;
  // A technical annulment of interface 3.0 is answered as its own operation.
  Answer a = readAs(readFileText(file), online::interfaceVersion3() ? v3::manageAnswerRoot() : "ManageInvoiceResponse", 1);
  std::string transaction, logText;
  if (a.verdict == Verdict::Ok) {
    transaction = value(a.root, {"transactionId"});
    if (transaction.empty()) {
      a.verdict = Verdict::Invalid;
      a.why = "Hibás válasz: hiányzó transactionId";
    }
  }
  const std::string number = rowNumber(a, 1);
  switch (a.verdict) {
    case Verdict::Ok: logText = "OK"; break;
    case Verdict::Rejected:
      logText = a.errorCode + "\r\n" + a.messages;
      showClerkErrors(number, std::string(rt::alltrim(number)) + " BEJELENTÉS HIBA !!!", logText);
      break;
    case Verdict::Invalid:
      logText = a.why;
      notice(number, manageOperation() + ": " + a.why);
      break;
  }
  std::map<int, Value> fields{{1, Value(number)}, {5, Value(transaction)}, {6, Value::number(1)}};
  fields[7] = Value(leftChars(logText, kField7));
  logRow(fields);
  // A post whose answer says nothing sure stays open: its mark settles it before any resend.
  manageDefinite() = a.verdict == Verdict::Ok || (a.verdict == Verdict::Rejected && !a.exception);
  return transaction;
}

std::optional<std::string> STATUSOLV(const std::string& given, const std::string& givenNumber) {
  std::string file = given, number = givenNumber;
  bool logIt = true;
  if (file.empty()) {
    file = exchangePath("xmlfogad/status.xml");
    number.clear();
    logIt = false;
  }
  // Interface 3.0 names the answer for the transaction.
  Answer a = readAs(readFileText(file),
                    online::interfaceVersion3() ? "QueryTransactionStatusResponse" : "QueryInvoiceStatusResponse", 3);
  const std::string label = number;
  std::optional<std::string> status;
  std::string message;
  bool intermediate = false;
  // Only a final answer decides the report: "DONE", or "ABORTED" with its errors. Any other
  // answer (refused, unreadable, another request's, a status the service does not define)
  // leaves the transaction waiting: its row keeps the transaction id as its result, so that
  // the status is asked again and the invoice is never posted a second time.
  bool final = false;
  if (a.verdict == Verdict::Ok) {
    const xmlNode* result = child(a.root, {"processingResults", "processingResult"});
    status = value(result, {"invoiceStatus"});
    std::vector<std::string> formatted;
    for (const xmlNode* m : children(result, "businessValidationMessages")) {
      // Interface 3.0: the Hungarian text of the validation's code where the authority gives one.
      const std::string said = online::interfaceVersion3()
                                   ? v3::validationMessage(value(m, {"validationErrorCode"}), value(m, {"message"}))
                                   : value(m, {"message"});
      const std::string f = formatValidation(value(m, {"validationResultCode"}), said,
                                             value(m, {"pointer", "tag"}), value(m, {"pointer", "line"}));
      if (!f.empty()) formatted.push_back(f);
    }
    if (*status == "DONE") {
      final = true;
      message = "DONE";
      for (const std::string& f : formatted) message += f;
      if (message.find("WARN") != std::string::npos) tellClerk(label, label + " SZÁMLA FELDOLGOZÁSA MEGTÖRTÉNT", message);
    } else if (*status == "RECEIVED" || *status == "PROCESSING" || *status == "SAVED") {
      message = *status;
      intermediate = true;
    } else if (*status == "ABORTED") {
      final = true;
      for (const std::string& f : formatted) message += (message.empty() ? "" : "|") + f;
      tellClerk(label, label + " SZÁMLA FELDOLGOZÁS HIBA !!!", message);
    } else {
      message = status->empty() ? std::string("Hibás válasz: hiányzó invoiceStatus") : "Ismeretlen állapot: " + *status;
      // The clerk at the screen gets the box the service's other answers get; the background
      // task's notice says what was wrong.
      if (unattendedReport()) notice(label, statusOperation() + ": " + message);
      else tellClerk(label, label + " SZÁMLA FELDOLGOZÁS HIBA !!!", "");
    }
  } else if (a.verdict == Verdict::Rejected) {
    message = a.errorCode + "\r\n" + a.messages;
    showClerkErrors(label, label + " SZÁMLA FELDOLGOZÁS HIBA !!!", message);
  } else {
    message = a.why;
    notice(label, statusOperation() + ": " + a.why);
  }
  if (logIt) {
    if (!LFURO() && !number.empty() && number.back() == '_' && number.size() >= 10) number[9] = ' ';
    const LastRow last = intermediate ? lastRowOf(number) : LastRow{};
    const uint32_t rec = last.record;
    std::map<int, Value> fields;
    if (intermediate) {
      fields[7] = Value(std::string(rt::rtrim(*status)) + "  " + timeOfDay());
      fields[8] = Value(rt::fixedText(rt::parseNumber(last.answer2) + 1, 0));
    } else {
      fields[6] = Value::number(3);
      fields[4] = Value(timeOfDay());
      fields[5] = Value(final ? *status : waitingTransaction(number));
      splitInto(fields, message);
    }
    if (rec == 0) {
      fields[1] = Value(number);
      fields[2] = Value::number(1);
      fields[3] = Value(rt::clock::today());
    }
    writeLogRow(fields, rec);
    if (status && *status == "DONE") showStatus(label + " SIKERES BEJELENTÉS");
  }
  if (a.verdict != Verdict::Ok) return std::nullopt;
  return status;
}

std::string ADOSZOLV(const std::string& given) {
  const std::string file = given.empty() ? "response.txt" : given;
  Answer a = readAs(readFileText(file), "QueryTaxpayerResponse", 4);
  if (a.verdict != Verdict::Ok) return {};
  const std::string validity = value(a.root, {"taxpayerValidity"});
  if (validity.empty()) {
    const std::string shown = "Az adószám valószínűleg nem létezik!";
    tellClerk("", "", shown);
    return shown;
  }
  const xmlNode* data = child(a.root, {"taxpayerData"});
  std::string shown = validity + ": " + value(data, {"taxpayerName"});
  const xmlNode* address = child(data, {"taxpayerAddress"});
  // Interface 3.0 lists the addresses by kind: the seat's, else the first; its street is named
  // with the kind of public place.
  const bool listed = !address;
  for (const xmlNode* item : children(child(data, {"taxpayerAddressList"}), "taxpayerAddressItem"))
    if (!address || value(item, {"taxpayerAddressType"}) == "HQ") address = child(item, {"taxpayerAddress"});
  const auto part = [&](const char* sep, const char* name) {
    const std::string v = value(address, {name});
    if (!v.empty()) shown += sep + v;
  };
  part("|", "city");
  part(" ", "postalCode");
  part("|", "streetName");
  if (listed) part(" ", "publicPlaceCategory");
  part(" ", "number");
  tellClerk("", "", shown);
  return shown;
}

std::string HIBAFELD(std::string_view xml, int64_t start) {
  std::string out;
  int64_t from = start < 1 ? 1 : start;
  while (true) {
    const size_t at = xml.find("<message>", static_cast<size_t>(from - 1));
    if (at == std::string_view::npos) break;
    int64_t pos = 0;
    out += FROM_WIN2(XMLVAG1(xml, "message", static_cast<int64_t>(at) + 1, pos)) + "\r\n";
    from = static_cast<int64_t>(at) + 1 + 10;
  }
  return out;
}

std::string OSEREDMFELD(std::string_view element) {
  int64_t pos = 0;
  return formatValidation(XMLVAG1(element, "validationResultCode", 1, pos), XMLVAG1(element, "message", 1, pos),
                          XMLVAG1(element, "tag", 1, pos), XMLVAG1(element, "line", 1, pos));
}

std::optional<bool> invoiceDataFound(std::string_view body, const std::string& number) {
  const Answer a = readAs(std::string(body), "QueryInvoiceDataResponse", 2);
  if (a.verdict != Verdict::Ok) return std::nullopt;
  // Interface 3.0 answers a query by number with the invoice's data right under the root.
  if (child(a.root, {"invoiceDataResult"})) return true;
  const xmlNode* results = child(a.root, {"queryResults"});
  if (!results) return false;
  for (const xmlNode* r : children(results, "queryResult")) {
    if (child(r, {"invoiceResult"})) return true;
    for (const xmlNode* d : children(child(r, {"invoiceDigestList"}), "invoiceDigest"))
      if (value(d, {"invoiceNumber"}) == std::string(rt::alltrim(number))) return true;
  }
  return false;
}

void logExchangeFailure(int kind, const std::string& failure) {
  // A taxpayer query is no step of an invoice's report.
  if (kind == 4) return;
  const std::optional<SentRequest> sent = lastSentRequest();
  if (!sent || sent->kind != kind) return;
  Answer posted;
  posted.requestId = sent->requestId;
  const std::string number = rowNumber(posted, kind);
  if (rt::alltrim(number).empty()) return;
  const std::string operation = operationOf(kind);
  std::string words = "Hiba: " + operation + ": " + rt::strtran(failure, "\r\n", " ");
  for (char& c : words)
    if (c == '\r' || c == '\n') c = ' ';
  words = leftChars(std::string(rt::alltrim(words)), kField7);
  // A status query that failed leaves its transaction waiting; any other step is taken again.
  const std::string result = kind == 3 ? sent->transaction : std::string();
  // The same failure again on the same day: its row tells the latest time and how many times.
  const LastRow last = lastRowOf(number);
  if (last.record != 0 && last.date == rt::clock::today() && last.kind == kind && last.result == result &&
      last.answer1 == words) {
    writeLogRow({{4, Value(timeOfDay())}, {8, Value(rt::fixedText(std::max(1.0, rt::parseNumber(last.answer2)) + 1, 0))}},
                last.record);
    return;
  }
  logRow({{1, Value(number)}, {5, Value(result)}, {6, Value::number(kind)}, {7, Value(words)}, {8, Value("1")}});
}

std::string serviceWords(std::string_view body) {
  std::string words;
  const auto add = [&words](const std::string& w) {
    if (w.empty()) return;
    if (!words.empty()) words += ' ';
    words += w;
  };
  if (const Doc d = readAnswer(body)) {
    // Every errorCode and message, wherever the answer puts them.
    std::vector<const xmlNode*> todo{xmlDocGetRootElement(d.get())};
    while (!todo.empty()) {
      const xmlNode* n = todo.back();
      todo.pop_back();
      if (localName(n) == "errorCode" || localName(n) == "message") add(FROM_WIN2(trimmedText(n)));
      std::vector<const xmlNode*> below;
      for (const xmlNode* c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) below.push_back(c);
      todo.insert(todo.end(), below.rbegin(), below.rend());
    }
  }
  if (words.empty()) {
    bool inTag = false;
    for (char c : body) {
      if (c == '<') inTag = true;
      else if (c == '>') {
        inTag = false;
        words += ' ';
      } else if (!inTag) words += c;
    }
  }
  std::string out;
  for (char c : words) {
    const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  out = std::string(rt::alltrim(out));
  return rt::utf8Length(out) > 200 ? std::string(rt::utf8Left(out, 200)) : out;
}

bool lastManageAnswerDefinite() { return manageDefinite(); }
void forgetManageAnswer() { manageDefinite() = false; }

void showStatus(const std::string& shown) {
  {
    std::lock_guard lock(gStatusMutex);
    gStatus.push_back(shown);
  }
  Value bar;
  if (rt::findVar("oMainStatus", bar) && bar.isObject())
    if (auto* c = dynamic_cast<gui::Control*>(bar.asObject().get())) c->setCaption(shown);
}

std::vector<std::string> statusHistory() {
  std::lock_guard lock(gStatusMutex);
  return gStatus;
}

void clearStatusHistory() {
  std::lock_guard lock(gStatusMutex);
  gStatus.clear();
}

VAB_REGISTER(tax_online_answers) {
  using rt::Args;
  const auto fileArg = [](const Value& v) { return v.isString() ? std::string(rt::alltrim(v.asString())) : std::string(); };
  rt::registerFunction("TOKENOLV", [fileArg](Args a) {
    const std::optional<std::string> t = TOKENOLV(fileArg(a[1]));
    return t ? Value(*t) : Value();
  }, 0, 1);
  rt::registerFunction("SZLAOLV", [fileArg](Args a) { return Value(SZLAOLV(fileArg(a[1]))); }, 0, 1);
  rt::registerFunction("STATUSOLV", [fileArg](Args a) {
    const std::string number = a[2].isString() ? a[2].asString() : a[2].isNumeric() ? rt::fixedText(a[2].numberOr(0), 0) : "";
    const std::optional<std::string> s = STATUSOLV(fileArg(a[1]), number);
    return s ? Value(*s) : Value();
  }, 0, 2);
  rt::registerFunction("ADOSZOLV", [fileArg](Args a) {
    ADOSZOLV(fileArg(a[1]));
    return Value();
  }, 0, 2);
  rt::registerFunction("HIBAFELD", [](Args a) {
    return Value(HIBAFELD(a[1].stringOr(""), static_cast<int64_t>(a[2].numberOr(1))));
  }, 1, 2);
  rt::registerFunction("OSEREDMFELD", [](Args a) { return Value(OSEREDMFELD(a[1].stringOr(""))); }, 1, 1);
}

}  // namespace vab::tax
