// The program's side of the mail module: the settings form "MailSet" of the module, the thin
// wrappers that load the module for one call (KMAILKULD, ZTMAILKULD, KMAILSET) and the mail
// form MAILADAT with which a clerk mails a printed order or offer to the customer.
//
// MAILADAT answers .T. only when the module answered that the server took the mail; then, and
// only then, the mail has its row in the sent-mail log. Otherwise the reason is named (the
// module names its own) and it answers .F.. The settings record is saved whenever the form is
// confirmed, so the next form starts from it.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::mail {

// The module's MailSet: the settings record's form (sender, recipient, subject, text,
// attachment name, contact and phones); .T. when it was saved.
rt::Value MailSet(rt::Args args);

// The module loaded for one call of `function` and released again; NIL when it is missing.
bool KMAILKULD(const rt::Value& file);
bool ZTMAILKULD(const rt::Value& a1, const rt::Value& a2, const rt::Value& a3, const rt::Value& a4);
bool KMAILSET();

// The body handed to the module: the salutation with the contact's name, then the text.
std::string mailBody(const std::string& contact, const std::string& text);
// The attachment name of a printed file: what follows its last backslash (or slash).
std::string attachmentName(const std::string& path);

bool MAILADAT(const rt::Value& file, const rt::Value& number);

}  // namespace vab::mail
