#include "finance/bank_documents/kinds.h"

#include <vector>

#include "db/access/access.h"
#include "finance/bank_posting/bank_tables.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/kodbrowse.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;

std::string kindCode(std::string_view code) {
  std::string c(code.substr(0, std::min<size_t>(code.size(), 4)));
  c.resize(4, ' ');
  return c;
}

std::string kindProper(std::string_view code) {
  if (code.size() < 2) return {};
  return std::string(rt::rtrim(code.substr(1, 3)));
}

bool isReceipt(std::string_view code) { return code.starts_with("+"); }

bool isNonBank(std::string_view code) {
  const std::string t(rt::rtrim(code));
  return kindProper(code) == "NBM" || (t.size() >= 3 && t.substr(t.size() - 3) == "NBM");
}

bool isBankCost(std::string_view code) {
  const std::string k = kindProper(code);
  return k == "ABK" || k == "EBK";
}

Value kindMenuWindow(int rows) {
  int top = 6;
  if (rows > 9) top -= (rows - 8) / 2;
  return Value::array({Value(top), Value(20), Value(16), Value(57), Value(), Value(true), Value(9), Value(1), Value(-1), Value(-1)});
}

int kindMenuMode(int rows) { return rows < 6 ? 2 : 1; }

Value BANKBIZT(const Value& only) {
  const Value desc = bbiztip();
  if (!TableDesc::isDescriptor(desc)) return Value::array();
  Value save;
  if (!DBSET(desc, save, Value(1))) return Value::array();
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) {
    DBREST(save);
    return Value::array();
  }
  // The table's own filter comes back however the picker ends.
  const rt::BlockPtr oldBlock = w->filterBlock();
  const std::string oldText = w->filterText();
  const bool given = only.isString();
  const std::string wanted = given ? only.asString() : std::string();
  w->setFilter(rt::CodeBlock::fromFunction([w, given, wanted](rt::Args) {
                 const std::string d = w->fieldGet(2).stringOr("");
                 // Equality as the system compares texts: the right-hand text's length decides.
                 const bool same = d.starts_with(wanted);
                 const bool nemBanki = d.starts_with(kNemBanki);
                 return Value(given ? same : !nemBanki);
               }),
               given ? "FieldGet(2)=CF" : "FieldGet(2)!=\"Nem banki\"");
  std::vector<std::string> codes, names;
  Value items = Value::array(), tips = Value::array();
  for (w->goTop(); !w->eof(); w->skip(1)) {
    const std::string code = w->fieldGet(1).stringOr("");
    const std::string name = w->fieldGet(2).stringOr("");
    codes.push_back(code);
    names.push_back(name);
    items.asArray()->items.push_back(Value::array({Value(name)}));
    tips.asArray()->items.emplace_back(code.starts_with("-AT") ? std::string(kAtTooltip) : std::string(rt::alltrim(name)));
  }
  const int rows = static_cast<int>(codes.size());
  Value result = Value::array();
  if (rows == 0) {
    // Nothing to offer: no empty box, the caller sees Esc.
  } else if (rows < 15) {
    const Value win = kindMenuWindow(rows);
    const Value choice = util::callIfExists("BOXMENU", {items, tips, Value("Bizonylattípus"), Value(1), win, Value(kindMenuMode(rows))});
    util::callIfExists("MENUZAR", {win});
    const int n = static_cast<int>(choice.numberOr(0));
    if (n >= 1 && n <= rows) result = Value::array({Value(codes[static_cast<size_t>(n - 1)]), Value(names[static_cast<size_t>(n - 1)])});
  } else {
    w->goTop();
    Value cols = Value::array({Value(2)});
    browse::KodBrowseCall call;
    call.aDataBase = desc;
    call.aAblak = Value::array({Value(2), Value(20), Value(23), Value(57), Value(), Value(true), Value(3), Value(1)});
    call.title = Value::array({Value(""), util::callIfExists("WMG", {Value("KV")})});
    call.fldSpec = &cols;
    call.nKodFNo = Value(1);
    call.retFld = Value(2);
    call.colorBlocks = Value::array({Value::array({Value(1), Value(2)})});
    call.mezoEdit = Value::array({Value(false)});
    const Value picked = browse::KODBROWSE(call);
    result = picked.isArray() ? picked : Value::array();
  }
  w->setFilter(oldBlock, oldText);
  DBREST(save);
  return result;
}

VAB_REGISTER(finance_bank_kinds) {
  rt::registerFunction("BANKBIZT", [](rt::Args a) { return BANKBIZT(a[1]); }, 0, 1);
}

}  // namespace vab::finance::bank
