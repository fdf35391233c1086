// The base module's user rights over the rights table ILLETEK: new user (IllFelv_), change
// (IllMod_), list (IllLst_) and the log-in (IllBe_). Passwords are kept only as a salted hash
// (PBKDF2 with SHA-256); the administration is refused below the unrestricted level 9, whoever
// starts it; a log-in that fails or is left gives the lowest level 1, never an empty right. The
// start-up logs the user in once (startLogIn); later log-ins of the run find that user.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "app/menu/lib_dialogs.h"
#include "app/menu/menurights.h"
#include "app/menu/zt_modules.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::zt {

using rt::Value;

namespace {

constexpr int kIterations = 20000;
constexpr size_t kSaltBytes = 16, kHashBytes = 32;
constexpr int kLowestLevel = 1;
constexpr int kFullLevel = 9;

// The user the start-up logged in: the level of the run (none before the log-in).
std::mutex gSessionMutex;
std::optional<int> gSessionLevel;
std::string gSessionUser;

std::string hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

bool unhex(std::string_view h, std::vector<unsigned char>& out) {
  if (h.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < h.size(); i += 2) {
    auto d = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    const int a = d(h[i]), b = d(h[i + 1]);
    if (a < 0 || b < 0) return false;
    out.push_back(static_cast<unsigned char>(a * 16 + b));
  }
  return true;
}

std::vector<unsigned char> derive(const std::string& password, const unsigned char* salt, size_t saltLen) {
  std::vector<unsigned char> out(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltLen), kIterations,
                        EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
    out.clear();
  return out;
}

void say(const std::string& title, const std::string& text) {
  util::callIfExists("RMESSAGEBOX", {Value(), Value(title), Value(text)});
}
void say(const std::string& text) { say("", text); }

// The rights table, opened in a work area of this thread for the time of one job.
class RightsTable {
 public:
  // create: make the table (in the data directory) when it is not there.
  bool open(bool create) {
    std::string path = FILEPATH("ILLETEK.DBF");
    if (!path.empty()) {
      const std::string real = realPath(path);
      if (!real.empty()) path = real;
    } else {
      if (!create) return false;
      path = rt::resolveTaskPath("ILLETEK.DBF");
      const db::CatalogueTable* t = db::Catalogue::builtin().table("ILLETEK");
      if (!t) return false;
      std::vector<table::FieldDef> fields;
      for (const auto& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
      table::createTable(path, fields);
    }
    table::WorkAreas& areas = table::workAreas();
    back_ = areas.current();
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = "ILLETEK_JOG";
    area_ = areas.use(spec, areas.freeArea());
    w_ = areas.area(area_);
    return w_ != nullptr;
  }
  ~RightsTable() {
    if (area_ > 0) {
      w_->unlockAll();
      table::workAreas().close(area_);
      table::workAreas().select(back_);
    }
  }
  table::WorkArea& w() { return *w_; }
  bool hasPasswords() const { return w_->fieldPos("FJELSZO") > 0; }
  // The record of a user code, 0 when none.
  uint32_t find(int code) {
    for (w_->goTop(); !w_->eof(); w_->skip(1))
      if (!w_->deleted() && w_->fieldGet("FKOD").numberOr(-1) == code) return w_->recNo();
    return 0;
  }

 private:
  int area_ = 0, back_ = 0;
  table::WorkArea* w_ = nullptr;
};

int number(const std::string& s, int fallback) {
  const std::string t(rt::alltrim(s));
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos || t.size() > 3) return fallback;
  return std::stoi(t);
}

struct UserInput {
  std::string name, remark;
  int level = 0, recCode = 0;
  std::string password;  // empty: unchanged (a change only)
};

// Reads and checks the user's data; nullopt when left. A new user must have a password.
std::optional<UserInput> askUser(const std::string& title, UserInput start, bool isNew, int* code) {
  for (;;) {
    std::vector<libdlg::TextPrompt> p;
    if (isNew) p.push_back({txt("Kód", "Kode", "Code"), code && *code > 0 ? std::to_string(*code) : "", 3});
    p.push_back({txt("Név", "Name", "Name"), start.name, 30});
    p.push_back({txt("Szint (1-9)", "Stufe (1-9)", "Level (1-9)"), start.level > 0 ? std::to_string(start.level) : "", 1});
    p.push_back({txt("Megjegyzés", "Bemerkung", "Remark"), start.remark, 30});
    p.push_back({txt("Rögzítő kód", "Erfasser-Kode", "Recording code"), start.recCode > 0 ? std::to_string(start.recCode) : "", 3});
    p.push_back({isNew ? txt("Jelszó", "Passwort", "Password") : txt("Új jelszó", "Neues Passwort", "New password"), "", 30, true});
    p.push_back({txt("Jelszó még egyszer", "Passwort wiederholen", "Password again"), "", 30, true});
    const auto got = libdlg::textBox(title, p);
    if (!got) return std::nullopt;
    size_t i = 0;
    if (isNew) *code = number((*got)[i++], 0);
    UserInput u;
    u.name = std::string(rt::alltrim((*got)[i++]));
    u.level = number((*got)[i++], 0);
    u.remark = std::string(rt::alltrim((*got)[i++]));
    const std::string recText((*got)[i++]);
    u.recCode = number(recText, -1);
    u.password = (*got)[i++];
    const std::string again = (*got)[i++];
    std::string fault;
    if (isNew && (*code <= 0)) fault = txt("A kód 1 és 999 közötti szám !", "Der Kode ist eine Zahl von 1 bis 999 !", "The code is a number from 1 to 999 !");
    else if (u.level < 1 || u.level > 9) fault = txt("A szint 1 és 9 közötti szám !", "Die Stufe ist eine Zahl von 1 bis 9 !", "The level is a number from 1 to 9 !");
    else if (u.recCode < 0 && !rt::alltrim(recText).empty())
      fault = txt("A rögzítő kód 0 és 999 közötti szám !", "Der Erfasser-Kode ist eine Zahl von 0 bis 999 !",
                  "The recording code is a number from 0 to 999 !");
    else if (u.password != again) fault = txt("A két jelszó nem egyezik !", "Die Passwörter stimmen nicht überein !", "The passwords differ !");
    else if (isNew && u.password.empty()) fault = txt("A jelszó nem lehet üres !", "Das Passwort darf nicht leer sein !", "The password must not be empty !");
    if (u.recCode < 0) u.recCode = 0;
    if (fault.empty()) return u;
    say(fault);
    start = u;
  }
}

void write(table::WorkArea& w, const UserInput& u) {
  w.fieldPut("FNEV", Value(u.name));
  w.fieldPut("FSZINT", Value(u.level));
  w.fieldPut("FMEGJ", Value(u.remark));
  w.fieldPut("FROGZKOD", Value(u.recCode));
  if (!u.password.empty()) w.fieldPut("FJELSZO", Value(passwordHash(u.password)));
}

bool tableWithPasswords(RightsTable& t) {
  if (t.hasPasswords()) return true;
  say(txt("A jogosultsági tábla régi szerkezetű (nincs jelszó mezője) !", "Die Rechtetabelle hat kein Passwortfeld !",
          "The rights table has no password field !"));
  return false;
}

void newUser() {
  if (!fullRightsOrSay()) return;
  RightsTable t;
  // The table is made only when a user is saved: an empty rights table would ask a log-in that
  // nobody can pass.
  bool opened = t.open(false);
  if (opened && !tableWithPasswords(t)) return;
  int code = 0;
  UserInput start;
  for (;;) {
    const auto u = askUser(txt("Új felhasználó", "Neuer Benutzer", "New user"), start, true, &code);
    if (!u) return;
    if (!opened) {
      if (!t.open(true)) {
        say(txt("A jogosultsági tábla nem nyitható meg !", "Die Rechtetabelle kann nicht geöffnet werden !",
                "The rights table cannot be opened !"));
        return;
      }
      opened = true;
      if (!tableWithPasswords(t)) return;
    }
    // The code is tested and the row appended under the table lock, so two administrators
    // never give one code twice.
    if (!t.w().flock()) {
      say(txt("A jogosultsági tábla foglalt !", "Die Rechtetabelle ist gesperrt !", "The rights table is locked !"));
      return;
    }
    if (t.find(code)) {
      t.w().unlockAll();
      say(txt("Ilyen kódú felhasználó már van !", "Diesen Kode gibt es schon !", "This code is taken !"));
      start = *u;
      continue;
    }
    t.w().append();
    t.w().fieldPut("FKOD", Value(code));
    write(t.w(), *u);
    t.w().commit();
    t.w().unlockAll();
    return;
  }
}

// The users as choice lines "code  name  level".
std::vector<std::pair<uint32_t, std::string>> users(RightsTable& t) {
  std::vector<std::pair<uint32_t, std::string>> out;
  for (t.w().goTop(); !t.w().eof(); t.w().skip(1)) {
    if (t.w().deleted()) continue;
    char line[96];
    std::snprintf(line, sizeof line, "%3d  %-30s  %d", static_cast<int>(t.w().fieldGet("FKOD").numberOr(0)),
                  t.w().fieldGet("FNEV").stringOr("").c_str(), static_cast<int>(t.w().fieldGet("FSZINT").numberOr(0)));
    out.emplace_back(t.w().recNo(), line);
  }
  return out;
}

void changeUser() {
  if (!fullRightsOrSay()) return;
  RightsTable t;
  if (!t.open(false)) {
    say(txt("Nincs felhasználó felvéve !", "Es gibt keinen Benutzer !", "There are no users !"));
    return;
  }
  if (!tableWithPasswords(t)) return;
  const auto list = users(t);
  std::vector<std::string> lines;
  for (const auto& l : list) lines.push_back(l.second);
  const int chosen = libdlg::choiceBox(txt("Felhasználó módosítása", "Benutzer ändern", "Change a user"), lines);
  if (chosen <= 0) return;
  const uint32_t rec = list[static_cast<size_t>(chosen - 1)].first;
  t.w().goTo(rec);
  UserInput start;
  start.name = std::string(rt::rtrim(t.w().fieldGet("FNEV").stringOr("")));
  start.level = static_cast<int>(t.w().fieldGet("FSZINT").numberOr(0));
  start.remark = std::string(rt::rtrim(t.w().fieldGet("FMEGJ").stringOr("")));
  start.recCode = static_cast<int>(t.w().fieldGet("FROGZKOD").numberOr(0));
  const auto u = askUser(txt("Felhasználó módosítása", "Benutzer ändern", "Change a user"), start, false, nullptr);
  if (!u) return;
  t.w().goTo(rec);
  if (!t.w().rlock()) {
    say(txt("A felhasználó sora foglalt !", "Der Benutzer ist gesperrt !", "The user's row is locked !"));
    return;
  }
  write(t.w(), *u);
  t.w().commit();
  t.w().unlockAll();
}

void listUsers() {
  if (!fullRightsOrSay()) return;
  RightsTable t;
  std::string text;
  if (t.open(false))
    for (const auto& l : users(t)) text += (text.empty() ? "" : "|") + l.second;
  say(txt("Felhasználók", "Benutzer", "Users"),
      text.empty() ? txt("Nincs felhasználó felvéve !", "Es gibt keinen Benutzer !", "There are no users !") : text);
}

// Asks the code and the password, three tries at most; the level of the user who matched.
std::optional<int> askLogIn(RightsTable& t) {
  for (int tries = 0; tries < 3; ++tries) {
    const auto got = libdlg::textBox(txt("Belépés", "Anmeldung", "Log-in"),
                                     {{txt("Felhasználó kód", "Benutzerkode", "User code"), "", 3},
                                      {txt("Jelszó", "Passwort", "Password"), "", 30, true}});
    if (!got) return std::nullopt;
    const int code = number((*got)[0], 0);
    const uint32_t rec = code > 0 ? t.find(code) : 0;
    if (rec) {
      t.w().goTo(rec);
      if (passwordMatches((*got)[1], t.w().fieldGet("FJELSZO").stringOr(""))) {
        const int level = static_cast<int>(t.w().fieldGet("FSZINT").numberOr(kLowestLevel));
        rt::publics::set("nRogz", Value(static_cast<int>(t.w().fieldGet("FROGZKOD").numberOr(0))));
        {
          std::lock_guard lock(gSessionMutex);
          gSessionUser = std::string(rt::alltrim(t.w().fieldGet("FNEV").stringOr("")));
        }
        return level >= 1 && level <= kFullLevel ? level : kLowestLevel;
      }
    }
    say(txt("Hibás felhasználó kód vagy jelszó !", "Falscher Benutzerkode oder Passwort !", "Wrong user code or password !"));
  }
  return std::nullopt;
}

// The log-in: the user's level when the code and the password match; without a rights table
// the unrestricted level, as at start-up; the level of the run once the start-up logged in.
Value logIn() {
  {
    std::lock_guard lock(gSessionMutex);
    if (gSessionLevel) return Value(*gSessionLevel);
  }
  RightsTable t;
  if (!t.open(false)) return Value(9);
  for (int tries = 0; tries < 3; ++tries) {
    const auto got = libdlg::textBox(txt("Belépés", "Anmeldung", "Log-in"),
                                     {{txt("Felhasználó kód", "Benutzerkode", "User code"), "", 3},
                                      {txt("Jelszó", "Passwort", "Password"), "", 30, true}});
    if (!got) break;
    const int code = number((*got)[0], 0);
    const uint32_t rec = code > 0 ? t.find(code) : 0;
    if (rec && t.hasPasswords()) {
      t.w().goTo(rec);
      if (passwordMatches((*got)[1], t.w().fieldGet("FJELSZO").stringOr(""))) {
        const Value level = Value(static_cast<int>(t.w().fieldGet("FSZINT").numberOr(kLowestLevel)));
        if (rt::publics::exists("nRogz")) rt::publics::set("nRogz", t.w().fieldGet("FROGZKOD"));
        return level.asInt() > 0 ? level : Value(kLowestLevel);
      }
    }
    say(txt("Hibás felhasználó kód vagy jelszó !", "Falscher Benutzerkode oder Passwort !", "Wrong user code or password !"));
  }
  return Value(kLowestLevel);
}

}  // namespace

