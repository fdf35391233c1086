// Whether an article may leave the article master: no order, supply, stock record, goods
// movement or invoice line may still name it.
#pragma once

#include "platform/rt/value.h"

namespace vab::articles {

// TOROLHETO(cCode): true when no undeleted document line or stock record holds the code; else
// one message names every kind of use and the answer is false (false too, with a message, when
// the supplier order items cannot be opened). The caller's work area, record, order, open tables
// and SET DELETED stay as they were.
bool TOROLHETO(const rt::Value& code);

}  // namespace vab::articles
