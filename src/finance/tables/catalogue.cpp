#include "finance/tables/catalogue.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/engine/engine.h"
#include "finance/tables/descriptors.h"
#include "finance/tables/structures.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::finance {

using rt::Value;
namespace pub = rt::publics;

namespace {

// The PUBLICs the pass declares: withdrawn again when the finance part stays off.
const char* const kDescriptors[] = {"kszamban", "bszamban", "szminta", "pnaplo",  "Penztar", "Szemely",
                                    "ptarfej",  "ptartet",  "kpjc",    "szamlal", "khkn"};

// A conversion or a table the pass could not have: named in the message.
struct Stop {
  std::string table;
};

bool on(const char* name) { return util::logicalIfExists(name, {}, false); }

void setPublic(const char* name, const Value& v) {
  if (!pub::exists(name)) pub::create(name, Value());
  pub::set(name, v);
}

table::WorkArea* open(const Value& desc) {
  if (!DBSELECT(desc, Value(false), Value(1))) throw Stop{TableDesc(desc).file()};
  return table::workAreas().currentArea();
}
void close(const Value& desc) {
  if (table::workAreas().areaOf(TableDesc(desc).alias()) > 0) DB_IO(desc, DBIO_CLOSE);
}

// No work area current: the structure functions then give the new table's list.
void noArea() {
  auto& areas = table::workAreas();
  areas.select(areas.freeArea());
}

// Converts the descriptor's table; a refusal (the table held elsewhere, a value that would be
// lost) stops the pass.
void convert(const Value& desc, const Structure& list, bool lKonv = false) {
  const std::string file = TableDesc(desc).file();
  close(desc);
  bool done = false;
  try {
    done = DBCONV(desc, toArray(list), lKonv);
  } catch (const rt::RuntimeError&) {
    done = false;
  }
  if (!done) throw Stop{file};
}

// A missing finance table is made from its field list in the data directory.
void createMissing(const std::string& file, const Structure& list) {
  if (VANDBFILE(file)) return;
  const std::filesystem::path path = std::filesystem::path(rt::taskDataDir()) / (file + ".DBF");
  try {
    table::createTable(path.string(), list);
  } catch (const rt::RuntimeError&) {
    throw Stop{file};
  }
}

bool hasField(const Structure& s, const char* name) {
  for (const auto& f : s)
    if (rt::upper(f.name) == name) return true;
  return false;
}

// The legal-title lines: up to four lines of the file, wrapped at 79 as memo lines are.
Value legalTitleLines(const std::string& path) {
  std::string text;
  Value lines = Value::array();
  if (!rt::readFile(rt::resolveTaskPath(path), text)) return lines;
  const size_t n = std::min<size_t>(rt::mlCount(text, 79), 4);
  for (size_t i = 1; i <= n; ++i) lines.asArray()->items.emplace_back(rt::memoLine(text, 79, i));
  return lines;
}

std::string picOf(const Value& v) {
  std::string pic = DATATOSTR(v);
  for (char& c : pic)
    if (c != '.' && c != ',') c = '9';
  return pic;
}

int titleCount(const char* desc) { return static_cast<int>(db::titlesOf(pub::get(desc)).size()); }

void pass() {
  auto& areas = table::workAreas();
  // 1-2.
  const std::string jcFile = FILEPATH("KPJOGCIM.TXT");
  bool lKetJegy = false, lKonv = false;
  for (const char* name : {"kszamban", "bszamban", "szminta"}) setPublic(name, Value());
  bool verzValt = pub::get("lVerzValt").logicalOr(false);
  // A data directory with the finance marker starts whole: the tables it lacks are made.
  areas.closeAll();
  noArea();
  createMissing("PENZTAR", PENZTSTRU());
  createMissing("PNAPLO", PNAPLOSTRU());
  // 3. Cash book closings.
  const Value pnaplo = describePnaplo();
  if (verzValt) {
    table::WorkArea* wa = open(pnaplo);
    if (wa->fieldCount() < 8) convert(pnaplo, PNAPLOSTRU());
    close(pnaplo);
  }
  addPnaploIndex();
  // 4-5. Cash desks.
  setPublic("lTobbPenzt", Value(false));
  const Value penztar = describePenztar();
  {
    table::WorkArea* wa = open(penztar);
    const uint32_t desks = wa->lastRec();
    setPublic("lTobbPenzt", Value(desks > 1 || VANFILE("TOBBPNZT.TXT")));
    lKetJegy = desks > 9;
    const bool widen = pub::get("DEVIZAS").logicalOr(false) && wa->fieldCount() < 6;
    close(penztar);
    if (widen) convert(penztar, PENZTSTRU(lKetJegy));
  }
  // 6. The closings' desk code takes two digits.
  if (VANDBFILE("PNAPLO")) {
    table::WorkArea* wa = open(pnaplo);
    Structure s = wa->structure();
    close(pnaplo);
    if (lKetJegy && s.size() > 6 && s[6].len < 2) {
      s[6].len = 2;
      convert(pnaplo, s);
    }
  }
  areas.closeAll();
  // 7. Persons, voucher headers.
  describeSzemely();
  const Value ptarfej = describePtarfej();
  const bool kompkont = on("KOMPKONT");
  if (kompkont) PFKIEG();
  {
    rt::Array& t = db::titlesOf(ptarfej);
    if (rt::Array* h = db::headingsOf(ptarfej)) {
      while (h->size() < t.size()) h->items.emplace_back("");
      for (size_t i = 1; i <= t.size(); ++i)
        if (rt::isEmpty(h->at(i))) h->at(i) = t.at(i);
    }
  }
  util::callIfExists("P_ST_FELTOLT", {Value(titleCount("ptarfej"))});
  // 8-10. The voucher number picture.
  noArea();
  // A new voucher header table takes the catalogue's ten-digit voucher number.
  if (pub::get("cPBiz_Pic").stringOr("").empty()) setPublic("cPBiz_Pic", Value(std::string(10, '9')));
  createMissing("PTARFEJ", [&] {
    bool k = lKetJegy;
    return PTARFSTRU(k);
  }());
  table::WorkArea* fej = open(ptarfej);
  fej->goTop();
  const Value first = fej->fieldGet(1);
  std::string pic = picOf(first);
  const char type = fej->fieldDef(1).type;
  std::string azTip(1, type == 'C' ? 'C' : 'N');
  if (lKetJegy) {
    if (pic.size() >= 5) pic = pic.substr(0, 4) + "X" + pic.substr(5);
    if (type != 'C') {
      lKonv = true;
      verzValt = true;
      setPublic("lVerzValt", Value(true));
      azTip = "C";
    }
  }
  setPublic("cPBiz_Pic", Value(pic));
  setPublic("cPBAzTip", Value(azTip));
  const size_t pbLen = pic.size();
  // 11-12. Voucher header upgrade.
  const bool posting = on("ONLFELAD");
  {
    const Structure s0 = fej->structure();
    Structure s;
    const bool firstCase = !hasField(s0, "PTPARKOD") || s0.size() < 18 || lKonv;
    if (firstCase) {
      s = PTARFSTRU(lKetJegy);
      for (const auto& f : s0) {
        bool named = false;
        for (const auto& g : s)
          if (rt::upper(g.name).starts_with(rt::upper(f.name))) named = true;
        if (!named) s.push_back(f);
      }
    } else {
      s = s0;
    }
    if (posting && !hasField(s, "PTFELJEL")) PTARFSTRU1(s);
    if (VANFILE("PTAZON.TXT") && !hasField(s, "PTAZON")) PTARFSTRU2(s);
    // Converted, the pass goes on with the converted table.
    if (s.size() != s0.size() || (firstCase && lKonv)) {
      convert(ptarfej, s, lKonv);
      fej = open(ptarfej);
    }
  }
  // 13. The descriptor from the open table, with the posting index where the table has its
  // fields.
  extendPtarfej(kompkont, posting);
  util::callIfExists("P_ST_FELTOLT", {Value(titleCount("ptarfej"))});
  close(ptarfej);
  // 14. Texts and the header column sets.
  voucherHeaderColumns();
  // 15. Voucher items.
  const Value ptartet = describePtartet();
  util::callIfExists("P_ST_FELTOLT", {Value(titleCount("ptarfej")), Value(titleCount("ptartet"))});
  // 16.
  setPublic("lFelad", Value(false));
  setPublic("lKett", Value(false));
  setPublic("cPenzfok", Value(""));
  setPublic("nPbnysz", Value(2));
  // 17-19. Legal titles.
  const Value kpjc = describeKpjc();
  if (verzValt && VANDBFILE("KPJC")) open(kpjc);
  addKpjcIndexes(static_cast<int>(util::callIfExists("JCINDEX").numberOr(0)));
  // 20-21. Voucher item upgrade.
  noArea();
  createMissing("PTARTET", PTARTSTRU(lKetJegy));
  if (verzValt || VANFILE("PFORDADO.TXT")) {
    table::WorkArea* tet = open(ptartet);
    const Structure s0 = tet->structure();
    Structure s = PTARTSTRU(lKetJegy);
    if (!s0.empty() && s.size() > 1) {
      s[1] = s0[1];
      if (!lKonv) s[0].type = s0[0].type;
    }
    const bool differ = static_cast<size_t>(s0.empty() ? 0 : s0[0].len) != pbLen || s0.size() < s.size() || lKonv;
    close(ptartet);
    if (differ) convert(ptartet, s, lKonv);
  }
  addPtartetKeyIndex();
  // 22-23. Payment links.
  auto links = [&](const Value& desc, const char* file, Structure (*stru)(bool)) {
    noArea();
    createMissing(file, stru(lKetJegy));
    if (!verzValt) return;
    table::WorkArea* wa = open(desc);
    const Value voucher = wa->fieldCount() >= 4 ? wa->fieldGet(4) : Value();
    const bool widen = DATATOSTR(voucher).size() != pbLen || lKonv;
    const Structure s = widen ? stru(lKetJegy) : Structure{};
    close(desc);
    if (!widen) return;
    convert(desc, s, lKonv);
    if (lKetJegy) PBKAPCSJAV(desc);
    close(desc);
  };
  links(describeKszamban(), "KSZAMBAN", &KSZBSTRU);
  links(describeBszamban(), "BSZAMBAN", &BSZBSTRU);
  // 24. Legal-title lines.
  setPublic("aKpJogCim", jcFile.empty() ? Value() : legalTitleLines(jcFile));
  // 25-27.
  PARAMGEN();
  SZMINTAGEN(db::dictLanguage());
  describeSzamlal();
  PARAMALL(false);
  describeKhkn();
  if (on("LMUNKASZAM")) {
    db::titlesOf(ptartet).at(7) = Value("Munkaszám");
    if (rt::Array* h = db::headingsOf(ptartet)) h->at(7) = Value("Munkaszám");
  }
  describeFoundTables();
}

}  // namespace

bool FILES_KP() {
  // Without the finance marker the data directory is left as it is: nothing made or converted.
  if (!VANFILE("PENZUGY.TXT")) {
    if (pub::exists("lPenzugy")) pub::set("lPenzugy", Value(false));
    return false;
  }
  const int here = table::workAreas().current();
  try {
    pass();
  } catch (const Stop& s) {
    table::workAreas().closeAll();
    for (const char* name : kDescriptors)
      if (pub::exists(name)) pub::release(name);
    if (pub::exists("lPenzugy")) pub::set("lPenzugy", Value(false));
    const std::string hu = "A(z) " + s.table + " tábla nem alakítható át, a pénzügyi rész ebben a futásban nem használható !";
    const std::string de = "Die Tabelle " + s.table + " kann nicht konvertiert werden, der Finanzteil bleibt aus !";
    const std::string en = "The table " + s.table + " cannot be converted, finance stays off in this run !";
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(lang3(hu.c_str(), de.c_str(), en.c_str()))});
    return false;
  }
  table::workAreas().select(here);
  return true;
}

VAB_REGISTER(finance_catalogue) {
  rt::registerFunction("FILES_KP", [](rt::Args) { return Value(FILES_KP()); }, 0, 0);
}

}  // namespace vab::finance
