// The stock maintenance runs: the stock rebuild from the recorded documents (KESZLREG), the
// message of a run that did not complete (MHIBA) and the mark a started run leaves in the data
// directory until it ends.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock {

// "A feldolgozás nem futott le, meg kell ismételni !" in the interface language.
void MHIBA();

// The mark of a started maintenance run in the task's data directory ("KESZLFUT.TXT", holding
// the run's name); a run that breaks off leaves it standing.
class RunMark {
 public:
  explicit RunMark(const std::string& run);
  ~RunMark();
  RunMark(const RunMark&) = delete;
  RunMark& operator=(const RunMark&) = delete;
  // The run ended: the mark goes.
  void done();

 private:
  std::string path_;
};
// Whether a run's mark stands (a run broke off and must be repeated).
bool runMarkStands();

// Whether a maintenance run may start: not while stock posting is switched off (the clerk is
// told).
bool maintenanceAllowed();

// KESZLREG: the stock rebuild. `confirm` asks the opening question.
void KESZLREG(bool confirm = true);

}  // namespace vab::stock
