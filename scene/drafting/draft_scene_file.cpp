// The draft data of scene bodies: marking and writing the entries the saved
// objects use, the draft references of Text, Dim and Note records, and the
// draft lists read back.
#include "scene/drafting/draft_scene_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/bfs.h"
#include "core/files/bfs_le.h"
#include "core/msg/msg.h"
#include "core/scenefile/keyed.h"
#include "core/scenefile/materials.h"
#include "core/text/resfield.h"
#include "geom/model/o_model.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/attr/attr_defs.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_texts.h"
#include "scene/drafting/drafting.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_read.h"

namespace {

// Lengths in the draft lists are 32 bits from this body version on.
constexpr std::int32_t kCodeLongLengths = 13628;

// The marks of the body being written, by block number: 0 unused, -1 used,
// above 0 the entry's shared number.
std::vector<std::int32_t> marks;

// Asks for a block to be written; its number comes later, from write_fonts or write_texts. A
// number outside the table or a block of another list is passed over here, and numbered() then
// refuses it when the object is written.
void mark(std::int32_t block, int list) {
  if (block > 0 && block < static_cast<std::int32_t>(marks.size()) && marks[block] == 0 &&
      draft_block_list(block) == list)
    marks[block] = -1;
}

std::int32_t next_in_list(std::int32_t block) {
  const BLIST_LINKS* links = blist_links(&drafting_state.draft_info->blocks, block);
  return links ? links->next : 0;
}

// Numbers the used fonts in list order and stores each as a length, counting the closing zero, and
// its file name. With *next at 5 and blocks 2 and 7 marked, they become 5 and 6 and *next is left
// at 7. marks is indexed unchecked, so the block table must not grow after
// draft_scene_clear_marks.
int write_fonts(BFS* s, std::int32_t* next) {
  for (std::int32_t b = drafting_state.draft_info->lists[DRAFT_LIST_FONTS].first; b; b = next_in_list(b)) {
    if (marks[b] != -1) continue;
    marks[b] = (*next)++;
    const std::string name = draft_font_file_name(b);
    if (!sf::put_u32(s, static_cast<std::uint32_t>(name.size() + 1)) ||
        !bfs_write(s, static_cast<std::uint32_t>(name.size() + 1), name.c_str()))
      return 0;
  }
  return sf::put_u32(s, 0);
}

int unwritten(int type) {
  msg_show(DRAFT_TXT_SCENE_UNWRITTEN, type >= 0 && type < omod_table.type_count ? omod_table.names[type] : "", 0);
  return 0;
}

// Continues the numbering where write_fonts stopped, storing each used text as its length and
// bytes. The reader numbers items by their position, so the numbers given here must follow the
// order of writing without gaps.
int write_texts(BFS* s, std::int32_t* next) {
  for (std::int32_t b = drafting_state.draft_info->lists[DRAFT_LIST_TEXTS].first; b; b = next_in_list(b)) {
    if (marks[b] != -1) continue;
    std::int32_t n = 0;
    std::uint8_t* value = draft_block_copy(b, &n);
    // A length of 0 would end the list: such a block cannot be written.
    const int ok = n > 0 && value;
    if (ok) marks[b] = (*next)++;
    const int written = ok && sf::put_u32(s, static_cast<std::uint32_t>(n)) &&
                        bfs_write(s, static_cast<std::uint32_t>(n), value);
    // Freed ahead of both failure returns, so neither one leaks the copy.
    std::free(value);
    if (!ok) return unwritten(OT_TEXT);
    if (!written) return 0;
  }
  return sf::put_u32(s, 0);
}

// A reference in the shared numbering: 0 stays 0; a block that was not
// written has no number.
bool numbered(std::int32_t block, std::uint32_t* out) {
  *out = 0;
  if (block == 0) return true;
  // A mark of -1 fails as well as 0: the block was asked for but never got its number.
  if (block < 0 || block >= static_cast<std::int32_t>(marks.size()) || marks[block] <= 0) return false;
  *out = static_cast<std::uint32_t>(marks[block]);
  return true;
}

// Low byte first whatever the machine's own order: 0x0102 is stored as 02 01 00 00.
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// ---- reading

// What is left to read: the stream's bytes within the current record's limit.
std::uint64_t bytes_left(BFS* s) {
  std::uint64_t left = bfs_bytes_left(s);
  // A limit of 0 means none is set. Once the position has passed the limit the answer is 0, since
  // the unsigned subtraction would wrap to a huge count.
  if (scene_file_state.scene_reader.limit) {
    const std::uint64_t at = bfs_tell(s);
    left = scene_file_state.scene_reader.limit > at ? std::min(left, scene_file_state.scene_reader.limit - at) : 0;
  }
  return left;
}

// Shows "section: fault" and returns 0, so that a reader can fail with it in one statement.
int damaged(int section, int fault) {
  std::string text = txt_res_field(SCENE_TXT_SECTION_NAMES, section);
  text += ": ";
  text += txt_res_field(DRAFT_TXT_SCENE_FAULTS, fault);
  msg_show(DRAFT_TXT_SCENE_DAMAGED, text.c_str(), 0);
  return 0;
}

// One item of a list into *bytes; 1 with *end set at the list's 0.
int read_item(BFS* s, std::uint32_t largest, int section, std::uint32_t limit, std::vector<std::uint8_t>* bytes,
              bool* end) {
  std::uint32_t length = 0;
  // The 0 that ends a list is as wide as the lengths, so the width has to be settled before the
  // end can be tested.
  if (scene_file_state.scene_reader.code >= kCodeLongLengths) {
    if (!sf::get_u32(s, &length)) return 0;
  } else {
    std::uint16_t short_length = 0;
    if (!sf::get_u16(s, &short_length)) return 0;
    length = short_length;
  }
  *end = length == 0;
  if (*end) return 1;
  // The length comes from the file and is checked before the buffer is resized, so a damaged one
  // cannot cause a huge allocation.
  if (length > bytes_left(s)) return damaged(section, DRAFT_FAULT_BEYOND_FILE);
  if (length > limit) return damaged(section, DRAFT_FAULT_NAME_TOO_LONG);
  // A writer stores nothing longer than its largest block (16-bit sizes of old
  // bodies may have lost their high bits).
  if (scene_file_state.scene_reader.code >= kCodeLongLengths && length > largest)
    return damaged(section, DRAFT_FAULT_BEYOND_LARGEST);
  bytes->resize(length);
  return bfs_read_exact(s, length, bytes->data());
}

// Appends one block per stored name to the shared table and records their numbers as a half-open
// range, counted from 1. With 4 entries already there, two fonts give the range 5 to 7 and sit at
// shared[4] and shared[5].
int read_fonts(BFS* s, std::uint32_t largest) {
  std::uint32_t* range = scene_file_state.scene_reader.draft_fonts;
  range[0] = range[1] = static_cast<std::uint32_t>(scene_file_state.scene_reader.shared.size()) + 1;
  for (std::vector<std::uint8_t> name;;) {
    bool end = false;
    if (!read_item(s, largest, SCENE_SECTION_FONTS, DRAFT_PATH_SIZE, &name, &end)) return 0;
    if (end) return 1;
    // The only zero must be the last byte. Four bytes holding "a", zero, "b", zero are refused, as
    // strnlen gives 1 and not 3.
    if (name.back() != 0 || strnlen(reinterpret_cast<const char*>(name.data()), name.size()) != name.size() - 1)
      return damaged(SCENE_SECTION_FONTS, DRAFT_FAULT_NO_ZERO);
    const std::int32_t block = draft_scene_font_block(reinterpret_cast<const char*>(name.data()));
    // A font that could not be loaded still takes its place, with the dimension font's block or 0;
    // skipping it would shift each later number by one.
    if (!scene_shared_append(static_cast<std::uint32_t>(block))) return 0;
    ++range[1];
  }
}

int read_texts(BFS* s, std::uint32_t largest) {
  std::uint32_t* range = scene_file_state.scene_reader.draft_texts;
  range[0] = range[1] = static_cast<std::uint32_t>(scene_file_state.scene_reader.shared.size()) + 1;
  for (std::vector<std::uint8_t> value;;) {
    bool end = false;
    if (!read_item(s, largest, SCENE_SECTION_TEXT_BLOCKS, UINT32_MAX, &value, &end)) return 0;
    if (end) return 1;
    // Done ahead of the store, so that the block receives what this call leaves in value, at the
    // length it then has.
    if (scene_file_state.scene_reader.dos) scene_dos_value(ATTR_LINES, value);
    // The load is its first user until its end (draft_scene_read_end).
    const std::int32_t block =
        draft_set_block(DRAFT_LIST_TEXTS, value.data(), static_cast<std::int32_t>(value.size()));
    if (block <= 0) {
      msg_show(TXT_FONT_NOT_STORED, nullptr, 0);
      return 0;
    }
    // A block that was not appended lies outside the range draft_scene_read_end goes through, so
    // its first use has to be released here.
    if (!scene_shared_append(static_cast<std::uint32_t>(block))) {
      draft_text_release(block);
      return 0;
    }
    ++range[1];
  }
}

bool in_range(const std::uint32_t range[2], std::uint32_t number) { return number >= range[0] && number < range[1]; }

std::int32_t draft_line_type_count() {
  return drafting_state.draft_info ? drafting_state.draft_info->lists[DRAFT_LIST_LINETYPES].count : 256;
}

}  // namespace

