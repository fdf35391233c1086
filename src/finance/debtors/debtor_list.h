// The debtor list: the selection form ADOS_BE, the list ADOS_LEV with its questions and the
// query of the open sales invoices, and the browse over the selected headers with the payment
// notice keys. The notices are printed by the correspondence printing (FIZFEL, called by name);
// the reminder mark is read and changed by FELDAT, FELSZAM, FIZFELUGYV and FFELVISSZA, called
// by name as well.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::debtors {

// The menu entry "Tartozó cégek listája": asks the criteria and, when the form is accepted,
// runs ADOS_LEV. `code` and `automatic` are handed on to the list unchanged.
void ADOS_BE(const rt::Value& code = {}, const rt::Value& automatic = {});

// The list over the criteria that ADOS_BE left in its private variables: the questions, the
// query into a work table "WD…", the browse, and every setting put back at the end.
void ADOS_LEV(const rt::Value& title, const rt::Value& code = {}, const rt::Value& category = {},
              const rt::Value& automatic = {});

// The notice-level flag of a reminder mark for the level asked ("" or " " all, "E" no notice
// yet, "M" after the first, "T" after the second): "1" when the invoice is listed, else "0".
std::string noticeLevelFlag(const std::string& mark, const std::string& level);

// Days late on `today` of an invoice due on `due`: the plain difference (negative before the
// due date, 0 without a due date).
long daysLate(rt::Date due, rt::Date today);

}  // namespace vab::finance::debtors
