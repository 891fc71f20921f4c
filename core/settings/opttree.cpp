/*
 * Keeps typed values in a tree of dotted names and moves it to and from a stream. opt_tree_find
 * walks a key part by part and can add what is missing; the setters and getters build on it, and
 * the stream reader stores through opt_tree_set. Links between nodes are 1-based numbers into the
 * node array, while names and larger values lie in the pool until the whole tree is freed. A node
 * is either a branch, with type 0, or a leaf, and neither turns into the other while it has
 * content. A tree needs opt_tree_init before any other call.
 */
#include "core/settings/opttree.h"

#include <cstring>

#include "core/files/bfs.h"
#include "core/text/textutil.h"

namespace {

// The smallest a node takes in the stream: a one-character name (3 bytes) and its type.
constexpr std::uint32_t kSmallestNode = 5;

// Number 1 is element 0 of the array; number 0 means no node and gives null, which ends the list
// walks.
OPT_NODE* node(OPT_STORE* t, std::int32_t n) { return n ? static_cast<OPT_NODE*>(barr_at(&t->nodes, n - 1)) : nullptr; }

// Appending at the tail keeps nodes in the order they were added, which is also the order
// write_list puts them in the stream.
void list_append(OPT_STORE* t, OPT_LIST* list, std::int32_t n) {
  OPT_NODE* x = node(t, n);
  x->prev = list->last;
  x->next = 0;
  if (list->last)
    node(t, list->last)->next = n;
  else
    list->first = n;
  list->last = n;
  ++list->count;
}

std::int32_t take_slot(OPT_STORE* t) {
  // Free slots are chained through next. Taking the last one must also clear the list's tail.
  if (std::int32_t n = t->free_slots.first) {
    OPT_NODE* x = node(t, n);
    t->free_slots.first = x->next;
    if (!x->next) t->free_slots.last = 0;
    --t->free_slots.count;
    return n;
  }
  barr_append(&t->nodes, nullptr);
  // The new node is the last element, so the count after the append is its 1-based number.
  return t->nodes.count;
}

// Finds (or adds) part [p, p + n) in a list.
OPT_NODE* find_in(OPT_STORE* t, OPT_LIST* list, const char* p, std::size_t n, int create) {
  // The caller has already limited n to OPT_NAME_MAX, which leaves room for the terminator.
  char part[OPT_NAME_MAX + 1];
  std::memcpy(part, p, n);
  part[n] = '\0';
  // The first spelling is kept: after "Osnaps" was added, "osnaps" finds that node and its name
  // does not change.
  for (std::int32_t i = list->first; i; i = node(t, i)->next)
    if (text_cmp_nocase(node(t, i)->name, part) == 0) return node(t, i);
  if (!create) return nullptr;
  const std::int32_t slot = take_slot(t);
  // The list may live inside the node table, which does not move on append.
  list_append(t, list, slot);
  OPT_NODE* x = node(t, slot);
  x->name = pool_strdup(&t->pool, part);
  // A reused slot still holds its old contents, so each field that list_append did not set is set
  // here.
  std::memset(x->inline_value, 0, sizeof x->inline_value);
  x->capacity = 0;
  x->block = nullptr;
  x->children = {};
  x->length = 0;
  x->type = 0;
  return x;
}

// The length of a child's full key under a key of base characters.
std::size_t key_length(std::size_t base, const OPT_NODE* x) { return base + (base ? 1 : 0) + std::strlen(x->name); }

// A key past OPT_NAME_MAX could not be read back: such a node is left out.
int write_list(OPT_STORE* t, BFS* s, const OPT_LIST* list, std::size_t base) {
  // The reader takes exactly as many nodes as the count says, so this pass must leave out the same
  // nodes as the loop below.
  std::uint32_t count = 0;
  for (std::int32_t i = list->first; i; i = node(t, i)->next)
    if (key_length(base, node(t, i)) <= OPT_NAME_MAX) ++count;
  if (!bfs_write(s, 4, &count)) return 0;
  for (std::int32_t i = list->first; i; i = node(t, i)->next) {
    OPT_NODE* x = node(t, i);
    // For "MarkerSize" under "Osnaps" this is 6 + 1 + 10 = 17. A branch that is too long is
    // dropped with everything below it.
    const std::size_t full = key_length(base, x);
    if (full > OPT_NAME_MAX) continue;
    // OPT_IN_BLOCK only tells where the value lies in memory and is not written: 0x8009 goes out
    // as 9.
    const std::uint16_t type = x->type & 0xFF;
    if (!bfs_write_string(s, x->name) || !bfs_write(s, 2, &type)) return 0;
    if (type == 0) {
      if (!write_list(t, s, &x->children, full)) return 0;
      continue;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(x->length);
    if (!bfs_write(s, 4, &length) || !bfs_write(s, length, x->type & OPT_IN_BLOCK ? x->block : x->inline_value))
      return 0;
  }
  return 1;
}

}  // namespace

void opt_tree_init(OPT_STORE* t) {
  pool_init(&t->pool);
  barr_init(&t->nodes, sizeof(OPT_NODE));
  t->root = {};
  t->free_slots = {};
}

// Releases all names and values at once, so pointers obtained from the tree are no longer valid.
// The tree is initialised again and can be filled anew.
void opt_tree_free(OPT_STORE* t) {
  barr_free(&t->nodes);
  pool_free_all(&t->pool);
  opt_tree_init(t);
}

void opt_tree_free_fwd(OPT_STORE* t) { opt_tree_free(t); }

// Takes "Osnaps.MarkerSize" as a part of 6 characters and one of 10, searching the children of the
// first for the second. With create set, missing parts are added as nodes of type 0. An empty
// part, as in "A..B" or "A.", gives null.
OPT_NODE* opt_tree_find(OPT_STORE* t, const char* key, int create) {
  if (!key) return nullptr;
  OPT_LIST* list = &t->root;
  for (const char* p = key;;) {
    const char* dot = std::strchr(p, '.');
    const std::size_t n = dot ? static_cast<std::size_t>(dot - p) : std::strlen(p);
    if (n == 0 || n > OPT_NAME_MAX) return nullptr;
    OPT_NODE* x = find_in(t, list, p, n, create);
    if (!x) return nullptr;
    if (!dot) return x;
    // A leaf cannot be passed through: with a value at "A", the key "A.B" is not found and cannot
    // be created.
    if (x->type != 0) return nullptr;
    list = &x->children;
    p = dot + 1;
  }
}

void* opt_tree_set(OPT_STORE* t, const char* key, const void* source, std::int32_t length, std::uint32_t type) {
  // Type 0 marks a branch, so no value may carry it.
  if (length <= 0 || (type & 0xFFFF) == 0) return nullptr;
  OPT_NODE* x = opt_tree_find(t, key, 1);
  // A node just added has type 0 and no children, so it may become a leaf; a branch with children
  // may not.
  if (!x || (x->type == 0 && x->children.count > 0)) return nullptr;
  const auto code = static_cast<std::uint16_t>(type & 0xFF);
  std::uint8_t* area;
  // A block is kept once the node has one, even for a short value. After 20 bytes, a value of 8
  // goes into the same block and capacity stays 20.
  if ((x->type & OPT_IN_BLOCK) && x->capacity >= length) {
    area = x->block;
    x->type = code | OPT_IN_BLOCK;
  } else if (length <= OPT_INLINE && !(x->type & OPT_IN_BLOCK)) {
    area = x->inline_value;
    x->type = code;
  } else {
    // Reached only for values over OPT_INLINE bytes. A smaller block the node had before stays in
    // the pool until the tree is freed.
    area = static_cast<std::uint8_t*>(pool_alloc(&t->pool, nullptr, length));
    x->block = area;
    x->capacity = length;
    x->type = code | OPT_IN_BLOCK;
  }
  // With no source the value starts as zeros, and the caller fills the returned area, as
  // read_level does.
  if (source)
    std::memcpy(area, source, length);
  else
    std::memset(area, 0, length);
  x->length = length;
  return area;
}

int opt_tree_set_any(OPT_STORE* t, const char* key, const void* source, std::int32_t length, std::uint32_t type) {
  return opt_tree_set(t, key, source, length, type) ? 1 : 0;
}
int opt_tree_set_int(OPT_STORE* t, const char* key, std::int32_t value) {
  return opt_tree_set_any(t, key, &value, 4, OPT_INT);
}
int opt_tree_set_byte(OPT_STORE* t, const char* key, std::uint8_t value) {
  return opt_tree_set_any(t, key, &value, 1, OPT_BYTE);
}
int opt_tree_set_double(OPT_STORE* t, const char* key, double value) {
  return opt_tree_set_any(t, key, &value, 8, OPT_DOUBLE);
}
int opt_tree_set_text(OPT_STORE* t, const char* key, const char* text) {
  return opt_tree_set_any(t, key, text, static_cast<std::int32_t>(std::strlen(text) + 1), OPT_TEXT);
}

std::int32_t opt_tree_get(OPT_STORE* t, const char* key, void* destination, std::int32_t capacity,
                          std::uint32_t type) {
  if (capacity <= 0 || type == 0) return 0;
  OPT_NODE* x = opt_tree_find(t, key, 0);
  if (!x || x->type == 0) return 0;
  // The stored type is compared without its OPT_IN_BLOCK bit.
  if (type != OPT_ANY && type != static_cast<std::uint32_t>(x->type & 0xFF)) return 0;
  const std::int32_t n = capacity < x->length ? capacity : x->length;
  if (destination) std::memcpy(destination, x->type & OPT_IN_BLOCK ? x->block : x->inline_value, n);
  return n;
}

std::int32_t opt_tree_get_int(OPT_STORE* t, const char* key, std::int32_t fallback) {
  std::int32_t v;
  // Unlike opt_get_int, a value shorter than 4 bytes is not merged into the default; the whole
  // default is returned.
  return opt_tree_get(t, key, &v, 4, OPT_INT) == 4 ? v : fallback;
}
std::uint8_t opt_tree_get_byte(OPT_STORE* t, const char* key, std::uint8_t fallback) {
  std::uint8_t v;
  return opt_tree_get(t, key, &v, 1, OPT_BYTE) == 1 ? v : fallback;
}
double opt_tree_get_double(OPT_STORE* t, const char* key, double fallback) {
  double v;
  return opt_tree_get(t, key, &v, 8, OPT_DOUBLE) == 8 ? v : fallback;
}

std::int32_t opt_tree_get_text(OPT_STORE* t, const char* key, char* destination, std::int32_t capacity,
                               const char* fallback) {
  if (capacity <= 0) return 0;
  OPT_NODE* x = opt_tree_find(t, key, 0);
  const char* text = fallback ? fallback : "";
  std::int32_t length;
  if (x && (x->type & 0xFF) == OPT_TEXT) {
    text = reinterpret_cast<const char*>(x->type & OPT_IN_BLOCK ? x->block : x->inline_value);
    // The stored bytes may lack a terminator, so the length bounds the search.
    length = static_cast<std::int32_t>(strnlen(text, x->length));
  } else {
    length = static_cast<std::int32_t>(std::strlen(text));
  }
  if (length > capacity - 1) length = capacity - 1;
  std::memcpy(destination, text, length);
  destination[length] = '\0';
  return length;
}

void opt_tree_get_string(OPT_STORE* t, std::string* out, const char* key, const char* fallback) {
  OPT_NODE* x = opt_tree_find(t, key, 0);
  if (x && (x->type & 0xFF) == OPT_TEXT) {
    const auto* text = reinterpret_cast<const char*>(x->type & OPT_IN_BLOCK ? x->block : x->inline_value);
    out->assign(text, strnlen(text, x->length));
  } else {
    out->assign(fallback ? fallback : "");
  }
}

// Returns a pointer into the tree itself, not a copy. The type is given without OPT_IN_BLOCK.
const void* opt_tree_value_of(const OPT_NODE* node, std::int32_t* length, std::uint8_t* type) {
  if (!node || node->type == 0) return nullptr;
  if (length) *length = node->length;
  if (type) *type = static_cast<std::uint8_t>(node->type & 0xFF);
  return node->type & OPT_IN_BLOCK ? node->block : node->inline_value;
}

// Key lengths are measured from the given list, as if its nodes stood at the top level.
int opt_tree_write(OPT_STORE* t, BFS* stream, const OPT_LIST* list) { return write_list(t, stream, list, 0); }

int opt_tree_write_all(OPT_STORE* t, BFS* stream) { return write_list(t, stream, &t->root, 0); }

namespace {

// A leaf's length, checked against the bytes left.
int read_length(BFS* s, std::uint32_t* length) {
  // The upper limit matters because lengths are held as signed 32-bit numbers in the tree.
  return bfs_read_exact(s, 4, length) && *length > 0 && *length <= bfs_bytes_left(s) && *length <= 0x7FFFFFFF;
}

// Passes over a node's level without storing anything.
int skip_level(BFS* s) {
  std::uint32_t count = 0;
  // With 4000 bytes left, at most 800 nodes can follow, so a larger count is refused before the
  // loop.
  if (!bfs_read_exact(s, 4, &count) || count > bfs_bytes_left(s) / kSmallestNode) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    char name[256];
    std::uint16_t type = 0;
    std::uint32_t length = 0;
    if (!bfs_read_string(s, name) || !bfs_read_exact(s, 2, &type) || !name[0]) return 0;
    // A branch is passed over by recursion, a leaf by reading its bytes to a null target. Both
    // leave the stream at the next node.
    if (type == 0 ? !skip_level(s) : !read_length(s, &length) || bfs_read(s, nullptr, length) != length) return 0;
  }
  return 1;
}

// Prefix holds the key of the branch being read, and each child's name is added to it for the set
// or the deeper call. On failure the values stored so far remain in the tree. A branch without
// children stores nothing, so it is not recreated.
int read_level(OPT_STORE* t, BFS* s, char* prefix, int skip_long) {
  std::uint32_t count = 0;
  if (!bfs_read_exact(s, 4, &count)) return 0;
  if (count > bfs_bytes_left(s) / kSmallestNode) return 0;
  const std::size_t base = std::strlen(prefix);
  for (std::uint32_t i = 0; i < count; ++i) {
    char name[256];
    std::uint16_t type = 0;
    if (!bfs_read_string(s, name) || !bfs_read_exact(s, 2, &type) || !name[0]) return 0;
    const std::size_t full = base + (base ? 1 : 0) + std::strlen(name);
    // Checked before the name is copied, since prefix has room for just 255 characters and a
    // terminator.
    if (full > OPT_NAME_MAX) {
      if (!skip_long) return 0;
      std::uint32_t length = 0;
      if (type == 0 ? !skip_level(s) : !read_length(s, &length) || bfs_read(s, nullptr, length) != length) return 0;
      continue;
    }
    if (base) prefix[base] = '.';
    std::strcpy(prefix + base + (base ? 1 : 0), name);
    int ok;
    if (type == 0) {
      ok = read_level(t, s, prefix, skip_long);
    } else {
      std::uint32_t length = 0;
      ok = read_length(s, &length);
      if (ok) {
        // The length was checked against the bytes left before this allocates, and the value is
        // then read straight into its place in the tree.
        void* area = opt_tree_set(t, prefix, nullptr, static_cast<std::int32_t>(length), type);
        ok = area && bfs_read_exact(s, length, area);
      }
    }
    // Cut back before the result is tested, so the caller gets its prefix back unchanged on
    // failure too.
    prefix[base] = '\0';
    if (!ok) return 0;
  }
  return 1;
}

}  // namespace

int opt_tree_read(OPT_STORE* t, BFS* s, char* prefix) { return read_level(t, s, prefix, 0); }

int opt_tree_read_skipping_long(OPT_STORE* t, BFS* s) {
  char prefix[OPT_NAME_MAX + 1] = "";
  return read_level(t, s, prefix, 1);
}

int opt_tree_load_stream(OPT_STORE* t, BFS* stream) {
  char prefix[OPT_NAME_MAX + 1] = "";
  return opt_tree_read(t, stream, prefix);
}
