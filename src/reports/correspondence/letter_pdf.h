// Where a letter's PDF file goes: the folder named by the installation (a stored path such as
// "../OLMU/PDFDIR/", resolved by the path layer against the task's data directory) and a name
// that keeps only letters, digits, "_" and "-" of the stem. A file already there stays: the new
// letter takes the next free name, claimed at once so that two stations never take the same.
#pragma once

#include <string>

namespace vab::reports {

// The stem with every character but letters (accented ones too), digits, "_" and "-" left out;
// "level" when nothing is left.
std::string letterPdfStem(const std::string& stem);
// The folder, made when missing; "" when it cannot be made.
std::string letterPdfFolder(const std::string& stored);
// A new file in the folder for the stem: "STEM.pdf", else "STEM_2.pdf", "STEM_3.pdf" ... the
// first that does not exist, created empty (exclusively) to claim it; "" when none can be made.
std::string letterPdfPath(const std::string& folder, const std::string& stem);

}  // namespace vab::reports
