// The maker's utility and base libraries as modules of this program (see libentries.h for how
// they are reached): ZT_UTIL with the calendar, the calculator and the name days; ZT_BASE with
// the settings boxes of printing and display, the quick-start marks, the reindex run, backup and
// restore of the data directory, the year archive, table conversion and the user rights.
//
// The arguments the module functions take: ReInd_ (any): every table of the data directory;
// BMEdit (any): this workstation's marks; WMenuFeldB (menu id, items, flag): the quick-start items
// appended to items; MentTolt_ (2): restore, (anything else): backup;
// PrKdKer_ (none used); EzrMod1_ (.T.): the years of lists, (anything else): of data entry;
// DBFArch and DBArch_ (year, overwrite): NIL asks the year, .T. overwrites an archive that is
// there (DBArch_'s other three are not used); DBConv_ (descriptor, new structure); IllFelv_,
// IllMod_, IllLst_ and IllBe_: none of theirs are used.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/value.h"

namespace vab::zt {

// The Hungarian name days of a day ("" when none).
std::string nameDays(int month, int day);

// Backup of the data directory's files into one archive, each table copied under its file
// lock; the archive's path, "" on failure (reported to the user, the table named).
std::string backupDataDir(const std::string& dataDir, const std::string& archive);
// Restores the files of an archive into the data directory; false on failure (reported), and
// then the directory is as it was. Only plain file names are taken from the archive; nothing
// is replaced while a table is open elsewhere. The catalogue's files that the archive does not
// hold are moved into a dated folder of the data directory, whose path goes to `setAside`
// ("" when there were none).
bool restoreDataDir(const std::string& archive, const std::string& dataDir, std::string* setAside = nullptr);
// The backups of a data directory, newest first.
std::vector<std::string> backupsOf(const std::string& dataDir);
// The folder backups go to: "MENTES" in the data directory.
std::string backupFolder(const std::string& dataDir);

// Copies the data directory's files into the archived-year folder of `year` ("A" + year),
// the tables held exclusively; a folder that is a link is refused. The folder, "" on failure.
std::string archiveYear(const std::string& dataDir, int year, bool overwrite);

// A password's salted hash as the rights table keeps it, and its check.
std::string passwordHash(const std::string& password);
bool passwordMatches(const std::string& password, const std::string& stored);

// The start-up's log-in. Without a rights table, or with one that holds no users, the full
// level 9; else the level of the user whose code and password match (nRogz is set to the
// user's recording code). nullopt when the program must not go on: the log-in was left, three
// passwords were wrong, or the rights table cannot be read (told to the user). The user stays
// logged in for the run: IllBe_ then answers that level without asking.
std::optional<int> startLogIn();
// The name of the user the start-up logged in ("" without a log-in by name).
std::string loggedInUser();
namespace rights_detail {
// Forgets the logged-in user (tests).
void logOut();
}  // namespace rights_detail

// The base module's entries of backup, restore and the year archive, and of the user rights.
void addDataEntries(std::map<std::string, rt::NativeFn>& entries);
void addRightsEntries(std::map<std::string, rt::NativeFn>& entries);

}  // namespace vab::zt
