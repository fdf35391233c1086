#include "master/partners/discount_form.h"

#include "db/access/access.h"
#include "master/partners/partner_blocks.h"
#include "platform/rt/arrays.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

using detail::block;

constexpr int kF3 = -2, kF4 = -3, kF9 = -8;

table::WorkArea* current() { return table::workAreas().currentArea(); }

Value discounts() {
  const Value d = util::varValue("partkedv");
  return TableDesc::isDescriptor(d) ? d : Value();
}

Value window(int top, int left, int bottom, int right) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

Value notNegative() {
  return block([] { return Value(callIfExists("GETVAR").numberOr(0) >= 0); }, "{||GETVAR()>=0}");
}

// The descriptor the form shows: a wide table gets its field names as titles, in a copy of its
// own so that other windows keep the dictionary's titles.
Value formDescriptor(const Value& desc, const table::WorkArea& wa, Value& positions) {
  if (wa.fieldCount() <= 22) return desc;
  Value copy(rt::aclone(*desc.asArray()));
  rt::Array& d = *copy.asArray();
  if (d.size() >= 2 && d.at(2).isArray()) {
    auto& titles = d.at(2).asArray()->items;
    const auto fields = wa.structure();
    titles.resize(std::max(titles.size(), fields.size()));
    for (size_t i = 1; i < fields.size(); ++i) titles[i] = Value(std::string(fields[i].name));
  }
  std::vector<Value> pos(static_cast<size_t>(wa.fieldCount()));
  for (size_t i = 3; i <= pos.size(); i += 2) pos[i - 1] = Value::array({Value(0), Value(25)});
  positions = Value::array(std::move(pos));
  return copy;
}

bool yes(const Value& answer) { return answer.logicalOr(false) || rt::upper(answer.stringOr("")) == "I"; }

}  // namespace

bool ARENGKARB(const Value& partnerCode, int mode) {
  const Value desc = discounts();
  if (desc.isNil()) return false;
  Value save;
  if (!DBSET(desc, save, Value(1))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* wa = current();
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(wa->fieldCount()))));
  const Value partner = rt::publics::get("partner");
  std::vector<Value> f;
  f.push_back(Value::array({Value(1), block([] { return Value(false); }, "{||.F.}"), Value(), Value(), Value::array({partner, Value(2)})}));
  for (int k = 2; k <= wa->fieldCount(); ++k) f.push_back(Value::array({Value(k), Value(), notNegative()}));
  Value positions;
  const Value shown = formDescriptor(desc, *wa, positions);
  bool held = false;
  if (mode >= 2) {
    if (!wa->seek(partnerCode, false)) {
      const Value answer = callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs bejegyzés a partnerhez !|Új adatsort rögzít ?"), Value(),
                                                        Value("IN")});
      if (!yes(answer)) {
        DBREST(save);
        return false;
      }
      mode = 1;
    } else if (mode <= 3) {
      held = DB_IO(desc, DBIO_RLOCK);
      if (!held) {
        DBREST(save);
        return false;
      }
    }
  }
  const Value fields = Value::array(std::move(f));
  callIfExists("AGETGEN", {shown, fields, Value(mode)});
  if (mode == 1) {
    rt::Array& first = *fields.asArray()->at(1).asArray();
    if (!rt::isEmpty(partnerCode)) {
      if (Value* get = rt::varRef("aGet"); get && get->isArray() && !get->asArray()->items.empty()) get->asArray()->at(1) = partnerCode;
    } else {
      first.at(2) = Value();
      first.at(3) = block([partner] {
        return Value(util::logicalIfExists("KODELLEDIT", {partner, Value(false), Value(false), Value(true), Value(2),
                                                          Value::array({Value(1), Value(2), Value(3), Value(4)}), Value(2)},
                                           true));
      }, "{||KODELLEDIT(partner,.F.,.F.,.T.,2,{1,2,3,4},2)}");
    }
  }
  const Value keys = callIfExists("SAVSETK");
  const std::string title = "Árengedmény " + callIfExists("LMG", {Value(mode), Value(true)}).stringOr("");
  const double exit = callIfExists("AGETINP", {shown, window(10, 17, 16, 60), Value::array({Value(title), callIfExists("WMG", {Value("KJ")})}),
                                               fields, Value(mode), positions})
                          .numberOr(27);
  callIfExists("RESTSETK", {keys});
  wa = current();
  bool written = false, changed = false;
  if ((mode == 1 || mode == 2) && exit == 3) {
    if (mode == 1) held = DB_IO(desc, DBIO_APPEND);
    if (held) {
      callIfExists("AGETFELD", {fields, Value(mode)});
      DB_IO(desc, DBIO_COMMIT);
      written = changed = true;
    }
  } else if (mode == 3 && held && exit == 3) {
    // Only a form left by accepting it deletes: Esc leaves the row alone.
    if (yes(callIfExists("MMG", {Value(1)}))) {
      current()->deleteRecord();
      DB_IO(desc, DBIO_COMMIT);
      changed = true;
    }
  }
  if (held) DB_IO(desc, DBIO_UNLOCK);
  if (!written) callIfExists("AGETMEGJR");
  if (held && callIfExists("GETKBROWS").isObject())
    callIfExists("REFRESHBROWSE", {desc, Value::number(current() ? current()->recNo() : 0), Value(mode == 1)});
  callIfExists("ABLAKZAR");
  DBREST(save);
  return changed;
}

