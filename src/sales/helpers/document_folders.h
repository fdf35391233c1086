// Folders for documents written as PDF files: making a folder, a partner's own folder under
// "Partnerek", and the run that prints every invoice, customer order and offer once more as PDF.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// True when the folder exists or was made; false after the error message. A folder outside the
// data directory and the mapped drives is refused with the same message.
bool DIRCREATE(const std::string& path);
// The partner's folder under "Partnerek" at the root of the data directory's drive (made when
// missing; "Partnerek" itself is not made), "" when it cannot be had. The current directory is
// never changed.
std::string KAKUPARTDIR(const rt::Value& code);
// Prints every invoice, customer order and offer as PDF.
void KAKUPDF();

namespace document_folders_detail {
// The root of the drive that holds the data directory (the mapped drive folder), else the data
// directory itself.
std::string dataDriveRoot();
// The kept characters of a folder name: letters (Hungarian accented ones included) and digits.
std::string folderName(const std::string& name);
}  // namespace document_folders_detail

}  // namespace vab::sales
