// Reading scene file headers of every version still met (171..176) into the
// scene information record, and the readers that give a file's record
// without loading its scene.
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "core/alloc/alloc.h"
#include "core/app/app_time.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/files/fileio.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_version.h"
#include "core/files/bfs_le.h"

namespace {

// Both signatures are compared over this one length, without their ending zero, and the assertion
// below keeps them equally long.
constexpr std::size_t kHdrSignatureBytes = 7;
// The old signature, "J-7 фай" in Windows-1251; the oldest files carry it in code page 866.
constexpr char kHdrOldSignature[] = "J-7 \xF4\xE0\xE9";
static_assert(sizeof SCENE_SIGNATURE - 1 == kHdrSignatureBytes && sizeof kHdrOldSignature - 1 == kHdrSignatureBytes);

constexpr int kHdrNewerFile = 5060;
constexpr int kHdrBadFlags172 = 5049;
constexpr int kHdrBadFlags173 = 5050;
// The first format code that is refused: 24 still loads, 25 counts as a newer file.
constexpr std::uint8_t kHdrFormatCodeLimit = 25;
// Counts the ending zero, so the longest title accepted is 79 bytes.
constexpr std::uint16_t kHdrTitleLimit = 80;

// Versions 172 and 173 announce the parts of their header by flag bits.
constexpr std::uint8_t kHdrFlagTitle = 0x02, kHdrFlagMono = 0x04, kHdrFlagPalette = 0x08, kHdrFlagOldInfo = 0x10;
// Version 172 accepts bits 0 to 2 and version 173 bits 0 to 4. Bit 0 is let through in both and
// announces no part that is read here.
constexpr std::uint8_t kHdrAllowed172 = 0x07, kHdrAllowed173 = 0x1F;

// The information block of versions 172 and 173 and where its runs land in
// the record: {old position, record position, bytes}.
constexpr std::size_t kHdrOldInfoBytes = 150;
struct HdrOldRun {
  std::uint8_t from, to, n;
};
// The rows do not overlap, so their order is free. Old bytes 4 to 11 and 44 to 55 stand in no row
// and are dropped. Record bytes 38 to 41 and 50 get nothing from here; hdr_read_flagged settles
// header_value and created_known itself.
constexpr HdrOldRun kHdrOldRuns[] = {
    {0, 0, 4},       // flags
    {12, 4, 2},      // password length
    {16, 6, 12},     // password
    {14, 18, 2},     // reserved
    {28, 20, 12},    // reserved
    {124, 32, 2},    // product code
    {40, 34, 4},     // creation time
    {56, 42, 4},     // editing time
    {60, 51, 32},    // owner
    {92, 83, 32},    // organisation
    {126, 115, 20},  // title line
    {146, 46, 4},    // save counter
};

bool hdr_read_u8(BFS* s, std::uint8_t* v) { return sf::get_u8(s, v) != 0; }

// 1 for a known signature; *dos set for the code page 866 form.
bool hdr_signature_known(const char (&sig)[kHdrSignatureBytes], bool* dos) {
  *dos = false;
  // A direct match with either signature leaves *dos false, so the header's texts are then taken
  // as Windows-1251 without conversion.
  if (std::memcmp(sig, SCENE_SIGNATURE, kHdrSignatureBytes) == 0 ||
      std::memcmp(sig, kHdrOldSignature, kHdrSignatureBytes) == 0)
    return true;
  // The conversion goes into a copy of exactly seven bytes, as the signature has no ending zero.
  char converted[kHdrSignatureBytes];
  plat::cp866_to_1251_buf(sig, converted, kHdrSignatureBytes);
  if (std::memcmp(converted, kHdrOldSignature, kHdrSignatureBytes) != 0) return false;
  *dos = true;
  return true;
}

// `bytes` must be one of the SCENE_PREVIEW_... sizes that fit info->picture. The callers set
// preview_kind only after this succeeds, so a picture cut short is not announced in the record.
bool hdr_read_picture(BFS* s, SCENE_INFO* info, std::size_t bytes) {
  return bfs_read_exact(s, static_cast<std::uint32_t>(bytes), info->picture) != 0;
}

// Versions 172 and 173.
bool hdr_read_flagged(BFS* s, std::uint8_t version, bool dos, SCENE_INFO* info, std::uint8_t* block) {
  std::uint8_t flags = 0;
  if (!hdr_read_u8(s, &flags)) return false;
  // A part announced by an unknown bit has no known length, so nothing behind it could be found
  // and the header is refused. Flags 0x08 show the difference: 0x08 & ~0x07 is not zero and fails
  // in version 172, while 0x08 & ~0x1F is 0 and passes in version 173.
  if (flags & ~(version == 172 ? kHdrAllowed172 : kHdrAllowed173)) {
    // The specific code is given only in diagnostic mode; otherwise the 0 set by
    // scene_signature_check stays.
    if (app_state.diag_mode) app_state.scene_error_code = version == 172 ? kHdrBadFlags172 : kHdrBadFlags173;
    return false;
  }
  // The parts follow each other in the order of these tests, with no lengths between them. Each
  // announced part must be read to its end, even where its bytes are not wanted, or the next one
  // starts at the wrong place.
  if (flags & kHdrFlagTitle) {
    std::uint16_t n = 0;
    // Refusing 80 and more leaves at least one zero of the cleared buffer behind the text.
    if (!sf::get_u16(s, &n) || n >= kHdrTitleLimit) return false;
    char title[kHdrTitleLimit] = {};
    if (!bfs_read_exact(s, n, title)) return false;
    if (dos) plat::cp866_to_1251_buf(title, title, n);
    // The whole field is filled from the 80-byte buffer, which also clears what lies behind a
    // short title; the field must not be larger than that buffer.
    std::memcpy(info->title, title, sizeof info->title);
  }
  // One byte stands before each picture and is passed over. When both pictures are present the
  // palette one is read over the mono one, and kind 2 remains.
  std::uint8_t ignored = 0;
  if (flags & kHdrFlagMono) {
    if (!hdr_read_u8(s, &ignored) || !hdr_read_picture(s, info, SCENE_PREVIEW_MONO_BYTES)) return false;
    info->preview_kind = 1;
  }
  if (flags & kHdrFlagPalette) {
    if (!hdr_read_u8(s, &ignored) || !hdr_read_picture(s, info, SCENE_PREVIEW_PALETTE_BYTES)) return false;
    info->preview_kind = 2;
  }
  if (flags & kHdrFlagOldInfo) {
    std::uint8_t old[kHdrOldInfoBytes];
    if (!bfs_read_exact(s, sizeof old, old)) return false;
    // The old block is unscrambled as one run of 150 bytes, unlike the two separate blocks of the
    // later versions.
    scene_info_scramble(old, sizeof old);
    std::uint8_t image[SCENE_INFO_IMAGE];
    // The image starts from the record as filled so far, so that what the old block lacks, such as
    // the title read above, survives the copy back at the end.
    scene_info_image(info, image);
    for (const HdrOldRun& run : kHdrOldRuns) std::memcpy(image + run.to, old + run.from, run.n);
    sf::image_put<std::uint32_t>(image, offsetof(SCENE_INFO, header_value), 0);
    // The old block has no mark for a known creation time, so a time other than 0 counts as known.
    if (sf::image_get<std::uint32_t>(image, offsetof(SCENE_INFO, created)) != 0)
      image[offsetof(SCENE_INFO, created_known)] = 1;
    scene_info_from_image(info, image, 0, SCENE_INFO_IMAGE);
    // The caller gets the first block in unscrambled form, in the layout of the later versions, so
    // one password check serves them all.
    std::memcpy(block, image, SCENE_INFO_BLOCK1);
  }
  return true;
}

// Versions 174..176.
bool hdr_read_blocks(BFS* s, std::uint8_t version, SCENE_INFO* info, std::uint8_t* block) {
  std::uint8_t has_info = 0;
  if (!hdr_read_u8(s, &has_info)) return false;
  // A header may end after this byte; the record then keeps the values of
  // scene_info_reset_for_read.
  if (!has_info) return true;
  std::uint8_t codes[3];
  if (!bfs_read_exact(s, sizeof codes, codes)) return false;
  // Tested before the image is read, because a newer format may lay out what follows differently.
  if (codes[0] >= kHdrFormatCodeLimit) {
    app_state.scene_error_code = kHdrNewerFile;
    return false;
  }
  info->format_code = codes[0];
  info->program_version[0] = codes[1];
  info->program_version[1] = codes[2];
  std::uint8_t image[SCENE_INFO_IMAGE];
  if (!bfs_read_exact(s, sizeof image, image)) return false;
  // The two blocks are unscrambled separately, matching the two calls in scene_write_header. The
  // copy for the caller is taken after this, while the image is readable.
  scene_info_scramble(image, SCENE_INFO_BLOCK1);
  scene_info_scramble(image + SCENE_INFO_BLOCK1, SCENE_INFO_BLOCK2);
  std::memcpy(block, image, SCENE_INFO_BLOCK1);
  scene_info_from_image(info, image, 0, SCENE_INFO_IMAGE);
  std::uint8_t kind = 0;
  // A kind above 3 has no known picture length, so the rest of the header could not be found.
  if (!hdr_read_u8(s, &kind) || kind > 3) return false;
  switch (kind) {
    case 1:
      if (!hdr_read_picture(s, info, SCENE_PREVIEW_MONO_BYTES)) return false;
      break;
    case 2:
      if (!hdr_read_picture(s, info, SCENE_PREVIEW_PALETTE_BYTES)) return false;
      break;
    case 3:
      // Only version 176 stores the background and the size. For 174 and 175 the window colour of
      // the running system and the fixed preview size stand in.
      if (version >= 176) {
        std::int32_t v[3];
        for (std::int32_t& x : v)
          if (!sf::get_i32(s, &x)) return false;
        info->picture_background = v[0];
        info->picture_width = v[1];
        info->picture_height = v[2];
      } else {
        info->picture_background = static_cast<std::int32_t>(plat::ui().system_color(plat::COLOR_WINDOW));
        info->picture_width = SCENE_PREVIEW_WIDTH;
        info->picture_height = SCENE_PREVIEW_HEIGHT;
      }
      // The number of bytes is fixed and does not follow the width and height read above.
      if (!hdr_read_picture(s, info, SCENE_PREVIEW_TRUE_BYTES)) return false;
      break;
    default:
      break;
  }
  info->preview_kind = kind;
  // The header closes with a zero u32, the last thing scene_write_header puts out. Another value
  // means the parts read did not match the file's layout.
  std::uint32_t closing = 1;
  return sf::get_u32(s, &closing) && closing == 0;
}

// Tells the signature and the version first, then hands over to the reader for that version. The
// record stays untouched until the version is accepted; a later failure can leave it partly
// filled, so it is usable only when this returns true.
bool hdr_check_header(BFS* s, SCENE_INFO* info, std::uint8_t* version, std::uint8_t* block) {
  // Position plus bytes left gives the whole length, which must hold the signature and at least
  // the version byte: 7 bytes are refused, 8 go on.
  if (bfs_tell(s) + bfs_bytes_left(s) <= kHdrSignatureBytes) return false;
  char sig[kHdrSignatureBytes];
  bool dos = false;
  if (!bfs_read_exact(s, kHdrSignatureBytes, sig) || !hdr_signature_known(sig, &dos)) return false;
  std::uint8_t v = 0;
  if (!hdr_read_u8(s, &v)) return false;
  *version = v;
  if (v < SCENE_FILE_OLDEST) return false;
  if (v > SCENE_FILE_VERSION) {
    app_state.scene_error_code = kHdrNewerFile;
    return false;
  }
  // This clears the whole record, so it must come before any field is set from the file.
  scene_info_reset_for_read(info, s->handle);
  // The record keeps the version less 170: 171 becomes 1 and 176 becomes 6.
  info->file_version = static_cast<std::uint8_t>(v - 170);
  info->dos_texts = dos ? 1 : 0;
  // The oldest version has nothing more in its header, and it is accepted only with the code page
  // 866 signature.
  if (v == SCENE_FILE_OLDEST) return dos;
  if (v <= 173) return hdr_read_flagged(s, v, dos, info, block);
  return hdr_read_blocks(s, v, info, block);
}

// Fits scene_signature_check to the untyped slot in app_seams. A null info passes through and is
// handled there.
int hdr_check_signature_seam(BFS* s, void* info, std::uint8_t* version, std::uint8_t block[34]) {
  return scene_signature_check(s, static_cast<SCENE_INFO*>(info), version, block);
}

int hdr_check_access_seam(void* block, int ask) {
  return scene_password_check(static_cast<const std::uint8_t*>(block), ask);
}

// Reads a record from an open stream: the header and, for headers without
// version bytes, the bytes from the body.
SCENE_INFO* hdr_read_info(BFS* s) {
  SCENE_INFO* info = scene_info_new();
  if (!info) return nullptr;
  std::uint8_t version = 0;
  std::uint8_t block[SCENE_INFO_BLOCK1];
  // Up to version 173 the header has no program version bytes. They are taken from the body, which
  // works only because the stream now stands right behind the header. On any failure the record is
  // freed here; on success it belongs to the caller.
  if (!scene_signature_check(s, info, &version, block) ||
      (version < 174 && !scene_header_version_from_body(version, s, info))) {
    VFree(info);
    return nullptr;
  }
  return info;
}

}  // namespace

