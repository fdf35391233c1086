#include "ui/browse/column_rebuild.h"

#include "db/common/helpers.h"
#include "platform/gui/browse.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "ui/browse/columns.h"
#include "ui/browse/footers.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

size_t lengthOf(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }

// The heading's second line (after the first ";"), and a heading with it replaced.
std::string secondLine(const std::string& heading) {
  const size_t semi = heading.find(';');
  return semi == std::string::npos ? std::string() : heading.substr(semi + 1);
}
std::string withSecondLine(const std::string& heading, const std::string& second) {
  return heading.substr(0, heading.find(';')) + ";" + second;
}

}  // namespace

Value COLPARSAV1(const Value& column, bool twoLine) {
  auto c = asColumn(column);
  if (!c) return {};
  const gui::BrowseColumn& g = *c->column();
  return Value::array({c->xFldSpec, c->aSzazalek, c->cDataType, g.dataBlock ? Value(g.dataBlock) : Value(),
                       g.headingCargo, Value(twoLine ? secondLine(g.heading) : std::string())});
}

void COLPARSET1(const Value& column, const Value& record) {
  auto c = asColumn(column);
  if (!c || lengthOf(record) < 6) return;
  gui::BrowseColumn& g = *c->column();
  c->xFldSpec = ELEME(record, 1);
  c->aSzazalek = ELEME(record, 2);
  c->cDataType = ELEME(record, 3);
  const Value block = ELEME(record, 4);
  g.dataBlock = block.isBlock() ? block.asBlock() : nullptr;
  g.headingCargo = ELEME(record, 5);
  if (!rt::isEmpty(ELEME(record, 6))) g.heading = withSecondLine(g.heading, ELEME(record, 6).stringOr(""));
}

void BROSZLUPDATE(const Value& browseData, const Value& sums) {
  VAB_PROC("BROSZLUPDATE");
  // The table browse's state and the array browse's share these members.
  if (!browseData.isObject()) return;
  rt::Object& d = *browseData.asObject();
  const Value oBrowse = d.getMember("OBROWSE");
  auto control = oBrowse.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(oBrowse.asObject()) : nullptr;
  if (!control) return;
  gui::Browse& b = control->browse();
  const bool footers = !rt::isEmpty(sums) && sums.isArray();
  if (footers)
    for (Value& entry : sums.asArray()->items) {
      if (!entry.isArray()) continue;
      auto& e = entry.asArray()->items;
      if (e.size() < 3 && !e.empty()) e.push_back(e[0]);
      if (!e.empty()) e[0] = Value::number(0);
    }

  control->hide();
  const Value work = d.getMember("AFLDSPECW");
  const Value full = d.getMember("AFLDSPEC");
  const Value columns = d.getMember("ACOLUMN");
  Value params = d.getMember("ACOLUMNPARAM");
  if (!params.isArray()) {
    params = Value::array();
    d.setMember("ACOLUMNPARAM", params);
  }
  auto& records = params.asArray()->items;
  if (lengthOf(work) > 0) {
    auto firstColumn = asColumn(ELEME(columns, 1));
    const bool twoLine = firstColumn && firstColumn->multiLine();
    if (b.colPos() > 1) b.panHome();
    // A column that leaves the browse keeps its settings for a later return; taken once.
    auto remove = [&](int k) {
      if (records.size() < static_cast<size_t>(k)) records.resize(static_cast<size_t>(k));
      if (rt::isEmpty(records[static_cast<size_t>(k - 1)]))
        records[static_cast<size_t>(k - 1)] = COLPARSAV1(ELEME(columns, static_cast<size_t>(k)), twoLine);
      b.delColumn(k);
    };
    const int count = static_cast<int>(lengthOf(work));
    if (lengthOf(work) < lengthOf(full))
      for (int k = b.colCount(); k > count; --k) remove(k);
    bool prefix = true;
    for (int i = 1; i <= count; ++i) {
      const Value spec = ELEME(work, static_cast<size_t>(i));
      int j = 0;
      for (size_t p = 1; p <= lengthOf(full) && j == 0; ++p)
        if (util::logicalIfExists("FLDEGYEZIK", {ELEME(full, p), spec}, false)) j = static_cast<int>(p);
      if (j == 0) continue;
      auto object = asColumn(ELEME(columns, static_cast<size_t>(j)));
      gui::BrowseColumnPtr shown = i <= b.colCount() ? b.getColumn(i) : nullptr;
      const bool stays = prefix && i == j && shown && object && shown->object.lock() == object;
      if (!stays) {
        if (prefix) {
          for (int k = b.colCount(); k >= std::min(i, j); --k) remove(k);
          prefix = false;
        }
        if (object) {
          object->adopt(b.addColumn(*object->column()), b);
          COLPARSET1(ELEME(columns, static_cast<size_t>(j)), records.size() >= static_cast<size_t>(j) ? records[static_cast<size_t>(j - 1)] : Value());
        }
      }
      if (footers)
        for (Value& entry : sums.asArray()->items) {
          if (!entry.isArray() || entry.asArray()->size() < 3) continue;
          auto& e = entry.asArray()->items;
          if (e[2].isNumeric() && e[2].asNumber() == j) {
            e[0] = Value::number(i);
            break;
          }
        }
    }
    if (b.colPos() > 1) b.setColPos(1);
  }
  if (footers) TFOOTINGFRISS(oBrowse, sums);
  control->show();
}

VAB_REGISTER(ui_browse_column_rebuild) {
  rt::registerFunction(
      "BROSZLUPDATE",
      [](Args a) {
        BROSZLUPDATE(a[1], a[2]);
        return Value();
      },
      1, 2);
  rt::registerFunction("COLPARSAV1", [](Args a) { return COLPARSAV1(a[1], a[2].logicalOr(false)); }, 1, 2);
  rt::registerFunction(
      "COLPARSET1",
      [](Args a) {
        COLPARSET1(a[1], a[2]);
        return Value();
      },
      2, 2);
}

}  // namespace vab::browse
