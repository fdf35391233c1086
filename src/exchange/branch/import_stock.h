// The head office's merge of a branch's stock, machines and worksheets, lots and lot use, the
// receipt log record of the import and the branch's stock-taking files.
//
// Stock is replaced, not added. Machines and worksheets of every branch are kept in the sub-folder
// "KIREND\" with the branch id in front of each machine code; a worksheet that belongs to another
// branch's machine is never written over. Lot serials and the movement numbers lot use refers to
// are moved into the branch's own range; a serial that would land in another branch's range, or
// not fit its field, refuses the archive.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exchange/branch/import_documents.h"
#include "exchange/branch/import_frame.h"
#include "platform/rt/value.h"

namespace vab::branch {

// A received stock record (central and received current): skipped when the run does not take its
// warehouse, else appended or its quantities and values replaced from field 3 on.
void mergeStock(RecordContext& ctx);

// A received machine or worksheet against the central table of "KIREND\".
void mergeMachine(RecordContext& ctx);
// `foreign`: worksheet numbers whose central worksheet belongs to another branch's machine.
void mergeWorksheet(RecordContext& ctx, const std::vector<std::string>& foreign);

// The branch's range of lot serials for the text width of a received serial.
SerialRange lotSerialRange(const ImportFrame& frame, int serialWidth);
// The branch's range of movement numbers: the movement section's when it ran, else from the
// central serial width.
SerialRange movementRange(const ImportFrame& frame);
// A lot use document number in the central numbering: a movement number (below 10000000) moved
// into the branch's range and written at `width`; nullopt when it belongs to another branch.
std::optional<std::string> lotUseDocument(const SerialRange& movements, const std::string& number, size_t width);

// The lot use of the received KGYKSZL against the central one (both open, received on its first
// record), by document line.
bool mergeLotUse(ImportFrame& frame, table::WorkArea& central, table::WorkArea& received, const SerialRange& lots,
                 const SerialRange& movements);

// The receipt log record of the import, into the open central MFOGAD (current).
bool writeReceiptLog(ImportFrame& frame, table::WorkArea& log);

// The stock-taking files received as LEL<digits>.DBF with their RAK<digits>.DBF, under the names
// the head office keeps them ("LE" / "RA", the branch digit, the digits); what was not copied is
// said in `notCopied`. False when a copy failed.
bool copyStockTakingFiles(const ImportFrame& frame, std::vector<std::string>* notCopied = nullptr);

}  // namespace vab::branch
