/*
 * Draws the grid's text, number, date, check box and combo cells, measures them, reads texts into
 * their values and opens their editors. Drawing goes from background to image to text, the image
 * narrowing the space left for the text. Editing goes through an EditorRequest handed to the grid,
 * and editing_ bars a second editor on the same cell. Number cells have two modes: a plain one
 * with a dot as separator, and one that follows the user's number conventions once SetNumberStyle
 * has been called.
 */
#include "platform/gridkit/gridcell.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gridkit/gridctrl.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/calendar.h"

namespace gridkit {

namespace {
// Blank pixels beside the text; GetCellExtent adds them twice, so a cell of the measured width
// holds its text.
constexpr int kMargin = 3;

// The static object exists once per cell type, so repeated calls for a type give the same address.
template <typename T>
const GridCellClass& class_of(const char* name) {
  static const GridCellClass cls{name, []() -> CGridCellBase* { return new T; }};
  return cls;
}
}  // namespace

const GridCellClass& CGridCell::Class() { return class_of<CGridCell>("CGridCell"); }
const GridCellClass& CGridCellNumeric::Class() { return class_of<CGridCellNumeric>("CGridCellNumeric"); }
const GridCellClass& CGridCellDateTime::Class() { return class_of<CGridCellDateTime>("CGridCellDateTime"); }
const GridCellClass& CGridCellCheck::Class() { return class_of<CGridCellCheck>("CGridCellCheck"); }
const GridCellClass& CGridCellCombo::Class() { return class_of<CGridCellCombo>("CGridCellCombo"); }

// Takes the text through GetText and stores it without parsing. editing_ is not copied, since an
// open editor belongs to the source cell.
void CGridCellBase::CopySettings(const CGridCellBase& from) {
  grid_ = from.grid_;
  text_ = from.GetText();
  data_ = from.data_;
  image_ = from.image_;
  format_ = from.format_;
  state_ = from.state_;
  text_color_ = from.text_color_;
  back_color_ = from.back_color_;
}

// --- Drawing ---

void CGridCellBase::DrawBackground(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect,
                                   std::uint32_t* text_color) const {
  (void)row, (void)col;
  // A cell outside a grid can still be drawn, with the fixed colours given here.
  const CGridCtrl* g = grid_;
  std::uint32_t back = g ? g->GetTextBkColor() : 0x00FFFFFF;
  std::uint32_t fore = g ? g->GetTextColor() : 0;
  if (IsFixed()) back = g ? g->GetFixedBkColor() : 0x00C8D0D4;
  // The cell's own colours win over those of the grid, even in a fixed cell.
  if (back_color_ != CLR_DEFAULT) back = back_color_;
  if (text_color_ != CLR_DEFAULT) fore = text_color_;
  // Selection covers the cell's own colours too. The focused cell is left out, so it stands apart
  // from the selected ones by its normal background and the frame.
  if (IsSelected() && !IsFixed() && !IsFocused()) {
    back = g ? g->GetSelectedBkColor() : 0x00D77800;
    fore = 0x00FFFFFF;
  }
  surface.fill_rect(rect, back);
  if (IsFocused() && !IsFixed()) {
    const std::uint32_t frame = 0;
    // The frame stays one pixel inside the right and bottom edges, as the fixed shadow and the
    // text's clip do: in a cell from 0 to 100 the right bar is at x = 98.
    surface.fill_rect({rect.left, rect.top, rect.right, rect.top + 1}, frame);
    surface.fill_rect({rect.left, rect.bottom - 2, rect.right, rect.bottom - 1}, frame);
    surface.fill_rect({rect.left, rect.top, rect.left + 1, rect.bottom - 1}, frame);
    surface.fill_rect({rect.right - 2, rect.top, rect.right - 1, rect.bottom - 1}, frame);
  }
  if (IsFixed()) {
    const std::uint32_t shadow = g ? g->GetFixedShadowColor() : 0x00808080;
    surface.fill_rect({rect.left, rect.bottom - 2, rect.right - 1, rect.bottom - 1}, shadow);
    surface.fill_rect({rect.right - 2, rect.top, rect.right - 1, rect.bottom - 1}, shadow);
  }
  *text_color = fore;
}

void CGridCellBase::DrawImage(plat::Surface2D& surface, plat::UiRect& rect) const {
  const GridImageList* images = grid_ ? grid_->GetImageList() : nullptr;
  // Without a usable image rect stays unchanged, and the text starts at the cell's normal margin.
  if (!images || image_ < 0 || image_ >= static_cast<int>(images->images.size())) return;
  const int w = images->width, h = images->height;
  // An image taller than the cell starts at its top instead of above it.
  const int top = rect.top + std::max(0, (rect.bottom - rect.top - h) / 2);
  surface.draw_image(images->images[static_cast<std::size_t>(image_)].data(), w, h,
                     {rect.left + 1, top, rect.left + 1 + w, top + h}, images->transparent);
  // The caller's rectangle now begins after the image, which is why Draw passes a copy and draws
  // the image before the text.
  rect.left += w + 2;
}

void CGridCellBase::DrawText(plat::Surface2D& surface, const plat::UiRect& rect, const std::string& text,
                             std::uint32_t color) const {
  if (text.empty()) return;
  int cx = 0, cy = 0;
  surface.text_extent(text.data(), static_cast<int>(text.size()), &cx, &cy);
  int x = rect.left + kMargin;
  // Centring wins when both flags are set. A text too wide runs out evenly on both sides: 70
  // pixels in a cell from 0 to 50 start at -10, and the clip cuts the rest.
  if (format_ & DT_CENTER) x = rect.left + (rect.right - rect.left - cx) / 2;
  else if (format_ & DT_RIGHT) x = rect.right - kMargin - cx;
  const int y = (format_ & DT_VCENTER) ? rect.top + (rect.bottom - rect.top - cy) / 2 : rect.top + 1;
  const plat::UiRect clip{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
  surface.set_clip(&clip);
  surface.draw_text(x, y, text.data(), static_cast<int>(text.size()), color);
  // The surface serves other cells as well, so the clip must not outlive this text.
  surface.set_clip(nullptr);
}

void CGridCellBase::Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect) {
  std::uint32_t color = 0;
  DrawBackground(surface, row, col, rect, &color);
  plat::UiRect inner = rect;
  DrawImage(surface, inner);
  // An open editor shows the text itself, so the cell paints only background and image.
  if (!editing_) DrawText(surface, inner, GetText(), color);
}

void CGridCellBase::GetCellExtent(int* cx, int* cy) const {
  const std::string text = GetText();
  int w = 0, h = 0;
  plat::ui().text_size(nullptr, text.c_str(), &w, &h);
  // An empty text adds no width, but its measured height still counts.
  if (text.empty()) w = 0;
  const GridImageList* images = grid_ ? grid_->GetImageList() : nullptr;
  if (images && image_ >= 0) {
    w += images->width + 2;
    h = std::max(h, images->height);
  }
  *cx = w + 2 * kMargin + 1;
  *cy = h + 4;
}

bool CGridCellBase::Edit(int row, int col, const plat::UiRect& rect, GridPoint, unsigned id, unsigned ch) {
  return OpenEditorOfKind(EditorKind::Text, row, col, rect, id, ch);
}

bool CGridCellBase::OpenEditorOfKind(EditorKind kind, int row, int col, const plat::UiRect& rect, unsigned id,
                                     unsigned ch) {
  if (!grid_ || editing_) return false;
  EditorRequest request;
  request.kind = kind;
  request.row = row;
  request.col = col;
  request.rect = rect;
  request.id = id;
  request.first_char = ch;
  request.text = GetText();
  // Set before the grid is called, so that a draw or a second request during the opening already
  // sees it; taken back when the grid refuses.
  editing_ = true;
  if (!grid_->OpenEditor(request)) editing_ = false;
  return editing_;
}

// --- Numbers ---

bool CGridCellNumeric::ParseNumber(std::string_view text, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  // from_chars does not accept a leading plus.
  if (text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a finite number: "12a" stops at the letter and fails, as do "inf" and
  // "nan". value may have been written even when the result is false.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::string CGridCellNumeric::Format(double value) const {
  // Fixed notation as printf's "%.Nf" gives it, without its cost per cell.
  char buffer[400];
  // 400 characters hold the longest fixed text: 309 digits, a sign, a point and 15 decimals.
  char* const last = buffer + sizeof buffer - 1;
  std::to_chars_result r{buffer, std::errc{}};
  if (!std::isfinite(value)) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    r.ptr = buffer + std::strlen(buffer);
  } else if (style_ == Integer && std::fabs(value) < 9e15) {
    // Below this limit the truncated value fits a long long; larger ones are printed from the
    // double itself.
    r = std::to_chars(buffer, last, static_cast<long long>(value));
  } else if (style_ == Integer) {
    r = std::to_chars(buffer, last, std::trunc(value), std::chars_format::fixed, 0);
  } else if (style_ == Currency) {
    r = std::to_chars(buffer, last, value, std::chars_format::fixed, 2);
  } else if (decimals_ > 0) {
    r = std::to_chars(buffer, last, value, std::chars_format::fixed, std::min(decimals_, 15));
  } else {
    // With no number of decimals set, gives the shortest text that reads back as the same value,
    // which may have an exponent.
    r = std::to_chars(buffer, last, value);
  }
  // A failed conversion gives an empty text instead of stray buffer contents.
  if (r.ec != std::errc{}) r.ptr = buffer;
  std::string out(buffer, r.ptr);
  // Negative zero would otherwise show its sign.
  if (out == "-0") out = "0";
  return out;
}

// An integer cell cuts towards zero, so -2.7 is stored as -2, and the text is made from the stored
// number so that the two agree.
void CGridCellNumeric::SetNumber(double value) {
  number_ = style_ == Integer ? std::trunc(value) : value;
  has_value_ = true;
  kept_ = plat::Variant();
  // A nullable cell answers from its variant: it follows every value set.
  if (nullable_) variant_ = plat::Variant::from_r8(number_);
  text_ = Format(number_);
}

// Empties the cell but holds on to the variant it was given; the next number set drops it.
void CGridCellNumeric::SetNoValue(const plat::Variant& kept) {
  has_value_ = false;
  number_ = 0.0;
  kept_ = kept;
  if (nullable_) variant_ = plat::Variant::null();
  text_.clear();
}

void CGridCellNumeric::SetText(std::string_view text) {
  double v = 0.0;
  editor_changed_ = false;
  if (locale_) {
    // A text that does not read leaves value and text as they were.
    std::string t = text.empty() && !nullable_ ? std::string("0") : std::string(text);
    // ParseText rewrites t in the user's format, so the cell shows the normalised text and not the
    // typed one. An empty text in a cell that is not nullable is read as 0.
    if (ParseText(t)) text_ = t;
    return;
  }
  if (ParseNumber(text, v)) {
    SetNumber(v);
  } else {
    has_value_ = false;
    number_ = 0.0;
    if (nullable_) variant_ = plat::Variant::null();
    // The plain mode keeps an unreadable text on show and marks the cell as having no value,
    // unlike the branch above.
    text_.assign(text);
  }
}

bool CGridCellNumeric::ValidateEdit(const std::string& text) {
  if (locale_) return true;  // SetText keeps the cell as it was when the text does not read
  double v = 0.0;
  // An empty text passes because it is the way to clear the value.
  return text.empty() || ParseNumber(text, v);
}

// --- Numbers in the user's conventions ---

namespace {

// What a cell of a style allows and how it writes a negative number.
struct NumRules {
  bool decimal = false, currency = false, is_signed = false;
  char point = '.';        // the decimal separator
  std::string digits;      // the native digits, '0' to '9' in order
  char minus = '-';
  int negative = -1;       // the negative format; -1 unsigned
  bool parens = false;     // "(" and ")" allowed
};

// Turns a style and the user's settings into the rules shared by formatting, parsing and typing.
// Without the signed flag the negative format stays -1 and parentheses stay off.
NumRules num_rules(int style, bool force_point) {
  const plat::NumberLocale& loc = plat::number_locale();
  NumRules r;
  r.decimal = (style & CGridCellNumeric::StyleDecimal) != 0;
  r.currency = (style & CGridCellNumeric::StyleCurrency) != 0;
  r.is_signed = (style & CGridCellNumeric::StyleSigned) != 0;
  // Digits are looked up by position, one byte each, so a set of any other length gives way to the
  // plain ones.
  r.digits = loc.native_digits.size() == 10 ? loc.native_digits : "0123456789";
  const std::string& sep = r.currency ? loc.money_decimal : loc.decimal;
  // Only the first character of the separator is used; a forced point or an empty setting gives a
  // dot.
  r.point = force_point || sep.empty() ? '.' : sep[0];
  if (r.is_signed) {
    r.minus = loc.negative_sign.empty() ? '-' : loc.negative_sign[0];
    r.negative = r.currency ? loc.negative_currency : loc.negative_number;
    const int n = r.negative;
    r.parens = r.currency ? (n == 0 || n == 4 || n == 14 || n == 15) : n == 0;
  }
  return r;
}

bool has(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

// The sign put to a number's text by the negative format.
std::string signed_text(const NumRules& r, const std::string& text) {
  const std::string m(1, r.minus);
  if (r.parens && (r.negative == 0 || r.currency)) return "(" + text + ")";
  // For a plain number "5" with '-' as its sign, formats 1 to 4 give "-5", "- 5", "5-" and "5 -".
  switch (r.negative) {
    case 0: case 1: return m + text;
    case 2: return m + " " + text;
    case 3: return text + m;
    case 4: return text + " " + m;
    default: return r.currency && r.negative < 9 && r.negative != 3 && r.negative != 7 ? m + text : text + m;
  }
}

// Replaces only the plain digits, so separators and signs already in the text survive.
std::string native(const NumRules& r, std::string text) {
  for (char& c : text)
    if (c >= '0' && c <= '9') c = r.digits[static_cast<std::size_t>(c - '0')];
  return text;
}

}  // namespace

// Refuses a style that is both decimal and currency with -1 and changes nothing. Otherwise returns
// the old style and switches the cell to the user's conventions; the text shown is not reformatted
// here.
int CGridCellNumeric::SetNumberStyle(int style) {
  if ((style & StyleDecimal) && (style & StyleCurrency)) return -1;
  const int old = style_;
  style_ = style;
  locale_ = true;
  return old;
}

std::string CGridCellNumeric::LocaleFormat(double value) const {
  const plat::NumberLocale& loc = plat::number_locale();
  const NumRules r = num_rules(style_, force_point_);
  // The digits are made from the magnitude, and the sign is added at the end by the negative
  // format.
  const double a = std::fabs(value);
  char buffer[400];
  if (r.currency) {
    plat::c_snprintf(buffer, sizeof buffer, "%.*f", std::clamp(loc.money_digits, 0, 9), a);
  } else if (!r.decimal) {
    plat::c_snprintf(buffer, sizeof buffer, "%.0f", std::trunc(a));
  } else if (decimals_ > 0) {
    plat::c_snprintf(buffer, sizeof buffer, "%.*f", std::min(decimals_, 15), a);
  } else {
    // Fixed notation keeps an exponent out of the text, which grouping and ParseText could not
    // handle.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer - 1, a, std::chars_format::fixed).ptr;
    *end = '\0';
  }
  std::string text = buffer;
  const std::size_t dot = text.find('.');
  std::string whole = text.substr(0, dot), fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (!loc.group.empty() && loc.grouping > 0 && !force_point_) {
    std::string grouped;
    const int n = static_cast<int>(whole.size());
    for (int i = 0; i < n; ++i) {
      // Counts from the right: "1234567" in groups of three gets separators before its second and
      // fifth digits, for 1, 234 and 567.
      if (i > 0 && (n - i) % loc.grouping == 0) grouped += loc.group;
      grouped += whole[static_cast<std::size_t>(i)];
    }
    whole = grouped;
  }
  // Turns "0.5" into ".5" where the user's settings ask for it; a lone "0" stays.
  if (!loc.leading_zero && whole == "0" && !fraction.empty()) whole.clear();
  text = fraction.empty() ? whole : whole + r.point + fraction;
  // A value that rounds to nothing gets no sign: -0.001 with two decimals is "0.00".
  const bool negative = value < 0 && text.find_first_of("123456789") != std::string::npos;
  // A style without the signed flag has no negative format, so the rules are made again with the
  // flag, just to write the sign.
  if (negative) text = signed_text(r.is_signed ? r : num_rules(style_ | StyleSigned, force_point_), text);
  // Comes last, because the search for a nonzero digit above knows only the plain ones.
  return native(r, text);
}

// Drops foreign characters instead of refusing them, so grouping blanks do no harm. With a comma
// as separator and negative format 0, a signed decimal cell reads "(1 234,5)" as -1234.5. On
// success text becomes the formatted number; on failure text and value stay as they were.
bool CGridCellNumeric::ParseText(std::string& text) {
  const NumRules r = num_rules(style_, force_point_);
  const bool fractional = r.decimal || r.currency;
  std::string t = text;
  if (fractional) {
    std::replace(t.begin(), t.end(), r.point, '.');
  } else if (const std::size_t dot = t.find('.'); dot != std::string::npos) {
    // The fraction must go before the dot is dropped as a foreign character, or "12.7" would read
    // as 127.
    t.erase(dot);
  }
  std::string allowed = r.digits;
  if (fractional) allowed += '.';
  if (r.is_signed) {
    allowed += r.minus;
    if (r.parens) allowed += "()";
  }
  // Runs backwards, so that erasing a character does not shift those still to be looked at.
  for (std::size_t i = t.size(); i-- > 0;) {
    const char c = t[i];
    if (!has(allowed, c)) {
      t.erase(i, 1);
    } else if (const std::size_t k = r.digits.find(c); k != std::string::npos) {
      t[i] = static_cast<char>('0' + k);
    }
  }
  if (r.is_signed) {
    // A sign counts wherever it stands, and one parenthesis is enough; it moves to the front,
    // where strtod expects it, so "5-" becomes "-5".
    const bool marked = has(t, r.minus) || (r.negative == 0 && (has(t, '(') || has(t, ')')));
    if (marked) {
      std::erase_if(t, [&](char c) { return c == r.minus || c == '(' || c == ')'; });
      t.insert(t.begin(), '-');
    }
  }
  // Looks at the text as given, not at the filtered one: an empty entry means null, while "abc"
  // has nothing left after filtering and fails below.
  if (text.empty() && nullable_) {
    variant_ = plat::Variant::null();
    has_value_ = false;
    return true;
  }
  if (t.empty()) return false;
  char* end = nullptr;
  const double value = plat::c_strtod(t.c_str(), &end);
  // The whole text must be read: "1.2.3" stops at the second point and is refused.
  if (end != t.c_str() + t.size() || !std::isfinite(value) || t.find_first_of("eE") != std::string::npos) return false;
  const double kept = fractional ? value : std::trunc(value);
  number_ = kept;
  has_value_ = true;
  kept_ = plat::Variant();
  if (nullable_) variant_ = plat::Variant::from_r8(kept);
  text = LocaleFormat(kept);
  return true;
}

// A nullable cell without a value gives 0.0 here; GetValueVariant tells null from zero.
double CGridCellNumeric::GetValue() const {
  if (!nullable_) return number_;
  return variant_.vt() == plat::VT_R8 ? variant_.real() : 0.0;
}

int CGridCellNumeric::GetValueVariant(plat::Variant& out) const {
  out = nullable_ ? variant_ : plat::Variant::from_r8(number_);
  return 1;
}

// Goes through the text, so the number is rounded to nine decimals and then follows the cell's
// style. The result tells whether it was kept: 2.5 in an integer cell is stored as 2 and gives
// false.
bool CGridCellNumeric::SetValue(double value) {
  char buffer[400];
  plat::c_snprintf(buffer, sizeof buffer, "%.9f", value);
  SetText(buffer);
  SetState(GetState() | GVIS_MODIFIED);
  nullable_ = false;
  return std::fabs(number_ - value) < 1e-9;
}

void CGridCellNumeric::SetValueVariant(const plat::Variant& value) {
  if (value.is_null()) {
    variant_ = plat::Variant::null();
    number_ = 0;
    has_value_ = false;
    SetState(GetState() | GVIS_MODIFIED);
  } else {
    plat::Variant real;
    // A value that does not convert to a real is stored as null.
    if (value.change_type(plat::VT_R8, real) != S_OK) {
      variant_ = plat::Variant::null();
      number_ = 0;
      has_value_ = false;
    } else {
      SetValue(real.real());
      // Taken from number_ and not from the value passed in, so the variant agrees with any
      // rounding or cutting.
      variant_ = plat::Variant::from_r8(number_);
    }
  }
  // Must come after SetValue, which turns nullable_ off.
  nullable_ = true;
}

// Switching this on also empties the text shown, while the number and the variant stay.
void CGridCellNumeric::SetCommitOnEnter(int on) {
  commit_on_enter_ = on != 0;
  if (commit_on_enter_) text_.clear();
}

// Gives the number as it is edited: no grouping and no trailing zeros, so 1234.5 is printed with
// nine decimals and then trimmed back.
std::string CGridCellNumeric::EditorText() const {
  if (nullable_ && variant_.is_null()) return {};
  const NumRules r = num_rules(style_, force_point_);
  const plat::NumberLocale& loc = plat::number_locale();
  const double value = GetValue();
  char buffer[400];
  plat::c_snprintf(buffer, sizeof buffer, "%.9f", value);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // The sign comes out here and is put back below, where the negative format wants it.
  std::erase(text, '-');
  if (!loc.leading_zero && text.size() > 1 && text.front() == '0') text.erase(0, 1);
  // Only now does the user's separator go in, since the trimming above looks for a dot.
  std::replace(text.begin(), text.end(), '.', r.point);
  if (value < 0 && text.find_first_of("123456789") != std::string::npos) {
    const std::string m(1, r.minus);
    if (r.negative == 0) text = "(" + text + ")";
    else if (r.negative == 1 || r.negative == 2) text = m + text;
    else if (r.negative >= 3) text += m;
  }
  return native(r, text);
}

// Judges a text still being typed, so unfinished ones such as "-" or an empty text must pass.
// Whether it is a number is decided later by ParseText.
bool CGridCellNumeric::AcceptsTyped(std::string_view text) const {
  const NumRules r = num_rules(style_, force_point_);
  std::string allowed = r.digits;
  // A currency cell takes a dot as well as its own separator.
  if (r.currency) allowed += std::string(1, r.point) + ".";
  else if (r.decimal) allowed += r.point;
  if (r.is_signed) {
    allowed += r.minus;
    if (r.parens) allowed += "()";
  }
  for (const char c : text)
    if (!has(allowed, c)) return false;
  const auto count = [&](char c) { return std::count(text.begin(), text.end(), c); };
  const std::size_t n = text.size();
  if (r.is_signed) {
    if (r.negative == 0) {
      const auto open = count('('), close = count(')');
      if (open > 1 || close > 1) return false;
      // An opening parenthesis must come first and a closing one last, but either may still be
      // absent, as in "(5".
      if (open == 1 && text.front() != '(') return false;
      if (close == 1 && text.back() != ')') return false;
      if ((open || close) && has(text, r.minus)) return false;
    }
    const auto minus = count(r.minus);
    if (minus > 1) return false;
    if (minus == 1) {
      const std::size_t at = text.find(r.minus);
      // Up to format 2 the minus must lead; from 3 on it must end the text, so "5-" passes there
      // and "-5" does not.
      if (r.negative <= 2 ? at != 0 : at != n - 1) return false;
    }
  }
  if ((r.decimal || r.currency) && count(r.point) > 1) return false;
  return true;
}

bool CGridCellNumeric::Edit(int row, int col, const plat::UiRect& rect, GridPoint point, unsigned id, unsigned ch) {
  // Without SetNumberStyle the cell uses the ordinary text editor and none of the checks below.
  if (!locale_) return CGridCell::Edit(row, col, rect, point, id, ch);
  if (!grid_ || editing_) return false;
  EditorRequest request;
  request.row = row;
  request.col = col;
  request.rect = rect;
  request.id = id;
  request.first_char = ch;
  request.text = EditorText();
  request.select_all = true;
  // Wide enough for the text and six blanks, within the grid.
  int w = 0, h = 0;
  plat::ui().text_size(nullptr, (request.text + "      ").c_str(), &w, &h);
  if (w > rect.right - rect.left) {
    request.rect.right = rect.left + w;
    // Stops at the grid's edge, but only when the client width is known to be more than zero.
    if (grid_->ClientWidth() > 0) request.rect.right = std::min(request.rect.right, grid_->ClientWidth());
  }
  // This check and the one below hold a pointer to the cell, so the cell must outlive the editor.
  request.check = [this](std::string_view text) { return AcceptsTyped(text); };
  request.silent = (style_ & StyleSilent) != 0;
  request.on_end = [this](unsigned key, const std::string& text) {
    // Only leaves a mark: for Return when the cell commits on it, or for an editor that ends with
    // key 0 and an empty text.
    if ((key == VK_RETURN && commit_on_enter_) || (key == 0 && text.empty())) commit_requested_ = true;
  };
  editing_ = true;
  if (!grid_->OpenEditor(request)) editing_ = false;
  return editing_;
}

// --- Dates ---

void CGridCellDateTime::SetTime(double ole_date) {
  time_ = ole_date;
  has_time_ = true;
  const auto t = plat::Variant::from_date(ole_date).to_text();
  // Cell texts are Windows-1251, so the date's text is converted; when it cannot be made, the cell
  // shows nothing but still has its time.
  text_ = t ? plat::utf16_to_cp1251(t.value) : std::string();
}

namespace {
// Reads up to `max` digits; false when none.
bool read_number(std::string_view& s, int& out, int max = 4) {
  // The digit limit also keeps the number from overflowing. Digits beyond it stay in the text: a
  // year of 20245 leaves "5", which ParseDateTime then refuses.
  int n = 0, v = 0;
  while (!s.empty() && n < max && s.front() >= '0' && s.front() <= '9') {
    v = v * 10 + (s.front() - '0');
    s.remove_prefix(1);
    ++n;
  }
  out = v;
  return n > 0;
}
// Removes the character only on a match, so a caller can go on to try another separator.
bool eat(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}
}  // namespace

// The first separator chooses the order: dots mean day, month, year and hyphens mean year, month,
// day. "5.3.2024 14:30" passes 52200 seconds on with the date. Blanks at both ends are ignored,
// and a date without a time means midnight.
bool CGridCellDateTime::ParseDateTime(std::string_view s, double& ole_date) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  int a = 0, b = 0, c = 0, year = 0, month = 0, day = 0;
  if (!read_number(s, a)) return false;
  if (eat(s, '.')) {
    if (!read_number(s, b, 2) || !eat(s, '.') || !read_number(s, c)) return false;
    day = a, month = b, year = c;
  } else if (eat(s, '-')) {
    if (!read_number(s, b, 2) || !eat(s, '-') || !read_number(s, c, 2)) return false;
    year = a, month = b, day = c;
  } else {
    return false;
  }
  int h = 0, m = 0, sec = 0;
  if (!s.empty()) {
    if (!eat(s, ' ') && !eat(s, 'T')) return false;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (!read_number(s, h, 2) || !eat(s, ':') || !read_number(s, m, 2)) return false;
    // Seconds may be left out, but a second colon must be followed by them.
    if (eat(s, ':') && !read_number(s, sec, 2)) return false;
    if (!s.empty() || h > 23 || m > 59 || sec > 59) return false;
  }
  // Month and day are not checked above; the conversion's own result decides.
  return plat::ole_from_civil(year, month, day, h * 3600 + m * 60 + sec, ole_date);
}

void CGridCellDateTime::SetText(std::string_view text) {
  double d = 0.0;
  if (ParseDateTime(text, d)) {
    SetTime(d);
  } else {
    // An unreadable text stays on show. time_ is not reset, so has_time_ tells whether it goes
    // with the text.
    has_time_ = false;
    text_.assign(text);
  }
}

bool CGridCellDateTime::Edit(int row, int col, const plat::UiRect& rect, GridPoint, unsigned id, unsigned ch) {
  return OpenEditorOfKind(EditorKind::DateTime, row, col, rect, id, ch);
}

// --- Check boxes ---

bool CGridCellCheck::SetCheck(bool checked) {
  // Returns the state before the change. It sets the box whether or not the user may, and does not
  // call Toggled.
  const bool was = checked_;
  checked_ = checked;
  if (grid_) grid_->Invalidate();
  return was;
}

void CGridCellCheck::SetDisabled(bool disabled) {
  disabled_ = disabled;
  if (grid_) grid_->Invalidate();
}

// Used by both Draw and OnClick, so the area that takes clicks is the box that is drawn.
plat::UiRect CGridCellCheck::BoxRect(const plat::UiRect& cell) {
  const int x = cell.left + (cell.right - cell.left - kBoxSide) / 2;
  const int y = cell.top + (cell.bottom - cell.top - kBoxSide) / 2;
  return {x, y, x + kBoxSide, y + kBoxSide};
}

void CGridCellCheck::Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect) {
  std::uint32_t color = 0;
  DrawBackground(surface, row, col, rect, &color);
  const plat::UiRect box = BoxRect(rect);
  const std::uint32_t frame = disabled_ ? 0x00A0A0A0 : 0x00404040;
  surface.fill_rect(box, frame);
  // One pixel smaller on each side, which leaves the fill before it visible as a frame.
  surface.fill_rect({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, disabled_ ? 0x00E0E0E0 : 0x00FFFFFF);
  if (checked_) {
    // A tick of two strokes, three pixels thick.
    const std::uint32_t tick = disabled_ ? 0x00A0A0A0 : 0x00000000;
    // The short stroke goes down from (3, 5) to (5, 7) inside the box, and the long one below
    // climbs from (6, 6) to (9, 3).
    for (int i = 0; i < 3; ++i) {
      const int x = box.left + 3 + i, y = box.top + 5 + i;
      surface.fill_rect({x, y, x + 1, y + 3}, tick);
    }
    for (int i = 0; i < 4; ++i) {
      const int x = box.left + 6 + i, y = box.top + 6 - i;
      surface.fill_rect({x, y, x + 1, y + 3}, tick);
    }
  }
}

void CGridCellCheck::GetCellExtent(int* cx, int* cy) const {
  *cx = kBoxSide + 2 * kMargin + 1;
  *cy = kBoxSide + 4;
}

// A user's change needs a box that is enabled and not read-only, in a grid that is editable;
// without a grid the answer is no.
bool CGridCellCheck::CanToggle() const {
  return !disabled_ && grid_ && grid_->IsEditable() && !IsReadOnly();
}

bool CGridCellCheck::Toggle() {
  if (!CanToggle()) return false;
  SetCheck(!checked_);
  // Called after the state has changed, so it sees the new one.
  Toggled();
  return true;
}

void CGridCellCheck::OnClick(GridPoint point) {
  if (!grid_) return;
  // The cell under the point, to test the point against its box.
  const CCellID id = grid_->GetCellFromPt(point);
  plat::UiRect rect{};
  if (!grid_->GetCellRect(id.row, id.col, rect)) return;
  const plat::UiRect box = BoxRect(rect);
  // A click beside the box, though within the cell, changes nothing.
  if (point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom) Toggle();
}

// Also false for the space bar when the box may not be toggled, so true means that the state
// changed.
bool CGridCellCheck::OnKey(unsigned vk) {
  return vk == VK_SPACE && Toggle();
}

// --- Combo boxes ---

void CGridCellCombo::DrawButton(plat::Surface2D& surface, const plat::UiRect& rect, std::uint32_t frame) const {
  const plat::UiRect b{rect.right - kButtonWidth - 1, rect.top + 1, rect.right - 2, rect.bottom - 2};
  surface.fill_rect(b, frame);
  surface.fill_rect({b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, 0x00E6E6E6);
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2 - 1;
  // Four rows, 7, 5, 3 and 1 pixels wide, make an arrow that points down.
  for (int i = 0; i < 4; ++i) surface.fill_rect({cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1}, frame);
}

void CGridCellCombo::Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect) {
  std::uint32_t color = 0;
  DrawBackground(surface, row, col, rect, &color);
  plat::UiRect inner = rect;
  // The button shows only where the cell can be edited, and goes while its editor is open.
  const bool button = grid_ && grid_->IsCellEditable(row, col) && !editing_;
  if (button) {
    DrawButton(surface, rect, 0x00404040);
    // Keeps image and text from running under the button.
    inner.right -= kButtonWidth;
  }
  DrawImage(surface, inner);
  if (!editing_) DrawText(surface, inner, GetText(), color);
}

// Hands over the options with the current index and the style, so the list can open on the present
// choice.
EditorRequest CGridCellCombo::ListRequest(int row, int col, const plat::UiRect& rect, unsigned id,
                                          unsigned ch) const {
  EditorRequest request;
  request.kind = EditorKind::List;
  request.row = row, request.col = col, request.rect = rect, request.id = id, request.first_char = ch;
  request.text = GetText();
  request.options = options_;
  request.current = current_;
  request.style = style_;
  return request;
}

bool CGridCellCombo::Edit(int row, int col, const plat::UiRect& rect, GridPoint, unsigned id, unsigned ch) {
  if (!grid_ || editing_) return false;
  editing_ = true;
  if (!grid_->OpenEditor(ListRequest(row, col, rect, id, ch))) editing_ = false;
  return editing_;
}

void CGridCellCombo::ListChoice(int index) {
  // A negative index means no choice was made, and the earlier one stays.
  if (index >= 0) current_ = index;
}

// Takes a text even when it is not among the options; current_ then keeps its old index. Where
// options repeat, the last match wins.
void CGridCellCombo::SetText(std::string_view text) {
  text_.assign(text);
  for (std::size_t i = 0; i < options_.size(); ++i)
    if (options_[i] == text) current_ = static_cast<int>(i);
}

}  // namespace gridkit
