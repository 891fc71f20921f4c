/*
 * Records preview figures as byte streams and plays them back when the screen is redrawn or its
 * extents are asked for. The put routines append commands to a slot's stream, and replay walks it,
 * restoring variables and calling the recorded routines. drawq_init creates the slot table and
 * hooks the replay into the redraw and extents seams; until then slot lookups find nothing.
 * Drawing is aimed at the preview map by a nested pair of target calls, and drawq_state counts
 * which slots are shown so that clearing one can repaint the rest.
 */
#include "input/drawq.h"

#include <cstdlib>
#include <cstring>

#include "render/displist/dl_extents.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"

namespace {

DRAWQ_STATE drawq_state;

enum : std::uint8_t { OP_END = 0, OP_DATA = 1, OP_DRAW = 2 };

// The target a preview drawing replaced.
std::uint8_t* g_saved_target = nullptr;
std::uint8_t g_saved_mode = DRAW_NORMAL;
int g_target_depth = 0;

// Appends the end mark and steps back over it, so the next command
// overwrites it and a reader always finds one.
int put_end(DRAWQ_SLOT* s) {
  BSTREAM& b = s->stream;
  const bool had_chunk = b.write_chunk != nullptr;
  const BSTREAM_POS before = bstream_tell(&b);
  const std::uint8_t end = OP_END;
  const int ok = bstream_write(&b, 1, &end);
  if (!ok) return 0;
  // Finds the chunk that took the end byte: the current one if it had room, the one linked after
  // it if it was full, or the very first chunk of a new stream. That chunk gets its free byte back
  // below, and the total drops by one, since the mark is not counted as content.
  BSTREAM_CHUNK* written = had_chunk && before.offset < BSTREAM_CHUNK_SIZE ? before.chunk
                           : had_chunk                                   ? before.chunk->next
                                                                         : b.write_chunk;
  if (had_chunk) {
    b.write_chunk = before.chunk;
    b.write_offset = before.offset;
  } else {
    b.write_offset = static_cast<std::uint16_t>(b.write_offset - 1);
  }
  if (written) ++written->free;
  --b.total;
  return ok;
}

int put(DRAWQ_SLOT* s, const void* bytes, std::int32_t n) { return bstream_write(&s->stream, n, bytes); }

void preview_extents_seam(int view, D_POINT* minimum, D_POINT* maximum) {
  float low[2] = {static_cast<float>(minimum->x), static_cast<float>(minimum->y)};
  float high[2] = {static_cast<float>(maximum->x), static_cast<float>(maximum->y)};
  // The corners pass through as both input and output, so the slots can only add to what the
  // caller already has. The z values are not touched.
  drawq_extents_all(view, low, high);
  minimum->x = low[0];
  minimum->y = low[1];
  maximum->x = high[0];
  maximum->y = high[1];
}

// The slot's replay; extents set: the extents routines run instead of the draw routines.
int replay(int slot, int selector, int stop_on_failure, int view, float* low, float* high) {
  DRAWQ_SLOT* s = drawq_slot_get(slot);
  // Nothing to play counts as success, so an empty slot does not stop drawq_redraw_all_checked.
  if (!s || s->empty || !s->stream.chunks.first) return 1;
  // The reader's position is shared by all streams, and a replay may start while another stream is
  // being read. It is saved here and put back at the end if there was one.
  BSTREAM_POS saved_reader{};
  bstream_reader_tell(&saved_reader);
  bstream_reader_open({s->stream.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
  // Without a low corner this is a drawing run; otherwise only the extents routines are called.
  // The data commands are carried out in both cases, as both kinds of routine read the variables.
  const bool drawing = low == nullptr;
  if (drawing) draw_batch_begin();
  int result = 1;
  for (;;) {
    // Preset to the end code, so a read that delivers no byte ends the loop.
    std::uint8_t op = OP_END;
    bstream_read(1, &op);
    if (op == OP_DATA) {
      std::int32_t length = 0;
      void* address = nullptr;
      bstream_read(sizeof length, &length);
      bstream_read(sizeof address, &address);
      // Overwrites the variable's present value with the recorded one. The condition must match
      // the one in drawq_put_data, or the reader would lose its place in the stream.
      if (length > 0 && address) bstream_read(length, address);
    } else if (op == OP_DRAW) {
      DRAWQ_DRAW_FN draw = nullptr;
      DRAWQ_EXTENTS_FN extents = nullptr;
      bstream_read(sizeof draw, &draw);
      bstream_read(sizeof extents, &extents);
      BSTREAM_POS here{};
      bstream_reader_tell(&here);
      if (drawing && draw) {
        result = draw(selector);
      } else if (!drawing && extents) {
        extents(view, low, high);
      }
      bstream_reader_open(here);  // the routine may have read another stream
      if (drawing && draw && stop_on_failure && result == 0) break;
    } else {
      break;
    }
  }
  bstream_reader_reset();
  if (saved_reader.chunk) bstream_reader_open(saved_reader);
  if (drawing) draw_batch_end();
  return result;
}

}  // namespace

void drawq_init() {
  drawq_state.shutting_down = 0;
  drawq_state.slots = static_cast<DRAWQ_SLOT*>(std::calloc(DRAWQ_SLOTS, sizeof(DRAWQ_SLOT)));
  drawq_state.label = static_cast<char*>(std::calloc(DRAWQ_LABEL_SIZE, 1));
  drawq_state.points = static_cast<std::uint8_t*>(std::calloc(DRAWQ_POINT_BUFFER_SIZE, 1));
  drawq_state.shown_count = 0;
  // The table must exist by now. On the fresh, zeroed table these calls give slots 1 and 2, or 0
  // if the table could not be allocated.
  drawq_state.standard[0] = drawq_slot_alloc();
  drawq_state.standard[1] = drawq_slot_alloc();
  redraw_seams.preview_layers = drawq_redraw_all;
  dl_extents_seams.preview_layers = preview_extents_seam;
}

void drawq_shutdown() {
  // Set before the slots are freed, so that drawq_clear does not redraw for each of them.
  drawq_state.shutting_down = 1;
  if (drawq_state.slots)
    for (int i = 1; i <= DRAWQ_SLOTS; ++i) drawq_free(i);
  std::free(drawq_state.slots);
  std::free(drawq_state.label);
  std::free(drawq_state.points);
  drawq_state.slots = nullptr;
  drawq_state.label = nullptr;
  drawq_state.points = nullptr;
  drawq_state.shown_count = 0;
  drawq_state.standard[0] = drawq_state.standard[1] = 0;
  // The seams are taken back only if they still hold these routines; another owner's hook is left
  // in place.
  if (redraw_seams.preview_layers == drawq_redraw_all) redraw_seams.preview_layers = nullptr;
  if (dl_extents_seams.preview_layers == preview_extents_seam) dl_extents_seams.preview_layers = nullptr;
}

int drawq_slot_alloc() {
  if (!drawq_state.slots) return 0;
  for (int i = 0; i < DRAWQ_SLOTS; ++i) {
    DRAWQ_SLOT& s = drawq_state.slots[i];
    if (s.in_use) continue;
    s.in_use = 1;
    s.empty = 1;
    s.shown = 0;
    bstream_init(&s.stream);
    return i + 1;
  }
  return 0;
}

DRAWQ_SLOT* drawq_slot_get(int slot) {
  if (!drawq_state.slots || slot < 1 || slot > DRAWQ_SLOTS) return nullptr;
  DRAWQ_SLOT* s = &drawq_state.slots[slot - 1];
  return s->in_use ? s : nullptr;
}

// Copies the bytes now, so the variable may change afterwards. The address itself is recorded and
// written to at replay, so the variable must outlive the slot's contents.
int drawq_put_data(int slot, const void* address, std::int32_t length) {
  DRAWQ_SLOT* s = drawq_slot_get(slot);
  if (!s) return 0;
  s->empty = 0;
  const std::uint8_t op = OP_DATA;
  put(s, &op, 1);
  put(s, &length, sizeof length);
  put(s, &address, sizeof address);
  if (length > 0 && address) put(s, address, length);
  return put_end(s);
}

int drawq_put_draw(int slot, DRAWQ_DRAW_FN draw, DRAWQ_EXTENTS_FN extents) {
  DRAWQ_SLOT* s = drawq_slot_get(slot);
  if (!s) return 0;
  s->empty = 0;
  const std::uint8_t op = OP_DRAW;
  put(s, &op, 1);
  put(s, &draw, sizeof draw);
  put(s, &extents, sizeof extents);
  const int ended = put_end(s);
  // Without a draw routine the command is recorded but the slot does not become shown, and
  // clearing it later causes no redraw.
  if (!draw) return ended;
  if (!s->shown) {
    s->shown = 1;
    ++drawq_state.shown_count;
  }
  draw_batch_begin();
  drawq_target_preview();
  // Draws straight from the variables, which still hold the values just recorded, so no replay is
  // needed.
  draw(-1);
  drawq_target_reset();
  return draw_batch_end();
}

void drawq_clear(int slot) {
  DRAWQ_SLOT* s = drawq_slot_get(slot);
  if (!s || s->empty) return;
  bstream_free(&s->stream);
  bstream_init(&s->stream);
  // Marked empty before the redraw below, so that the replay passes over this slot. Wiping the
  // preview layer removes the other slots' figures too, which is why they are all drawn again.
  s->empty = 1;
  if (!s->shown || drawq_state.shutting_down) return;
  s->shown = 0;
  --drawq_state.shown_count;
  drawq_preview_clear();
  drawq_redraw_all(-1);
  view_refresh_all();
}

void drawq_free(int slot) {
  DRAWQ_SLOT* s = drawq_slot_get(slot);
  if (!s) return;
  if (!s->empty) drawq_clear(slot);
  bstream_free(&s->stream);
  // Released last: drawq_clear looks the slot up through drawq_slot_get, which refuses a slot no
  // longer in use.
  s->in_use = 0;
}

int drawq_replay_draw(int slot, int selector, int stop_on_failure) {
  return replay(slot, selector, stop_on_failure, 0, nullptr, nullptr);
}

void drawq_replay_extents(int slot, int view, float low[2], float high[2]) {
  replay(slot, 0, 0, view, low, high);
}

void drawq_redraw_all(int selector) {
  drawq_target_preview();
  for (int i = 1; i <= DRAWQ_SLOTS; ++i)
    if (drawq_slot_get(i)) drawq_replay_draw(i, selector, 0);
  drawq_target_reset();
}

// Does not switch the target as drawq_redraw_all does; the figures go wherever drawing is
// currently aimed.
int drawq_redraw_all_checked(int selector) {
  for (int i = 1; i <= DRAWQ_SLOTS; ++i)
    if (drawq_slot_get(i) && !drawq_replay_draw(i, selector, 1)) return 0;
  return 1;
}

void drawq_extents_all(int view, float low[2], float high[2]) {
  for (int i = 1; i <= DRAWQ_SLOTS; ++i)
    if (drawq_slot_get(i)) drawq_replay_extents(i, view, low, high);
}

void drawq_target_preview() {
  // Calls may nest, for example when a draw routine leads to another redraw. Only the outermost
  // one saves the old target, and only the matching last reset restores it, so an inner pair
  // leaves the preview map in place.
  if (g_target_depth++ == 0) {
    g_saved_target = redraw_state.capture_target;
    g_saved_mode = redraw_state.draw_mode;
  }
  redraw_state.capture_target = screen_maps.maps_missing ? nullptr : screen_maps.preview_map;
}

void drawq_target_reset() {
  // A reset without a matching call does nothing, so the depth cannot go negative.
  if (g_target_depth == 0) return;
  if (--g_target_depth == 0) {
    redraw_state.capture_target = g_saved_target;
    redraw_state.draw_mode = g_saved_mode;
  }
}

void drawq_preview_clear() {
  if (!screen_maps.maps_missing)
    std::memset(screen_maps.preview_map, CLR_NONE, static_cast<std::size_t>(screen_maps.map_size));
}

const DRAWQ_STATE& drawq_state_value() { return drawq_state; }
