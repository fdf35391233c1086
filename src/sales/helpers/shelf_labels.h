// Shelf labels of articles whose prices changed, and the small dialogs of the label functions.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// Collects the articles (from the changed-price list, or the records a marking table names),
// lets the counts be adjusted and sends the labels to the label printer.
void BARCODES(const rt::Value& cMarks = {});
// The number of labels (0 after Esc); `priceType` gets 1 to 3 in the VOZOVE installation.
int AGETIKDB(rt::Value* priceType = nullptr);
// The number of crate tickets (at most nMax); `label` becomes true when a crate label is wanted.
int LADAPLD(const rt::Value& nMax, const rt::Value& cPrefix, bool& label);
// Asks a barcode and positions the article browse on its article.
void VKODTKERES();

// Articles and their label counts as the clerk leaves them in the "Vonalkód work" browse (in
// `window`), the rows with a count above 0; nothing when printing is not started. The work table
// is the window's own (a name of its own in the work directory) and goes however the browse ends.
using LabelCounts = std::vector<std::pair<rt::Value, int>>;
std::optional<LabelCounts> labelCountsInBrowse(const LabelCounts& rows, const rt::Value& window);

}  // namespace vab::sales
