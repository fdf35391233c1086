#include "tax/online/requests.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <random>

#include "finance/vat/partner_tax_fields.h"
#include "finance/vat/tax_xml_text.h"
#include "platform/net/codec.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/types.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "tax/exports/xml_writer.h"
#include "tax/online/annulment_form.h"
#include "tax/online/log_tables.h"
#include "tax/online/request_sign.h"
#include "tax/online/v3/interface_version.h"
#include "tax/online/v3/request_dispatch.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/workarea_save.h"
#include "tax/online/notices.h"

namespace vab::tax {

using rt::Value;

namespace {

constexpr const char* kDefaultAnnulmentCode = "ERRATIC_DATA";
constexpr const char* kDefaultAnnulmentReason = "NAV-nak 2018.08.10.-én bejelentett hiba: érték számolási hiba";

std::optional<SentRequest>& sentRequest() {
  static rt::PerTask<std::optional<SentRequest>> sent;  // each window's (or background task's) own
  return sent.mine();
}

std::string trimmed(std::string_view s) { return std::string(rt::alltrim(s)); }

// The partner tax number (8 digits) of the invoice: from the current header when the current
// area is the invoice header table, else from the header found by the number.
std::string taxpayerTaxNumber(const std::string& number) {
  Value partnerCode;
  table::WorkArea* w = table::workAreas().currentArea();
  if (w && rt::upper(w->alias()).rfind("SZLA", 0) == 0 && w->fieldCount() >= 5) {
    partnerCode = w->fieldGet(5);
  } else if (rt::publics::exists("szlafej")) {
    partnerCode = util::callIfExists("KODKIF", {rt::publics::get("szlafej"), Value(number), Value(5), Value(false)});
  }
  if (!partnerCode.isString() || rt::alltrim(partnerCode.asString()).empty() || !rt::publics::exists("partner")) return {};
  const int field = finance::vat::PARTADOPOS();
  if (field <= 0) return {};
  const Value tax = util::callIfExists("KODKIF", {rt::publics::get("partner"), partnerCode, Value(field), Value(false)});
  std::string digits;
  for (char c : tax.stringOr(""))
    if (c >= '0' && c <= '9') digits += c;
  return digits.substr(0, 8);
}

// The technical annulment document, Base64-encoded; the plain text is kept in ANNUL.TXT.
std::string annulmentDocument(const std::string& number, const std::string& timestamp, const std::string& reason,
                               const std::string& code) {
  SETALSEGM(std::nullopt);
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  doc += std::string("<Invoice xmlns=\"") + kDataNamespace + "\">\r\n";
  SETALSEGM(1);
  doc += XMLSZNYIT("invoiceAnnulment");
  doc += XMLSZADAT("annulmentReference", finance::RTRIMW(number));
  doc += XMLSZADAT("annulmentTimestamp", timestamp);
  doc += XMLSZADAT("annulmentCode", code);
  doc += XMLSZADAT("annulmentReason", finance::RTRIMW(reason));
  doc += XMLSZZAR("invoiceAnnulment");
  doc += "</Invoice>\r\n";
  SETALSEGM(std::nullopt);
  rt::writeFileAtomic(rt::resolveTaskPath("ANNUL.TXT"), doc);
  return net::base64Encode(doc);
}

std::string operationName(int code, bool annulment) {
  if (annulment) return "ANNUL";
  switch (code) {
    case 1: return "MODIFY";
    case 2: return "STORNO";
    default: return "CREATE";
  }
}

void replaceContent(std::string& xml, std::string_view localName, bool fixed128) {
  // Both the plain and a prefixed form of the element.
  size_t from = 0;
  while (true) {
    const size_t lt = xml.find('<', from);
    if (lt == std::string::npos) return;
    size_t nameEnd = xml.find_first_of(" >/\t\r\n", lt + 1);
    if (nameEnd == std::string::npos) return;
    std::string_view name(xml.data() + lt + 1, nameEnd - lt - 1);
    if (const size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    const size_t gt = xml.find('>', lt);
    if (gt == std::string::npos) return;
    if (name == localName && xml[gt - 1] != '/') {
      const size_t close = xml.find('<', gt + 1);
      if (close == std::string::npos) return;
      const size_t len = close - gt - 1;
      xml.replace(gt + 1, len, std::string(fixed128 ? 128 : len, '0'));
      from = gt + 1;
      continue;
    }
    from = gt + 1;
  }
}

}  // namespace

namespace {

std::string base36(uint64_t v, size_t width) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string out(width, '0');
  for (size_t i = width; i-- > 0; v /= 36) out[i] = kDigits[v % 36];
  return out;
}

// Drawn again in a process of its own (a fork keeps its parent's memory, not its identity).
struct ProcessPart {
  std::mutex m;
  pid_t pid = 0;
  std::string text;
  uint64_t counter = 0;
};

uint64_t randomNumber() {
  uint64_t v = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) == 1) return v;
  std::random_device rd;
  return (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(::getpid());
}

}  // namespace

