#include "exchange/mail/mail_form.h"

#include "db/access/access.h"
#include "db/access/claim.h"
#include "exchange/mail/mail.h"
#include "exchange/mail/mail_log.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/libraries.h"
#include "util/workarea_save.h"

namespace vab::mail {

using rt::Value;

namespace {

constexpr const char* kModule = "ZT_MAIL";

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
using util::callIfExists;

// One field of a form: its number, VALID, display-only marker.
Value entry(int field, const Value& valid = {}, bool shownOnly = false) {
  return arr({Value(field), Value(), valid, Value(), Value(), Value(), shownOnly ? Value(1) : Value()});
}

// The module loaded for one call and released again; `found` false when it is missing.
Value moduleCall(const char* function, std::vector<Value> args, bool& found) {
  found = false;
  const int64_t handle = DLLLOAD_R(Value(kModule));
  if (handle <= 0) return Value(false);
  found = true;
  return libraryCall(handle, function, std::move(args));
}

void missingModule() {
  util::callOrSay("PODLLHIBA", {Value(kModule)}, util::pick3("A levelező modul", "Das Mailmodul", "The mail module"));
}

// The settings record current and locked in the table's work area: the first one appended when
// the table is empty (under the append lock, so two stations never make two), else the record
// there is. False when the lock or the append was refused.
bool holdSettingsRecord(const Value& desc) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return false;
  w->goTop();
  if (w->eof()) {
    const Claim c = appendClaimed(
        desc,
        [w] {
          w->goTop();
          return !w->eof();
        },
        [] {});
    if (c == Claim::Appended) return true;
    if (c == Claim::Refused) return false;
    w->goTop();
  }
  return DB_IO(desc, DBIO_RLOCK);
}

// The field count of the table current after DBSET.
size_t fieldCount() {
  table::WorkArea* w = table::workAreas().currentArea();
  return w ? static_cast<size_t>(w->fieldCount()) : 0;
}

}  // namespace

std::string mailBody(const std::string& contact, const std::string& text) {
  return "Tisztelt " + std::string(rt::rtrim(contact)) + " !\r\n\r\n" + std::string(rt::rtrim(text)) + "\r\n\r\n";
}

