// Address labels for a selection of partners: up to three side by side, the name on one or two
// lines and three address lines, laid out by the label layout file.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::correspondence {

// The layout the label print uses: a value of the file is taken only when it is above 0; values
// outside 1..3 labels across or 6..11 lines a label keep the default and are told in `refused`.
struct LabelPrintLayout {
  int across = 2, lines = 9;
  double firstFeed = 0, rowFeed = 0, pageLength = 70;
};
// A layout file that is there but cannot be used sets `unreadable` (the user is told).
LabelPrintLayout labelPrintLayout(std::string* refused = nullptr, bool* unreadable = nullptr);

// The cells one label adds to the label lines (1-based line numbers 1, 2, 4, 5, 6; the others
// stay empty), each `width` + 3 characters.
std::vector<std::string> labelCells(const std::string& name, const std::string& city, const std::string& street,
                                     const std::string& postcode, int width, int lines);

// LVOGAPM(): the installation switch lVogap, when a routine of that name exists.
bool LVOGAPM();

// ETIKETT(nPartnerArea, nSelectionArea): the labels of the selection's partners.
void ETIKETT(const rt::Value& partnerArea, const rt::Value& selectionArea);

}  // namespace vab::correspondence
