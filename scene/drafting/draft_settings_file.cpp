// The drafting settings as a scene file keeps them: the dimension styles of
// the four kinds (fonts by file name, templates by their text), the defaults
// every new dimension copies, what the dimension commands keep and the value
// coefficient new dimensions take.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "core/files/bfs.h"
#include "core/files/bfs_le.h"
#include "geom/model/scene_state.h"
#include "scene/drafting/dim_settings.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_scene_file.h"

DIM_COMMAND_SETTINGS dim_command_settings;

bool dim_command_settings_valid(const DIM_COMMAND_SETTINGS& s) {
  const std::int16_t m = s.entry_mode;
  return s.kind_filter >= 0 && s.kind_filter <= 3 && std::isfinite(s.spacing_factor) && s.spacing_factor >= 0 &&
         s.linear_kind >= DIM_LINEAR_VERTICAL && s.linear_kind <= DIM_LINEAR_FREE &&
         (m == DIM_STATE_NEW || m == DIM_STATE_BASELINE || m == DIM_STATE_CONTINUED || m == DIM_STATE_NEW_3D) &&
         (s.angular_kind == 0 || s.angular_kind == 1);
}

namespace {

int put_bytes(BFS* s, const void* data, std::uint32_t n) {
  return sf::put_u32(s, n) && (n == 0 || bfs_write(s, n, data));
}

int put_text_style(BFS* s, const TEXT_STYLE& t) {
  return sf::put_u8(s, t.flags) && sf::put_f64(s, t.height) && sf::put_f64(s, t.width_factor) &&
         sf::put_f64(s, t.oblique) && sf::put_f64(s, t.spacing) && sf::put_f64(s, t.line_spacing);
}

int put_style(BFS* s, const DIM_TEXT_STYLE& st) {
  const std::string font = draft_font_file_name(st.font);
  std::int32_t n = 0;
  std::uint8_t* text = st.text_template ? draft_block_copy(st.text_template, &n) : nullptr;
  const int ok = put_bytes(s, font.c_str(), static_cast<std::uint32_t>(font.size() + 1)) &&
                 put_bytes(s, text, text && n > 0 ? static_cast<std::uint32_t>(n) : 0) && put_text_style(s, st.text) &&
                 sf::put_u8(s, st.format) && sf::put_f64(s, st.step) && sf::put_f64(s, st.tolerance_scale);
  std::free(text);
  return ok;
}

int put_defaults(BFS* s, const DIM_DEFAULTS& d) {
  return sf::put_f64(s, d.ext_gap) && sf::put_f64(s, d.ext_overshoot) && sf::put_u16(s, d.flags) &&
         sf::put_u8(s, d.placement) && sf::put_f64(s, d.arrow_size) && sf::put_f64(s, d.arrow_gap) &&
         sf::put_u8(s, d.arrow_kind[0]) && sf::put_u8(s, d.arrow_kind[1]);
}

// The block's fields, never beyond its length; every number must be finite.
class SettingsIn {
 public:
  SettingsIn(BFS* s, std::uint32_t length) : s_(s), left_(length) {}
  bool ok() const { return ok_; }
  std::uint32_t left() const { return left_; }

  template <typename T>
  T number() {
    T v{};
    if (!room(sizeof(T))) return v;
    if constexpr (sizeof(T) == 1) {
      std::uint8_t b = 0;
      ok_ = sf::get_u8(s_, &b) != 0;
      v = static_cast<T>(b);
    } else {
      ok_ = sf::get_le(s_, &v) != 0;
    }
    if constexpr (std::is_floating_point_v<T>)
      if (!std::isfinite(v)) ok_ = false;
    return v;
  }
  // A u32 length and its bytes; a name's last byte must be a zero.
  std::vector<std::uint8_t> bytes(std::uint32_t limit, bool name) {
    std::vector<std::uint8_t> out;
    const auto n = number<std::uint32_t>();
    if (!ok_ || n > limit || !room(n)) return ok_ = false, out;
    out.resize(n);
    if (n && !bfs_read_exact(s_, n, out.data())) ok_ = false;
    if (ok_ && name && n && out.back() != 0) ok_ = false;
    return out;
  }

 private:
  bool room(std::uint32_t n) {
    if (!ok_ || n > left_) return ok_ = false;
    left_ -= n;
    return true;
  }
  BFS* s_;
  std::uint32_t left_;
  bool ok_ = true;
};

TEXT_STYLE get_text_style(SettingsIn& in) {
  TEXT_STYLE t{};
  t.flags = in.number<std::uint8_t>();
  t.height = in.number<double>();
  t.width_factor = in.number<double>();
  t.oblique = in.number<double>();
  t.spacing = in.number<double>();
  t.line_spacing = in.number<double>();
  return t;
}

DIM_DEFAULTS get_defaults(SettingsIn& in) {
  DIM_DEFAULTS d{};
  d.ext_gap = in.number<double>();
  d.ext_overshoot = in.number<double>();
  d.flags = in.number<std::uint16_t>();
  d.placement = in.number<std::uint8_t>();
  d.arrow_size = in.number<double>();
  d.arrow_gap = in.number<double>();
  d.arrow_kind[0] = in.number<std::uint8_t>();
  d.arrow_kind[1] = in.number<std::uint8_t>();
  return d;
}

// A style as the file has it: its font's name and template's text apart.
struct FileStyle {
  std::vector<std::uint8_t> font;
  std::vector<std::uint8_t> text;
  DIM_TEXT_STYLE style{};
};

}  // namespace

