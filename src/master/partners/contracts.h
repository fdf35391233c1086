// A partner's contracts: the list of one partner's contracts, the contract form, and the contract
// document made from a word-processor template into the partner's folder.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::partners {

// The list of a partner's contracts (all of them for an empty code).
void SZERZLST(const rt::Value& partnerCode);
// The selective list of all contracts, in passes until the criteria window is left.
void SZERZLEV();
// The contract form: 1 new (for the partner), 2 change, 3 delete, 4 view the current contract.
bool PSZERZKARB(const rt::Value& partnerCode, int nJel);
// The document of the current contract from the template its document field names.
void WSZERZODES();
// The folder name of a partner's contracts: letters and digits of the short name, accents dropped.
std::string contractFolderName(std::string_view shortName);
// The current partner's contract folder "Szerz/<name>" under the task's data directory, made
// when missing; empty (after a message) when it cannot be made.
std::string WSZPARTDIR();
// The extension of the document filled from a template: ".odt" for an .odt template, else ".docx".
std::string documentExtension(const std::string& templ);
// The first name not yet taken in `dir`: <yyyymmdd><ext>, then <yyyymmdd>_2<ext> ...
std::string freeDocumentName(const std::string& dir, const std::string& stem, const std::string& ext = ".docx");
// Whether a document field names a file the viewer may open: an existing .doc(x), .odt, .pdf,
// .xls(x), .ods file.
bool viewableDocument(const std::string& path);

}  // namespace vab::partners
