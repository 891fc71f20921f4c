/*
 * Exposes a property-list model to automation clients, to a host that wants a window or a drawing,
 * and to scripts that address rows by path. Calls by name pass through the member table to
 * invoke_member, which converts the arguments and forwards them to model_; properties branch off
 * to their own handler. The window, the drawing and the script entry points work on that same
 * model_, so a change made through one is seen by the others. Model failures become automation
 * exceptions, while arguments that cannot be converted return the error of their conversion.
 */
#include "libs/fieldpad/control.h"

#include "libs/fieldpad/list_view.h"

#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

namespace fieldpad {
namespace {

constexpr plat::IID kDispatchIid{0xC1B6E1E4, 0x5A0D, 0x4C8E, {0xB3, 0x2F, 0x0A, 0x61, 0x9E, 0x4D, 0x77, 0x12}};

// Counts the live Control objects of the process: the constructor raises it, the destructor lowers
// it and alive() reads it. Being atomic, it stays right when controls are made and destroyed on
// different threads.
std::atomic<int> g_alive{0};

// Each entry gives the name, the id that the switches test, the kind and the number of parameters.
// The number also matters in invoke_member: a choice-row method with 3 or more has an index read
// from position 2, so CmbGetItemData (3) gets one and CmbGetCount (2) does not.
std::vector<plat::Member> members() {
  using plat::MemberKind;
  const auto method = MemberKind::method;
  return {{"ShowDescription", kShowDescription, MemberKind::property, 0},
          {"Precision", kPrecision, MemberKind::property, 0},
          {"BorderStyle", kBorderStyle, MemberKind::property, 0},
          {"PropLang", kPropLang, MemberKind::property, 0},
          {"Clear", kClear, method, 0},
          {"AddProperty", kAddProperty, method, 6},
          {"SetValue", kSetValue, method, 3},
          {"CloseAll", kCloseAll, method, 0},
          {"GetValue", kGetValue, method, 2},
          {"SetHelpValue", kSetHelpValue, method, 3},
          {"EnableProperty", kEnableProperty, method, 3},
          {"SetFirstColumnWidth", kSetFirstColumnWidth, method, 2},
          {"GetFirstColumnWidth", kGetFirstColumnWidth, method, 0},
          {"CmbGetCount", kCmbGetCount, method, 2},
          {"CmbResetContent", kCmbResetContent, method, 2},
          {"CmbGetCurSel", kCmbGetCurSel, method, 2},
          {"CmbSetCurSel", kCmbSetCurSel, method, 3},
          {"CmbSetItemData", kCmbSetItemData, method, 4},
          {"CmbGetItemData", kCmbGetItemData, method, 3},
          {"CmbAddString", kCmbAddString, method, 3},
          {"CmbDeleteString", kCmbDeleteString, method, 3},
          {"CmbInsertString", kCmbInsertString, method, 4},
          {"CmbFindString", kCmbFindString, method, 4},
          {"ExpandCategory", kExpandCategory, method, 2},
          {"DelProperty", kDelProperty, method, 2},
          {"DelCategory", kDelCategory, method, 1},
          {"ShowDescr", kShowDescr, method, 1},
          {"AboutBox", kAboutBox, method, 0}};
}

// Automation passes arguments last first, so a position counted from the left is turned round:
// position 2 of 6 is rgvarg[3], and position 2 of 3 is rgvarg[0]. The variant is returned
// unconverted, as the model takes values of different types. The position must be below cArgs,
// because the unsigned subtraction would wrap.
const plat::Variant& value_arg(const plat::DISPPARAMS& params, std::uint32_t position) {
  return params.rgvarg[params.cArgs - 1 - position];
}

// Turns a model failure into an automation exception: the caller sees DISP_E_EXCEPTION, and the
// real code travels in scode. Without an EXCEPINFO the code and text are dropped. The two strings
// are allocated here and, by the automation convention, freed by whoever receives the structure.
HRESULT raise(const Failure& f, plat::EXCEPINFO* excep) {
  if (f.code == S_OK) return S_OK;
  if (excep) {
    *excep = {};
    excep->scode = f.code;
    excep->bstrSource = SysAllocString(u"Fieldpad");
    const std::u16string text = plat::cp1251_to_utf16(f.text);
    excep->bstrDescription = SysAllocString(text.c_str());
  }
  return DISP_E_EXCEPTION;
}

// The index is 0 because its callers are property puts, whose single value sits in rgvarg[0].
HRESULT set_arg_err(std::uint32_t* arg_err) {
  if (arg_err) *arg_err = 0;
  return DISP_E_TYPEMISMATCH;
}

}  // namespace

Control::Control(std::function<void*(void*, Model&)> make_window)
    : TableDispatch(kDispatchIid, members()), make_window_(std::move(make_window)) {
  ++g_alive;
}

Control::~Control() { --g_alive; }

int Control::alive() { return g_alive.load(); }

// The four interfaces of the control itself are answered here and the rest is left to the base
// class. Each static_cast matters, since the bases of one object can lie at different addresses
// and the caller needs the pointer of the interface it asked for.
HRESULT Control::QueryInterface(const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  if (iid == IID_IFieldpadEventSource) {
    *out = static_cast<IFieldpadEventSource*>(this);
  } else if (iid == plat::IID_IControlWindow) {
    *out = static_cast<plat::IControlWindow*>(this);
  } else if (iid == plat::IID_IControlScript) {
    *out = static_cast<plat::IControlScript*>(this);
  } else if (iid == plat::IID_IControlDraw) {
    *out = static_cast<plat::IControlDraw*>(this);
  } else {
    return TableDispatch::QueryInterface(iid, out);
  }
  // The reference belongs to the caller, who must release it.
  AddRef();
  return S_OK;
}

// There is one sink at a time: a later call replaces the earlier one.
HRESULT Control::Advise(IFieldpadEvents* sink) {
  model_.sink = sink;
  return S_OK;
}

// The window receives a reference to model_, so it must not outlive the control. A control built
// with an empty function has no window and answers null.
void* Control::CreateControlWindow(void* parent) { return make_window_ ? make_window_(parent, model_) : nullptr; }

// The view is built for this one drawing and sized to the surface first, so no window is needed
// and the picture comes from model_ alone.
void Control::DrawControl(plat::Surface2D& surface) {
  ListView view(model_);
  view.resize(surface.width(), surface.height());
  view.draw(surface);
}

// One part is a caption under the empty category, two are category and caption: {"Size", "Width"}
// looks for Width under Size. An empty path or a longer one gives -1.
int Control::script_row(const std::vector<std::string>& path) const {
  if (path.size() == 1) return model_.find("", path[0]);
  return path.size() == 2 ? model_.find(path[0], path[1]) : -1;
}

bool Control::ScriptSetRow(const std::vector<std::string>& path, const std::string& text) {
  return model_.user_set_text(script_row(path), text);
}

bool Control::ScriptPressRow(const std::vector<std::string>& path) {
  const int row = script_row(path);
  // The row is tested before it is used, since -1 cast to size_t would index far outside rows().
  if (row < 0 || !model_.rows()[static_cast<std::size_t>(row)].has_button()) return false;
  model_.user_button(row);
  return true;
}

HRESULT Control::property(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                          plat::Variant* result, std::uint32_t* arg_err) {
  // Either put flag makes the call a write; otherwise it is a read.
  const bool put = (flags & (plat::DISPATCH_PROPERTYPUT | plat::DISPATCH_PROPERTYPUTREF)) != 0;
  if (!put) {
    if (!result) return S_OK;
    switch (member.id) {
      case kShowDescription: *result = plat::Variant::from_bool(model_.show_description); break;
      case kPrecision: *result = plat::Variant::from_i2(model_.precision); break;
      case kBorderStyle: *result = plat::Variant::from_i2(model_.border_style); break;
      // This is kPropLang. The language is reached through free functions and not through model_,
      // so it is not a setting of this control.
      default: *result = plat::Variant::from_i4(static_cast<std::int32_t>(prop_lang())); break;
    }
    return S_OK;
  }
  // A put carries its one value.
  const plat::Variant given = params.rgvarg[0].resolved();
  // Handled ahead of the others because its value is converted to a boolean, while theirs must be
  // a whole number.
  if (member.id == kShowDescription) {
    plat::Variant on;
    if (FAILED(given.change_type(plat::VT_BOOL, on))) return set_arg_err(arg_err);
    model_.show_description = on.integer() != 0;
    model_.modified = true;
    if (model_.changed) model_.changed();
    return S_OK;
  }
  const auto number = given.to_int32();
  // Checked before modified is set, so a value that is not a number leaves the model untouched.
  if (!number) return set_arg_err(arg_err);
  const std::int32_t n = number.value;
  model_.modified = true;
  switch (member.id) {
    case kPrecision:
      // Only 0 to 9 is taken. A put of 10 or -1 keeps the old precision and still returns S_OK.
      if (n >= 0 && n <= 9) model_.precision = static_cast<short>(n);
      break;
    case kBorderStyle:
      model_.border_style = static_cast<short>(n);
      if (model_.changed) model_.changed();
      break;
    default: set_prop_lang(n); break;
  }
  return S_OK;
}

// Arguments are read in stages: first the methods without a leading category, then those that need
// the category, then those that also need the caption. An id not handled in one switch falls
// through to the next stage, so a new method belongs in the stage that matches its leading
// arguments.
HRESULT Control::invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                               plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) {
  if (member.kind == plat::MemberKind::property) return property(member, flags, params, result, arg_err);
  // A method may also be called with the property-get flag, as script clients do when they use its
  // result. A call with only a put flag is refused.
  if (!(flags & plat::DISPATCH_METHOD) && !(flags & plat::DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  // The caller may pass no result, in which case the number is dropped and the call still
  // succeeds.
  const auto answer = [result](long n) {
    if (result) *result = plat::Variant::from_i4(static_cast<std::int32_t>(n));
    return S_OK;
  };
  HRESULT hr = S_OK;
  switch (member.id) {
    case kClear: model_.Clear(); return S_OK;
    case kCloseAll: model_.CloseAll(); return S_OK;
    case kGetFirstColumnWidth: return answer(model_.first_column_width());
    case kAboutBox:
      plat::ui().message_box(nullptr, "Fieldpad Control, Version 2.0\nThe property list of the suite",
                             "About Fieldpad Control", plat::MB_OK);
      return S_OK;
    case kShowDescr: {
      std::int32_t show = 0;
      if (FAILED(hr = plat::DispGetIntParam(&params, 0, &show, arg_err))) return hr;
      return answer(model_.ShowDescr(show != 0));
    }
    case kSetFirstColumnWidth: {
      std::int32_t width = 0;
      if (FAILED(hr = plat::DispGetIntParam(&params, 0, &width, arg_err))) return hr;
      model_.SetFirstColumnWidth(width);
      return S_OK;
    }
    default: break;
  }
  std::string category, caption, description;
  if (FAILED(hr = plat::DispGetTextParam(&params, 0, &category, arg_err))) return hr;
  switch (member.id) {
    case kExpandCategory: {
      std::int32_t expand = 0;
      if (FAILED(hr = plat::DispGetIntParam(&params, 1, &expand, arg_err))) return hr;
      return answer(model_.ExpandCategory(category, expand != 0));
    }
    case kDelCategory: return answer(model_.DelCategory(category));
    default: break;
  }
  if (FAILED(hr = plat::DispGetTextParam(&params, 1, &caption, arg_err))) return hr;
  switch (member.id) {
    case kAddProperty: {
      std::int32_t button = 0;
      plat::Variant enabled;
      // Positions 3 to 5 are converted before the model is touched, so a bad argument adds no row.
      // Position 2, the value, is passed on as it came.
      if (FAILED(hr = plat::DispGetTextParam(&params, 3, &description, arg_err)) ||
          FAILED(hr = plat::DispGetIntParam(&params, 4, &button, arg_err)) ||
          FAILED(hr = plat::DispGetParam(&params, 5, plat::VT_BOOL, &enabled, arg_err)))
        return hr;
      model_.AddProperty(category, caption, value_arg(params, 2), description, static_cast<short>(button),
                         enabled.integer() != 0);
      return S_OK;
    }
    case kSetValue: return raise(model_.SetValue(category, caption, value_arg(params, 2)), excep);
    case kGetValue:
      if (result) *result = model_.GetValue(category, caption);
      return S_OK;
    case kSetHelpValue: return raise(model_.SetHelpValue(category, caption, value_arg(params, 2)), excep);
    case kEnableProperty: {
      plat::Variant enable;
      if (FAILED(hr = plat::DispGetParam(&params, 2, plat::VT_BOOL, &enable, arg_err))) return hr;
      model_.EnableProperty(category, caption, enable.integer() != 0);
      return S_OK;
    }
    case kDelProperty: return answer(model_.DelProperty(category, caption));
    default: break;
  }
  // The choice-row methods: their row, then the index, number and text they carry.
  using Cmb = Model::Cmb;
  Cmb what = Cmb::count;
  std::int32_t index = 0, data = 0;
  std::string text;
  switch (member.id) {
    case kCmbGetCount: what = Cmb::count; break;
    case kCmbResetContent: what = Cmb::reset; break;
    case kCmbGetCurSel: what = Cmb::get_cur_sel; break;
    case kCmbSetCurSel: what = Cmb::set_cur_sel; break;
    case kCmbSetItemData: what = Cmb::set_item_data; break;
    case kCmbGetItemData: what = Cmb::get_item_data; break;
    case kCmbAddString: what = Cmb::add; break;
    case kCmbDeleteString: what = Cmb::remove; break;
    case kCmbInsertString: what = Cmb::insert; break;
    case kCmbFindString: what = Cmb::find; break;
    default: return DISP_E_MEMBERNOTFOUND;
  }
  // CmbAddString has its text at position 2, where the other methods with a third argument have an
  // index. CmbInsertString and CmbFindString therefore carry their text at position 3, and
  // CmbSetItemData its number there.
  if (what == Cmb::add) {
    if (FAILED(hr = plat::DispGetTextParam(&params, 2, &text, arg_err))) return hr;
  } else if (member.params >= 3) {
    if (FAILED(hr = plat::DispGetIntParam(&params, 2, &index, arg_err))) return hr;
    if (what == Cmb::set_item_data && FAILED(hr = plat::DispGetIntParam(&params, 3, &data, arg_err))) return hr;
    if ((what == Cmb::insert || what == Cmb::find) && FAILED(hr = plat::DispGetTextParam(&params, 3, &text, arg_err)))
      return hr;
  }
  // The answer when no row can serve: a count of 0, and -1 for the others, because 0 could be a
  // real index or item number.
  const long none = what == Cmb::count ? 0 : -1;
  const int row = model_.find(category, caption);
  if (row < 0) return answer(none);
  // A category heading is refused whatever its editor, as only a property row with a list has
  // choices. The user gets a message and the caller the same answer as for an unknown row.
  if (model_.rows()[static_cast<std::size_t>(row)].editor != Editor::list ||
      model_.rows()[static_cast<std::size_t>(row)].is_category) {
    plat::ui().message_box(nullptr, prop_text(Text::wrong_type), "Fieldpad", plat::MB_OK);
    return answer(none);
  }
  // Arguments that the method does not have are still 0 or empty here. A reset leaves the caller's
  // result unset; the others return the model's number.
  const long got = model_.ChoiceMethod(what, row, index, data, text);
  return what == Cmb::reset ? S_OK : answer(got);
}

}  // namespace fieldpad
