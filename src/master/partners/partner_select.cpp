// The partner selection list (PARTLEV): each pass asks the criteria and the sort order, builds
// the list of matching partners in a work table named after the time of day, browses it and
// deletes it. The list's title and widened headings live in the task's own view of the partner
// descriptor; the keys and the deleted-records setting it changed are put back before the next pass.
#include "master/partners/partner_select.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "platform/rt/call.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/sheet_columns.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

constexpr int kF6 = -5, kF12 = -41;

using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
Value code() { return fieldOfRow(1); }
Value item(const Value& a, int64_t n) { return a.isArray() && a.asArray()->size() >= static_cast<size_t>(n) ? a.asArray()->at(n) : Value(); }
void setPrivate(const char* name, const Value& v) {
  if (Value* p = rt::varRef(name)) *p = v;
}

// The short headings of fields 16 and 17 widened by 15 blanks while a list is shown (in the
// list's own view of the descriptor).
void widenHeadings(const DescView& view) {
  const table::WorkArea* wa = current();
  rt::Array* heads = view.headings();
  const int fields = wa ? wa->fieldCount() : 0;
  for (int64_t n = 16; n <= 17; ++n) {
    if (!heads || fields < n || heads->size() < static_cast<size_t>(n) || !heads->at(n).isString()) continue;
    heads->at(n) = Value(heads->at(n).asString() + std::string(15, ' '));
  }
}

void pickColumnsFile() {
  if (!util::markerFileFound("PARTNPRL.TXT")) return;
  const Value chosen = callIfExists("LISTFLDSEL", {Value(FILEPATH("PARTNPRL.TXT")), var("PartLstSp")});
  if (chosen.isArray()) rt::publics::set("PartLstSp", chosen);
}

Value copyOfPartLstSp() {
  const Value base = var("PartLstSp");
  return Value::array(base.isArray() ? base.asArray()->items : std::vector<Value>{});
}

Value labelColumns(bool compact) {
  if (!compact) return arr({Value(1), Value(2), Value(3), Value(18), Value(19), Value(4), Value(5), Value(6), Value(7), Value(8), Value(9)});
  const Value shortName = block([] { return Value(std::string(rt::utf8Left(fieldOfRow(2).stringOr(""), 30))); }, "{||Left(FieldGet(2),30)}");
  const Value shortAddr = block([] { return Value(std::string(rt::utf8Left(fieldOfRow(6).stringOr(""), 23))); }, "{||Left(FieldGet(6),23)}");
  return arr({Value(1), Value(3), arr({Value("Rövidített név"), shortName}), Value(5), arr({Value("Rövidített cím"), shortAddr}),
              Value(4), Value(18), Value(19), Value(7), Value(8), Value(9)});
}

// The keys of the selection list, bound in their order; the values the keys pass by reference
// live as long as the PARTLEV call.
struct SelectionKeys {
  std::shared_ptr<std::vector<Value>> turnover = std::make_shared<std::vector<Value>>(2);
  std::shared_ptr<std::vector<Value>> word = std::make_shared<std::vector<Value>>(4);

