#include "master/articles/article_form.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/access/claim.h"
#include "db/counters/counters.h"
#include "master/articles/article_form_helpers.h"
#include "master/articles/deletion_check.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::articles {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::varValue;

namespace {

constexpr int kF3 = -2, kF4 = -3, kF5 = -4, kF6 = -5, kF7 = -6;

std::mutex memoryMutex;
Value memory;  // the previous article, program-wide

Value block(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }, std::move(src)));
}

bool on(const char* name) { return util::logicalIfExists(name, {}, false); }

int lang() {
  const int n = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  return n == 2 || n == 3 ? n : 1;
}

Value getvar() { return callIfExists("GETVAR"); }

Value spec(int field, Value when = {}, Value valid = {}, Value picture = {}, Value expl = {}) {
  std::vector<Value> items{Value(field), std::move(when), std::move(valid), std::move(picture), std::move(expl)};
  while (items.size() > 1 && items.back().isNil()) items.pop_back();
  return Value::array(std::move(items));
}

Value col(double c, bool third = false) {
  return third ? Value::array({Value(0), Value::number(c), Value(true)}) : Value::array({Value(0), Value::number(c)});
}

Value codeCheck(const char* fn, std::vector<Value> args, std::string src) {
  return block([fn, args] { return Value(util::logicalIfExists(fn, args, true)); }, std::move(src));
}

Value meegys() { return codeCheck("KODELLEDIT", {varValue("meegys"), varValue("MEFLDSPEC"), Value(false), Value(true)}, "{||KODELLEDIT(meegys,MEFLDSPEC,.F.,.T.)}"); }
Value fado() { return codeCheck("KODELLEDIT", {varValue("fado"), Value(), Value(false), Value(true)}, "{||KODELLEDIT(fado,,.F.,.T.)}"); }
Value account() { return codeCheck("KODELLOEDIT", {varValue("foksz"), Value(false), Value(true), varValue("nFSzMezo")}, "{||KODELLOEDIT(foksz,.F.,.T.,nFSzMezo)}"); }
Value notNegative() { return block([] { return Value(getvar().numberOr(0) >= 0); }, "{||GETVAR()>=0}"); }

bool textCode(const Value& v) { return v.isString(); }

// The text of an automatic code in a character code field of the given width.
Value codeValue(double n, const Value& like, size_t width) {
  if (!textCode(like)) return Value::number(n);
  return Value(rt::padr(rt::fixedText(n, 0), width));
}

// Whether the code is held by any article, deleted ones included.
bool codeTaken(table::WorkArea* wa, const Value& code) {
  bool& hide = rt::currentTask().settings.deleted;
  const bool was = hide;
  hide = false;
  const uint32_t rec = wa->recNo();
  const bool found = wa->seek(code, false);
  wa->goTo(rec);
  hide = was;
  return found;
}

struct Lists {
  std::vector<Value>& f;
  std::vector<Value>& p;
  size_t indexOf(int field) const {
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i].isArray() && f[i].asArray()->at(1).numberOr(0) == field) return i + 1;
    return 0;
  }
  void append(Value e) {
    f.push_back(std::move(e));
    if (p.size() < f.size()) p.resize(f.size());
  }
  void insert(size_t at, Value e) {  // 1-based position
    f.insert(f.begin() + static_cast<long>(at - 1), std::move(e));
    if (p.size() < at - 1) p.resize(at - 1);
    p.insert(p.begin() + static_cast<long>(at - 1), Value());
  }
};

// The user's stored choice of entries: an empty file is filled with the full list first.
void storedChoice(std::vector<Value>& f, std::vector<Value>& p, table::WorkArea* wa) {
  const std::string path = callIfExists("FILEPATH", {Value("AGTORPAR.TXT")}).stringOr("");
  if (path.empty()) return;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(path), text)) return;
  if (rt::alltrim(text).empty()) {
    std::string all = "{";
    for (const Value& e : f) {
      if (all.size() > 1) all += ",";
      all += "'" + wa->fieldName(static_cast<int>(e.asArray()->at(1).numberOr(0))) + "'";
    }
    rt::writeFileAtomic(rt::resolveTaskPath(path), all + "}");
    return;
  }
  if (!rt::functionExists("ROGZFLDSEL")) return;
  const Value chosen = callIfExists("ROGZFLDSEL", {Value(path), Value::array(f)});
  if (!chosen.isArray()) return;
  f = chosen.asArray()->items;
  if (f.size() >= 26) {
    p.resize(f.size());
    return;
  }
  p.assign(f.size(), Value());
  Lists l{f, p};
  if (const size_t n = l.indexOf(7); n > 0) {
    const int want[] = {15, 16, 17};
    const double at[] = {35, 50, 65};
    for (size_t k = 0; k < 3 && n + k < f.size(); ++k)
      if (f[n + k].asArray()->at(1).numberOr(0) == want[k]) p[n + k] = col(at[k]);
  }
}

