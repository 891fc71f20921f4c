/*
 * Creates, fills and changes the scene information record and writes it as the header of a scene
 * file. Between record and file stands a byte image in which each stored field lies at its own
 * offset in SCENE_INFO, so moving a stored field in the struct changes the file format. When
 * saving, the record is stamped, copied into the image, and the image is scrambled and written;
 * scene_info_from_image goes the other way for the header readers. The path, the work times and
 * the picture are not part of the image.
 */
#include "scene/file/scene_info.h"

#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/app_time.h"
#include "core/files/bfs.h"
#include "core/objects/scramble.h"
#include "core/text/textutil.h"
#include "core/files/bfs_le.h"

namespace {

// The key of the information blocks' scrambling. Files of every version carry
// blocks scrambled under it, so it never changes.
constexpr char kSinfoScrambleKey[] = "Kv7rT";
// The ending zero of the literal is not part of the key; the call below passes the length without
// it.
static_assert(sizeof kSinfoScrambleKey - 1 == 5);

std::int32_t sinfo_now_seconds() { return static_cast<std::int32_t>(sys_time_now()); }

}  // namespace

// Works in place and serves both directions: the writer scrambles with it and the header readers
// restore with it. Both sides must use the same block start and length.
void scene_info_scramble(std::uint8_t* bytes, std::size_t length) {
  scramble_block(bytes, static_cast<std::int32_t>(length), kSinfoScrambleKey, sizeof kSinfoScrambleKey - 1);
}

// Returns null when there is no memory. The caller owns the record and gives it back with VFree.
SCENE_INFO* scene_info_new() {
  auto* info = static_cast<SCENE_INFO*>(VMalloc(sizeof(SCENE_INFO)));
  if (info) scene_info_init(info);
  return info;
}

void vfree_if_set(void* block) {
  if (block) VFree(block);
}

// Copies the whole record, path and picture included. A null pointer or a copy onto itself changes
// nothing.
void scene_info_copy(SCENE_INFO* destination, const SCENE_INFO* source) {
  if (destination && source && destination != source) std::memcpy(destination, source, sizeof(SCENE_INFO));
}

// Makes the record that of a new scene. The old path is read before the clearing, so on entry it
// must hold a valid text or start with zero.
void scene_info_init(SCENE_INFO* info) {
  // The folder of the current path, separator included, survives the clearing.
  char folder[SCENE_PATH_SIZE] = {};
  // `cut` ends one past the last separator of either kind. For "C:\a\b.x" it is 5, which keeps
  // "C:\a\"; a name without a separator gives 0, and the start folder is used instead.
  std::size_t cut = 0;
  for (std::size_t i = 0; i < sizeof info->path && info->path[i]; ++i)
    if (info->path[i] == '/' || info->path[i] == '\\') cut = i + 1;
  std::memcpy(folder, info->path, cut);
  std::memset(info, 0, sizeof(SCENE_INFO));
  const std::int32_t now = sinfo_now_seconds();
  info->work_start = now;
  info->created = static_cast<std::uint32_t>(now);
  info->created_known = 1;
  if (folder[0])
    scene_info_set_path(info, folder);
  else if (app_record)
    scene_info_set_path(info, app_record->start_folder);
  // Must follow the clearing above, which would wipe the stamped fields.
  scene_info_stamp(info);
}

// Sets only the fields that say which program and owner the record comes from. Title, password,
// times and save count stay as they are.
void scene_info_stamp(SCENE_INFO* info) {
  SCENE_INFO_STAMP stamp;
  scene_info_stamp(&stamp);
  info->product_code = stamp.product_code;
  // The copies below take their length from the destination, so a difference in size would read
  // past the stamp's field or cut it short.
  static_assert(sizeof info->owner == sizeof stamp.owner && sizeof info->organisation == sizeof stamp.organisation);
  static_assert(sizeof info->title_line == sizeof stamp.title_line);
  std::memcpy(info->owner, stamp.owner, sizeof info->owner);
  std::memcpy(info->organisation, stamp.organisation, sizeof info->organisation);
  std::memcpy(info->title_line, stamp.title_line, sizeof info->title_line);
  info->file_version = stamp.file_version;
  info->format_code = stamp.format_code;
  info->program_version[0] = stamp.program_version[0];
  info->program_version[1] = stamp.program_version[1];
  info->dos_texts = stamp.dos_texts;
}

// The pointer leads into the record itself and is valid only as long as the record lives.
const char* scene_info_title(const SCENE_INFO* info) { return info ? info->title : ""; }
const char* scene_info_path(const SCENE_INFO* info) { return info ? info->path : ""; }

