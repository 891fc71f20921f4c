// The drawing program's document as the drawing export drives it: the view
// control of the export dialog (CVGAX), the export object with its two
// automation drivers, and every document call by dispatch id. Each call checks
// that its driver holds an object and answers 0 (or none) otherwise; a call
// the object refuses answers the same. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

// An automation driver: one dispatch object, called by dispatch id.
class CdwDriver {
 public:
  bool holds() const { return static_cast<bool>(object_); }
  void attach(plat::IDispatch* object) { object_ = plat::ComPtr<plat::IDispatch>::share(object); }
  void release() { object_ = {}; }
  plat::IDispatch* get() const { return object_.get(); }
  // The call's result; empty when nothing is held or the call failed.
  plat::Variant call(plat::DISPID id, std::uint16_t kind, const std::vector<plat::Variant>& args = {}) const;
  plat::Variant method(plat::DISPID id, const std::vector<plat::Variant>& args = {}) const {
    return call(id, plat::DISPATCH_METHOD, args);
  }
  void put(plat::DISPID id, const plat::Variant& value) const { call(id, plat::DISPATCH_PROPERTYPUT, {value}); }

 private:
  plat::ComPtr<plat::IDispatch> object_;
};

// The host window of the drawing program's view control. Its own namespace:
// the window layer's control wrappers have a class of the same name.
namespace cdw {
// The host window of the drawing program's view control.
class CVGAX {
 public:
  // Binds to the object a dialog's control made; false when there is none.
  bool Attach(plat::IUnknown* object);
  bool bound() const { return control_.holds(); }
  // The control's document (dispatch id 5): attached to the driver given.
  bool cdw_attach_main(CdwDriver& main) const;
  // View command 1..6 (dispatch id 24).
  void cdw_view_command(int command) const;

 private:
  CdwDriver control_;
};
}  // namespace cdw
using cdw::CVGAX;

// The export object: one per dialog.
struct CDW_EXPORT {
  const CVGAX* control = nullptr;
  CdwDriver main, second;
  // Read by the export walk: the sheet's margins and size.
  double values[4] = {22.0, 62.0, 203.0, 290.0};
};

int cdw_server_is_open(const CDW_EXPORT* e);
// Remembers the control and attaches the main driver to its document. 1.
int cdw_server_attach(CDW_EXPORT* e, const CVGAX* control);
// The second driver, when the main one holds an object and the second none. 1.
int cdw_server_create(CDW_EXPORT* e);
// The second driver, then the main one.
void cdw_server_release(CDW_EXPORT* e);

int cdw_doc_state(const CDW_EXPORT* e);
// The object's reference of what was added; 0 without a document.
int cdw_add_line(const CDW_EXPORT* e, double x1, double y1, double x2, double y2, int style);
int cdw_add_circle(const CDW_EXPORT* e, double x, double y, double radius, int style);
// A hatch whose boundary lines follow, up to cdw_end_object.
int cdw_begin_hatch(const CDW_EXPORT* e, int kind, double angle, double step1, double step2, double x, double y);
int cdw_end_object(const CDW_EXPORT* e);
int cdw_add_text(const CDW_EXPORT* e, double x, double y, double a, double b, double c, int flags, const char* text);
void cdw_close(const CDW_EXPORT* e);
// The outside program's file choice: the name chosen, empty when cancelled.
std::string cdw_choose_file(const CDW_EXPORT* e, const char* pattern, const char* default_name);
// Saves the document under the name, asked through cdw_choose_file (pattern
// "*.cdw", the proposed name) when empty. The save's answer (1 or 0), or -1
// without a document.
int cdw_save_document(CDW_EXPORT* e, const char* name);
// The proposed file name: the scene's name in the export folder (else the
// scene's, else the user folder) with the extension ".cdw".
std::string cdw_proposed_name();

// Text flags of a dimension (cdw_add_dimension's flags argument).
enum : int {
  CDW_DIM_VALUE = 1,      // the measured value
  CDW_DIM_PREFIX = 4,     // field 0 of the texts before it
  CDW_DIM_TWO_FIELDS = 32,
  CDW_DIM_ONE_FIELD = 64,
  CDW_DIM_SUFFIX = 128,
};
// A dimension through its parameter object; its reference, or 0 when a part
// of the parameter object is missing. texts: fields separated by "~".
int cdw_add_dimension(CDW_EXPORT* e, const double p1[2], const double p2[2], const double p3[2], int orientation,
                      const char* texts, int flags);

// The tag that marks the data blobs of draft annotation objects.
std::uint32_t* draft_blob_tag_ptr();
