// The viewers of the exchange files behind a row of the report log: the service's answer to the
// row's request as a readable digest (OSXMLDISP), the invoice data XML that was sent
// (OSSZXMLDISP) and the validator's error list (OSSZHIBADISP). Each reads the invoice number
// (and, for the answer, the request kind) from the current row of the current work area, which
// is the report log; a number that is not a plain file name (a separator, "..") shows nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vab::tax {

void OSXMLDISP();
void OSSZXMLDISP();
void OSSZHIBADISP();

// The digest OSXMLDISP shows for the answer text `xml` of a log row whose request kind is `kind`
// (5 token, 1 invoice data, 3 status) and whose result field holds `result`; "" when nothing of
// it has a value. The token itself is never part of it: a masked stand-in is. Each validation
// message is the answer readers' OSEREDMFELD text, called by name.
std::string answerDigest(std::string_view xml, int kind, std::string_view result);

// OSFELDSZOV: the readable suffix of a processing status.
std::string OSFELDSZOV(std::string_view status);

// OSALDIRKERES: when the file is not under `folder` (relative to the data directory, "\"
// separated), the sibling installations' folders are tried by the customer rules; `folder`
// becomes the one that holds the file. The folder names of the rules are settings (empty: the
// rule tries nothing): VAB_OS_WHOLESALE_DIR, VAB_OS_SIBLING_DIRS (three names, ";" between),
// VAB_OS_FINANCE_DIR and VAB_OS_DEPARTMENT_DIRS (seven names); each must be a plain folder name.
void OSALDIRKERES(std::string& folder, const std::string& file);

// The mask shown for a token, a password or a key: never the value, only whether there is one.
std::string maskedSecret(std::string_view value);

}  // namespace vab::tax