void scene_info_set_title(SCENE_INFO* info, const char* title) {
  text_copy_term(info->title, title ? title : "", sizeof info->title);
}

void scene_info_set_path(SCENE_INFO* info, const char* path) {
  text_copy_term(info->path, path ? path : "", sizeof info->path);
}

// The picture's bytes stay in place; with kind 0 the writer leaves them out.
void scene_info_clear_preview(SCENE_INFO* info) { info->preview_kind = 0; }

void scene_info_set_password(SCENE_INFO* info, const char* password) {
  // Cleared first, so that a shorter password leaves no end of a longer one behind.
  std::memset(info->password, 0, sizeof info->password);
  const std::size_t n = password ? std::strlen(password) : 0;
  if (n == 0) {
    info->flags &= ~SCENE_INFO_HAS_PASSWORD;
    info->password_length = 0;
    return;
  }
  // A password that fills or exceeds the field is kept without an ending zero, so password_length
  // must be used to find its end.
  const std::size_t kept = n < sizeof info->password ? n : sizeof info->password;
  std::memcpy(info->password, password, kept);
  info->password_length = static_cast<std::int16_t>(kept);
  info->flags |= SCENE_INFO_HAS_PASSWORD;
}

// Adds this run to the seconds of earlier runs. With editing_time 600, work_start 1000 and now
// 1090 the result is 690.
std::int64_t scene_info_editing_seconds(const SCENE_INFO* info, std::int64_t now) {
  return static_cast<std::int64_t>(info->editing_time) + (now - info->work_start);
}

void scene_info_image(const SCENE_INFO* info, std::uint8_t image[SCENE_INFO_IMAGE]) {
  using sf::image_put;
  // Zeroed first so that bytes no field covers have a fixed value in the file.
  std::memset(image, 0, SCENE_INFO_IMAGE);
  image_put(image, offsetof(SCENE_INFO, flags), info->flags);
  image_put(image, offsetof(SCENE_INFO, password_length), info->password_length);
  std::memcpy(image + offsetof(SCENE_INFO, password), info->password, sizeof info->password);
  std::memcpy(image + offsetof(SCENE_INFO, reserved), info->reserved, sizeof info->reserved);
  image_put(image, offsetof(SCENE_INFO, product_code), info->product_code);
  image_put(image, offsetof(SCENE_INFO, created), info->created);
  image_put(image, offsetof(SCENE_INFO, header_value), info->header_value);
  image_put(image, offsetof(SCENE_INFO, editing_time), info->editing_time);
  image_put(image, offsetof(SCENE_INFO, save_count), info->save_count);
  image[offsetof(SCENE_INFO, created_known)] = info->created_known;
  std::memcpy(image + offsetof(SCENE_INFO, owner), info->owner, sizeof info->owner);
  std::memcpy(image + offsetof(SCENE_INFO, organisation), info->organisation, sizeof info->organisation);
  std::memcpy(image + offsetof(SCENE_INFO, title_line), info->title_line, sizeof info->title_line);
  std::memcpy(image + offsetof(SCENE_INFO, title), info->title, sizeof info->title);
}

// Takes the fields within from..to - 1 out of an unscrambled image and leaves the others in the
// record unchanged. With 0..34, a two-byte field at 32 is taken and a four-byte field at 34 is
// not.
void scene_info_from_image(SCENE_INFO* info, const std::uint8_t image[SCENE_INFO_IMAGE], std::size_t from,
                           std::size_t to) {
  using sf::image_get;
  // A field is taken when it lies wholly inside from..to - 1.
  auto in = [&](std::size_t pos, std::size_t size) { return pos >= from && pos + size <= to; };
  auto bytes = [&](std::size_t pos, void* field, std::size_t size) {
    if (in(pos, size)) std::memcpy(field, image + pos, size);
  };
  // The sizes written as numbers here must equal the width of the type read, or the range test
  // would not match the bytes taken.
  if (in(offsetof(SCENE_INFO, flags), 4)) info->flags = image_get<std::uint32_t>(image, offsetof(SCENE_INFO, flags));
  if (in(offsetof(SCENE_INFO, password_length), 2))
    info->password_length = image_get<std::int16_t>(image, offsetof(SCENE_INFO, password_length));
  bytes(offsetof(SCENE_INFO, password), info->password, sizeof info->password);
  bytes(offsetof(SCENE_INFO, reserved), info->reserved, sizeof info->reserved);
  if (in(offsetof(SCENE_INFO, product_code), 2))
    info->product_code = image_get<std::uint16_t>(image, offsetof(SCENE_INFO, product_code));
  if (in(offsetof(SCENE_INFO, created), 4))
    info->created = image_get<std::uint32_t>(image, offsetof(SCENE_INFO, created));
  if (in(offsetof(SCENE_INFO, header_value), 4))
    info->header_value = image_get<std::uint32_t>(image, offsetof(SCENE_INFO, header_value));
  if (in(offsetof(SCENE_INFO, editing_time), 4))
    info->editing_time = image_get<std::int32_t>(image, offsetof(SCENE_INFO, editing_time));
  if (in(offsetof(SCENE_INFO, save_count), 4))
    info->save_count = image_get<std::int32_t>(image, offsetof(SCENE_INFO, save_count));
  if (in(offsetof(SCENE_INFO, created_known), 1)) info->created_known = image[offsetof(SCENE_INFO, created_known)];
  bytes(offsetof(SCENE_INFO, owner), info->owner, sizeof info->owner);
  bytes(offsetof(SCENE_INFO, organisation), info->organisation, sizeof info->organisation);
  bytes(offsetof(SCENE_INFO, title_line), info->title_line, sizeof info->title_line);
  bytes(offsetof(SCENE_INFO, title), info->title, sizeof info->title);
}

