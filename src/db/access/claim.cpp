#include "db/access/claim.h"

#include "db/access/access.h"
#include "platform/table/table.h"

namespace vab {

Claim appendClaimed(const rt::Value& desc, const std::function<bool()>& taken, const std::function<void()>& writeKey) {
  auto& areas = table::workAreas();
  table::WorkArea* wa = areas.area(areas.areaOf(TableDesc(desc).alias()));
  if (!wa) return Claim::Refused;
  if (!wa->lockHeader()) {
    DB_ERROR(desc, DBIO_APPEND);
    return Claim::Refused;
  }
  struct Release {
    table::WorkArea* wa;
    ~Release() {
      try {
        wa->unlockHeader();
      } catch (...) {
      }
    }
  } release{wa};
  if (taken()) return Claim::Taken;
  if (!DB_IO(desc, DBIO_APPEND)) return Claim::Refused;
  writeKey();
  DB_IO(desc, DBIO_COMMIT);
  return Claim::Appended;
}

}  // namespace vab
