/*
 * Turns the drawing export's calls into automation calls by dispatch id on the drawing program's
 * document. CdwDriver::call is the gate to the object: the drawing functions pack their arguments
 * as Variants, go through it and unpack the result with int_of, text_of or driver_of, so a missing
 * object and a refused call both end as 0, an empty string or an empty driver. cdw_server_attach
 * fills main from the view control and has to come first; cdw_close needs main still held, so it
 * precedes cdw_server_release.
 */
#include "exchange/kompas/cdw_doc.h"

#include <cmath>
#include <vector>

#include "cdwdraw/cdwdraw.h"
#include "core/app/app_record.h"
#include "platform/text/codepage.h"

namespace {

using plat::Variant;

Variant text_arg(const char* cp1251) { return Variant::from_text(plat::cp1251_to_utf16(cp1251 ? cp1251 : "")); }

// A result as a whole number; 0 for none and for what is not one.
int int_of(const Variant& v) {
  // The range test is negated so that NaN, which fails the comparison, also gives 0; a cast of a
  // value outside int would be undefined. 3.9 becomes 3, and 2147483647 itself already gives 0.
  const auto n = v.to_double();
  if (v.is_empty() || !n || !(std::fabs(n.value) < 2147483647.0)) return 0;
  return static_cast<int>(n.value);
}

std::string text_of(const Variant& v) {
  const auto t = v.to_text();
  return v.is_empty() || !t ? std::string() : plat::utf16_to_cp1251(t.value);
}

// A driver attached to the object a call returned; empty when it returned none.
CdwDriver driver_of(const Variant& v) {
  CdwDriver d;
  if (v.vt() == plat::VT_DISPATCH && v.dispatch()) d.attach(v.dispatch());
  return d;
}

std::uint32_t g_draft_blob_tag = 402;

}  // namespace

Variant CdwDriver::call(plat::DISPID id, std::uint16_t kind, const std::vector<Variant>& args) const {
  Variant result;
  if (!object_) return result;
  plat::EXCEPINFO excep{};
  // A failed call may leave something in result, so it is emptied and callers see the same as with
  // no object held. The exception record is cleared on both paths, since its strings are the
  // caller's to free.
  if (FAILED(plat::dispatch_call(object_.get(), id, kind, args, &result, &excep))) result = Variant();
  plat::excepinfo_clear(&excep);
  return result;
}

bool cdw::CVGAX::Attach(plat::IUnknown* object) {
  // The old object goes first, so a failed attach leaves the host unbound instead of still driving
  // the previous control.
  control_.release();
  if (!object) return false;
  plat::ComPtr<plat::IDispatch> dispatch;
  if (FAILED(object->QueryInterface(plat::IID_IDispatch, dispatch.put_void()))) return false;
  control_.attach(dispatch.get());
  return true;
}

bool cdw::CVGAX::cdw_attach_main(CdwDriver& main) const {
  main = driver_of(control_.method(cdwdraw::kControlDocument));
  return main.holds();
}

void cdw::CVGAX::cdw_view_command(int command) const {
  control_.method(cdwdraw::kControlViewCommand, {Variant::from_i4(command)});
}

int cdw_server_is_open(const CDW_EXPORT* e) { return e && e->main.holds() ? 1 : 0; }

// Answers 1 even when no document was found; cdw_server_is_open tells whether one is held. The
// control is kept as a bare pointer and has to outlive its use through e; a null one leaves main
// as it was.
int cdw_server_attach(CDW_EXPORT* e, const CVGAX* control) {
  e->control = control;
  if (control) control->cdw_attach_main(e->main);
  return 1;
}

int cdw_server_create(CDW_EXPORT* e) {
  // A second driver already held is kept, so repeated calls ask main only until one is obtained.
  if (e->main.holds() && !e->second.holds()) e->second = driver_of(e->main.method(cdwdraw::kDocSecond));
  return 1;
}

