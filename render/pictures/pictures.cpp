/*
 * Maps a path's extension to a registered record of callbacks and uses that record to preview or
 * draw the file. pictures_install appends the built-in table to the registry and has to run before
 * paths with those extensions resolve; the lookups then scan the registry in order. Drawing works
 * from file paths, so bytes held in memory or taken from a library item go through a temporary
 * file and back into the same lookup. Raster files are decoded to a PICTURE and drawn from that,
 * except bitmaps drawn by path, which go through the DIB code. Line pictures are read record by
 * record and drawn straight onto the surface.
 */
#include "render/pictures/pictures.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/filelib/compound.h"
#include "core/files/bfs.h"
#include "core/files/fileio.h"
#include "core/settings/opt.h"
#include "core/text/ftype.h"
#include "core/text/helpers.h"
#include "geom/kernel/vp2.h"
#include "platform/files/paths.h"
#include "platform/image/image_read.h"
#include "platform/text/codepage.h"
#include "render/palette/palette.h"
#include "render/pictures/dib.h"
#include "render/pictures/wmf.h"

namespace {

// Holds borrowed pointers, and their order is the lookup priority: of two records with the same
// extension, the earlier one hides the later.
std::vector<const FILETYPE_REC*> g_registry;

// The extension after the path's last dot, lower case; "" when none.
std::string lower_ext(const char* path) {
  const std::string p = path ? path : "";
  // Both separators count, so a dot in a folder name is not taken for an extension: "a.b/file"
  // gives "", while "a/file.TAR.GZ" gives ".gz".
  const std::size_t slash = p.find_last_of("/\\"), dot = p.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = p.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The block from file_read_whole is copied into the vector and released with VFree here, so
// callers have nothing to free. On failure out is left as it was.
bool read_whole(const char* path, std::vector<std::uint8_t>& out) {
  void* block = nullptr;
  std::int32_t size = 0;
  if (file_read_whole(path, &block, &size) < 0) return false;
  out.assign(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + size);
  VFree(block);
  return true;
}

int rect_w(const plat::UiRect* r) { return r->right - r->left; }
int rect_h(const plat::UiRect* r) { return r->bottom - r->top; }

// The client rectangle of a window's surface shrunk on every side.
bool preview_area(plat::WindowHandle window, int inset, plat::Surface2D** surface, plat::UiRect* area) {
  *surface = window ? plat::ui().window_surface(window) : nullptr;
  // A null window or one without a surface ends here, before the surface's size is read.
  if (!*surface) return false;
  *area = {inset, inset, (*surface)->width() - inset, (*surface)->height() - inset};
  // A pane no larger than twice the inset has no room left: with inset 3 a width of 6 gives left 3
  // and right 3, which is refused. Callers can therefore divide by or scale to the area's size.
  return area->right > area->left && area->bottom > area->top;
}

int draw_picture(const PICTURE& picture, plat::Surface2D* surface, const plat::UiRect* rect, double angle) {
  return image_draw_fit(&picture, surface, rect, reg_settings.reg_screen_transparent_lt ? 1 : 0, angle);
}

// Moves the decoded pixels into the PICTURE instead of copying them; out is written only after a
// successful decode.
bool decode(int type, const void* bytes, std::size_t size, PICTURE* out) {
  plat::DecodedImage img;
  if (!plat::image_decode(type, bytes, size, img)) return false;
  out->width = img.width;
  out->height = img.height;
  out->pixels = std::move(img.pixels);
  return true;
}

// The comparisons use the nine bytes before the terminator, since the file's signature is not
// followed by a zero that could be relied on.
constexpr char kPicSignature[] = "\xD1\xF3\xF0\xE0\xEB 2.0";  // in code page 1251
// The length of the fixed part, and so the offset of the first drawing record.
constexpr int kPicHeader = 109;

// In the order a path's kind is looked for; the raster kinds the image kit
// reads beyond the list of old follow it.
const FILETYPE_REC kOwnTypes[] = {
    {&scene_file_preview, &scene_file_draw, 1, 6, 0},   {&image_file_preview, &image_draw_kind, 27, 3, 0},
    {&image_file_preview, &image_draw_kind, 28, 3, 0},  {&image_file_preview, &image_draw_kind, 29, 3, 0},
    {&wmf_file_preview, &wmf_file_draw, 38, 2, 0},      {&wmf_file_preview, &wmf_file_draw, 50, 2, 0},
    {&pic_file_preview, &pic_file_draw, 39, 2, 0},      {&font_file_preview, nullptr, 41, 2, 0},
    {&title_file_preview, nullptr, 9, 0, 0},            {&title_file_preview, nullptr, 8, 0, 0},
    {&ptl_file_preview, &ptl_file_draw, 10, 0, 0},      {&mdb_file_preview, &mdb_file_draw, 25, 0, 0},
    {&text_file_preview, &text_file_draw, 3, 1, 0},     {&text_file_preview, &text_file_draw, 23, 1, 0},
    {&image_file_preview, &image_draw_kind, 30, 3, 0},  {&image_file_preview, &image_draw_kind, 31, 3, 0},
    {&image_file_preview, &image_draw_kind, 32, 3, 0},  {&image_file_preview, &image_draw_kind, 33, 3, 0},
    {&image_file_preview, &image_draw_kind, 34, 3, 0},  {&image_file_preview, &image_draw_kind, 36, 3, 0},
    {&image_file_preview, &image_draw_kind, 37, 3, 0},
};

// Unlike filetype_dispatch_open this makes no existence check; a file that cannot be opened is
// left to the draw callback.
void picture_file_draw_seam(plat::Surface2D* surface, const char* path, const plat::UiRect* rect) {
  const FILETYPE_REC* type = filetype_of_path(path);
  if (type && type->draw) type->draw(type->kind, path, surface, rect, 0);
}

}  // namespace

// The addresses are kept, not copies, so the caller's array must stay in place until the registry
// is cleared.
void filetype_register(const FILETYPE_REC* records, int count) {
  for (int i = 0; i < count; ++i) g_registry.push_back(&records[i]);
}

void filetype_registry_clear() { g_registry.clear(); }

const FILETYPE_REC* filetype_of_path(const char* path) {
  const std::string ext = lower_ext(path);
  // Without this, a path with no extension could match a kind whose extension is empty.
  if (ext.empty()) return nullptr;
  for (const FILETYPE_REC* r : g_registry)
    if (ext == ftype_ext(r->kind)) return r;
  return nullptr;
}

int filetype_index_of_path(const char* path) {
  const FILETYPE_REC* type = filetype_of_path(path);
  // Compares addresses, not kinds, so the index is that of the very record the lookup chose. A
  // null type skips the loop and gives -1.
  for (std::size_t i = 0; type && i < g_registry.size(); ++i)
    if (g_registry[i] == type) return static_cast<int>(i);
  return -1;
}

void pictures_install() {
  // Checked by address, so a second call adds nothing. Records registered earlier by others stay
  // in front and win for a shared extension.
  for (const FILETYPE_REC& own : kOwnTypes)
    if (std::find(g_registry.begin(), g_registry.end(), &own) == g_registry.end()) g_registry.push_back(&own);
  app_seams.picture_file_draw = &picture_file_draw_seam;
}

int image_type_of_kind(int kind) {
  switch (kind) {
    // Three file kinds share the bitmap decoder. Kinds drawn by callbacks of their own, such as 38
    // or 39, fall to -1, which the raster functions treat as not theirs.
    case 27: case 28: case 29: return plat::IMAGE_BMP;
    case 30: return plat::IMAGE_GIF;
    case 31: return plat::IMAGE_JPEG;
    case 32: return plat::IMAGE_ICO;
    case 33: return plat::IMAGE_TGA;
    case 34: return plat::IMAGE_PCX;
    case 36: return plat::IMAGE_PNG;
    case 37: return plat::IMAGE_TIFF;
    default: return -1;
  }
}

void filetype_dispatch_open(const char* path, plat::Surface2D* surface, const plat::UiRect* rect) {
  // The path is converted to its native form for the existence test, while the callback below gets
  // it unconverted.
  if (!path || !plat::file_exists(file_native_name(path))) return;
  const FILETYPE_REC* type = filetype_of_path(path);
  if (type && type->draw) type->draw(type->kind, path, surface, rect, 0);
}

int picture_draw_mem(const void* bytes, std::int32_t size, int kind, plat::Surface2D* surface,
                     const plat::UiRect* rect) {
  return picture_draw_mem_ex(bytes, size, kind, surface, rect, 0);
}

int picture_draw_mem_ex(const void* bytes, std::int32_t size, int kind, plat::Surface2D* surface,
                        const plat::UiRect* rect, double arg) {
  if (!surface || !rect) return 0;
  // Filled before the remaining checks, so a failed draw leaves a blank face-coloured rectangle
  // rather than the previous picture.
  surface->fill_rect(*rect, plat::ui().system_color(plat::COLOR_BTNFACE));
  // The registry is searched by path, so a made-up name with the kind's extension finds the
  // record. A kind without an extension finds none and answers 0.
  const std::string probe = std::string("foo") + ftype_ext(kind);
  const FILETYPE_REC* type = filetype_of_path(probe.c_str());
  if (!type || !bytes || size < 0) return 0;
  // A unique name, never a predictable one another user could plant.
  std::string name = (std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR"))
                                                                       : std::string("/tmp")) +
                     "/j7vXXXXXX" + ftype_ext(kind);
  // mkstemps replaces the six X's just before the suffix and must be told its length; the
  // extension has to survive because the file's kind is recognised by it.
  const int suffix = static_cast<int>(std::strlen(ftype_ext(kind)));
  const int fd = mkstemps(name.data(), suffix);
  if (fd < 0) return 0;
  bool written = true;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped. An error or
  // a zero result abandons the drawing, but the file is still closed and removed below.
  for (std::int32_t done = 0; written && done < size;) {
    const ssize_t n = write(fd, static_cast<const char*>(bytes) + done, static_cast<std::size_t>(size - done));
    written = n > 0;
    if (written) done += static_cast<std::int32_t>(n);
  }
  // Closed before drawing, because the callback opens the file again by its name.
  close(fd);
  int drawn = 0;
  if (written && type->draw) {
    surface->set_clip(rect);
    // The name is in the system's encoding, but the draw callbacks take paths in code page 1251.
    // The unlink below needs the unconverted name.
    drawn = type->draw(kind, plat::utf8_to_cp1251(name).c_str(), surface, rect, arg);
    surface->set_clip(nullptr);
  }
  unlink(name.c_str());
  return drawn ? 1 : 0;
}

int piclib_draw_item(const char* library, const char* item, plat::Surface2D* surface, const plat::UiRect* rect) {
  if (!library || !plat::file_exists(file_native_name(library))) return 1;
  CCompoundLibVrt lib;
  if (!lib.Open(library, "", "*.*", 124)) return 0;
  // Stays 0 when the item is absent, empty or cut short; the item and the library are closed on
  // those paths too.
  int result = 0;
  if (item && lib.OpenItem(item)) {
    const std::int32_t size = lib.GetLength();
    if (size > 0) {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
      if (lib.Read(bytes.data(), size) == size)
        result = picture_draw_mem(bytes.data(), size, ftype_of_name(item), surface, rect);
    }
    lib.CloseItem();
  }
  lib.Close();
  return result;
}

int image_draw_kind(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double angle) {
  const int type = image_type_of_kind(kind);
  if (type < 0) return 0;
  // Bitmaps leave here for the DIB code, which ignores the angle; the other types are decoded from
  // memory and can be turned.
  if (type == plat::IMAGE_BMP) return dib_file_draw(kind, path, surface, rect, angle);
  std::vector<std::uint8_t> bytes;
  if (!read_whole(path, bytes)) return 0;
  return image_mem_draw(type, bytes.data(), static_cast<std::int32_t>(bytes.size()), surface, rect, angle, nullptr);
}

int image_mem_draw(int type, const void* bytes, std::int32_t size, plat::Surface2D* surface,
                   const plat::UiRect* rect, double angle, int* size_out) {
  PICTURE picture;
  if (size < 0 || !decode(type, bytes, static_cast<std::size_t>(size), &picture)) return 0;
  // Set after decoding and before drawing, so the size is reported even if the drawing fails; a
  // failed decode leaves it untouched. For 640 x 480 the value is 480 * 65536 + 640 = 31457920.
  if (size_out) *size_out = (picture.width & 0xFFFF) | (picture.height & 0xFFFF) << 16;
  return draw_picture(picture, surface, rect, angle);
}

int dib_file_draw(int, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double) {
  if (!surface || !rect || !path) return 0;
  const int fd = file_open_raw(path, 0, 0, FILE_SHARE_READ);
  if (fd == FILE_INVALID) return 0;
  DIB* dib = dib_read_handle(fd);
  // The DIB is a memory block of its own by now, so the handle can go before the result is
  // checked; the block is released with VFree at the end.
  file_close_raw(fd);
  if (!dib) return 0;
  // A DIB's height is negative when its rows are stored top-down, so the sizes are taken without
  // sign.
  const int w = std::abs(dib->biWidth), h = std::abs(dib->biHeight);
  int drawn = 0;
  if (w > 0 && h > 0) {
    // The larger of the two ratios makes it fit.
    const double scale = std::max(static_cast<double>(w) / rect_w(rect), static_cast<double>(h) / rect_h(rect));
    // A 400 x 300 bitmap in a 200 x 200 rectangle has ratios 2 and 1.5, so it is divided by 2 and
    // drawn 200 x 150. A ratio below 1 enlarges: 50 x 50 fills the same rectangle. The lower bound
    // of 1 keeps a very thin picture from vanishing.
    const int dw = std::max(1, static_cast<int>(w / scale)), dh = std::max(1, static_cast<int>(h / scale));
    drawn = dib_draw(surface, rect->left, rect->top, dw, dh, dib, 0, 0, -1, -1, DIB_SRCCOPY, DIB_RGB_COLORS);
  }
  VFree(dib);
  return drawn;
}

int pic_file_draw(int, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double) {
  if (!surface || !rect || !path) return 0;
  std::vector<std::uint8_t> b;
  // The size check covers the fixed offsets read below, up to byte 108.
  if (!read_whole(path, b) || b.size() < kPicHeader) return 0;
  char sig[9];
  std::memcpy(sig, b.data(), 9);
  // The signature is accepted in code page 1251 as it stands, or in 866 after conversion.
  if (std::memcmp(sig, kPicSignature, 9) != 0) {
    plat::cp866_to_1251_buf(reinterpret_cast<const char*>(b.data()), sig, 9);
    if (std::memcmp(sig, kPicSignature, 9) != 0) return 0;
  }
  // Builds the value from little-endian bytes, so neither the alignment of the offset nor the
  // machine's byte order matters.
  const auto f32 = [&](std::size_t at) {
    std::uint32_t v = b[at] | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
                      std::uint32_t{b[at + 3]} << 24;
    float f;
    std::memcpy(&f, &v, 4);
    return static_cast<double>(f);
  };
  const auto i16 = [&](std::size_t at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); };
  VP2_MAP map{};
  // The map's device corners are 16-bit, so the rectangle is narrowed here. They must be set
  // before vp2_set_world_window, which relates the world window to them.
  map.dx0 = static_cast<std::int16_t>(rect->left), map.dy0 = static_cast<std::int16_t>(rect->top);
  map.dx1 = static_cast<std::int16_t>(rect->right), map.dy1 = static_cast<std::int16_t>(rect->bottom);
  if (vp2_set_world_window(&map, f32(89), f32(93), f32(97), f32(101)) != 0) return 0;  // 0: mapped
  // The palette hook is preferred when it is filled; otherwise the built-in palette is used
  // directly.
  const auto colour_of = [](int index) {
    return app_seams.pal_index_to_rgb ? app_seams.pal_index_to_rgb(index) : pal_index_to_rgb_impl(index);
  };
  surface->fill_rect(*rect, colour_of(b[105]));
  const int default_colour = i16(107);
  std::uint32_t colour = colour_of(default_colour);
  // The pen position, in device units, carried from one record to the next.
  std::int16_t cx = 0, cy = 0;
  surface->set_clip(rect);
  // Records are nine bytes: a type, then eight bytes of data. With 130 bytes in the file, records
  // start at 109 and 118, and the three bytes left over are ignored.
  for (std::size_t at = kPicHeader; at + 9 <= b.size(); at += 9) {
    const int type = b[at];
    // A type above 5 ends the picture; types 3 to 5 are stepped over without effect.
    if (type > 5) break;
    if (type == 0) {
      const int index = i16(at + 1);
      // Index -1 goes back to the default colour of the header instead of naming a palette entry.
      colour = colour_of(index == -1 ? default_colour : index);
    } else if (type == 1 || type == 2) {
      std::int16_t x, y;
      vp2_world_to_device(&map, f32(at + 1), f32(at + 5), &x, &y);
      // Type 1 moves the pen and type 2 draws to the new point; both leave the pen there, so a
      // polyline is one move followed by draws.
      if (type == 2) surface->draw_line(cx, cy, x, y, colour, 1);
      cx = x, cy = y;
    }
  }
  surface->set_clip(nullptr);
  return 1;
}

