// The program's wrappers of the controls and servers it drives by dispatch
// id: the material preview control, the outside drawing program's view
// control and its automation objects, and the material library editor.
// Each control wrapper stands for an object control of a template dialog,
// made there from its class id (Create) or found there (Bind). A failed call
// throws plat::ComError; the dialog procedures the toolkit calls run inside
// its guard, which reports it. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/ui/dlg_template.h"

// An object control of a fixed class on a dialog.
class CComControl {
 public:
  // The dialog's control `id`; false when it has none that takes calls.
  bool Bind(plat::TmplDialog& dialog, int id);
  // A new control of the class at the rectangle, then bound; false when the
  // class is not there to make (nothing is added then).
  bool Create(plat::TmplDialog& dialog, int id, const plat::UiRect& rect);
  bool bound() const { return static_cast<bool>(dispatch_); }
  plat::IDispatch* dispatch() const { return dispatch_.get(); }

 protected:
  explicit CComControl(const plat::CLSID& clsid) : clsid_(clsid) {}
  plat::Variant call(plat::DISPID id, const std::vector<plat::Variant>& args);

 private:
  plat::CLSID clsid_;
  plat::ComPtr<plat::IDispatch> dispatch_;
};

// The material preview control: the sphere's look, floats passed as floats.
class CNvxViewCtrl : public CComControl {
 public:
  CNvxViewCtrl();
  void Nvx_SetSphTransparent(float value);
  void Nvx_SetSphShininnes(float value);
  void Nvx_SetSphColorF(float r, float g, float b);
  void Nvx_SetSphDiffuseF(float r, float g, float b);
  void Nvx_SetSphEmissionF(float r, float g, float b);
  void Nvx_SetSphSpecularF(float r, float g, float b);
};

// The outside drawing program's view control: its one view command.
class CVGAX : public CComControl {
 public:
  CVGAX();
  void ViewCommand(long command);
};

// A dispatch driver of the drawing program's automation objects: one object
// held (none: every call throws E_POINTER).
struct CDW_DRIVER {
  plat::ComPtr<plat::IDispatch> object;
};
// The child object (property 5) attached to `child`, which gives up what it held.
void cdw_attach_child(CDW_DRIVER& driver, CDW_DRIVER& child);
// The child object (property 5); the caller owns the reference.
plat::ComPtr<plat::IDispatch> cdw_get_child(CDW_DRIVER& driver);
// The indexed object (method 9).
plat::ComPtr<plat::IDispatch> cdw_get_indexed(CDW_DRIVER& driver, std::int16_t index);
// The document closed (method 82), as the export dialog's end calls it.
void cdw_call_on_close(CDW_DRIVER& driver);
// The export call (method 42): its text.
std::string cdw_export_call(CDW_DRIVER& driver, const std::string& a, const std::string& b, const std::string& c,
                            bool flag);

// Edits a material library in its own editor, owned by the window; the
// call's result code, or -1 when the editor cannot be made or the call fails.
int material_library_edit(plat::WindowHandle owner, const char* library_path);
