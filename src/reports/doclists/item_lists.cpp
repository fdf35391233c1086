// The item-level selective lists of invoices, customer orders, incoming supplies and own orders:
// item criteria (or the report criteria), then on request article, header and partner criteria
// reached from each line by code look-ups, the sort order, the query into a work table and the
// browse of the lines with their totals; Enter views the line's document. Repeated until Esc in
// the first criteria window.
//
// The list's title and the padded remark heading are this window's own (a view of the shared
// descriptor for the task); the deleted-record setting, the caller's work area with its order and
// record, and the hot keys are given back on every way out, and each pass's work table is erased
// before the next criteria window however the pass ends.
#include "reports/doclists/item_lists.h"

#include <memory>
#include <optional>
#include <span>

#include "db/access/access.h"
#include "platform/rt/call.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/item_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::doclists {

using namespace item_detail;
using rt::Args;
using rt::Value;
namespace pub = rt::publics;

namespace {

struct Member {
  const char* proc;
  const char* item;            // descriptor variable of the item table
  const char* openFirst;       // a table selected before the item table, or null
  const char* criteria;        // item criteria
  const char* report;          // report criteria
  int headerCode;              // LEKMMG code of the header question
  const char* headerCriteria;  // header criteria routine
  const char* header;          // header descriptor variable
  const char* headerColumns;   // header list column set
  bool headerFieldsByTombsum2; // header criteria fields joined by TOMBSUM2 (else FLDSPECADD)
  int partnerField;            // the header's partner code field
  const char* columns;         // item list column set
  const char* sums;
  const char* reportColumns;
  const char* reportSums;
  const char* form;            // the header form that Enter opens for viewing
  const char* formWhat;        // what the clerk is told when that form is not there
  bool invoice;
};

const Member kInvoices{"SZLAT_LEV", "szlatet", nullptr, "SZLAT_LEV2", "SZLAT_KIM2", 2, "SZLAF_LEV2", "szlafej",
                       "SzlafLstSp", true, 6, "SzlaTLstSp", "SzlaTSumSp", "SzlaKimSp", "SzlaKimSumSp", "SZAMLAKARB",
                       "A számla megtekintése", true};
const Member kOrders{"RENDT_LEV", "rendtet", nullptr, "RENDT_LEV2", "RENDT_KIM2", 4, "RENDF_LEV2", "rendfej",
                     "RendfejLstSp", true, 6, "RendtetLstSp", "RendtetSumSp", "RendKimSp", "RendKimSumSp", "RENDFKARB",
                     "A rendelés megtekintése", false};
const Member kSupplies{"BSZT_L", "Bsztet", "Bszfej", "BSZT_LEV2", "BSZT_KIM2", 5, "BSZF_LEV2", "Bszfej",
                       "BSzFejLstSp", false, 5, "BSzTetLstSp", "BSzTetSumSp", "BSzKimSp", "BSzKimSumSp", "BSZKARB",
                       "A beszállítás megtekintése", false};
const Member kOwnOrders{"SRENDT_L", "Srendtet", nullptr, "SRENDT_LEV2", "SRENDT_KIM2", 4, "SRENDF_LEV2", "Srendfej",
                        "SrendfejLstSp", false, 6, "SrendtetLstSp", "SrendtetSumSp", "SRendKimSp", "SRendKimSumSp",
                        "SRENDFKARB", "A saját rendelés megtekintése", false};

using rt::call;
void setPrivate(const char* name, const Value& v) { rt::assignVar(name, v); }

// TOMBSUM2S where it is there; else the same set made of TOMBSUM2 and TOMBSUMS (a look-up spec
// already among the first is not added again either way).
Value tombsum2s(const Value& first, const Value& second, const char* desc, int key) {
  if (rt::functionExists("TOMBSUM2S")) return call("TOMBSUM2S", {first, second, Value(desc), Value(key)});
  return call("TOMBSUMS", {first, call("TOMBSUM2", {arr({}), second, Value(desc), Value(key)})});
}

// The hot keys F2 to F10 as the caller had them, put back when the list ends.
class HotKeysBack {
 public:
  HotKeysBack() {
    for (int k = -1; k >= -9; --k) keys_.push_back(util::callIfExists("SETKEY_R", {Value(k)}));
  }
  ~HotKeysBack() {
    for (size_t i = 0; i < keys_.size(); ++i) util::callIfExists("SETKEY_R", {Value(-1 - static_cast<int>(i)), keys_[i]});
  }
  HotKeysBack(const HotKeysBack&) = delete;
  HotKeysBack& operator=(const HotKeysBack&) = delete;

