#include "core/scenefile/views.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/containers/barr.h"
#include "core/files/bfs.h"
#include "core/files/scene_header.h"
#include "core/msg/msg.h"
#include "core/text/helpers.h"
#include "core/files/bfs_le.h"
#include "platform/text/codepage.h"

VIEWS_IMPORT_SEAMS views_import_seams{};

namespace {

BARR g_views{};
bool g_views_made = false;

// The oldest body whose views the import can reach by skipping.
constexpr std::int32_t kViewsImportNewerThan = 13636;
// The count word and the zero byte in front of the records.
constexpr int kViewsSectionHead = 3;
// State, the length byte and the NUL around a name.
constexpr int kViewRecordOverhead = VIEW_STATE_SIZE + 2;

int view_name_length(const STORED_VIEW* v) { return static_cast<int>(strnlen(v->name, VIEW_NAME_MAX)); }

}  // namespace

int views_table_init() {
  if (g_views_made) {
    barr_truncate(&g_views, 0);
    return 1;
  }
  if (!barr_init(&g_views, VIEW_RECORD_SIZE)) return 0;
  g_views_made = true;
  return 1;
}

void views_table_free() {
  if (g_views_made) barr_free(&g_views);
  g_views = BARR{};
  g_views_made = false;
}

void views_table_exchange(BARR* other) {
  std::swap(g_views, *other);
  g_views_made = g_views.element_size != 0;
}

int views_count() { return g_views_made ? g_views.count : 0; }

STORED_VIEW* views_find(const char* name, int index) {
  if (!g_views_made) return nullptr;
  if (name == nullptr) return static_cast<STORED_VIEW*>(barr_at(&g_views, index - 1));
  for (std::int32_t i = 0; i < g_views.count; ++i) {
    auto* v = static_cast<STORED_VIEW*>(barr_at(&g_views, i));
    if (plat::cp1251_equal_nocase(std::string_view(v->name, static_cast<std::size_t>(view_name_length(v))), name)) return v;
  }
  return nullptr;
}

int views_delete(int index) {
  if (g_views_made && index >= 1 && index <= g_views.count) barr_delete_at(&g_views, index - 1);
  return index;
}

int views_append(const STORED_VIEW* view) {
  if (!g_views_made && !views_table_init()) return 0;
  STORED_VIEW copy;
  std::memcpy(&copy, view, sizeof copy);
  copy.name[VIEW_NAME_MAX] = '\0';
  return barr_append(&g_views, &copy) ? 1 : 0;
}

int views_write(BFS* stream) {
  const int total = views_count();
  int size = kViewsSectionHead;
  int taken = 0;
  for (; taken < total; ++taken) {
    const int next = size + view_name_length(views_find(nullptr, taken + 1)) + kViewRecordOverhead;
    if (next > VIEWS_SECTION_MAX) break;
    size = next;
  }
  if (taken < total) {
    // The section's size is a 16-bit field: say what did not fit instead of losing it quietly.
    char arg[32];
    std::snprintf(arg, sizeof arg, "%d / %d", taken, total);
    msg_show(TXT_VIEWS_DROPPED, arg, 2);
  }
  if (taken == 0) return sf::put_u16(stream, 2) && sf::put_u16(stream, 0);
  if (!sf::put_u16(stream, static_cast<std::uint16_t>(size)) || !sf::put_u16(stream, static_cast<std::uint16_t>(taken)) ||
      !sf::put_u8(stream, 0))
    return 0;
  for (int i = 1; i <= taken; ++i) {
    const STORED_VIEW* v = views_find(nullptr, i);
    char name[VIEW_NAME_MAX + 1];
    const int n = view_name_length(v);
    std::memcpy(name, v->name, static_cast<std::size_t>(n));
    name[n] = '\0';
    if (!bfs_write(stream, VIEW_STATE_SIZE, v->state) || !bfs_write_string(stream, name)) return 0;
  }
  return 1;
}

int views_read(BFS* stream, int skip) {
  std::uint16_t size = 0;
  std::uint16_t count = 0;
  if (!sf::get_u16(stream, &size) || !sf::get_u16(stream, &count)) return 0;
  if (count == 0) return 1;
  // Each view takes its state and at least its name's length byte: a count
  // the size cannot hold is refused before anything is read.
  if (static_cast<std::uint32_t>(count) * (VIEW_STATE_SIZE + 1) + 3 > size) return 0;
  std::uint8_t zero = 0;
  if (!sf::get_u8(stream, &zero)) return 0;
  // All views are read before any is appended: a damaged section leaves the
  // table as it was.
  std::vector<STORED_VIEW> read;
  read.reserve(skip ? 0 : count);
  std::uint32_t used = 3;
  for (int i = 0; i < count; ++i) {
    STORED_VIEW v{};
    char name[256];
    std::uint8_t length = 0;
    if (!bfs_read_exact(stream, VIEW_STATE_SIZE, v.state) || !bfs_read_string_len(stream, name, &length)) return 0;
    used += VIEW_STATE_SIZE + 1u + length;
    if (used > size) return 0;
    text_copy_limited(v.name, name, VIEW_NAME_MAX, 0);
    if (!skip) read.push_back(v);
  }
  for (const STORED_VIEW& v : read)
    if (!views_append(&v)) return 0;
  return 1;
}

int views_import(BFS* stream) {
  SCENE_EXTENT_POINT min{};
  SCENE_EXTENT_POINT max{};
  std::uint8_t header_version = 0;
  if (!views_import_seams.views_import_body_start || !views_import_seams.views_import_layers_skip) return 0;
  if (!scene_read_header(stream, &min, &max, nullptr, &header_version)) return 0;
  std::int32_t version = 0;
  if (!views_import_seams.views_import_body_start(stream, &version) || version <= kViewsImportNewerThan) return 0;
  if (!views_import_seams.views_import_layers_skip(stream)) return 0;
  std::uint8_t sections = 0;
  if (!sf::get_u8(stream, &sections) || sections <= 2) return 0;
  // The coordinate frames and the ambient light come first.
  for (int i = 0; i < 2; ++i) {
    std::uint16_t length = 0;
    if (!sf::get_u16(stream, &length) || bfs_read(stream, nullptr, length) != length) return 0;
  }
  return views_read(stream, 0);
}
