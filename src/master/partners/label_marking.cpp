#include "master/partners/label_marking.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "master/partners/partner_form.h"
#include "master/partners/partner_select.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/yesno.h"
#include "ui/form/entry_state.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF4 = -3;
constexpr const char* kLists = "ZKGEF";

Value partnerDesc() {
  Value d;
  return rt::findVar("partner", d) && TableDesc::isDescriptor(d) ? d : Value();
}

int markField(table::WorkArea& wa) {
  const int pos = wa.fieldPos("PJEL");
  return pos > 0 ? pos : 18;
}

// One mark written under the record's lock; a record another workstation holds is passed over.
void markCurrent(const Value& partner, table::WorkArea& wa, const std::string& letter) {
  if (wa.eof() || !DB_IO(partner, DBIO_RLOCK)) return;
  wa.fieldPut(markField(wa), Value(letter));
  DB_IO(partner, DBIO_COMMIT);
  DB_IO(partner, DBIO_UNLOCK);
}

std::string markLetter(const Value& v) {
  const std::string s = rt::upper(v.isString() ? v.asString() : std::string());
  return s.empty() ? std::string(" ") : std::string(rt::utf8Left(s, 1));
}

// The values of an entry window live in a local array the entry blocks read and write.
using Slots = std::shared_ptr<std::vector<Value>>;

Value slotBlock(const Slots& s, size_t n) {
  return Value(rt::CodeBlock::fromFunction([s, n](Args b) {
    if (b.count() >= 1 && !b[1].isNil()) (*s)[n] = b[1];
    return (*s)[n];
  }));
}

Value checkBlock(std::function<bool()> ok, const char* text) {
  return Value(rt::CodeBlock::fromFunction([ok = std::move(ok)](Args) { return Value(ok()); }, text));
}

// An entry window: opened, its prompts and entries placed, read, emptied and closed. The result
// of the read (27 Esc, 3 accepted).
struct EntryWindow {
  Value spec;
  std::vector<std::pair<Value, Value>> prompts;  // {row, col} -> text
  std::vector<Value> says;
  std::vector<std::vector<Value>> gets;          // GETGEN arguments

  int read() const {
    callIfExists("ABLAKNYIT", {spec, Value::array({Value(P_WMG("1")), Value(WMG("KJ"))})});
    const int result = readOpen();
    callIfExists("ABLAKZAR");
    return result;
  }
  int readOpen() const {
    const Value getList = Value::array();
    for (const auto& s : says) callIfExists("SAYGEN", s.asArray()->items);
    for (const auto& g : gets) getList.asArray()->items.push_back(callIfExists("GETGEN", g));
    if (!rt::functionExists("READMODALR")) return 27;
    const int result = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    getList.asArray()->items.clear();
    return result;
  }
};

Value window(int top, int left, int bottom, int right) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

Value say(int row, int col, const char* text) {
  return Value::array({Value(), Value(), Value(), Value(row), Value(col), Value(text)});
}

std::vector<Value> get(int row, int col, const Value& valid, const Value& data, const char* name, const Value& picture) {
  return {Value(), Value(), Value(), Value(row), Value(col), Value(), valid, data, Value(name), picture};
}

Value codePicture() { return rt::publics::get("cPart_Pic"); }

}  // namespace

void ETIKINIT() {
  const Value partner = partnerDesc();
  if (rt::isEmpty(partner)) return;
  const std::string answer =
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Minden jelölés törlődik ! Folytatja ?"), Value(INGEN(1)), Value(INGEN(2))})
          .stringOr("");
  if (answer.empty() || std::string("IJY").find(rt::upper(answer)[0]) == std::string::npos) return;
  if (!DBSELECT(partner, Value(false), Value(1))) return;
  table::WorkArea* wa = table::workAreas().currentArea();
  // Deleted partners keep their marks, whatever the deleted-records setting shows.
  for (wa->goTop(); !wa->eof(); wa->skip(1))
    if (!wa->deleted()) markCurrent(partner, *wa, " ");
}

void ETIKJEL(const Value& letterArg, const Value& scopeArg) {
  const Value partner = partnerDesc();
  if (rt::isEmpty(partner)) return;
  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();
  const int partnerArea = areas.areaOf(TableDesc(partner).alias());
  table::WorkArea* partners = partnerArea ? areas.area(partnerArea) : nullptr;
  if (!partners) return;
  const Value browse = callIfExists("GETKBROWS");
  const std::string letter = markLetter(letterArg);
  if (scopeArg.numberOr(1) != 0) {
    areas.select(partnerArea);
    markCurrent(partner, *partners, letter);
    areas.select(caller);
    if (browse.isObject()) form::callObj(browse, "RefreshCurrent");
    return;
  }
  // The selection is the list's work table when one is open, else the whole partner table.
  table::WorkArea* list = partners;
  for (int n = 1; n <= 9; ++n) {
    table::WorkArea* a = areas.area(n);
    if (a && rt::upper(a->alias()).starts_with("WD")) {
      list = a;
      break;
    }
  }
  const bool viaList = list != partners;
  auto onPartner = [&] {
    if (viaList && !list->eof()) partners->goTo(static_cast<uint32_t>(list->fieldGet(1).numberOr(0)));
  };
  const uint32_t kept = list->recNo();
  areas.select(partnerArea);
  for (list->goTop(); !list->eof(); list->skip(1)) {
    onPartner();
    if (!partners->deleted()) markCurrent(partner, *partners, letter);
  }
  list->goTo(kept);
  onPartner();
  areas.select(caller);
  if (browse.isObject()) form::callObj(browse, "RefreshAll");
}

