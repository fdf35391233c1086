#include "ui/browse/seek_field.h"

#include "db/common/helpers.h"
#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/headings.h"
#include "ui/errorlog.h"
#include "ui/lookup/column_text.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {


template <class T>
std::shared_ptr<T> control(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<T>(v.asObject()) : nullptr;
}

// The three controls and the grid of one browse state.
struct SeekControls {
  BrowseData& d;
  std::shared_ptr<gui::Static> caption = control<gui::Static>(d[BrowseData::oRendSzov]);
  std::shared_ptr<gui::PushButton> button = control<gui::PushButton>(d[BrowseData::oRendButton]);
  std::shared_ptr<gui::EntryField> field = control<gui::EntryField>(d[BrowseData::oRendKeres]);
  gui::Browse* grid = gridOf(d[BrowseData::oBrowse]);

  void showCaption(const std::string& text, bool hideButton = true) {
    if (hideButton && button && button->isVisible()) button->hide();
    if (!caption) return;
    caption->setCaption(text);
    if (!caption->isVisible()) caption->show();
  }
  void showButton(const std::string& text, const Value& activate, bool hideCaption = true) {
    if (hideCaption && caption && caption->isVisible()) caption->hide();
    if (!button) return;
    button->activateBlock = activate;
    button->setCaption(text);
    if (!button->isVisible()) button->show();
  }
  // The heading of grid column k (column k shows element k of aFldSpec).
  void colourHeading(size_t k, long colour) {
    if (!grid || k < 1 || static_cast<int>(k) > grid->colCount()) return;
    setHeadingBG(*grid->getColumn(static_cast<int>(k)), colour);
  }
  // The first column whose spec passes `test` gets the colour.
  template <class Test>
  void colourFirst(Test test, long colour) {
    const Value specs = d[BrowseData::aFldSpec];
    if (!specs.isArray()) return;
    for (size_t k = 1; k <= specs.asArray()->size(); ++k)
      if (test(specs.asArray()->items[k - 1])) {
        colourHeading(k, colour);
        return;
      }
  }
  // The first column whose heading occurs in `text`.
  void colourByHeading(const std::string& text, long colour) {
    const Value db = d[BrowseData::aDataBase];
    colourFirst([&](const Value& spec) { return R_FEJKERES(db, spec, Value(text)); }, colour);
  }
};

table::WorkArea* areaNo(int n) { return n > 0 ? table::workAreas().area(n) : nullptr; }

}  // namespace

std::string captionText(const std::string& title) { return rt::strtran(rt::strtran(title, "-;"), ";", " "); }

[[noreturn]] void SEEKMAKROERROR(const rt::ErrorInfo& e) {
  // The browse goes on over its tables: the log must not close them.
  ERRORLOG(e, 2, LogTables::Keep);
  rt::breakSequence();
}

Value SEEKFELTOLT(const Value& browseData, std::string* type) {
  VAB_PROC("SEEKFELTOLT");
  auto d = asBrowseData(browseData);
  if (type) type->assign(1, 'U');
  if (!d) return {};
  SeekControls c{*d};
  const int file = d->num(BrowseData::nFile), work = d->num(BrowseData::nDBWork);

  // A fault met while logging another one ends the section without a second log.
  auto logging = std::make_shared<bool>(false);
  rt::PrivateScope scope;
  Value& oldError = scope.declare("bOldError");
  oldError = rt::setErrorBlock(Value(rt::errorHandlerBlock([logging](rt::ErrorInfo& e) -> Value {
    if (*logging) rt::breakSequence();
    *logging = true;
    SEEKMAKROERROR(e);
  })));
  Value key;
  bool ok = false;
  try {
    ok = rt::beginSequence([&] {
      // The key is the order's own compiled key, read in the area the browse reads through.
      table::WorkArea* a = work != file && work > 0 ? areaNo(work) : table::workAreas().currentArea();
      if (!a) return;
      key = a->keyValue();
      if (key.isNil()) return;
      const int length = static_cast<int>(rt::utf8Length(DATATOSTR(key)));
      if (c.field) c.field->setBufferLength(length);
    });
  } catch (const rt::RuntimeError& e) {
    // A fault raised past the error block (the block never saw it) is logged the same way.
    if (!e.info().seenByHandler && !*logging) ERRORLOG(e.info(), 2, LogTables::Keep);
    ok = false;
  }
  rt::setErrorBlock(oldError);
  if (!ok) key = Value();

  const char t = rt::typeLetter(key.type());
  if (type) *type = std::string(1, t == 'M' ? 'C' : t);
  if (key.isString() || key.isDate()) {
    if (c.field) c.field->setText("");
    return Value("");
  }
  if (key.isNumeric()) {
    if (c.field) c.field->setText(rt::str(0, c.field->bufferLength()));
    return Value::number(0);
  }
  return {};
}

