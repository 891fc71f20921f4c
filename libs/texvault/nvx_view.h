// The editor's wrapper of the lit preview sphere: the material viewer's
// control in a dialog, driven by dispatch id. Without the viewer registered
// the dialog's control has no object and every call does nothing.
#pragma once

#include "libs/texvault/matlib.h"
#include "platform/com/dispatch.h"
#include "platform/ui/dlg_template.h"

namespace texvault {

// The viewer's class id and the dispatch ids of the calls made here; the
// place the editor's templates keep for it.
inline constexpr int kViewerPlace = 1205;
inline constexpr const char* kViewerClassId = "{242B1B8E-ED92-11D4-B335-F8E5B4A7B560}";
enum : plat::DISPID {
  kNvxSetSphTransparent = 6,
  kNvxSetSphShininnes = 7,
  kNvxSetSphColorF = 8,
  kNvxSetSphDiffuseF = 9,
  kNvxSetSphEmissionF = 10,
  kNvxSetSphSpecularF = 11,
};

class CNvxViewCtrl {
 public:
  // Makes the viewer's control `id` over the rectangle of control `place`
  // (a frame that stays when the viewer is not registered) and binds to it.
  void Create(plat::TmplDialog& dialog, int id, int place);
  // Bound to the Object control `id` of the dialog (nothing when it has no object).
  void Bind(plat::TmplDialog& dialog, int id);
  bool bound() const { return view_.get() != nullptr; }

  void Nvx_SetSphTransparent(float value);
  void Nvx_SetSphShininnes(float value);
  void Nvx_SetSphColorF(float r, float g, float b);
  void Nvx_SetSphDiffuseF(float r, float g, float b);
  void Nvx_SetSphEmissionF(float r, float g, float b);
  void Nvx_SetSphSpecularF(float r, float g, float b);

  // The sphere of a material record: its four colours, transparency and shininess.
  void ShowMaterial(const MatRecord& record);

 private:
  void call(plat::DISPID id, std::vector<plat::Variant> args);

  plat::ComPtr<plat::IDispatch> view_;
};

// Draws a picture stretched over the whole client area of control `id`,
// straight to its window; no picture: the no-texture bitmap.
void draw_texture_frame(plat::TmplDialog& dialog, int id, const plat::DecodedImage* picture);
// The same for a picture, and for a bitmap of the library's resources by name.
void draw_picture(plat::TmplDialog& dialog, int id, const plat::DecodedImage& picture);
void draw_bitmap(plat::TmplDialog& dialog, int id, const char* name);

}  // namespace texvault
