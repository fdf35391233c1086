#include "tools/labels/label_common.h"

#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::labels {

using rt::Value;

bool askYes(const std::string& question) {
  const std::string a =
      rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr(""));
  return a.starts_with("I");
}

std::vector<std::string> markerLines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.emplace_back(rt::alltrim(std::string_view(text).substr(at, end - at)));
    at = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

double leadingNumber(const std::string& text) { return rt::val(rt::alltrim(text)).value; }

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
