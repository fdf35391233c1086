// A list written as a spreadsheet handed to the mail module, and the message for a missing
// module of the maker.
#include "print/graphic/mail_handoff.h"

#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "util/byname.h"
#include "util/libraries.h"

namespace vab {

using rt::Value;

void OODLLHIBA(const std::string& name) {
  util::callIfExists("RMESSAGEBOX",
                     {Value(), Value(), Value("A " + name + ".DLL állomány nem található,|a feldolgozás nem indítható !")});
}

bool MAILKULD_(const std::string& file, const Value& text) {
  const std::string library = "ZT_MAIL";
  Value body = text;
  if (!body.isString()) body = body.isArray() && body.asArray()->size() > 0 ? body.asArray()->at(1) : Value("");
  const int64_t handle = DLLLOAD_R(Value(library));
  if (handle <= 0) {
    OODLLHIBA(library);
    return false;
  }
  return libraryCall(handle, "MailKuld", {Value(file), body}).logicalOr(false);
}

VAB_REGISTER(print_mail_handoff) {
  using rt::Args;
  rt::registerFunction("MAILKULD_", [](Args a) { return Value(MAILKULD_(a[1].stringOr(""), a[2])); }, 0, 2);
  rt::registerFunction("OODLLHIBA", [](Args a) {
    OODLLHIBA(a[1].stringOr(""));
    return Value();
  }, 0, 1);
}

}  // namespace vab
