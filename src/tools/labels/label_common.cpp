#include "tools/labels/label_common.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/strings.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::labels {

using rt::Value;

bool sameKey(const Value& a, const Value& b) {
  if (a.isString() && b.isString()) return rt::rtrim(a.asString()) == rt::rtrim(b.asString());
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.type() != b.type()) return false;
  return rt::valuesEqual(a, b, true);
}

bool askYes(const std::string& question) {
  const std::string a =
      rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr(""));
  return a.starts_with("I");
}

Value askOne(const std::string& title, const std::string& label, const Value& start, const char* picture) {
  using util::callIfExists;
  auto value = std::make_shared<Value>(start);
  const Value data(rt::CodeBlock::fromFunction([value](rt::Args b) {
    if (b.count() >= 1 && !b[1].isNil()) *value = b[1];
    return *value;
  }));
  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  const Value window = Value::array({Value(8), Value(20), Value(12), Value(60), Value(), Value(true), Value(3), Value(1)});
  callIfExists("ABLAKNYIT", {window, Value::array({Value(title), callIfExists("WMG", {Value("KJ")})})});
  int key = 27;
  while (rt::functionExists("READMODALR")) {
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(2), Value(label)});
    getList.asArray()->items.push_back(callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(1), Value(22), Value(), Value(), data, Value("xErtek"), Value(picture)}));
    key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    getList.asArray()->items.clear();
    if (key == 27 || !rt::isEmpty(*value)) break;
  }
  callIfExists("ABLAKZAR");
  return key == 27 ? Value() : *value;
}

std::vector<std::string> markerLines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(at, end - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\t')) line.remove_suffix(1);
    out.emplace_back(rt::alltrim(line));
    at = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

double leadingNumber(const std::string& text) { return rt::val(rt::alltrim(text)).value; }

std::string orderNumberText(const Value& number) {
  const double n = std::trunc(number.numberOr(0));
  const int digits = static_cast<int>(std::string(rt::alltrim(rt::str(n, 20, 0))).size());
  return rt::str(n, std::max(6, digits), 0);
}

std::string barcodeText(const Value& barcode) {
  if (barcode.isNumeric()) return std::string(rt::alltrim(DATATOSTR(barcode)));
  return barcode.stringOr("");
}

std::string code39Value(const Value& barcode) { return "*" + barcodeText(barcode) + "*"; }

Value ArticleView::field(int pos) const {
  if (!a_ || pos < 1 || pos > a_->fieldCount()) return {};
  return a_->fieldGet(pos);
}

std::string ArticleView::text(int pos) const {
  const Value v = field(pos);
  return std::string(rt::alltrim(v.isString() ? v.asString() : DATATOSTR(v)));
}

Value ArticleView::named(const char* name) const {
  if (!has(name)) return {};
  return a_->fieldGet(std::string_view(name));
}

}  // namespace vab::labels