// The entries and layout of the installation whose article table carries the base fields 19 to
// 38: its extra fields around the base ones, then its own layout, the price row kept.
void bidoEntries(std::vector<Value>& f, std::vector<Value>& p) {
  Lists l{f, p};
  auto at = [&f](size_t pos) { return std::min(pos, f.size() + 1); };
  l.insert(at(7), spec(21));
  l.insert(at(6), spec(20, Value(), account(), Value(), Value::array({varValue("foksz"), varValue("nFSzMezo")})));
  for (int n : {38, 24, 23}) l.insert(at(3), spec(n));
  for (int n : {26, 25}) l.insert(at(2), spec(n));
  l.append(spec(19, Value(), notNegative()));
  l.append(spec(27));
  l.append(spec(28, Value(), block([] {
                  const std::string v = rt::padr(getvar().stringOr(""), 3);
                  return Value(v == "   " || v == "SG2" || v == "SG3");
                }, "{||GETVAR()$'   |SG2|SG3'}"),
                Value("@!")));
  for (int n = 29; n <= 37; ++n) l.append(spec(n));
  const size_t n = f.size();
  std::vector<Value> layout(n);
  // The price row, moved along by the insertions.
  if (const size_t price = l.indexOf(7); price > 0) {
    const double cols[] = {35, 50, 65};
    for (size_t k = 0; k < 3 && price + k < n; ++k) layout[price + k] = col(cols[k]);
  }
  auto put = [&layout, n](size_t pos, Value v) {
    if (pos >= 1 && pos <= n) layout[pos - 1] = std::move(v);
  };
  put(2, col(30));
  put(3, col(55));
  put(8, col(48));
  put(13, col(40));
  put(16, col(40));
  put(19, col(38));
  put(26, col(37, true));
  for (size_t back : {8u, 6u, 4u, 2u, 0u})
    if (n > back) put(n - back, col(38));
  p = std::move(layout);
}

}  // namespace

Value previousArticle() {
  std::lock_guard lock(memoryMutex);
  return memory.isArray() ? Value::array(memory.asArray()->items) : Value();
}

void setPreviousArticle(const Value& values) {
  std::lock_guard lock(memoryMutex);
  memory = values.isArray() ? Value::array(values.asArray()->items) : Value();
}

