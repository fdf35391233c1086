// Installation switches read from marker files in the data directory, the user firm name or a
// table file: the site's warehouse code, the retail site and its special value, one customer's
// variant switches, the order of article lists and whether goods groups are kept. All but the
// warehouse code are worked out on the first call and kept for the rest of the run.
#pragma once

#include "platform/rt/value.h"

namespace vab::lookup {

double TELEP_KOD();
double KISKERTPH();
double SPECKISKER(const rt::Value& nTelep);
bool BUSUT();
bool BUSUTKOZP();
bool BUSUTKIREND();
int AGLSTSOR();
bool VANARUCSOP();

// The marker files of the article picker's layout, looked for once per run.
struct ArticlePickerMarkers {
  bool noStock = false;     // KESZLNEM.TXT
  bool gross = false;       // BRUTELAR.TXT
  bool unitLayout = false;  // MEEGYNEM.TXT
  bool stockEarly = false;  // CIKKKSZL.TXT
};
ArticlePickerMarkers articlePickerMarkers();

namespace switches_detail {
// Forgets the kept values (tests only: a run keeps them to its end).
void reset();
}  // namespace switches_detail

}  // namespace vab::lookup
