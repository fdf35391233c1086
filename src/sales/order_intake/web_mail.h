// Webshop order mails turned into customer orders: the mail text prepared, one of two layouts
// (an HTML table or plain text) cut up by its fixed markers, the customer matched, discounts and
// gifts applied, and the order header with its items stored as one document.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::order_intake {

// RENDMFELDF1(xMail, lSave, cOrderDir, cOtherDir, nPos, oCaption): xMail a mail record of the
// mailbox or the name of a stored mail file. True when an order was stored. A mail that does
// not make a whole order is named in a message and its copy is kept (false). Where a PRIVATE
// array of this name is visible (the intake run), the fault joins it instead of a message; the
// missing order date still has its message.
inline constexpr const char* kMailFaults = "aMailHibak";
bool RENDMFELDF1(const rt::Value& mail, bool save, const std::string& orderDir, const std::string& otherDir, int pos,
                 const rt::Value& caption);

// SZOVVAG(cMarker, cText, nStart, nLen, @nFound): the value after the marker's first occurrence
// at or after nStart; "" when missing. `found` receives the marker's position (0 when missing).
std::string SZOVVAG(const std::string& marker, const std::string& text, long start, long len, long* found = nullptr);

// FROM_UNICODE(cText): the quoted-printable accented letters replaced, soft line breaks removed.
std::string FROM_UNICODE(const std::string& text);

// NOPARENDVOLT(aHeader): an order header (the current work area, the order headers) already
// carries the webshop identifier of aHeader (element 5). An empty identifier never matches.
bool NOPARENDVOLT(const rt::Value& header);

}  // namespace vab::sales::order_intake
