// The process pixel format and its scoring, the version and extension probes,
// and the buffer-save methods with their tables.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/libraries/boundary.h"
#include "render/gl/gl_backend.h"
#include "render/gl/gl_regions.h"
#include "render/gl/gl_settings.h"
#include "render/ops/render_hooks.h"

// Entry 0 is the colour slot and is rewritten by pix_colour_layout_probe to suit the process
// format; entry 1 is depth with stencil. The slot index of the save methods picks the entry.
static PIX_LAYOUT pix_layouts[2] = {{GL_RGBA, GL_UNSIGNED_BYTE, 4}, {GL_DEPTH_STENCIL_NV, GL_UNSIGNED_INT_24_8_NV, 4}};

namespace {

// Set from the vendor string in buf_methods_build, where the KTX method counts as recommended only
// with this set.
std::uint8_t g_vendor_nvidia = 0;

// The buffer-region entry points of the KTX extension.
using NewRegionFn = GLuint (*)(GLenum);
using DeleteRegionFn = void (*)(GLuint);
using ReadRegionFn = void (*)(GLuint, GLint, GLint, GLsizei, GLsizei);
using DrawRegionFn = void (*)(GLuint, GLint, GLint, GLsizei, GLsizei, GLint, GLint);
using RegionEnabledFn = GLuint (*)();
// The pointers stay null until buf_methods_build finds them, and gl_ext_reset clears them again.
struct KtxProcs {
  NewRegionFn create = nullptr;
  DeleteRegionFn remove = nullptr;
  ReadRegionFn read = nullptr;
  DrawRegionFn draw = nullptr;
  RegionEnabledFn enabled = nullptr;
} g_ktx;

// An entry point counts only with its extension advertised: the driver hands
// out an address for any name.
void* ext_proc(bool advertised, const char* name) {
  return advertised ? plat::gl_provider().proc_address(name) : nullptr;
}

// The region's number is stored in the data pointer itself, so a slot of this method holds no heap
// memory and must go back through ktx_release, not free. A number of 0 reads as null and counts as
// failure.
int ktx_create(int index, const int*, GL_CTX* ctx) {
  ctx->data[index] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(g_ktx.create(index == 0 ? 1 : 2)));
  return ctx->data[index] != nullptr;
}
void ktx_release(int index, GL_CTX* ctx) {
  if (ctx->data[index]) g_ktx.remove(static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(ctx->data[index])));
  ctx->data[index] = nullptr;
}
// Only the width and height of the rectangle are used; the region starts at the lower left corner,
// here and in the restore.
void ktx_save(int index, const int* rect, GL_CTX* ctx) {
  g_ktx.read(static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(ctx->data[index])), 0, 0, rect[2], rect[3]);
}
void ktx_restore(int index, const int* rect, GL_CTX* ctx) {
  g_ktx.draw(static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(ctx->data[index])), 0, 0, rect[2], rect[3], 0, 0);
}

// Rounds up to a multiple of four pixels: 641 becomes 644, while 640 stays.
int pix_row(int w) { return (w + 3) & ~3; }

// An empty view gets no buffer and still counts as success, because pix_save allocates once there
// is a size. Capacity counts pixels, not bytes.
int pix_create(int index, const int* rect, GL_CTX* ctx) {
  const int w = rect[2], h = rect[3];
  if (w > 0 && h > 0) {
    ctx->row[index] = pix_row(w);
    ctx->capacity[index] = ctx->row[index] * h;
    ctx->data[index] = std::malloc(static_cast<std::size_t>(ctx->capacity[index]) *
                                   static_cast<std::size_t>(pix_layouts[index].bytes));
  }
  return 1;
}

// With the capacity back at 0, a later save of a view with a size allocates afresh.
void pix_release(int index, GL_CTX* ctx) {
  std::free(ctx->data[index]);
  ctx->data[index] = nullptr;
  ctx->capacity[index] = ctx->saved_width[index] = ctx->saved_height[index] = ctx->row[index] = 0;
}

