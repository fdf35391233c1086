// The station key: a short text naming this workstation, written into the report log's ninth
// field so that each workstation's reporting task handles only its own rows.
#pragma once

#include <string>
#include <string_view>

namespace vab::tax {

// OSUSERAZON (width): formed once per run from the settings file's base name and kept; the
// first caller's width fixes the padding, later calls get the kept text whatever they ask.
std::string OSUSERAZON(int width);

// The key's rule on its own (no kept value): the base name after the last folder separator and
// before the last ".", a leading "MENT" dropped when more follows, `edition` put in front
// (empty: nothing), padded or cut to `width`.
std::string stationKeyFrom(std::string_view settingsFile, std::string_view edition, int width);

namespace station_key_detail {
// Forgets the kept key (tests only).
void reset();
}  // namespace station_key_detail

}  // namespace vab::tax
