// The demo firm: a data directory as an installation's set-up leaves it (the code tables a
// Hungarian firm starts with, the site record, two users) with every part of the system on and
// a little life in it (partners with contact persons and a contract, articles in two groups and
// a bill of materials, prices, a cash desk, bank accounts and rates, a count, a supplier's
// invoice, a receipt of stock, two invoices and their print), every document
// stored through the program's own saving and posting routines and dated relative to the day it
// is made.
#pragma once

#include <string>
#include <vector>

#include "db/dict/create.h"

namespace vab::tools {

// The users of the demo firm's rights table: code, name, level and password.
struct DemoUser {
  int code;
  const char* name;
  int level;
  const char* password;
};
const std::vector<DemoUser>& demoUsers();

// Makes the demo firm's data directory `spec.dir`: every table as `createDataDir` makes it, then
// the set-up and the documents. Refused (DataDirError) when the folder exists at all: a demo is
// never made over anything. Built in a temporary sibling folder and moved into place whole.
db::NewDataDirReport createDemoDataDir(const db::NewDataDir& spec);

}  // namespace vab::tools
