#include "util/firm_name.h"

#include "platform/rt/strings.h"
#include "util/value_text.h"

namespace vab {

bool firmBegins(std::string_view code) { return FELHNEV().starts_with(rt::upper(code)); }

}  // namespace vab
