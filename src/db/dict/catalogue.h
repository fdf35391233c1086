// The table catalogue: every table the system keeps in its data directory, with its fields in
// field order and its indexes. The catalogue text (tables.txt) is built into the program; the
// data dictionary, the creation of a new data directory and the checks of field references all
// read it from here.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vab::db {

// The table engine a table is kept in. Default: the engine the run makes its default.
enum class CatalogueEngine { Default, DbfNtx, FoxCdx };

struct CatalogueField {
  std::string name;   // upper case, at most 10 characters
  char type = 'C';    // C N D L M
  int width = 0;
  int decimals = 0;
  std::string meaning;  // free text after the numbers, for the reader
  int line = 0;
};

struct CatalogueIndex {
  std::string name;  // NTX file name or CDX tag
  std::string key;   // key expression, verbatim
  std::string forCondition;  // empty: every record
  // Empty: the table always has the index. Else the marker file or installation switch under
  // which the dictionary adds it; a new data directory leaves it out.
  std::string when;
  bool unique = false;
  int line = 0;
};

struct CatalogueTable {
  std::string file;   // file name, upper case, no extension
  std::string alias;  // the descriptor's PUBLIC name
  // Empty for a table's own layout; the name of another layout that an installation may keep
  // in the same file instead (a variant is never made by a new data directory).
  std::string variant;
  CatalogueEngine engine = CatalogueEngine::Default;
  std::string when;   // "always", or the condition under which an installation keeps the table
  // Its mere presence switches a feature on (or it belongs to an installation variant): a new
  // data directory leaves it out.
  bool optional = false;
  std::vector<CatalogueField> fields;
  std::vector<CatalogueIndex> indexes;
  int line = 0;

  // 1-based position of a field (case-insensitive), 0 when the table has no such field.
  int fieldPos(std::string_view name) const;
  const CatalogueField* field(std::string_view name) const;
  // Bytes of one record, the deletion flag included.
  int recordLength() const;
};

// A malformed catalogue text: the message names the source and the line.
class CatalogueError : public std::runtime_error {
 public:
  CatalogueError(const std::string& source, int line, const std::string& what);
  int line() const { return line_; }

 private:
  int line_;
};

class Catalogue {
 public:
  // Parses a catalogue text; throws CatalogueError at the first fault.
  static Catalogue parse(std::string_view text, std::string_view sourceName = "tables.txt");
  // The catalogue built into the program, parsed on first use.
  static const Catalogue& builtin();
  static std::string_view builtinText();

  // Each table once, in its own layout.
  const std::vector<CatalogueTable>& tables() const { return tables_; }
  // The other layouts of tables' files, in catalogue order.
  const std::vector<CatalogueTable>& variants() const { return variants_; }
  // By file name or alias, case-insensitive; nullptr when unknown.
  const CatalogueTable* table(std::string_view fileOrAlias) const;
  // A named other layout of a table's file; nullptr when unknown.
  const CatalogueTable* variant(std::string_view fileOrAlias, std::string_view name) const;
  std::size_t fieldCount() const;  // fields of tables(), variants not counted

 private:
  std::vector<CatalogueTable> tables_;
  std::vector<CatalogueTable> variants_;
};

const char* catalogueEngineName(CatalogueEngine e);  // "default", "DBFNTX", "FOXCDX"

}  // namespace vab::db
