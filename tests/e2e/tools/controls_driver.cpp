// Hosts the suite's two controls as a dialog of the programs would: loads
// libFieldpad.so and libGlimvue.so by name from the program folder and
// registers each through its DllRegisterServer, finds their classes by
// ProgID, opens the template FORM.ui of the current folder (the property
// list 401, the preview 402, a picture strip 403, OK 1), fills them, lets
// the answer script play the user, and writes to standard output what the
// controls told and what their methods read back by dispatch id.
// Usage: controls_driver FORM (the backend as ORDEL_UI picks it).
#include <cstdio>
#include <optional>
#include <string>

#include "fieldpad/fieldpad.h"
#include "glimvue/glimvue.h"
#include "platform/com/classes.h"
#include "platform/com/safearray.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/titled_pics.h"
#include "platform/ui/ui.h"

namespace {

using plat::Variant;

// Goes by way of Windows-1251, so only characters of that code page come through.
Variant text(const char* utf8) { return Variant::from_text(plat::cp1251_to_utf16(plat::utf8_to_cp1251(utf8))); }
// A value with no text form is shown as its type number in angle brackets, so its output line is
// still written.
std::string utf8_of(const Variant& v) {
  const auto t = v.to_utf8();
  return t ? t.value : "<" + std::to_string(v.vt()) + ">";
}

// main installs it as the template finder, so the command line gives the form without its
// extension: "props" reads props.ui. On a failed read xml stays as it was.
bool find_form(const char* name, std::string& xml) {
  const std::optional<std::string> file = plat::read_file(std::string(name) + ".ui");
  if (!file) return false;
  xml = *file;
  return true;
}

// The state of one dialog run. fill takes the interfaces at WM_INITDIALOG, the event methods print
// while the dialog lives, and read_back lets go of them at WM_DESTROY.
struct Host final : fieldpad::IFieldpadEvents {
  // Both raw pointers own the reference that QueryInterface gave; read_back releases them by hand.
  plat::IDispatch* pad = nullptr;
  plat::IDispatch* preview = nullptr;
  plat::ComPtr<fieldpad::IFieldpadEventSource> events;

  void PropertyChanged(const std::string& c, const std::string& n, const Variant& v) override {
    std::printf("PropertyChanged %s|%s|%s\n", plat::cp1251_to_utf8(c).c_str(), plat::cp1251_to_utf8(n).c_str(),
                utf8_of(v).c_str());
  }
  // The last argument is passed by reference, so the handler answers the button by writing the new
  // value there.
  void ButtonClicked(const std::string& c, const std::string& n, short b, Variant& v) override {
    std::printf("ButtonClicked %s|%s|%d\n", plat::cp1251_to_utf8(c).c_str(), plat::cp1251_to_utf8(n).c_str(), b);
    v = text("выбрано");
  }
  // A failed call is printed and the run goes on with whatever result holds, so one failing method
  // does not hide the output of the later ones.
  Variant call(plat::IDispatch* object, plat::DISPID id, const std::vector<Variant>& args) {
    Variant result;
    const HRESULT hr = plat::dispatch_call(object, id, plat::DISPATCH_METHOD, args, &result, nullptr);
    if (FAILED(hr)) std::printf("method %d failed: %08X\n", static_cast<int>(id), static_cast<unsigned>(hr));
    return result;
  }

  void fill(plat::TmplDialog& d) {
    plat::IUnknown* a = d.control_object(401);
    plat::IUnknown* b = d.control_object(402);
    if (!a || !b || FAILED(a->QueryInterface(plat::IID_IDispatch, reinterpret_cast<void**>(&pad))) ||
        FAILED(b->QueryInterface(plat::IID_IDispatch, reinterpret_cast<void**>(&preview))) ||
        FAILED(a->QueryInterface(fieldpad::IID_IFieldpadEventSource, events.put_void()))) {
      std::printf("the controls are not there\n");
      d.end(-2);
      return;
    }
    // Subscribed before the rows are added, so events raised by the filling itself would be
    // printed too.
    events->Advise(this);
    // Lower bound 0 and three elements, which the indexes 0 to 2 of the loop fill exactly; one
    // entry more in kinds needs both numbers changed.
    plat::SAFEARRAY* array = plat::SafeArrayCreateVector(plat::VT_VARIANT, 0, 3);
    const char* kinds[] = {"ДСП", "МДФ", "Массив"};
    for (std::int32_t i = 0; i < 3; ++i) {
      const Variant item = text(kinds[i]);
      plat::SafeArrayPutElement(array, &i, &item);
    }
    // The value column mixes text, real, array and boolean variants. read_back asks for the same
    // category and caption pairs, so a renamed row must be renamed there as well.
    const struct {
      const char* category;
      const char* caption;
      Variant value;
      int button;
    } rows[] = {{"Общие", "Имя", text("шкаф"), 0},
                {"Общие", "Ширина", Variant::from_r8(600), 0},
                {"Общие", "Материал", Variant::from_array(array), 1},
                {"Вид", "Видимый", Variant::from_bool(true), 0},
                {"Вид", "Текстура", text(""), fieldpad::ButtonElipsis}};
    for (const auto& r : rows)
      call(pad, fieldpad::kAddProperty, {text(r.category), text(r.caption), r.value, text(" "),
                                         Variant::from_i4(r.button), Variant::from_bool(true)});
    // The background takes three 4-byte integers, the diffuse colour below three 4-byte reals; the
    // variant types differ on purpose of the two calls.
    call(preview, glimvue::kSetBkColor, {Variant::from_i4(230), Variant::from_i4(230), Variant::from_i4(230)});
    call(preview, glimvue::kSetSphDiffuseF, {Variant::from_r4(0.2f), Variant::from_r4(0.4f), Variant::from_r4(0.8f)});
    // A form without the strip is accepted; only its pictures are left out.
    if (plat::CTitledPicsWnd* strip = d.pictures(403)) {
      for (int i = 0; i < 3; ++i) {
        plat::StripPicture p;
        p.width = p.height = 48;
        // Only one colour byte changes from picture to picture: 0x00303030, 0x00703030,
        // 0x00B03030. A fifth picture would carry out of that byte.
        p.pixels.assign(48 * 48, 0x00303030u + 0x00400000u * static_cast<std::uint32_t>(i));
        strip->AddPicture(std::move(p), plat::utf8_to_cp1251("Образец " + std::to_string(i + 1)));
      }
    }
  }

