// The items of the material manager's tree: folders, texture folders, library
// folders, materials and pictures. Items are built by placement inside the
// tree's payloads and used in place; nothing in them owns memory but a
// picture's pixel block, which the release operation frees. Texts live in
// the manager's name pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "materials/manager/looks.h"

struct BFS;
#include "platform/image/image_read.h"
#include "platform/ui/ui.h"

constexpr std::uint32_t MT_ITEM_MARKER = 0x12345678;

// 17 floats: diffuse, ambient, specular and emission as red, green, blue,
// alpha, then the shininess (0..128).
struct MaterialColors {
  float diffuse[4];
  float ambient[4];
  float specular[4];
  float emission[4];
  float shininess;
};
static_assert(sizeof(MaterialColors) == 68);

// The default colour record: a matt light grey, opaque.
void MaterialColorsDefault(MaterialColors* out);

// A library's material record: 116 bytes, little-endian.
constexpr int MATLIB_RECORD_SIZE = 116;
// The record's colours (its first colour is the ambient one); a transparency t
// gives diffuse alpha 1 - t and ambient alpha t.
void MaterialColorsFromRecord(const std::uint8_t* record, MaterialColors* out);

// What a look gives the renderer (MatLibManager::GetLookInfo): the
// material's part, then its texture picture's part. The caller owns it.
struct LookInfo {
  MaterialColors colours;
  std::uint32_t extras[11];  // the library record's values passed on (MT_MAT::extras)
  std::int32_t picture_width, picture_height;
  const std::uint8_t* pixels;  // 24-bit rows from the bottom, each padded to 4 bytes; null: only the texture
  float texture_width, texture_height;
  float shift_h, shift_v;
  std::uint8_t material_valid, picture_valid;
  std::int32_t picture_item;    // tree index of the picture whose part was filled
  std::int32_t* texture_slot;   // the picture's renderer texture, for the renderer to fill
  void** pixel_block_slot;      // given only for pictures that can be read again from their file
};

// Folder kind bits.
enum : int { MT_KIND_FOLDER = 1, MT_KIND_TEXTURES = 2, MT_KIND_LIBRARY = 4, MT_KIND_TEXVAULT = 8 };

// Every '.' of text becomes '_' (names are parts of dotted look paths).
void MatLibDotsToUnderscores(char* text);
// "[name] description": the text between '[' and ']' after leading blanks is
// the name, the rest (blanks trimmed) the description; without brackets the
// whole title is the description. Out buffers hold size bytes.
void MatLibParseTitle(const char* title, char* name, int name_size, char* description, int description_size);

struct MT_ITEM {
  MT_ITEM() = default;
  MT_ITEM(const MT_ITEM&) = default;
  MT_ITEM& operator=(const MT_ITEM&) = default;
  virtual ~MT_ITEM() = default;

  virtual void GetName(char* out, int size) const;
  virtual void SetName(const char* text);
  virtual void GetDisplayText(char* out, int size) const;
  virtual void SetDisplayText(const char* text);
  // The display text, else the name, else "?".
  virtual void GetShownText(char* out, int size) const;
  virtual int Image() const;
  virtual int SelectedImage() const;
  virtual int FolderKind() const { return 0; }
  virtual int IsPicture() const { return 0; }
  virtual int IsMaterial() const { return 0; }
  virtual const char* FilePath() const { return nullptr; }
  virtual void Release() {}
  virtual int GetColours(MaterialColors*) const { return 0; }
  virtual int LibraryNumber() const { return 0; }
  // 1 when this item filled its part of the record.
  virtual int FillLookInfo(LookInfo*) { return 0; }
  // The item's data in a scene's looks table (tagged fields: a tag byte, a
  // size byte and the bytes; tag 0 ends). 1, or 0 on failure.
  virtual int WriteStream(BFS*) { return 0; }
  virtual int ReadStream(BFS*) { return 0; }
  // A copy of this item, of its own class, made in place at `at` (the tree's payload).
  virtual MT_ITEM* PlaceCopy(void* at) const;

  std::uint32_t marker = MT_ITEM_MARKER;
  std::int32_t own_index = 0;
  std::int32_t look = 0;
  const char* name = nullptr;
  const char* display_text = nullptr;
  void* tree_handle = nullptr;
};

struct MT_FOLDER : MT_ITEM {
  MT_ITEM* PlaceCopy(void* at) const override;
  int Image() const override;
  int SelectedImage() const override { return Image(); }
  int FolderKind() const override { return MT_KIND_FOLDER; }
};

struct MT_TEXFOLDER : MT_FOLDER {
  MT_ITEM* PlaceCopy(void* at) const override;
  int Image() const override;
  int FolderKind() const override { return MT_KIND_FOLDER | MT_KIND_TEXTURES; }
};

struct MT_LIBFOLDER : MT_FOLDER {
  MT_ITEM* PlaceCopy(void* at) const override;
  int FolderKind() const override { return MT_KIND_LIBRARY; }
  const char* FilePath() const override { return library_path; }
  const char* library_path = nullptr;
};

