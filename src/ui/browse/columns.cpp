#include "ui/browse/columns.h"

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

class ColumnClass : public rt::Object {
 public:
  explicit ColumnClass(bool multiLine) : multiLine_(multiLine) {}
  std::string className() const override { return multiLine_ ? "MultiLineColumnR" : "XbpColumnR"; }
  Value callMethod(std::string_view name, Args args) override {
    const std::string n = rt::upperName(name);
    if (n == "NEW") return Value(rt::ObjectPtr(newColumn(multiLine_)));
    if (n == "INITCLASS") return Value(multiLine_ ? MultiLineColumnRClass() : XbpColumnRClass());
    if (n == "CLASSNAME") return Value(className());
    return rt::Object::callMethod(name, args);
  }

 private:
  bool multiLine_;
};

}  // namespace

Value BrowseColumnR::getMember(std::string_view name) {
  const std::string n = rt::upperName(name);
  if (n == "XFLDSPEC") return xFldSpec;
  if (n == "ASZAZALEK") return aSzazalek;
  if (n == "CDATATYPE") return cDataType;
  if (n == "HEADING") return col_->heading;
  if (n == "FOOTING") return col_->footing;
  if (n == "PICTURE") return col_->picture;
  if (n == "WIDTH") return col_->width;
  if (n == "CARGO") return col_->cargo;
  if (n == "HEADINGCARGO") return col_->headingCargo;
  if (n == "DATALINK") return col_->dataBlock ? Value(col_->dataBlock) : Value();
  if (n == "COLORBLOCK") return colorBlock;
  if (n == "DATAAREA") {
    auto area = gui::columnDataArea(col_);
    return area ? Value(rt::ObjectPtr(area)) : Value();
  }
  return rt::Object::getMember(name);
}

void BrowseColumnR::setMember(std::string_view name, const Value& v) {
  const std::string n = rt::upperName(name);
  if (n == "XFLDSPEC") xFldSpec = v;
  else if (n == "ASZAZALEK") aSzazalek = v;
  else if (n == "CDATATYPE") cDataType = v;
  else if (n == "HEADING") col_->heading = v.stringOr("");
  else if (n == "FOOTING") col_->footing = v.stringOr("");
  else if (n == "PICTURE") col_->picture = v.stringOr("");
  else if (n == "WIDTH") col_->width = static_cast<int>(v.numberOr(0));
  else if (n == "CARGO") col_->cargo = v;
  else if (n == "HEADINGCARGO") col_->headingCargo = v;
  else if (n == "DATALINK") col_->dataBlock = v.isBlock() ? v.asBlock() : nullptr;
  else if (n == "COLORBLOCK") colorBlock = v;
  else rt::Object::setMember(name, v);
}

Value BrowseColumnR::callMethod(std::string_view name, Args args) {
  const std::string n = rt::upperName(name);
  Value me{rt::ObjectPtr(shared_from_this())};
  if (n == "DESTROY") {
    Destroy();
    return me;
  }
  if (n == "SETCOLORBLK") {
    SetColorBlk(args[1]);
    return me;
  }
  if (n == "CREATE" || n == "INIT") return me;
  if (n == "CLASSNAME") return Value(className());
  return rt::Object::callMethod(name, args);
}

void BrowseColumnR::Destroy() {
  xFldSpec = aSzazalek = cDataType = col_->headingCargo = Value();
}

void BrowseColumnR::adopt(gui::BrowseColumnPtr col, gui::Browse& grid) {
  col_ = std::move(col);
  col_->object = weak_from_this();
  std::weak_ptr<BrowseColumnR> self = weak_from_this();
  gui::Browse* g = &grid;
  col_->colorBlock = rt::CodeBlock::fromFunction([self, g](Args args) -> Value {
    auto me = self.lock();
    if (!me || !me->colorBlock.isBlock()) return Value();
    const Value pair = rt::evalBlock(me->colorBlock, args.span());
    if (!pair.isArray() || pair.asArray()->size() != 2) return Value();
    // A NIL or unusable colour number keeps the default of its part.
    auto colourOf = [](const Value& n, const QColor& fallback) {
      const QColor c = n.isNumeric() ? gui::colorFromNumber(static_cast<long>(n.asInt())) : QColor();
      return c.isValid() ? c : fallback;
    };
    const Value fg = pair.asArray()->items[0];
    const Value bg = pair.asArray()->items[1];
    if (!fg.isNumeric() && !bg.isNumeric()) return Value();
    const gui::BrowseColor normal = g->colors().front();
    return Value(g->colorEntry({colourOf(fg, normal.fg), colourOf(bg, normal.bg)}));
  });
}

void BrowseColumnR::SetColorBlk(const Value& bColor) {
  colorBlock = Value(rt::CodeBlock::fromFunction([bColor](Args) { return BR_SZINCONV(bColor); }));
}

Value BR_SZINCONV(const Value& bColor) {
  Value pair = rt::evalBlock(bColor);
  if (rt::isEmpty(pair) || !pair.isArray() || pair.asArray()->size() != 2) return pair;
  const Value fg = pair.asArray()->items[0];
  const Value bg = pair.asArray()->items[1];
  // A background that is no number cannot be ordered against the palette: left as it came.
  if (!bg.isNumeric()) return pair;
  const double b = bg.asNumber();
  if (b == 2) return Value::array({fg.isNumeric() && fg.asNumber() == 1 ? Value(7) : fg, Value(15)});
  if (b == 6) return Value::array({Value(14), Value(15)});
  if (b > 7 || b <= 0) return pair;
  return Value::array({Value(), Value()});
}

rt::ObjectPtr XbpColumnRClass() {
  static rt::ObjectPtr cls = std::make_shared<ColumnClass>(false);
  return cls;
}
rt::ObjectPtr MultiLineColumnRClass() {
  static rt::ObjectPtr cls = std::make_shared<ColumnClass>(true);
  return cls;
}

std::shared_ptr<BrowseColumnR> newColumn(bool multiLine) {
  auto c = std::make_shared<BrowseColumnR>(multiLine);
  c->column()->object = c;
  return c;
}

std::shared_ptr<BrowseColumnR> asColumn(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<BrowseColumnR>(v.asObject()) : nullptr;
}

VAB_REGISTER(browse_columns) {
  rt::registerFunction("XBPCOLUMNR", [](Args) { return Value(XbpColumnRClass()); }, 0, 0);
  rt::registerFunction("MULTILINECOLUMNR", [](Args) { return Value(MultiLineColumnRClass()); }, 0, 0);
  rt::registerFunction("BR_SZINCONV", [](Args a) { return BR_SZINCONV(a[1]); }, 1, 1);
}

}  // namespace vab::browse