std::string uniqueRequestTail(rt::clock::TimePoint at) {
  static ProcessPart part;
  std::string process;
  uint64_t n = 0;
  {
    std::lock_guard lock(part.m);
    if (part.pid != ::getpid() || part.text.empty()) {
      part.pid = ::getpid();
      part.text = base36(randomNumber() % 2176782336ULL, 6);  // 36^6
      part.counter = 0;
    }
    process = part.text;
    n = part.counter++;
  }
  constexpr int64_t k2010 = 1262304000;  // 2010-01-01T00:00:00Z: six digits last until 2079
  const int64_t secs = std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count() - k2010;
  return base36(static_cast<uint64_t>(std::max<int64_t>(secs, 0)), 6) + process + base36(n % 1679616ULL, 4);  // 36^4
}

std::string requestIdFor(std::string_view number, rt::clock::TimePoint at) {
  std::string id;
  for (char c : rt::alltrim(number))
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '_') id += c;
  const std::string tail = "_" + uniqueRequestTail(at);
  if (id.size() + tail.size() > 30) id.resize(30 - tail.size());
  return id + tail;
}

std::string requestTimestamp(rt::clock::TimePoint t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  ::gmtime_r(&tt, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string ZTSZOFTVER() {
  const std::string program = util::callIfExists("PROGNEV").stringOr("");
  std::string id = "HU90273584", name;
  if (program == "VAB") {
    id += "ZTVAB";
    name = "Kereskedelmi rendszer";
  } else if (program == "KOLM" && util::markerFileFound("SZAMLAZO.TXT")) {
    id += "ZTSZAMLA";
    name = "Számlázó rendszer";
  } else if (program == "KOLM") {
    id += "ZTKOLM";
    name = "Pénzügyi rendszer";
  } else if (program == "FURO") {
    id += "ZTFURO";
    name = "Spedíciós rendszer";
  }
  const auto fill18 = [](std::string s) {
    s.resize(18, '0');
    return s;
  };
  id = fill18(id);
  if (program == "KOLM" && rt::functionExists("SavLina")) {
    id = fill18("HU50418263KOLM");
    name = "Pénzügyi rendszer";
  }
  if (rt::upper(program).find("QOV") != std::string::npos) {
    id = fill18("HU50418263QOV");
    name = "Termelésirányítási rendszer";
  }
  std::string block = XMLSZNYIT("software");
  block += XMLSZADAT("softwareId", id);
  block += XMLSZADAT("softwareName", TO_WIN2(name));
  block += XMLSZADAT("softwareOperation", "LOCAL_SOFTWARE");
  block += XMLSZADAT("softwareMainVersion", "1.3");
  block += XMLSZADAT("softwareDevName", "");
  block += XMLSZADAT("softwareDevContact", "");
  block += XMLSZADAT("softwareDevCountryCode", "");
  block += XMLSZADAT("softwareDevTaxNumber", "");
  block += XMLSZZAR("software");
  return finance::URESSZEGMDEL(block);
}

std::optional<std::string> ONLSZLAREQUEST(int kind, const std::string& givenNumber, const std::string& tokenOrTransaction,
                                          bool annulment, const std::string& annulmentReason,
                                          const std::string& givenCode) {
  OSSZLADBF();
  const std::string annulmentCode = givenCode.empty() ? std::string(kDefaultAnnulmentCode) : givenCode;
  if (kind == 1 && annulment && !annulmentCodeAllowed(annulmentCode)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Ismeretlen technikai érvénytelenítési kód: " + annulmentCode)});
    return std::nullopt;
  }
  std::string number = givenNumber;
  if (LFURO() && kind != 4) {
    const double n = rt::parseNumber(number);
    if (n > 0) number = rt::strZero(n, 8);
  }
  const rt::clock::TimePoint now = rt::clock::now();
  const std::string requestId = kind == 4 ? "TAX_KERD_" + uniqueRequestTail(now) : requestIdFor(number, now);
  const std::string timestamp = requestTimestamp(now);
  const TechnicalUser user = technicalUser().value_or(TechnicalUser{});

  std::string crc, invoice, reason;
  int operationCode = 0;
  std::string taxNumber;
  if (kind == 1) {
    if (rt::alltrim(tokenOrTransaction).empty()) {
      tellClerk(givenNumber, "", "A számla beküldéshez hiányzik a token !");
      return std::nullopt;
    }
    std::vector<Value> args{Value(givenNumber), Value(""), Value(timestamp), Value(0)};
    if (!rt::functionExists("ONLSZLAJEL")) {
      util::callOrSay("ONLSZLAJEL", {}, "Az online számla adatállomány (ONLSZLAJEL)");
      return std::nullopt;
    }
    const Value data = rt::callFunction("ONLSZLAJEL", rt::Args(std::span<Value>(args)));
    if (!data.isString() || data.asString().empty()) return std::nullopt;
    invoice = data.asString();
    crc = args[1].stringOr("");
    if (crc.empty()) crc = CRCSZAMSTR(invoice);
    operationCode = static_cast<int>(args[3].numberOr(0));
    if (annulment) {
      reason = annulmentReason;
      if (reason.empty()) {
        // Asked, with the usual reason offered.
        const Value answer = util::callIfExists(
            "MEDIT", {Value(kDefaultAnnulmentReason), Value::array({Value(8), Value(5), Value(14), Value(75)}),
                      Value("Technikai érvénytelenítés oka"), Value(true)});
        reason = trimmed(answer.stringOr(""));
        if (reason.empty()) return std::nullopt;
      }
      invoice = annulmentDocument(number, timestamp, reason, annulmentCode);
      crc = CRCSZAMSTR(invoice);
      operationCode = 0;
    }
  } else if (kind == 4) {
    // (The forwarding edition's own customer field is not part of this system.)
    taxNumber = taxpayerTaxNumber(givenNumber);
  }

  // A firm set to the interface in force gets its documents; what was gathered above is the same.
  if (online::interfaceVersion3())
    return v3::taskRequest({kind, givenNumber, number, requestId, now, tokenOrTransaction, invoice, operationCode, annulment,
                            reason, taxNumber, annulmentCode});

  static constexpr const char* kRoots[] = {"", "ManageInvoiceRequest", "QueryInvoiceDataRequest",
                                           "QueryInvoiceStatusRequest", "QueryTaxpayerRequest", "TokenExchangeRequest"};
  const char* root = kind >= 1 && kind <= 5 ? kRoots[kind] : "TokenExchangeRequest";
  SETALSEGM(std::nullopt);
  std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
  doc += std::string("<") + root + " xmlns=\"" + kApiNamespace + "\">\r\n";
  SETALSEGM(1);
  doc += XMLSZNYIT("header");
  doc += XMLSZADAT("requestId", requestId);
  doc += XMLSZADAT("timestamp", timestamp);
  doc += XMLSZADAT("requestVersion", "1.1");
  doc += XMLSZADAT("headerVersion", "1.0");
  doc += XMLSZZAR("header");
  const std::string signature = REQUESTSIGN(requestId, timestamp, user.signingKey, kind == 1 ? crc : "");
  doc += XMLSZNYIT("user");
  doc += XMLSZADAT("login", user.login);
  doc += XMLSZADAT("passwordHash", passwordHash(user.password));
  doc += XMLSZADAT("taxNumber", user.taxNumber);
  doc += XMLSZADAT("requestSignature", signature);
  if (kind == 1) doc += "   <!--<crc1>" + crc + "</crc1>-->\r\n";
  doc += XMLSZZAR("user");
  doc += ZTSZOFTVER();
  switch (kind) {
    case 1:
      doc += XMLSZADAT("exchangeToken", tokenOrTransaction);
      doc += XMLSZNYIT("invoiceOperations");
      doc += XMLSZADAT("technicalAnnulment", annulment ? "true" : "false");
      doc += XMLSZADAT("compressedContent", "false");
      doc += XMLSZNYIT("invoiceOperation");
      doc += XMLSZADAT("index", "1");
      doc += XMLSZADAT("operation", operationName(operationCode, annulment));
      doc += XMLSZADAT("invoice", invoice);
      doc += XMLSZZAR("invoiceOperation");
      doc += XMLSZZAR("invoiceOperations");
      break;
    case 2:
      doc += XMLSZADAT("page", "1");
      doc += XMLSZNYIT("invoiceQuery");
      doc += XMLSZADAT("invoiceNumber", finance::RTRIMW(trimmed(number)));
      doc += XMLSZADAT("requestAllModification", "false");
      doc += XMLSZZAR("invoiceQuery");
      break;
    case 3:
      doc += XMLSZADAT("transactionId", tokenOrTransaction);
      doc += XMLSZADAT("returnOriginalRequest", "true");
      break;
    case 4: doc += XMLSZADAT("taxNumber", taxNumber); break;
    default: break;
  }
  doc += std::string("</") + root + ">\r\n";
  SETALSEGM(std::nullopt);
  if (kind == 1 && annulment) rt::writeFileAtomic(rt::resolveTaskPath("kesz.xml"), maskedCopyText(doc));
  sentRequest() = SentRequest{kind, trimmed(givenNumber), requestId, kind == 3 ? tokenOrTransaction : std::string()};
  return doc;
}

std::string ONLSZLABASICRESPONSE() {
  SETALSEGM(std::nullopt);
  std::string doc = XMLSZNYIT("BasicResponseType");
  doc += XMLSZNYIT("BasicResultType");
  doc += XMLSZADAT("funcCode", "");
  doc += XMLSZADAT("errCode", "");
  doc += XMLSZZAR("BasicResultType");
  SETALSEGM(std::nullopt);
  return doc;
}

std::string maskedCopyText(std::string_view xml) {
  std::string out(xml);
  replaceContent(out, "passwordHash", true);
  replaceContent(out, "requestSignature", true);
  replaceContent(out, "exchangeToken", false);
  replaceContent(out, "encodedExchangeToken", false);
  return out;
}

std::optional<SentRequest> lastSentRequest() { return sentRequest(); }
void forgetSentRequest() { sentRequest().reset(); }
void noteSentRequest(SentRequest sent) { sentRequest() = std::move(sent); }

VAB_REGISTER(tax_online_requests) {
  using rt::Args;
  rt::registerFunction("ONLSZLAREQUEST", [](Args a) {
    const Value& fifth = a[5];
    const bool annul = !rt::isEmpty(fifth);
    const std::string reason = fifth.isString() ? trimmed(fifth.asString()) : std::string();
    const std::string number = a[3].isString() ? a[3].asString() : a[3].isNumeric() ? rt::fixedText(a[3].numberOr(0), 0) : "";
    const std::optional<std::string> doc =
        ONLSZLAREQUEST(static_cast<int>(a[1].numberOr(0)), number, a[4].stringOr(""), annul, reason);
    return doc ? Value(*doc) : Value();
  }, 1, 5);
  rt::registerFunction("ZTSZOFTVER", [](Args) { return Value(ZTSZOFTVER()); }, 0, 0);
  rt::registerFunction("ONLSZLABASICRESPONSE", [](Args) { return Value(ONLSZLABASICRESPONSE()); }, 0, 0);
}

}  // namespace vab::tax
