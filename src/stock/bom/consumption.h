// Material consumption: when a product with a bill moves under a bill-of-materials movement
// code, its leaf components move the other way in the material warehouse, as goods-movement
// lines under the paired component code.
//
// The codes come from the marker file BEEPMOZG.TXT: two lines of 2-digit codes each followed by
// one separator ("21,22," / "31,32,"), product codes on the first, the component code of each
// on the second at the same place. Loaded once per run; a faulty file is named once and then no
// code is a bill-of-materials code until the program restarts.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock::bom {

// L_BEEMOZG(code): the movement code is a bill-of-materials code (the bill's table exists and
// the codes are loaded and sound).
bool L_BEEMOZG(const rt::Value& code);
// The component movement code paired with a product code; 0 when the code has no pair.
int componentCode(const rt::Value& productCode);

// ANYAGOZ(warehouse, product, quantity, price, sign, kind, -, -, movement code, date): posts the
// leaf components of the product's bill (sub-assemblies exploded, quantities multiplied down)
// in the warehouse with the opposite sign: one goods-movement line and its stock change each,
// all of them stored as one movement unit (whole after a kill); a line the unit refuses is asked
// about and tried again alone through FORGEN.
// With the firm name beginning "KUROV" only the first level, at calculated prices. False when
// the bill's table cannot be selected, a cycle stops the walk (nothing posted), or a component
// could not be posted (the message names them); the others are posted.
bool ANYAGOZ(const rt::Value& warehouse, const rt::Value& product, const rt::Value& quantity, const rt::Value& price,
             const rt::Value& sign, const rt::Value& kind, const rt::Value& arg7 = {}, const rt::Value& arg8 = {},
             const rt::Value& moveCode = {}, const rt::Value& date = {});
// FORGEN(warehouse, component, quantity, price, sign, commit, product movement code, date): one
// goods-movement line of a component, with its stock change; asks to retry when the append
// fails. False when given up, the movement table cannot be selected, or the product code has
// no component code.
bool FORGEN(const rt::Value& warehouse, const rt::Value& component, const rt::Value& quantity, const rt::Value& price,
            const rt::Value& sign, const rt::Value& commit = {}, const rt::Value& moveCode = {},
            const rt::Value& date = {});

namespace consumption_detail {
// Forgets the loaded codes (tests start each case from a fresh run).
void resetCodes();
}  // namespace consumption_detail

}  // namespace vab::stock::bom
