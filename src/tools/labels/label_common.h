// Small helpers the label functions share: the yes/no question, the marker files' lines and
// numbers, and the article record as the labels read it.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "platform/table/table.h"

namespace vab::labels {

// Equal keys: texts without their trailing blanks, numbers as numbers; values of two types never.
bool sameKey(const rt::Value& a, const rt::Value& b);
// The "IN" question of the standard message box; true on "I".
bool askYes(const std::string& question);
// A one-field entry window (Page Down confirms, Esc leaves): the value typed, NIL after Esc.
rt::Value askOne(const std::string& title, const std::string& label, const rt::Value& start, const char* picture);
// A marker file's lines (CR LF or LF), each trimmed.
std::vector<std::string> markerLines(const std::string& text);
// The number at the front of a text (leading blanks skipped); 0 without one.
double leadingNumber(const std::string& text);
// An order number right-aligned in six positions, or in as many as its digits need: the order
// numbers of this system (year, site, counter) are ten digits long and never print as stars.
std::string orderNumberText(const rt::Value& number);
// The Code 39 text of a barcode value: "*", the value, "*". A number is written without its
// leading blanks; a text stays as it is, trailing blanks and leading zeros included.
std::string code39Value(const rt::Value& barcode);
// The barcode value as text, the same way, without the asterisks.
std::string barcodeText(const rt::Value& barcode);

// The current record of an article table (an empty record past its end).
class ArticleView {
 public:
  explicit ArticleView(table::WorkArea* a) : a_(a) {}
  rt::Value field(int pos) const;
  double number(int pos) const { return field(pos).numberOr(0); }
  // A text field as stored (trailing blanks included) and trimmed on both sides.
  std::string raw(int pos) const { return field(pos).stringOr(""); }
  std::string text(int pos) const;
  bool has(const char* name) const { return a_ && a_->fieldPos(name) > 0; }
  rt::Value named(const char* name) const;
  rt::Value barcode() const { return named("AVONALKOD"); }

 private:
  table::WorkArea* a_;
};

}  // namespace vab::labels
