#include "master/partners/contracts.h"

#include <filesystem>
#include <algorithm>
#include <cctype>
#include <functional>
#include <span>

#include "db/access/access.h"
#include "master/partners/form_aids.h"
#include "master/articles/turnover.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;
namespace fs = std::filesystem;

namespace {

constexpr int kF3 = -2, kF4 = -3, kF5 = -4, kF9 = -8;

Value block(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }, std::move(src)));
}

table::WorkArea* current() { return table::workAreas().currentArea(); }

Value contracts() { return rt::publics::get("Szerzod"); }

using vab::say;

bool yes(const std::string& question) {
  const std::string a = callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr("");
  return !a.empty() && std::string("IJYD").find(a[0]) != std::string::npos;
}

// Field positions of the contract table, by name.
struct Layout {
  int partner = 0, date = 0, document = 0;
};
Layout layoutOf(table::WorkArea* wa) {
  Layout l;
  if (!wa) return l;
  l.partner = wa->fieldPos("SZPARTNER");
  l.date = wa->fieldPos("SZDATUM");
  l.document = wa->fieldPos("SZDOKU");
  return l;
}

// The index order on the partner code.
int partnerOrder() {
  const Value d = contracts();
  if (!TableDesc::isDescriptor(d)) return 1;
  TableDesc t(d);
  for (int i = 1; i <= t.indexCount(); ++i)
    if (rt::upper(t.index(i).name).find("SZERZPK") != std::string::npos) return i;
  return 1;
}

