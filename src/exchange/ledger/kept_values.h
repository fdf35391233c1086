// The values the ledger's small routines keep for the run, and the marker-file text they read.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace vab::ledger {

namespace kept {
// -1 (or an empty optional) until the first call.
extern std::atomic<int> nameKeyLength;
extern std::mutex mutex;  // guards the rest
extern std::optional<double> siteWarehouse;
extern std::optional<double> eurRate;
extern std::optional<bool> localWork;
extern std::string workDrive;
// A marker file's text (a few characters; anything larger is no setting of ours).
std::optional<std::string> markerText(const std::string& path);
}  // namespace kept

namespace helpers_detail {
// Forgets the values kept for the run (tests only).
void reset();
}  // namespace helpers_detail

}  // namespace vab::ledger
