// The exchange folders of the online invoice service, in the task's data directory:
//   xmlkuld/           request files, written by the request builders, deleted once posted
//   xmlkuld/xmlment/   stored copies of the requests
//   xmlfogad/          answer files, deleted once read
//   xmlfogad/xmlment/  stored copies of the answers
// Requests and answers carry signatures and encrypted tokens: every file written here is made
// readable by its owner only (0600).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::tax {

// The full path of an exchange file given as "xmlkuld/NAME" (either separator) in the task's
// data directory.
std::string exchangePath(std::string_view relative);

// DIRSTRUELL: creates the missing exchange folders; when "xmlkuld" stands already nothing else
// is tested. False after the message "<folder> alkönyvtár létrehozása nem sikerült !".
bool DIRSTRUELL();

// ONLSZELES: true for the service's production endpoint, false when "OSZTESZT.TXT" stands in
// the data directory; taken once per run.
bool ONLSZELES();
// OSXMLMENT: copies of the requests and answers are kept (always, taken once per run).
bool OSXMLMENT();

// UZFILENEV: the display name of an exchange file: the first of "_T.", "_I.", "_S." found is
// replaced everywhere by "_Token.", "_Számla." or "_Státusz."; other paths unchanged.
std::string UZFILENEV(std::string_view path);

// A request file "xmlkuld/<name>" written whole (beside it, then renamed over an earlier one),
// owner-only. `name` is a plain file name. False when it cannot be written.
bool writeRequestFile(std::string_view name, std::string_view text);
// The copy of an exchange file in the "xmlment" folder below its own, owner-only, its secrets
// masked (maskedCopyText: passwordHash and requestSignature as 128 zeros, no token); false when
// it could not be made.
bool keepCopy(const std::string& path);
// The answer file "xmlfogad/<name>" written whole and owner-only; false when it cannot be written.
bool writeAnswerFile(std::string_view name, std::string_view text);
// A wait of the exchange (hundredths of a second): the runtime's sleep, or the tests' stand-in.
void exchangeWait(int hundredths);

// OSXMLFOGAD: hands the answer file to the reader of the request kind (5 TOKENOLV, 1 SZLAOLV,
// 3 STATUSOLV, 4 ADOSZOLV; kind 2 has none), keeps a copy of it, deletes it and returns the
// reader's answer. A reader this edition lacks is named in a message and answers NIL.
rt::Value OSXMLFOGAD(const std::string& file, int kind, const rt::Value& number = {});

// OSTAKARIT: in each exchange folder (and its copies' folder) holding more than 50 "*.xml"
// files, the files dated before today minus 180 days are deleted.
void OSTAKARIT();
// OSTOROL: deletes the files of the listing ({name, size, date, ...} per file) in `folder`
// whose date is before today minus 180 days. Only plain file names of that folder are touched.
void OSTOROL(const rt::Value& listing, const std::string& folder);

// What DISPRESPONSE shows of an HTTP answer.
struct HttpAnswerInfo {
  rt::Value received, startLine, contentType, contentLength, lastModified, cookies;
};
// DISPRESPONSE: the answer's data in the plain message box; returns the text shown.
std::string DISPRESPONSE(const HttpAnswerInfo& answer);

namespace exchange_detail {
// Forgets the kept endpoint choice (tests only).
void reset();
// Replaces the waits of the exchange (hundredths of a second); empty: the runtime's sleep.
void setWait(std::function<void(int)> wait);
}  // namespace exchange_detail

}  // namespace vab::tax
