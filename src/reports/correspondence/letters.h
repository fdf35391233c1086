// The letters printed from the debtor and late-payment lists, one partner a letter, from the
// list's current work-table row over the following rows of the same key: payment reminders
// (FIZFEL), interest notes (KAMATTER) and balance letters (SZEGYENL). The print choices of a run
// are the list's variables, handed by reference from one letter to the next. Registered under
// their names.
#pragma once

#include "platform/rt/value.h"

namespace vab::reports::letters {

// FIZFEL(nWork, nRec, nPartner, cLevel, @lKozvNyom, @lKamat, @lPDF, @cSaveDir): the payment
// notice of level "1", "2" or "3". Each listed invoice gets its notice mark (header field 8)
// once the letter's output is made, each under its own record lock.
void FIZFEL(const rt::Value& work, const rt::Value& row, const rt::Value& partner, const rt::Value& level, rt::Value& direct,
            rt::Value& expected, rt::Value& pdf, rt::Value& dir);
// KAMATTER(nWork, nRec, nPartner, @lKozvNyom, @lPDF, @cSaveDir): the late-payment interest note.
void KAMATTER(const rt::Value& work, const rt::Value& row, const rt::Value& partner, rt::Value& direct, rt::Value& pdf,
              rt::Value& dir);
// SZEGYENL(nWork, nRec, nPartner, @lKozvNyom, @lPDF, @cSaveDir): the balance letter, its whole
// text from "SZEGYENL.TXT".
void SZEGYENL(const rt::Value& work, const rt::Value& row, const rt::Value& partner, rt::Value& direct, rt::Value& pdf,
              rt::Value& dir);

}  // namespace vab::reports::letters
