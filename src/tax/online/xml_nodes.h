// Walking a parsed answer of the online invoice service: element children by their local name
// (any namespace prefix), and an element's text.
#pragma once

#include <libxml/tree.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/strings.h"

namespace vab::tax::xml_nodes {

inline std::string localName(const xmlNode* n) { return n && n->name ? reinterpret_cast<const char*>(n->name) : ""; }

// The element children of `n` named `name`, in document order.
inline std::vector<const xmlNode*> children(const xmlNode* n, std::string_view name) {
  std::vector<const xmlNode*> out;
  for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && localName(c) == name) out.push_back(c);
  return out;
}

// The first element child of `n` named `name`; nullptr when there is none.
inline const xmlNode* child(const xmlNode* n, std::string_view name) {
  for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && localName(c) == name) return c;
  return nullptr;
}

// The first child along `path`, one name a level down.
inline const xmlNode* child(const xmlNode* n, std::initializer_list<std::string_view> path) {
  for (std::string_view step : path)
    if (!(n = child(n, step))) return nullptr;
  return n;
}

// The text of `n` and everything below it, as it stands; "" for no element.
inline std::string text(const xmlNode* n) {
  if (!n) return {};
  xmlChar* c = xmlNodeGetContent(n);
  std::string out = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return out;
}

// The same without the blanks around it.
inline std::string trimmedText(const xmlNode* n) { return std::string(rt::alltrim(text(n))); }

}  // namespace vab::tax::xml_nodes
