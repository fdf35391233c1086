// The selective lists of document headers: outgoing invoices (SZLAF_LEV), customer orders
// (RENDF_LEV), incoming supplies (BSZF_L) and own orders (SRENDF_L). Each pass takes the header
// criteria and, when wanted, the partner's, a sort order, queries into a work table of its own,
// browses it with Enter viewing the document, and deletes it; Esc in the header criteria ends.
#pragma once

namespace vab::doclists {

enum class HeaderKind;
void headerList(HeaderKind kind);

}  // namespace vab::doclists