int draft_settings_write(BFS* s) {
  const DRAFT_SETTINGS* d = drafting_state.draft_settings;
  if (!sf::put_u16(s, d ? DRAFT_SETTINGS_LAYOUT : 0)) return 0;
  // Without a draft record there is nothing but the layout 0, which a reader passes over.
  if (!d) return 1;
  for (const DIM_TEXT_STYLE& st : d->dim_styles)
    if (!put_style(s, st)) return 0;
  const DIM_COMMAND_SETTINGS& c = dim_command_settings;
  return put_defaults(s, d->dim) && sf::put_u8(s, d->default_arrow_kind) && sf::put_f64(s, d->dim_factor) &&
         sf::put_f64(s, d->size_factor) && sf::put_i16(s, c.kind_filter) && sf::put_f64(s, c.spacing_factor) &&
         sf::put_i16(s, c.linear_kind) && sf::put_i16(s, c.entry_mode) && sf::put_i16(s, c.angular_kind) &&
         sf::put_f64(s, scene_state.ent_defaults.value_coeff);
}

int draft_settings_read(BFS* s, std::uint32_t length) {
  SettingsIn in(s, length);
  const auto layout = in.number<std::uint16_t>();
  if (!in.ok()) return 0;
  // Layout 0 (written without a draft record) and newer layouts bring nothing
  // we take; layout 1 ends before the value coefficient.
  if (layout != DRAFT_SETTINGS_LAYOUT && layout != DRAFT_SETTINGS_LAYOUT_FIRST) return 1;
  std::array<FileStyle, 4> styles;
  for (FileStyle& f : styles) {
    f.font = in.bytes(DRAFT_PATH_SIZE, true);
    f.text = in.bytes(length, false);
    f.style.text = get_text_style(in);
    f.style.format = in.number<std::uint8_t>();
    f.style.step = in.number<double>();
    f.style.tolerance_scale = in.number<double>();
  }
  const DIM_DEFAULTS defaults = get_defaults(in);
  const auto arrow_kind = in.number<std::uint8_t>();
  const auto dim_factor = in.number<double>();
  const auto size_factor = in.number<double>();
  DIM_COMMAND_SETTINGS c;
  c.kind_filter = in.number<std::int16_t>();
  c.spacing_factor = in.number<double>();
  c.linear_kind = in.number<std::int16_t>();
  c.entry_mode = in.number<std::int16_t>();
  c.angular_kind = in.number<std::int16_t>();
  const bool has_coeff = layout != DRAFT_SETTINGS_LAYOUT_FIRST;
  const double value_coeff = has_coeff ? in.number<double>() : 1.0;
  // Everything is checked before anything is taken.
  if (!in.ok() || in.left() != 0 || !dim_command_settings_valid(c) || !(value_coeff > 0)) return 0;
  DRAFT_SETTINGS* d = drafting_state.draft_settings;
  if (!d || !drafting_state.draft_info) {
    if (has_coeff) scene_state.ent_defaults.value_coeff = value_coeff;
    return 1;
  }
  std::int32_t templates[4] = {};
  for (int k = 0; k < 4; ++k) {
    // A style without a template keeps none.
    if (styles[k].text.empty()) continue;
    templates[k] =
        draft_set_block(DRAFT_LIST_TEXTS, styles[k].text.data(), static_cast<std::int32_t>(styles[k].text.size()));
    if (templates[k] <= 0) {
      for (int j = 0; j < k; ++j) draft_text_release(templates[j]);
      return 0;
    }
  }
  for (int k = 0; k < 4; ++k) {
    DIM_TEXT_STYLE st = styles[k].style;
    // A style without a font's name takes the dimension font.
    const std::vector<std::uint8_t>& name = styles[k].font;
    st.font = name.size() > 1 ? draft_scene_font_block(reinterpret_cast<const char*>(name.data()))
                              : drafting_state.draft_info->dim_font;
    st.text_template = templates[k];
    // The settings' templates each keep one use of their block.
    draft_text_release(d->templates[k]);
    d->templates[k] = templates[k];
    d->dim_styles[k] = st;
  }
  d->dim = defaults;
  d->default_arrow_kind = arrow_kind;
  d->dim_factor = dim_factor;
  d->size_factor = size_factor;
  dim_command_settings = c;
  // An older file had no say in it: the coefficient stays as it was.
  if (has_coeff) scene_state.ent_defaults.value_coeff = value_coeff;
  return 1;
}
