#include "master/partners/partner_form.h"

#include "master/partners/archive_partners.h"
#include "master/partners/partner_blocks.h"
#include "master/partners/partner_deletion.h"

#include <cctype>
#include <memory>
#include <optional>

#include "db/access/access.h"
#include "db/access/claim.h"
#include "db/counters/counters.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

using detail::block;
using util::varValue;

table::WorkArea* current() { return table::workAreas().currentArea(); }

int lang() {
  const int n = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  return n == 2 || n == 3 ? n : 1;
}

using vab::say;

// A VALID or WHEN that asks a partner check by name; a check that is not there accepts.
Value checkBlock(const char* name, std::vector<Value> args, std::string src, bool missing = true) {
  return block([name, args, missing] { return Value(util::logicalIfExists(name, args, missing)); }, std::move(src));
}

std::string padTo(std::string_view s, size_t width) {
  const std::string_view cut = rt::utf8Left(s, width);
  const size_t len = rt::utf8Length(cut);
  return std::string(cut) + std::string(width > len ? width - len : 0, ' ');
}

std::string trimmed(std::string_view s) { return std::string(rt::alltrim(s)); }

// Title of address line k: the partner services give it; the Hungarian one stands in.
Value addressTitle(int k) {
  if (rt::functionExists("CIMFEJ")) return callIfExists("CIMFEJ", {Value(k)});
  static const char* const hu[] = {"Cím (Helység)", "Cím (Ir.szám)", "Cím (Utca,Hsz.)", "Cím (Pf.Ir.sz.)", "Cím (Pf.szám)"};
  return Value(hu[k - 1]);
}

// The virtual entry of address line k, kept at aGet[nGetLen + k].
Value addressEntry(int k, int nGetLen, Value valid = {}) {
  const int slot = nGetLen + k;
  const Value field = Value::array({addressTitle(k), block([slot] { return callIfExists("RGET", {Value(slot)}); }, "{||RGET(" + std::to_string(slot) + ")}"),
                                    Value("C"), Value(slot), Value("CIM" + std::to_string(k))});
  return Value::array({field, Value(), std::move(valid)});
}

Value entry(int field, Value when = {}, Value valid = {}, Value picture = {}, Value expl = {}, Value def = {}) {
  return Value::array({Value(field), std::move(when), std::move(valid), std::move(picture), std::move(expl), std::move(def)});
}

Value notEmpty() {
  return block([] { return Value(!rt::isEmpty(callIfExists("GETVAR"))); }, "{||!Empty(GETVAR())}");
}

Value codeCheck(const char* desc, bool a, bool b, bool c) {
  return block([desc, a, b, c] {
    const Value d = varValue(desc);
    if (!TableDesc::isDescriptor(d)) return Value(true);
    return Value(util::logicalIfExists("KODELLEDIT", {d, Value(a), Value(b), Value(c)}, true));
  }, std::string("{||KODELLEDIT(") + desc + ")}");
}

constexpr const char* kCustomerAccount = "311      ";
constexpr const char* kSupplierAccount = "454      ";

// An account line of "PARTFOK.TXT": taken when it begins with a digit and is worth more than 1.
bool usableAccount(const std::string& line) {
  return !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && rt::parseNumber(line) > 1;
}

constexpr int kF6 = -5, kF7 = -6;

std::string accountsFile() { return rt::resolveTaskPath("PARTFOK.TXT"); }

