// The archive copy of the partner table: taking an archive partner over into the open partner
// form (with its contact persons, written once the form is saved) and the archive partner list.
#pragma once

#include "platform/rt/value.h"

namespace vab::partners {

// F7 of the partner form: `tableEntries` the form's table entries (the five address entries
// follow them), `fields` its entry list.
void PARTROGZR(const rt::Value& tableEntries, const rt::Value& fields);
// The archive partners in a browse: Enter shows one in the form, F6 its contact persons.
void RPARTLIST();

// The PRIVATE of the partner form that holds the archive contact persons to take over; the form
// writes them under the partner's code once the partner is saved.
inline constexpr const char* kArchivePersons = "aArchSzem";
// Appends `persons` (each the field values of an archive contact person) to the live contact
// persons under the partner code `code`.
void writeArchivePersons(const rt::Value& persons, const rt::Value& code);

}  // namespace vab::partners
