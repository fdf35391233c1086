// The layout of address labels (labels side by side, lines a label, the feeds and the page
// length), stored shared and per user, and the number of copies of each label.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::correspondence {

struct LabelLayoutValues {
  double across = 0, lines = 0, firstFeed = 0, rowFeed = 0, pageLength = 0;
};

// The five lines of a layout file (a missing or non-numeric line reads 0); false when the file
// cannot be read.
// A file that is there but cannot be used sets `unreadable` and is named to the user.
bool readLabelLayout(const std::string& file, LabelLayoutValues& out, bool* unreadable = nullptr);
std::vector<std::string> labelLayoutLines(const LabelLayoutValues& v);
// The layout file to read: the user's own ("PRET" prefix) when it exists, else the shared one
// found on the data path, else `shared` unchanged.
std::string labelLayoutFile(const std::string& shared);

// ETIKSET(cTitle, cFile): the layout window.
void ETIKSET(const rt::Value& title, const rt::Value& file);
// ETIKDBB(): the copies of each label, 0 when cancelled.
int ETIKDBB();

}  // namespace vab::correspondence
