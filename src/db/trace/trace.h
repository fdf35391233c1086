// The change trace: when the installation has the tables TRANZF (one row per change) and TRANZT
// (one row per changed field), saved forms, in-cell edits, deletions and the finance functions
// record who created, modified or deleted which record, when, and how each field changed.
#pragma once

#include <string>
#include <utility>

#include "platform/rt/value.h"

namespace vab {

// Tracing is on: the trace tables exist (decided once per run) and it is not suspended.
bool TRACEKELL();
// A non-empty value suspends tracing for every thread; an empty one resumes it.
void TRACEKAPCSOL(const rt::Value& value);
// The descriptors tranzf/tranzt and the column sets TRFoSpec, TRLstSp, TRTFoSpec, TRTLstSp.
void TRACEFGEN();
// Writes one entry {alias, record, identifier, {field, old, new[, alias]}...}; kind: a letter,
// or a form mode (1 "F", other numbers "M").
void GTRACE(const rt::Value& entry, const rt::Value& kind);
// The entry of a saved form from its state object (aGetOriginal), its field specs and the
// caller's PRIVATE aGet; NIL when nothing changed. `mode` may become 1 (first filling).
rt::Value GTRACEKEPZ(const rt::Value& formState, const rt::Value& fieldSpecs, rt::Value& mode);
// The user name of a trace row: a text unchanged, a code looked up in the user table.
rt::Value TRFELHNEV(const rt::Value& user);
// A modification that is really the first filling of a document's first line.
bool ELSOTET(const rt::Value& entry);
// The 15-character windows of an old and a new value's text, from the same start.
std::pair<std::string, std::string> traceWindows(const std::string& oldText, const std::string& newText);

namespace trace_detail {
// Forgets the availability, the suspension and the user-name cache.
void reset();
}  // namespace trace_detail

}  // namespace vab
