#include "print/lists/partial_list.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "db/access/access.h"
#include "db/common/helpers.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/expr_text.h"
#include "print/lists/work_tables.h"
#include "print/report/report_util.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;
using util::callIfExists;

namespace {

using report::detail::elem, report::detail::upper, report::detail::byName;

bool sameType(const Value& a, const Value& b) { return a.type() == b.type(); }

}  // namespace

Value ORDCONDBLK(int nPos, const Value& xValue) {
  return Value(rt::CodeBlock::fromFunction(
      [nPos, xValue](rt::Args) {
        table::WorkArea* a = table::workAreas().currentArea();
        if (!a || nPos < 1 || nPos > a->fieldCount()) return Value(false);
        const Value v = a->fieldGet(nPos);
        return Value(v.type() == xValue.type() && rt::valuesEqual(v, xValue, false));
      },
      "{|| FieldGet(" + std::to_string(nPos) + ")=" + VALCONVMAKR(xValue).stringOr("NIL") + "}"));
}

void RESZBROWS(const Value& aDatabase, const Value& nWorkV, const Value& aMezok, const Value& aSum, const Value& aSavKey,
               const Value& bEdit, const Value& sCim, const Value& nTempV, const Value& aBrAblak, const Value& aPicture) {
  VAB_PROC("RESZBROWS");
  table::WorkAreas& areas = table::workAreas();
  const int tempArea = areas.current();
  table::WorkArea* temp = areas.currentArea();
  if (!temp || !TableDesc::isDescriptor(aDatabase)) return;
  const uint32_t tempRec = temp->recNo();
  const int listedArea = areas.areaOf(TableDesc(aDatabase).alias());
  table::WorkArea* listed = areas.area(listedArea);
  const int nWork = static_cast<int>(nWorkV.numberOr(0));
  const int nTemp = static_cast<int>(nTempV.numberOr(0));
  const std::string dir = RDRIVE();
  rt::PrivateScope scope;
  Value& nIndPos = scope.declare("nIndPos", Value::number(2));
  Value& xKulcs = scope.declare("xKulcs");

  Value win = Value::array();
  for (int i = 1; i <= 4; ++i) win.asArray()->items.push_back(Value::number(elem(aBrAblak, i).numberOr(0)));
  win.asArray()->at(1) = Value::number(win.asArray()->at(1).asNumber() + 2);
  win.asArray()->at(2) = Value::number(win.asArray()->at(2).asNumber() + 2);
  win.asArray()->at(3) = Value::number(win.asArray()->at(3).asNumber() - 2);
  win.asArray()->at(4) = Value::number(win.asArray()->at(4).asNumber() - 2);
  for (const Value& v : {Value(), Value(true), Value::number(3), Value::number(1)}) win.asArray()->items.push_back(v);

  xKulcs = temp->fieldCount() >= 1 ? temp->fieldGet(1) : Value();
  table::WorkArea* work = areas.area(nWork);
  std::string keyText;
  if (listedArea != nWork && work && work->order() > 0) keyText = work->orderKey();

  if (nTemp > 0) {
    Value last;
    const uint32_t lastRow = rt::findVar("nSLastRec", last) && last.isNumeric() ? static_cast<uint32_t>(last.asNumber())
                                                                               : temp->lastRec();
    if (tempRec == lastRow) return;
  }
  if (!listed) return;

  char fieldType = 0;
  int seekArea = 0;
  Value bTop, bBottom;
  bool throughWork = false;
  int workOrder = 0;
  uint32_t workRec = 0;
  std::vector<std::string> bags;
  if (listedArea != nWork && work) {
    throughWork = true;
    areas.select(nWork);
    if (!keyText.empty()) {
      std::string name = keyText;
      if (const size_t open = keyText.find('('); open != std::string::npos) {
        const size_t close = keyText.find(')', open + 1);
        name = keyText.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
      }
      name = upper(std::string(rt::alltrim(name)));
      for (int f = 1; f <= work->fieldCount(); ++f)
        if (upper(std::string(rt::alltrim(work->fieldName(f)))) == name) {
          nIndPos = Value::number(f);
          break;
        }
    }
    const int pos = static_cast<int>(nIndPos.numberOr(2));
    if (pos >= 1 && pos <= work->fieldCount()) {
      const Value v = work->fieldGet(pos);
      fieldType = v.isString() ? 'C' : v.isNumeric() ? 'N' : v.isDate() ? 'D' : v.isLogical() ? 'L' : 0;
    }
    workOrder = work->order();
    workRec = work->recNo();
    for (int i = 1; i <= work->orderCount(); ++i) {
      if (std::string(rt::alltrim(work->orderKey(i))).empty()) break;
      if (std::find(bags.begin(), bags.end(), work->orderBag(i)) == bags.end()) bags.push_back(work->orderBag(i));
    }
    seekArea = nWork;
  } else if (nTemp > 0 && nTemp != listedArea) {
    areas.select(tempArea);
    nIndPos = Value::number(1);
    xKulcs = temp->fieldGet(1);
    const Value v = xKulcs;
    fieldType = v.isString() ? 'C' : v.isNumeric() ? 'N' : v.isDate() ? 'D' : v.isLogical() ? 'L' : 0;
    seekArea = listedArea;
    // The group's records lie between two bounds of the listed table's own order.
    const std::string orderKey = listed->order() > 0 ? listed->orderKey() : std::string();
    rt::BlockPtr key = orderKey.empty() ? nullptr : table::compileIndexExpression(orderKey);
    auto cmp = [listedArea, key](int sign) {
      return Value(rt::CodeBlock::fromFunction([listedArea, key, sign](rt::Args) {
        table::WorkArea* a = table::workAreas().area(listedArea);
        if (!a || !key) return Value(true);
        if (sign < 0 ? a->bof() : a->eof()) return Value(true);
        Value k;
        {
          table::AreaScope in(listedArea);
          k = key->call({});
        }
        Value bound;
        rt::findVar("xKulcs", bound);
        if (k.type() != bound.type()) return Value(true);
        const int c = rt::compareValues(k, bound);
        return Value(sign < 0 ? c < 0 : c > 0);
      }));
    };
    bTop = cmp(-1);
    bBottom = cmp(1);
  }
  if (fieldType == 0) {
    areas.select(tempArea);
    return;
  }
  const Value typeProbe = fieldType == 'C' ? Value("") : fieldType == 'N' ? Value::number(0)
                          : fieldType == 'D' ? Value(rt::Date()) : Value(false);
  if (!sameType(xKulcs, typeProbe)) {
    if (fieldType == 'D' && xKulcs.isString()) {
      xKulcs = Value(rt::ctod(xKulcs.asString()));
    } else {
      areas.select(tempArea);
      return;
    }
  }

  const Value savedKeys = callIfExists("SAVSETK");
  callIfExists("RESTSETK", {aSavKey});
  if (table::WorkArea* cur = areas.currentArea()) cur->goTop();

  table::WorkArea* seekIn = areas.area(seekArea);
  if (seekIn && seekIn->order() > 0) {
    table::AreaScope in(seekArea);
    if (upper(std::string(rt::alltrim(seekIn->orderKey()))).rfind("HUPPER", 0) == 0 && xKulcs.isString()) {
      if (!seekIn->seek(Value(HUPPER(xKulcs.asString()))))
        seekIn->seek(Value(HUPPER(std::string(rt::rtrim(xKulcs.asString())))), true);
    } else {
      seekIn->seek(xKulcs);
    }
  }

  const std::string tempIndex = throughWork ? dir + "WX" + (work->alias().size() > 2 ? work->alias().substr(2) : std::string()) +
                                                  work->indexExtension()
                                            : std::string();
  if (throughWork) {
    const int pos = static_cast<int>(nIndPos.numberOr(2));
    const bool progress = work->lastRec() >= 200;
    if (progress) callIfExists("MOZIZ", {Value("E"), Value("Ideiglenes"), Value::number(nWork)});
    table::WorkArea::IndexCreate ic;
    ic.bagPath = tempIndex;
    ic.keyText = work->fieldName(pos);
    const Value cond = ORDCONDBLK(pos, xKulcs);
    ic.forCond = cond.asBlock();
    ic.forText = "FieldGet(" + std::to_string(pos) + ")=" + VALCONVMAKR(xKulcs).stringOr("");
    ic.key = rt::CodeBlock::fromFunction([nWork, pos, progress](rt::Args) {
      table::WorkArea* a = table::workAreas().area(nWork);
      if (!a) return Value();
      if (progress) callIfExists("MOZIZ", {Value::number(a->recNo())});
      return a->fieldGet(pos);
    });
    {
      table::AreaScope in(nWork);
      work->createIndex(ic);
    }
    if (progress) callIfExists("MOZIZ", {Value("U")});
  }

  // Titles with the group value.
  const std::string suffix = " részlista" + rt::chr(255) + std::string(rt::alltrim(DATATOSTR(xKulcs)));
  Value oldCim;
  if (sCim.isArray() && !sCim.asArray()->items.empty()) {
    oldCim = sCim.asArray()->at(1);
    sCim.asArray()->at(1) = Value(oldCim.stringOr("") + suffix);
  }
  areas.select(listedArea);
  const uint32_t listedRec = listed->recNo();
  rt::Array& head = TableDesc(aDatabase).head();
  const Value oldTitle = head.size() >= 2 ? head.at(2) : Value();
  if (head.size() >= 2) head.at(2) = Value(oldTitle.stringOr("") + suffix);

  struct Restore {
    std::function<void()> fn;
    ~Restore() {
      try {
        fn();
      } catch (...) {
      }
    }
  } restore{[&] {
    if (head.size() >= 2) head.at(2) = oldTitle;
    callIfExists("RESTSETK", {savedKeys});
    if (table::WorkArea* l = table::workAreas().area(listedArea)) l->goTo(listedRec);
    table::workAreas().select(nWork);
    if (throughWork) {
      if (table::WorkArea* w = table::workAreas().area(nWork)) {
        w->clearIndexes();
        for (const std::string& b : bags) w->addIndexFile(b);
        std::error_code ec;
        std::filesystem::remove(tempIndex, ec);
        w->setOrder(workOrder);
        w->goTo(workRec);
      }
    }
    table::workAreas().select(tempArea);
    if (table::WorkArea* t = table::workAreas().area(tempArea)) t->goTo(tempRec);
    if (sCim.isArray() && !sCim.asArray()->items.empty()) sCim.asArray()->at(1) = oldCim;
  }};

  const Value colours = Value::array({Value(rt::CodeBlock::fromFunction([](rt::Args) {
    table::WorkArea* a = table::workAreas().currentArea();
    return a && a->deleted() ? Value::array({Value::number(1), Value::number(2)})
                             : Value::array({Value::number(3), Value::number(4)});
  }))});
  Value fldSpec = aMezok, sumSpec = aSum, fit;
  std::vector<Value> args{aDatabase, win, sCim, fldSpec, sumSpec, Value(), Value(), colours, Value(false),
                          bTop, bBottom, bEdit, throughWork ? Value::number(nWork) : Value(), MFILL(aMezok), Value(),
                          aPicture};
  byName("KODBROWSE", args);
}

VAB_REGISTER(lists_partial_list) {
  rt::registerFunction("RESZBROWS", [](rt::Args a) {
    RESZBROWS(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
    return Value();
  }, 0, 10);
  rt::registerFunction("ORDCONDBLK", [](rt::Args a) {
    return ORDCONDBLK(static_cast<int>(a[1].numberOr(0)), a[2]);
  }, 2, 2);
}

}  // namespace vab
