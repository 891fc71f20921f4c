// Fonts of the raster from the system's font files: fontconfig picks the file
// that answers a logical font, FreeType renders its glyphs monochrome. The
// program and headless runs take this same path, so pictures agree.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "render/raster/raster.h"

namespace {

// The file and face index fontconfig matches to a font; false when none.
bool match_font_file(const plat::LogFont& font, std::string& file, int& index) {
  if (!FcInit()) return false;
  // The name may fill its array without a terminating zero, so its length is bounded by the array.
  std::string face(font.face_name, strnlen(font.face_name, sizeof font.face_name));
  // Fontconfig takes family names in UTF-8, while the logical font holds them in code page 1251.
  face = face.empty() ? "sans-serif" : plat::cp1251_to_utf8(face);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  const int weight = font.weight > 0 ? font.weight : 400;
  // Fontconfig has its own weight scale: the OpenType weight 400 becomes 80 there.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions complete the pattern and must run before the match, as FcFontMatch expects
  // a fully prepared one.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (found) {
    // The path belongs to the match, so it is copied before the match is destroyed.
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  FcPatternDestroy(match);
  return found;
}

struct FtLibrary {
  FT_Library lib = nullptr;
  ~FtLibrary() {
    if (lib) FT_Done_FreeType(lib);
  }
};
struct FtFace {
  FT_Face face = nullptr;
  ~FtFace() {
    if (face) FT_Done_Face(face);
  }
};

// Sizes the face as the logical height asks: negative the character height,
// positive the cell (ascent and descent), 0 the usual 16 pixel cell.
bool size_face(FT_Face face, int height) {
  // For a positive height the em is scaled down so that ascent plus descent fits the cell. With
  // 2048 units per em, ascender 1900 and descender -500, a cell of 16 gives 16 * 2048 / 2400 = 13
  // pixels.
  int em = height < 0 ? -height : height;
  if (height >= 0) {
    const int cell = height ? height : 16;
    const long units = face->ascender - face->descender;
    em = units > 0 ? static_cast<int>(static_cast<long>(cell) * face->units_per_EM / units) : cell;
  }
  return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em < 1 ? 1 : em)) == 0;
}

}  // namespace

// Returns the new font's number, or 0 on failure. The font table is touched only by the last call,
// so a failure before it leaves the table as it was.
int font_add_from_handle(const plat::LogFont* font) {
  if (!font || font_count() >= RASTER_FONT_MAX) return 0;
  std::string file;
  int index = 0;
  if (!match_font_file(*font, file, index)) return 0;
  // The library is declared before the face so that the face is released first; FT_Done_FreeType
  // would otherwise destroy it and leave FtFace a dead handle.
  FtLibrary ft;
  FtFace f;
  if (FT_Init_FreeType(&ft.lib) || FT_New_Face(ft.lib, file.c_str(), index, &f.face)) return 0;
  if (!size_face(f.face, font->height)) return 0;
  // FreeType metrics are in 1/64 pixel and the descender is negative: 832 and -192 give an ascent
  // of 13 and a height of 13 + 3 = 16.
  const int ascent = static_cast<int>(f.face->size->metrics.ascender >> 6);
  const int height = ascent + static_cast<int>(-f.face->size->metrics.descender >> 6);
  if (height < 1 || height > RASTER_GLYPH_ROWS) return 0;
  int widths[224];
  std::vector<std::uint32_t> columns;
  for (int c = 32; c < 256; ++c) {
    // A character the face lacks yields glyph 0, so the face's own missing-glyph picture is stored
    // for it.
    const FT_UInt glyph = FT_Get_Char_Index(f.face, plat::cp1251_code_point(static_cast<unsigned char>(c)));
    int width = 0;
    const std::size_t first = columns.size();
    if (FT_Load_Glyph(f.face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
      const FT_GlyphSlot slot = f.face->glyph;
      // Adding 32 rounds the advance to the nearest pixel: 416, or 6.5 pixels, becomes 448 >> 6 =
      // 7.
      width = static_cast<int>((slot->advance.x + 32) >> 6);
      columns.resize(first + static_cast<std::size_t>(width > 0 ? width : 0), 0);
      const FT_Bitmap& bm = slot->bitmap;
      for (unsigned row = 0; row < bm.rows; ++row) {
        // bitmap_top counts upwards from the baseline. With an ascent of 13 and a bitmap_top of
        // 10, the first bitmap row lands on cell row 3.
        const int y = ascent - slot->bitmap_top + static_cast<int>(row);
        // Ink outside the cell is dropped, which also keeps the shift by y within the column word.
        if (y < 0 || y >= height) continue;
        const unsigned char* bits = bm.buffer + static_cast<long>(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
          const int x = slot->bitmap_left + static_cast<int>(col);
          if (x < 0 || x >= width) continue;
          // Monochrome bitmaps hold eight pixels a byte, leftmost in the top bit: column 10 is bit
          // 5 of byte 1.
          const bool ink = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (bits[col >> 3] >> (7 - (col & 7)) & 1)
                                                              : bits[col] >= 128;
          if (ink) columns[first + static_cast<std::size_t>(x)] |= 1u << y;
        }
      }
    }
    // A glyph that fails to load gets width 0 and adds no columns. The widths must add up to the
    // size of columns, since font_add_bitmap finds each glyph by summing them.
    widths[c - 32] = width > 0 ? width : 0;
  }
  return font_add_bitmap(height, widths, columns.data());
}
