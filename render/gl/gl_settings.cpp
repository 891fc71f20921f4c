// The rendering-settings block: presets, the registry branch "RendInfo", the
// renderer probe and the texts of the information page.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/msg/txt.h"
#include "platform/settings/registry.h"
#include "render/gl/gl_backend.h"
#include "render/gl/gl_settings.h"

namespace {

constexpr auto kRoot = plat::RegRoot::local_machine;

std::string text_of(int id) { return txt_load(id); }

}  // namespace

// The display's colour depth ends the key, so each depth keeps its own settings.
std::string glset_key() {
  return "Software\\Vorn\\RendInfo\\" + std::to_string(plat::gl_provider().display_bits());
}

// The value 2 accepts either kind of format, 0 in bytes 3 and 4 takes the default save methods,
// and bytes 7 to 12 rank the criteria in the order 0 to 5. Bytes 0 and 6 are left as they are.
void glset_reset_defaults(GL_SETTINGS& block) {
  block.b[1] = block.b[2] = 2;
  for (int i = 0; i < 6; ++i) block.b[7 + i] = static_cast<std::uint8_t>(i);
  block.b[3] = block.b[4] = block.b[5] = 0;
}

// Bytes 0 and 6 do not count as choices; glset_parse uses them only to check that a saved text
// fits.
bool glset_customised(const GL_SETTINGS& block) {
  for (int i = 1; i < 13; ++i)
    if (i != 6 && block.b[i] != gl_settings_defaults.b[i]) return true;
  return false;
}

// One character per byte, its value added to '0'; after the first character the defaults read
// 220006012345. `out` is written only once the checks have passed, so a bad text changes nothing.
bool glset_parse(const std::string& text, GL_SETTINGS& out) {
  if (text.size() != 13) return false;
  GL_SETTINGS b;
  for (int i = 0; i < 13; ++i) b.b[i] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)] - '0');
  if (b.b[0] != gl_state.gl_settings.b[0] || b.b[1] > 2 || b.b[2] > 2 || b.b[3] >= 7 || b.b[4] >= 7 || b.b[6] != 6)
    return false;
  // One bit per criterion makes the six bytes a permutation of 0 to 5: a second 3 finds bit 3
  // already set and the text is refused.
  unsigned seen = 0;
  for (int i = 7; i < 13; ++i) {
    if (b.b[i] > 5 || (seen & (1u << b.b[i]))) return false;
    seen |= 1u << b.b[i];
  }
  out = b;
  return true;
}

