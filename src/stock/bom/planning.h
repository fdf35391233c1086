// Production planning: a planning table of its own per run (one row per article that has a bill
// of materials, with the quantity planned), listed by criteria with the stock in the material
// warehouse and the producible quantity beside it; F5 zeroes the plan, F6 lists a further
// selection of the same table, F7 shows the material requirement of the rows selected.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "platform/table/dbf.h"

namespace vab::stock::bom {

void TERVEZ();
void TERV_LEV(const rt::Value& aDbFile);
rt::Value TERV_LEV2(const rt::Value& x, const rt::Value& aDbFile);
void NULLAZ(const rt::Value& aDbFile, const rt::Value& field);

// The article-number field of the planning and requirement tables: numeric as wide as the
// article-number picture when article numbers are numbers, else text as wide as the key.
table::FieldDef articleKeyField();
// The first heading widened for a text key longer than 8 characters (key + 1 below 12, else
// key + 2); the heading as it is otherwise.
std::string widenedHeading(const std::string& heading);
// An article number as that key field holds it.
rt::Value keyValue(const table::FieldDef& key, const rt::Value& article);

// A work table of the planning or the requirement list: "WD" + the time of day + a part of its
// own in the work directory, its index "WI" + the same time, open in this task; closed and
// erased when this object goes, however the run ends.
class PlanTable {
 public:
  PlanTable(const std::vector<table::FieldDef>& fields, const std::string& title, const rt::Value& fieldTitles, const rt::Value& headings,
            bool unique);
  ~PlanTable();
  PlanTable(const PlanTable&) = delete;
  PlanTable& operator=(const PlanTable&) = delete;

  explicit operator bool() const { return area_ != 0; }
  const rt::Value& descriptor() const { return desc_; }
  int area() const { return area_; }
  std::vector<std::string> files() const;

 private:
  std::string alias_;
  rt::Value desc_;
  int area_ = 0;
};

}  // namespace vab::stock::bom
