// F5 of the bank document form: a partner's earlier bank documents, the chosen one's partner,
// partner account, ledger account, remark and amount copied into the form.
#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "finance/bank_posting/bank_tables.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/kodbrowse.h"
#include "ui/entry/field_access.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;

namespace {

Value aGetAt(int pos) {
  const Value a = util::varValue("aGet");
  if (!a.isArray() || pos < 1 || static_cast<size_t>(pos) > a.asArray()->size()) return Value();
  return a.asArray()->at(pos);
}

Value block(std::function<Value()> fn, std::string text) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(text)));
}

// The bank documents browse over the open BANKBIZ (`w` current, in partner order).
Value pickDocument(table::WorkArea* w, const Value& partner) {
  const Value desc = bankbiz();
  const int field6 = fieldsOf(*w).field(kParner);
  const bool bounded = !rt::isEmpty(partner);
  Value cols = Value::array(
      {Value(kTipus),
       Value::array({db::titlesOf(desc).at(kParner),
                     block([w, field6] { return lookup::KODKIF(util::varValue("partner"), w->fieldGet(field6), Value(3), Value(false)); },
                           "{||KodKif(partner,FieldGet(6),3,.F.)}")}),
       Value(kDatum), Value(kOsszeg), Value(kKozlem)});
  browse::KodBrowseCall call;
  call.aDataBase = desc;
  call.aAblak = Value::array({Value(2), Value(2), Value(22), Value(75), Value(), Value(true), Value(3), Value(1)});
  call.title = Value::array({Value(TableDesc(desc).title()), util::callIfExists("WMG", {Value("KV")})});
  call.fldSpec = &cols;
  call.nKodFNo = Value(kSorszam);
  call.retFld = Value::array({Value(kParner), Value(kPcsekk), Value(kFok), Value(kKozlem), Value(kOsszeg)});
  if (bounded) {
    const double code = partner.numberOr(0);
    call.bBof = block([w, field6, code] { return Value(w->bof() || w->fieldGet(field6).numberOr(0) < code); },
                      "{||Bof().or.BBPARNER<nPartner}");
    call.bEof = block([w, field6, code] { return Value(w->eof() || w->fieldGet(field6).numberOr(0) > code); },
                      "{||Eof().or.BBPARNER>nPartner}");
  }
  call.mezoEdit = Value::array({Value(false), Value(false), Value(false), Value(false), Value(false)});
  return browse::KODBROWSE(call);
}

}  // namespace

void BBTALLOZ(const Value& activeGet, Value* exitFlag) {
  DeletedHidden hidden;
  const Value keys = SAVSETK();
  const bool ordNev = rt::varExists("aOrdNev");
  const Value ordNevWas = ordNev ? util::varValue("aOrdNev") : Value();
  const Value partner = aGetAt(kParner);
  Value save;
  Value chosen;
  bool shown = false;
  if (DBSET(bankbiz(), save, Value(3))) {
    table::WorkArea* w = table::workAreas().currentArea();
    bool found = w != nullptr;
    if (w && !rt::isEmpty(partner)) {
      found = w->seek(partner, false);
      if (!found) {
        util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adott cégnek nincs bankbizonylata !")});
      } else {
        // The list starts on the partner's last document.
        const int f6 = fieldsOf(*w).field(kParner);
        while (!w->eof() && rt::compareValues(w->fieldGet(f6), partner) == 0) w->skip(1);
        w->skip(-1);
      }
    } else if (w) {
      w->goBottom();
    }
    if (found && w) {
      if (ordNev) rt::assignVar("aOrdNev", Value::array());
      chosen = pickDocument(w, partner);
      if (ordNev) rt::assignVar("aOrdNev", ordNevWas);
      shown = true;
    }
    DBREST(save);
  }
  if (shown && chosen.isArray() && !chosen.asArray()->items.empty() && !rt::isEmpty(chosen.asArray()->at(1))) {
    const rt::Array& c = *chosen.asArray();
    auto at = [&c](size_t i) { return i <= c.size() ? c.at(static_cast<int64_t>(i)) : Value(); };
    // The partner and the ledger account with their texts beside them (an empty account empties
    // its text too).
    entry::GETSET(Value(kParner), at(2), Value::array({util::varValue("partner"), Value(2)}));
    entry::GETSET(Value(kPcsekk), at(3));
    entry::GETSET(Value(kFok), at(4), Value::array({util::varValue("foksz"), util::varValue("nFSzMezo")}));
    entry::GETSET(Value(kKozlem), at(5));
    entry::GETSET(Value(kOsszeg), at(6), Value(true));
  }
  RESTSETK(keys);
  if (activeGet.isObject()) {
    std::vector<Value> none;
    activeGet.asObject()->callMethod("setFocus", rt::Args(std::span<Value>(none)));
    if (exitFlag) *exitFlag = Value(true);
  }
}

VAB_REGISTER(finance_bank_partner_documents) {
  rt::registerFunction("BBTALLOZ", [](rt::Args a) {
    Value flag = a[2];
    BBTALLOZ(a[1], &flag);
    if (a.count() >= 2) a.ref(2) = flag;
    return Value();
  }, 0, 2);
}

}  // namespace vab::finance::bank
