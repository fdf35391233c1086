// What the envelope, label and letter prints share about partners: the partner table positioned
// on a code, the address lines of the current partner (CIMGEN of the address routines, asked by
// name), the sender of the current site, and the installation tests they make.
#pragma once

#include <string>

#include "platform/rt/value.h"
#include "platform/table/table.h"

namespace vab::correspondence {

// The caller's work area, given back when this ends.
class AreaKeeper {
 public:
  AreaKeeper();
  ~AreaKeeper();
  AreaKeeper(const AreaKeeper&) = delete;
  AreaKeeper& operator=(const AreaKeeper&) = delete;

 private:
  int area_;
};

// The partner table selected in code order and positioned on the partner of `code`, or on the
// first partner when no partner has it; nullptr when the table cannot be opened, is empty or the
// partner is deleted.
table::WorkArea* partnerOn(const rt::Value& code);

struct AddressParts {
  std::string city, postcode, street;
  rt::Value lines;  // the address routine's five lines as it gave them
};
// The address of the current partner record.
AddressParts addressOfCurrent();
// The address routine exists; otherwise the user is told that `what` is not available.
bool addressRoutineThere(const std::string& what);

struct Sender {
  std::string name, address;
};
// The sender of envelopes: the record of the current site (field 2 the name, field 5 the postal
// address or field 4 the address); an edition of another program code takes the firm table.
Sender senderOfSite();

// The user firm name begins with the customer code (as "=" compares it).
bool firmIs(const char* code);
// The runtime's file test: the file in the task's data directory.
bool runtimeFile(const std::string& name);

}  // namespace vab::correspondence
