// The job and project tables of the installations that keep a job number on cash voucher items
// (PTARTET's optional PTTEMASZAM). The system never creates them: the memvar `tema` holds the
// descriptor of the job table (field 1 the job number, field 3 a short project code), `aTemaFld`
// the columns of its picker and `rprojekt` the descriptor of the project table. Where a memvar
// does not exist, what uses it is off.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::closing {

// The job table's descriptor (`tema`), NIL when the memvar does not exist or is no descriptor.
rt::Value jobTable();
// The memvar `rprojekt` exists: voucher PDF names carry the projects of their items.
bool projectTableExists();
// Field 3 (the project code) of the job `jobNumber` in `tema`, trimmed; "" without the table, for
// an empty number or a job not found.
std::string jobProject(const rt::Value& jobNumber);
// VALID of a job-number entry field: the code is checked against `tema` with the picker of
// `aTemaFld` in TEMASOR's order (KODELLEDIT); true, unchecked, where the installation keeps no
// job table.
bool jobNumberValid(const rt::Value& emptyOk = rt::Value(true), const rt::Value& showText = {});

}  // namespace vab::finance::closing
