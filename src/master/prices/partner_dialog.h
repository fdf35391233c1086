// The partner dialog of the partner price grid and the partner price list: labelled fields on a
// small window, read until the clerk leaves it (Esc) or accepts it with its date filled.
#pragma once

#include "platform/rt/value.h"

namespace vab::prices {

class PartnerDialog {
 public:
  // Opens the window (rows 2 to `bottom`) under `title`, the fields' entries starting at
  // `column`; the caller's GetList is set aside until `read` ends.
  PartnerDialog(const char* title, int bottom, int column);
  PartnerDialog(const PartnerDialog&) = delete;
  PartnerDialog& operator=(const PartnerDialog&) = delete;

  // The next row: its label and the entry of the memory variable `name`.
  void field(const char* label, const char* name, const rt::Value& when, const rt::Value& valid, const rt::Value& picture);
  // Reads the fields; accepting asks again while the date variable `dateVar` is empty ("Töltse
  // ki a dátumokat !"). Closes the window and gives the caller's GetList back; true when accepted.
  bool read(const char* dateVar);

 private:
  rt::Value getList_, oldGetList_;
  bool hadGetList_ = false;
  int row_ = 0, column_;
};

}  // namespace vab::prices
