/*
 * Scriptable drawing control: callers reach it through dispatch calls, and one class, Object,
 * plays each role in the tree, its role choosing both its member table and its behaviour. A
 * Control creates its Document, and every object made from there shares the same Drawing. Each
 * member call is first written to the drawing's log, then carried out: drawing calls append items,
 * while puts on parameter parts only store values. AddDimension later gathers those stored values
 * into one item. Saving writes the log rather than the items, so log line formats are file
 * formats. Changes to the picture are announced through the drawing's changed callback, when one
 * is set.
 */
#include "libs/cdwdraw/drawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/com/classes.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

namespace cdwdraw {
namespace {

// Our objects answer this interface with themselves, so a parameter object
// handed back can be read.
constexpr plat::IID kObjectIid{0x0D7E6C21, 0x33B5, 0x4E0F, {0x8B, 0x52, 0x1F, 0x6A, 0x90, 0xC4, 0x2E, 0x71}};
// Every role hands this id to the TableDispatch base. It differs from kObjectIid by one digit and
// must stay distinct, because QueryInterface answers kObjectIid itself before asking the base.
constexpr plat::IID kDispatchIid{0x0D7E6C22, 0x33B5, 0x4E0F, {0x8B, 0x52, 0x1F, 0x6A, 0x90, 0xC4, 0x2E, 0x71}};

std::atomic<int> g_alive{0};
// Null until set_window_maker is called; until then the control works without a window.
WindowMaker g_window_maker = nullptr;

// Gives the member table the base class is built with. For the drawing calls the last number
// covers the argument positions read later: AddLine has 5 and document_call reads positions 0 to
// 4.
std::vector<plat::Member> members_of(Role role) {
  using plat::MemberKind;
  constexpr MemberKind M = MemberKind::method, P = MemberKind::property;
  switch (role) {
    case Role::Control: return {{"Document", kControlDocument, M, 0}, {"ViewCommand", kControlViewCommand, M, 1}};
    case Role::Document:
      return {{"State", kDocState, P, 0},          {"AddLine", kDocAddLine, M, 5},
              {"AddCircle", kDocAddCircle, M, 4},  {"Second", kDocSecond, M, 0},
              {"Param", kDocParam, M, 1},          {"AddText", kDocAddText, M, 7},
              {"EndObject", kDocEndObject, M, 0},  {"ChooseFile", kDocChooseFile, M, 4},
              {"BeginHatch", kDocBeginHatch, M, 6}, {"AddDimension", kDocAddDimension, M, 1},
              {"Close", kDocClose, M, 0},          {"SaveAs", kDocSaveAs, M, 1}};
    case Role::Second: return {{"State", kDocState, P, 0}};
    case Role::DimensionParam:
      return {{"Text", kDimText, M, 0}, {"Drawing", kDimDrawing, M, 0}, {"Source", kDimSource, M, 0}};
    case Role::DrawingPart:
      return {{"Init", kDrawingInit, M, 0}, {"V3", 3, P, 0}, {"V4", 4, P, 0}, {"V5", 5, P, 0},
              {"V6", 6, P, 0},             {"V8", 8, P, 0}, {"V9", 9, P, 0}};
    // Ids 1 to 6 are the three points in x, y order. add_dimension reads them in a loop by number,
    // so they must stay consecutive.
    case Role::SourcePart:
      return {{"Init", kSourceInit, M, 0}, {"X1", 1, P, 0}, {"Y1", 2, P, 0}, {"X2", 3, P, 0}, {"Y2", 4, P, 0},
              {"X3", 5, P, 0},            {"Y3", 6, P, 0}, {"Orientation", kSourceOrientation, P, 0},
              {"Kind", kSourceKind, P, 0}};
    case Role::TextPart:
      return {{"Init", kTextInit, M, 1}, {"Value", kTextValue, P, 0}, {"SetFlag", kTextFlag, M, 2},
              {"Items", kTextItems, M, 0}};
    case Role::TextItem: return {{"Text", kItemText, P, 0}};
    case Role::TextItems: return {{"Append", kItemsAppend, M, 2}};
  }
  return {};
}

// The letter opens each log line and also stands for an object passed as an argument, so changing
// one changes the saved documents.
char tag_of(Role role) {
  switch (role) {
    case Role::Control: return 'C';
    case Role::Document: return 'M';
    case Role::Second: return 'N';
    case Role::DimensionParam: return 'P';
    case Role::DrawingPart: return 'D';
    case Role::SourcePart: return 'S';
    case Role::TextPart: return 'T';
    case Role::TextItem: return 'I';
    case Role::TextItems: return 'A';
  }
  return '?';
}

// Dispatch arguments are stored last first: with three arguments, position 0 is rgvarg[2]. The
// position must be below cArgs, or the unsigned subtraction wraps.
const plat::Variant& arg(const plat::DISPPARAMS& params, std::uint32_t position) {
  return params.rgvarg[params.cArgs - 1 - position];
}

// A real as the log writes it: shortest form, with a point.
std::string real_text(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  std::string s = buffer;
  // 5 prints as "5" and becomes "5.0"; 2.5 and 1e+20 already contain a mark. The 'n' keeps "inf"
  // and "nan" from getting a point.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

std::string value_text(const plat::Variant& v) {
  switch (v.vt()) {
    case plat::VT_R8: case plat::VT_R4: return real_text(v.real());
    case plat::VT_BOOL: return v.integer() ? "TRUE" : "FALSE";
    case plat::VT_BSTR: {
      const auto t = v.to_text();
      return "\"" + (t ? plat::utf16_to_cp1251(t.value) : std::string()) + "\"";
    }
    // An object of this library is logged by its role letter alone; a null or foreign object gives
    // "?".
    case plat::VT_DISPATCH: {
      const Object* o = Object::of(v.dispatch());
      return o ? std::string(1, tag_of(o->role())) : std::string("?");
    }
    case plat::VT_EMPTY: return "-";
    default: {
      const auto t = v.to_text();
      return t ? plat::utf16_to_cp1251(t.value) : std::string("?");
    }
  }
}

// A missing or unconvertible argument counts as 0 and does not fail the call.
double real_arg(const plat::DISPPARAMS& params, std::uint32_t position) {
  plat::Variant r;
  return SUCCEEDED(plat::DispGetParam(&params, position, plat::VT_R8, &r, nullptr)) ? r.real() : 0.0;
}

int int_arg(const plat::DISPPARAMS& params, std::uint32_t position) {
  std::int32_t v = 0;
  plat::DispGetIntParam(&params, position, &v, nullptr);
  return v;
}

std::string text_arg(const plat::DISPPARAMS& params, std::uint32_t position) {
  std::string s;
  plat::DispGetTextParam(&params, position, &s, nullptr);
  return s;
}

plat::Variant text_value(const std::string& cp1251) { return plat::Variant::from_text(plat::cp1251_to_utf16(cp1251)); }

// The box is min x, min y, max x, max y. Its contents mean nothing until any is true, so the first
// point sets all four values instead of being compared with them.
void grow(double box[4], bool& any, double x, double y) {
  if (!any) {
    box[0] = box[2] = x, box[1] = box[3] = y;
    any = true;
    return;
  }
  box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
}

// A circle keeps centre and radius in v: centre 10, 20 with radius 5 gives 5, 15 to 15, 25. A text
// counts only by its anchor point, and a hatch only by its boundary, so a hatch without lines adds
// nothing.
void grow_item(double box[4], bool& any, const Item& item) {
  switch (item.kind) {
    case Item::Line: grow(box, any, item.v[0], item.v[1]), grow(box, any, item.v[2], item.v[3]); break;
    case Item::Circle:
      grow(box, any, item.v[0] - item.v[2], item.v[1] - item.v[2]);
      grow(box, any, item.v[0] + item.v[2], item.v[1] + item.v[2]);
      break;
    case Item::Text: grow(box, any, item.v[0], item.v[1]); break;
    case Item::Hatch:
      for (const Item& b : item.boundary) grow_item(box, any, b);
      break;
    case Item::Dimension:
      for (int i = 0; i < 6; i += 2) grow(box, any, item.v[i], item.v[i + 1]);
      break;
  }
}

}  // namespace

// When this returns false the box has not been written and must not be read.
bool Drawing::extents(double box[4]) const {
  bool any = false;
  for (const Item& item : items) grow_item(box, any, item);
  return any;
}

// Centres the view on the drawing and leaves a tenth of the tighter direction free. A 100 by 50
// drawing in an 800 by 600 window gives ratios 8 and 12, so the scale is 7.2.
void Drawing::fit() {
  double box[4];
  if (!extents(box) || width <= 0 || height <= 0) {
    cx = cy = 0, scale = 0;  // fitted again once something is drawn
    return;
  }
  cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
  // The floor avoids dividing by zero for a flat drawing: a horizontal line has no height, and its
  // width then decides the scale.
  const double w = std::max(box[2] - box[0], 1e-9), h = std::max(box[3] - box[1], 1e-9);
  scale = 0.9 * std::min(width / w, height / h);
}

void Drawing::view_command(int command) {
  // A scale of 0 means not fitted yet, so zooming and panning get a real scale to start from.
  // Clearing needs none.
  if (scale <= 0 && command != kViewClear) fit();
  switch (command) {
    case kViewFit: fit(); break;
    case kViewZoomIn: scale *= 1.25; break;
    case kViewZoomOut: scale /= 1.25; break;
    case kViewPan:
      // Moves by a quarter of the window in drawing units: 800 wide at scale 2 is 100 units. An
      // empty drawing still has scale 0 here, hence the test.
      if (scale > 0) cx += width / 4.0 / scale;
      break;
    case kViewClear:
      items.clear();
      // open_hatch is an index into items, so it must not outlive them. The log is kept, and
      // document() still lists the calls made before the clearing.
      open_hatch = -1;
      scale = 0;
      break;
    default: break;  // redraw
  }
  if (changed) changed();
}

std::string Drawing::document() const {
  std::string out = "CDWDRAW 1\r\n";
  for (const std::string& line : log) out += line + "\r\n";
  return out;
}

void set_window_maker(WindowMaker maker) { g_window_maker = maker; }

// Builds the fixed parts recursively over the same drawing. The recursion ends because the
// innermost roles create nothing here. The order of the parts matters: a DimensionParam has text
// at 0, drawing at 1 and source at 2, and other methods fetch them by these indexes.
Object::Object(Role role, std::shared_ptr<Drawing> drawing)
    : TableDispatch(kDispatchIid, members_of(role)), role_(role), drawing_(std::move(drawing)) {
  ++g_alive;
  const auto make = [this](Role r) {
    parts_.emplace_back(static_cast<plat::IDispatch*>(new Object(r, drawing_)));
  };
  if (role_ == Role::Control) make(Role::Document);
  if (role_ == Role::DimensionParam) make(Role::TextPart), make(Role::DrawingPart), make(Role::SourcePart);
  if (role_ == Role::TextPart) make(Role::TextItems);
}

Object::~Object() { --g_alive; }

int Object::alive() { return g_alive.load(); }

// Returns a borrowed pointer, or null for an object that is not ours. The pointer is valid only
// while the caller keeps its own reference.
Object* Object::of(plat::IDispatch* object) {
  if (!object) return nullptr;
  void* self = nullptr;
  if (FAILED(object->QueryInterface(kObjectIid, &self)) || !self) return nullptr;
  auto* o = static_cast<Object*>(self);
  o->Release();  // the caller holds the object
  return o;
}

// The kObjectIid answer must be the Object pointer itself, since Object::of casts the void pointer
// straight back. The window interface is offered by the Control role alone.
HRESULT Object::QueryInterface(const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  if (iid == kObjectIid) {
    *out = this;
  } else if (iid == plat::IID_IControlWindow && role_ == Role::Control) {
    *out = static_cast<plat::IControlWindow*>(this);
  } else {
    return TableDispatch::QueryInterface(iid, out);
  }
  AddRef();
  return S_OK;
}

// The window receives the shared drawing, so it shows what the Document's calls add.
void* Object::CreateControlWindow(void* parent) {
  return role_ == Role::Control && g_window_maker ? g_window_maker(parent, drawing_) : nullptr;
}

// Borrowed as well; null past the end. The cast holds because parts_ is filled only with Objects.
Object* Object::part(int index) {
  return index < static_cast<int>(parts_.size()) ? static_cast<Object*>(parts_[std::size_t(index)].get()) : nullptr;
}

// A property never put, or one that does not convert to a number, reads as 0.
double Object::number(plat::DISPID id) const {
  const auto found = values_.find(id);
  if (found == values_.end()) return 0;
  const auto v = found->second.to_double();
  return v ? v.value : 0;
}

// Runs one call on any role. The log line is the role letter and member id, then the arguments
// from left to right: putting the real 5 into X1 of a source part logs "S1 5.0". It is written
// before the work, so property reads and failing calls are logged too.
HRESULT Object::invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                              plat::Variant* result, plat::EXCEPINFO*, std::uint32_t* arg_err) {
  const bool put = (flags & (plat::DISPATCH_PROPERTYPUT | plat::DISPATCH_PROPERTYPUTREF)) != 0;
  std::string line = tag_of(role_) + std::to_string(member.id);
  for (std::uint32_t i = 0; i < params.cArgs; ++i) line += " " + value_text(arg(params, i));
  drawing_->log.push_back(line);

  if (member.kind == plat::MemberKind::property) {
    // A put carries its new value in rgvarg[0]. Reading a property that was never put succeeds and
    // leaves the result as it was.
    if (put) {
      values_[member.id] = params.rgvarg[0];
    } else if (result) {
      if (role_ == Role::Document || role_ == Role::Second) *result = plat::Variant::from_i4(1);  // always ready
      else if (const auto found = values_.find(member.id); found != values_.end()) *result = found->second;
    }
    return S_OK;
  }
  // The caller may pass no result when it ignores the answer.
  const auto give = [result](plat::Variant v) {
    if (result) *result = std::move(v);
  };
  switch (role_) {
    case Role::Control:
      if (member.id == kControlDocument) {
        give(plat::Variant::from_dispatch(parts_[0].get()));
      } else {
        drawing_->view_command(int_arg(params, 0));
      }
      return S_OK;
    case Role::Document: return document_call(member.id, params, result);
    case Role::DimensionParam: {
      // These indexes follow the order in which the constructor made the parts.
      const int index = member.id == kDimText ? 0 : member.id == kDimDrawing ? 1 : 2;
      give(plat::Variant::from_dispatch(part(index)));
      return S_OK;
    }
    case Role::TextPart:
      // Flags accumulate: a bit once set is not cleared by later calls.
      if (member.id == kTextFlag) flags_ |= int_arg(params, 0);
      if (member.id == kTextItems) give(plat::Variant::from_dispatch(part(0)));
      else give(plat::Variant::from_bool(true));
      return S_OK;
    // Copies the item's text at the time of the call, so later changes to the item do not reach
    // the list. A foreign object or an item without text still adds an empty entry, and the answer
    // is the new count.
    case Role::TextItems: {
      plat::Variant item;
      if (FAILED(plat::DispGetParam(&params, 1, plat::VT_DISPATCH, &item, arg_err))) return DISP_E_TYPEMISMATCH;
      const Object* o = Object::of(item.dispatch());
      std::string text;
      if (o && o->role_ == Role::TextItem)
        if (const auto found = o->values_.find(kItemText); found != o->values_.end())
          if (const auto t = found->second.to_text()) text = plat::utf16_to_cp1251(t.value);
      texts_.push_back(text);
      give(plat::Variant::from_i4(static_cast<std::int32_t>(texts_.size())));
      return S_OK;
    }
    default: give(plat::Variant::from_bool(true)); return S_OK;  // the parts' initialisations
  }
}

HRESULT Object::document_call(plat::DISPID id, plat::DISPPARAMS& params, plat::Variant* result) {
  Drawing& d = *drawing_;
  const auto give = [result](plat::Variant v) {
    if (result) *result = std::move(v);
  };
  // While a hatch is open, lines go into its boundary and other kinds go to the drawing. The
  // answer is the number of items, so if the hatch is item 3, each of its boundary lines answers 3
  // as well.
  const auto add = [&](Item item) {
    if (d.open_hatch >= 0 && item.kind == Item::Line) d.items[std::size_t(d.open_hatch)].boundary.push_back(item);
    else d.items.push_back(std::move(item));
    give(plat::Variant::from_i4(static_cast<std::int32_t>(d.items.size())));
    if (d.changed) d.changed();
  };
  switch (id) {
    case kDocAddLine: {
      Item item{Item::Line, {real_arg(params, 0), real_arg(params, 1), real_arg(params, 2), real_arg(params, 3), 0, 0},
                int_arg(params, 4), {}, {}};
      add(std::move(item));
      return S_OK;
    }
    case kDocAddCircle: {
      Item item{Item::Circle, {real_arg(params, 0), real_arg(params, 1), real_arg(params, 2), 0, 0, 0},
                int_arg(params, 3), {}, {}};
      add(std::move(item));
      return S_OK;
    }
    case kDocSecond:
      // Made on first request and kept, so repeated calls return the same object. A Document has
      // no other parts, which is why index 0 is free for it.
      if (parts_.empty()) parts_.emplace_back(static_cast<plat::IDispatch*>(new Object(Role::Second, drawing_)));
      give(plat::Variant::from_dispatch(parts_[0].get()));
      return S_OK;
    case kDocParam: {
      const int kind = int_arg(params, 0);
      if (kind != kParamDimension && kind != kParamTextItem) {
        give(plat::Variant::from_dispatch(nullptr));
        return S_OK;
      }
      auto* made = new Object(kind == kParamDimension ? Role::DimensionParam : Role::TextItem, drawing_);
      give(plat::Variant::from_dispatch(made));
      // Gives up the creating reference; from here the returned variant keeps the object alive.
      made->Release();
      return S_OK;
    }
    case kDocAddText: {
      Item item{Item::Text, {real_arg(params, 0), real_arg(params, 1), real_arg(params, 3), 0, 0, 0},
                int_arg(params, 5), text_arg(params, 6), {}};
      add(std::move(item));
      return S_OK;
    }
    case kDocEndObject:
      // Answers the hatch's number counted from 1, so index 2 gives 3, and 0 when none was open.
      give(plat::Variant::from_i4(d.open_hatch >= 0 ? d.open_hatch + 1 : 0));
      d.open_hatch = -1;
      return S_OK;
    case kDocChooseFile: {
      plat::UiFileDialog dialog;
      const std::string pattern = text_arg(params, 0);
      // The pattern serves as both the label and the filter: "*.txt" becomes "*.txt|*.txt|". A
      // cancelled dialog answers with empty text.
      dialog.filter = pattern + "|" + pattern + "|";
      dialog.save = true;
      dialog.path = text_arg(params, 1);
      const bool chosen = plat::ui().choose_file(nullptr, dialog);
      give(text_value(chosen ? dialog.path : std::string()));
      return S_OK;
    }
    case kDocBeginHatch: {
      // Starting a hatch ends the previous one. The new index is set only after add() has appended
      // the item, so it points at this hatch; later appends do not move it.
      d.open_hatch = -1;
      Item item{Item::Hatch, {real_arg(params, 4), real_arg(params, 5), real_arg(params, 2), real_arg(params, 1), 0, 0},
                int_arg(params, 0), {}, {}};
      add(std::move(item));
      d.open_hatch = static_cast<int>(d.items.size()) - 1;
      return S_OK;
    }
    case kDocAddDimension: return add_dimension(params, result);
    case kDocSaveAs: {
      const std::string path = plat::cp1251_to_utf8(text_arg(params, 0));
      bool ok = false;
      if (!path.empty()) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // The log already holds this SaveAs call, so the saved file ends with it.
        const std::string bytes = d.document();
        ok = static_cast<bool>(out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
        // Buffered bytes may fail only when they are flushed, so success is decided after closing.
        out.close();
        ok = ok && !out.fail();
      }
      give(plat::Variant::from_bool(ok));
      return S_OK;
    }
    case kDocClose:
    default: return S_OK;
  }
}

// Turns a filled DimensionParam into one item: the source part's values 1 to 6 become the three
// points, its orientation the style, and the appended texts are joined, "10" and "mm" giving
// "10~mm". An argument that is no object is a type mismatch; an object of another kind answers 0
// and adds nothing.
HRESULT Object::add_dimension(plat::DISPPARAMS& params, plat::Variant* result) {
  plat::Variant given;
  if (FAILED(plat::DispGetParam(&params, 0, plat::VT_DISPATCH, &given, nullptr))) return DISP_E_TYPEMISMATCH;
  Object* p = Object::of(given.dispatch());
  if (!p || p->role_ != Role::DimensionParam) {
    if (result) *result = plat::Variant::from_i4(0);
    return S_OK;
  }
  Item item{Item::Dimension, {}, 0, {}, {}};
  const Object* source = p->part(2);
  for (int i = 0; i < 6; ++i) item.v[i] = source->number(i + 1);
  item.style = static_cast<int>(source->number(kSourceOrientation));
  const Object* items = p->part(0)->parts_.empty() ? nullptr : static_cast<const Object*>(p->part(0)->parts_[0].get());
  if (items)
    for (std::size_t i = 0; i < items->texts_.size(); ++i) item.text += (i ? "~" : "") + items->texts_[i];
  // Appended directly, so a dimension joins the drawing's items even while a hatch is open.
  drawing_->items.push_back(std::move(item));
  if (result) *result = plat::Variant::from_i4(static_cast<std::int32_t>(drawing_->items.size()));
  if (drawing_->changed) drawing_->changed();
  return S_OK;
}

namespace {

class HeadlessFactory final : public plat::FixedClassFactory {
 protected:
  plat::IUnknown* make() override { return make_control(); }
};

}  // namespace

// Each control starts with a new Drawing of its own; controls share nothing but the window maker
// and the count of live objects.
plat::IDispatch* make_control() { return new Object(Role::Control, std::make_shared<Drawing>()); }

// One factory serves every caller; it is built on first use and must not be deleted by them.
plat::IClassFactory& headless_factory() {
  static HeadlessFactory factory;
  return factory;
}

}  // namespace cdwdraw