int image_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle, int kind,
                       const char* path, int fit, int) {
  plat::Surface2D* surface;
  plat::UiRect area;
  if (!path || !preview_area(preview, 3, &surface, &area)) return 0;
  const int type = image_type_of_kind(kind);
  std::vector<std::uint8_t> bytes;
  PICTURE picture;
  // The order matters: a kind without an image type is refused before the file is read, and the
  // decoder sees bytes only after a successful read.
  if (type < 0 || !read_whole(path, bytes) || !decode(type, bytes.data(), bytes.size(), &picture)) {
    // For the other kinds a failure leaves the pane as it was.
    if (type != plat::IMAGE_BMP) return 0;
    // An unreadable bitmap: the face colour and a dot in the middle.
    surface->fill_rect(area, plat::ui().system_color(plat::COLOR_BTNFACE));
    const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    surface->fill_rect({cx - 2, cy - 2, cx + 2, cy + 2}, plat::ui().system_color(plat::COLOR_BTNHIGHLIGHT));
    return 0;
  }
  if (info) plat::ui().window_set_text(info, (std::to_string(picture.width) + " x " + std::to_string(picture.height)).c_str());
  const int transparent = reg_settings.reg_screen_transparent_lt ? 1 : 0;
  // Once the picture is decoded the preview counts as shown, so the result is 1 whatever
  // image_draw_fit answers.
  if (!fit) return image_draw_fit(&picture, surface, &area, transparent, 0) || 1;
  // Fitted both ways: small pictures are enlarged too.
  const double scale = std::min(static_cast<double>(rect_w(&area)) / picture.width,
                                static_cast<double>(rect_h(&area)) / picture.height);
  // A 100 x 100 picture in a 300 x 200 area has ratios 3 and 2; the smaller makes it 200 x 200,
  // and half the spare width, 50, goes on the left.
  const int w = std::max(1, static_cast<int>(picture.width * scale)),
            h = std::max(1, static_cast<int>(picture.height * scale));
  const plat::UiRect dst{area.left + (rect_w(&area) - w) / 2, area.top + (rect_h(&area) - h) / 2,
                         area.left + (rect_w(&area) - w) / 2 + w, area.top + (rect_h(&area) - h) / 2 + h};
  surface->set_clip(&area);
  surface->draw_image(picture.pixels.data(), picture.width, picture.height, dst,
                      transparent ? static_cast<long>(picture.pixels[0]) : -1);
  surface->set_clip(nullptr);
  return 1;
}

int pic_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle, int kind,
                     const char* path, int, int) {
  // Cleared before the pane is checked, so the text of the previously shown file does not stay
  // behind when this one fails.
  if (info) plat::ui().window_set_text(info, "");
  plat::Surface2D* surface;
  plat::UiRect area;
  if (!preview_area(preview, 2, &surface, &area)) return 0;
  return pic_file_draw(kind, path, surface, &area, 0);
}