// Checks a header and fills what it gives. `block` is required and comes back zeroed when the
// header has no information block. `version` may be null; otherwise it is set on failure too, to 0
// when the version byte was not reached. With a null info the header is read into a temporary
// record.
int scene_signature_check(BFS* s, SCENE_INFO* info, std::uint8_t* version, std::uint8_t block[SCENE_INFO_BLOCK1]) {
  app_state.scene_error_code = 0;
  std::memset(block, 0, SCENE_INFO_BLOCK1);
  std::uint8_t v = 0;
  std::unique_ptr<SCENE_INFO> scratch;
  if (!info) {
    scratch = std::make_unique<SCENE_INFO>();
    info = scratch.get();
  }
  const bool ok = hdr_check_header(s, info, &v, block);
  if (version) *version = v;
  return ok ? 1 : 0;
}

// Unlike scene_info_init this keeps nothing, not even the folder of the path. The save count of 1
// holds for headers that carry none, and work_start is set to now so that editing time counts from
// the reading.
void scene_info_reset_for_read(SCENE_INFO* info, int fd) {
  std::memset(info, 0, sizeof(SCENE_INFO));
  const auto now = static_cast<std::int32_t>(sys_time_now());
  info->work_start = now;
  info->read_time = now;
  scene_info_set_file_time(fd, info);
  info->preview_kind = 0;
  info->save_count = 1;
}

