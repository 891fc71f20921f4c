/*
 * Keeps keyed records and groups in handle tables and moves them to and from their section of a
 * scene file. A save needs a fixed order: clear the marks, mark what the objects refer to, write
 * the section, which turns marks into file numbers, and only then write the objects' numbered
 * group references. A load takes records before groups and appends one map entry for each, so that
 * later references find their handles by number.
 */
#include "core/scenefile/keyed.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "core/files/bfs.h"
#include "core/files/bfs_le.h"

namespace {

std::int32_t keyed_read_merge = 0;

struct KeyedDefinition {
  std::int32_t data_length;
  std::int32_t value_count;
};

std::map<std::int32_t, KeyedDefinition> g_keyed_definitions;
// By handle - 1; released handles leave null slots.
std::vector<std::unique_ptr<KEYED_RECORD>> g_keyed_records;
std::vector<std::unique_ptr<KEYED_GROUP>> g_keyed_groups;
// The global list: attached record handles in order.
std::vector<std::int32_t> g_keyed_list;

// A handle out of range and a released one both give null, so callers need one test. The pointer
// stays good while the table grows, because the vector moves only the owning pointers.
template <class T>
T* keyed_at(std::vector<std::unique_ptr<T>>& table, std::int32_t handle) {
  if (handle < 1 || handle > static_cast<std::int32_t>(table.size())) return nullptr;
  return table[static_cast<std::size_t>(handle - 1)].get();
}

// The size after the push is the index + 1, so the first item gets 1. Released slots are not
// filled again: a handle keeps its meaning until keyed_tables_clear.
template <class T>
std::int32_t keyed_add(std::vector<std::unique_ptr<T>>& table, std::unique_ptr<T> item) {
  table.push_back(std::move(item));
  return static_cast<std::int32_t>(table.size());
}

int keyed_write_record(BFS* s, const KEYED_RECORD& r) {
  if (!sf::put_u32(s, KEYED_RECORD_MARKER) || !sf::put_u32(s, r.key) || !sf::put_u32(s, r.key2) ||
      !sf::put_u8(s, r.flag ? 1 : 0) || !bfs_write(s, KEYED_NAME_SIZE, r.name) || !bfs_write(s, KEYED_NAME_SIZE, r.name2))
    return 0;
  for (double d : r.numbers)
    if (!sf::put_f64(s, d)) return 0;
  // The full slot count goes out, though only filled slots follow, each with its handle. Four
  // slots with the first and third filled give count 4, handles 1 and 3, then the closing 0.
  if (!sf::put_u32(s, static_cast<std::uint32_t>(r.slots.size()))) return 0;
  for (std::size_t i = 0; i < r.slots.size(); ++i) {
    const KEYED_SUBITEM& item = r.slots[i];
    if (item.definition == 0) continue;
    if (!sf::put_u32(s, static_cast<std::uint32_t>(i + 1)) || !sf::put_u32(s, static_cast<std::uint32_t>(item.definition)) ||
        !sf::put_u16(s, item.value) || !sf::put_u32(s, static_cast<std::uint32_t>(item.data.size())) ||
        (!item.data.empty() && !bfs_write(s, static_cast<std::uint32_t>(item.data.size()), item.data.data())) ||
        !sf::put_u32(s, static_cast<std::uint32_t>(item.numbers.size())))
      return 0;
    for (std::uint32_t v : item.numbers)
      if (!sf::put_u32(s, v)) return 0;
    if (!(item.name.empty() ? sf::put_u8(s, 0) : bfs_write_string(s, item.name.c_str()))) return 0;
    // An oversized value goes out as length 0 without bytes, and the rest of the sub-item is kept.
    // With the limit at 258, 257 bytes are written and 258 are not.
    const bool extra = !item.extra.empty() && item.extra.size() < KEYED_VALUE_LIMIT;
    if (!sf::put_u32(s, extra ? static_cast<std::uint32_t>(item.extra.size()) : 0) ||
        (extra && !bfs_write(s, static_cast<std::uint32_t>(item.extra.size()), item.extra.data())))
      return 0;
  }
  return sf::put_u32(s, 0);
}

// A record's body after its marker, into r (checked against the definitions
// only when it is kept).
int keyed_read_record(BFS* s, KEYED_RECORD* r, bool keep) {
  std::uint8_t flag = 0;
  std::uint32_t slot_count = 0;
  if (!sf::get_u8(s, &flag) || !bfs_read_exact(s, KEYED_NAME_SIZE, r->name) ||
      !bfs_read_exact(s, KEYED_NAME_SIZE, r->name2))
    return 0;
  r->name[KEYED_NAME_SIZE - 1] = r->name2[KEYED_NAME_SIZE - 1] = '\0';
  for (double& d : r->numbers)
    if (!sf::get_f64(s, &d)) return 0;
  // Every slot costs at least its handle in the file: a count beyond the bytes is damage.
  if (!sf::get_u32(s, &slot_count) || slot_count > bfs_bytes_left(s)) return 0;
  if (keep) r->slots.resize(slot_count);
  for (;;) {
    std::uint32_t handle = 0, definition = 0, length = 0, count = 0, extra_length = 0;
    std::uint16_t value = 0;
    if (!sf::get_u32(s, &handle)) return 0;
    if (handle == 0) return 1;
    if (!sf::get_u32(s, &definition) || !sf::get_u16(s, &value) || !sf::get_u32(s, &length)) return 0;
    KEYED_SUBITEM item;
    item.definition = static_cast<std::int32_t>(definition);
    item.value = value;
    if (length > bfs_bytes_left(s)) return 0;
    item.data.resize(length);
    if (length && !bfs_read_exact(s, length, item.data.data())) return 0;
    // Each number takes four bytes, so 10 bytes left allow a count of at most 2. The test comes
    // before the resize to keep a damaged count from asking for huge memory.
    if (!sf::get_u32(s, &count) || count > bfs_bytes_left(s) / 4) return 0;
    item.numbers.resize(count);
    for (std::uint32_t& v : item.numbers)
      if (!sf::get_u32(s, &v)) return 0;
    char name[256];
    std::uint8_t name_length = 0;
    if (!bfs_read_string_len(s, name, &name_length)) return 0;
    if (!sf::get_u32(s, &extra_length) || extra_length > KEYED_VALUE_LIMIT) return 0;
    item.extra.resize(extra_length);
    if (extra_length && !bfs_read_exact(s, extra_length, item.extra.data())) return 0;
    // A dropped record is still parsed field by field, which leaves the stream at the next handle.
    // Its definitions need not be registered here.
    if (!keep) continue;
    const auto def = g_keyed_definitions.find(item.definition);
    // The handle is at least 1 by now, so this bound keeps handle - 1 inside slots. The lengths
    // must equal the definition's, so a kept sub-item has the registered shape.
    if (handle > slot_count || def == g_keyed_definitions.end() || def->second.data_length != static_cast<std::int32_t>(length) ||
        def->second.value_count != static_cast<std::int32_t>(count))
      return 0;
    // A name that is there must say something.
    if (name_length != 0) {
      if (name[0] == '\0') return 0;
      item.name = name;
    }
    r->slots[handle - 1] = std::move(item);
  }
}

int keyed_read_group(BFS* s, SF_NUMBER_MAP* map) {
  std::uint32_t count = 0;
  if (!sf::get_u32(s, &count) || count > bfs_bytes_left(s) / 8) return 0;
  std::unique_ptr<KEYED_GROUP> group;
  if (!keyed_read_merge) group = std::make_unique<KEYED_GROUP>();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t number = 0, value = 0;
    if (!sf::get_u32(s, &number) || !sf::get_u32(s, &value)) return 0;
    // The records came earlier in the section, so their numbers resolve already. One that was
    // dropped gives 0, and the member stays with its value.
    if (group) group->members.push_back({sf_number_lookup(map, number), value});
  }
  // A dropped group takes an entry too; otherwise every later number would find the wrong handle.
  map->handles.push_back(group ? keyed_add(g_keyed_groups, std::move(group)) : 0);
  return 1;
}

}  // namespace

