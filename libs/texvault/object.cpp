/*
 * Answers automation calls on a material library. invoke_member unpacks the arguments, calls the
 * plain method and packs its result into a variant. The methods work on the single library in
 * module_state(), which all objects of the process share. EditTexvaultKeeper, GetMaterialIndex and
 * CreateTexvaultKeeper open or make a library and release it within one call, whereas Open leaves
 * it there for Edit, IndexSelect and the queries until Close. The list and the new-library dialog
 * are reached through editor_slots().
 */
#include "libs/texvault/object.h"

#include "libs/texvault/texts.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/window_ids.h"

namespace texvault {

namespace {

// Raised by the constructor and lowered by the destructor; atomic, so the count holds when objects
// come and go on different threads.
std::atomic<int> g_alive{0};

std::vector<plat::Member> members() {
  using plat::MemberKind;
  // The last number is the count of arguments the caller passes. A returned value is not counted,
  // so GetMaterialIndex has 2 and Total has 0.
  return {{"EditTexvaultKeeper", kEditTexvaultKeeper, MemberKind::method, 2},
          {"CreateTexvaultKeeper", kCreateTexvaultKeeper, MemberKind::method, 1},
          {"GetMaterialIndex", kGetMaterialIndex, MemberKind::method, 2},
          {"Open", kOpen, MemberKind::method, 2},
          {"Close", kClose, MemberKind::method, 0},
          {"Edit", kEdit, MemberKind::method, 0},
          {"IndexByName", kIndexByName, MemberKind::method, 1},
          {"IndexSelect", kIndexSelect, MemberKind::method, 0},
          {"Total", kTotal, MemberKind::method, 0},
          {"NameByIndex", kNameByIndex, MemberKind::method, 1},
          {"IsValidIndex", kIsValidIndex, MemberKind::method, 1}};
}

// The library the user picks in the file dialog (Windows-1251), or nothing.
std::optional<std::string> ask_for_library(plat::WindowHandle owner) {
  plat::UiFileDialog dialog;
  dialog.filter = text(TXT_OPEN_FILTER);
  dialog.path = "*.iml";
  if (!plat::ui().choose_file(owner, dialog) || dialog.path.empty()) return std::nullopt;
  return dialog.path;
}

// Releases the library and opens another; false (none open) when it fails.
bool open_library(const std::string& path) {
  release_library();
  auto library = std::make_unique<CMatLibrary>();
  // The new library enters the shared state only after it has opened, so later calls do not find
  // one that failed to open.
  if (!library->Open(plat::cp1251_to_utf8(path))) return false;
  module_state().library = std::move(library);
  return true;
}

// The path given, else the one the user picks; nothing when cancelled.
std::optional<std::string> path_or_ask(std::int32_t parent, const std::string& path) {
  if (!path.empty()) return path;
  return ask_for_library(plat::window_of_id(parent));
}

// Runs the material list; IDOK with the chosen number or IDCANCEL.
int run_list(std::int32_t owner, bool choose, int* chosen) {
  *chosen = 0;
  // An empty slot answers like a cancelled list, so callers need no case of their own for it.
  if (editor_slots().material_list == nullptr) return plat::IDCANCEL;
  return editor_slots().material_list(plat::window_of_id(owner), choose, chosen);
}

}  // namespace

RariZedLib::RariZedLib() : TableDispatch(IID_IRariZedLib, members()) { ++g_alive; }
RariZedLib::~RariZedLib() { --g_alive; }
int RariZedLib::alive() { return g_alive.load(); }

HRESULT RariZedLib::QueryInterface(const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  // The object inherits several interfaces, and each cast picks the base whose method table the
  // caller expects. IRariZedLib is served by the IDispatch base, as its members are reached by
  // dispatch id.
  if (iid == IID_IRariZedLib) {
    *out = static_cast<plat::IDispatch*>(this);
  } else if (iid == plat::IID_ISupportErrorInfo) {
    *out = static_cast<plat::ISupportErrorInfo*>(this);
  } else if (iid == plat::IID_IConnectionPointContainer) {
    *out = static_cast<plat::IConnectionPointContainer*>(this);
  } else {
    // The base takes the reference for the interfaces it hands out, so this path must return
    // before the AddRef below.
    return TableDispatch::QueryInterface(iid, out);
  }
  AddRef();
  return S_OK;
}

HRESULT RariZedLib::EnumConnectionPoints(void** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT RariZedLib::FindConnectionPoint(const plat::IID& iid, plat::IConnectionPoint** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid != DIID_IRariZedLibEvents) return plat::CONNECT_E_NOCONNECTION;
  *out = &events_;
  // A pointer handed out through COM carries its own reference, which the caller releases.
  events_.AddRef();
  return S_OK;
}

HRESULT RariZedLib::InterfaceSupportsErrorInfo(const plat::IID& iid) {
  return iid == IID_IRariZedLib ? S_OK : S_FALSE;
}

HRESULT RariZedLib::EditTexvaultKeeper(std::int32_t parent, const std::string& path) {
  const auto chosen_path = path_or_ask(parent, path);
  // The path is settled before open_library releases anything, so cancelling the file dialog
  // leaves a library opened earlier in place.
  if (!chosen_path || !open_library(*chosen_path)) return S_FALSE;
  int chosen = 0;
  run_list(parent, false, &chosen);
  release_library();
  return S_OK;
}

HRESULT RariZedLib::CreateTexvaultKeeper(const std::string& path) {
  release_library();
  // The fresh object is put into the state before the branch because both ways use it there:
  // Create is called on it below, and the dialog reuses the one it finds.
  module_state().library = std::make_unique<CMatLibrary>();
  // An empty text counts as no path: it would name a library without a name.
  if (!path.empty()) {
    // The path is split into what Create wants: "lib/stone.iml" gives the folder "lib" and the
    // name "stone".
    const std::string native = plat::path_to_native(path);
    const std::string folder = plat::path_folder(native);
    if (CreateFolderPath(folder))
      module_state().library->Create(plat::cp1251_to_utf8(folder),
                                     plat::cp1251_to_utf8(plat::path_without_extension(plat::path_file_name(native))),
                                     text(TXT_DEFAULT_TITLE));
  } else if (editor_slots().new_library != nullptr) {
    editor_slots().new_library(plat::window_of_id(module_state().owner));
  }
  release_library();
  return S_OK;
}

HRESULT RariZedLib::GetMaterialIndex(std::int32_t parent, const std::string& path, std::int32_t* index) {
  const auto chosen_path = path_or_ask(parent, path);
  if (!chosen_path || !open_library(*chosen_path)) return S_FALSE;
  int chosen = 0;
  const int answer = run_list(parent, true, &chosen);
  // Cancelling the list is told by -1 in the index, while the call itself still answers S_OK.
  if (index) *index = answer == plat::IDOK ? chosen : -1;
  release_library();
  return S_OK;
}

HRESULT RariZedLib::Open(std::int32_t parent, const std::string& path) {
  const auto chosen_path = path_or_ask(parent, path);
  if (!chosen_path || !open_library(*chosen_path)) return S_FALSE;
  // Kept because Edit and IndexSelect take no window of their own and use this one as the owner of
  // the list.
  module_state().owner = parent;
  return S_OK;
}

HRESULT RariZedLib::Close() {
  if (!module_state().library) return S_FALSE;
  release_library();
  return S_OK;
}

HRESULT RariZedLib::Edit() {
  if (!module_state().library) return S_FALSE;
  int chosen = 0;
  // Unlike EditTexvaultKeeper, this leaves the library open afterwards.
  run_list(module_state().owner, false, &chosen);
  return S_OK;
}

HRESULT RariZedLib::IndexByName(const std::string& name, std::int32_t* index) {
  const CMatLibrary* lib = module_state().library.get();
  if (!lib || name.empty()) {
    if (index) *index = -1;
    return S_FALSE;
  }
  std::int32_t found = -1;
  // The search stops at the first match, so of equal names the lowest position wins. The answer
  // counts from 1: a name in the third record gives 3, while NameByIndex takes 2 for that same
  // record. No match gives -1 with S_OK.
  for (int i = 0; i < lib->count() && found < 0; ++i)
    if (lib->index_record(i).name == name) found = i + 1;
  if (index) *index = found;
  return S_OK;
}

HRESULT RariZedLib::IndexSelect(std::int32_t* index) {
  if (!module_state().library) return S_FALSE;
  int chosen = 0;
  const int answer = run_list(module_state().owner, true, &chosen);
  if (index) *index = answer == plat::IDOK ? chosen : -1;
  return S_OK;
}

HRESULT RariZedLib::Total(std::int32_t* total) {
  if (!module_state().library) return S_FALSE;
  // Removed records are included, since they keep their positions: NameByIndex and IsValidIndex
  // accept 0 up to this count less one.
  if (total) *total = module_state().library->count();
  return S_OK;
}

HRESULT RariZedLib::NameByIndex(std::int32_t position, std::string* name) {
  const CMatLibrary* lib = module_state().library.get();
  if (!lib || position < 0 || position >= lib->count()) return S_FALSE;
  const MatIndexRecord r = lib->index_record(position);
  // A removed record still answers S_OK, with a placeholder for its name, so a caller can walk all
  // positions without stopping at gaps.
  if (name) *name = r.removed() ? "???" : r.name;
  return S_OK;
}

HRESULT RariZedLib::IsValidIndex(std::int32_t position, std::int32_t* valid) {
  const CMatLibrary* lib = module_state().library.get();
  if (!lib || position < 0 || position >= lib->count()) {
    // Written on failure too, because invoke_member passes the value on whatever the answer is.
    if (valid) *valid = 0;
    return S_FALSE;
  }
  if (valid) *valid = lib->index_record(position).removed() ? 0 : 1;
  return S_OK;
}

HRESULT RariZedLib::invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                                  plat::Variant* result, plat::EXCEPINFO*, std::uint32_t* arg_err) {
  if (!(flags & plat::DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  std::string path;
  std::int32_t number = 0, out = 0;
  HRESULT hr = S_OK;
  // Fills the result only on S_OK, so after S_FALSE the caller's variant is left as it was.
  const auto give = [&](HRESULT answer) {
    if (answer == S_OK && result) *result = plat::Variant::from_i4(out);
    return answer;
  };
  switch (member.id) {
    case kEditTexvaultKeeper:
    case kGetMaterialIndex:
    case kOpen:
      // Position 0 is the parent window and 1 the path. A bad argument returns before the method
      // runs, so it cannot close the open library.
      if (FAILED(hr = plat::DispGetIntParam(&params, 0, &number, arg_err)) ||
          FAILED(hr = plat::DispGetTextParam(&params, 1, &path, arg_err)))
        return hr;
      if (member.id == kEditTexvaultKeeper) return EditTexvaultKeeper(number, path);
      if (member.id == kOpen) return Open(number, path);
      return give(GetMaterialIndex(number, path, &out));
    case kCreateTexvaultKeeper:
      if (FAILED(hr = plat::DispGetTextParam(&params, 0, &path, arg_err))) return hr;
      return CreateTexvaultKeeper(path);
    case kClose: return Close();
    case kEdit: return Edit();
    case kIndexByName:
      if (FAILED(hr = plat::DispGetTextParam(&params, 0, &path, arg_err))) return hr;
      hr = IndexByName(path, &out);
      // This bypasses give because the value also means something with S_FALSE: -1 for no library
      // or an empty name.
      if (result) *result = plat::Variant::from_i4(out);
      return hr;
    case kIndexSelect: return give(IndexSelect(&out));
    case kTotal: return give(Total(&out));
    case kNameByIndex: {
      if (FAILED(hr = plat::DispGetIntParam(&params, 0, &number, arg_err))) return hr;
      std::string name;
      hr = NameByIndex(number, &name);
      // Names are Windows-1251 inside the library and become UTF-16 for the automation caller.
      if (hr == S_OK && result) *result = plat::Variant::from_text(plat::cp1251_to_utf16(name));
      return hr;
    }
    case kIsValidIndex:
      if (FAILED(hr = plat::DispGetIntParam(&params, 0, &number, arg_err))) return hr;
      hr = IsValidIndex(number, &out);
      if (result) *result = plat::Variant::from_i4(out);
      return hr;
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace texvault
