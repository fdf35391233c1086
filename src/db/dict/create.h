// A new data directory from the table catalogue: every table an installation keeps (the optional
// ones, whose mere presence switches a feature on, are left out), empty, in its engine, with all
// its indexes; the site record of the firm; the marker files a first start needs.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
#include "platform/table/dbf.h"

namespace vab::db {

struct NewDataDir {
  std::string dir;   // the folder to create (or an existing one without tables)
  std::string firm;  // the user firm's name, field 3 of the site record
  int site = 1;      // the site number, field 1 of the site record
};

struct NewDataDirReport {
  std::string dir;  // the absolute path of the created directory
  int tables = 0;
  int indexes = 0;
  std::vector<std::string> markerFiles;
};

// Why a data directory was not made. Refused: nothing was attempted (the folder already holds
// tables, bad arguments); Failed: the making broke off and its traces were removed.
class DataDirError : public std::runtime_error {
 public:
  enum class Kind { Refused, Failed };
  DataDirError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// The marker files of a new data directory: name and content (UTF-8; written in code page 852).
struct MarkerFile {
  const char* name;
  const char* text;
};
const std::vector<MarkerFile>& newDataDirMarkers();

// Whether a new data directory gets the table, and the index (not one that a marker file or a
// switch adds).
bool createdInNewDataDir(const CatalogueTable& t);
bool createdInNewDataDir(const CatalogueIndex& ix);
// The engine a table of a new data directory is made in: its own, else the run's default
// without engine marker files (a new data directory holds none), DBFNTX.
table::Engine newDataDirEngine(const CatalogueTable& t);
// The index file of an index (without folder): "NAME.NTX" in DBFNTX, the table's "FILE.CDX"
// (holding the index as a tag) in FOXCDX.
std::string indexFileName(const CatalogueTable& t, const CatalogueIndex& ix, table::Engine engine);

// Creates one table of the catalogue in the data directory `dir`, empty, with the indexes a new
// data directory gives it: a table an installation adds (an optional one) made as
// `createDataDir` makes the others. Throws DataDirError (Failed) when it cannot.
void createCatalogueTable(const std::string& dir, const CatalogueTable& t);

// The first table file (*.DBF, any case) in `dir`, or "" when it holds none (or does not exist).
std::string firstTableFile(const std::string& dir);

// Makes the data directory. It is built in a temporary sibling folder and moved into place
// only when complete, so a failure leaves nothing behind. Runs in a task of its own (its work
// areas do not meet the caller's).
NewDataDirReport createDataDir(const NewDataDir& spec, const Catalogue& catalogue = Catalogue::builtin());

}  // namespace vab::db
