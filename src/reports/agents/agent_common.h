// What the agent lists share: small value helpers, the invoice header of a line read straight
// from its open work area, and the temporary work table a list fills, browses and erases.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/value.h"
#include "platform/table/dbf.h"
#include "util/array_values.h"

namespace vab::table {
class WorkArea;
}

namespace vab::agents {

using util::arr;
using util::item;
// The agent table is kept (its descriptor and its file).
bool agentTableHere();
table::WorkArea* areaNo(int n);
table::WorkArea* current();
// A table of a PUBLIC descriptor selected without a lock in `order`; its work area, 0 when none.
int openShared(const char* desc, int order);
// The date in the program's date format ("" for the empty date).
std::string dateText(const rt::Date& d);
// A computed column or criterion {heading, block, type}.
rt::Value computed(const std::string& heading, std::function<rt::Value()> fn, const std::string& src, const char* type = "N");

// The invoice header of the current line of the line table, found in the header's own work area
// by the line's number (index order 1). `found` false when the line has no header.
struct LineHeader {
  bool found = false;
  rt::Date performed;
  double rate = 1;  // 1 when the header has none
  rt::Value agent;  // the header's agent field as stored (NIL when the field is not there)
  double customer = 0;
};
class HeaderReader {
 public:
  // `headerArea`: the invoice headers open in this task; `agentPos`: the agent field's position.
  HeaderReader(int headerArea, int agentPos);
  const LineHeader& of(const rt::Value& number);
  table::WorkArea* area() const;

 private:
  int area_, agentPos_;
  std::string last_;
  LineHeader h_;
};

// A report's work table "WS" + time of day in the work directory: created with its structure and
// its one index, open with a file lock in this task, its descriptor in the PRIVATE named after
// it (and `cID`, `DbNev`), closed and erased however the report ends. With an auxiliary
// record-number table over it ("WD"/"WI"), that goes too.
class ReportTable {
 public:
  ReportTable() = default;
  ~ReportTable();
  ReportTable(const ReportTable&) = delete;
  ReportTable& operator=(const ReportTable&) = delete;

  // False (with a message) when the table could not be made.
  bool create(const std::string& title, const std::vector<table::FieldDef>& fields, const std::vector<std::string>& titles,
              const std::string& key, const std::string& indexTitle);
  // The auxiliary table of record numbers over the work table, in its first field's order.
  void buildRecordTable();
  // The browse of the work table (over the auxiliary table when there is one).
  void browse(const rt::Value& columns, const rt::Value& sums);

  int area = 0, auxArea = 0;
  std::string id, auxName;
  rt::Value desc;

 private:
  std::string dir_;
  std::unique_ptr<rt::PrivateScope> scope_;
};

}  // namespace vab::agents