// The base field list of the form with its 27 layout entries.
void baseLists(int nJel, int nGetLen, bool noKsh, Value& fields, Value& pos) {
  const Value nj(nJel);
  std::vector<Value> f;
  f.push_back(entry(1, checkBlock("PARTMANUAL", {nj}, "{||PARTMANUAL(nJel)}", false),
                    block([nJel] { return Value(PARTKELL(nJel)); }, "{||PARTKELL(nJel)}")));
  f.push_back(entry(2, Value(), notEmpty()));
  f.push_back(entry(3, Value(), notEmpty()));
  f.push_back(entry(4, Value(), codeCheck("orszag", true, false, true), Value("@!"), Value::array({varValue("orszag"), Value(2)})));
  f.push_back(addressEntry(1, nGetLen, checkBlock("VAROSELL", {}, "{||VAROSELL()}")));
  f.push_back(entry(5, Value(), block([] {
                      const Value aGet = varValue("aGet");
                      const bool hu = aGet.isArray() && aGet.asArray()->size() >= 4 && aGet.asArray()->at(4).stringOr("").starts_with("H");
                      if (!hu || !TableDesc::isDescriptor(varValue("megye"))) return Value(true);
                      return Value(util::logicalIfExists("KODELLEDIT", {varValue("megye"), Value(true), Value(true), Value(true)}, true));
                    }, "{||If(aGet[4]='H',KODELLEDIT(megye),.T.)}"),
                    Value("@!"), Value::array({varValue("megye"), Value(2)})));
  f.push_back(addressEntry(2, nGetLen, checkBlock("IRSZELLN", {Value(nGetLen + 2)}, "{||IRSZELLN(nGetLen+2)}")));
  f.push_back(addressEntry(3, nGetLen));
  f.push_back(addressEntry(4, nGetLen));
  f.push_back(addressEntry(5, nGetLen, checkBlock("CIMLENELL", {Value(nGetLen + 1)}, "{||CIMLENELL(nGetLen+1)}")));
  f.push_back(entry(7));
  f.push_back(entry(8));
  if (noKsh)
    f.push_back(entry(9));
  else
    f.push_back(entry(9, Value(), block([] {
                        const Value d = varValue("kshkod");
                        if (!TableDesc::isDescriptor(d)) return Value(true);
                        return Value(util::logicalIfExists("KODELLOEDIT", {d, Value(true), Value(true)}, true));
                      }, "{||KODELLOEDIT(kshkod,.T.,.T.)}"),
                      Value("9999"), Value::array({varValue("kshkod"), Value(2)})));
  f.push_back(entry(10, Value(), checkBlock("P_VANADO", {}, "{||P_VANADO()}")));
  f.push_back(entry(11, Value(), Value(), Value("@!")));
  const Value accountExpl = Value::array({varValue("foksz"), varValue("nFSzMezo")});
  f.push_back(entry(12, Value(), checkBlock("P_FOKELL", {}, "{||P_FOKELL()}"), Value("999999999"), accountExpl, Value(kCustomerAccount)));
  f.push_back(entry(22, Value(), checkBlock("P_FOKELL", {}, "{||P_FOKELL()}"), Value("999999999"), accountExpl, Value(kSupplierAccount)));
  f.push_back(entry(13, Value(), Value(), Value("@!"), Value()));
  f.push_back(entry(14, Value(), Value(), Value("@!")));
  f.push_back(entry(15, Value(), Value(), Value("@!")));
  for (int n : {16, 17, 18, 19, 20}) f.push_back(entry(n));
  fields = Value::array(std::move(f));
  auto col = [](int c) { return Value::array({Value(0), Value(c)}); };
  std::vector<Value> p(27);
  p[3] = col(45);
  p[5] = col(45);
  p[18] = col(37);
  p[24] = col(37);
  p[26] = col(37);
  pos = Value::array(std::move(p));
}

// The code of the record a change form of this window opened with: an unchanged code needs no
// search.
Value& editingCode() {
  static rt::PerTask<Value> codes;
  return codes.mine();
}

bool manualCodes(int nJel) { return util::logicalIfExists("PARTMANUAL", {Value(nJel)}, false); }

// A Hungarian tax number as the clerk types it: 8 digits, or all 11, hyphens and blanks aside (a
// private person's 10-digit number is not one).
bool hungarianTaxNumber(std::string_view s) {
  size_t digits = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') ++digits;
    else if (c != '-' && c != ' ') return false;
  }
  return digits == 8 || digits == 11;
}

bool yes(const Value& answer) {
  const std::string a = rt::upper(answer.stringOr(""));
  return !a.empty() && std::string("IJYD").find(a[0]) != std::string::npos;
}

