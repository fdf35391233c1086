// Helpers shared by the index tests: a private temp folder and a reference model of an order.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/table/index.h"

namespace vab::table::testutil {

// A folder of its own for each test and process, removed at the end.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("vab_idx_") + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
                       info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~TempDir() { std::filesystem::remove_all(dir_); }
  std::string file(const std::string& n) const { return (dir_ / n).string(); }

 private:
  std::filesystem::path dir_;
};

using Model = std::multimap<std::string, uint32_t>;
using Entries = std::vector<std::pair<std::string, uint32_t>>;

// The model's entries in (key, recno) order, reversed for a descending order.
inline Entries modelEntries(const Model& m, bool descending = false) {
  Entries v(m.begin(), m.end());
  std::sort(v.begin(), v.end());
  if (descending) std::reverse(v.begin(), v.end());
  return v;
}

inline Entries walkForward(Order& o) {
  Entries v;
  for (bool ok = o.first(); ok; ok = o.next()) v.emplace_back(std::string(o.currentKey()), o.currentRecno());
  return v;
}

inline Entries walkBackward(Order& o) {
  Entries v;
  for (bool ok = o.last(); ok; ok = o.prev()) v.emplace_back(std::string(o.currentKey()), o.currentRecno());
  std::reverse(v.begin(), v.end());
  return v;
}

inline std::string randomKey(std::mt19937& rng, size_t len, int alphabet) {
  std::string k(len, ' ');
  std::uniform_int_distribution<int> d(0, alphabet - 1);
  size_t used = 1 + rng() % len;  // trailing blanks, as text keys have
  for (size_t i = 0; i < used; ++i) k[i] = static_cast<char>('A' + d(rng));
  return k;
}

// Random inserts (and, every third step, an erase of a random present entry) on order and model.
inline void randomUpdates(Order& o, Model& m, std::mt19937& rng, int steps, size_t keyLen, uint32_t& nextRec) {
  for (int i = 0; i < steps; ++i) {
    if (i % 3 == 2 && !m.empty()) {
      auto it = m.begin();
      std::advance(it, long(rng() % m.size()));
      ASSERT_TRUE(o.erase(it->first, it->second));
      m.erase(it);
    } else {
      std::string k = randomKey(rng, keyLen, 8);
      ASSERT_TRUE(o.insert(k, nextRec));
      m.emplace(k, nextRec++);
    }
  }
}

inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

inline uint32_t le32(const std::string& s, size_t off) {
  return uint32_t(uint8_t(s[off])) | uint32_t(uint8_t(s[off + 1])) << 8 | uint32_t(uint8_t(s[off + 2])) << 16 |
         uint32_t(uint8_t(s[off + 3])) << 24;
}
inline uint16_t le16(const std::string& s, size_t off) { return uint16_t(uint8_t(s[off]) | uint8_t(s[off + 1]) << 8); }
inline void put32(std::string& s, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[off + size_t(i)] = char(v >> (8 * i));
}
inline void put16(std::string& s, size_t off, uint16_t v) {
  s[off] = char(v);
  s[off + 1] = char(v >> 8);
}

// Reads the entries of an NTX file straight from its bytes, in key order: an independent reader
// of the published layout, so that the engine's own reading never vouches for its writing.
inline Entries readNtxIndependently(const std::string& bytes) {
  Entries out;
  const uint16_t keySize = le16(bytes, 14);
  std::function<void(uint32_t, int)> walk = [&](uint32_t page, int depth) {
    ASSERT_LT(depth, 20);
    ASSERT_LE(page + 1024, bytes.size());
    uint16_t count = le16(bytes, page);
    for (uint16_t i = 0; i <= count; ++i) {
      size_t item = page + le16(bytes, page + 2 + 2u * i);
      uint32_t left = le32(bytes, item);
      if (left) walk(left, depth + 1);
      if (i < count) out.emplace_back(bytes.substr(item + 8, keySize), le32(bytes, item + 4));
    }
  };
  walk(le32(bytes, 4), 0);
  return out;
}

// Two processes insert into one shared order at the same time, each insert under an exclusive
// lock of a side file (as the work area holds the table's header lock). Returns the entries the
// file holds afterwards, read through a fresh handle, and what both processes inserted.
inline std::pair<Entries, Entries> twoProcessInserts(const std::string& path, const std::string& lockPath,
                                                     IndexFormat format, int perProcess) {
  auto keyOf = [](int who, int i) { return std::string(1, char('A' + (i * 7 + who) % 26)) + std::to_string(i) + "-" + std::to_string(who); };
  // Each handle opens the file under the writers' lock, as a work area opens its index files
  // under the table's header lock: an open beside a writer could read a header that names pages
  // beyond the file size it read a moment before.
  auto openLocked = [&](int lk) {
    ::flock(lk, LOCK_EX);
    struct Unlock {
      int fd;
      ~Unlock() { ::flock(fd, LOCK_UN); }
    } unlock{lk};
    return IndexFile::open(path, format, {false, true});
  };
  pid_t child = ::fork();
  if (child == 0) {
    int rc = 0;
    try {
      int lk = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0666);
      auto f = openLocked(lk);
      for (int i = 0; i < perProcess; ++i) {
        ::flock(lk, LOCK_EX);
        if (!f->order(0).insert(keyOf(1, i), uint32_t(100000 + i))) rc = 2;
        ::flock(lk, LOCK_UN);
      }
    } catch (...) {
      rc = 3;
    }
    ::_exit(rc);
  }
  Entries expected;
  {
    int lk = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0666);
    auto f = openLocked(lk);
    for (int i = 0; i < perProcess; ++i) {
      ::flock(lk, LOCK_EX);
      f->order(0).insert(keyOf(0, i), uint32_t(i + 1));
      ::flock(lk, LOCK_UN);
    }
    ::close(lk);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int i = 0; i < perProcess; ++i) {
    expected.emplace_back(keyOf(0, i), uint32_t(i + 1));
    expected.emplace_back(keyOf(1, i), uint32_t(100000 + i));
  }
  Entries got;
  auto f = IndexFile::open(path, format, {true, true});
  for (bool ok = f->order(0).first(); ok; ok = f->order(0).next()) {
    std::string k(f->order(0).currentKey());
    k.erase(k.find_last_not_of(' ') + 1);
    got.emplace_back(k, f->order(0).currentRecno());
  }
  std::sort(expected.begin(), expected.end());
  return {got, expected};
}

// Runs f and reports the runtime error code it raised (0: none).
template <class F>
int errorCode(F&& f) {
  try {
    f();
  } catch (const rt::RuntimeError& e) {
    return e.info().genCode;
  }
  return 0;
}

// The error record of the runtime error f raises (genCode 0 when none).
template <class F>
rt::ErrorInfo errorInfo(F&& f) {
  try {
    f();
  } catch (const rt::RuntimeError& e) {
    return e.info();
  }
  return {};
}

}  // namespace vab::table::testutil
