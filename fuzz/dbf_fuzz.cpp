// Feeds arbitrary bytes to the DBF header and record readers: a damaged table must end in a
// runtime error, never a crash, a sanitizer report or a hang. The first byte picks the engine
// and whether the table is opened for writing; the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/table/dbf.h"

using namespace vab;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  // A real file with the table's extension (the engine finds tables by name), in memory.
  static const std::string path = "/dev/shm/vab-dbf-fuzz-" + std::to_string(getpid()) + ".DBF";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  auto engine = (data[0] & 1) ? table::Engine::FoxCdx : table::Engine::DbfNtx;
  const bool writable = (data[0] & 2) != 0;
  try {
    bool shared = false;
    auto f = table::DbfFile::open(path, engine, writable, !writable, &shared);
    if (f) {
      std::vector<uint8_t> rec(static_cast<size_t>(f->recordLen()));
      const uint32_t n = f->recCount() < 64 ? f->recCount() : 64;
      for (uint32_t r = 1; r <= n; ++r) {
        f->readRecord(r, rec.data());
        for (size_t i = 0; i < f->fields().size(); ++i) {
          rt::Value v = f->getField(rec.data(), static_cast<int>(i));
          if (writable && f->fields()[i].type != 'M') f->putField(rec.data(), static_cast<int>(i), v);
        }
        if (writable) f->writeRecord(r, rec.data());
      }
      if (writable) {
        f->blankRecord(rec.data());
        f->appendRecord(rec.data());
        f->writeBack();
      }
    }
  } catch (const rt::RuntimeError&) {
  }
  std::remove(path.c_str());
  return 0;
}