  std::string bind(int workArea, const Value& partner, bool& boundF12) const {
    std::string help;
    auto put = [&](int key, const Value& blk, const std::string& fragment) {
      setKey(key, blk);
      help += fragment;
    };
    put(F2, block([] { return callIfExists("PARTKARB", {code(), Value(2)}); }, "{||PartKarb(FieldGet(1),2)}"),
        ",F2:" + R_NYELV("Módosít", "Ändern", "Change", "Ispravka"));
    auto t = turnover;
    put(F4, blockArgs([t](Args) {
      if (!rt::functionExists("PARTFORG")) return Value();
      (*t)[0] = code();
      return rt::callFunction("PARTFORG", Args{std::span<Value>(*t)});
    }, "{||PARTFORG(FieldGet(1),@cVevoFiz)}"), ",F4:" + txt("Forgalom", "Umsatz", "Business turnaround"));
    put(F5, block([] { return callIfExists("BORITPR", {code()}); }, "{||BORITPR(FieldGet(1))}"),
        ",F5:" + txt("Boríték nyomtatás", "Umschlag drucken", "Print envelope"));
    if (util::markerFileFound("KORLEVEL.TXT"))
      put(F7, block([] {
        const Value area = Value(table::workAreas().current());
        return callIfExists("KORLEVEL", {area, area, Value(true)});
      }, "{||KORLEVEL(Select(),Select(),.T.)}"), ",F7:" + txt("Körlevél", "Zirkular", "Circular"));
    const std::string alias = rt::upper(TableDesc(partner).alias());
    const bool personsFound = !FILEPATH((alias.starts_with("R") ? "RSZEMELY" : "PSZEMELY") + std::string(".DBF")).empty();
    const Value persons = block([] { return callIfExists("SZEMLST", {code()}); }, "{||SZEMLST(FieldGet(1))}");
    if (VANDBFILE("esemeny")) {
      put(F3, block([] { return callIfExists("Esem_Karb", {Value(), Value(1), code()}); }, "{||Esem_Karb(,1,FieldGet(1))}"), "");
      put(kF6, block([] { return callIfExists("Esem_Lst", {Value(4), code()}); }, "{||Esem_Lst(4,FieldGet(1))}"),
          ",F3:Kapcsolatfelvétel rögz.,F6:Korábbi kontaktusok");
      if (personsFound) put(F7, persons, ",F7:Személyek listája");
      if (VANDBFILE("SZERZOD"))
        put(F9, block([] { return callIfExists("SZERZLST", {code()}); }, "{||SZERZLST(FieldGet(1))}"), ",F9:Szerződések listája");
    } else if (personsFound) {
      put(F7, persons, ",F7:Személyek listája");
    }
    if (util::logicalIfExists("VANWKORLEVEL", {}, false)) {
      auto w = word;
      put(F9, blockArgs([w, workArea](Args) {
        if (!rt::functionExists("WKORLEVEL")) return Value();
        (*w)[0] = Value(workArea);
        return rt::callFunction("WKORLEVEL", Args{std::span<Value>(*w)});
      }, "{||WKORLEVEL(nWork,@cSablon,@lIsmet,@lMind)}"),
          ",F9:" + txt("Körlevél nyomtatás (Word mintából)", "Zirkular (Word Schema)", "Circular (word sample)"));
    }
    const table::WorkArea* wa = current();
    if (wa && wa->fieldPos("PSKYPE") > 0 && util::logicalIfExists("SKYPEVAN", {}, false)) {
      put(kF12, block([] { return callIfExists("PSKYPE", {fieldOfRow(current()->fieldPos("PSKYPE"))}); }, "{||PSKYPE(PSKYPE)}"),
          ",F12:Partner felhívása skype-pal");
      boundF12 = true;
    }
    if (util::logicalIfExists("BUSUT", {}, false)) {
      put(kF12, block([] { return callIfExists("RENDAJLIST", {code()}); }, "{||RENDAJLIST(FieldGet(1))}"), ",F12:Partner megrendelései");
      boundF12 = true;
    }
    return help;
  }
};

Value eventColour() {
  return block([] { return colourPair(util::logicalIfExists("EsemVanP", {code()}, false)); },
               "{||if(&('EsemVanP')(FieldGet(1)),{1,2},{3,4})}");
}

}  // namespace

