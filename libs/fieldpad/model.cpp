
#include <algorithm>

#include "libs/fieldpad/model.h"
#include "platform/com/safearray.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

namespace fieldpad {
namespace {

std::string text_of(const plat::Variant& v) {
  const auto t = v.to_text();
  return t ? plat::utf16_to_cp1251(t.value) : std::string();
}

plat::Variant text_value(const std::string& cp1251) { return plat::Variant::from_text(plat::cp1251_to_utf16(cp1251)); }

// The texts of an array of text values; false when it is no such array.
bool text_array(const plat::Variant& v, std::vector<std::string>& out) {
  if (!v.is_array() || v.array() == nullptr) return false;
  const plat::SAFEARRAY* array = v.array();
  if (plat::SafeArrayGetDim(array) != 1) return false;
  std::int32_t low = 0, high = -1;
  plat::SafeArrayGetLBound(array, 1, &low);
  plat::SafeArrayGetUBound(array, 1, &high);
  for (std::int32_t i = low; i <= high; ++i) {
    plat::Variant item;
    if (FAILED(plat::SafeArrayGetElement(array, &i, &item))) return false;
    item = item.resolved();
    if (item.vt() != plat::VT_BSTR) return false;
    out.push_back(text_of(item));
  }
  return true;
}

Failure not_found(const std::string& caption) {
  return {kErrPropertyNotFound, "Property \"" + caption + "\" not exist"};
}
Failure wrong_type() { return {kErrInvalidValue, "Mistaken type of parameter"}; }

// The "+"-joined fields of a help value.
std::vector<std::string> plus_fields(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '+') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

}  // namespace

bool Row::has_button() const {
  switch (button) {
    case ButtonElipsis: case ButtonPick: case ButtonOpen: case ButtonLink: case ButtonMail: case ButtonButton:
    case ButtonFunction: case ButtonPicture: case ButtonColor:
      return !is_category;
    default:
      return false;
  }
}

void Model::AddProperty(const std::string& category, const std::string& caption, const plat::Variant& value,
                        const std::string& description, short button, bool enabled) {
  const bool has_category =
      std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.is_category && r.category == category; });
  Row row;
  row.category = category;
  row.caption = caption;
  row.description = description;
  row.button = button;
  row.enabled = enabled;
  const plat::Variant v = value.resolved();
  std::vector<std::string> texts;
  if (v.is_empty() || text_array(v, texts)) {
    row.editor = Editor::list;
    row.choices = std::move(texts);
  } else if (v.vt() == plat::VT_DATE) {
    row.editor = Editor::date;
  } else if (v.vt() == plat::VT_BOOL) {
    row.editor = Editor::check;
  } else if (button == ButtonColor) {
    row.editor = Editor::colour;
  } else if (button == ButtonMultyText) {
    row.editor = Editor::multiline;
  } else if (button == ButtonButton) {
    row.editor = Editor::button;
  }
  if (row.editor != Editor::list) row.value = v;
  // Rows stay together under their category: a new property goes after the
  // last row of its category, a new category at the end.
  std::size_t at = rows_.size();
  if (has_category) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].category == category) at = i + 1;
  } else {
    Row head;
    head.is_category = true;
    head.category = category;
    head.caption = category;
    rows_.push_back(head);
    at = rows_.size();
  }
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  notify();
}

int Model::find(const std::string& category, const std::string& caption) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& r = rows_[i];
    if (!r.is_category && r.caption == caption && (category.empty() || r.category == category))
      return static_cast<int>(i);
  }
  return -1;
}

