// The partner browse of the processing menu (PARTLST, PARTMOD) and the partner-category check of
// entry fields (PKATELL). The browse binds the partner functions to function keys by what this
// installation has (marker files, tables, switches); functions of other installations are called
// by name only when their key is pressed, and everything the browse changes comes back when it
// closes.
#include "master/partners/partner_browse.h"

#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "platform/gui/fiber.h"
#include "platform/gui/focus.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/sheet_columns.h"
#include "util/workarea_save.h"

namespace vab::partners {

using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

constexpr int kF6 = -5, kF11 = -40, kF12 = -41;

Value code() { return fieldOfRow(1); }

// A routine of another installation, looked up when its key is pressed.
Value byName(const char* name, std::vector<Value> args, bool withCode, std::string src) {
  return block([name, args, withCode] {
    std::vector<Value> a = args;
    if (withCode) a.push_back(code());
    return callIfExists(name, std::move(a));
  }, std::move(src));
}

// The widened headings of fields 16 and 17 (contact person, remarks) while the browse is open.
class WideHeadings {
 public:
  explicit WideHeadings(const Value& desc) {
    if (!TableDesc::isDescriptor(desc)) return;
    table::WorkArea* wa = current();
    if (!wa || wa->fieldCount() < 17) return;
    heads_ = db::headingsOf(desc);
    if (!heads_ || heads_->size() < 17) {
      heads_ = nullptr;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      saved_[i] = heads_->at(16 + i);
      if (saved_[i].isString()) heads_->at(16 + i) = Value(saved_[i].stringOr("") + std::string(15, ' '));
    }
  }
  ~WideHeadings() {
    if (heads_)
      for (int i = 0; i < 2; ++i) heads_->at(16 + i) = saved_[i];
  }
  WideHeadings(const WideHeadings&) = delete;
  WideHeadings& operator=(const WideHeadings&) = delete;

 private:
  rt::Array* heads_ = nullptr;
  Value saved_[2];
};

}  // namespace