Value RENDNEVSET(const Value& browseData) {
  VAB_PROC("RENDNEVSET");
  auto d = asBrowseData(browseData);
  if (!d) return {};
  SeekControls c{*d};
  const Value db = (*d)[BrowseData::aDataBase];
  const Value names = (*d)[BrowseData::aBRendNev];
  const bool sortWork = (*d)[BrowseData::lSortWork].logicalOr(false);
  table::WorkArea* cur = table::workAreas().currentArea();
  table::WorkArea* work = areaNo(d->num(BrowseData::nDBWork));

  if (!sortWork && rt::isEmpty(names)) {
    if (cur && cur->order() > 0) {
      const Value spec = ELEME(db, 3 + static_cast<size_t>(cur->order()));
      const Value block = ELEME(spec, 5);
      const std::string text = captionText(ELEME(spec, 3).stringOr(""));
      if (!rt::isEmpty(block)) c.showButton(text, ADATKERESBLK(browseData, block));
      else c.showCaption(text);
      return SEEKFELTOLT(browseData);
    }
    c.showCaption("Rekordszám");
    if (c.field) {
      c.field->setBufferLength(8);
      c.field->setText("");
    }
    return Value::number(0);
  }

  if (rt::isEmpty(names)) {
    // A work table sorted by one field: its second field names the field sorted by.
    Value result;
    std::string text;
    const std::string sortField = work ? work->fieldName(2) : std::string();
    const int n = cur ? cur->fieldCount() : 0;
    for (int i = 1; i <= n && !sortField.empty(); ++i) {
      if (cur->fieldName(i) != sortField) continue;
      text = captionText(ELEME(ELEME(db, 2), static_cast<size_t>(i)).stringOr(""));
      Value block;
      if (db.isArray())
        for (size_t s = 4; s <= db.asArray()->size() && block.isNil(); ++s) {
          const Value spec = db.asArray()->items[s - 1];
          if (ELEME(spec, 2).stringOr("") == sortField && !rt::isEmpty(ELEME(spec, 5))) block = ELEME(spec, 5);
        }
      if (block.isNil()) c.showCaption(text, false);
      else c.showButton(text, ADATKERESBLK(browseData, block), false);
      result = SEEKFELTOLT(browseData);
      c.colourFirst([i](const Value& spec) { return spec.isNumeric() && spec.asNumber() == i; }, AKTINDEXCOLOR());
      break;
    }
    if (text.empty()) {
      Value descriptor, sortFields;
      if (cur && rt::findVar(cur->alias(), descriptor)) {
        rt::findVar("aSortField", sortFields);
        const Value first = ELEME(sortFields, 1);
        c.showCaption(captionText(lookup::FEJGEN(descriptor, first)), false);
        c.colourFirst([&](const Value& spec) { return util::logicalIfExists("FKERES", {spec, first}, false); },
                      AKTINDEXCOLOR());
      }
      result = SEEKFELTOLT(browseData);
    }
    return result;
  }

  // A work table with named orders: its index i is built on its field i + 1.
  if (!work) return {};
  std::vector<std::string> keys;
  for (int i = 1; i <= work->fieldCount() - 1; ++i) {
    std::string k = work->orderKey(i);
    if (k.empty()) break;
    keys.push_back(std::move(k));
  }
  const std::string current = work->order() > 0 ? work->orderKey() : std::string();
  size_t exact = 0, partial = 0;
  for (size_t i = 1; i <= keys.size(); ++i) {
    const std::string field = work->fieldName(static_cast<int>(i) + 1);
    if (field == current) exact = i;
    else if (!field.empty() && current.find(field) != std::string::npos) partial = i;
  }
  std::vector<Value> keyValues;
  for (const std::string& k : keys) keyValues.emplace_back(k);
  const Value keyList = Value::array(std::move(keyValues));
  Value result;
  for (size_t i = 1; i <= keys.size(); ++i) {
    const Value name = ELEME(names, i);
    const std::string shown = name.isArray() ? ELEME(name, 1).stringOr("") : name.stringOr("");
    if (i == exact || (exact == 0 && i == partial)) {
      if (name.isString()) {
        c.showCaption(shown);
        c.colourByHeading(shown, AKTINDEXCOLOR());
      } else if (name.isArray()) {
        c.showButton(shown, ADATKERESBLK(browseData, ELEME(name, 2)));
        c.colourByHeading(shown, AKTINDEXCOLOR());
      }
      result = SEEKFELTOLT(browseData);
      if (i == exact) break;
    } else if (R_INDEXKERES(keyList, work->fieldName(static_cast<int>(i) + 1))) {
      c.colourByHeading(shown, gui::colour::White);
    }
  }
  return result;
}

