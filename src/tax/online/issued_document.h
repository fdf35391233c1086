// The invoice data document as the invoice was issued: built at the invoice's first official
// print and kept in "xmlkuld/kiadott/<invoice>.kiadott", so that the report carries the names,
// addresses and lines of the printed invoice, not what the master data say on the day it is
// sent. The file holds one line (the document's SHA-512 hash, the invoice kind, the number of
// the invoice it modifies) and then the document, byte for byte as built. It is written whole
// (a temporary file, synced, renamed) and read only when the hash matches: a damaged or missing
// copy means the document is built at sending time from the data of that day.
#pragma once

#include <optional>
#include <string>

namespace vab::tax::online {

struct IssuedDocument {
  std::string xml;       // the invoice data document
  int kind = 0;          // 0 ordinary, 1 corrective, 2 storno
  std::string original;  // the invoice a corrective or storno one modifies
};

// Keeps `doc` as invoice `number`'s issued document, replacing an earlier one; false (and
// nothing half written) when it cannot be written.
bool keepIssuedDocument(const std::string& number, const IssuedDocument& doc);
// The kept document of invoice `number`, when there is a sound one.
std::optional<IssuedDocument> issuedDocument(const std::string& number);
// The kept document moved aside (after a technical annulment the data are reported anew as
// they stand then).
void setIssuedDocumentAside(const std::string& number);
// The kept document's file.
std::string issuedDocumentPath(const std::string& number);

}  // namespace vab::tax::online
