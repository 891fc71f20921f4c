/*
 * Drives the material preview control through IDispatch and paints pictures straight into dialog
 * controls. Create or Bind puts the control's interface into view_, and the setters send their
 * values through call, which does nothing while view_ is empty. On the drawing side,
 * draw_texture_frame and draw_bitmap pick an image and draw_picture paints it.
 */
#include "libs/texvault/nvx_view.h"

#include <map>

#include "platform/ui/embedded_res.h"
#include "platform/ui/ui.h"

namespace texvault {

void CNvxViewCtrl::Bind(plat::TmplDialog& dialog, int id) {
  // The old interface is dropped first, so a control without an object leaves the wrapper unbound
  // instead of tied to the previous one.
  view_ = {};
  plat::IUnknown* object = dialog.control_object(id);
  if (object) object->QueryInterface(plat::IID_IDispatch, view_.put_void());
}

void CNvxViewCtrl::Create(plat::TmplDialog& dialog, int id, int place) {
  plat::TmplControl control;
  control.id = id;
  control.cls = plat::TmplClass::Object;
  control.style = plat::WS_VISIBLE;
  control.rect = dialog.rect(place);
  control.name = "preview";
  control.class_id = kViewerClassId;
  view_ = {};
  if (!dialog.add_control(control)) return;
  Bind(dialog, id);
  // The placeholder covers the same rectangle, so it is hidden only once the viewer is really
  // bound.
  if (bound()) dialog.show(place, false);
}

void CNvxViewCtrl::call(plat::DISPID id, std::vector<plat::Variant> args) {
  if (view_) plat::dispatch_call(view_.get(), id, plat::DISPATCH_METHOD, args, nullptr);
}

void CNvxViewCtrl::Nvx_SetSphTransparent(float value) { call(kNvxSetSphTransparent, {plat::Variant::from_r4(value)}); }
void CNvxViewCtrl::Nvx_SetSphShininnes(float value) { call(kNvxSetSphShininnes, {plat::Variant::from_r4(value)}); }

namespace {
std::vector<plat::Variant> three(float r, float g, float b) {
  return {plat::Variant::from_r4(r), plat::Variant::from_r4(g), plat::Variant::from_r4(b)};
}
}  // namespace

void CNvxViewCtrl::Nvx_SetSphColorF(float r, float g, float b) { call(kNvxSetSphColorF, three(r, g, b)); }
void CNvxViewCtrl::Nvx_SetSphDiffuseF(float r, float g, float b) { call(kNvxSetSphDiffuseF, three(r, g, b)); }
void CNvxViewCtrl::Nvx_SetSphEmissionF(float r, float g, float b) { call(kNvxSetSphEmissionF, three(r, g, b)); }
void CNvxViewCtrl::Nvx_SetSphSpecularF(float r, float g, float b) { call(kNvxSetSphSpecularF, three(r, g, b)); }

void CNvxViewCtrl::ShowMaterial(const MatRecord& m) {
  // The setters would do nothing anyway when unbound; returning here spares building the arguments
  // of six calls.
  if (!view_) return;
  Nvx_SetSphColorF(m.color[0], m.color[1], m.color[2]);
  Nvx_SetSphDiffuseF(m.diffuse[0], m.diffuse[1], m.diffuse[2]);
  Nvx_SetSphSpecularF(m.specular[0], m.specular[1], m.specular[2]);
  Nvx_SetSphEmissionF(m.emission[0], m.emission[1], m.emission[2]);
  Nvx_SetSphTransparent(m.transparency);
  Nvx_SetSphShininnes(m.shininess);
}

namespace {

// A bitmap of the library's resources, decoded once.
const plat::DecodedImage& resource_picture(const std::string& name) {
  // The cache lives until the process ends. A std::map does not move its elements, so references
  // returned earlier stay valid while further pictures are added.
  static std::map<std::string, plat::DecodedImage> decoded;
  auto it = decoded.find(name);
  if (it != decoded.end()) return it->second;
  plat::DecodedImage out;
  std::string_view png;
  // A name without a resource is stored as an image without pixels, so the lookup is not repeated,
  // and draw_picture paints it white.
  if (plat::program_resources().picture(name, png)) plat::image_decode(plat::IMAGE_PNG, png.data(), png.size(), out);
  return decoded.emplace(name, std::move(out)).first->second;
}

}  // namespace

void draw_texture_frame(plat::TmplDialog& dialog, int id, const plat::DecodedImage* picture) {
  draw_picture(dialog, id, picture && !picture->pixels.empty() ? *picture : resource_picture("203"));
}

void draw_bitmap(plat::TmplDialog& dialog, int id, const char* name) { draw_picture(dialog, id, resource_picture(name)); }

void draw_picture(plat::TmplDialog& dialog, int id, const plat::DecodedImage& shown) {
  plat::UiBackend& ui = plat::ui();
  const plat::WindowHandle frame = ui.dialog_item(dialog.handle(), id);
  plat::Surface2D* surface = frame ? ui.window_surface(frame) : nullptr;
  if (!surface) return;
  const plat::UiRect client = dialog.rect(id);
  // The control's rectangle is moved to the origin, because the surface belongs to the control's
  // own window: left 10 and right 110 become 0 and 100.
  const plat::UiRect area{0, 0, client.right - client.left, client.bottom - client.top};
  if (shown.pixels.empty()) surface->fill_rect(area, 0xFFFFFF);
  else surface->draw_image(shown.pixels.data(), shown.width, shown.height, area, -1);
}

}  // namespace texvault