void ADATKERES(const Value& browseData, const Value& searchBlock) {
  VAB_PROC("ADATKERES");
  auto d = asBrowseData(browseData);
  if (!d) return;
  SeekControls c{*d};
  table::WorkAreas& areas = table::workAreas();
  const int area = areas.current();
  table::WorkArea* cur = areas.currentArea();
  const uint32_t rec = cur ? cur->recNo() : 0;
  // The order caption's double click hands over the order's index spec: its search block is
  // element 5.
  const Value block = searchBlock.isArray() ? ELEME(searchBlock, 5) : searchBlock;
  const Value answer = block.isBlock() ? rt::evalBlock(block) : Value();
  areas.select(area);
  cur = areas.currentArea();
  if (cur && answer.isArray() && !answer.asArray()->items.empty()) {
    const Value v = answer.asArray()->items[0];
    const int file = d->num(BrowseData::nFile), work = d->num(BrowseData::nDBWork);
    bool found = cur->seek(v);
    if (!found && file != work)
      if (table::WorkArea* w = areaNo(work)) found = w->seek(v);
    if (found) {
      std::string text;
      if (v.isString()) text = v.asString();
      else if (v.isNumeric()) text = rt::str(v.asNumber(), c.field ? c.field->bufferLength() : 10);
      else text = DATATOSTR(v);
      if (c.field) c.field->setText(text);
      if (c.grid) c.grid->refreshAll();
    } else {
      cur->goTo(rec);
    }
  }
  if (auto g = control<gui::Control>((*d)[BrowseData::oBrowse])) g->setFocus();
}

Value ADATKERESBLK(const Value& browseData, const Value& searchBlock) {
  return Value(rt::CodeBlock::fromFunction([browseData, searchBlock](Args) {
    ADATKERES(browseData, searchBlock);
    return Value();
  }));
}

VAB_REGISTER(ui_browse_seek_field) {
  rt::registerFunction("RENDNEVSET", [](Args a) { return RENDNEVSET(a[1]); }, 1, 1);
  rt::registerFunction(
      "SEEKFELTOLT",
      [](Args a) {
        std::string type;
        Value r = SEEKFELTOLT(a[1], &type);
        if (a.count() >= 2) a.ref(2) = Value(type);
        return r;
      },
      1, 2);
  rt::registerFunction(
      "SEEKMAKROERROR",
      [](Args a) -> Value {
        if (rt::ErrorInfo* e = rt::errorFromValue(a[1])) SEEKMAKROERROR(*e);
        rt::breakSequence();
      },
      1, 1);
  rt::registerFunction(
      "ADATKERES",
      [](Args a) {
        ADATKERES(a[1], a[2]);
        return Value();
      },
      2, 2);
  rt::registerFunction("ADATKERESBLK", [](Args a) { return ADATKERESBLK(a[1], a[2]); }, 2, 2);
}

}  // namespace vab::browse