struct MT_TEXVAULTFOLDER : MT_LIBFOLDER {
  MT_ITEM* PlaceCopy(void* at) const override;
  int Image() const override;
  int FolderKind() const override { return MT_KIND_LIBRARY | MT_KIND_TEXVAULT; }
};

struct MT_MAT : MT_ITEM {
  MT_ITEM* PlaceCopy(void* at) const override;
  MT_MAT() { Reset(); }
  int Image() const override;
  int IsMaterial() const override { return 1; }
  int GetColours(MaterialColors* out) const override;
  int LibraryNumber() const override { return library_number; }
  int FillLookInfo(LookInfo* info) override;
  // Tags 18 colours, 19 extras, 2 and 3 tile size, 4 and 5 shift, 20 the
  // texture look's number in the file being written (read back through the
  // look-number map).
  int WriteStream(BFS* stream) override;
  int ReadStream(BFS* stream) override;
  void Reset();
  // From a library record: colours, extras, tile size (a size not above 0
  // gives 1 x 1 after message 5977) and shift.
  void FillFromRecord(const std::uint8_t* record, std::int32_t number, std::int32_t texture);

  MaterialColors colours{};
  std::uint32_t extras[11]{};  // the library record's values passed on to the renderer
  float texture_width = 1.0f, texture_height = 1.0f;  // millimetres, always > 0
  float shift_h = 0.0f, shift_v = 0.0f;
  std::int32_t library_number = 0;
  std::int32_t texture_look = 0;
};

struct MT_PIC : MT_ITEM {
  MT_ITEM* PlaceCopy(void* at) const override;
  int Image() const override;
  int IsPicture() const override { return 1; }
  // A standalone picture's file; a library picture (offset >= 0) gives none.
  const char* FilePath() const override { return offset < 0 ? file_path : nullptr; }
  // Frees the pixel block; every picture field back to its default.
  void Release() override;
  int FillLookInfo(LookInfo* info) override;
  // A 4-byte length, that many bytes of JPEG (none without pixels), then tag
  // 21 with the source size. Data shorter than the length are passed over to
  // the length; reading takes no more than the length.
  int WriteStream(BFS* stream) override;
  int ReadStream(BFS* stream) override;

  // A picture file (path Windows-1251, full): its kind gives the format.
  // Linked, the path (a copy the caller keeps in the name pool) stays and
  // the pixels go; else the pixels stay. 1 when the file was read.
  int LoadFile(int linked, const char* path, const char* item_name, const char* text);
  // A device-independent bitmap block (information header, colours, pixels) as
  // the clipboard gives it. 1 on success.
  int FromDib(const void* block, std::size_t size, const char* item_name, const char* text);
  // A JPEG inside a library's picture data file; no pixels until they are needed.
  void LinkToLibrary(const char* data_path, std::int32_t at, std::int32_t bytes);
  // 1 when pixels are held or could be read again from the file.
  int EnsurePixels();
  // Takes a decoded picture as its pixels: each side capped at 512 and
  // rounded to a power of two (mt_pic_held_side), 24 bits. 1 on success.
  int AdoptPixels(const plat::DecodedImage& decoded);
  // The held pixels fitted into the rectangle (the aspect kept, centred),
  // turned by the angle in degrees (kept within 0 to 360; below 0.01 none),
  // the corners a turn leaves in the background colour; the drawn picture's
  // size (a null surface: the size alone). 0 when there are no pixels.
  int Draw(plat::Surface2D* surface, const plat::UiRect& rect, double angle, std::uint32_t background,
           int* drawn_width, int* drawn_height);
  // The renderer lets the texture go (its context is gone or the picture goes).
  void ReleaseTexture() { texture = 0; }

  std::int32_t format = 0;
  const char* file_path = nullptr;
  std::int32_t offset = -1;
  std::int32_t length = 0;  // bytes of a library picture at offset; 0: up to the file's end
  std::int32_t source_width = 0, source_height = 0;
  std::int32_t width = 0, height = 0;
  std::uint8_t* pixels = nullptr;
  void* pixel_block = nullptr;  // from VMalloc
  std::int32_t texture = 0;
  // The JPEG bytes a scene gave these pixels (VMalloc): written again as they
  // are, so that a scene saved, opened and saved keeps its bytes.
  void* jpeg_block = nullptr;
  std::uint32_t jpeg_length = 0;
};

// The size a picture side is held at: capped at 512, then the nearest power
// of two, a tie going to the larger one. 0 for a side below 1.
int mt_pic_held_side(int side);

// Large enough for an item of any class.
std::size_t mt_item_max_size();

// The image indexes of the classes in the command panel's icon list; -1
// until the tree views set them.
struct MT_IMAGES {
  int item = -1, folder = -1, texvault = -1, picture = -1, textures = -1, library_node = -1, material = -1;
};
extern MT_IMAGES mt_images;
