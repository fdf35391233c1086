#include "master/partners/partner_deletion.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/deleted_records.h"
#include "util/workarea_save.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

table::WorkArea* current() { return table::workAreas().currentArea(); }

bool hungarian() { return rt::publics::get("lHun").logicalOr(true); }

struct Source {
  const char* desc;  // descriptor variable
  const char* alias;
  std::vector<const char*> fields;  // partner fields searched, in turn
  int fallbackOrders[2];
  const char* hu;
  const char* de;
};

const Source kSources[] = {
    {"srendfej", "SRENDFEJ", {"SSZALLKOD"}, {2, 0}, "szállítói rendelésben, ", "Bestellung, "},
    {"Bszfej", "BSZFEJ", {"BSZALLKOD"}, {4, 0}, "beszállításban, ", "Zulieferung, "},
    {"rendfej", "RENDFEJ", {"RVEVOKOD"}, {2, 0}, "vevői rendelésben, ", "Kundenbestellung, "},
    {"szlafej", "SZLAFEJ", {"VEVOKOD", "FIZETOKOD"}, {3, 6}, "számlában, ", "Rechnung, "},
};

// The index order whose key is the field, else the usual one.
int orderOf(const Value& desc, const char* field, int fallback) {
  TableDesc t(desc);
  for (int i = 1; i <= t.indexCount(); ++i)
    if (rt::upper(std::string(rt::alltrim(t.index(i).key))) == field) return i;
  return fallback;
}

// Where documents refer to the partner: the fragments found, in table order. `unchecked` gets
// the tables that could not be opened (a reference there cannot be ruled out).
std::string referencesOf(const Value& code, std::vector<std::string>& unchecked) {
  std::string found;
  const bool hu = hungarian();
  for (const Source& s : kSources) {
    const Value desc = rt::publics::get(s.desc);
    if (!TableDesc::isDescriptor(desc)) {
      unchecked.push_back(s.alias);
      continue;
    }
    // A table the caller has open stays open; one opened here is closed again.
    const bool wasOpen = table::workAreas().areaOf(TableDesc(desc).alias()) > 0;
    Value save;
    bool hit = false;
    if (!DBSET(desc, save, Value(1))) {
      DBREST(save);
      unchecked.push_back(s.alias);
      continue;
    }
    table::WorkArea* wa = current();
    for (size_t k = 0; k < s.fields.size() && !hit; ++k) {
      if (wa->fieldPos(s.fields[k]) <= 0) continue;
      const int previous = wa->order();
      wa->setOrder(orderOf(desc, s.fields[k], s.fallbackOrders[k]));
      hit = wa->seek(code, false);
      wa->setOrder(previous);
    }
    DBREST(save);
    if (!wasOpen) DB_IO(desc, DBIO_CLOSE);
    if (hit) found += hu ? s.hu : s.de;
  }
  return found;
}

std::string referenceMessage(std::string found) {
  const bool hu = hungarian();
  std::string text = std::string(hu ? "A partnerre|" : "Es gibt|") + found.substr(0, found.size() - 2);
  if (rt::utf8Length(text) <= 55) text.replace(text.find('|'), 1, " ");
  return text + (hu ? "|hivatkozás van, nem törölhető !" : " datei|Nicht löschbar !");
}

void uncheckedMessage(const std::vector<std::string>& tables) {
  std::string list;
  for (const std::string& t : tables) list += (list.empty() ? "" : ", ") + t;
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A partner hivatkozásai nem ellenőrizhetők (" + list + ")|nem törölhető !")});
}

}  // namespace

bool PTOROLHETO(const Value& code) {
  std::vector<std::string> unchecked;
  const std::string found = referencesOf(code, unchecked);
  if (!found.empty()) {
    callIfExists("RMESSAGEBOX", {Value::array({Value(21), Value(10), Value(23), Value(67), rt::publics::get("MSGSZIN"), Value(true), Value(5), Value(3)}),
                                 Value(), Value(referenceMessage(found))});
    return false;
  }
  if (!unchecked.empty()) {
    uncheckedMessage(unchecked);
    return false;
  }
  return true;
}