void cdw_server_release(CDW_EXPORT* e) {
  e->second.release();
  e->main.release();
}

int cdw_doc_state(const CDW_EXPORT* e) {
  return e->main.holds() ? int_of(e->main.call(cdwdraw::kDocState, plat::DISPATCH_PROPERTYGET)) : 0;
}

int cdw_add_line(const CDW_EXPORT* e, double x1, double y1, double x2, double y2, int style) {
  return int_of(e->main.method(cdwdraw::kDocAddLine, {Variant::from_r8(x1), Variant::from_r8(y1), Variant::from_r8(x2),
                                                      Variant::from_r8(y2), Variant::from_i4(style)}));
}

int cdw_add_circle(const CDW_EXPORT* e, double x, double y, double radius, int style) {
  return int_of(e->main.method(cdwdraw::kDocAddCircle, {Variant::from_r8(x), Variant::from_r8(y),
                                                        Variant::from_r8(radius), Variant::from_i4(style)}));
}

int cdw_begin_hatch(const CDW_EXPORT* e, int kind, double angle, double step1, double step2, double x, double y) {
  return int_of(e->main.method(cdwdraw::kDocBeginHatch, {Variant::from_i4(kind), Variant::from_r8(angle),
                                                         Variant::from_r8(step1), Variant::from_r8(step2),
                                                         Variant::from_r8(x), Variant::from_r8(y)}));
}

int cdw_end_object(const CDW_EXPORT* e) { return int_of(e->main.method(cdwdraw::kDocEndObject)); }

int cdw_add_text(const CDW_EXPORT* e, double x, double y, double a, double b, double c, int flags, const char* text) {
  return int_of(e->main.method(cdwdraw::kDocAddText, {Variant::from_r8(x), Variant::from_r8(y), Variant::from_r8(a),
                                                      Variant::from_r8(b), Variant::from_r8(c),
                                                      Variant::from_i4(flags), text_arg(text)}));
}

void cdw_close(const CDW_EXPORT* e) { e->main.method(cdwdraw::kDocClose); }

std::string cdw_choose_file(const CDW_EXPORT* e, const char* pattern, const char* default_name) {
  return text_of(e->main.method(cdwdraw::kDocChooseFile,
                                {text_arg(pattern), text_arg(default_name), text_arg(""), Variant::from_bool(true)}));
}

int cdw_save_document(CDW_EXPORT* e, const char* name) {
  if (!e->main.holds() || !cdw_doc_state(e)) return -1;
  std::string path = name ? name : "";
  if (path.empty()) path = cdw_choose_file(e, "*.cdw", cdw_proposed_name().c_str());
  const Variant saved = e->main.method(cdwdraw::kDocSaveAs, {text_arg(path.c_str())});
  // Compared with 0 and not with 1, since an automation true is -1.
  return int_of(saved) != 0 ? 1 : 0;
}

std::string cdw_proposed_name() {
  // With no export folder set, the scene "/work/flat.v2.abc" gives "/work/flat.v2.cdw": only the
  // part from the last dot goes, and a name such as ".abc" keeps its leading dot. Without
  // app_record the default name stands, with no folder.
  std::string folder, name = "Чертеж";
  if (app_record) {
    const std::string scene = app_record->scene_file;
    const std::size_t cut = scene.find_last_of("/\\");
    if (!scene.empty()) {
      name = cut == std::string::npos ? scene : scene.substr(cut + 1);
      if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    }
    // cut is npos for an empty scene as well as for one without a folder, so both fall to the user
    // folder.
    folder = app_record->export_folder[0] ? app_record->export_folder
             : cut != std::string::npos   ? scene.substr(0, cut + 1)
                                          : app_record->user_folder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  }
  return folder + name + ".cdw";
}

