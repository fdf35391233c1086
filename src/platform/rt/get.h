// The runtime Get: one variable edited as text under a picture. It owns the edit buffer, the
// template that tells which positions take which characters, the value type, the value the
// editing began with and the cursor. Entry fields keep one inside and show its buffer.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::rt {

class Get {
 public:
  // `block` reads the variable without argument and stores its one argument.
  explicit Get(Value block, std::string picture = {});

  // Enters the editing state: the variable's value becomes the original, the buffer is built
  // from it and the cursor goes to the first input position.
  void setFocus();
  // The buffer built anew from the variable (the original stays).
  void updateBuffer();

  char type() const { return type_; }  // 'C', 'N', 'D', 'L' or 'U'
  const std::string& picture() const { return picture_; }
  std::string buffer() const;
  // A buffer set from outside keeps the template; a shorter text is padded with blanks.
  void setBuffer(std::string_view text);
  int length() const { return static_cast<int>(buf_.size()); }
  int pos() const { return pos_; }
  void setPos(int p);
  // Buffer position of the decimal point of a numeric Get; 0 when it has none.
  int decPos() const { return decPos_; }
  const Value& original() const { return original_; }
  // True after a character was typed into the last input position.
  bool typeOut() const { return typeOut_; }
  // True when the last insert/overstrike was refused by the picture.
  bool rejected() const { return rejected_; }

  Value varGet() const;
  void varPut(const Value& v);

  // Typing: the character goes to the cursor (or the next input position) when the template
  // takes it there; the cursor moves on. A refused character leaves the buffer as it was.
  bool insert(std::string_view ch);
  bool overstrike(std::string_view ch);

  void right();
  void left();
  void home();
  void end();  // after the last non-blank character (at most the last input position)
  void wordRight();
  void wordLeft();
  void backSpace();
  void del();  // the character under the cursor
  void delEnd();
  void delWordRight();
  void delWordLeft();
  // Numeric Get: the buffer formatted from its value and the cursor behind the decimal point.
  void toDecPos();

  // The variable gets the original value back and the buffer shows it.
  void undo();
  // The buffer's value stored into the variable.
  void assign();
  // The buffer's value: a character buffer without the literals of an "@R" picture, a number,
  // a date or a logical.
  Value untransform() const;
  // True when the template takes input at the 1-based position.
  bool isEditable(int p) const;

 private:
  void build(const Value& v);
  bool fits(char32_t& c, int p) const;
  bool put(std::string_view ch, bool ins);
  int runEnd(int p) const;  // last position of the input run that holds p
  int firstEditable() const;
  int lastEditable() const;
  double numericValue(int* decimals) const;

  Value block_;
  std::string picture_;
  std::u32string buf_;
  std::u32string tmpl_;
  char type_ = 'U';
  bool upperAll_ = false;
  bool insertLiterals_ = false;
  int pos_ = 1;
  int decPos_ = 0;
  bool typeOut_ = false;
  bool rejected_ = false;
  Value original_;
};

// The runtime's insert setting (setting 29) of the current task.
bool insertMode();
void setInsertMode(bool on);

}  // namespace vab::rt
