#include "reports/doclists/header_lists.h"

#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/header_criteria.h"
#include "reports/doclists/list_frame.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

struct Member {
  const char* name;
  const char* criteria;
  const char* desc;
  const char* listSet;
  const char* sumSet;  // nullptr: no totals
  int join;            // the header field holding the partner's code
  const char* form;
  int formField;
  bool invoices;
};

const Member& member(HeaderKind kind) {
  static const Member members[] = {
      {"SZLAF_LEV", "SZLAF_LEV2", "szlafej", "SzlafLstSp", "SzlafSumSp", 6, "SZAMLAKARB", 1, true},
      {"RENDF_LEV", "RENDF_LEV2", "rendfej", "RendfejLstSp", nullptr, 6, "RENDFKARB", 2, false},
      {"BSZF_L", "BSZF_LEV2", "Bszfej", "BSzFejLstSp", nullptr, 5, "BSZKARB", 2, false},
      {"SRENDF_L", "SRENDF_LEV2", "Srendfej", "SrendfejLstSp", nullptr, 6, "SRENDFKARB", 2, false},
  };
  return members[static_cast<int>(kind)];
}

using util::item;
using util::sizeOf;
void setPrivate(const char* name, const Value& v) {
  if (Value* p = rt::varRef(name)) *p = v;
}
Value copyOf(const Value& a) { return Value::array(a.isArray() ? a.asArray()->items : std::vector<Value>{}); }
Value joined(const Value& a, const Value& b) {
  std::vector<Value> v = a.isArray() ? a.asArray()->items : std::vector<Value>{};
  if (b.isArray()) v.insert(v.end(), b.asArray()->items.begin(), b.asArray()->items.end());
  return Value::array(std::move(v));
}

}  // namespace

void headerList(HeaderKind kind) {
  const Member& m = member(kind);
  VAB_PROC(m.name);
  const Value desc = util::varValue(m.desc);
  if (!TableDesc::isDescriptor(desc)) {
    lookup::common::say(txt("A lista táblája nincs meg: ", "Die Tabelle der Liste fehlt: ", "The list's table is missing: ") + m.desc);
    return;
  }
  const CurrentAreaBack callerArea;
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  table::WorkArea* header = table::workAreas().currentArea();
  if (!header) return;
  const AreaPlaceBack headerPlace(*header);
  const int headerNo = header->number();
  if (m.invoices) header->goTop();
  const DeletedHidden hidden;

  for (;;) {
    const Value asked = rt::callFunction(m.criteria, {Value(0)});
    setPrivate("aSor", asked);
    Value rows = item(asked, 1);
    if (sizeOf(rows) == 0) {
      callIfExists("ABLAKZAR");
      break;
    }
    setPrivate("aFelt", rows);
    Value fields = copyOf(item(asked, 2));
    std::string title = item(asked, 3).stringOr("") + item(asked, 4).stringOr("");
    Value columns = copyOfSet(m.listSet);
    const std::string root = nameRootNow();

    std::vector<Value> prompt{Value(3), Value()};
    const bool partnerWanted = rt::functionExists("LEKMMG") && rt::callFunction("LEKMMG", Args(std::span<Value>(prompt))).logicalOr(false);
    Value promptFlag = prompt[1];
    if (partnerWanted) {
      const Value extra = util::callOrSay("PART_LEV2", {Value(static_cast<int>(sizeOf(rows)))}, "A partner szempontok megadása");
      const Value more = item(extra, 1);
      if (sizeOf(more) > 0) {
        title += item(extra, 4).stringOr("");
        rows = joined(rows, more);
        setPrivate("aFelt", rows);
        const Value partnerColumns = callIfExists("FLDSPECADD", {Value("PartLstSp"), Value("partner"), Value(m.join)});
        const Value merged = callIfExists("TOMBSUMS", {columns, partnerColumns});
        if (merged.isArray()) columns = merged;
        setPrivate("aSor", item(extra, 2));
        fields = joined(fields, callIfExists("FLDSPECADD", {Value("aSor"), Value("partner"), Value(m.join)}));
      } else {
        // Closed at once: the pass goes on with the header criteria alone.
        promptFlag = callIfExists("LEKABLZAR", {promptFlag});
      }
    }
    const Value order = askSortOrder(static_cast<int>(sizeOf(rows)));
    setPrivate("aSor", order);
    if (!promptFlag.isNil()) callIfExists("LEKABLZAR", {promptFlag});
    callIfExists("ABLAKZAR");

    table::workAreas().select(headerNo);
    // The list's own title, seen by this window only and gone however the pass ends.
    const DescView view(desc);
    const std::string heading = title + callIfExists("GLEVSORT", {view.value(), fields, order}).stringOr("");
    if (m.invoices) {
      // Only headers of a real site are listed; the sort text names the offered fields alone.
      view.setTitle(heading);
      fields.asArray()->items.emplace_back(23);
      rows.asArray()->items.push_back(Value::array({Value(1), Value(999)}));
      setPrivate("aFelt", rows);
    }
    PassTable pass;
    pass.q = runQuery(order, rows, root, fields, headerNo);
    // The browse walks the header table in the order of the work table.
    table::workAreas().select(headerNo);
    if (pass.q.empty()) {
      sayNoData(pass.q);
    } else {
      view.setTitle(heading);
      const Value sums = m.sumSet ? copyOfSet(m.sumSet) : Value();
      const std::string help = WMG("K") + "," + LMG(3);
      const Value window = Value::array({Value(0), Value(0), callIfExists("RMAXROW").isNumeric() ? callIfExists("RMAXROW") : Value(24),
                                         Value(79), Value(), Value(true), Value(3), Value(1)});
      Value noEdit = callIfExists("MFILL", {columns});
      util::callOrSay("KODBROWSE", {view.value(), window, Value::array({Value(heading), Value(help)}), columns, sums, Value(), Value(),
                                    Value(), Value(false), Value(), Value(), viewAction(m.form, m.formField), pass.q.area, noEdit},
                      txt("A lista böngészése", "Das Durchsehen der Liste", "Browsing the list"));
    }
    table::workAreas().select(headerNo);
  }
}

VAB_REGISTER(doclists_header_lists) {
  rt::registerEntryPoint("SZLAF_LEV", [](Args) { headerList(HeaderKind::Invoices); return Value(); }, 0, 0);
  rt::registerEntryPoint("RENDF_LEV", [](Args) { headerList(HeaderKind::Orders); return Value(); }, 0, 0);
  rt::registerEntryPoint("BSZF_L", [](Args) { headerList(HeaderKind::Supplies); return Value(); }, 0, 0);
  rt::registerEntryPoint("SRENDF_L", [](Args) { headerList(HeaderKind::OwnOrders); return Value(); }, 0, 0);
}

}  // namespace vab::doclists