void pix_save(int index, const int* rect, GL_CTX* ctx) {
  const int w = rect[2], h = rect[3];
  // A saved width of 0 makes pix_restore do nothing, so an old picture is not drawn back. The
  // buffer itself is kept for the next save.
  if (w <= 0 || h <= 0) {
    ctx->saved_width[index] = ctx->saved_height[index] = ctx->row[index] = 0;
    return;
  }
  const int row = pix_row(w);
  // The buffer grows but does not shrink: one for 800 x 600 holds 480000 pixels, so 1024 x 400
  // with 409600 reuses it. The old pixels are about to be overwritten, so they are not copied.
  // Four bytes a pixel covers the widest layout.
  if (ctx->capacity[index] < row * h) {
    std::free(ctx->data[index]);
    ctx->data[index] = std::malloc(static_cast<std::size_t>(row) * static_cast<std::size_t>(h) * 4);
    ctx->capacity[index] = row * h;
  }
  ctx->saved_width[index] = w;
  ctx->saved_height[index] = h;
  ctx->row[index] = row;
  // Depth and stencil do not come from a colour buffer, so slot 1 reads with none selected; the
  // back buffer is selected again below.
  glReadBuffer(index == 0 ? GL_BACK : GL_NONE);
  // Row length is in pixels and alignment 1 adds no padding, so the step between rows is exactly
  // row times the bytes of a pixel: 644 * 3 = 1932 for a width of 641. pix_restore must unpack
  // with the same numbers.
  glPixelStorei(GL_PACK_ROW_LENGTH, row);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, pix_layouts[index].format, pix_layouts[index].type, ctx->data[index]);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
}

