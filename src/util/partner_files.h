// Files that partners send (forwarded movements, article tables, price sheets): checked whole
// before anything of them is written. A file that fails is refused with a message that names it
// and the line, nothing of it is posted, it stays where it is for a second try, and the program
// goes on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::table {
struct FieldDef;
}

namespace vab::util {

// What is wrong with a partner's file: the line (record or row, 1-based; 0 the file itself, its
// header) and why.
struct PartnerFault {
  size_t line = 0;
  std::string why;
};

// The header of a DBF file as it lies on disk: its length, the field descriptors and their end
// mark, no field of length 0, the record length their sum, the records within the file. Empty
// when sound; else why not.
std::string dbfHeaderFault(const std::string& path);

// A code (an article, a voucher number) that may go into a key, a list or a file name: no
// control characters, no path separators.
bool cleanCode(std::string_view code);

// A code as a message may show it: control characters as "?".
std::string visibleText(std::string_view text);

// Why a value from a partner's file cannot be written into a field of that definition as it
// is (another type, a number not finite or wider than the field, a text longer than it); empty
// when it can.
std::string fieldMisfit(const rt::Value& v, const table::FieldDef& f);

// "<file>: <n>. sor: <why>|..." in the interface language.
std::string partnerFileMessage(const std::string& file, const PartnerFault& fault);

// While it stands, a runtime error of the current task is not shown to its error block (whose
// handler would end the program for a partner's damaged file): it travels as RuntimeError to the
// check that catches it.
class QuietErrors {
 public:
  QuietErrors();
  ~QuietErrors();
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  rt::Value saved_;
};

}  // namespace vab::util