// Needs the draft record, which draft_scene_read checks before any font is read. The result may
// still be 0, when the font fails and no dimension font is set.
std::int32_t draft_scene_font_block(const char* stored_name) {
  // Loaded already under that name: the same block; a font that cannot be
  // had (its message shown) is drawn in the dimension font. Only the name
  // counts: a file never makes the program read a path it names. A font
  // that lies beside the scene goes with it, wherever the program runs.
  const std::string bare(plat::path_file_name(stored_name));
  const std::string folder = scene_load_folder();
  const std::string beside = folder + plat::cp1251_to_utf8(bare);
  const bool here = !folder.empty() && plat::file_exists(beside);
  int error = 0;
  // The path is joined in UTF-8 but draft_load_file takes Windows-1251. Given a folder it tries
  // that path alone; given a bare name it searches its own folders. Either way a font already
  // loaded under the name comes first.
  const std::int32_t block = draft_load_file(here ? plat::utf8_to_cp1251(beside).c_str() : bare.c_str(), &error);
  return block > 0 ? block : drafting_state.draft_info->dim_font;
}

// Starts a new write and must run before objects are marked. Block numbers index marks directly,
// with slot 0 unused; without a draft record only that slot exists, so mark() accepts nothing.
void draft_scene_clear_marks() {
  marks.assign(drafting_state.draft_info ? static_cast<std::size_t>(drafting_state.draft_info->blocks.count) + 1 : 1,
               0);
  keyed_marks_clear();
  material_marks_clear(nullptr);
}