void PARTLEV(const Value& cJel, const Value& compact, const Value& field, const Value& position, const Value& edit) {
  VAB_PROC("PARTLEV");
  const Value partner = var("partner");
  if (!TableDesc::isDescriptor(partner)) return;
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  if (!DBSELECT(partner, Value(false), Value(1))) return;
  const bool selection = rt::isEmpty(cJel);
  const bool labels = !selection && cJel.isString() && rt::utf8Length(cJel.stringOr("")) == 1;
  const SelectionKeys keysOfList;

  for (;;) {
    std::string name = rt::strtran(call("TIME").stringOr("000000"), ":", "");
    const Value asked = call("PART_LEV2", {Value(0)});
    setPrivate("aSor", asked);
    Value criteria = item(asked, 1);
    if (!criteria.isArray() || criteria.asArray()->size() == 0) {
      call("ABLAKZAR");
      return;
    }
    Value fields = item(asked, 2);
    std::string criteriaText = item(asked, 3).stringOr("") + item(asked, 4).stringOr("");
    Value promptFlag;
    if (util::logicalIfExists("CSAKBIDOMOZI", {}, false)) {
      std::vector<Value> lek{Value(8), Value()};
      const bool wanted = rt::callFunction("LEKMMG", Args(std::span<Value>(lek))).logicalOr(false);
      promptFlag = lek[1];
      if (wanted) {
        const Value extra = call("PART_LEV22", {Value(static_cast<int>(criteria.asArray()->size()))});
        const Value more = item(extra, 1);
        if (more.isArray() && more.asArray()->size() > 0) {
          criteria = call("TOMBSUM", {criteria, more});
          fields = call("TOMBSUM", {fields, item(extra, 2)});
          criteriaText += item(extra, 4).stringOr("");
        } else {
          // Closed here, so the close after the sort order leaves it alone.
          promptFlag = call("LEKABLZAR", {promptFlag});
        }
      }
    }
    setPrivate("aFelt", criteria);
    std::vector<Value> sortArgs{Value(), Value(static_cast<int>(criteria.asArray()->size()))};
    rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
    const Value order = sortArgs[0];
    setPrivate("aSor", order);
    call("LEKABLZAR", {promptFlag});
    call("ABLAKZAR");

    std::vector<Value> genArgs{order, criteria, Value(name), fields};
    const Value area = rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(genArgs)));
    name = genArgs[2].stringOr(name);
    const int areaNo = static_cast<int>(area.numberOr(0));
    table::WorkArea* work = areaNo > 0 ? table::workAreas().area(areaNo) : nullptr;
    if (!work || work->lastRec() == 0) {
      call("MMG", {Value(2)});
      call("WORKDEL", {Value(name), area});
      continue;
    }
    DBSELECT(partner, Value(false), Value(1));
    {
      const std::string title = criteriaText + call("GLEVSORT", {partner, fields, order}).stringOr("");
      DescView view(partner);
      if (selection) view.setTitle(title);
      widenHeadings(view);
      Value columns;
      Value colours;
      Value enter;
      std::string help;
      Value titlePair;
      bool boundF12 = false;
      const Value oldF12 = keyOf(kF12);
      Value savedKeys;
      rt::Settings& set = rt::currentTask().settings;
      const bool deletedWas = set.deleted;
      if (selection) {
        enter = block([] { return callIfExists("PARTKARB", {code(), Value(4)}); }, "{||PartKarb(FieldGet(1),4)}");
        savedKeys = call("SAVSETK");
        help = keysOfList.bind(areaNo, partner, boundF12);
        pickColumnsFile();
        columns = copyOfPartLstSp();
        colours = arr({block([] { return colourPair(true); }, "{||{3,4},{1,2}}")});
        if (VANDBFILE("esemeny")) {
          colours.asArray()->items.push_back(Value());
          colours.asArray()->items.push_back(eventColour());
        }
        titlePair = arr({Value(title), Value(WMG("KS") + help)});
      } else {
        const Value marked = Value::array({Value(5), Value(6)});
        if (labels) {
          const Value mark = cJel;
          enter = block([mark] { return callIfExists("ETIKJEL", {mark, Value(1)}); }, "{||ETIKJEL(cJel,1)}");
          help = ",Kijelöl:F4=Mind,Enter=Aktuális";
          colours = arr({block([marked] {
            const bool on = !rt::isEmpty(fieldOfRow(18));
            return on ? marked : colourPair(true);
          }, "{||if(!Empty(FieldGet(18)),{5,6},{1,2})}")});
          columns = labelColumns(compact.isLogical());
        } else {
          set.deleted = false;
          enter = block([] { return callIfExists("PARTTOROL"); }, "{||PARTTOROL()}");
          help = ",Enter=Töröl/Nem töröl";
          colours = arr({block([marked] {
            const table::WorkArea* wa = current();
            return wa && wa->deleted() ? marked : colourPair(true);
          }, "{||if(Deleted(),{5,6},{1,2})}")});
          columns = copyOfPartLstSp();
        }
        if (util::logicalIfExists("LVOZOVE", {}, false)) {
          colours.asArray()->items.push_back(Value());
          colours.asArray()->items.push_back(eventColour());
        }
        if (VANDBFILE("esemeny")) {
          setKey(F3, block([] { return callIfExists("Esem_Karb", {Value(), Value(1), code()}); }, "{||Esem_Karb(,1,FieldGet(1))}"));
          setKey(kF6, block([] { return callIfExists("Esem_Lst", {Value(4), code()}); }, "{||Esem_Lst(4,FieldGet(1))}"));
          help += ",F3:Kapcsolatfelvétel rögz.,F6:Korábbi kontaktusok";
        }
        pickColumnsFile();
        titlePair = arr({Value("Partner kijelölés"), Value(WMG("K") + help)});
      }
      if (!columns.isArray()) columns = Value::array();
      Value edits = callIfExists("VARKODELL", {columns});
      if (!edits.isArray()) edits = Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)));
      rt::PrivateScope columnScope;
      if (!rt::isEmpty(field)) {
        MODFLDSET(field.numberOr(0), position, columns, edits, edit);
        columnScope.declare("GetElfFL", Value::array());
        columnScope.declare("nBrMove", Value(1));
      }
      callIfExists("KODBROWSE", {view.value(), arr({Value(0), Value(0), Value(24), Value(79), Value(), Value(true), Value(3), Value(1)}),
                                 titlePair, columns, Value(), Value(1), Value(), colours, Value(false), Value(), Value(), enter,
                                 area, edits});
      if (selection) {
        callIfExists("RESTSETK", {savedKeys});
        if (boundF12) setKey(kF12, oldF12);
      }
      set.deleted = deletedWas;
    }
    call("WORKDEL", {Value(name), area});
  }
}

VAB_REGISTER(partners_select) {
  rt::registerEntryPoint("PARTLEV", [](Args a) { PARTLEV(a[1], a[2], a[3], a[4], a[5]); return Value(); }, 0, 5);
}

}  // namespace vab::partners
