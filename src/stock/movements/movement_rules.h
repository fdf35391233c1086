// The small routines of the movement entry form's field rules: direction flags of a movement
// code, the proposed price and the value of a movement, the material warehouse, the texts of
// the movement screens, the production numbers of document lines and two checks of the
// other party (remote site, partner). They work on the form owner's PRIVATE aGet, lKiMozg and
// lBeMozg; the value of the movement is aGet's last element.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock {

// Direction text ("-", "+" or "˝") of a movement code; "" when the code is unknown.
std::string movementDirection(const rt::Value& code);
bool directionIssues(const std::string& direction);
bool directionReceives(const std::string& direction);

bool KIVETELL(const rt::Value& onlyFlags = {});
bool FARIR(const rt::Value& nRegiCikk, const rt::Value& nJel, const rt::Value& aElszAr);
bool FERTEKIR(const rt::Value& onlyCompute = {});
bool SETTPH(rt::Value& nTelep);
bool VOSEKESZLK(const rt::Value& article);
void TERMSZAMSAV(const rt::Value& aTermSzam, const rt::Value& field);
bool JOTERMSZAM(const rt::Value& entry);
double ANYAGRAK();
std::string MOZGKOD();
std::string FO_WMG(const rt::Value& code);
bool FORGRAKTELL();
bool FPARTELL();

namespace movement_rules_detail {
// Forgets the kept material warehouse (tests).
void resetForTests();
}  // namespace movement_rules_detail

}  // namespace vab::stock
