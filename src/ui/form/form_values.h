// The values of a generated entry form: AGETGEN fills the PRIVATE array aGet from the current
// record (or with defaults for a new one) and completes the field descriptions; AGETFELD writes
// aGet back, enciphers the fields kept enciphered and stores the record checksum. Beside aGet
// the form keeps the remark array (full memo texts, markers of logical fields), the remark array
// of the enclosing form, the memo clipboard and the memo open flag: these live per task, so the
// forms of two function threads never see each other's memos.
//
// A field description (GetFieldSpec) is an array: [1] field reference, [2] WHEN, [3] VALID,
// [4] picture, [5] code explanation, [6] default for a new record, [7] display-only marker,
// [8] help name, [10] width text, [11] font. The field reference is a field number of the
// form's table, {table descriptor, offset, field number} for another table's field, or an array
// of five or more {caption, value block, type, slot, name, ...} for a value bound to no field.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// ---- field references ----------------------------------------------------------------------

struct FieldRef {
  enum class Kind { Own, Other, Unbound, Invalid } kind = Kind::Invalid;
  int slot = 0;       // position of the value in aGet
  int field = 0;      // field number in its table (Own, Other)
  std::string alias;  // Other: the other table's alias
  rt::Value spec;     // Other: the other table's descriptor; Unbound: the reference array
};
// Decodes element 1 of a field description.
FieldRef fieldRefOf(const rt::Value& fieldSpec);
// Element n of an array, NIL when it is missing (ELEME).
rt::Value elem(const rt::Value& array, size_t n);
// Sets element n of a field description, growing it with NILs when it is shorter.
void setElem(const rt::Value& array, size_t n, const rt::Value& v);

// ---- per-task state of the form engine ----------------------------------------------------

// The remark array of the running form (NIL when none) and that of the enclosing form.
rt::Value remarkArray();
void setRemarkArray(const rt::Value& a);
rt::Value savedRemarkArray();
void setSavedRemarkArray(const rt::Value& a);
// The memo clipboard ("" when empty).
std::string memoClipboard();
void setMemoClipboard(const std::string& text);
// Set while a memo field is typed inline after entering it.
bool memoOpenFlag();
void setMemoOpenFlag(bool on);

namespace form_detail {
// Forgets the state of every task (tests).
void resetAllTaskState();
}  // namespace form_detail

// ---- the routines ----------------------------------------------------------------------------

// AGETGEN(descriptor (unused), aField, nJel, nMemo = 20, refill flag, target array = aGet).
void AGETGEN(const rt::Value& descriptor, const rt::Value& fields, int nJel, const rt::Value& nMemo = {},
             const rt::Value& refill = {}, const rt::Value& target = {});
// AGETFELD(aField, nJel, checksum addend): writes only when nJel < 3.
void AGETFELD(const rt::Value& fields, int nJel, const rt::Value& addend = {});
// Makes the enclosing form's remark array current again.
void AGETMEGJR();
void MGJSET(const rt::Value& slot, const rt::Value& v);
void SETCLIPMEMO(const std::string& text);
// {name, length, decimals} of field n of the current table, {NIL, NIL, NIL} beyond them.
rt::Value RFIELDINFO(int n);
// The numeric picture of a field: "9999999.99", with thousands separators in modes 3 and 4 when
// wished for (sepWish .T.) or when SMTagol is on for a field longer than 8 with two decimals.
std::string STRUPICGEN(const rt::Value& info, const rt::Value& sepWish, int nJel);
// A picture as wide as the number text `mask`; with a value given and mode 3 or more, with
// thousands separators.
std::string PIC_GEN(const std::string& mask, bool valueGiven, int mode);
// The VALID of a logical entry: the active entry's buffer is the language's yes letter or "N".
bool LOG_ELL();

}  // namespace vab
