/*
 * Builds and fills the items of the material tree: names and titles, colours and tile sizes from
 * raw library records, and copies made in place. Names and display texts go through the manager's
 * pool, so items hold bare pointers and can be copied member by member. A material is reset before
 * it is filled, and a picture's two memory blocks are freed by its release. Copies of a picture
 * share those blocks, so only one of them may be released.
 */
#include "materials/manager/items.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/alloc/alloc.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/textutil.h"
#include "platform/text/numfmt.h"

MT_IMAGES mt_images;

namespace {

void copy_or_empty(char* out, int size, const char* text) {
  if (out && size > 0) text_copy_term(out, text ? text : "", size);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// text[0..length) without its outer blanks, into out.
void copy_trimmed(char* out, int size, const char* text, std::size_t length) {
  // Blanks are cut before the text is shortened to fit: "  walnut " into 5 bytes gives "waln" and
  // the terminator.
  if (!out || size <= 0) return;
  while (length > 0 && is_blank(*text)) ++text, --length;
  while (length > 0 && is_blank(text[length - 1])) --length;
  const std::size_t n = length < static_cast<std::size_t>(size - 1) ? length : static_cast<std::size_t>(size - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

std::uint32_t u32_at(const std::uint8_t* b, int at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Copies the bits through an integer, because a record is a plain byte array with no promised
// alignment.
float f32_at(const std::uint8_t* b, int at) {
  const std::uint32_t bits = u32_at(b, at);
  float v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

void MaterialColorsFromRecord(const std::uint8_t* r, MaterialColors* out) {
  const float t = f32_at(r, 68);
  *out = MaterialColors{{f32_at(r, 12), f32_at(r, 16), f32_at(r, 20), 1.0f - t},
                        {f32_at(r, 0), f32_at(r, 4), f32_at(r, 8), t},
                        {f32_at(r, 24), f32_at(r, 28), f32_at(r, 32), 1.0f},
                        {f32_at(r, 36), f32_at(r, 40), f32_at(r, 44), 1.0f},
                        f32_at(r, 64)};
}

void MaterialColorsDefault(MaterialColors* out) {
  *out = MaterialColors{{0.8f, 0.8f, 0.8f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}, {0, 0, 0, 1.0f}, {0, 0, 0, 1.0f}, 0};
}

void MatLibDotsToUnderscores(char* text) {
  for (; text && *text; ++text)
    if (*text == '.') *text = '_';
}

void MatLibParseTitle(const char* title, char* name, int name_size, char* description, int description_size) {
  // Both buffers are emptied first, so a null title leaves two empty strings.
  copy_or_empty(name, name_size, "");
  copy_or_empty(description, description_size, "");
  if (!title) return;
  const char* p = title;
  while (is_blank(*p)) ++p;
  // "[Oak] light" gives "Oak" and "light". The first ']' ends the name; "[Oak light", which has
  // none, becomes the description whole, bracket included.
  const char* close = *p == '[' ? std::strchr(p + 1, ']') : nullptr;
  if (!close) {
    copy_trimmed(description, description_size, title, std::strlen(title));
    return;
  }
  copy_trimmed(name, name_size, p + 1, static_cast<std::size_t>(close - p - 1));
  copy_trimmed(description, description_size, close + 1, std::strlen(close + 1));
}

void MT_ITEM::GetName(char* out, int size) const { copy_or_empty(out, size, name); }

// An empty name is kept as null. The dots are replaced in the pool's copy, not in the caller's
// text: "oak.01" is stored as "oak_01".
void MT_ITEM::SetName(const char* text) {
  if (!text || !*text) {
    name = nullptr;
    return;
  }
  char* copy = matlib_name_copy(text);
  MatLibDotsToUnderscores(copy);
  name = copy;
}

void MT_ITEM::GetDisplayText(char* out, int size) const { copy_or_empty(out, size, display_text); }

// Unlike a name, a display text keeps its dots, as it is not part of a look path.
void MT_ITEM::SetDisplayText(const char* text) { display_text = text && *text ? matlib_name_copy(text) : nullptr; }

void MT_ITEM::GetShownText(char* out, int size) const {
  copy_or_empty(out, size, display_text && *display_text ? display_text : name && *name ? name : "?");
}

int MT_ITEM::Image() const { return mt_images.item; }
int MT_ITEM::SelectedImage() const { return mt_images.item; }
int MT_FOLDER::Image() const { return mt_images.folder; }
int MT_TEXFOLDER::Image() const { return mt_images.textures; }
int MT_TEXVAULTFOLDER::Image() const { return mt_images.texvault; }
int MT_MAT::Image() const { return mt_images.material; }
int MT_PIC::Image() const { return mt_images.picture; }

void MT_MAT::Reset() {
  MaterialColorsDefault(&colours);
  std::memset(extras, 0, sizeof extras);
  texture_width = texture_height = 1.0f;
  shift_h = shift_v = 0.0f;
  library_number = 0;
  texture_look = 0;
}

void MT_MAT::FillFromRecord(const std::uint8_t* r, std::int32_t number, std::int32_t texture) {
  // Gives the 1 x 1 tile that stays when the record's size is refused below.
  Reset();
  MaterialColorsFromRecord(r, &colours);
  // Nine words from offsets 68 to 100, so extras[0] repeats the transparency's bits. The word at
  // 104 is not carried over; the one at 112 ends the 116-byte record.
  for (int k = 0; k < 9; ++k) extras[k] = u32_at(r, 68 + 4 * k);
  extras[9] = u32_at(r, 108);
  extras[10] = u32_at(r, 112);
  library_number = number;
  texture_look = texture;
  // Width and height stand or fall together: 300 by 0 gives 1 x 1, not 300 x 1.
  const float w = f32_at(r, 48), h = f32_at(r, 52);
  // Not above 0 (NaN included): the renderer divides by the tile size.
  if (!(w > 0) || !(h > 0)) {
    char ws[32], hs[32], text[TXT_BUFFER_SIZE + 64];
    plat::c_snprintf(ws, sizeof ws, "%g", static_cast<double>(w));
    plat::c_snprintf(hs, sizeof hs, "%g", static_cast<double>(h));
    std::snprintf(text, sizeof text, txt_load(5977), static_cast<int>(number), ws, hs);
    msg_show(TXT_ID_BARE, text, 0);
  } else {
    texture_width = w;
    texture_height = h;
  }
  shift_h = f32_at(r, 56);
  shift_v = f32_at(r, 60);
}

int MT_MAT::GetColours(MaterialColors* out) const {
  if (out) *out = colours;
  return 1;
}

void MT_PIC::Release() {
  if (pixel_block) VFree(pixel_block);
  if (jpeg_block) VFree(jpeg_block);
  // Nulled after freeing, so a second release frees nothing.
  jpeg_block = nullptr;
  jpeg_length = 0;
  format = 0;
  // The path belongs to the name pool and is only let go.
  file_path = nullptr;
  // Below 0 marks a picture that is not inside a library, which FilePath tests.
  offset = -1;
  length = 0;
  source_width = source_height = width = height = 0;
  pixels = nullptr;
  pixel_block = nullptr;
  texture = 0;
}

int mt_pic_held_side(int side) {
  if (side < 1) return 0;
  const int s = side > 512 ? 512 : side;
  // The loop stops at the power of two with c <= s <= 2c, and the nearer end wins. Side 90 lies
  // between 64 and 128 and gives 64; 96 is a tie and gives 128; 700 is capped to 512 and stays
  // 512.
  int c = 1;
  while (!(c <= s && s <= 2 * c)) c *= 2;
  return s - c < 2 * c - s ? c : 2 * c;
}

// The caller provides room for the largest class (mt_item_max_size). Tree index, look and pointers
// come along unchanged. Each class needs its own override, since an inherited one would copy only
// the base part.
MT_ITEM* MT_ITEM::PlaceCopy(void* at) const { return new (at) MT_ITEM(*this); }
MT_ITEM* MT_FOLDER::PlaceCopy(void* at) const { return new (at) MT_FOLDER(*this); }
MT_ITEM* MT_TEXFOLDER::PlaceCopy(void* at) const { return new (at) MT_TEXFOLDER(*this); }
MT_ITEM* MT_LIBFOLDER::PlaceCopy(void* at) const { return new (at) MT_LIBFOLDER(*this); }
MT_ITEM* MT_TEXVAULTFOLDER::PlaceCopy(void* at) const { return new (at) MT_TEXVAULTFOLDER(*this); }
MT_ITEM* MT_MAT::PlaceCopy(void* at) const { return new (at) MT_MAT(*this); }
MT_ITEM* MT_PIC::PlaceCopy(void* at) const { return new (at) MT_PIC(*this); }

// A new item class must join this list, or the room reserved by this size may be too small for it.
std::size_t mt_item_max_size() {
  std::size_t size = sizeof(MT_ITEM);
  for (const std::size_t s : {sizeof(MT_FOLDER), sizeof(MT_TEXFOLDER), sizeof(MT_LIBFOLDER), sizeof(MT_TEXVAULTFOLDER),
                              sizeof(MT_MAT), sizeof(MT_PIC)})
    if (s > size) size = s;
  return size;
}