std::string attachmentName(const std::string& path) {
  // The printed files of this program have Linux paths; a stored Windows path is read the same.
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

Value MailSet(rt::Args) {
  VAB_PROC("MailSet");
  const Value desc = ZTMAILFILE();
  rt::PrivateScope scope;
  scope.declare("zt_mail", desc);
  Value save;
  if (!DBSET(desc, save, Value(0))) return Value(false);
  scope.declare("aGet", Value::array(std::vector<Value>(fieldCount())));
  const bool locked = holdSettingsRecord(desc);
  std::vector<Value> list{entry(2), entry(3), entry(4), entry(5), entry(6)};
  const int fields = static_cast<int>(fieldCount());
  for (int f = 8; f <= fields && f <= 10; ++f) list.push_back(entry(f));
  const Value fieldList = arr(std::move(list));
  callIfExists("AGETGEN", {desc, fieldList, Value(2)});
  const Value win = arr({Value(5), Value(3), Value(16), Value(77), Value(), Value(true), Value(3), Value(1)});
  const int key = static_cast<int>(
      callIfExists("AGETINP", {desc, win, arr({Value("Levelezési beállítások"), Value("")}), fieldList, Value(2), Value(), Value(true)})
          .numberOr(27));
  bool saved = false;
  if (key == 3 && locked) {
    callIfExists("AGETFELD", {fieldList, Value(2)});
    DB_IO(desc, DBIO_COMMIT);
    saved = true;
  } else {
    callIfExists("AGETMEGJR");
  }
  callIfExists("ABLAKZAR");
  if (locked) DB_IO(desc, DBIO_UNLOCK);
  DBREST(save);
  return Value(saved);
}

bool KMAILKULD(const Value& file) {
  bool found = false;
  const Value r = moduleCall("MailKuld", {file}, found);
  if (!found) missingModule();
  return r.logicalOr(false);
}

bool ZTMAILKULD(const Value& a1, const Value& a2, const Value& a3, const Value& a4) {
  bool found = false;
  return moduleCall("MailKuld", {a1, a2, a3, a4}, found).logicalOr(false);
}

bool KMAILSET() {
  bool found = false;
  const Value r = moduleCall("MailSet", {}, found);
  if (!found) missingModule();
  return r.logicalOr(false);
}

bool MAILADAT(const Value& file, const Value& number) {
  VAB_PROC("MAILADAT");
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array());
  const Value desc = ZTMAILFILE();
  scope.declare("zt_mail", desc);
  // The customer of the caller's current order or offer, read before any table changes.
  Value partner;
  if (table::WorkArea* c = table::workAreas().currentArea(); c && !c->eof() && c->fieldCount() >= 6)
    partner = c->fieldGet(6);
  Value save;
  if (!DBSET(desc, save, Value(0))) return false;
  aGet = Value::array(std::vector<Value>(fieldCount()));
  const bool locked = holdSettingsRecord(desc);

  const Value picker = Value(rt::CodeBlock::fromFunction(
      [partner](rt::Args) { return Value(PUKERES(partner)); }, "{||PUKERES(nPartner)}"));
  const Value notEmpty3 = Value(rt::CodeBlock::fromFunction(
      [](rt::Args) { return Value(!rt::isEmpty(util::varValue("aGet").asArray()->at(3))); }, "{||!EMPTY(aGet[3])}"));
  const Value notEmpty4 = Value(rt::CodeBlock::fromFunction(
      [](rt::Args) { return Value(!rt::isEmpty(util::varValue("aGet").asArray()->at(4))); }, "{||!EMPTY(aGet[4])}"));
  const Value fieldList = arr({entry(2, {}, true), entry(8, picker), entry(3, notEmpty3), entry(4, notEmpty4), entry(5),
                               entry(6, {}, true)});
  callIfExists("AGETGEN", {desc, fieldList, Value(2)});

  // Contact and recipient start blank each time; the attachment is the printed file's name.
  auto& g = *aGet.asArray();
  auto blankOf = [](const Value& v) { return Value(std::string(v.isString() ? rt::utf8Length(v.asString()) : 0, ' ')); };
  if (g.size() >= 8) g.at(8) = blankOf(g.at(8));
  if (g.size() >= 3) g.at(3) = blankOf(g.at(3));
  const std::string path = file.isString() ? file.asString() : std::string();
  const std::string attached = attachmentName(path);
  if (g.size() >= 6) g.at(6) = Value(attached);

  const Value win = arr({Value(5), Value(3), Value(14), Value(77), Value(), Value(true), Value(3), Value(1)});
  const int key = static_cast<int>(
      callIfExists("AGETINP", {desc, win, arr({Value("E-mail küldés paraméterei"), Value("")}), fieldList, Value(2), Value(), Value(true)})
          .numberOr(27));
  bool result = false;
  bool handed = false;
  if (key == 3 && locked) {
    callIfExists("AGETFELD", {fieldList, Value(2)});
    DB_IO(desc, DBIO_COMMIT);
    handed = true;
    const std::string to = g.size() >= 3 ? std::string(rt::alltrim(g.at(3).stringOr(""))) : std::string();
    const std::string contact = g.size() >= 8 ? g.at(8).stringOr("") : std::string();
    const std::string text = g.size() >= 5 ? g.at(5).stringOr("") : std::string();
    // The whole address as the picker found it (the record keeps 30 characters of it).
    rt::PrivateScope mailScope;
    mailScope.declare("cMailHova", Value(to));
    if (DLLLOAD_R(Value(kModule)) <= 0) {
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A levelező modul nem érhető el, a levél nem ment el !")});
    } else if (ZTMAILKULD(Value(path), Value(), Value(), Value(mailBody(contact, text)))) {
      result = true;
      MAILADMIN(partner, Value(attached), number);
    }
  }
  if (!handed) callIfExists("AGETMEGJR");
  callIfExists("ABLAKZAR");
  if (locked) DB_IO(desc, DBIO_UNLOCK);
  DBREST(save);
  return result;
}

VAB_REGISTER(exchange_mail_form) {
  rt::registerFunction("KMAILKULD", [](rt::Args a) { return Value(KMAILKULD(a[1])); }, 0, 1);
  rt::registerFunction("ZTMAILKULD", [](rt::Args a) { return Value(ZTMAILKULD(a[1], a[2], a[3], a[4])); }, 0, 4);
  rt::registerEntryPoint("KMAILSET", [](rt::Args) { return Value(KMAILSET()); }, 0, 0);
  rt::registerFunction("MAILADAT", [](rt::Args a) { return Value(MAILADAT(a[1], a[2])); }, 0, 2);
}

}  // namespace vab::mail