// Walks the start of the body just far enough to reach the program's version numbers. It must be
// called with the stream right behind the header, and it leaves the stream in the middle of the
// body, so a load cannot simply go on from there.
int scene_header_version_from_body(std::uint8_t version, BFS* s, SCENE_INFO* info) {
  if (version >= 172) {
    std::uint16_t table = 0;
    if (!sf::get_u16(s, &table)) return 0;
    if (table && bfs_read(s, nullptr, 324) != 324) return 0;
  }
  if (bfs_read(s, nullptr, 48) != 48) return 0;
  std::int32_t code = 0;
  if (!scene_read_version(s, &code)) return 0;
  std::uint16_t numbers[2] = {0, 0};
  // Codes 13620 and 13621 have the two numbers directly behind the code. Later codes put type
  // names, parameter blocks and the model unit before them, and for earlier codes both numbers
  // stay 0.
  if (code == 13620 || code == 13621) {
    if (!sf::get_u16(s, &numbers[0]) || !sf::get_u16(s, &numbers[1])) return 0;
  } else if (code > 13621) {
    // The adjusted code decides whether type names follow and also gives the format code below, so
    // the adjustment comes first.
    code = scene_code_adjusted(code, version);
    if (code >= SCENE_CODE_TYPE_NAMES && !scene_read_type_names(1, s)) return 0;
    std::uint8_t parts = 0;
    if (!sf::get_u8(s, &parts)) return 0;
    // Each parameter block is a u16 length and that many bytes, passed over unread.
    for (int i = 0; i < parts; ++i) {
      std::uint16_t length = 0;
      if (!sf::get_u16(s, &length) || bfs_read(s, nullptr, length) != length) return 0;
    }
    if (bfs_read(s, nullptr, 8) != 8) return 0;  // the model unit
    if (!sf::get_u16(s, &numbers[0]) || !sf::get_u16(s, &numbers[1])) return 0;
  }
  // The record has one byte for each of these values, so only the low byte is kept.
  info->format_code = static_cast<std::uint8_t>(code - SCENE_BODY_CODE_BASE);
  info->program_version[0] = static_cast<std::uint8_t>(numbers[0]);
  info->program_version[1] = static_cast<std::uint8_t>(numbers[1]);
  return 1;
}

