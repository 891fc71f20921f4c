// Rubber-band segments a preview recorded, read back for the tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/containers/bstream.h"
#include "geom/kernel/vec.h"
#include "input/drawq.h"

namespace furn_test {

// The segments recorded in a preview slot, read back as its stream is laid
// out: op 1 a variable's bytes (the rubber registers' two points), op 2 a draw.
inline std::vector<std::pair<D_POINT, D_POINT>> recorded_segments(int slot) {
  std::vector<std::pair<D_POINT, D_POINT>> out;
  const DRAWQ_SLOT* s = drawq_slot_get(slot);
  if (!s || !s->stream.chunks.first) return out;
  BstreamReaderScope keep;
  bstream_reader_open({s->stream.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
  D_POINT two[2]{};
  for (;;) {
    std::uint8_t op = 0;
    bstream_read(1, &op);
    if (op == 1) {
      std::int32_t length = 0;
      void* address = nullptr;
      bstream_read(sizeof length, &length);
      bstream_read(sizeof address, &address);
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(length, 0)));
      if (length > 0) bstream_read(length, bytes.data());
      if (length == static_cast<std::int32_t>(sizeof two)) std::memcpy(two, bytes.data(), sizeof two);
    } else if (op == 2) {
      void* routines[2] = {};
      bstream_read(sizeof routines, routines);
      out.emplace_back(two[0], two[1]);
    } else {
      break;
    }
  }
  return out;
}

}  // namespace furn_test
