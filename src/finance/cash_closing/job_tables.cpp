#include "finance/cash_closing/job_tables.h"

#include <span>
#include <vector>

#include "db/access/access.h"
#include "finance/tables/form_helpers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/lookup/code_fields.h"
#include "ui/lookup/code_lookup.h"

namespace vab::finance::closing {

using rt::Value;

namespace {

bool memvar(const char* name, Value& out) { return rt::findVar(name, out); }

}  // namespace

Value jobTable() {
  Value tema;
  if (!memvar("tema", tema) || !TableDesc::isDescriptor(tema)) return Value();
  return tema;
}

bool projectTableExists() {
  Value p;
  return memvar("rprojekt", p);
}

std::string jobProject(const Value& jobNumber) {
  const Value tema = jobTable();
  if (tema.isNil() || rt::isEmpty(jobNumber)) return {};
  const Value project = lookup::KODKIF(tema, jobNumber, Value(3), Value(false));
  return project.isString() ? std::string(rt::alltrim(project.asString())) : std::string();
}

bool jobNumberValid(const Value& emptyOk, const Value& showText) {
  const Value tema = jobTable();
  if (tema.isNil()) return true;
  Value fields;
  memvar("aTemaFld", fields);
  std::vector<Value> args{tema, Value(), emptyOk, showText, Value(TEMASOR()), fields};
  return lookup::KODELLEDIT(rt::Args{std::span<Value>(args)});
}

}  // namespace vab::finance::closing
