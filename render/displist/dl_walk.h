// Reading a view's display list record by record: the walk follows the
// continuations, stops at the end mark, and says "bad record" (error 200,
// message 13001 with text 5188) for a code it does not know or a segment
// group with a negative count. The extents walk and the software replay share it.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"
#include "render/displist/dl_format.h"

enum : int { MSG_CONTOUR_ERROR = 13001, TXT_DL_BAD_RECORD = 5188 };

void dl_report_bad_record();

// Moves the reader to a continuation's position: within the chunk being read
// by a seek, elsewhere by reopening.
inline void dl_reader_continue(const DL_POS& pos) {
  const BSTREAM_POS to{static_cast<BSTREAM_CHUNK*>(pos.chunk), pos.offset};
  if (to.chunk == bstream_reader_chunk()) {
    bstream_reader_seek(to);
  } else {
    bstream_reader_reset();
    bstream_reader_open(to);
  }
}
inline void dl_reader_jump(const std::uint8_t* payload) { dl_reader_continue(dl_decode_pos(payload)); }

// Calls visit(code, payload) for each record from the list's start; after a
// segment group the reader stands at its items, which visit reads or skips.
// visit answers false to stop. The reader is reset at the end.
template <typename Visit>
void dl_walk(BSTREAM_CHUNK* first, Visit&& visit) {
  if (!first) return;
  bstream_reader_open({first, BSTREAM_HEAD});
  std::uint8_t payload[DL_PAYLOAD_MAX];
  for (;;) {
    std::uint8_t code = 0;
    bstream_read(1, &code);
    if (code >= DL_CODE_COUNT) {
      dl_report_bad_record();
      break;
    }
    bstream_read(dl_payload_size[code], payload);
    if (code == DL_END) break;
    // A negative count would move the reader backwards into what was read.
    if (code == DL_SEGGROUP && dl_decode_seggroup(payload).count < 0) {
      dl_report_bad_record();
      break;
    }
    if (code == DL_CONTINUE) {
      dl_reader_jump(payload);
      continue;
    }
    // The arrays of 3D records are passed over; the visitor sees the counts.
    if (code == DL_MESH) bstream_read(static_cast<std::int32_t>(dl_mesh_trailing(dl_decode_mesh(payload))), nullptr);
    if (code == DL_LINE_SET)
      bstream_read(static_cast<std::int32_t>(dl_lines_trailing(dl_decode_lineset(payload))), nullptr);
    if (!visit(static_cast<DlCode>(code), payload)) break;
  }
  bstream_reader_reset();
}
