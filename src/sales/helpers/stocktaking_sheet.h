// The stock-taking sheet: the selected articles with columns for the counters to fill in, and in
// the FEMIR installation one row per price level of each article's open lots.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// Prints the sheet over the list's work area nWork (field 1 the article); xExtra is the caller's
// extra column of the normal layout.
void LELTARIV(const rt::Value& nWork, const rt::Value& xExtra = {});
// The next lot row {purchase price, gross sale price, quantity} of the article, the last price
// level first; steps nWork back while more rows of the article are to come. Kept per task.
rt::Value GRKESZLDB(const rt::Value& nSite, const rt::Value& cArticle, const rt::Value& nWork);

}  // namespace vab::sales