Value& aGetAt(int n) {
  static Value none;
  Value* v = rt::varRef("aGet");
  if (!v || !v->isArray() || n < 1 || static_cast<size_t>(n) > v->asArray()->size()) return none = Value();
  return v->asArray()->at(static_cast<size_t>(n));
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string contractFolderName(std::string_view name) {
  static const std::pair<const char*, char> accents[] = {
      {"Á", 'A'}, {"É", 'E'}, {"Í", 'I'}, {"Ó", 'O'}, {"Ö", 'O'}, {"Ő", 'O'}, {"Ú", 'U'}, {"Ü", 'U'}, {"Ű", 'U'},
      {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ö", 'o'}, {"ő", 'o'}, {"ú", 'u'}, {"ü", 'u'}, {"ű", 'u'}};
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      if (std::isalnum(c)) out += static_cast<char>(c);
      ++i;
      continue;
    }
    bool matched = false;
    for (const auto& [utf, plain] : accents) {
      const std::string_view u(utf);
      if (name.substr(i, u.size()) == u) {
        out += plain;
        i += u.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // Another character: skipped whole.
    ++i;
    while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

std::string WSZPARTDIR() {
  table::WorkArea* wa = current();
  const std::string folder = wa && wa->fieldCount() >= 3 ? contractFolderName(wa->fieldGet(3).stringOr("")) : "";
  if (folder.empty()) {
    say("A partner rövid nevéből nem képezhető mappanév.");
    return "";
  }
  const fs::path dir = fs::path(rt::taskDataDir()) / "Szerz" / folder;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    say("A szerződés mappája nem hozható létre: " + dir.string());
    return "";
  }
  return dir.string();
}

std::string documentExtension(const std::string& templ) {
  return lower(fs::path(rt::alltrim(templ)).extension().string()) == ".odt" ? ".odt" : ".docx";
}

std::string freeDocumentName(const std::string& dir, const std::string& stem, const std::string& ext) {
  for (int n = 1;; ++n) {
    const fs::path p = fs::path(dir) / (stem + (n == 1 ? "" : "_" + std::to_string(n)) + ext);
    std::error_code ec;
    if (!fs::exists(p, ec)) return p.string();
  }
}

bool viewableDocument(const std::string& path) {
  const std::string p(rt::alltrim(path));
  if (p.empty()) return false;
  const std::string ext = lower(fs::path(p).extension().string());
  static const char* const allowed[] = {".doc", ".docx", ".odt", ".pdf", ".xls", ".xlsx", ".ods"};
  if (std::find(std::begin(allowed), std::end(allowed), ext) == std::end(allowed)) return false;
  std::error_code ec;
  return fs::is_regular_file(rt::resolveTaskPath(p), ec);
}

void WSZERZODES() {
  table::WorkArea* szerz = current();
  const Layout l = layoutOf(szerz);
  if (!szerz || l.document == 0) return;
  const std::string templ(rt::alltrim(szerz->fieldGet(l.document).stringOr("")));
  Value save;
  if (!DBSET(rt::publics::get("partner"), save, Value(1))) {
    DBREST(save);
    return;
  }
  std::string document;
  if (current()->seek(aGetAt(l.partner), false)) {
    const std::string dir = WSZPARTDIR();
    if (!dir.empty()) {
      const Value d = aGetAt(l.date);
      const rt::Date date = d.isDate() && !d.asDate().empty() ? d.asDate() : rt::clock::today();
      const std::string target = freeDocumentName(dir, date.dtos(), documentExtension(templ));
      Value templArg(templ), repeat(false);
      articles::callOrSay("WKORLEVEL", {Value(), templArg, repeat, Value(false), Value(target)}, "A levélkészítés");
      std::error_code ec;
      if (fs::is_regular_file(target, ec)) document = target;
    }
  }
  DBREST(save);
  // The field names the document only once it is there; otherwise the template stays.
  if (!document.empty()) szerz->fieldPut(l.document, Value(document));
}

bool PSZERZKARB(const Value& partnerCode, int nJel) {
  const Value desc = contracts();
  if (!TableDesc::isDescriptor(desc)) return false;
  const size_t titles = TableDesc(desc).array().at(2).isArray() ? TableDesc(desc).array().at(2).asArray()->size() : 0;
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(std::max<size_t>(titles, 12))));
  Value save;
  if (!DBSET(desc, save, Value(partnerOrder()))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* wa = current();
  const Layout l = layoutOf(wa);
  std::vector<Value> f;
  for (int n = 1; n <= wa->fieldCount(); ++n) {
    if (n == l.partner) {
      f.push_back(Value::array({Value(n), Value(), Value(), Value(), Value(), Value(), Value(true)}));
    } else if (n == l.document) {
      f.push_back(Value::array({Value(n), Value(), block([n] { return Value(util::logicalIfExists("DOCBEVALASZT", {Value(n)}, true)); }, "{||DocBevalaszt(7)}")}));
    } else {
      f.push_back(Value::array({Value(n)}));
    }
  }
  const Value fields = Value::array(std::move(f));
  bool locked = false;
  if (nJel == 2 || nJel == 3) {
    if (wa->eof() || !DB_IO(desc, DBIO_RLOCK)) {
      DBREST(save);
      return false;
    }
    locked = true;
  }
  callIfExists("AGETGEN", {desc, fields, Value(nJel), Value(60)});
  if (nJel == 1 && l.partner > 0) aGetAt(l.partner) = partnerCode;
  const Value keys = callIfExists("SAVSETK");
  const uint32_t recBefore = wa->recNo();
  const Value title = Value::array({Value("Szerződés adatok " + callIfExists("LMG", {Value(nJel), Value(true)}).stringOr("")), Value("")});
  const Value exit = callIfExists("AGETINP", {desc, Value::array({Value(1), Value(3), Value(22), Value(75), Value(), Value(true), Value(3), Value(1)}),
                                              title, fields, Value(nJel), Value(), Value(true),
                                              Value::array({Value(5), Value(8), Value(14), Value(72), Value(), Value(true), Value(3), Value(1)}),
                                              Value(60), Value("Megjegyzés")});
  if (wa->recNo() != recBefore && save.isArray() && save.asArray()->size() >= 4) save.asArray()->at(4) = Value::number(wa->recNo());
  callIfExists("RESTSETK", {keys});
  const bool accepted = exit.numberOr(0) == 3;
  bool result = false;
  if ((nJel == 1 || nJel == 2) && accepted) {
    if (nJel == 1) locked = DB_IO(desc, DBIO_APPEND);
    if (locked) {
      callIfExists("AGETFELD", {fields, Value(nJel)});
      DB_IO(desc, DBIO_COMMIT);
      result = true;
    }
  }
  if (nJel == 3 && locked) {
    const Value answer = callIfExists("MMG", {Value(1)});
    if (answer.logicalOr(false)) {
      wa->deleteRecord();
      DB_IO(desc, DBIO_COMMIT);
      result = true;
      Value tor;
      if (rt::findVar("lTor", tor)) rt::assignVar("lTor", Value(true));
    }
  }
  callIfExists("AGETMEGJR");
  callIfExists("ABLAKZAR");
  if (locked && l.document > 0 && util::logicalIfExists("VANSZERZ", {}, false) &&
      rt::upper(wa->fieldGet(l.document).stringOr("")).find("WSZERZ") != std::string::npos &&
      yes("Szerződést mintából hozza létre ?")) {
    WSZERZODES();
    DB_IO(desc, DBIO_COMMIT);
  }
  if (locked) DB_IO(desc, DBIO_UNLOCK);
  if (nJel <= 3 && accepted) {
    const Value browse = callIfExists("GETKBROWS");
    if (browse.isObject()) callIfExists("REFRESHBROWSE", {desc, Value::number(recBefore), Value(false)});
  }
  DBREST(save);
  return result;
}

namespace {

// F5 shows the contract's document where the table has a document field; its hint joins `help`.
void documentKey(int docField, std::string& help) {
  if (docField <= 0) return;
  callIfExists("SETKEY_R", {Value(kF5), block([docField] {
                              table::WorkArea* w = current();
                              const std::string doc = w ? std::string(rt::alltrim(w->fieldGet(docField).stringOr(""))) : "";
                              if (viewableDocument(doc))
                                articles::callOrSay("DOKUDISP", {Value(rt::resolveTaskPath(doc))}, "A dokumentum megjelenítése");
                              else
                                say("A szerződéshez nem tartozik megnyitható dokumentum.");
                              return Value();
                            }, "{||DokuDisp(FieldGet(7))}")});
  help += ",F5:Megtekint";
}

}  // namespace

void SZERZLST(const Value& code) {
  const Value desc = contracts();
  if (!TableDesc::isDescriptor(desc)) return;
  const Value keys = callIfExists("SAVSETK");
  Value save;
  if (DBSET(desc, save, Value(partnerOrder()))) {
    table::WorkArea* wa = current();
    const Layout l = layoutOf(wa);
    const bool one = !rt::isEmpty(code);
    if (one && !wa->seek(code, false)) {
      if (yes("Az adott ügyfélhez nincs szerződés rögzítve|Új adatot rögzít ?"))
        while (PSZERZKARB(code, 1)) {
        }
    } else {
      DescView view(desc);  // the list's title in this task only
      Value& titleSlot = view.head().at(2);
      Value top, bottom;
      const int pf = l.partner;
      const double nKod = code.numberOr(0);
      if (one) {
        titleSlot = Value(std::string(rt::rtrim(callIfExists("KODKIF", {rt::publics::get("partner"), code, Value(2), Value(false)}).stringOr(""))) +
                          " szerződései");
        top = block([pf, nKod] {
          table::WorkArea* w = current();
          return Value(!w || w->bof() || w->fieldGet(pf).numberOr(0) < nKod);
        }, "{||Bof() .or. FieldGet(1)<nKod}");
        bottom = block([pf, nKod] {
          table::WorkArea* w = current();
          return Value(!w || w->eof() || w->fieldGet(pf).numberOr(0) > nKod);
        }, "{||Eof() .or. FieldGet(1)>nKod}");
      }
      std::string help = callIfExists("WMG", {Value("KS")}).stringOr("") + ",F3:Felvitel,F4:Módosítás,F9:Törlés";
      auto onRow = [code, pf](int mode) {
        return block([code, pf, mode] {
          table::WorkArea* w = current();
          return Value(PSZERZKARB(mode == 1 || !w ? code : w->fieldGet(pf), mode));
        }, "{||PSzerzKarb(nKod," + std::to_string(mode) + ")}");
      };
      callIfExists("SETKEY_R", {Value(kF3), onRow(1)});
      callIfExists("SETKEY_R", {Value(kF4), onRow(2)});
      callIfExists("SETKEY_R", {Value(kF9), onRow(3)});
      documentKey(l.document, help);
      std::vector<Value> cols;
      for (int n = 1; n <= wa->fieldCount(); ++n) cols.push_back(Value(n));
      const Value maxRow = callIfExists("RMAXROW");
      const Value win = Value::array({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
      const Value cellEdit = rt::functionExists("VARKODELL") ? callIfExists("VARKODELL", {Value::array(cols)}) : Value();
      callIfExists("KODBROWSE", {view.value(), win, Value::array({titleSlot, Value(help)}), Value::array(cols), Value(), Value(), Value(), Value(), Value(),
                                 top, bottom, onRow(4), Value(), cellEdit});
    }
  }
  DBREST(save);
  callIfExists("RESTSETK", {keys});
}

void SZERZLEV() {
  const Value desc = contracts();
  // The contract table is kept only where the installation added it: the clerk is told so.
  if (!TableDesc::isDescriptor(desc)) {
    say("A szerződések táblája (SZERZOD)|ebben a telepítésben nincs.");
    return;
  }
  const std::string kTitle = "Szerződések leválogatása";
  if (!rt::functionExists("GENLEV") || !rt::functionExists("TEMPLSTGEN")) {
    articles::callOrSay("GENLEV", {}, kTitle);
    return;
  }
  Value save;
  if (!DBSET(desc, save, Value(1))) {
    DBREST(save);
    return;
  }
  table::WorkArea* wa = current();
  const Layout l = layoutOf(wa);
  const int contractArea = wa->number();
  // Criteria: partner (from-to, checked against the partners), the contract fields, the dates.
  std::vector<Value> fields, specs;
  for (int n = 1; n <= wa->fieldCount(); ++n) {
    fields.push_back(Value(n));
    if (n == l.partner) {
      specs.push_back(Value::array({Value(true), block([] {
                                      const Value d = rt::publics::get("partner");
                                      if (!TableDesc::isDescriptor(d)) return Value(true);
                                      return Value(util::logicalIfExists("KODELLEDIT", {d, Value(false), Value(true), Value(), Value(2), partnerPickColumns(), Value(2)}, true));
                                    }, "{||KODELLEDIT(partner,.F.,.T.,,2,aOszlop,2)}")}));
    } else {
      const char t = wa->structure()[static_cast<size_t>(n - 1)].type;
      specs.push_back(t == 'D' || t == 'N' ? Value::array({Value(true)}) : Value());
    }
  }
  const Value criteriaFields = Value::array(std::move(fields));
  const Value criteriaSpecs = Value::array(std::move(specs));
  Value order = Value::array();
  for (;;) {
    table::workAreas().select(contractArea);
    std::vector<Value> args{Value(0), desc, Value::array({Value(0), Value(15), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)}),
                            Value(kTitle), criteriaFields, criteriaSpecs, Value(13), Value(35), Value(), Value(), Value("")};
    const Value felt = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
    if (rt::isEmpty(felt)) {
      callIfExists("ABLAKZAR");
      break;
    }
    std::vector<Value> sortArgs{order, Value(felt.isArray() ? static_cast<int>(felt.asArray()->size()) : 0)};
    if (rt::functionExists("SORTBEKER")) {
      rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
      order = sortArgs[0];
    }
    callIfExists("ABLAKZAR");
    std::string stamp = rt::clock::timeString().substr(0, 8);
    std::erase(stamp, ':');
    std::vector<Value> tempArgs{order, felt, Value(stamp), criteriaFields};
    const Value area = rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(tempArgs)));
    table::WorkArea* work = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asInt())) : nullptr;
    if (!work || work->lastRec() == 0) {
      callIfExists("MMG", {Value(2)});
      callIfExists("WORKDEL", {tempArgs[2], area});
      continue;
    }
    const Value keys = callIfExists("SAVSETK");
    std::string help = callIfExists("WMG", {Value("KS")}).stringOr("") + ",F4:Módosítás,F9:Törlés";
    auto onRow = [](int mode) {
      return block([mode] {
        table::WorkArea* w = current();
        return Value(PSZERZKARB(w ? w->fieldGet(1) : Value(), mode));
      }, "{||PSzerzKarb(FieldGet(1)," + std::to_string(mode) + ")}");
    };
    callIfExists("SETKEY_R", {Value(kF4), onRow(2)});
    callIfExists("SETKEY_R", {Value(kF9), onRow(3)});
    documentKey(l.document, help);
    DescView view(desc);  // the list's title in this task only
    view.setTitle(kTitle + callIfExists("GLEVSORT", {desc, criteriaFields, order}).stringOr(""));
    const Value& titleSlot = view.head().at(2);
    std::vector<Value> cols;
    for (int n = 1; n <= current()->fieldCount() && n <= wa->fieldCount(); ++n) cols.push_back(Value(n));
    const Value maxRow = callIfExists("RMAXROW");
    const Value win = Value::array({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
    const Value cellEdit = rt::functionExists("VARKODELL") ? callIfExists("VARKODELL", {Value::array(cols)}) : Value();
    table::workAreas().select(contractArea);
    callIfExists("KODBROWSE", {view.value(), win, Value::array({titleSlot, Value(help)}), Value::array(cols), Value(), Value(), Value(), Value(), Value(),
                               Value(), Value(), onRow(4), area, cellEdit});
    callIfExists("RESTSETK", {keys});
    callIfExists("WORKDEL", {tempArgs[2], area});
  }
  table::workAreas().select(contractArea);
  DBREST(save);
}

VAB_REGISTER(partners_contracts) {
  rt::registerEntryPoint("SZERZLEV", [](Args) {
    SZERZLEV();
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("SZERZLST", [](Args a) {
    SZERZLST(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("PSZERZKARB", [](Args a) { return Value(PSZERZKARB(a[1], static_cast<int>(a[2].numberOr(4)))); }, 0, 2);
  rt::registerFunction("WSZERZODES", [](Args) {
    WSZERZODES();
    return Value();
  }, 0, 0);
  rt::registerFunction("WSZPARTDIR", [](Args) { return Value(WSZPARTDIR()); }, 0, 0);
}

}  // namespace vab::partners
