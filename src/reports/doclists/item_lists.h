// The item-level selective lists and their report form.
#pragma once

#include "platform/rt/value.h"

namespace vab::doclists {

// kind: 0 the main article master's items, any other number the other goods'. reportColumns:
// not empty, the columns come from the column chooser; reportCriteria: not empty, the report
// criteria and no further criteria.
void SZLAT_LEV(const rt::Value& kind, const rt::Value& reportColumns = {}, const rt::Value& reportCriteria = {});
void RENDT_LEV(const rt::Value& reportColumns = {}, const rt::Value& reportCriteria = {});
void BSZT_L(const rt::Value& reportColumns = {}, const rt::Value& reportCriteria = {});
void SRENDT_L(const rt::Value& reportColumns = {}, const rt::Value& reportCriteria = {});

}  // namespace vab::doclists