void ARENGLIST() {
  const Value desc = discounts();
  if (desc.isNil()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs partner kedvezmény állomány (PARTKEDV.DBF) !")});
    return;
  }
  Value save;
  if (!DBSET(desc, save, Value(1))) {
    DBREST(save);
    return;
  }
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool wasHiding = hideDeleted;
  hideDeleted = false;
  const Value keys = callIfExists("SAVSETK");
  auto code = [] { return current() ? current()->fieldGet(1) : Value(); };
  auto onRow = [code](int mode) {
    return block([code, mode] { return Value(ARENGKARB(mode == 1 ? Value(0) : code(), mode)); },
                 "{||ARENGKARB(" + std::string(mode == 1 ? "0" : "FieldGet(1)") + "," + std::to_string(mode) + ")}");
  };
  callIfExists("SETKEY_R", {Value(kF3), onRow(1)});
  callIfExists("SETKEY_R", {Value(kF4), onRow(2)});
  callIfExists("SETKEY_R", {Value(kF9), onRow(3)});
  std::vector<Value> cols{Value(1), Value::array({rt::publics::get("partner"), Value(1), Value(2)})};
  for (int n = 2; n <= 10 && n <= current()->fieldCount(); ++n) cols.push_back(Value(n));
  const Value colour = block([] { return Value::array({Value(current() && current()->deleted() ? 1 : 3), Value(current() && current()->deleted() ? 2 : 4)}); },
                            "{||If(Deleted(),{1,2},{3,4})}");
  const std::string help = callIfExists("WMG", {Value("K")}).stringOr("") + "," + callIfExists("LMG", {Value(3)}).stringOr("") +
                           ",F3:Új adatsor,F4:Módosítás,F9:Törlés";
  std::vector<Value> colours(cols.size(), colour);
  callIfExists("KODBROWSE", {desc, window(0, 0, 24, 79), Value::array({Value(TableDesc(desc).title()), Value(help)}), Value::array(std::move(cols)),
                             Value(), Value(), Value(), Value::array(std::move(colours)), Value(), Value(), Value(), onRow(4)});
  callIfExists("RESTSETK", {keys});
  hideDeleted = wasHiding;
  DBREST(save);
}

VAB_REGISTER(partners_discount_form) {
  rt::registerEntryPoint("ARENGLIST", [](Args) {
    ARENGLIST();
    return Value();
  }, 0, 0);
  rt::registerFunction("ARENGKARB", [](Args a) { return Value(ARENGKARB(a[1], static_cast<int>(a[2].numberOr(4)))); }, 1, 2);
}

}  // namespace vab::partners