std::optional<int> startLogIn() {
  {
    std::lock_guard lock(gSessionMutex);
    gSessionLevel.reset();
    gSessionUser.clear();
  }
  auto logged = [](int level) {
    std::lock_guard lock(gSessionMutex);
    gSessionLevel = level;
    return std::optional<int>(level);
  };
  if (FILEPATH("ILLETEK.DBF").empty()) return logged(kFullLevel);
  RightsTable t;
  bool opened = false;
  try {
    opened = t.open(false);
  } catch (const rt::RuntimeError&) {
    opened = false;  // damaged: no rights can be read from it
  }
  if (!opened) {
    say(txt("Illetékességi szint hiba", "Befugnissfehler", "Insufficient privileges"),
        txt("A jogosultsági tábla (ILLETEK.DBF) nem nyitható meg, belépés nem lehetséges !",
            "Die Rechtetabelle (ILLETEK.DBF) kann nicht geöffnet werden, keine Anmeldung möglich !",
            "The rights table (ILLETEK.DBF) cannot be opened, no log-in is possible !"));
    return std::nullopt;
  }
  bool users = false;
  for (t.w().goTop(); !t.w().eof() && !users; t.w().skip(1))
    if (!t.w().deleted()) users = true;
  // Without users the installation is a single-user one with every right.
  if (!users) return logged(kFullLevel);
  if (!tableWithPasswords(t)) return std::nullopt;
  const std::optional<int> level = askLogIn(t);
  if (!level) return std::nullopt;
  return logged(*level);
}