 private:
  std::vector<Value> keys_;
};

// A pass's work table, erased when the pass ends (the item table itself never is).
struct PassWork {
  std::string name;
  Value area;
  int itemArea = 0;
  ~PassWork() {
    const int n = static_cast<int>(area.numberOr(0));
    if (n > 0 && n != itemArea) util::callIfExists("WORKDEL", {Value(name), area});
  }
};

std::string timeRoot() {
  std::string name = rt::clock::timeString();
  std::erase(name, ':');
  return name;
}

// One further criteria window after a yes to its question; NIL when the answer was no, the
// routine's result otherwise. `flag` is the question's window flag.
Value askFurther(int code, Value& flag, const std::function<Value()>& open) {
  std::vector<Value> lek{Value(code), Value()};
  const bool yes = rt::callFunction("LEKMMG", Args(std::span<Value>(lek))).logicalOr(false);
  flag = lek[1];
  if (!yes) return {};
  const Value r = open();
  if (sizeOf(item(r, 1)) == 0) {
    // Esc: this table's criteria are dropped for the pass, its window closed at once.
    flag = call("LEKABLZAR", {flag});
    return {};
  }
  return r;
}

void itemList(const Member& m, const Value& kind, const Value& reportColumns, const Value& reportCriteria) {
  VAB_PROC(m.proc);
  const Value desc = pub::get(m.item);
  if (!TableDesc::isDescriptor(desc)) return;
  const bool otherGoods = m.invoice && kind.numberOr(0) != 0;
  const char* master = otherGoods ? "agtor1" : "agtor";
  const bool reportForm = !rt::isEmpty(reportCriteria);
  const bool chooseColumns = !rt::isEmpty(reportColumns);

  std::optional<AreaPlaceBack> placeBack;
  if (table::WorkArea* cur = table::workAreas().currentArea()) placeBack.emplace(*cur);
  CurrentAreaBack areaBack;
  HotKeysBack keysBack;
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());

  if (m.openFirst) DBSELECT(pub::get(m.openFirst), Value(false), Value(1));
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  if (m.invoice)
    if (table::WorkArea* wa = table::workAreas().currentArea()) wa->goTop();
  DeletedHidden hidden;

  // The remark column 30 wide in this window for the whole list.
  DescView listView(desc);
  if (m.invoice) {
    if (const int n = table::workAreas().currentArea()->fieldPos("TMEGJ"); n > 0)
      if (rt::Array* h = listView.headings(); h && h->size() >= static_cast<size_t>(n))
        h->at(static_cast<size_t>(n)) = Value(rt::padr(h->at(static_cast<size_t>(n)).stringOr(""), 30));
  }

