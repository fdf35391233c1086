#include "tax/online/issued_document.h"

#include <filesystem>
#include <system_error>

#include "platform/net/codec.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "tax/online/exchange_files.h"
#include "tax/online/invoice_send.h"

namespace vab::tax::online {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolder = "xmlkuld/kiadott";

std::string hashOf(const std::string& xml) { return net::hexUpper(net::sha512(xml)); }

}  // namespace

std::string issuedDocumentPath(const std::string& number) {
  return exchangePath(std::string(kFolder) + "/" + invoiceFileKey(number) + ".kiadott");
}

bool keepIssuedDocument(const std::string& number, const IssuedDocument& doc) {
  if (doc.xml.empty() || !DIRSTRUELL()) return false;
  std::error_code ec;
  fs::create_directories(exchangePath(kFolder), ec);
  // The first line must stay one line whatever the number holds.
  std::string original = doc.original;
  for (char& c : original)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  const std::string head = hashOf(doc.xml) + "\t" + std::to_string(doc.kind) + "\t" + original + "\n";
  return rt::writeFileAtomic(issuedDocumentPath(number), head + doc.xml);
}

std::optional<IssuedDocument> issuedDocument(const std::string& number) {
  std::string all;
  if (!rt::readFile(issuedDocumentPath(number), all)) return std::nullopt;
  const size_t eol = all.find('\n');
  if (eol == std::string::npos) return std::nullopt;
  const std::string head = all.substr(0, eol);
  const size_t t1 = head.find('\t'), t2 = t1 == std::string::npos ? t1 : head.find('\t', t1 + 1);
  if (t2 == std::string::npos) return std::nullopt;
  IssuedDocument d;
  d.xml = all.substr(eol + 1);
  if (d.xml.empty() || head.substr(0, t1) != hashOf(d.xml)) return std::nullopt;
  d.kind = static_cast<int>(rt::parseNumber(head.substr(t1 + 1, t2 - t1 - 1)));
  d.original = head.substr(t2 + 1);
  return d;
}

void setIssuedDocumentAside(const std::string& number) {
  const std::string path = issuedDocumentPath(number);
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  fs::rename(path, path + ".ervenytelen", ec);
  rt::syncDir(fs::path(path).parent_path().string());
}

}  // namespace vab::tax::online
