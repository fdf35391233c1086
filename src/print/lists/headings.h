// The texts a list prints under its title: what the criteria window selected ("Számla kelte :
// 2019.01.01 - 2019.01.31") and how the list is sorted ("Rendezettség : Vevő, Kelte").
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// The criteria heading: for each criterion with a value, a non-breaking space, its field title,
// " : " and its values (alternatives joined by " vagy "); hidden criteria left out when
// skipHidden is .T. Alternatives equal to the row's own values are removed from the row.
std::string GLEVFELT(const rt::Value& table, const rt::Value& specs, const rt::Value& controls, const rt::Value& rows,
                     const rt::Value& skipHidden = {});
// One criteria row's values as text, marks ("!" negation, .T. empty value) included.
std::string GLCONV(const rt::Value& row, const rt::Value& picture = {});
// The sort heading: the heading text, " : " and the titles of the sort levels' field specs.
std::string GLEVSORT(const rt::Value& table, const rt::Value& specs, const rt::Value& sort);

}  // namespace vab
