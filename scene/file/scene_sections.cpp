// The body's numbered sections: attribute data, block definitions and the
// geometry pool with its contour and surface records.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/containers/bstream.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "geom/model/o_attr.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_write_io.h"

namespace scene_sections_detail {

// A definition's values are written once each and in the order of their
// bytes, whatever order the scene made them in: the reader shares equal
// values, and an object made again on open adds its value at the end, so a
// scene saved, opened and saved again gives the same bytes. The one written
// is the default where any of its equals is.
void write_values(SceneOut& out, const ATTR_DEF* d) {
  // A mark of 0 means not used. Any other mark is replaced below by the value's number in the
  // file, which write_sets reads later.
  SCENE_WRITE_MARKS& m = scene_file_state.scene_marks;
  std::map<std::string, std::vector<std::int32_t>> distinct;
  for (std::int32_t v = d->values.first; v; v = attr_value_link(v)) {
    // Value numbers start at 1, so value v has its mark at v - 1. Values past the end of the marks
    // are skipped like unused ones.
    if (v > static_cast<std::int32_t>(m.values.size()) || m.values[v - 1] == 0) continue;
    std::uint8_t type = 0;
    std::int32_t size = 0;
    void* bytes = attr_value_copy(v, &type, &size);
    // A null copy is filed as an empty value, with the same key as a value of size 0.
    std::string key(static_cast<const char*>(bytes), bytes ? static_cast<std::size_t>(size) : 0);
    if (bytes) VFree(bytes);
    distinct[std::move(key)].push_back(v);
  }
  for (const auto& [bytes, values] : distinct) {
    if (!out.ok()) break;
    bool is_default = false;
    // Equal values share one number, and the counter also serves definitions and sets. If a
    // definition took 5, its two distinct values take 6 and 7.
    const std::int32_t number = m.next_number++;
    for (const std::int32_t v : values) {
      m.values[v - 1] = number;
      is_default |= (d->flags & ATTR_FLAG_DEFAULT) && d->default_value == v;
    }
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // The leading byte is 2 for the default and 1 for other values; the 0 written by the caller
    // ends the list.
    out.u8(is_default ? 2 : 1).u32(size).bytes(size, bytes.data());
  }
}

// Turns a scene number into its file number, or 0 when it is out of range or unmarked. It relies
// on the marks already holding file numbers, so definitions and values must be written before
// sets.
std::uint32_t shared(const std::vector<std::int32_t>& marks, std::int32_t number) {
  return number >= 1 && number <= static_cast<std::int32_t>(marks.size()) && marks[number - 1] > 0
             ? static_cast<std::uint32_t>(marks[number - 1])
             : 0;
}

// Sets as written (their pairs in file numbers), each once and in the order
// of their bytes: objects rebuilt on open take new sets, which must not
// change the file.
void write_sets(SceneOut& out) {
  SCENE_WRITE_MARKS& m = scene_file_state.scene_marks;
  std::map<std::string, std::vector<std::size_t>> distinct;
  for (std::size_t id = 1; id <= m.sets.size(); ++id) {
    if (m.sets[id - 1] == 0) continue;
    ATTR_SET_REC record{};
    ATTR_PAIR* pairs = attr_load_pairs(static_cast<std::int32_t>(id), &record);
    std::string bytes;
    const auto put = [&bytes](std::uint32_t v, int n) {
      for (int k = 0; k < n; ++k) bytes += static_cast<char>(v >> (8 * k));
    };
    // The key is the set's exact file form: a 16-bit count, then 8 bytes a pair, low byte first. A
    // set of two pairs takes 18 bytes.
    put(static_cast<std::uint16_t>(record.count), 2);
    for (int i = 0; i < record.count; ++i) {
      put(shared(m.defs, pairs[i].definition), 4);
      put(shared(m.values, pairs[i].value), 4);
    }
    VFree(pairs);
    distinct[std::move(bytes)].push_back(id);
  }
  for (const auto& [bytes, ids] : distinct) {
    if (!out.ok()) break;
    const std::int32_t number = m.next_number++;
    // Each scene set with these bytes gets the same number, so objects with equal sets refer to
    // one record.
    for (const std::size_t id : ids) m.sets[id - 1] = number;
    out.bytes(static_cast<std::uint32_t>(bytes.size()), bytes.data());
  }
  // A count of 0 ends the sets.
  out.u16(0);
}

}  // namespace scene_sections_detail