SCENE_INFO* scene_file_read_info(const char* path) {
  const int fd = file_open_raw(path, 0x8000, 0, FILE_SHARE_READ);
  if (fd == FILE_INVALID) return nullptr;
  BFS s{};
  if (!bfs_open_fd(&s, fd)) return nullptr;
  s.quiet_eof = 1;
  SCENE_INFO* info = hdr_read_info(&s);
  // A failed close discards even a record that was read. The record may be null here already,
  // hence vfree_if_set. A record returned belongs to the caller.
  if (!bfs_close(&s)) {
    vfree_if_set(info);
    return nullptr;
  }
  return info;
}

SCENE_INFO* scene_file_read_info_mem(void* block, std::int32_t size) {
  BFS s{};
  if (!block || size <= 0 || !bfs_open_mem(&s, block, size)) return nullptr;
  s.quiet_eof = 1;
  SCENE_INFO* info = hdr_read_info(&s);
  // The block and length handed back are not used: the memory stays the caller's, and nothing here
  // frees it.
  void* given_back = nullptr;
  std::int32_t length = 0;
  bfs_close_mem(&s, &given_back, &length);
  return info;
}

std::uint64_t scene_filetime_from_unix(std::int64_t seconds, std::int64_t nanoseconds) {
  constexpr std::int64_t kEpochDelta = 11644473600LL;  // 1601-01-01 to 1970-01-01
  // Counts steps of 100 nanoseconds, dropping the remainder. 1 second and 250 nanoseconds give (1
  // + 11644473600) * 10000000 + 2 = 116444736010000002.
  const std::int64_t steps = (seconds + kEpochDelta) * 10000000LL + nanoseconds / 100;
  // Times up to the start of 1601 become 0, the same value hdr_take_file_time stores for an
  // unknown time.
  return steps > 0 ? static_cast<std::uint64_t>(steps) : 0;
}