// What the online invoice service knows of a tax number typed or changed on the form: the
// taxpayer's name and seat offered to take over, a refused number said. Asked only when the
// firm reports through 3.0 and the service's address is set (the tax module answers NIL
// otherwise); the exchange runs on the network worker. Whatever the answer, the entry is kept:
// without a connection the form still saves.
struct OnlineTaxCheck {
  std::string asked;  // the number last asked about (or stored on the record)
  int nameWidth = 40, cityWidth = 25, postWidth = 10, streetWidth = 25;
  int nGetLen = 0;

  void operator()(const std::string& number, bool hungarian) {
    if (number == asked) return;
    asked = number;
    if (!hungarian || !hungarianTaxNumber(number) || !rt::functionExists("ONLADOSZLEKER")) return;
    const Value answer = callIfExists("ONLADOSZLEKER", {Value(number)});
    if (!answer.isArray() || answer.asArray()->size() < 6) return;
    auto part = [&answer](size_t i) { return trimmed(answer.asArray()->at(i).stringOr("")); };
    const std::string status = part(1);
    if (status == "I") {
      say("Az adóhatóság nyilvántartásában a(z) " + number + " adószám nem érvényes !");
      return;
    }
    if (status != "V") {
      say("Az adószám most nem ellenőrizhető az adóhatóságnál: " + part(6));
      return;
    }
    const std::string name = part(2), post = part(3), city = part(4), street = part(5);
    std::string text = "Az adóhatóság nyilvántartása szerint:|" + name;
    if (!city.empty()) text += "|" + post + " " + city + ", " + street;
    if (!yes(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text + "|Átveszi a nevet és a címet ?"), Value(), Value("IN")})))
      return;
    Value* get = rt::varRef("aGet");
    if (!get || !get->isArray()) return;
    auto put = [get](int n, const std::string& v, int width) {
      if (n >= 1 && static_cast<size_t>(n) <= get->asArray()->size() && !v.empty())
        get->asArray()->at(static_cast<size_t>(n)) = Value(padTo(v, static_cast<size_t>(width)));
    };
    put(2, name, nameWidth);
    put(nGetLen + 1, city, cityWidth);
    put(nGetLen + 2, post, postWidth);
    put(nGetLen + 3, street, streetWidth);
    // The entries show what was taken over.
    const Value gets = callIfExists("AGETLIST");
    if (gets.isArray())
      for (const Value& g : std::vector<Value>(gets.asArray()->items)) form::callObj(g, "SetData");
  }
};

}  // namespace

std::string P_WMG(const std::string& code) {
  const int l = lang();
  auto pick = [l](const char* hu, const char* de, const char* en) { return std::string(l == 2 ? de : l == 3 ? en : hu); };
  if (code == "1") return pick("Partnertörzs adat ", "Kundendaten ", "Customer record ");
  if (code == "2") return pick("Partner megjegyzések", "Kundeninformation", "Customer remarks");
  if (code == "3") return pick("Nemlétező partnerkód", "Falsche Kundennummer", "Customer record does not exist");
  if (code == "5" || code == "6") return pick("Partnertörzs leválogatás", "Kundenauswahl", "Customer selection");
  return "";
}

std::vector<std::string> splitAddress(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (lines.size() < 5) {
    const size_t bar = text.find('|', start);
    const std::string_view part = text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    lines.emplace_back(rt::utf8Left(rt::rtrim(part), 50));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  lines.resize(5);
  return lines;
}

std::string joinAddress(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t k = 0; k < 5; ++k) {
    if (k) out += '|';
    if (k < lines.size()) out += trimmed(lines[k]);
  }
  return out;
}

bool PARTKELL(int nJel) {
  const Value aGet0 = varValue("aGet");
  if (nJel == 2 && aGet0.isArray() && !aGet0.asArray()->items.empty() && rt::valuesEqual(aGet0.asArray()->at(1), editingCode(), true))
    return true;
  Value save;
  if (!DBSET(rt::publics::get("partner"), save, Value(1))) {
    DBREST(save);
    return false;
  }
  const Value aGet = varValue("aGet");
  const Value code = aGet.isArray() && !aGet.asArray()->items.empty() ? aGet.asArray()->at(1) : Value();
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool wasHiding = hideDeleted;
  hideDeleted = false;
  const bool found = current() && current()->seek(code, false);
  hideDeleted = wasHiding;
  DBREST(save);
  if (found) say("Van már ilyen azonosító !");
  return !found;
}