void PARTLST(const Value& mode, const Value& order, const Value& field, const Value& position, const Value& edit) {
  VAB_PROC("PARTLST");
  Value colours = Value::array({block([] { table::WorkArea* wa = current(); return colourPair(wa && wa->deleted()); },
                                      "{||if(Deleted(),{1,2},{3,4})}")});
  // Never a second browse over the one already open below.
  if (VOLTPROC(Value("PARTLST"), Value(2))) return;
  // Opened over an entry form or the criteria window: its active field gets the focus back.
  Value activeField;
  const auto thread = gui::currentThread();
  if ((thread && thread->number() > 1 && VOLTPROC(Value::array({Value("AGETINP")}), Value(2))) ||
      VOLTPROC(Value::array({Value("GENLEV")}), Value(2)))
    activeField = callIfExists("XGETACTIVE");

  const Value partner = var("partner");
  if (!TableDesc::isDescriptor(partner)) return;
  Value save;
  if (!DBSET(partner, save, order.isNumeric() && !rt::isEmpty(order) ? order : Value(2))) {
    if (save.isArray()) DBREST(save);
    return;
  }
  const int nKod = mode.isNumeric() && !rt::isEmpty(mode) ? static_cast<int>(mode.asInt()) : 4;
  current()->goTop();
  const Value enter = block([nKod] { return callIfExists("PARTKARB", {code(), Value(nKod)}); }, "{||PartKarb(FieldGet(1),nKod)}");
  WideHeadings wide(partner);

  rt::Settings& set = rt::currentTask().settings;
  const bool deletedWas = set.deleted;
  if (nKod == 3) set.deleted = false;

  const Value keys = callIfExists("SAVSETK");
  const Value oldF11 = keyOf(kF11), oldF12 = keyOf(kF12);
  bool boundF12 = false;
  std::string help;
  auto lang = [](const char* hu, const char* de, const char* en) { return txt(hu, de, en); };
  auto bind = [&](int key, const Value& blk, const std::string& fragment) {
    setKey(key, blk);
    help += fragment;
  };

  if (nKod == 2 || nKod == 4) {
    const int other = nKod == 4 ? 2 : 4;
    bind(F2, block([other] { return callIfExists("PARTKARB", {code(), Value(other)}); }, "{||PartKarb(FieldGet(1),nMas)}"),
         ",F2:" + (nKod == 4 ? R_NYELV("Módosít", "Ändern", "Change", "Ispravka") : R_NYELV("Megnéz", "Ansehen", "View", "Videti")));
  }
  // The turnover key keeps the customer-or-payer choice between presses.
  auto payer = std::make_shared<std::vector<Value>>(2);
  bind(F4, blockArgs([payer](rt::Args) {
    if (!rt::functionExists("PARTFORG")) return Value();
    (*payer)[0] = code();
    return rt::callFunction("PARTFORG", rt::Args{std::span<Value>(*payer)});
  }, "{||PARTFORG(FieldGet(1),@cVevoFiz)}"), ",F4:" + lang("Forgalom", "Umsatz", "Business turnaround"));
  if (util::markerFileFound("KORLEVEL.TXT"))
    bind(F7, block([] {
      const Value area = Value(table::workAreas().current());
      return callIfExists("KORLEVEL", {area, area, Value(true)});
    }, "{||KORLEVEL(Select(),Select(),.T.)}"), ",F7:" + lang("Körlevél", "Zirkular", "Circular"));
  if (util::logicalIfExists("LKIBAV", {}, false)) {
    bind(F5, byName("PBeilleszt", {}, false, "{||PBeilleszt()}"), ",F5:Régi partner beill.");
    bind(F9, byName("RPartLst", {Value(4)}, false, "{||RPartLst(4)}"), ",F9:R.partner lista");
  } else {
    bind(F5, byName("BORITPR", {}, true, "{||BORITPR(FieldGet(1))}"),
         ",F5:" + lang("Boríték nyomtatás", "Umschlag drucken", "Print envelope"));
  }
  if (util::logicalIfExists("VANWKORLEVEL", {}, false)) {
    auto word = std::make_shared<std::vector<Value>>(3);
    bind(F9, blockArgs([word](rt::Args) {
      if (!rt::functionExists("WKORLEVEL")) return Value();
      return rt::callFunction("WKORLEVEL", rt::Args{std::span<Value>(*word)});
    }, "{||WKORLEVEL(,@cSablon,@lIsmet)}"),
         ",F9:" + lang("Körlevél nyomtatás (Word mintából)", "Zirkular (Word Schema)", "Circular (word sample)"));
  }
  if (keyOf(F9).isNil()) {
    // The name filter: the two navigation slots live as long as the browse.
    auto slots = std::make_shared<std::vector<Value>>(2);
    setKey(F9, blockArgs([slots](rt::Args) {
      if (!rt::functionExists("BRPARTSZUR")) return Value();
      return rt::callFunction("BRPARTSZUR", rt::Args{std::span<Value>(*slots)});
    }, "{||BRPARTSZUR(@bSkip,@bTop)}"));
  }
  const bool events = VANDBFILE("esemeny");
  const bool contracts = VANDBFILE("SZERZOD");
  const bool vozove = util::logicalIfExists("LVOZOVE", {}, false);
  table::WorkArea* wa = current();
  const std::string persons = (rt::upper(wa->alias()).starts_with("R") ? "RSZEMELY" : "PSZEMELY") + std::string(".DBF");
  const bool personsFound = !FILEPATH(persons).empty();
  const Value personsKey = byName("SZEMLST", {}, true, "{||SZEMLST(FieldGet(1))}");
  const Value contractsKey = byName("SZERZLST", {}, true, "{||SZERZLST(FieldGet(1))}");
  if (events) {
    bind(F3, block([] { return callIfExists("Esem_Karb", {Value(), Value(1), code()}); }, "{||Esem_Karb(,1,FieldGet(1))}"),
         ",F3:Kapcsolatfelvétel rögz.");
    if (vozove)
      bind(kF6, block([] { return callIfExists("VEVENG", {Value(true), Value(1), Value(true)}); }, "{||VEVENG(.T.,1,.T.)}"),
           ",F6:Vevő részletes forgalma,F7:Korábbi kontaktusok");
    else
      bind(kF6, byName("Esem_Lst", {Value(4)}, true, "{||Esem_Lst(4,FieldGet(1))}"), ",F6:Korábbi kontaktusok");
    colours.asArray()->items.push_back(Value());
    colours.asArray()->items.push_back(block([] { return colourPair(util::logicalIfExists("EsemVanP", {code()}, false)); },
                                             "{||if(&('EsemVanP')(FieldGet(1)),{1,2},{3,4})}"));
    if (personsFound) bind(F7, personsKey, ",F7:Személyek listája");
    if (contracts) bind(F9, contractsKey, ",F9:Szerződések listája");
  } else {
    if (personsFound) bind(kF6, personsKey, ",F6:Személyek listája");
    if (contracts) bind(F7, contractsKey, ",F7:Szerződések listája");
  }
  if (VANDBFILE("rjegyz"))
    bind(kF11, byName("Rekl_Lst", {Value(4)}, true, "{||Rekl_Lst(4,FieldGet(1))}"), ",F11:Reklamáció");
  if (!var("partkedv").isNil()) {
    if (vozove) {
      bind(F9, block([] { return callIfExists("ARENGKARB", {code(), Value(4)}); }, "{||ARENGKARB(FieldGet(1),4)}"),
           ",F9:Partner árkedvezmény adat");
    } else {
      setKey(F3, block([] { return callIfExists("PARTKEDV", {Value(1), code()}); }, "{||PARTKEDV(1,FieldGet(1))}"));
      bind(kF6, block([] { return callIfExists("PARTKEDV", {Value(4)}); }, "{||PARTKEDV(4)}"),
           ",F3:Kedvezmény rögz.,F6:Kedvezmény megtekintése");
    }
  }
  if (wa->fieldPos("PSKYPE") > 0 && util::logicalIfExists("SKYPEVAN", {}, false)) {
    bind(kF12, block([] { return callIfExists("PSKYPE", {fieldOfRow(current()->fieldPos("PSKYPE"))}); },
                     "{||PSKYPE(PSKYPE)}"), ",F12:Partner felhívása skype-pal");
    boundF12 = true;
  }
  if (util::logicalIfExists("BUSUT", {}, false)) {
    bind(kF12, byName("RENDAJLIST", {}, true, "{||RENDAJLIST(FieldGet(1))}"), ",F12:Partner megrendelései");
    boundF12 = true;
  }

  if (util::markerFileFound("PARTNPRL.TXT")) {
    const Value chosen = callIfExists("LISTFLDSEL", {Value(FILEPATH("PARTNPRL.TXT")), var("PartLstSp")});
    if (chosen.isArray()) rt::publics::set("PartLstSp", chosen);
  }
  const Value base = var("PartLstSp");
  Value columns = Value::array(base.isArray() ? base.asArray()->items : std::vector<Value>{});
  Value edits = callIfExists("VARKODELL", {columns});
  if (!edits.isArray()) edits = Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)));
  rt::PrivateScope scope;
  if (!rt::isEmpty(field)) {
    MODFLDSET(field.numberOr(0), position, columns, edits, edit);
    scope.declare("GetElfFL", Value::array());
    scope.declare("nBrMove", Value(1));
  }
  const Value title = Value::array({Value(TableDesc(partner).title()), Value(WMG("K") + "," + LMG(nKod - 1) + help)});
  callIfExists("KODBROWSE", {partner, Value::array({Value(0), Value(0), Value(24), Value(79), Value(), Value(true), Value(3), Value(1)}),
                             title, columns, Value(), Value(), Value(), colours, Value(false), Value(), Value(), enter, Value(),
                             edits});

  callIfExists("RESTSETK", {keys});
  setKey(kF11, oldF11);
  if (boundF12) setKey(kF12, oldF12);
  set.deleted = deletedWas;
  DBREST(save);
  if (activeField.isObject()) {
    // A control of ours through the application focus; any other entry object its own way.
    if (rt::functionExists("SETAPPFOCUS") && gui::isControl(activeField))
      rt::callFunction("SETAPPFOCUS", {activeField});
    else
      form::callObj(activeField, "SetFocus");
  }
}

bool PKATELL() {
  VAB_PROC("PKATELL");
  return callIfExists("KODELLEDIT", {var("pkatkod"), Value(true), Value(true), Value()}).logicalOr(false);
}

VAB_REGISTER(partners_browse) {
  using rt::Args;
  rt::registerEntryPoint("PARTLST", [](Args a) { PARTLST(a[1], a[2], a[3], a[4], a[5]); return Value(); }, 0, 5);
  rt::registerEntryPoint("PARTMOD", [](Args a) { PARTLST(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("PKATELL", [](Args) { return Value(PKATELL()); }, 0, 0);
}

}  // namespace vab::partners