void draft_scene_mark_object(ENT_HEADER* e) {
  // Done for objects of every type, ahead of the test that ends the work for those without draft
  // references.
  keyed_marks_object(0, static_cast<std::int32_t>(e->handle));
  int font_at = 0, text_at = 0;
  if (!draft_ref_offsets(e->type, &font_at, &text_at)) return;
  mark(draft_ref_get(e, font_at), DRAFT_LIST_FONTS);
  mark(draft_ref_get(e, text_at), DRAFT_LIST_TEXTS);
}

int draft_scene_write(BFS* s, std::int32_t* next) {
  // A lone 0 stands for no draft record. The largest length is raised to at least 1 below, so a
  // record with nothing stored cannot be mistaken for it.
  if (!drafting_state.draft_info) return sf::put_u32(s, 0);
  const std::int32_t largest = std::max<std::int32_t>(drafting_state.draft_info->largest, 1);
  // Fonts come before texts, as draft_scene_read expects. Starting at 1, two fonts take 1 and 2,
  // three texts 3 to 5, and the handle tables go on from 6.
  if (!sf::put_u32(s, static_cast<std::uint32_t>(largest)) || !write_fonts(s, next) || !write_texts(s, next))
    return 0;
  // The handle tables continue the shared numbering.
  return keyed_records_write(s, *next) && material_section_write(nullptr, s);
}

// Gives 0 for a handle without a group and for a group that has no number yet, so it is useful
// only after draft_scene_write.
std::uint32_t draft_scene_handle_number(std::uint32_t handle) {
  const KEYED_GROUP* g = keyed_group_get(static_cast<std::int32_t>(handle));
  return g && g->mark > 0 ? static_cast<std::uint32_t>(g->mark) : 0;
}

int draft_scene_write_object(ENT_HEADER* e, BFS* s) {
  const int size = omod_table.sizes[e->type];
  // The numbers are replaced in a copy, because the live object must keep its own block numbers
  // after the save.
  std::vector<std::uint8_t> data(static_cast<const std::uint8_t*>(ent_data(e)),
                                 static_cast<const std::uint8_t*>(ent_data(e)) + size);
  int font_at = 0, text_at = 0;
  // Outside a scene body the block numbers go out unchanged; draft_scene_read_refs takes such
  // records in its branch without mapping.
  if (scene_file_state.scene_writing_body && draft_ref_offsets(e->type, &font_at, &text_at)) {
    std::uint32_t font = 0, text = 0;
    if (!numbered(draft_ref_get(e, font_at), &font) || !numbered(draft_ref_get(e, text_at), &text))
      return unwritten(e->type);
    put32(data.data() + font_at, font);
    put32(data.data() + text_at, text);
  }
  return bfs_write(s, static_cast<std::uint32_t>(size), data.data());
}

int draft_scene_read(BFS* s, std::uint32_t largest) {
  if (!drafting_state.draft_info) return scene_read_refuse(SCENE_SECTION_FONTS);
  return read_fonts(s, largest) && read_texts(s, largest);
}

