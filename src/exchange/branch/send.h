// Handing a transfer file to the other site and the small routines every copy of the branch
// transfer shares: the network folder, making a working folder, the copy status window, the
// copy-error question, the break test between table passes and the warehouses whose stock the
// head office takes over.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::branch {

// The network folder: the trimmed, upper-cased content of FELADCEL.TXT in the data directory,
// "" without that file.
std::string FELADCEL();
// The same folder in the case FELADCEL.TXT writes it, as the file system is asked for it.
std::string networkFolder();
// Makes sure the folder (relative to the data directory) exists; false after the message.
bool DIR_VAN(const std::string& dir);
// The copy status window with its caption; the caller closes it with ABLAKZAR. The window comes
// back for the callers that close it by name.
rt::Value STATIRDISP(const std::string& caption);
// The copy line of the status window: source -> target, centred in 45 characters.
void MASOLIR(const std::string& from, const std::string& to);
// Row 3's text as MASOLIR writes it.
std::string copyLine(const std::string& from, const std::string& to);
// The copy-error question; true for "I" (try again).
bool DCOPYERROR();
// Closes the top window and answers true when the last key was Esc.
bool TBEFEJ();
// Whether the head office takes over the stock of the warehouse.
bool RAKKELL(double warehouse);

// Sends the file `folder` + `file` (folder relative to the data directory, "" the directory
// itself): the target menu, the copy with its companions, verified by size and CRC-32, and the
// local file erased only after a good copy. `mail` is set when the internet route was chosen.
bool FMASOL(const std::string& file, const std::string& folder, const rt::Value& withArticles, bool& mail);

// Copies a file through a temporary name in the target's folder and checks the copy against
// the source (size and CRC-32); false with *why on any failure (a failed copy leaves no file).
bool copyVerified(const std::string& from, const std::string& to, std::string* why);

namespace send_detail {
// Forgets the warehouse list of RAKKELL.
void reset();
}  // namespace send_detail

}  // namespace vab::branch
