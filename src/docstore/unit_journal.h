// What the document write unit and the goods-movement unit share inside docstore: one journal
// layout, one fault hook for the tests, one finishing at the start, and the server transaction
// that stands for the journal when the tables are on a database server.
#pragma once

#include <string>
#include <string_view>

namespace vab::docstore::unit_journal {

// A journal's bytes: its image framed by its length, the steps done appended after it.
std::string frame(const std::string& image);
// The image and the steps of a journal's bytes; `legacy` for one of the former layout (its
// image alone, its steps in a file beside it). False when it is not whole.
bool unframe(const std::string& bytes, std::string& image, std::string& steps, bool& legacy);
// The steps file beside a journal of the former layout.
std::string stepsPath(const std::string& journal);
// The tests' stop before a write of either unit.
void hook(const std::string& step, int n);
// Finishes the goods-movement units that stopped saves left (movement_unit.cpp); the number.
int finishMovementUnits();
// The server location of the table of descriptor `table` (a PUBLIC's name) when it is on a
// database server, else empty. The current work area is left as found.
std::string serverLocationOf(const std::string& table);

// A transaction of the task's session to a server: begun here, rolled back unless committed
// (nested ones commit with the outermost).
class ServerTransaction {
 public:
  // `begin` false: one the caller began, taken over.
  explicit ServerTransaction(std::string location, bool begin = true);
  ~ServerTransaction();
  ServerTransaction(const ServerTransaction&) = delete;
  ServerTransaction& operator=(const ServerTransaction&) = delete;
  void commit();
  // Gives up the transaction: rolled back now.
  void rollback();
  const std::string& location() const { return location_; }

 private:
  std::string location_;
  bool open_ = true;
};

}  // namespace vab::docstore::unit_journal
