// The closed-period check of documents: the journal periods, and in the branch installations
// the last hand-over to the head office.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// NAPDELL(date, [number], [log field], [direct]): true when a document of that date (and
// number) may still be recorded, changed or cancelled; a refusal is shown ("Lezárt időszak !")
// once and answers false. The caller's work area is current again afterwards.
bool NAPDELL(const rt::Value& date, const rt::Value& number = {}, const rt::Value& logField = {},
             const rt::Value& direct = {});
// The same test without the box, for jobs that walk many documents and name what they kept.
bool dayOpen(const rt::Value& date);

}  // namespace vab::sales
