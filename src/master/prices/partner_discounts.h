// Partner discounts by product group (PARTKEDV): one row per partner, one discount column per
// product group; the look-up that presets a document line's discount, the row form, the
// repeated entry and the list.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::prices {

// The partner's discount for the article's product group; 0 when there is none. The caller's
// work area, order and record stay.
double PARTKEDVAD(const rt::Value& partner, const rt::Value& article);
// The position of the group's discount column minus one (0 or less: none), on the discount
// table, which is the current work area.
int ACSOPKERES(const rt::Value& group);
// The row form: mode 1 new (a partner that has a row opens it in mode 2), 2 modify, 3 delete,
// 4 view. True when a row was written or deleted.
bool PARTKEDV(int mode, const rt::Value& partner = {});
// New rows one after the other, until a form is left unsaved.
void PKEDVFELV();
// The list: mode 2 modify (F3 new), 3 delete, 4 view.
void PKEDVLST(int mode = 4);
// The form's constant texts: 1 "Kedvezmény adat ", 2 "Nemlétező partner", 3 "Kedvezmény leválogatás".
std::string PK_WMG(int n);

}  // namespace vab::prices