// The name stays empty on any failure, which glset_load and glset_save take as unknown hardware.
// It is cut to 50 characters before it is stored, so saved and probed names compare alike.
void glset_probe_renderer() {
  gl_state.renderer_name.clear();
  plat::GlProvider& p = plat::gl_provider();
  if (!p.available()) return;
  if (!gl_state.pf_number && !gl_choose_pixel_format()) return;
  // A surfaceless context is enough to ask.
  const plat::GlContext context = p.create_context(gl_state.pf_number, nullptr);
  if (!context) return;
  if (p.make_current(nullptr, context)) {
    if (const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
      gl_state.renderer_name.assign(r, std::min<std::size_t>(std::strlen(r), 50));
    p.make_current(nullptr, nullptr);
  }
  p.destroy_context(context);
}

// A preset from 1 to 4 wins and skips the registry. Otherwise saved settings are used only if they
// were stored under the same renderer name; with another renderer the current block stays.
void glset_load() {
  if (gl_state.gl_settings_preset >= 1 && gl_state.gl_settings_preset <= 4) {
    gl_state.gl_settings = gl_presets[gl_state.gl_settings_preset - 1];
    gl_forget_format();
    return;
  }
  glset_probe_renderer();
  plat::Registry& reg = plat::registry();
  const std::string key = glset_key();
  if (!gl_state.renderer_name.empty() && reg.read_dword(kRoot, key, "GLSDef", 0) != 0) {
    const auto hard = reg.read_string(kRoot, key, "GLHard");
    if (hard && *hard == gl_state.renderer_name)
      if (const auto set = reg.read_string(kRoot, key, "GLSSet")) glset_parse(*set, gl_state.gl_settings);
  }
  // The probe may have chosen a format under the settings from before the load, so it is dropped
  // here and chosen anew when needed.
  gl_forget_format();
}

// Default settings are stored as GLSDef 0 alone; an older GLSSet may remain, but glset_load then
// does not read it. The renderer name is the one last probed.
void glset_save() {
  plat::Registry& reg = plat::registry();
  const std::string key = glset_key();
  const bool differs = glset_customised(gl_state.gl_settings);
  if (!gl_state.renderer_name.empty()) reg.write_string(kRoot, key, "GLHard", gl_state.renderer_name);
  reg.write_dword(kRoot, key, "GLSDef", differs ? 1 : 0);
  if (differs) {
    std::string text(13, '0');
    for (int i = 0; i < 13; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>('0' + gl_state.gl_settings.b[i]);
    reg.write_string(kRoot, key, "GLSSet", text);
  }
}

// An id of 0 leaves its remark out, and an index outside the table gives an empty text.
std::string buf_method_text(int table, int index, int not_recommended_id, int default_id, int selected_id) {
  const BUF_TABLE& t = gl_state.buf_tables[table];
  if (index < 0 || index >= t.count) return {};
  const BUF_METHOD& m = t.entries[index];
  std::string text;
  if (m.name) text += m.name;
  if (m.text_id) text += text_of(m.text_id);
  if (m.not_recommended && not_recommended_id) text += text_of(not_recommended_id);
  if (index == t.default_index && default_id) text += text_of(default_id);
  if (index == t.selected && selected_id) text += text_of(selected_id);
  return text;
}

// Takes over the current context and leaves none current, so the caller must make its own current
// again before drawing.
std::string gl_info_strings(GL_CTX* ctx) {
  if (!dop_make_current(ctx)) return "WglMakeCurrent ERROR";
  auto str = [](GLenum name) {
    const char* s = reinterpret_cast<const char*>(glGetString(name));
    return std::string(s ? s : "");
  };
  std::string text;
  text.reserve(10000);
  text += "VENDOR:" + str(GL_VENDOR);
  text += "\r\nRENDERER:" + str(GL_RENDERER);
  text += "\r\nVERSION:" + str(GL_VERSION);
  text += "\r\n\r\nGL_EXTENSIONS:\r\n";
  auto list = [&text](const std::string& all) {
    std::size_t i = 0;
    while (i < all.size()) {
      // At the last name the search finds no space, and the minimum turns that into the end of the
      // text. Doubled spaces give an empty piece, which is skipped.
      const std::size_t j = std::min(all.find(' ', i), all.size());
      if (j > i) text += "\r\n" + all.substr(i, j - i);
      i = j + 1;
    }
  };
  list(str(GL_EXTENSIONS));
  const std::string platform = plat::gl_provider().platform_extensions();
  if (!platform.empty()) {
    text += "\r\nWGL_EXTENSIONS:\r\n";
    list(platform);
  }
  plat::gl_provider().make_current(nullptr, nullptr);
  gl_state.gl_current_ctx = nullptr;
  return text;
}

std::string gl_pf_describe(int number) {
  plat::GlPixelFormat pf;
  if (!plat::gl_provider().describe_format(number, pf)) return "BAD DESCRIBE !!!";
  // Values overwrite blanks at fixed columns, so a longer number does not push the next one along:
  // the depth starts at column 31, under its heading.
  auto columns = [](std::initializer_list<std::pair<int, int>> cells, std::size_t width) {
    std::string line(width, ' ');
    for (auto [col, value] : cells) {
      const std::string v = std::to_string(value);
      line.replace(static_cast<std::size_t>(col), v.size(), v);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  };
  std::string t = "Color  Red  Green  Blue  Alfa  Depth  Stencil\r\n";
  t += columns({{0, pf.color_bits}, {7, pf.red_bits}, {12, pf.green_bits}, {19, pf.blue_bits}, {25, pf.alpha_bits},
                {31, pf.depth_bits}, {38, pf.stencil_bits}},
               45) +
       "\r\n";
  std::string shift = columns({{7, pf.red_shift}, {12, pf.green_shift}, {19, pf.blue_shift}, {25, pf.alpha_shift}}, 45);
  // "Shift:" is six characters and replaces six, so red stays at column 7.
  shift.replace(0, 6, "Shift:");
  t += shift + "\r\ndwFlags:\r\n";
  static const std::pair<std::uint32_t, const char*> kFlags[] = {
      {plat::PFD_DRAW_TO_WINDOW, "PFD_DRAW_TO_WINDOW"},
      {plat::PFD_DRAW_TO_BITMAP, "PFD_DRAW_TO_BITMAP"},
      {plat::PFD_SUPPORT_GDI, "PFD_SUPPORT_GDI"},
      {plat::PFD_SUPPORT_OPENGL, "PFD_SUPPORT_OPENGL"},
      {plat::PFD_GENERIC_ACCELERATED, "PFD_GENERIC_ACCELERATED"},
      {plat::PFD_GENERIC_FORMAT, "PFD_GENERIC_FORMAT"},
      {plat::PFD_NEED_PALETTE, "PFD_NEED_PALETTE"},
      {plat::PFD_NEED_SYSTEM_PALETTE, "PFD_NEED_SYSTEM_PALETTE"},
      {plat::PFD_DOUBLEBUFFER, "PFD_DOUBLEBUFFER"},
      {plat::PFD_STEREO, "PFD_STEREO"},
      {plat::PFD_SWAP_LAYER_BUFFERS, "PFD_SWAP_LAYER_BUFFERS"},
      {plat::PFD_DEPTH_DONTCARE, "PFD_DEPTH_DONTCARE"},
      {plat::PFD_DOUBLEBUFFER_DONTCARE, "PFD_DOUBLEBUFFER_DONTCARE"},
      {plat::PFD_STEREO_DONTCARE, "PFD_STEREO_DONTCARE"},
      {plat::PFD_SWAP_COPY, "PFD_SWAP_COPY"},
      {plat::PFD_SWAP_EXCHANGE, "PFD_SWAP_EXCHANGE"},
  };
  for (auto [bit, name] : kFlags)
    if (pf.flags & bit) t += std::string(name) + "\r\n";
  // Bits 13 to 28 are shown as one hexadecimal number instead of by name.
  if (const std::uint32_t unknown = pf.flags & 0x1FFFE000u) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", unknown);
    t += std::string("UNKNOWN PFD FLAGS: 0x") + hex + "\r\n";
  }
  t += "PixelType       ";
  if (pf.pixel_type == plat::PFD_TYPE_RGBA)
    t += "PFD_TYPE_RGBA";
  else if (pf.pixel_type == plat::PFD_TYPE_COLORINDEX)
    t += "PFD_TYPE_COLORINDEX";
  else
    t += "\r\n";
  return t;
}

std::string gl_pf_report(const char* extra) {
  const GL_SETTINGS& s = gl_state.gl_settings;
  std::string t = text_of(6240);
  t += "\r\n" + text_of(6241) + ":" + (s.b[1] == 2 ? text_of(6244) : text_of(6245) + std::to_string(s.b[1]));
  t += "\r\n" + text_of(6242) + ":" + (s.b[2] == 2 ? text_of(6244) : text_of(6247) + std::to_string(s.b[2]));
  t += "\r\n" + text_of(6243) + ":";
  // The criteria are listed by weight, the text number being 6229 plus the criterion: criterion 3
  // shows text 6232.
  for (int i = 0; i < 6; ++i) t += "\r\n" + text_of(6229 + s.b[7 + i]);
  const int n = plat::gl_provider().format_count();
  std::vector<PF_ITEM> items;
  pf_choose(n, &items);
  int qualifying = 0;
  // A negative score marks a format that failed the requirements in pf_choose.
  for (const PF_ITEM& item : items) qualifying += item.score >= 0;
  t += "\r\n" + text_of(6224) + std::to_string(n) + ", " + text_of(6225) + std::to_string(qualifying);
  // Sorted upwards and read backwards below, so the chosen format, one point ahead, comes first;
  // among equal scores the higher number comes first.
  std::stable_sort(items.begin(), items.end(), [](const PF_ITEM& a, const PF_ITEM& b) { return a.score < b.score; });
  const int chosen = pf_choose(n, nullptr);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const int label = it->number == chosen ? 6226 : it->score > 0 ? 6227 : 6228;
    t += "\r\n" + std::string(34, '=') + "\r\n" + text_of(label) + std::to_string(it->number);
    if (it->number == chosen && extra) t += extra;
    t += "\r\n" + gl_pf_describe(it->number);
  }
  return t;
}

// The strings must be copied out before the report, since gl_info_strings leaves no context
// current.
std::string gl_info_text(GL_CTX* tested) {
  if (!tested) return gl_pf_report(nullptr);
  // The driver's strings, then the report with them again after the chosen format.
  const std::string strings = gl_info_strings(tested);
  return strings + "\r\n" + gl_pf_report(("\r\n" + strings).c_str());
}

int render_settings_prepare() {
  glset_load();
  return 1;
}

// The back end is chosen when work starts: OpenGL, or the null one without it.
void render_settings_select() { draw_ops_install(); }

// Returned by reference so that callers can set it; a new value takes effect at the next
// glset_load.
int& glset_preset() { return gl_state.gl_settings_preset; }