  // Runs from WM_DESTROY, so the values are those left at the end, whether the dialog closed by OK
  // or Cancel.
  void read_back() {
    const char* rows[][2] = {{"Общие", "Имя"}, {"Общие", "Ширина"}, {"Общие", "Материал"}, {"Вид", "Видимый"},
                             {"Вид", "Текстура"}};
    for (const auto& r : rows)
      std::printf("GetValue %s|%s = %s\n", r[0], r[1], utf8_of(call(pad, fieldpad::kGetValue, {text(r[0]), text(r[1])})).c_str());
    std::printf("CmbGetCount = %s\n",
                utf8_of(call(pad, fieldpad::kCmbGetCount, {text("Общие"), text("Материал")})).c_str());
    std::printf("GetFirstColumnWidth = %s\n", utf8_of(call(pad, fieldpad::kGetFirstColumnWidth, {})).c_str());
    // Ends the subscription while this Host still exists, since the source was given its bare
    // address.
    events->Advise(nullptr);
    pad->Release();
    preview->Release();
    pad = preview = nullptr;
  }

  // Static, because run_modal takes a plain function; the Host comes back through context.
  static std::intptr_t proc(plat::TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t, void* context) {
    auto& self = *static_cast<Host*>(context);
    switch (m) {
      case plat::WM_INITDIALOG: self.fill(d); return 1;
      case plat::WM_COMMAND:
        // The low word is the control's id and the high word its notification code.
        if (plat::lo_word(w) == 403) {
          std::printf("strip code %u, picture %d\n", plat::hi_word(w), d.pictures(403)->selected());
        } else if (plat::lo_word(w) == plat::IDOK || plat::lo_word(w) == plat::IDCANCEL) {
          // The button's id becomes the result of run_modal, and main turns IDOK into exit code 0.
          d.end(static_cast<int>(plat::lo_word(w)));
        }
        return 0;
      case plat::WM_DESTROY:
        if (self.pad) self.read_back();
        return 0;
      default: return 0;
    }
  }
};

// The handle goes out through lib, so the library stays with the caller after registration. A
// library that does not load and a missing entry both count as E_FAIL.
bool register_library(const char* name, plat::DynLib& lib) {
  lib = plat::DynLib::load(name);
  using RegisterFn = HRESULT (*)();
  const auto reg = lib ? lib.function<RegisterFn>("DllRegisterServer") : nullptr;
  const HRESULT hr = reg ? reg() : E_FAIL;
  std::printf("%s registered: %s\n", name, SUCCEEDED(hr) ? "yes" : "no");
  return SUCCEEDED(hr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: controls_driver FORM\n");
    return 2;
  }
  if (plat::qtui::ui_start_from_environment(argc, argv) == plat::qtui::UiStart::Failed) return 1;
  // Declared before host and so destroyed after it: the event source pointer in Host goes before
  // the library handles.
  plat::DynLib fieldpad_lib, glimvue_lib;
  if (!register_library("Fieldpad.dll", fieldpad_lib) || !register_library("Glimvue.dll", glimvue_lib)) return 1;
  // A ProgID that is not found prints "none" and does not stop the run.
  for (const char* progid : {fieldpad::kProgId, glimvue::kProgId}) {
    plat::CLSID clsid{};
    const HRESULT hr = plat::CLSIDFromProgID(progid, &clsid);
    std::printf("%s = %s\n", progid, SUCCEEDED(hr) ? plat::guid_text(clsid).c_str() : "none");
  }
  // Must come before run_modal, which gets only the form's name.
  plat::tmpl_set_finder(find_form);
  Host host;
  const int code = plat::tmpl_host().run_modal(nullptr, argv[1], Host::proc, &host, 0);
  std::printf("dialog ended with %d\n", code);
  std::fflush(stdout);
  return code == plat::IDOK ? 0 : 1;
}