  for (;;) {
    DBSELECT(desc, Value(false), Value(1));
    const Value step = reportForm ? call(m.report) : call(m.criteria, {Value(0)});
    setPrivate("aSor", step);
    Value rows = item(step, 1);
    if (sizeOf(rows) == 0) {
      call("ABLAKZAR");
      break;
    }
    setPrivate("aFelt", rows);
    Value fields = item(step, 2);
    std::string title = item(step, 3).stringOr("") + item(step, 4).stringOr("");
    Value columns = copyOf(pub::get(otherGoods ? "SzlaT1LstSp" : m.columns));
    Value sums = copyOf(pub::get(otherGoods ? "SzlaT1SumSp" : m.sums));
    PassWork work;
    work.name = timeRoot();

    auto merge = [&](const Value& r) {
      title += item(r, 4).stringOr("");
      rows = call("TOMBSUM", {rows, item(r, 1)});
      setPrivate("aFelt", rows);
    };
    Value articleFlag, headerFlag, partnerFlag, extraFlag;
    if (!reportForm) {
      auto count = [&] { return Value(static_cast<int>(sizeOf(rows))); };
      const Value art = askFurther(1, articleFlag, [&] {
        std::vector<Value> a{count(), m.invoice ? Value(otherGoods ? kind : Value(0)) : Value(0)};
        return rt::callFunction("AGTOR_LEV2", Args(std::span<Value>(a)));
      });
      if (!art.isNil()) {
        merge(art);
        setPrivate("aSor", art);
        fields = call("TOMBSUM2", {fields, item(art, 2), Value(master), Value(3)});
        if (m.invoice) columns = tombsum2s(columns, pub::get(otherGoods ? "Agtor1LstSp" : "AgtorLstSp"), master, 3);
        else columns = call("TOMBSUMS", {columns, call("FLDSPECADD", {Value("AgtorLstSp"), Value("agtor"), Value(3)})});
      }
      const Value head = askFurther(m.headerCode, headerFlag, [&] {
        return util::callOrSay(m.headerCriteria, {count()}, byLanguage("A fej szerinti leválogatás", "Die Kopfselektion",
                                                                         "The header selection"));
      });
      if (!head.isNil()) {
        merge(head);
        setPrivate("aSor", head);
        if (m.invoice) columns = tombsum2s(columns, pub::get(m.headerColumns), m.header, 1);
        else columns = call("TOMBSUMS", {columns, call("FLDSPECADD", {Value(m.headerColumns), Value(m.header), Value(1)})});
        if (m.headerFieldsByTombsum2) {
          fields = call("TOMBSUM2", {fields, item(head, 2), Value(m.header), Value(1)});
        } else {
          setPrivate("aSor", item(head, 2));
          fields = call("TOMBSUM", {fields, call("FLDSPECADD", {Value("aSor"), Value(m.header), Value(1)})});
        }
        // Partner criteria reach the partner through the header, so they follow header criteria.
        auto partnerMerge = [&](const Value& r) {
          merge(r);
          columns = call("TOMBSUMS", {columns, call("FLDSPECADD", {Value("PartLstSp"), Value("partner"), Value(m.partnerField),
                                                                   Value(m.header), Value(1)})});
          setPrivate("aSor", item(r, 2));
          fields = call("TOMBSUM", {fields, call("FLDSPECADD", {Value("aSor"), Value("partner"), Value(m.partnerField),
                                                                Value(m.header), Value(1)})});
        };
        const Value partner = askFurther(3, partnerFlag, [&] { return call("PART_LEV2", {count(), Value(true)}); });
        if (!partner.isNil()) {
          partnerMerge(partner);
          const bool sutu = rt::upper(util::callIfExists("FELHNEV").stringOr("")).starts_with("SUTU");
          if (m.invoice && sutu) {
            const Value extra = askFurther(9, extraFlag, [&] { return call("PART_LEV22", {count(), Value(true)}); });
            if (!extra.isNil()) partnerMerge(extra);
          }
        }
      }
    }
    std::vector<Value> sortArgs{util::varValue("aSor"), Value(static_cast<int>(sizeOf(rows)))};
    rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
    const Value order = sortArgs[0];
    setPrivate("aSor", order);
    for (Value* f : {&articleFlag, &headerFlag, &partnerFlag, &extraFlag}) *f = call("LEKABLZAR", {*f});
    call("ABLAKZAR");

    DescView passView(desc);
    if (m.invoice) {
      // Named before the article-master row joins, which is neither offered nor named.
      title += call("GLEVSORT", {desc, fields, order}).stringOr("");
      passView.setTitle(title);
      fields = call("TOMBSUM", {fields, arr({Value(7)})});
      rows = call("TOMBSUM", {rows, arr({otherGoods ? arr({Value("2"), Value("2")}) : arr({Value(" "), Value("1")})})});
      setPrivate("aFelt", rows);
    }
    DBSELECT(desc, Value(false), Value(1));
    work.itemArea = table::workAreas().current();
    std::vector<Value> genArgs{order, rows, Value(work.name), fields};
    work.area = rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(genArgs)));
    work.name = genArgs[2].stringOr(work.name);
    const int areaNo = static_cast<int>(work.area.numberOr(0));
    table::WorkArea* shown = areaNo > 0 ? table::workAreas().area(areaNo) : nullptr;
    if (!shown || shown->lastRec() == 0) {
      call("MMG", {Value(2)});
      continue;
    }
    if (chooseColumns) {
      Value full = copyOf(pub::get(m.reportColumns));
      Value chosen = copyOf(full);
      Value chosenSums = copyOf(pub::get(m.reportSums));
      std::vector<Value> sel{desc, full, chosen, chosenSums};
      rt::callFunction("FIELDSEL", Args(std::span<Value>(sel)));
      columns = sel[2].isArray() ? sel[2] : chosen;
      sums = sel[3].isArray() ? sel[3] : chosenSums;
      // The chosen totals stay for later runs: a new set, the old one left as it was.
      pub::set(m.reportSums, sums);
    }
    if (!m.invoice) {
      title += call("GLEVSORT", {desc, fields, order}).stringOr("");
      passView.setTitle(title);
    }
    DBSELECT(desc, Value(false), Value(1));
    const std::string help = call("WMG", {Value("K")}).stringOr("") + "," + call("LMG", {Value(3)}).stringOr("");
    // Enter views the whole document of the line: every item table keeps its number in field 1.
    const Value enter = viewAction(m.form, 1, Value(), m.formWhat);
    call("KODBROWSE", {desc, arr({Value(0), Value(0), call("RMAXROW"), Value(79), Value(), Value(true), Value(3), Value(1)}),
                       arr({Value(title), Value(help)}), columns, sums, Value(), Value(), Value(), Value(false), Value(),
                       Value(), enter, work.area, call("MFILL", {columns})});
  }
}

}  // namespace

void SZLAT_LEV(const Value& kind, const Value& reportColumns, const Value& reportCriteria) {
  itemList(kInvoices, kind, reportColumns, reportCriteria);
}
void RENDT_LEV(const Value& reportColumns, const Value& reportCriteria) { itemList(kOrders, {}, reportColumns, reportCriteria); }
void BSZT_L(const Value& reportColumns, const Value& reportCriteria) { itemList(kSupplies, {}, reportColumns, reportCriteria); }
void SRENDT_L(const Value& reportColumns, const Value& reportCriteria) {
  itemList(kOwnOrders, {}, reportColumns, reportCriteria);
}

VAB_REGISTER(doclists_item_lists) {
  // An invoice list called without its kind lists the main article master's items.
  rt::registerEntryPoint("SZLAT_LEV", [](Args a) {
    SZLAT_LEV(a[1].isNumeric() ? a[1] : Value(0), a[2], a[3]);
    return Value();
  }, 0, 3);
  rt::registerEntryPoint("RENDT_LEV", [](Args a) { RENDT_LEV(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerEntryPoint("BSZT_L", [](Args a) { BSZT_L(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerEntryPoint("SRENDT_L", [](Args a) { SRENDT_L(a[1], a[2]); return Value(); }, 0, 2);
}

}  // namespace vab::doclists