namespace {

// Shared end of the two functions below. When ok is 0, st is not looked at and the record's time
// becomes 0, so no earlier time remains.
int hdr_take_file_time(int ok, const struct stat& st, SCENE_INFO* info) {
  info->file_time = ok ? scene_filetime_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec) : 0;
  return ok;
}

}  // namespace

int scene_info_set_file_time(int fd, SCENE_INFO* info) {
  struct stat st {};
  return hdr_take_file_time(fd >= 0 && fstat(fd, &st) == 0 ? 1 : 0, st, info);
}

int scene_info_file_time_by_name(const char* path, SCENE_INFO* info) {
  struct stat st {};
  // A null or empty path is not looked up and counts as a failure, which also sets the time to 0.
  const bool ok = path && *path && stat(file_native_name(path).c_str(), &st) == 0;
  return hdr_take_file_time(ok ? 1 : 0, st, info);
}

// Puts the two header checks into the application's slots, through which code that does not know
// SCENE_INFO can call them.
void scene_file_seams_install() {
  app_seams.scene_check_signature = &hdr_check_signature_seam;
  app_seams.scene_check_access = &hdr_check_access_seam;
}

// Both slots are null afterwards, as an unfilled slot is.
void scene_file_seams_remove() {
  app_seams.scene_check_signature = nullptr;
  app_seams.scene_check_access = nullptr;
}