int scene_write_attr_data(BFS* stream) {
  using namespace scene_sections_detail;
  SceneOut out(stream);
  SCENE_WRITE_MARKS& m = scene_file_state.scene_marks;
  for (std::int32_t n = attr_table.used.first; n && out.ok(); n = blk_next(n)) {
    if (n > static_cast<std::int32_t>(m.defs.size()) || m.defs[n - 1] == 0) continue;
    // The definition takes its number before its values take theirs. The reader must count in the
    // same order, since the numbers themselves are not written here.
    m.defs[n - 1] = m.next_number++;
    const ATTR_DEF* d = blk_at(n);
    out.counted(d->name).counted(d->prompt).u8(d->type).u8(d->flags).u8(d->width).u16(d->precision);
    write_values(out, d);
    // Ends this definition's values; the 0 after the loop stands where another definition would
    // begin.
    out.u8(0);
  }
  out.u8(0);
  // The buffer size is held to what 16 bits can carry: 70000 is written as 65535. With 0, neither
  // sets nor their end mark follow.
  const std::int32_t buffer = m.set_buffer > 0xFFFF ? 0xFFFF : m.set_buffer;
  out.u16(static_cast<std::uint32_t>(buffer));
  if (buffer > 0) write_sets(out);
  return out.ok() ? 1 : 0;
}