void ETIKVAL(const Value& compact) {
  const Slots s = std::make_shared<std::vector<Value>>(std::vector<Value>{Value(" ")});
  EntryWindow w;
  w.spec = window(2, 4, 8, 48);
  w.says.push_back(say(1, 2, "Adja meg a kiválasztás jelét"));
  w.gets.push_back(get(1, 31, Value(), slotBlock(s, 0), "cKod", Value("@!")));
  callIfExists("ABLAKNYIT", {w.spec, Value::array({Value(P_WMG("1")), Value(WMG("KJ"))})});
  for (;;) {
    const int result = w.readOpen();
    if (result == 27) break;
    const std::string letter = markLetter((*s)[0]);
    if (result != 3 || letter == " ") continue;
    (*s)[0] = Value(letter);
    callIfExists("SETKEY_R", {Value(kF4), Value(rt::CodeBlock::fromFunction([s](Args) {
      ETIKJEL((*s)[0], Value(0));
      return Value();
    }, "{||EtikJel(cKod,0)}"))});
    rt::callFunction("PARTLEV", {Value(letter), compact});
    callIfExists("SETKEY_R", {Value(kF4), Value()});
  }
  callIfExists("ABLAKZAR");
}

void ETIKPRINT() {
  const Value partner = partnerDesc();
  if (rt::isEmpty(partner)) return;
  std::string name = rt::strtran(callIfExists("TIME").stringOr("000000"), ":", "");
  if (!DBSELECT(partner, Value(false), Value(1))) return;
  const int partnerArea = table::workAreas().current();
  const Slots s = std::make_shared<std::vector<Value>>(std::vector<Value>{Value(" ")});
  EntryWindow w;
  w.spec = window(2, 4, 8, 46);
  w.says.push_back(say(1, 4, "Nyomtatandó kiválasztás jele"));
  w.gets.push_back(get(1, 26, Value(), slotBlock(s, 0), "cKod", Value("@!")));
  for (;;) {
    const int result = w.read();
    if (result == 27) break;
    const std::string letter = markLetter((*s)[0]);
    if (result != 3 || letter == " ") continue;
    (*s)[0] = Value(letter);
    std::vector<Value> genArgs{Value::array({Value(""), Value(""), Value("")}),
                               Value::array({Value::array({Value(letter), Value(letter)})}), Value(name),
                               Value::array({Value(18)})};
    const Value area = rt::functionExists("TEMPLSTGEN") ? rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(genArgs))) : Value();
    name = genArgs[2].stringOr(name);
    const int areaNo = static_cast<int>(area.numberOr(0));
    table::WorkArea* work = areaNo > 0 ? table::workAreas().area(areaNo) : nullptr;
    if (work && work->lastRec() > 0) callOrSay("ETIKETT", {Value(partnerArea), area}, "A jel szerinti címkenyomtatás");
    else callIfExists("MMG", {Value(2)});
    // The work table goes after each pass, printed or not, so none is left behind.
    if (areaNo > 0) callIfExists("WORKDEL", {Value(name), area});
    table::workAreas().select(partnerArea);
  }
}

void ETIKPRINTV() {
  const Value partner = partnerDesc();
  if (rt::isEmpty(partner)) return;
  const Slots s = std::make_shared<std::vector<Value>>(std::vector<Value>{Value(" "), Value(0), Value(0)});
  if (!DBSELECT(partner, Value(false), Value(1))) return;
  const int partnerArea = table::workAreas().current();
  auto num = [s](size_t n) { return (*s)[n].numberOr(0); };
  EntryWindow w;
  w.spec = window(2, 4, 9, 46);
  w.says.push_back(say(1, 4, "Nyomtatandó (Z/K/G/E/F)"));
  w.gets.push_back(get(1, 26, checkBlock([s] {
    const std::string c = (*s)[0].stringOr("");
    return rt::utf8Length(c) == 1 && c != " " && std::string(kLists).find(rt::upper(c)) != std::string::npos;
  }, "{|| cKod $ 'ZKGEF'}"), slotBlock(s, 0), "cKod", Value("@!")));
  w.says.push_back(say(2, 4, "Kód határok"));
  w.gets.push_back(get(2, 20, checkBlock([num] { return num(1) >= 0; }, "{|| nTol>=0}"), slotBlock(s, 1), "nTol", codePicture()));
  // Both ends 0 stands for every partner, so it passes as well.
  w.gets.push_back(get(2, 26, checkBlock([num] { return num(2) >= 0 && (num(2) > num(1) || (num(1) == 0 && num(2) == 0)); },
                                         "{|| nIg>=0.and.(nIg>nTol.or.(nTol==0.and.nIg==0))}"),
                       slotBlock(s, 2), "nIg", codePicture()));
  for (;;) {
    const int result = w.read();
    if (result == 27) break;
    const std::string letter = markLetter((*s)[0]);
    const size_t list = std::string(kLists).find(letter);
    if (result != 3 || letter == " " || list == std::string::npos) continue;
    (*s)[0] = Value(letter);
    rt::callFunction("ETIKETTV", {Value(partnerArea), Value(static_cast<int>(list) + 1), (*s)[1], (*s)[2]});
    table::workAreas().select(partnerArea);
  }
}

VAB_REGISTER(partners_label_marking) {
  rt::registerEntryPoint("ETIKINIT", [](Args) { ETIKINIT(); return Value(); }, 0, 0);
  rt::registerEntryPoint("ETIKVAL", [](Args a) { ETIKVAL(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("ETIKJEL", [](Args a) { ETIKJEL(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerEntryPoint("ETIKPRINT", [](Args) { ETIKPRINT(); return Value(); }, 0, 0);
  rt::registerEntryPoint("ETIKPRINTV", [](Args) { ETIKPRINTV(); return Value(); }, 0, 0);
}

}  // namespace vab::partners