void PARTTOROL() {
  table::WorkArea* wa = current();
  if (!wa) return;
  const Value desc = rt::publics::get("partner");
  const uint32_t rec = wa->recNo();
  // Only a partner no document refers to is marked; a marked one can always be recalled.
  const bool marking = !wa->deleted();
  const int area = wa->number();
  const bool allowed = !marking || PTOROLHETO(wa->fieldGet(1));
  table::workAreas().select(area);
  wa = current();
  wa->goTo(rec);
  if (allowed && DB_IO(desc, DBIO_RLOCK)) {
    if (wa->deleted())
      wa->recall();
    else
      wa->deleteRecord();
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
  }
  callIfExists("REFRESHBROWSE", {desc, Value::number(rec), Value(false)});
}

void PARTCLEAR() {
  const Value answer = callIfExists("RMESSAGEBOX", {Value(), Value("Adat törlés !"), Value("A fizikai törlés indítható ?"), callIfExists("INGEN", {Value(1)}),
                                                    callIfExists("INGEN", {Value(2)})});
  const std::string a = answer.stringOr("");
  if (a.empty() || std::string("IJY").find(a[0]) == std::string::npos) return;
  const Value desc = rt::publics::get("partner");
  // A document may have come to refer to a marked partner since it was marked: such partners are
  // recalled rather than removed.
  std::vector<std::string> kept;
  bool failed = false;
  {
    Value save;
    if (!DBSET(desc, save, Value(1))) {
      DBREST(save);
      return;
    }
    table::WorkArea* wa = current();
    const int area = wa->number();
    bool& hide = rt::currentTask().settings.deleted;
    const bool hid = hide;
    hide = false;
    std::vector<uint32_t> marked;
    for (wa->goTop(); !wa->eof(); wa->skip())
      if (wa->deleted()) marked.push_back(wa->recNo());
    for (uint32_t rec : marked) {
      table::workAreas().select(area);
      wa->goTo(rec);
      const Value code = wa->fieldGet(1);
      std::vector<std::string> unchecked;
      const std::string found = referencesOf(code, unchecked);
      table::workAreas().select(area);
      wa->goTo(rec);
      if (!unchecked.empty()) failed = true;
      if (found.empty() && unchecked.empty()) continue;
      if (DB_IO(desc, DBIO_RLOCK)) {
        wa->recall();
        DB_IO(desc, DBIO_COMMIT);
        DB_IO(desc, DBIO_UNLOCK);
        kept.push_back(std::string(rt::alltrim(rt::str(code.numberOr(0), 10, 0))) + " " + std::string(rt::rtrim(wa->fieldGet(2).stringOr(""))));
      } else {
        failed = true;
      }
    }
    hide = hid;
    DBREST(save);
  }
  if (failed && kept.empty()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A hivatkozások nem ellenőrizhetők, a fizikai törlés nem indult el !")});
    return;
  }
  if (!kept.empty()) {
    std::string text = "Hivatkozás miatt nem törölt partnerek:";
    for (const std::string& k : kept) text += "|" + k;
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)});
  }
  if (failed) return;
  FIZTORLO(desc);
  if (DBSELECT(desc, Value(true))) DB_IO(desc, DBIO_CLOSE);
}

VAB_REGISTER(partners_deletion) {
  rt::registerFunction("PTOROLHETO", [](Args a) { return Value(PTOROLHETO(a[1])); }, 1, 1);
  rt::registerEntryPoint("PARTTOROL", [](Args) {
    PARTTOROL();
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("PARTCLEAR", [](Args) {
    PARTCLEAR();
    return Value();
  }, 0, 0);
}

}  // namespace vab::partners
