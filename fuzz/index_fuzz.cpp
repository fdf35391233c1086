// Feeds arbitrary bytes to the NTX and CDX readers (and a few updates on what they read): a
// damaged file must end in a runtime error, never a crash, a sanitizer report or a hang.
// The first byte picks the format; the rest is the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/rt/error.h"
#include "platform/table/index.h"

using namespace vab;

namespace {

void exercise(table::IndexFile& f) {
  size_t n = f.orderCount();
  for (size_t i = 0; i < n && i < 8; ++i) {
    table::Order& o = f.order(i);
    o.verify();
    int steps = 0;
    for (bool ok = o.last(); ok && steps < 64; ok = o.prev()) ++steps;
    std::string key(o.keyType().length, 'M');
    o.seek(key.substr(0, 1), true, false);
    o.seek(key.substr(0, 2), false, true);
    for (uint32_t r = 1; r <= 40; ++r) {
      key[r % key.size()] = char('A' + r % 26);
      o.insert(key, r);
    }
    for (uint32_t r = 1; r <= 40; r += 2) o.erase(key, r);
    o.next();
    o.count();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  int fd = memfd_create("idx", 0);
  if (fd < 0) return 0;
  if (size > 1 && write(fd, data + 1, size - 1) != ssize_t(size - 1)) {
    close(fd);
    return 0;
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  auto format = (data[0] & 1) ? table::IndexFormat::Cdx : table::IndexFormat::Ntx;
  try {
    auto f = table::IndexFile::open(path, format, {false, (data[0] & 2) != 0});
    exercise(*f);
    f->flush();
  } catch (const rt::RuntimeError&) {
  }
  close(fd);
  return 0;
}
