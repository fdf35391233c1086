#include "master/partners/tax_numbers.h"

#include <array>

#include "db/access/access.h"
#include "master/partners/country.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::partners {

using rt::Args;
using rt::Value;

namespace {

std::string cleaned(std::string_view stored) { return rt::strtran(rt::alltrim(stored), "-"); }

// The check digit of the first eight characters, by the correspondence module's routine; a wrong
// one while that is not there.
bool checkDigitOk(std::string_view stored) {
  const std::string first(rt::utf8Left(stored, 8));
  return util::logicalIfExists("ADOSZAMCDWELL", {Value(first)}, false);
}

bool vatCodeOk(const std::string& n) { return n.size() > 8 && std::string_view("12345").find(n[8]) != std::string_view::npos; }

using vab::say;

using rt::text;

}  // namespace

bool JOADOTERULET(std::string_view area) {
  if (area.size() != 2 || area[0] < '0' || area[0] > '9' || area[1] < '0' || area[1] > '9') return false;
  const int n = (area[0] - '0') * 10 + (area[1] - '0');
  return (n >= 2 && n <= 20) || (n >= 22 && n <= 44) || n == 51;
}

bool personalTaxIdOk(std::string_view id) {
  if (id.size() != 10 || id[0] != '8') return false;
  int sum = 0;
  for (size_t i = 0; i < 10; ++i) {
    if (id[i] < '0' || id[i] > '9') return false;
    if (i < 9) sum += (id[i] - '0') * static_cast<int>(i + 1);
  }
  const int check = sum % 11;
  return check != 10 && check == id[9] - '0';
}

bool ZTADOSZAMELL(const Value& number, const Value& required) {
  const std::string value = number.isNil() ? text(form::callObj(entry::XGETACTIVE(), "GetData")) : text(number);
  if (rt::isEmpty(Value(value))) return !required.logicalOr(false);
  std::string message;
  bool ok = true;
  if (value[0] == '8') {
    // Private persons give their personal tax identifier in place of a tax number.
    ok = personalTaxIdOk(cleaned(value));
    if (!ok) message = "Adóazonosító jel hiba !|Az adóazonosító jel 8-cal kezdődő 10 számjegy,|az utolsó az ellenőrző szám !";
  } else {
    const std::string n = cleaned(value);
    if (n.size() != 8 && n.size() != 11) {
      ok = false;
      message = "Adószám hossz hiba !|Rögzíthető kötőjelekkel vagy anélkül,|kötőjelek nélkül 8 vagy 11 szám lehet !";
    }
    if (ok && !checkDigitOk(n)) {
      ok = false;
      message = "Adószám hiba az első 8 számban !";
    }
    if (ok && n.size() > 8 && !vatCodeOk(n)) {
      ok = false;
      message = "Adószám hiba a 9. számban !|Áfa kód 1-5 lehet !";
    }
    if (ok && n.size() == 11 && !JOADOTERULET(n.substr(9, 2))) {
      ok = false;
      message = "Adószám hiba a 10-11. számában !";
    }
  }
  if (!message.empty()) say(message);
  return ok;
}

bool ADOSZELLKELL(const Value& forced) {
  if (forced.isLogical()) return forced.asLogical();
  return util::logicalIfExists("FUNKCIO", {}, false) || VANFILE("ADOSZELL.TXT") || VANDBFILE("OSSZAMLA");
}

std::string taxNumberErrors() {
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return {};
  int tax = wa->fieldPos("PADOSZAM");
  if (tax <= 0) tax = wa->fieldPos("PADO");
  if (tax <= 0) return {};
  const int country = ORSZPOS();
  const auto fields = wa->structure();
  const size_t codeWidth = fields.empty() ? 4 : static_cast<size_t>(fields[0].len);
  std::string out;
  auto check = [&] {
    const std::string stored = text(wa->fieldGet(tax));
    const std::string n = cleaned(stored);
    const std::string name = text(wa->fieldGet(2));
    const std::string land = text(wa->fieldGet(country));
    if (wa->deleted() || n.empty() || (!name.empty() && std::string_view("_x~8").find(name[0]) != std::string_view::npos) ||
        (!land.starts_with("HU") && !land.starts_with("H ")))
      return;
    const std::string head = rt::padl(rt::fixedText(wa->fieldGet(1).numberOr(0), 0), codeWidth) + " " + stored + " " +
                             std::string(rt::rtrim(name));
    auto line = [&](const char* suffix) { out += head + suffix + "\r\n"; };
    if (n[0] == '8') {
      if (!personalTaxIdOk(n)) line(" adóazonosító jel");
      return;
    }
    // The check digit reads the number as stored: leading blanks or hyphens in the base fail it.
    if (!checkDigitOk(stored)) line("");
    if (n.size() > 8 && !vatCodeOk(n)) line(" 9.szám");
    if (n.size() == 11 && !JOADOTERULET(n.substr(9, 2))) line(" 10-11.szám");
  };
  double count = 0;
  for (wa->goTop(); !wa->eof(); wa->skip(1)) {
    check();
    util::callIfExists("MOZIZ", {Value::number(++count)});
  }
  return out;
}

void ZTADOSZAMELLMIND() {
  if (!DBSELECT(rt::publics::get("partner"), Value(false), Value(1))) return;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa || (wa->fieldPos("PADOSZAM") <= 0 && wa->fieldPos("PADO") <= 0)) return;
  util::callIfExists("MOZIZ", {Value("E"), Value("Adószámok ellenőrzése")});
  util::callIfExists("MOZIZ", {Value(0)});
  const std::string errors = taxNumberErrors();
  util::callIfExists("MOZIZ", {Value("U")});
  if (errors.empty()) {
    say("Minden adószám helyes, hibás adószámú partner nincs.");
    return;
  }
  util::callIfExists("MEDIT", {Value(errors),
                               Value::array({Value(4), Value(0), Value(19), Value(79), Value(), Value(true), Value(3), Value(1)}),
                               Value("Hibás adószámok"), Value(false), Value(), Value(true)});
}

VAB_REGISTER(partners_tax_numbers) {
  rt::registerFunction("ZTADOSZAMELL", [](Args a) { return Value(ZTADOSZAMELL(a[1], a[2])); }, 0, 2);
  rt::registerFunction("JOADOTERULET", [](Args a) { return Value(JOADOTERULET(text(a[1]))); }, 1, 1, true);
  rt::registerFunction("ADOSZELLKELL", [](Args a) { return Value(ADOSZELLKELL(a[1])); }, 0, 1);
  rt::registerEntryPoint("ZTADOSZAMELLMIND", [](Args) {
    ZTADOSZAMELLMIND();
    return Value();
  }, 0, 0);
}

}  // namespace vab::partners