bool AGTOR_KARB(const Value& code, int nJel) {
  if (nJel < 1 || nJel > 4) return false;
  table::WorkArea* caller = table::workAreas().currentArea();
  const bool archive = caller && caller->alias() == "RAGTOR";
  const Value agtor = rt::publics::get("agtor");
  const Value desc = archive ? varValue("ragtor") : agtor;
  if (!TableDesc::isDescriptor(desc) || !TableDesc::isDescriptor(agtor)) return false;
  const Value titles = TableDesc(agtor).array().at(2);
  const size_t nGet = titles.isArray() ? titles.asArray()->size() : 0;
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(nGet)));
  if (callIfExists("ARCHIVNEM", {Value(nJel)}).logicalOr(false)) return false;
  Value save;
  if (!DBSET(desc, save, Value(1))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  const int area = table::workAreas().current();
  const bool autoCode = rt::publics::get("AG_AUTOKOD").logicalOr(true);
  const bool counterTable = rt::publics::get("lKulcsDbf").logicalOr(false);
  const bool lsulava = on("LSULAVA");
  const bool bido = on("CSAKBIDOMOZI");

  // The base entries in form order; the price row sits on the row of price I.
  std::vector<Value> f, p;
  Lists l{f, p};
  const Value codeEntry = Value::array({Value(1), block([nJel] { return Value(nJel == 1); }, "{||nJel==1}"),
                                        block([] { return Value(VANAG()); }, "{||VanAg()}"), varValue("P_ASZAM_"), Value(), Value(),
                                        Value(autoCode)});
  const Value razun = block([] { return Value(CSAKRAZUN()); }, "{||CsakRazun()}");
  l.append(codeEntry);
  l.append(spec(2, razun, block([] { return Value(!rt::isEmpty(getvar())); }, "{||!Empty(GETVAR())}")));
  l.append(spec(3, razun, meegys(), Value("@!"), Value::array({varValue("meegys"), varValue("nMEMezo")})));
  l.append(spec(8, Value(), Value(), Value("@!")));
  l.append(spec(4, Value(), account(), Value("999999999"), Value::array({varValue("foksz"), varValue("nFSzMezo")})));
  l.append(spec(5));
  l.append(spec(6, Value(), fado(), Value("99"), Value::array({varValue("fado"), Value(2)})));
  l.append(spec(9, Value(), Value(), Value(true)));
  l.append(spec(10, Value(), codeCheck("KODELLEDIT", {varValue("deviza"), Value::array({Value(1), Value(2), Value(3), Value(4)}), Value(true), Value(true)},
                                        "{||KODELLEDIT(deviza,{1,2,3,4},.T.,.T.)}"),
                Value("@!")));
  l.append(spec(11, Value(), block([] {
                  const Value d = getvar();
                  return Value(!d.isDate() || d.asDate().empty() || !(rt::clock::today() < d.asDate()));
                }, "{||GETVAR()<=Date()}")));
  l.append(spec(12, Value(), Value(), Value(true)));
  l.append(spec(13, block([nJel] {
                  const Value level = varValue("nIllKulcs");
                  return Value((level.isNumeric() && level.numberOr(0) == 9) || nJel == 1 || rt::isEmpty(getvar()));
                }, "{||(ValType(nIllKulcs)=='N'.and.nIllKulcs==9).or.nJel==1.or.Empty(GETVAR())}"),
                notNegative(), Value(true)));
  l.append(spec(14, Value(), Value(), Value(true)));
  for (int k : {7, 15, 16, 17}) l.append(spec(k, Value(), Value(), Value(true)));
  l.append(spec(18, Value(), block([] {
                  const std::string v(rt::alltrim(getvar().stringOr(rt::fixedText(getvar().numberOr(-1), 0))));
                  return Value(v == "0" || v == "1" || v == "9");
                }, "{||AllTrim(GETVAR())$'0|1|9'}")));
  // Default layout by list position; entries inserted later push these along.
  p.assign(26, Value());
  p[14] = col(35);
  p[15] = col(50);
  p[16] = col(65);
  p[21] = col(36, true);
  p[23] = col(36);
  p[25] = col(36);

  auto pos = [wa](const char* name) { return wa->fieldPos(name); };
  if (util::logicalIfExists("VANARUCSOP", {}, false)) {
    Value valid = lsulava ? block([] { return Value(util::logicalIfExists("ACSOPELL", {Value(true), Value(true)}, true) &&
                                                    util::logicalIfExists("AGFOKSET", {}, true)); },
                                  "{||ACsopEll(.T.,.T.).and.AgFokSet()}")
                          : codeCheck("ACSOPELL", {Value(true), Value(true)}, "{||ACsopEll(.T.,.T.)}");
    f[3] = spec(8, Value(), valid, Value("@!"), Value::array({varValue("arucsop"), Value(2)}));
  }
  if (pos("AVONALKOD") > 0) {
    Value e = spec(pos("AVONALKOD"));
    auto& items = e.asArray()->items;
    items.resize(10);
    items[9] = varValue("cVKodGetPic");
    l.append(e);
  }
  if (!bido) {
    for (const char* name : {"AMIN", "ANEVN", "ANEVA", "ATIPUS"})
      if (pos(name) > 0) l.append(spec(pos(name)));
    if (pos("AFOKSZE") > 0) l.append(spec(pos("AFOKSZE"), Value(), account(), Value(), Value::array({varValue("foksz"), varValue("nFSzMezo")})));
    for (const char* name : {"AMERET", "AJUTALEK", "AAMEESZ"})
      if (pos(name) > 0) l.append(spec(pos(name), Value(), notNegative()));
    if (pos("AAMEE") > 0)
      l.append(spec(pos("AAMEE"), Value(),
                    codeCheck("KODELLEDIT", {varValue("meegys"), varValue("MEFLDSPEC"), Value(true), Value(true)}, "{||KODELLEDIT(meegys,MEFLDSPEC,.T.,.T.)}"),
                    Value("@!"), Value::array({varValue("meegys"), varValue("nMEMezo")})));
    if (pos("AELADEGYS") > 0) l.append(spec(pos("AELADEGYS"), Value(), notNegative()));
    if (pos("AVAMTARIFA") > 0) l.append(spec(pos("AVAMTARIFA"), Value(), Value(), Value("9999999999")));
    if (pos("ATOMEG") > 0) l.append(spec(pos("ATOMEG")));
    if (pos("AAFAE") > 0) l.append(spec(pos("AAFAE"), Value(), fado(), Value("99"), Value::array({varValue("fado"), Value(2)})));
    if (const int n = pos("AHASZON1"); n > 0)
      for (int k = 0; k < 4; ++k) l.append(spec(n + k));
    if (pos("AKEREKIT") > 0) l.append(spec(pos("AKEREKIT")));
    if (pos("AFOKSZK") > 0) {
      l.append(spec(pos("AFOKSZK"), Value(), account()));
      p[f.size() - 1] = Value();
    }
    if (pos("ABESZALL") > 0) {
      const Value partner = varValue("partner");
      Value valid = codeCheck("KODELLEDIT", {partner, Value(), Value(true), Value(true), Value(2), Value(), Value(), Value(2)},
                              "{||KODELLEDIT(partner,,.T.,.T.,2,,,2)}");
      l.insert(l.indexOf(11) + 1, spec(pos("ABESZALL"), Value(), valid, Value(), Value::array({partner, Value(2)})));
      p[l.indexOf(pos("ABESZALL")) - 1] = col(34);
    }
  }

  // The record: found and, for a change or deletion, locked for the whole form.
  if (nJel >= 2) {
    if (!wa->seek(code, false) || wa->deleted()) {
      callIfExists("RMESSAGEBOX", {Value(), callIfExists("WMG", {Value("H")}), Value(A_WMG("3"))});
      DBREST(save);
      return false;
    }
    if (nJel <= 3 && !DB_IO(desc, DBIO_RLOCK)) {
      DBREST(save);
      return false;
    }
  }
  if (lsulava && f.size() >= 23) std::swap(f[21], f[22]);
  if (!bido && wa->fieldCount() >= 27 && wa->fieldName(27) != "AFOKSZ" && !f.empty() &&
      f.back().asArray()->at(1).numberOr(0) != pos("AKEREKIT")) {
    p.resize(f.size());
    if (p.size() >= 2) p[p.size() - 2] = Value();
    p.back() = col(36);
  }
  // Price-row titles for the form's time.
  TableDesc td(desc);
  auto title = [&td](int n) -> Value& { return td.array().at(2).asArray()->at(static_cast<size_t>(n)); };
  const Value savedTitles[] = {title(15), title(16), title(17), title(7)};
  if (nJel <= 2) storedChoice(f, p, wa);
  Lists l2{f, p};
  p.resize(f.size());
  if (const size_t n = l2.indexOf(pos("AHASZON1")); pos("AHASZON1") > 0 && n > 0) {
    p[n - 1] = Value();
    for (size_t k = 1; k <= 3 && n + k <= p.size(); ++k) p[n + k - 1] = col(k == 1 ? 35 : k == 2 ? 50 : 65, true);
  }
  if (bido) bidoEntries(f, p);
  const size_t abto = lsulava && pos("ABTO") > 0 ? static_cast<size_t>(pos("ABTO")) : 0;
  if (abto) {
    const Value letters = block([] { return Value(std::string(" I").find(getvar().stringOr("?").substr(0, 1)) != std::string::npos); },
                                "{||GETVAR()$' I'}");
    l2.insert(f.empty() ? 1 : f.size(), spec(static_cast<int>(abto), Value(), letters, Value("!")));
  }
  if (pos("AMESZORZ") > 0) {
    l2.append(spec(pos("AMESZORZ")));
    p.back() = col(36, true);
  }
  if (abto) {
    p.resize(f.size());
    for (size_t k : {1u, 3u, 5u})
      if (p.size() >= k) p[p.size() - k] = col(34);
  }
  for (int n : {15, 16, 17}) title(n) = Value("");
  title(7) = Value(lang() == 2 ? "Verkaufspreise" : lang() == 3 ? "Selling prices" : "Eladási árak");
  const Value fields = Value::array(f);
  // The look-ups above may have left another table current.
  table::workAreas().select(area);
  callIfExists("AGETGEN", {agtor, fields, Value(nJel)});
  auto slot = [&aGet](int n) -> Value& { return aGet.asArray()->at(static_cast<size_t>(n)); };
  const std::string nameBefore = nJel >= 2 ? wa->fieldGet(2).stringOr("") : "";
  const Value keys = callIfExists("SAVSETK");
  std::string help;
  const size_t width = wa->fieldCount() >= 1 ? wa->file().fields()[0].len : 14;
  const Value codeLike = wa->fieldCount() >= 1 && wa->file().fields()[0].type != 'C' ? Value::number(0) : Value("");
  uint32_t lastRec = 0;
  if (nJel == 1) {
    if (autoCode) {
      if (counterTable) {
        slot(1) = codeValue(UJSORSZ(Value("AGTOR"), Value(1), Value(), Value(false)).numberOr(1), codeLike, width);
      } else {
        const uint32_t rec = wa->recNo();
        wa->goBottom();
        const double last = wa->eof() ? 0 : textCode(codeLike) ? rt::parseNumber(rt::alltrim(wa->fieldGet(1).stringOr(""))) : wa->fieldGet(1).numberOr(0);
        lastRec = wa->eof() ? 0 : wa->recNo();
        slot(1) = codeValue(last + 1, codeLike, width);
        wa->goTo(rec);
      }
    }
    if (!rt::isEmpty(code)) slot(1) = code;
    callIfExists("SETKEY_R", {Value(kF4), block([fields] { return callIfExists("AGADATISM", {fields}); }, "{||AgAdatIsm(aFieldVez)}")});
    callIfExists("SETKEY_R", {Value(kF5), block([fields] { return callIfExists("CIKKEDITV", {fields}); }, "{||CikkEditV(aFieldVez)}")});
    help += ",F4:Előző adat ism.,F5:Törzslista";
  } else {
    if (util::logicalIfExists("VANFILE", {Value("SPECAR.DBF")}, false)) {
      const Value c = wa->fieldGet(1);
      callIfExists("SETKEY_R", {Value(kF6), block([c] { return callIfExists("ARDISP1", {c}); }, "{||ArDisp1(ASZAM)}")});
      help += ",F6:Árak";
    } else if (nJel != 3) {
      callIfExists("SETKEY_R", {Value(kF3), block([nJel] { return callIfExists("KMUTAT", {Value(nJel)}); }, "{||KMUTAT(nJel)}")});
      help += std::string(",F3:") + (lang() == 2 ? "Bestände" : lang() == 3 ? "Stocks" : "Készlet adat");
    }
  }
  if (abto) {
    const std::string v = slot(static_cast<int>(abto)).stringOr("");
    if (!v.empty()) slot(static_cast<int>(abto)) = Value(v.substr(0, 1));
  }
  if (nJel == 1) {
    callIfExists("SETKEY_R", {Value(kF6), block([] { return callIfExists("AGGYROGZ"); }, "{||AgGyRogz()}")});
    help += ",F6:Gyors rögzítés listából";
    if (!varValue("ragtor").isNil()) {
      callIfExists("SETKEY_R", {Value(kF7), block([] { return callIfExists("AGGYROGZA"); }, "{||AgGyRogzA()}")});
      help += ",F7:Átvétel archívumból";
    }
  }
  table::workAreas().select(area);
  const uint32_t recBefore = wa->recNo();
  const Value formTitle = Value::array({Value(A_WMG("1") + callIfExists("LMG", {Value(nJel), Value(true)}).stringOr("")), Value(help)});
  // A new code typed by hand is claimed at once when the form is accepted; a code another
  // workstation saved meanwhile is refused and the form comes back with the clerk's entries.
  Value exit;
  std::optional<Claim> claim;
  for (;;) {
    exit = callIfExists("AGETINP", {agtor, Value::array({Value(1), Value(1), Value(18), Value(79), Value(), Value(true), Value(3), Value(1)}),
                                    formTitle, fields, Value(nJel), Value::array(p), Value(true)});
    if (nJel != 1 || autoCode || exit.numberOr(0) != 3) break;
    claim = appendClaimed(desc, [&] { return codeTaken(wa, slot(1)); }, [&] { wa->fieldPut(1, slot(1)); });
    if (claim != Claim::Taken) break;
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adott termékkód már létezik, nem adható meg újra !")});
  }
  callIfExists("RESTSETK", {keys});
  title(15) = savedTitles[0];
  title(16) = savedTitles[1];
  title(17) = savedTitles[2];
  title(7) = savedTitles[3];
  const bool accepted = exit.numberOr(0) == 3;
  const Value shown = Value::array(aGet.asArray()->items);
  bool result = false, held = nJel == 2 || nJel == 3;
  if ((nJel == 1 || nJel == 2) && accepted) {
    if (nJel == 1) {
      if (!autoCode) {
        // Claimed under the append lock with the look-up in one hold (above): another
        // workstation that saves the same code meanwhile finds it.
        held = claim == Claim::Appended;
      } else {
        held = DB_IO(desc, DBIO_APPEND);
        if (held) {
          if (counterTable) {
            // Codes typed in by hand may lie ahead of the counter: draw past them.
            const uint32_t mine = wa->recNo();
            do {
              slot(1) = codeValue(UJSORSZ(Value("AGTOR"), Value(1), Value(), Value(true)).numberOr(1), codeLike, width);
            } while (codeTaken(wa, slot(1)));
            wa->goTo(mine);
          } else if (rt::isEmpty(code) || wa->recNo() != lastRec + 1) {
            // Codes taken meanwhile, or out of order in the index: the next free one.
            double n = textCode(codeLike) ? rt::parseNumber(rt::alltrim(slot(1).stringOr(""))) : slot(1).numberOr(0);
            const uint32_t mine = wa->recNo();
            while (codeTaken(wa, codeValue(n, codeLike, width))) n += 1;
            wa->goTo(mine);
            slot(1) = codeValue(n, codeLike, width);
          }
        }
      }
    }
    if (held) {
      callIfExists("AGETFELD", {fields, Value(nJel)});
      callIfExists("EANIR", {aGet});
      DB_IO(desc, DBIO_COMMIT);
      result = true;
    }
  } else if (!accepted && nJel != 3) {
    callIfExists("AGETMEGJR");
  }
  if (nJel == 3) {
    if (TOROLHETO(wa->fieldGet(1))) {
      const Value yes = callIfExists("MMG", {Value(1)});
      if (yes.logicalOr(false)) {
        wa->deleteRecord();
        DB_IO(desc, DBIO_COMMIT);
        result = true;
        if (Value tor; rt::findVar("lTor", tor)) rt::assignVar("lTor", Value(true));
      }
    }
    callIfExists("AGETMEGJR");
  }
  if (nJel == 4) callIfExists("AGETMEGJR");
  callIfExists("ABLAKZAR");
  if (held) DB_IO(desc, DBIO_UNLOCK);
  DBREST(save, Value(true));
  if (nJel == 2 || nJel == 3)
    callIfExists("REFRESHBROWSE", {desc, Value::number(recBefore), Value(slot(2).stringOr("") != nameBefore)});
  if (nJel != 3) setPreviousArticle(shown);
  return result;
}

void AGTOR_FELV() {
  while (AGTOR_KARB(Value(0), 1)) {
  }
}

VAB_REGISTER(articles_form) {
  rt::registerEntryPoint("AGTOR_KARB", [](Args a) { return Value(AGTOR_KARB(a[1], static_cast<int>(a[2].numberOr(4)))); }, 0, 2);
  rt::registerEntryPoint("AGTOR_FELV", [](Args) {
    AGTOR_FELV();
    return Value();
  }, 0, 0);
}

}  // namespace vab::articles