// Draws the saved pixels one to one from the lower left corner. The viewport and both matrices are
// replaced and lighting is left off, so the caller has to set up its own view again before drawing
// a scene.
void pix_restore(int index, const int* rect, GL_CTX* ctx) {
  const int w = rect[2], h = rect[3];
  if (w <= 0 || h <= 0 || !ctx->data[index] || ctx->saved_width[index] <= 0) return;
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, 0, h, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRasterPos2i(0, 0);
  glDisable(GL_LIGHTING);
  // Colour pixels carry the depth of the raster position. With the test off they cannot be
  // rejected by it, and with the mask off they leave the stored depth alone.
  if (index == 0) {
    glDisable(GL_DEPTH_TEST);
    glDrawBuffer(GL_BACK);
    glDepthMask(GL_FALSE);
  } else {
    // Depth reaches the buffer only through a passing depth test.
    glEnable(GL_DEPTH_TEST);
    // The test passes whatever depth is there, and with no draw buffer the colours stay as they
    // are.
    glDepthFunc(GL_ALWAYS);
    glDrawBuffer(GL_NONE);
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, ctx->row[index]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The view may have changed size since the save: 800 x 600 saved and 640 x 700 wanted draws 640
  // x 600. The row length stays that of the save, so narrower rows still start in the right place.
  glDrawPixels(std::min(ctx->saved_width[index], w), std::min(ctx->saved_height[index], h),
               pix_layouts[index].format, pix_layouts[index].type, ctx->data[index]);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // These are fixed values, not those the caller had: depth function LEQUAL, back buffer, depth
  // test and depth writes on.
  glDepthFunc(GL_LEQUAL);
  glDrawBuffer(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

// Name, text number and the recommendation are left at their defaults for the caller to fill in.
BUF_METHOD method_with(int id, decltype(BUF_METHOD::save) save, decltype(BUF_METHOD::restore) restore,
                       decltype(BUF_METHOD::create) create, decltype(BUF_METHOD::release) release) {
  BUF_METHOD m;
  m.id = id;
  m.save = save;
  m.restore = restore;
  m.create = create;
  m.release = release;
  return m;
}

// Order matters, since the default is the first suitable entry. An eleventh method would be
// dropped without notice.
void add_method(int table, const BUF_METHOD& m) {
  BUF_TABLE& t = gl_state.buf_tables[table];
  if (t.count < 10) t.entries[t.count++] = m;
}

}  // namespace

// The class is a single digit, 0 to 9, so that pf_score can use it as one decimal place. Bit
// counts not listed, 0 among them, give 0.
int pf_bits_class(int bits) {
  switch (bits) {
    case 1: case 2: return 1;
    case 4: return 2;
    case 8: case 10: return 3;
    case 12: return 4;
    case 15: return 5;
    case 16: return 6;
    case 24: return 7;
    case 32: return 8;
    case 64: return 9;
    default: return 0;
  }
}

// Settings bytes 7 to 12 say which criterion fills each decimal place, the weightiest first. No
// value exceeds 9, so a lower place cannot outweigh a higher one. In the order 0 to 5, a format
// with none of the three flags, depth 24, stencil 8 and alpha 8 scores 110733.
int pf_score(const plat::GlPixelFormat& pf) {
  static const int kWeights[6] = {100000, 10000, 1000, 100, 10, 1};
  int score = 0;
  for (int i = 0; i < 6; ++i) {
    int value = 0;
    switch (gl_state.gl_settings.b[7 + i]) {
      case 0: value = (pf.flags & plat::PFD_GENERIC_ACCELERATED) ? 0 : 1; break;
      case 1: value = (pf.flags & plat::PFD_GENERIC_FORMAT) ? 0 : 1; break;
      case 2: value = (pf.flags & plat::PFD_SWAP_COPY) ? 1 : 0; break;
      case 3: value = pf_bits_class(pf.depth_bits); break;
      case 4: value = pf_bits_class(pf.stencil_bits); break;
      case 5: value = pf_bits_class(pf.alpha_bits); break;
      default: break;
    }
    score += value * kWeights[i];
  }
  return score;
}

// Format numbers start at 1, and 0 means that none qualifies. With `items` given, each format also
// gets an entry, at index number - 1.
int pf_choose(int count, std::vector<PF_ITEM>* items) {
  plat::GlProvider& p = plat::gl_provider();
  const int bpp = p.display_bits();
  if (items) items->assign(static_cast<std::size_t>(std::max(count, 0)), PF_ITEM{});
  int best = 0, best_score = 0;
  for (int k = 1; k <= count; ++k) {
    // A format that drops out below keeps this negative score, which sets it apart from the
    // qualifying ones, whose score is 0 or more.
    if (items) (*items)[static_cast<std::size_t>(k - 1)] = {-k, k};
    plat::GlPixelFormat pf;
    if (!p.describe_format(k, pf)) continue;
    const std::uint32_t need = plat::PFD_DRAW_TO_WINDOW | plat::PFD_SUPPORT_OPENGL | plat::PFD_DOUBLEBUFFER;
    if ((pf.flags & need) != need || pf.pixel_type != plat::PFD_TYPE_RGBA || pf.color_bits != bpp ||
        pf.depth_bits == 0)
      continue;
    // Byte 1 at 0 refuses generic formats and at 1 accepts only those; byte 2 at 0 accepts only
    // swap by copy and at 1 refuses it. The value 2 leaves either open.
    const bool generic = pf.flags & plat::PFD_GENERIC_FORMAT, copy = pf.flags & plat::PFD_SWAP_COPY;
    const int g = gl_state.gl_settings.b[1], s = gl_state.gl_settings.b[2];
    if ((g == 0 && generic) || (g == 1 && !generic)) continue;
    if ((s == 0 && !copy) || (s == 1 && copy)) continue;
    const int score = pf_score(pf);
    if (items) (*items)[static_cast<std::size_t>(k - 1)].score = score;
    // The first qualifying format is taken even with a score of 0; on a tie the lower number
    // stays.
    if (!best || score > best_score) {
      best = k;
      best_score = score;
    }
  }
  // The extra point puts the chosen format strictly above those that tied with it, so a sorted
  // list shows it first.
  if (items && best) (*items)[static_cast<std::size_t>(best - 1)].score += 1;
  return best;
}

// The process format is set only on success; on failure the old number stays. A display of 15 bits
// or fewer is refused and noted as stage 1.
int gl_choose_pixel_format() {
  plat::GlProvider& p = plat::gl_provider();
  if (p.display_bits() <= 15 || plat::fault_code("gl.create.display") != S_OK) {
    gl_state.gl_create_stage = 1;
    return 0;
  }
  const int n = p.format_count();
  if (n <= 0) return 0;
  const int number = pf_choose(n, nullptr);
  if (!number || !p.describe_format(number, gl_state.pf)) return 0;
  gl_state.pf_number = number;
  return 1;
}

// The method tables go with the format, because their pixel layouts are derived from it.
void gl_forget_format() {
  gl_state.pf_number = 0;
  gl_state.buf_methods_built = false;
}

// Only the first nine characters count: "4.6.0 NVIDIA" is cut to "4.6.0 NVI" and gives 4 and 6.
// Without a dot among them the answer is 0 and both numbers are 0.
int gl_read_version(const char* text, int* major, int* minor) {
  *major = *minor = 0;
  if (!text) return 0;
  char copy[10] = {};
  std::strncpy(copy, text, 9);
  const char* dot = std::strchr(copy, '.');
  if (!dot) return 0;
  *major = std::atoi(copy);
  int m = 0;
  for (const char* c = dot + 1; std::isdigit(static_cast<unsigned char>(*c)); ++c) m = m * 10 + (*c - '0');
  *minor = m;
  return 1;
}

// A context must be current; without one the string is null and the version becomes 0.0.
int gl_read_version_current() {
  return gl_read_version(reinterpret_cast<const char*>(glGetString(GL_VERSION)), &gl_state.major, &gl_state.minor);
}

int gl_version_at_least(int major, int minor) {
  return gl_state.major > major || (gl_state.major == major && gl_state.minor >= minor);
}

// Whole names only: "GL_EXT_texture" is not found in a list that holds just "GL_EXT_texture3D",
// since the match must end at a space or at the end of the list.
int gl_token_in_list(const char* list, const char* name) {
  if (!list || !name || !*name) return 0;
  const std::size_t n = std::strlen(name);
  for (const char* p = list; *p;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    if (std::strncmp(p, name, n) == 0 && (p[n] == ' ' || p[n] == 0)) return 1;
    while (*p && *p != ' ') ++p;
  }
  return 0;
}

int gl_has_extension(const char* name) {
  return gl_token_in_list(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

// The list is held in a local string so that the pointer passed on stays valid during the search.
int wgl_has_extension(const char* name) {
  const std::string list = plat::gl_provider().platform_extensions();
  return list.empty() ? 0 : gl_token_in_list(list.c_str(), name);
}

void gl_ext_reset() { g_ktx = {}; }

// Picks how glReadPixels and glDrawPixels move colour for the process format, steered by the flags
// in settings byte 5. An answer of 0 means no layout fits and the pixel method is not offered for
// colour.
int pix_colour_layout_probe(int* not_recommended) {
  const std::uint8_t flags = gl_state.gl_settings.b[5];
  const bool bgr = flags & GLS_BLUE_FIRST, packed = flags & GLS_PACKED, rev = flags & GLS_REVERSED;
  PIX_LAYOUT& l = pix_layouts[0];
  *not_recommended = 0;
  switch (gl_state.pf.color_bits) {
    case 32:
      l.format = bgr ? GL_BGRA : GL_RGBA;
      // The packed types came with OpenGL 1.2, so an older version uses plain bytes whatever the
      // flags say.
      l.type = gl_version_at_least(1, 2) && packed ? (rev ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_INT_8_8_8_8)
                                                   : GL_UNSIGNED_BYTE;
      l.bytes = 4;
      return 1;
    case 24:
      if (gl_state.pf.red_bits != 8 || gl_state.pf.green_bits != 8 || gl_state.pf.blue_bits != 8) return 0;
      break;
    case 16:
      // Before 1.2 there are no packed 16-bit types, and such a format falls to the three-byte
      // layout below.
      if (gl_version_at_least(1, 2)) {
        l.bytes = 2;
        const int r = gl_state.pf.red_bits, g = gl_state.pf.green_bits, b = gl_state.pf.blue_bits,
                  a = gl_state.pf.alpha_bits;
        if (r == 5 && g == 6 && b == 5) {
          l.format = bgr ? GL_BGR : GL_RGB;
          l.type = rev ? GL_UNSIGNED_SHORT_5_6_5_REV : GL_UNSIGNED_SHORT_5_6_5;
          return 1;
        }
        if (r == 5 && g == 5 && b == 5 && a == 1) {
          l.format = bgr ? GL_BGRA : GL_RGBA;
          l.type = rev ? GL_UNSIGNED_SHORT_1_5_5_5_REV : GL_UNSIGNED_SHORT_5_5_5_1;
          return 1;
        }
        if (r == 4 && g == 4 && b == 4 && a == 4) {
          l.format = bgr ? GL_BGRA : GL_RGBA;
          l.type = rev ? GL_UNSIGNED_SHORT_4_4_4_4_REV : GL_UNSIGNED_SHORT_4_4_4_4;
          return 1;
        }
        return 0;
      }
      break;
    default:
      return 0;
  }
  // The three-byte layout.
  l.format = bgr ? GL_BGR : GL_RGB;
  l.type = GL_UNSIGNED_BYTE;
  l.bytes = 3;
  *not_recommended = 1;
  return 1;
}

// Needs a current context, the process format and the version already read. The tables also depend
// on the settings flags, so new settings need a new build, which gl_forget_format asks for.
// Selection is a separate step, buf_methods_select.
void buf_methods_build() {
  const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  g_vendor_nvidia = vendor && strncasecmp(vendor, "nvidia", 6) == 0;
  gl_state.buf_tables[0] = BUF_TABLE{};
  gl_state.buf_tables[1] = BUF_TABLE{};
  pix_layouts[1] = {GL_DEPTH_STENCIL_NV, GL_UNSIGNED_INT_24_8_NV, 4};

  const bool ktx = gl_has_extension("GL_KTX_buffer_region");
  g_ktx.create = reinterpret_cast<NewRegionFn>(ext_proc(ktx, "glNewBufferRegion"));
  g_ktx.remove = reinterpret_cast<DeleteRegionFn>(ext_proc(ktx, "glDeleteBufferRegion"));
  g_ktx.read = reinterpret_cast<ReadRegionFn>(ext_proc(ktx, "glReadBufferRegion"));
  g_ktx.draw = reinterpret_cast<DrawRegionFn>(ext_proc(ktx, "glDrawBufferRegion"));
  g_ktx.enabled = reinterpret_cast<RegionEnabledFn>(ext_proc(ktx, "glBufferRegionEnabled"));
  // The `enabled` entry point is not needed to offer the method, only to recommend it.
  if (g_ktx.create && g_ktx.remove && g_ktx.read && g_ktx.draw) {
    BUF_METHOD m = method_with(2, ktx_save, ktx_restore, ktx_create, ktx_release);
    m.not_recommended = !ktx || !g_ktx.enabled || !g_ktx.enabled() || !g_vendor_nvidia;
    m.name = "GL_KTX_buffer_region";
    add_method(0, m);
    add_method(1, m);
  }
  // The platform's buffer regions: its extension string is empty here, so the
  // entry points never count and the method is never offered.
  const bool arb = wgl_has_extension("WGL_ARB_buffer_region") != 0;
  gl_arb_region_procs.create = reinterpret_cast<decltype(gl_arb_region_procs.create)>(
      ext_proc(arb, "wglCreateBufferRegionARB"));
  gl_arb_region_procs.remove = reinterpret_cast<decltype(gl_arb_region_procs.remove)>(
      ext_proc(arb, "wglDeleteBufferRegionARB"));
  gl_arb_region_procs.save = reinterpret_cast<decltype(gl_arb_region_procs.save)>(
      ext_proc(arb, "wglSaveBufferRegionARB"));
  gl_arb_region_procs.restore = reinterpret_cast<decltype(gl_arb_region_procs.restore)>(
      ext_proc(arb, "wglRestoreBufferRegionARB"));
  if (arb_regions_available()) {
    // The wrappers drop the int answers, to match the void save and restore of the other methods.
    BUF_METHOD m = method_with(
        3, [](int i, const int* r, GL_CTX* c) { arb_region_save(i, r, c); },
        [](int i, const int* r, GL_CTX* c) { arb_region_restore(i, r, c); }, &arb_region_create, &arb_region_delete);
    m.name = "WGL_ARB_buffer_region";
    add_method(0, m);
    add_method(1, m);
  }

  int colour_not_recommended = 0;
  if (pix_colour_layout_probe(&colour_not_recommended)) {
    BUF_METHOD m = method_with(4, pix_save, pix_restore, pix_create, pix_release);
    m.not_recommended = colour_not_recommended;
    m.text_id = 6217;
    add_method(0, m);
  }
  // The packed type holds 24 bits of depth and 8 of stencil in four bytes, so only a format with
  // just that split qualifies.
  if (gl_state.pf.depth_bits == 24 && gl_state.pf.stencil_bits == 8 && gl_has_extension("GL_NV_packed_depth_stencil")) {
    BUF_METHOD m = method_with(6, pix_save, pix_restore, pix_create, pix_release);
    m.name = "GL_NV_packed_depth_stencil";
    add_method(1, m);
  }
  // A swap by copy leaves the back buffer intact, so this method has no functions and nothing to
  // store.
  if (gl_state.pf.flags & plat::PFD_SWAP_COPY) {
    BUF_METHOD m;
    m.id = 5;
    m.text_id = 6218;
    add_method(0, m);
  }
  for (int t = 0; t < 2; ++t) {
    // Method 1 has no functions either and goes last into both tables, so the second loop below
    // finds a default even where nothing else is offered.
    BUF_METHOD m;
    m.id = 1;
    m.text_id = 6219;
    add_method(t, m);
    BUF_TABLE& table = gl_state.buf_tables[t];
    // Recommended saving methods come first, then 5, 6 or 1 in table order. A table of 4 (not
    // recommended), 5, 1 gets 5 as its default.
    for (int i = 0; i < table.count && table.default_index < 0; ++i) {
      const BUF_METHOD& e = table.entries[i];
      if ((e.id == 2 || e.id == 3 || e.id == 4) && !e.not_recommended) table.default_index = i;
    }
    for (int i = 0; i < table.count && table.default_index < 0; ++i) {
      const int id = table.entries[i].id;
      if (id == 5 || id == 6 || id == 1) table.default_index = i;
    }
  }
  gl_state.buf_methods_built = true;
}

// Settings bytes 3 and 4 name the wanted method id for colour and depth; 0 asks for the default.
// The answer is 1 when a wanted method is not in its table and the default took its place.
int buf_methods_select() {
  render_hooks.buffer_saving = 0;
  int miss = 0;
  for (int t = 0; t < 2; ++t) {
    BUF_TABLE& table = gl_state.buf_tables[t];
    const int want = gl_state.gl_settings.b[3 + t];
    table.selected = -1;
    if (want)
      for (int i = 0; i < table.count; ++i)
        if (table.entries[i].id == want) table.selected = i;
    if (table.selected < 0) {
      table.selected = table.default_index;
      if (want) miss = 1;
    }
    if (table.selected < 0) continue;
    const BUF_METHOD& m = table.entries[table.selected];
    if (t == 0 && m.id == 1)
      render_hooks.buffer_mode = 0;
    else if (m.create)
      render_hooks.buffer_saving = 1;
  }
  return miss;
}

// Clears the slots without freeing them, so anything held must go through gl_buffers_release
// first. If the second slot fails, the first keeps its buffer until that release.
int gl_buffers_create(GL_CTX* ctx) {
  for (int i = 0; i < 2; ++i) {
    ctx->saved_width[i] = ctx->saved_height[i] = ctx->row[i] = ctx->capacity[i] = 0;
    ctx->data[i] = nullptr;
  }
  int w = 0, h = 0;
  gl_client_size(&w, &h);
  // The client size holds for the current context only; another one is measured by its own
  // rectangle.
  if (ctx != gl_state.gl_current_ctx) {
    w = ctx->rect[2] - ctx->rect[0];
    h = ctx->rect[3] - ctx->rect[1];
  }
  if (w <= 0 || h <= 0) return 1;
  const int rect[4] = {0, 0, w, h};
  int answer = 1;
  for (int i = 0; i < 2; ++i) {
    const BUF_TABLE& t = gl_state.buf_tables[i];
    if (t.selected < 0 || !t.entries[t.selected].create) continue;
    answer = t.entries[t.selected].create(i, rect, ctx);
    if (!answer) return 0;
  }
  return answer;
}

// Releases through the method selected now, so it must run before the tables are rebuilt or the
// selection changes: a KTX slot handed to the pixel method would have its number passed to free.
void gl_buffers_release(GL_CTX* ctx) {
  for (int i = 0; i < 2; ++i) {
    const BUF_TABLE& t = gl_state.buf_tables[i];
    if (t.selected >= 0 && t.entries[t.selected].release) t.entries[t.selected].release(i, ctx);
  }
  for (int i = 0; i < 2; ++i) {
    // Whatever a method left behind goes too.
    const BUF_TABLE& t = gl_state.buf_tables[i];
    if (ctx->data[i] && (t.selected < 0 || !t.entries[t.selected].release))
      std::free(ctx->data[i]);
    ctx->saved_width[i] = ctx->saved_height[i] = ctx->row[i] = ctx->capacity[i] = 0;
    ctx->data[i] = nullptr;
  }
}
