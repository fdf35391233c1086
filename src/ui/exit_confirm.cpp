#include "ui/exit_confirm.h"

#include "platform/rt/registry.h"
#include "ui/msgbox.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {

bool KILEPMSG() {
  if (!util::markerFileFound("KILEPMSG.TXT")) return true;
  const std::string answer =
      RMESSAGEBOX({}, {}, rt::Value(txt("Kilép a programból ?", "Program beenden ?", "Exit program ?")), {},
                  rt::Value("IN"));
  return answer == std::string(1, "IJY"[R_NYELVM() - 1]);
}

VAB_REGISTER(exit_confirm) {
  rt::registerFunction("KILEPMSG", [](rt::Args) { return rt::Value(KILEPMSG()); }, 0, 0);
}

}  // namespace vab