namespace scene_sections_detail {

// Every "%d" of the text in turn takes the next number.
std::string fill_numbers(const char* text, const int* numbers, int count) {
  std::string out;
  int k = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    // With 7 and 100, "%d of %d" becomes "7 of 100". Once the numbers run out, further marks stay
    // in the text as they are, and other conversions are copied unchanged.
    if (p[0] == '%' && p[1] == 'd' && k < count) {
      out += std::to_string(numbers[k++]);
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

void report_contour_limits(int points, int edges, int loops, int faces) {
  // Each count is followed by its limit, so the text must name them in this order.
  const int numbers[8] = {points, SCENE_CONTOUR_MAX_POINTS, edges, SCENE_CONTOUR_MAX_EDGES,
                          loops,  SCENE_CONTOUR_MAX_LOOPS,  faces, SCENE_CONTOUR_MAX_FACES};
  const std::string text = fill_numbers(txt_res_field(SCENE_TXT_CONTOUR, 0), numbers, 8);
  msg_show(TXT_ID_BARE, text.c_str(), 0);
}

bool over_limits(int points, int edges, int loops, int faces) {
  // A count equal to its limit passes; a negative one counts as over.
  return points < 0 || points > SCENE_CONTOUR_MAX_POINTS || edges < 0 || edges > SCENE_CONTOUR_MAX_EDGES ||
         loops < 0 || loops > SCENE_CONTOUR_MAX_LOOPS || faces < 0 || faces > SCENE_CONTOUR_MAX_FACES;
}

int write_stream_shape(SceneOut& out, const BREP_STREAM* shape) {
  out.u16(static_cast<std::uint16_t>(shape->pieces));
  BSTREAM_POS at{shape->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  for (int i = 0; i < shape->pieces && out.ok(); ++i) {
    // Each piece into a record of its own size, then in the contour layout.
    std::uint8_t head[12];
    // This first read serves to size the record. The reader is then opened at the same place, so
    // cntr_stream_get meets the head again.
    bstream_read_at(at, 12, head);
    auto h16 = [&](int k) { return static_cast<int>(static_cast<std::int16_t>(head[2 * k] | head[2 * k + 1] << 8)); };
    // The head's fields 4 and 3 are passed in that order, the reverse of how they are stored.
    CNTR* r = cntr_new(CNTR_TYPE_FULL, h16(1), h16(2), h16(4), h16(3), 1);
    bstream_reader_open(at);
    const int read = r && cntr_stream_get(r);
    // The place of the next piece must be taken before the reader is reset.
    bstream_reader_tell(&at);
    bstream_reader_reset();
    if (!read || !scene_write_contour(out.stream(), r)) out.fail();
    cntr_free(&r);
  }
  // The surfaces kept beside the pieces.
  out.u16(static_cast<std::uint16_t>(shape->count2 > 0 ? shape->count2 : 0));
  if (shape->count2 > 0) {
    at = BSTREAM_POS{shape->chunks2.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
    for (int i = 0; i < shape->count2 && out.ok(); ++i) {
      std::uint8_t head[20];
      bstream_reader_open(at);
      bstream_read(20, head);
      auto v = [&](int k) { return static_cast<std::int32_t>(head[2 * k] | head[2 * k + 1] << 8); };
      // Size of what follows the 20-byte head. With v(1) = v(2) = 4, v(3) = 0 and v(5) = v(6) = 8
      // it is 384 + 192 + 16 = 592. scene_write_surface works out the same size from the same
      // head, so the two formulas must change together.
      const std::int32_t rest = v(1) * v(2) * 24 + (v(1) + v(2) + v(5) + v(6)) * 8 + 16 + v(3) * 26;
      std::string record(static_cast<std::size_t>(20 + rest), '\0');
      std::memcpy(record.data(), head, 20);
      bstream_read(rest, record.data() + 20);
      bstream_reader_tell(&at);
      bstream_reader_reset();
      scene_write_surface(out.stream(), reinterpret_cast<const std::uint8_t*>(record.data()));
    }
  }
  return out.ok() ? 1 : 0;
}

// A primitive's shape goes as its parameter blob alone: the reader builds
// its pieces again.
int write_blob_shape(SceneOut& out, const BREP_STREAM* shape) {
  return out.ok() && scene_write_blob(out.stream(), static_cast<const std::uint8_t*>(shape->extra));
}

}  // namespace scene_sections_detail

std::string scene_text_numbers(int text, int field, const int* numbers, int count) {
  return scene_sections_detail::fill_numbers(txt_res_field(text, field), numbers, count);
}

void scene_report_contour_limits(int points, int edges, int loops, int faces) {
  scene_sections_detail::report_contour_limits(points, edges, loops, faces);
}

bool scene_contour_over_limits(int points, int edges, int loops, int faces) {
  return scene_sections_detail::over_limits(points, edges, loops, faces);
}

int scene_write_contour(BFS* stream, const CNTR* r) {
  SceneOut out(stream);
  // Passing a limit brings up a message but does not stop the write.
  if (scene_sections_detail::over_limits(r->nv, r->ne, r->nr, r->nf))
    scene_sections_detail::report_contour_limits(r->nv, r->ne, r->nr, r->nf);
  const bool wire = r->type == CNTR_TYPE_WIRE;
  out.u16(wire ? 1 : 0).u16(r->nv).u16(r->ne).u16(r->nf).u16(r->nr).u16(r->id).u16(0).u16(0);
  // The contour's arrays are used from 1 to their count; element 0 is not written.
  for (int i = 1; i <= r->nv; ++i) out.point(r->verts[i]);
  for (int i = 1; i <= r->ne; ++i) out.u16(r->edges[i].vstart).u16(r->edges[i].vend).u16(r->edges[i].flags);
  // A wire ends after its points and edges, so its reader must not look for sides, faces, rings or
  // angles.
  if (wire) return out.ok() ? 1 : 0;
  for (int i = 1; i <= r->ne; ++i) {
    // A missing array is written as value-initialised entries, so the counts in the head alone fix
    // how many follow. Faces and rings are treated alike.
    const CNTR_SIDES s = r->sides ? r->sides[i] : CNTR_SIDES{};
    out.u16(s.face_a).u16(s.next_a).u16(s.face_b).u16(s.next_b);
  }
  for (int i = 1; i <= r->nf; ++i) {
    const CNTR_FACE f = r->faces ? r->faces[i] : CNTR_FACE{};
    out.u16(f.ring).u8(f.flags).u8(f.material);
  }
  for (int i = 1; i <= r->nr; ++i) {
    const CNTR_RING g = r->rings ? r->rings[i] : CNTR_RING{};
    out.u16(g.edge).u16(g.next);
  }
  // Angles have their own capacity, cap_a; edges beyond it are written as 0.
  for (int i = 1; i <= r->ne; ++i) out.f32(r->angles && i <= r->cap_a ? r->angles[i] : 0.0f);
  return out.ok() ? 1 : 0;
}

int scene_write_surface(BFS* stream, const std::uint8_t* record) {
  auto v = [&](int k) { return static_cast<std::int32_t>(record[2 * k] | record[2 * k + 1] << 8); };
  const std::int32_t size = 20 + v(1) * v(2) * 24 + (v(1) + v(2) + v(5) + v(6)) * 8 + 16 + v(3) * 26;
  SceneOut out(stream);
  out.bytes(static_cast<std::uint32_t>(size), record);
  // One filler byte goes out for each of the v(3) entries of 26 bytes: for 5 entries, 130 bytes
  // inside the record and 5 after it. A reader has to pass over them.
  const std::string filler(static_cast<std::size_t>(v(3)), '\xCC');
  out.bytes(static_cast<std::uint32_t>(filler.size()), filler.data());
  return out.ok() ? 1 : 0;
}

int scene_write_blob(BFS* stream, const std::uint8_t* blob) {
  SceneOut out(stream);
  // 0xFFFF marks a missing blob, which keeps it apart from one of length 0.
  if (!blob) return out.u16(0xFFFF).ok() ? 1 : 0;
  // The first two bytes hold the payload's length, low byte first, and do not count themselves: 2C
  // 01 means 300 bytes from blob + 2.
  const std::uint16_t length = static_cast<std::uint16_t>(blob[0] | blob[1] << 8);
  return out.u16(length).bytes(length, blob + 2).ok() ? 1 : 0;
}

int scene_write_pool(BFS* stream) {
  using namespace scene_sections_detail;
  SceneOut out(stream);
  // The streams in the order of their numbers.
  const std::vector<std::int32_t>& numbers = scene_file_state.scene_marks.shapes;
  std::vector<std::int32_t> streams(static_cast<std::size_t>(scene_file_state.scene_marks.shape_count), -1);
  // Turns the table round, from scene stream to file number into file number to scene stream.
  // Marks of {1, -1, 0} with a count of 2 give {2, 0}. The numbers must fill 0 to shape_count - 1,
  // since a gap would pass -1 to brep_stream_at.
  for (std::size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] >= 0 && numbers[i] < static_cast<std::int32_t>(streams.size()))
      streams[static_cast<std::size_t>(numbers[i])] = static_cast<std::int32_t>(i);
  out.u32(static_cast<std::uint32_t>(streams.size()));
  for (const std::int32_t i : streams) {
    if (!out.ok()) break;
    const BREP_STREAM* shape = brep_stream_at(i);
    // The kind goes first because it tells the reader which of the two layouts follows.
    out.u16(static_cast<std::uint16_t>(shape->kind));
    if (shape->kind == BREP_KIND_PIECES)
      write_stream_shape(out, shape);
    else if (!write_blob_shape(out, shape))
      out.fail();
  }
  return out.ok() ? 1 : 0;
}

int scene_write_block_def(BFS* stream, std::int32_t index) {
  const BLOCK_DEF* d = block_at(index);
  SceneOut out(stream);
  std::size_t n = std::strlen(d->name);
  if (n > BLOCK_NAME_MAX) n = BLOCK_NAME_MAX;
  const bool external = d->flags & BLOCK_FROM_FILE;
  // Negative uses are written as 0, and those above 65535 as 65535.
  const std::int32_t uses =
      scene_file_state.scene_marks.block_uses[index] > 0 ? scene_file_state.scene_marks.block_uses[index] : 0;
  out.u8(static_cast<std::uint32_t>(n)).bytes(static_cast<std::uint32_t>(n), d->name).u8(d->flags);
  out.u16(static_cast<std::uint32_t>(uses > 0xFFFF ? 0xFFFF : uses)).box(d->extents).u8(0);
  // The member count is written for blocks from a file too, although their members are left out
  // below.
  out.u32(static_cast<std::uint32_t>(d->members.count)).u32(scene_set_number(d->attr_set));
  const std::uint32_t placeholder = out.tell();
  out.u32(0);
  if (!external)
    for (ENT_HEADER* e = d->members.first; e && out.ok(); e = e->links[0].next)
      if (!scene_write_object(stream, e)) out.fail();
  // Unlike an object's length, this is the stream position where the members end. With the
  // placeholder at 500 and 300 bytes of members it holds 804.
  if (out.ok()) out.patch32(placeholder, out.tell());
  return out.ok() ? 1 : 0;
}

int scene_write_block_defs(BFS* stream) {
  SceneOut out(stream);
  std::uint32_t written = 0;
  // The count must use the same test as the loop below, or it would not match the definitions
  // written.
  for (std::int32_t n : scene_file_state.scene_marks.block_numbers)
    if (n >= 0) ++written;
  out.u32(written);
  for (std::size_t i = 0; i < scene_file_state.scene_marks.block_numbers.size() && out.ok(); ++i)
    if (scene_file_state.scene_marks.block_numbers[i] >= 0 &&
        !scene_write_block_def(stream, static_cast<std::int32_t>(i)))
      out.fail();
  return out.ok() ? 1 : 0;
}
