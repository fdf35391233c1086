// The delivery note of a warehouse's whole stock (ZTZALLGEN): the warehouse and the partner of
// "SZALSPEC.TXT", one line per stock record that holds stock at the article's first sale price,
// stored and posted through the document write unit, printed on request.
#pragma once

namespace vab::sales {

void ZTZALLGEN();

}  // namespace vab::sales