bool PARTKARB(const Value& code, int nJel) {
  const bool archive = current() && current()->alias() == "RPARTNER";
  const Value desc = archive ? varValue("rpartner") : rt::publics::get("partner");
  if (!TableDesc::isDescriptor(desc)) return false;
  int nGetLen = static_cast<int>(TableDesc(desc).array().at(2).isArray() ? TableDesc(desc).array().at(2).asArray()->size() : 0);
  const bool noKsh = util::logicalIfExists("LRAZUN", {}, false) || util::logicalIfExists("LVOZOVE", {}, false);
  int extra = 0;
  if (rt::functionExists("CIMHNOVEL")) {
    std::vector<Value> a{Value(10)};
    if (rt::callFunction("CIMHNOVEL", Args(std::span<Value>(a))).logicalOr(false)) extra = static_cast<int>(a[0].numberOr(10));
  }
  const bool fesem = rt::upper(trimmed(callIfExists("FELHNEV").stringOr(""))).starts_with("FESEM-");
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(nGetLen + 5))));
  // Archive contact persons taken over with F7 wait here for the partner's final code.
  scope.declare(kArchivePersons, Value());
  if (callIfExists("ARCHIVNEM", {Value(nJel)}).logicalOr(false)) return false;
  Value save;
  if (!DBSET(desc, save, Value(1))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* wa = current();
  FieldSet set{desc, Value(), Value(), nGetLen, nJel, fesem};
  baseLists(nJel, nGetLen, noKsh, set.fields, set.pos);
  assembleFieldSet(set);
  if (set.nGetLen != nGetLen) {
    nGetLen = set.nGetLen;
    aGet.asArray()->items.resize(static_cast<size_t>(nGetLen + 5));
  }
  Value& fields = set.fields;
  if (nJel >= 2) {
    const bool here = !wa->eof() && rt::valuesEqual(wa->fieldGet(1), code, true);
    if ((!here && !wa->seek(code, false)) || wa->deleted()) {
      callIfExists("RMESSAGEBOX", {Value(), callIfExists("WMG", {Value("H")}), Value(P_WMG("3"))});
      DBREST(save);
      return false;
    }
    // A partner that documents refer to is not offered for deletion at all.
    if (nJel == 3 && !PTOROLHETO(wa->fieldGet(1))) {
      DBREST(save);
      return false;
    }
    if (nJel <= 3 && !DB_IO(desc, DBIO_RLOCK)) {
      DBREST(save);
      return false;
    }
  }
  // Tax numbers checked where the installation asks for it.
  if (util::logicalIfExists("ADOSZELLKELL", {}, false)) {
    // Where the invoice module is not installed, the tax number is PADO, or PADOSZAM without it.
    const int own = wa->fieldPos("PADO") > 0 ? wa->fieldPos("PADO") : wa->fieldPos("PADOSZAM");
    const int taxField = static_cast<int>(callIfExists("ADOSZPOS").numberOr(own > 0 ? own : 10));
    for (Value& e : fields.asArray()->items) {
      if (!e.isArray() || e.asArray()->at(1).numberOr(0) != taxField) continue;
      auto& items = e.asArray()->items;
      if (items.size() < 3) items.resize(3);
      const bool had = !items[2].isNil();
      items[2] = had ? checkBlock("ZTADOSZAMELL", {}, "{||ZTADOSZAMELL().and.P_VANADO()}") : checkBlock("ZTADOSZAMELL", {}, "{||ZTADOSZAMELL()}");
      if (had) {
        const Value both = block([] {
          return Value(util::logicalIfExists("ZTADOSZAMELL", {}, true) && util::logicalIfExists("P_VANADO", {}, true));
        }, "{||ZTADOSZAMELL().and.P_VANADO()}");
        items[2] = both;
      }
    }
  }
  // A tax number typed or changed is checked with the online invoice service where the tax
  // module offers it.
  auto onlineCheck = std::make_shared<OnlineTaxCheck>();
  int onlineField = 0;
  if (nJel <= 2 && rt::functionExists("ONLADOSZLEKER")) {
    const int own = wa->fieldPos("PADO") > 0 ? wa->fieldPos("PADO") : wa->fieldPos("PADOSZAM");
    onlineField = static_cast<int>(callIfExists("ADOSZPOS").numberOr(own > 0 ? own : 10));
    onlineCheck->nGetLen = nGetLen;
    if (wa->fieldCount() >= 2) onlineCheck->nameWidth = wa->file().fields()[1].len;
    onlineCheck->cityWidth = onlineCheck->streetWidth = 25 + extra;
    for (Value& e : fields.asArray()->items) {
      if (!e.isArray() || e.asArray()->at(1).numberOr(0) != onlineField) continue;
      auto& items = e.asArray()->items;
      if (items.size() < 3) items.resize(3);
      const Value before = items[2];
      items[2] = block([before, onlineCheck] {
        if (before.isBlock() && !rt::evalBlock(before).logicalOr(true)) return Value(false);
        const Value aGet = varValue("aGet");
        const std::string country = aGet.isArray() && aGet.asArray()->size() >= 4 ? aGet.asArray()->at(4).stringOr("") : "";
        (*onlineCheck)(trimmed(callIfExists("GETVAR").stringOr("")), country.empty() || country.starts_with("H"));
        return Value(true);
      }, "{||ONLADOSZLEKER(GETVAR())}");
    }
  }
  callIfExists("AGETGEN", {desc, fields, Value(nJel), Value(60)});
  const int cim = wa->fieldPos("PCIM");
  auto slot = [&aGet](int n) -> Value& { return aGet.asArray()->at(static_cast<size_t>(n)); };
  // The number the record holds is not asked about again until it is changed.
  if (onlineField > 0 && static_cast<size_t>(onlineField) < aGet.asArray()->size())
    onlineCheck->asked = trimmed(slot(onlineField).stringOr(""));
  const int countryWidth = wa->fieldCount() >= 4 ? wa->file().fields()[3].len : 3;
  const std::string country = countryWidth == 3 ? "H  " : "HU";
  std::string nameBefore;
  Value kindBefore;
  // The group selection files follow a saved or deleted partner, on the record just written.
  auto updateGroups = [&] {
    if (util::logicalIfExists("FOFADO", {}, false) || util::logicalIfExists("KATOZESZUKIT", {}, false))
      callIfExists("PARTKIVUPD", {kindBefore});
  };
  if (nJel == 1) {
    if (!manualCodes(nJel)) {
      if (rt::publics::get("lKulcsDbf").logicalOr(false)) {
        slot(1) = UJSORSZ(Value("PARTNER"), Value(1), Value(), Value(false));
      } else {
        const uint32_t rec = wa->recNo();
        wa->goBottom();
        slot(1) = Value::number(wa->eof() ? 1 : wa->fieldGet(1).numberOr(0) + 1);
        wa->goTo(rec);
      }
    }
    if (cim > 0) {
      for (int k = 1; k <= 5; ++k) slot(nGetLen + k) = Value(std::string((k == 1 || k == 3 ? 25 + extra : 10), ' '));
      slot(12) = Value(kCustomerAccount);
      slot(22) = Value(kSupplierAccount);
      std::string text;
      if (rt::readFile(accountsFile(), text)) {
        const std::vector<std::string> lines = rt::memoLines(text, 200, 4, false);
        if (!lines.empty() && usableAccount(trimmed(lines[0]))) slot(12) = Value(padTo(trimmed(lines[0]), 9));
        if (lines.size() > 1 && usableAccount(trimmed(lines[1]))) slot(22) = Value(padTo(trimmed(lines[1]), 9));
      }
      slot(4) = Value(country);
    }
  } else {
    nameBefore = wa->fieldGet(2).stringOr("");
    // The customer/supplier kind before the change, for the group selection files.
    if ((util::logicalIfExists("FOFADO", {}, false) || util::logicalIfExists("LKATOZE", {}, false)) && wa->fieldPos("PVEVOSZALL") > 0)
      kindBefore = wa->fieldGet("PVEVOSZALL");
    if (cim > 0) {
      const std::vector<std::string> lines = splitAddress(wa->fieldGet(cim).stringOr(""));
      for (int k = 1; k <= 5; ++k) slot(nGetLen + k) = Value(padTo(lines[static_cast<size_t>(k - 1)], k == 1 || k == 3 ? 25 + extra : 10));
    }
  }
  const Value keys = callIfExists("SAVSETK");
  std::string help;
  const bool personTable = util::logicalIfExists("VANDBFILE", {Value(archive ? "RSZEMELY" : "PSZEMELY")}, false);
  auto codeOfRow = [] { return current() ? current()->fieldGet(1) : Value(); };
  if (personTable && nJel > 1) {
    callIfExists("SETKEY_R", {Value(kF6), block([codeOfRow] { return util::callIfExists("SZEMLST", {codeOfRow()}); }, "{||SZEMLST(FieldGet(1))}")});
    help = ",F6:Személyek listája";
  }
  if (util::logicalIfExists("VANDBFILE", {Value("SZERZOD")}, false)) {
    callIfExists("SETKEY_R", {Value(kF6), block([codeOfRow] { return util::callIfExists("SZERZLST", {codeOfRow()}); }, "{||SZERZLST(FieldGet(1))}")});
    help = ",F6:Szerződések listája";
  }
  if (rt::publics::get("rpartner").isArray() || varValue("rpartner").isArray()) {
    const Value fieldsRef = fields;
    callIfExists("SETKEY_R", {Value(kF7), block([nGetLen, fieldsRef] { return util::callIfExists("PARTROGZR", {Value(nGetLen), fieldsRef}); },
                                               "{||PARTROGZR(nGetLen,aFieldVez)}")});
    help += ",F7:Átvétel archívumból";
  }
  const Value title = Value::array({Value(P_WMG("1") + callIfExists("LMG", {Value(nJel), Value(true)}).stringOr("")), Value(help)});
  const uint32_t recBefore = wa->recNo();
  editingCode() = nJel == 2 ? wa->fieldGet(1) : Value();
  // A code typed by hand is claimed at once when the form is accepted, under the append lock,
  // the look-up (deleted partners too) and the append in one hold: a code another workstation
  // saved meanwhile is refused and the form comes back with the clerk's entries.
  const bool typedCode = nJel == 1 && manualCodes(nJel);
  Value exit;
  std::optional<Claim> claim;
  for (;;) {
    exit = callIfExists("AGETINP", {desc, Value::array({Value(0), Value(0), Value(23), Value(79), Value(), Value(true), Value(3), Value(1)}), title,
                                    fields, Value(nJel), set.pos, Value(true),
                                    Value::array({Value(5), Value(8), Value(14), Value(72), Value(), Value(true), Value(3), Value(1)}),
                                    Value(60), Value(P_WMG("1"))});
    if (!typedCode || exit.numberOr(0) != 3) break;
    claim = appendClaimed(
        desc,
        [&] {
          const uint32_t rec = wa->recNo();
          const int order = wa->order();
          rt::ShowDeletedScope all(true);
          wa->setOrder(1);
          const bool found = wa->seek(slot(1), false);
          wa->setOrder(order);
          wa->goTo(rec);
          return found;
        },
        [&] { wa->fieldPut(1, slot(1)); });
    if (claim != Claim::Taken) break;
    say("Van már ilyen azonosító !");
  }
  editingCode() = Value();
  // The form's own browse link may have moved the table; the caller comes back to where it ends.
  if (wa->recNo() != recBefore && save.isArray() && save.asArray()->size() >= 4) save.asArray()->at(4) = Value::number(wa->recNo());
  callIfExists("RESTSETK", {keys});
  const bool accepted = exit.numberOr(0) == 3;
  bool result = false, held = nJel == 2 || nJel == 3;
  if ((nJel == 1 || nJel == 2) && accepted) {
    if (nJel == 1) {
      if (typedCode) {
        held = claim == Claim::Appended;  // claimed when the form was accepted (above)
      } else {
        held = DB_IO(desc, DBIO_APPEND);
      }
      if (!manualCodes(nJel)) {
        if (held && rt::publics::get("lKulcsDbf").logicalOr(false))
          slot(1) = UJSORSZ(Value("PARTNER"), Value(1), Value(), Value(true));
        else if (held)
          slot(1) = Value::number(KULCSELL(slot(1).numberOr(1), Value(1)));
      }
      // The accounts of the last domestic partner become the next defaults, once it is stored.
      if (held && slot(4).stringOr("").starts_with("H"))
        rt::writeFileAtomic(accountsFile(), padTo(slot(12).stringOr(""), 9) + "\r\n" + padTo(slot(22).stringOr(""), 9));
    }
    if (held) {
      if (cim > 0) {
        std::vector<std::string> lines;
        for (int k = 1; k <= 5; ++k) lines.push_back(slot(nGetLen + k).stringOr(""));
        slot(cim) = Value(joinAddress(lines));
        wa->fieldPut(cim, slot(cim));
      }
      callIfExists("AGETFELD", {fields, Value(nJel)});
      if (nJel == 1) {
        bool listed = false;
        for (const Value& e : fields.asArray()->items)
          if (e.isArray() && e.asArray()->at(1).numberOr(0) == 4) listed = true;
        if (!listed) wa->fieldPut(4, Value(country));
      }
      DB_IO(desc, DBIO_COMMIT);
      if (const Value persons = varValue(kArchivePersons); persons.isArray()) writeArchivePersons(persons, slot(1));
      if (util::logicalIfExists("ZAFATLINE", {}, false) && slot(1).numberOr(0) < 99000) callIfExists("GDPARTUPDATE", {Value(nJel)});
      updateGroups();
      result = true;
    }
  } else if (!accepted && nJel != 3) {
    callIfExists("AGETMEGJR");
  }
  if (nJel == 3) {
    const Value yes = callIfExists("MMG", {Value(1)});
    if (yes.logicalOr(false) || (yes.isString() && std::string("IJYD").find(yes.stringOr("").substr(0, 1)) != std::string::npos && !yes.stringOr("").empty())) {
      wa->deleteRecord();
      DB_IO(desc, DBIO_COMMIT);
      result = true;
      Value tor;
      if (rt::findVar("lTor", tor)) rt::assignVar("lTor", Value(true));
      updateGroups();
    }
  }
  if (nJel >= 3) callIfExists("AGETMEGJR");
  callIfExists("ABLAKZAR");
  if (held) DB_IO(desc, DBIO_UNLOCK);
  DBREST(save, Value(true));
  if (nJel <= 3 && accepted) {
    const bool allRows = slot(2).stringOr("") != nameBefore;
    callIfExists("REFRESHBROWSE", {desc, Value::number(recBefore), Value(allRows)});
  }
  return result;
}

void PARTFELV() {
  while (PARTKARB(Value(0), 1)) {
  }
}

VAB_REGISTER(partners_form) {
  rt::registerEntryPoint("PARTKARB", [](Args a) { return Value(PARTKARB(a[1], static_cast<int>(a[2].numberOr(4)))); }, 0, 2);
  rt::registerEntryPoint("PARTFELV", [](Args) {
    PARTFELV();
    return Value();
  }, 0, 0);
  rt::registerFunction("PARTKELL", [](Args a) { return Value(PARTKELL(static_cast<int>(a[1].numberOr(1)))); }, 0, 1);
  rt::registerFunction("P_WMG", [](Args a) { return Value(P_WMG(a[1].stringOr(""))); }, 0, 1);
}

}  // namespace vab::partners