int cdw_add_dimension(CDW_EXPORT* e, const double p1[2], const double p2[2], const double p3[2], int orientation,
                      const char* texts, int flags) {
  if (!e->main.holds()) return 0;
  const CdwDriver p = driver_of(e->main.method(cdwdraw::kDocParam, {Variant::from_i2(cdwdraw::kParamDimension)}));
  const CdwDriver t = driver_of(p.method(cdwdraw::kDimText));
  const CdwDriver d = driver_of(p.method(cdwdraw::kDimDrawing));
  const CdwDriver s = driver_of(p.method(cdwdraw::kDimSource));
  // Calls on an empty p answer empty as well, so one test after them covers all the parts.
  if (!p.holds() || !t.holds() || !d.holds() || !s.holds()) return 0;
  d.method(cdwdraw::kDrawingInit);
  d.put(5, Variant::from_i4(0));
  d.put(6, Variant::from_i2(0));
  d.put(3, Variant::from_i2(2));
  d.put(4, Variant::from_i2(2));
  d.put(8, Variant::from_r8(-30.0));
  d.put(9, Variant::from_i4(20));
  s.method(cdwdraw::kSourceInit);
  const double points[6] = {p1[0], p1[1], p2[0], p2[1], p3[0], p3[1]};
  // Ids 1 to 6 take x and y in turn: the y of p2 is points[3] and goes to id 4.
  for (int i = 0; i < 6; ++i) s.put(i + 1, Variant::from_r8(points[i]));
  s.put(cdwdraw::kSourceKind, Variant::from_i2(1));
  s.put(cdwdraw::kSourceOrientation, Variant::from_i2(static_cast<std::int16_t>(orientation)));
  t.method(cdwdraw::kTextInit, {Variant::from_bool(false)});
  t.put(cdwdraw::kTextValue, Variant::from_i4(0));
  const CdwDriver c = driver_of(e->main.method(cdwdraw::kDocParam, {Variant::from_i2(cdwdraw::kParamTextItem)}));
  const CdwDriver a = driver_of(t.method(cdwdraw::kTextItems));
  if (!c.holds() || !a.holds()) return 0;
  const auto flag = [&t](int bit) { t.method(cdwdraw::kTextFlag, {Variant::from_i4(bit), Variant::from_bool(true)}); };
  // Flags without a text go first; 4, 32, 64 and 128 are absent here because they are set below
  // together with their fields.
  for (int bit : {int(CDW_DIM_VALUE), 2, 8, 16, 256, 512, 1024, 2048})
    if (flags & bit) flag(bit);
  // The texts' fields are taken in order by the flags that carry them.
  std::vector<std::string> fields;
  const std::string all = texts ? texts : "";
  // The split yields at least one field, even for an empty text; "a~" yields "a" and an empty one.
  for (std::size_t from = 0;;) {
    const std::size_t at = all.find('~', from);
    fields.push_back(all.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  // next runs on across the calls of append, so a flag that is not set uses up no field. With
  // flags 36 and "a~b~c" the prefix takes "a" and the two-field flag "b" and "c"; a missing field
  // goes in as empty text, surplus ones are dropped.
  std::size_t next = 0;
  const auto append = [&](int count) {
    for (int i = 0; i < count; ++i, ++next) {
      c.put(cdwdraw::kItemText, text_arg(next < fields.size() ? fields[next].c_str() : ""));
      a.method(cdwdraw::kItemsAppend, {Variant::from_i4(-1), Variant::from_dispatch(c.get())});
    }
  };
  const struct {
    int bit, count;
  } carried[] = {{CDW_DIM_PREFIX, 1}, {CDW_DIM_TWO_FIELDS, 2}, {CDW_DIM_ONE_FIELD, 1}, {CDW_DIM_SUFFIX, 1}};
  for (const auto& k : carried)
    if (flags & k.bit) flag(k.bit), append(k.count);
  return int_of(e->main.method(cdwdraw::kDocAddDimension, {Variant::from_dispatch(p.get())}));
}

// Hands out the variable itself, so the low half written by kompas_install is what the print scale
// hook reads later.
std::uint32_t* draft_blob_tag_ptr() { return &g_draft_blob_tag; }
