// Packages (zip files) made and read part by part, for the tests of workbooks and other packages.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace vab::testing {

// Writes `parts` (name, bytes) into a new package at `path`; false when it cannot be made.
inline bool writeZip(const std::string& path, const std::map<std::string, std::string>& parts) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr) << path;
  if (!z) return false;
  bool ok = true;
  for (const auto& [part, body] : parts) {
    zip_source_t* src = zip_source_buffer(z, body.data(), body.size(), 0);
    const bool added = zip_file_add(z, part.c_str(), src, ZIP_FL_OVERWRITE) >= 0;
    EXPECT_TRUE(added) << part;
    ok = ok && added;
  }
  const bool closed = zip_close(z) == 0;
  EXPECT_TRUE(closed) << path;
  return ok && closed;
}

// The bytes of one part of a package ("" when it is not there, "<no zip>" when the package
// cannot be opened).
inline std::string zipPart(const std::string& path, const std::string& name) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) return "<no zip>";
  zip_stat_t st;
  std::string bytes;
  if (zip_stat(z, name.c_str(), 0, &st) == 0) {
    bytes.resize(st.size);
    if (zip_file_t* f = zip_fopen(z, name.c_str(), 0)) {
      zip_fread(f, bytes.data(), bytes.size());
      zip_fclose(f);
    }
  }
  zip_discard(z);
  return bytes;
}

// A file's bytes.
inline std::string fileBytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace vab::testing