namespace {

// 0 means no picture bytes follow, which holds for kind 0 and unknown kinds. The sizes must agree
// with those hdr_read_blocks expects for each kind.
std::size_t sinfo_picture_bytes(int kind) {
  switch (kind) {
    case 1:
      return SCENE_PREVIEW_MONO_BYTES;
    case 2:
      return SCENE_PREVIEW_PALETTE_BYTES;
    case 3:
      return SCENE_PREVIEW_TRUE_BYTES;
    default:
      return 0;
  }
}

}  // namespace

// Writes the header in the layout hdr_read_blocks reads. Without a record it is nine bytes long:
// signature, version and a zero flag. With one, the record itself changes too.
int scene_write_header(BFS* s, SCENE_INFO* info) {
  const std::uint8_t flag = info ? 1 : 0;
  if (!bfs_write(s, 7, SCENE_SIGNATURE) || !sf::put_u8(s, SCENE_FILE_VERSION) || !sf::put_u8(s, flag)) return 0;
  if (!info) return 1;
  // Stamped before anything is written, so the version bytes describe the
  // body that follows and not the file the record was read from.
  scene_info_stamp(info);
  // The count goes up in the record before the writing, so it stays raised even when a later write
  // fails.
  info->save_count += 1;
  const std::int32_t now = sinfo_now_seconds();
  info->work_length = now - info->work_start;
  info->header_value = 0;
  std::uint8_t image[SCENE_INFO_IMAGE];
  scene_info_image(info, image);
  // Editing time: the record holds the seconds of the runs before this one
  // (as read, or 0 for a new scene) and keeps them; the file gets them plus
  // this run's seconds since work start. Saving twice in a run therefore does
  // not count the first part twice, and reading the file back carries the
  // total into the next run.
  sf::image_put(image, offsetof(SCENE_INFO, editing_time),
                static_cast<std::int32_t>(static_cast<std::int64_t>(info->editing_time) + info->work_length));
  // Only the image is scrambled, so the record stays readable. The editing time had to be put in
  // before this.
  scene_info_scramble(image, SCENE_INFO_BLOCK1);
  scene_info_scramble(image + SCENE_INFO_BLOCK1, SCENE_INFO_BLOCK2);
  if (!sf::put_u8(s, info->format_code) || !sf::put_u8(s, info->program_version[0]) ||
      !sf::put_u8(s, info->program_version[1]) || !bfs_write(s, SCENE_INFO_IMAGE, image))
    return 0;
  // The reader refuses kinds above 3, so such a value is written as no picture.
  const std::uint8_t kind = info->preview_kind <= 3 ? info->preview_kind : 0;
  if (!sf::put_u8(s, kind)) return 0;
  // Only kind 3 carries its background and size, which the reader expects from version 176 on.
  if (kind == 3 && (!sf::put_i32(s, info->picture_background) || !sf::put_i32(s, info->picture_width) ||
                    !sf::put_i32(s, info->picture_height)))
    return 0;
  const std::size_t n = sinfo_picture_bytes(kind);
  if (n && !bfs_write(s, static_cast<std::uint32_t>(n), info->picture)) return 0;
  // The closing zero that the reader checks.
  return sf::put_u32(s, 0);
}