void keyed_set_read_merge(std::int32_t merge) { keyed_read_merge = merge; }

std::int32_t sf_number_lookup(const SF_NUMBER_MAP* map, std::uint32_t number) {
  if (number == 0 || number > map->handles.size()) return 0;
  return map->handles[number - 1];
}

void keyed_definition_add(std::int32_t id, std::int32_t data_length, std::int32_t value_count) {
  g_keyed_definitions[id] = {data_length, value_count};
}

std::int32_t keyed_record_create(int slot_count) {
  auto r = std::make_unique<KEYED_RECORD>();
  r->slots.resize(static_cast<std::size_t>(std::max(slot_count, 0)));
  return keyed_add(g_keyed_records, std::move(r));
}

KEYED_RECORD* keyed_record_get(std::int32_t handle) { return keyed_at(g_keyed_records, handle); }

void keyed_record_commit(std::int32_t handle) {
  KEYED_RECORD* r = keyed_record_get(handle);
  if (!r || r->attached) return;
  r->attached = true;
  g_keyed_list.push_back(handle);
}

// The handle must leave the list along with the record, since keyed_record_find and
// keyed_records_write use listed records without a null test. Group members may still name it;
// they are then saved with record number 0.
void keyed_record_free(std::int32_t handle) {
  KEYED_RECORD* r = keyed_record_get(handle);
  if (!r) return;
  if (r->attached) std::erase(g_keyed_list, handle);
  g_keyed_records[static_cast<std::size_t>(handle - 1)].reset();
}

