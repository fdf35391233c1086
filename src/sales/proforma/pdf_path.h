// Where the PDF copy of a pro-forma invoice lies: folder "ESZLAPDF" beside the installation
// folder, file "E" + order number + "_" + payer code + ".pdf". The PDF writer of the copy and
// the e-mail that attaches it both take the path from here.
#pragma once

#include <string>

#include "platform/rt/types.h"

namespace vab::proforma {

// The installation folder's name that decides where "ESZLAPDF" lies: the setting
// VAB_INSTALL_FOLDER, "VAB" when it is not set.
std::string installFolderName();

// The folder prefix for a directory: "../../" when the directory's path (upper-cased) holds the
// installation folder's name followed by a separator, "../" when it holds the name only, ""
// otherwise. Backslashes count as separators; a trailing separator of `dir` is not looked at.
std::string folderPrefix(const std::string& dir, const std::string& installFolder);

// "E" + DATATOSTR(order) + "_" + payer code without leading blanks + ".pdf".
std::string pdfFileName(const rt::Value& order, const rt::Value& payer);

// The whole path of an order's PDF copy, worked out from `dir` (the task's data directory when
// empty); the path is made lexically normal, nothing changes the current directory.
std::string pdfPath(const rt::Value& order, const rt::Value& payer, const std::string& dir = {});

}  // namespace vab::proforma