Failure Model::assign(Row& row, const plat::Variant& value) {
  const plat::Variant v = value.resolved();
  plat::Variant converted;
  switch (row.editor) {
    case Editor::list: {
      if (v.is_empty()) {
        row.chosen = -1;
        return {};
      }
      if (v.vt() == plat::VT_BSTR) {
        const auto it = std::find(row.choices.begin(), row.choices.end(), text_of(v));
        if (it == row.choices.end()) return wrong_type();
        row.chosen = static_cast<int>(it - row.choices.begin());
        return {};
      }
      const auto index = v.to_int32();
      if (!index || index.value < -1 || index.value >= static_cast<int>(row.choices.size())) return wrong_type();
      row.chosen = index.value;
      return {};
    }
    case Editor::date: if (FAILED(v.change_type(plat::VT_DATE, converted))) return wrong_type(); break;
    case Editor::check: if (FAILED(v.change_type(plat::VT_BOOL, converted))) return wrong_type(); break;
    case Editor::colour: if (FAILED(v.change_type(plat::VT_I4, converted))) return wrong_type(); break;
    default:
      // Texts and numbers; a number row stays a number.
      if (v.is_array() || v.vt() == plat::VT_DISPATCH || v.vt() == plat::VT_UNKNOWN) return wrong_type();
      if (row.value.vt() != plat::VT_BSTR && !row.value.is_empty() && !row.value.is_null()) {
        if (FAILED(v.change_type(row.value.vt(), converted))) return wrong_type();
      } else {
        converted = v;
      }
  }
  row.value = converted;
  return {};
}

Failure Model::SetValue(const std::string& category, const std::string& caption, const plat::Variant& value) {
  const int i = find(category, caption);
  if (i < 0) return not_found(caption);
  const Failure f = assign(rows_[static_cast<std::size_t>(i)], value);
  if (f.code == S_OK) notify();
  return f;
}

plat::Variant Model::GetValue(const std::string& category, const std::string& caption) const {
  const int i = find(category, caption);
  if (i < 0) return {};
  const Row& r = rows_[static_cast<std::size_t>(i)];
  if (r.editor == Editor::list) return r.chosen < 0 ? plat::Variant() : plat::Variant::from_i4(r.chosen);
  return r.value;
}

Failure Model::SetHelpValue(const std::string& category, const std::string& caption, const plat::Variant& value) {
  const int i = find(category, caption);
  if (i < 0) return not_found(caption);
  const plat::Variant v = value.resolved();
  if (v.is_array() || v.vt() == plat::VT_DISPATCH || v.vt() == plat::VT_UNKNOWN) return wrong_type();
  rows_[static_cast<std::size_t>(i)].help = v;
  return {};
}

void Model::EnableProperty(const std::string& category, const std::string& caption, bool enable) {
  const int i = find(category, caption);
  if (i < 0) return;
  rows_[static_cast<std::size_t>(i)].enabled = enable;
  notify();
}

void Model::SetFirstColumnWidth(long percent) {
  first_column_ = static_cast<int>(std::clamp(percent, 15L, 85L));
  notify();
}

Failure Model::user_edit(int index, const plat::Variant& value) {
  if (index < 0 || index >= static_cast<int>(rows_.size()) || rows_[static_cast<std::size_t>(index)].is_category)
    return wrong_type();
  Row& row = rows_[static_cast<std::size_t>(index)];
  const Failure f = assign(row, value);
  if (f.code != S_OK) return f;
  notify();
  // The handler may change the rows: hand it copies.
  const std::string category = row.category, caption = row.caption;
  if (sink) sink->PropertyChanged(category, caption, GetValue(category, caption));
  return f;
}

void Model::user_button(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  const Row row = rows_[static_cast<std::size_t>(index)];
  if (!row.has_button()) return;
  plat::Variant value;
  if (sink) sink->ButtonClicked(row.category, row.caption, row.button, value);
  if (value.is_empty()) {
    const auto& action = own_action ? own_action : run_own_action;
    if (!action(row, value)) return;
  }
  if (index < static_cast<int>(rows_.size())) user_edit(index, value);
}

bool run_own_action(const Row& row, plat::Variant& value) {
  if (row.button == ButtonOpen) {
    const std::vector<std::string> f = plus_fields(text_of(row.help));
    plat::UiFileDialog dialog;
    dialog.save = !f.empty() && f[0] != "Open";
    dialog.path = f.size() > 1 ? f[1] : std::string();
    dialog.filter = f.size() > 3 ? f[3] : std::string();
    if (!plat::ui().choose_file(nullptr, dialog)) return false;
    value = text_value(dialog.path);
    return true;
  }
  if (row.button == ButtonColor) {
    std::uint32_t custom[16] = {};
    const auto initial = row.value.to_int32();
    const long chosen = plat::ui().choose_color(nullptr, initial ? initial.value : 0, custom);
    if (chosen < 0) return false;
    value = plat::Variant::from_i4(static_cast<std::int32_t>(chosen));
    return true;
  }
  return false;
}

}  // namespace fieldpad