std::int32_t keyed_record_find(std::uint32_t key, std::uint32_t key2) {
  for (std::int32_t h : g_keyed_list) {
    const KEYED_RECORD* r = keyed_record_get(h);
    if (r->key == key && r->key2 == key2) return h;
  }
  return 0;
}

int keyed_record_count() { return static_cast<int>(g_keyed_list.size()); }

std::int32_t keyed_group_create() { return keyed_add(g_keyed_groups, std::make_unique<KEYED_GROUP>()); }
KEYED_GROUP* keyed_group_get(std::int32_t handle) { return keyed_at(g_keyed_groups, handle); }
void keyed_group_free(std::int32_t handle) {
  if (keyed_group_get(handle)) g_keyed_groups[static_cast<std::size_t>(handle - 1)].reset();
}
int keyed_group_count() {
  return static_cast<int>(std::count_if(g_keyed_groups.begin(), g_keyed_groups.end(), [](const auto& g) { return g != nullptr; }));
}

// Numbering starts at 1 again after this, so a handle kept from before could find a different,
// newer item.
void keyed_tables_clear() {
  g_keyed_records.clear();
  g_keyed_groups.clear();
  g_keyed_list.clear();
}

void keyed_marks_clear() {
  for (auto& r : g_keyed_records)
    if (r) r->mark = 0;
  for (auto& g : g_keyed_groups)
    if (g) g->mark = 0;
}

// Marks add up over calls, and a record shared by several objects is still written once. A member
// with value 0 does not bring its record into the file by itself.
void keyed_marks_object(std::int32_t record, std::int32_t group) {
  if (KEYED_RECORD* r = keyed_record_get(record)) r->mark = 1;
  KEYED_GROUP* g = keyed_group_get(group);
  if (!g) return;
  g->mark = 1;
  for (const KEYED_GROUP_MEMBER& m : g->members)
    if (m.value != 0)
      if (KEYED_RECORD* r = keyed_record_get(m.record)) r->mark = 1;
}

