/*
 * Turns dispatch calls into changes of a material and shows that material through a Preview. A
 * call has its arguments converted to floats, stored in the material and followed by the repaint
 * callback, if one is set; the next paint then picks up the new values. Drawing on a surface takes
 * the same path through render. Apart from this, the control keeps an extent that it can write to
 * and read from a small byte format.
 */
#include "libs/glimvue/control.h"

#include <optional>
#include <string>

#include "platform/ui/ui.h"

namespace glimvue {
namespace {

// Raised in the constructor and lowered in the destructor, so alive() tells whether controls are
// still held somewhere.
std::atomic<int> g_alive{0};

// The last number of an entry is its parameter count. For the float methods invoke_member uses it
// as the loop bound over an array of three, so it must not exceed 3.
std::vector<plat::Member> members() {
  const auto method = plat::MemberKind::method;
  return {{"Nvx_SetBkColor", kSetBkColor, method, 3},         {"Nvx_SetSphColor", kSetSphColor, method, 3},
          {"Nvx_SetSphDiffuse", kSetSphDiffuse, method, 3},   {"Nvx_SetSphEmission", kSetSphEmission, method, 3},
          {"Nvx_SetSphSpecular", kSetSphSpecular, method, 3}, {"Nvx_SetSphTransparent", kSetSphTransparent, method, 1},
          {"Nvx_SetSphShininnes", kSetSphShininnes, method, 1}, {"Nvx_SetSphColorF", kSetSphColorF, method, 3},
          {"Nvx_SetSphDiffuseF", kSetSphDiffuseF, method, 3}, {"Nvx_SetSphEmissionF", kSetSphEmissionF, method, 3},
          {"Nvx_SetSphSpecularF", kSetSphSpecularF, method, 3}};
}

// A float argument (any number converts).
HRESULT float_param(plat::DISPPARAMS& params, std::uint32_t position, float* out, std::uint32_t* arg_err) {
  // The conversion to VT_R4 happens in DispGetParam; on failure out keeps its old value.
  plat::Variant v;
  const HRESULT hr = plat::DispGetParam(&params, position, plat::VT_R4, &v, arg_err);
  if (SUCCEEDED(hr)) *out = static_cast<float>(v.real());
  return hr;
}

}  // namespace

// Creating the Preview here does not yet set up GL; that waits for the first paint, when a size is
// known.
NvxViewCtrl::NvxViewCtrl(std::function<void*(void*, NvxViewCtrl&)> make_window)
    : TableDispatch(IID_INvxViewCtrl, members()),
      preview_(std::make_unique<Preview>(plat::gl_provider())),
      make_window_(std::move(make_window)) {
  ++g_alive;
}

NvxViewCtrl::~NvxViewCtrl() { --g_alive; }

int NvxViewCtrl::alive() { return g_alive.load(); }

// Adds the two interfaces the base is not asked about here. Each cast selects its own base
// subobject, and each pointer handed out carries a reference the caller must release.
HRESULT NvxViewCtrl::QueryInterface(const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  if (iid == plat::IID_IControlWindow) {
    *out = static_cast<plat::IControlWindow*>(this);
    AddRef();
    return S_OK;
  }
  if (iid == plat::IID_IControlDraw) {
    *out = static_cast<plat::IControlDraw*>(this);
    AddRef();
    return S_OK;
  }
  return TableDispatch::QueryInterface(iid, out);
}

void* NvxViewCtrl::CreateControlWindow(void* parent) { return make_window_ ? make_window_(parent, *this) : nullptr; }

// Each entry takes 8 bytes, 16 in all. With extent_cx = 300 the first is 03 5F 63 78 2C 01 00 00:
// the length, "_cx", then 300 with its low byte first.
std::vector<std::uint8_t> NvxViewCtrl::save_extent() const {
  std::vector<std::uint8_t> out;
  for (const auto& [name, value] : {std::pair<const char*, std::uint32_t>{"_cx", extent_cx}, {"_cy", extent_cy}}) {
    const std::string n = name;
    out.push_back(static_cast<std::uint8_t>(n.size()));
    out.insert(out.end(), n.begin(), n.end());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  return out;
}

// Values are collected in optionals and copied to the members at the end, so a refusal halfway
// changes nothing. If a name occurs twice, the later value wins.
bool NvxViewCtrl::load_extent(const std::vector<std::uint8_t>& bytes) {
  std::optional<std::uint32_t> cx, cy;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = bytes[at++];
    // After the length byte, at is at most bytes.size(), so the subtraction cannot wrap. The one
    // check covers both the name and the four value bytes after it.
    if (bytes.size() - at < length + 4) return false;
    const std::string name(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    at += 4;
    if (name == "_cx") cx = value;
    else if (name == "_cy") cy = value;
  }
  if (!cx || !cy) return false;
  extent_cx = *cx;
  extent_cy = *cy;
  return true;
}

void NvxViewCtrl::DrawControl(plat::Surface2D& surface) {
  std::vector<std::uint32_t> pixels;
  render(surface.width(), surface.height(), pixels);
  // The result of render is not needed: without GL the pixels still hold a blank framed picture.
  // They are empty just when the surface has no positive size.
  if (!pixels.empty()) surface.draw_image(pixels.data(), surface.width(), surface.height(),
                                          {0, 0, surface.width(), surface.height()}, -1);
}

HRESULT NvxViewCtrl::invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                                   plat::Variant*, plat::EXCEPINFO*, std::uint32_t* arg_err) {
  // Property reads and writes are turned away; the table holds methods alone.
  if (!(flags & plat::DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  float f[3] = {};
  HRESULT hr = S_OK;
  // Relies on the order of the ids: 1 to 5 take integers, the later ones floats. An integer 51
  // becomes 51 / 255 = 0.2.
  if (member.id <= kSetSphSpecular) {
    // Integers meant as 0..255, divided by 255 and never clamped.
    for (std::uint32_t i = 0; i < 3; ++i) {
      std::int32_t n = 0;
      if (FAILED(hr = plat::DispGetIntParam(&params, i, &n, arg_err))) return hr;
      f[i] = static_cast<float>(n) / 255.0f;
    }
  } else {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(member.params); ++i)
      if (FAILED(hr = float_param(params, i, &f[i], arg_err))) return hr;
  }
  // Writes three components and leaves a fourth alone, so setting a colour keeps the alpha that
  // set_transparent put into ambient and diffuse.
  const auto rgb = [&f](auto& target) {
    for (int i = 0; i < 3; ++i) target[static_cast<std::size_t>(i)] = f[i];
  };
  // By now all arguments have converted, so a bad one has already returned without touching the
  // material or asking for a repaint.
  switch (member.id) {
    case kSetBkColor: rgb(material_.background); break;
    case kSetSphColor: case kSetSphColorF: rgb(material_.ambient); break;
    case kSetSphDiffuse: case kSetSphDiffuseF: rgb(material_.diffuse); break;
    case kSetSphEmission: case kSetSphEmissionF: rgb(material_.emission); break;
    case kSetSphSpecular: case kSetSphSpecularF: rgb(material_.specular); break;
    case kSetSphTransparent: material_.set_transparent(f[0]); break;
    case kSetSphShininnes: material_.shininess = f[0]; break;
    default: return DISP_E_MEMBERNOTFOUND;
  }
  if (repaint) repaint();
  return S_OK;
}

}  // namespace glimvue