std::string loggedInUser() {
  std::lock_guard lock(gSessionMutex);
  return gSessionUser;
}

namespace rights_detail {
void logOut() {
  std::lock_guard lock(gSessionMutex);
  gSessionLevel.reset();
  gSessionUser.clear();
}
}  // namespace rights_detail

std::string passwordHash(const std::string& password) {
  unsigned char salt[kSaltBytes];
  if (RAND_bytes(salt, sizeof salt) != 1) return {};
  const auto h = derive(password, salt, sizeof salt);
  if (h.empty()) return {};
  return "1$" + hex(salt, sizeof salt) + "$" + hex(h.data(), h.size());
}

bool passwordMatches(const std::string& password, const std::string& stored) {
  const std::string s(rt::alltrim(stored));
  if (s.size() < 4 || s.compare(0, 2, "1$") != 0) return false;
  const size_t sep = s.find('$', 2);
  if (sep == std::string::npos) return false;
  std::vector<unsigned char> salt, want;
  if (!unhex(std::string_view(s).substr(2, sep - 2), salt) || !unhex(std::string_view(s).substr(sep + 1), want) ||
      salt.empty() || want.size() != kHashBytes)
    return false;
  const auto got = derive(password, salt.data(), salt.size());
  return got.size() == want.size() && CRYPTO_memcmp(got.data(), want.data(), got.size()) == 0;
}

void addRightsEntries(std::map<std::string, rt::NativeFn>& entries) {
  entries["IllFelv_"] = [](rt::Args) { newUser(); return Value(); };
  entries["IllMod_"] = [](rt::Args) { changeUser(); return Value(); };
  entries["IllLst_"] = [](rt::Args) { listUsers(); return Value(); };
  entries["IllBe_"] = [](rt::Args) { return logIn(); };
}

}  // namespace vab::zt