// Turns the references of a record just read into block numbers. With mapping they are shared
// numbers: for a font range of 1 to 3, a stored 2 becomes shared[1]. Without it they are block
// numbers already and only have to lie in the right list.
int draft_scene_read_refs(ENT_HEADER* e) {
  int font_at = 0, text_at = 0;
  if (!draft_ref_offsets(e->type, &font_at, &text_at)) return 1;
  const std::uint32_t font = static_cast<std::uint32_t>(draft_ref_get(e, font_at));
  const std::uint32_t text = static_cast<std::uint32_t>(draft_ref_get(e, text_at));
  std::uint32_t own_font = font, own_text = text;
  int fault_section = -1;
  if (scene_file_state.scene_reader.mapping) {
    const SCENE_READER_STATE& r = scene_file_state.scene_reader;
    own_font = font && in_range(r.draft_fonts, font) ? r.shared[font - 1] : 0;
    own_text = text && in_range(r.draft_texts, text) ? r.shared[text - 1] : 0;
    // A font whose shared entry is 0 is accepted and the object is left without one, while a text
    // that leads to no block is a fault.
    if (font && !in_range(r.draft_fonts, font)) fault_section = SCENE_SECTION_FONTS;
    else if (text && !own_text) fault_section = SCENE_SECTION_TEXT_BLOCKS;
  } else if (font && draft_block_list(static_cast<std::int32_t>(font)) != DRAFT_LIST_FONTS) {
    fault_section = SCENE_SECTION_FONTS;
  } else if (text && draft_block_list(static_cast<std::int32_t>(text)) != DRAFT_LIST_TEXTS) {
    fault_section = SCENE_SECTION_TEXT_BLOCKS;
  }
  if (fault_section >= 0) {
    // Both are cleared even if only one is bad: the file's numbers must not be taken for blocks,
    // and no use of the text has been counted for this object.
    draft_ref_put(e, font_at, 0);
    draft_ref_put(e, text_at, 0);
    return damaged(fault_section, DRAFT_FAULT_NO_ITEM);
  }
  draft_ref_put(e, font_at, static_cast<std::int32_t>(own_font));
  draft_ref_put(e, text_at, static_cast<std::int32_t>(own_text));
  // Counts this object as a user beside the load itself. A text shared by two objects stands at 3
  // here and at 2 after draft_scene_read_end; one that no object took drops to 0 there and is
  // given back.
  draft_text_use(static_cast<std::int32_t>(own_text));
  return 1;
}

// Must run after the last draft_scene_read_refs and while the shared table still holds its
// entries, or texts would be given back too early or not at all. Clearing the ranges makes a
// second call release nothing.
void draft_scene_read_end() {
  const std::uint32_t* range = scene_file_state.scene_reader.draft_texts;
  for (std::uint32_t n = range[0]; n < range[1] && n <= scene_file_state.scene_reader.shared.size(); ++n)
    draft_text_release(static_cast<std::int32_t>(scene_file_state.scene_reader.shared[n - 1]));
  scene_file_state.scene_reader.draft_texts[0] = scene_file_state.scene_reader.draft_texts[1] = 0;
  scene_file_state.scene_reader.draft_fonts[0] = scene_file_state.scene_reader.draft_fonts[1] = 0;
}

void draft_scene_file_install() {
  SCENE_FILE_SEAMS& f = scene_file_seams;
  f.draft_clear_marks = &draft_scene_clear_marks;
  f.draft_mark_object = &draft_scene_mark_object;
  f.draft_write = &draft_scene_write;
  f.handle_number = &draft_scene_handle_number;
  // One writer serves all three kinds, since it takes the size and the reference offsets from the
  // object's type.
  f.write_text = &draft_scene_write_object;
  f.write_dim = &draft_scene_write_object;
  f.write_note = &draft_scene_write_object;
  f.draft_read = &draft_scene_read;
  f.draft_read_refs = &draft_scene_read_refs;
  f.draft_read_end = &draft_scene_read_end;
  f.draft_text_height = &draft_text_height;
  f.line_type_count = &draft_line_type_count;
  f.draft_settings_write = &draft_settings_write;
  f.draft_settings_read = &draft_settings_read;
}

// Clears each pointer that draft_scene_file_install sets, so an entry added there needs its line
// here too. With marks emptied, every block number but 0 is refused by numbered().
void draft_scene_file_remove() {
  SCENE_FILE_SEAMS& f = scene_file_seams;
  f.draft_clear_marks = nullptr;
  f.draft_mark_object = nullptr;
  f.draft_write = nullptr;
  f.handle_number = nullptr;
  f.write_text = f.write_dim = f.write_note = nullptr;
  f.draft_read = nullptr;
  f.draft_read_refs = nullptr;
  f.draft_read_end = nullptr;
  f.draft_text_height = nullptr;
  f.line_type_count = nullptr;
  f.draft_settings_write = nullptr;
  f.draft_settings_read = nullptr;
  marks.clear();
}