// Records: marker, the record, its sub-items up to a 0 handle; a 0 ends them.
// Groups: their number, member count and members (record number, value); a 0
// ends them.
int keyed_records_write(BFS* stream, std::int32_t first_number) {
  // One counter runs through records and groups: from 5, two marked records get 5 and 6 and the
  // first marked group 7. It must start at 1 or more, as 0 means none and ends a list.
  std::int32_t number = first_number;
  for (std::int32_t h : g_keyed_list) {
    KEYED_RECORD* r = keyed_record_get(h);
    if (!r->mark) continue;
    // The mark changes here from a used flag to the file number. All records need theirs before
    // the groups are written, whose members refer to them by it.
    r->mark = number++;
    if (!keyed_write_record(stream, *r)) return 0;
  }
  if (!sf::put_u32(stream, 0)) return 0;
  for (auto& g : g_keyed_groups) {
    if (!g || !g->mark) continue;
    g->mark = number++;
    if (!sf::put_u32(stream, static_cast<std::uint32_t>(g->mark)) ||
        !sf::put_u32(stream, static_cast<std::uint32_t>(g->members.size())))
      return 0;
    for (const KEYED_GROUP_MEMBER& m : g->members) {
      const KEYED_RECORD* r = keyed_record_get(m.record);
      if (!sf::put_u32(stream, r && r->mark ? static_cast<std::uint32_t>(r->mark) : 0) || !sf::put_u32(stream, m.value))
        return 0;
    }
  }
  return sf::put_u32(stream, 0);
}

// Entries are appended in file order, and a group's stored number is only tested for 0. The map
// must therefore arrive with an entry for each earlier number: 4 of them if the writer started at
// 5.
int keyed_records_read(BFS* stream, SF_NUMBER_MAP* map, std::int32_t version) {
  if (version < SCENE_VERSION_KEYED) return 1;
  for (;;) {
    std::uint32_t word = 0;
    if (!sf::get_u32(stream, &word)) return 0;
    if (word == 0) break;
    if (word != KEYED_RECORD_MARKER) return 0;
    std::uint32_t key = 0, key2 = 0;
    if (!sf::get_u32(stream, &key) || !sf::get_u32(stream, &key2)) return 0;
    const bool keep = !keyed_read_merge && keyed_record_find(key, key2) == 0;
    if (!keep) {
      KEYED_RECORD dropped;
      if (!keyed_read_record(stream, &dropped, false)) return 0;
      map->handles.push_back(0);
      continue;
    }
    const std::int32_t h = keyed_record_create(0);
    KEYED_RECORD* r = keyed_record_get(h);
    r->key = key;
    r->key2 = key2;
    // The record is not attached yet, so a failure frees it without touching the list. Records
    // committed earlier in the same read stay.
    if (!keyed_read_record(stream, r, true)) {
      keyed_record_free(h);
      return 0;
    }
    keyed_record_commit(h);
    map->handles.push_back(h);
  }
  for (;;) {
    std::uint32_t number = 0;
    if (!sf::get_u32(stream, &number)) return 0;
    if (number == 0) return 1;
    if (!keyed_read_group(stream, map)) return 0;
  }
}

int object_group_write(BFS* stream, std::int32_t group, int numbered) {
  if (!numbered) return sf::put_u32(stream, static_cast<std::uint32_t>(group));
  const KEYED_GROUP* g = keyed_group_get(group);
  return sf::put_u32(stream, g ? static_cast<std::uint32_t>(g->mark) : 0);
}

int object_group_read(BFS* stream, const SF_NUMBER_MAP* map, std::int32_t version, std::int32_t* group, int remap) {
  *group = 0;
  if (version < SCENE_VERSION_KEYED) return 1;
  std::uint32_t word = 0;
  if (!sf::get_u32(stream, &word)) return 0;
  // Without remap the word is taken as a handle of the running process, the form
  // object_group_write gives when not numbered.
  const std::int32_t h = remap ? sf_number_lookup(map, word) : static_cast<std::int32_t>(word);
  if (KEYED_GROUP* g = keyed_group_get(h)) {
    ++g->uses;
    *group = h;
  }
  return 1;
}
