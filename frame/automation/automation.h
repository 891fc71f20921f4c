// The application's automation objects: the application, its screen (the
// frame window), the collection of the tool panels and one object per panel,
// each a dispatch interface of its own without type information. Member names
// come from the automation name index of the command registry; values travel
// as VARIANTs converted to and from the value kinds below. The class factory
// is offered in the class table as a local-server class of this process under
// AUTOMATION_CLSID_TEXT (no registry entries), so a script reaches the
// application by CreateActiveX with that braced class id.
//
// How its functions fail: Invoke and GetIDsOfNames answer the HRESULTs of
// dispatch (DISP_E_MEMBERNOTFOUND, DISP_E_BADVARTYPE, DISP_E_BADPARAMCOUNT,
// DISP_E_UNKNOWNNAME, DISP_E_UNKNOWNINTERFACE, E_INVALIDARG); the member
// operations answer 0. Nothing is shown to the user. Every object is static
// or kept until automation_shutdown; a client's Release frees nothing. Main
// thread only: the output settings and the text buffer are process-wide.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/com/dispatch.h"

// The application's class id as a script names it.
constexpr const char* AUTOMATION_CLSID_TEXT = "{033EDFAB-0644-4499-9B0A-D576449BC731}";

// Value kinds.
enum : std::int16_t {
  VK_BYTE = 1, VK_SHORT = 2, VK_INT = 3, VK_FLOAT = 4, VK_DOUBLE = 5, VK_BOOL = 6, VK_CY = 7, VK_DATE = 8,
  VK_TEXT = 9, VK_OBJECT = 10,
};
// Member ids of the objects (the automation names of the registry).
enum : std::int32_t {
  VM_ITEM = 0, VM_COUNT = 6, VM_DOCKING = 7, VM_HEIGHT = 14, VM_LOCKED = 18, VM_LEFT = 19, VM_NAME = 25,
  VM_PANELS = 26, VM_SCREEN = 30, VM_SIDEPR = 31, VM_TOP = 34, VM_VISIBLE = 37, VM_WIDTH = 38,
  VM_WINDOW_STATE = 39, VM_SHOW_FLAT = 40, VM_SHOW_ICONS = 41, VM_SHOW_ARROWS = 42, VM_SHOW_HINTS = 43,
  VM_SHOW_CAPT = 44, VM_SHOW_CAPT_DN = 45, VM_LINE = 999,
};
constexpr int VOBJ_BUFFER = 500;  // bytes a read may store
constexpr int VOBJ_TEXT_MAX = 255;

// A list of the values a member may take, with their texts and pictures, as a
// property editor offers them (the operations of the dialog kit's value
// lists, so that one adapts to the other).
class VVALUE_LIST {
 public:
  virtual ~VVALUE_LIST() = default;
  virtual int GetCount() = 0;
  virtual std::int16_t GetType() = 0;
  virtual const void* GetItemPtr(int i) = 0;  // null outside the list
  virtual int GetItemText(int i, char* buffer, int size) = 0;  // 0 outside the list
  // Indexes of the shared image list; -1 none.
  virtual void GetImages(int i, std::int16_t* normal, std::int16_t* selected) {
    (void)i;
    *normal = *selected = -1;
  }
};

// The placements a panel's style allows: value placement + 1 (kind 1), text 6076 + value.
class DOCKTYPE_LIST final : public VVALUE_LIST {
 public:
  void build(std::uint16_t style);
  int GetCount() override { return count_; }
  std::int16_t GetType() override { return VK_BYTE; }
  const void* GetItemPtr(int i) override { return i >= 0 && i < count_ ? &values_[i] : nullptr; }
  int GetItemText(int i, char* buffer, int size) override;

 private:
  std::uint8_t values_[5]{};
  int count_ = 0;
};

// The window states 1..4 (4 only in full mode) with texts 12037, 12038, 12039, 12007.
class WST_LIST final : public VVALUE_LIST {
 public:
  bool full = true;
  int GetCount() override { return full ? 4 : 3; }
  std::int16_t GetType() override { return VK_BYTE; }
  const void* GetItemPtr(int i) override;
  int GetItemText(int i, char* buffer, int size) override;
  void GetImages(int i, std::int16_t* normal, std::int16_t* selected) override;
};

// What a class tells about one member.
struct VMEMBER_INFO {
  std::int32_t read_only;
  int editor;  // 1 plain value, 4 chosen from the value list
  std::int32_t has_object;
  VVALUE_LIST* values;
};

class VOBJECT : public plat::IDispatch {
 public:
  HRESULT QueryInterface(const plat::IID& iid, void** out) override;
  std::uint32_t AddRef() override { return std::uint32_t(add_reference()); }
  std::uint32_t Release() override { return std::uint32_t(release_reference()); }
  HRESULT GetTypeInfoCount(std::uint32_t* count) override;
  HRESULT GetTypeInfo(std::uint32_t index, plat::LCID lcid, plat::ITypeInfo** out) override;
  HRESULT GetIDsOfNames(const plat::IID& iid, const OLECHAR* const* names, std::uint32_t count,
                        plat::LCID lcid, plat::DISPID* ids) override;
  HRESULT Invoke(plat::DISPID id, const plat::IID& iid, plat::LCID lcid, std::uint16_t flags,
                 plat::DISPPARAMS* params, plat::Variant* result, plat::EXCEPINFO* excep,
                 std::uint32_t* arg_err) override;

  virtual int member_count() = 0;
  virtual std::int32_t member_id(int index) = 0;
  virtual VOBJECT* parent() { return nullptr; }
  virtual int member_kind(std::int32_t id);
  virtual int member_info(std::int32_t id, VMEMBER_INFO* info);
  // Stores the value through the vobj_put_* operations; the bytes stored, 0 on failure.
  virtual int member_get(std::int32_t id, void* buffer, int size);
  virtual int member_set(std::int32_t id, const void* value);
  virtual int member_action(std::int32_t id);
  virtual int is_collection() { return 0; }
  virtual int add_reference() { return 0; }
  virtual int release_reference() { return 0; }

 protected:
  ~VOBJECT() = default;
};

class VCOLLECTION : public VOBJECT {
 public:
  int is_collection() override { return 1; }
  virtual int item_count() = 0;
  virtual int item_kind(int index) = 0;
  virtual int item_name(int index, char* buffer, int size) = 0;
  virtual int item_get(int index, void* buffer, int size) = 0;
  virtual int item_set(int index, const void* value) {
    (void)index, (void)value;
    return 0;
  }

 protected:
  ~VCOLLECTION() = default;
};

// A collection whose one member is "Count".
class VONLYCOUNTCOLLECTION : public VCOLLECTION {
 public:
  int member_count() override { return 1; }
  std::int32_t member_id(int index) override { return index == 0 ? VM_COUNT : -1; }
  int member_kind(std::int32_t id) override { return id == VM_COUNT ? VK_INT : 0; }
  int member_info(std::int32_t id, VMEMBER_INFO* info) override;
  int member_get(std::int32_t id, void* buffer, int size) override;

 protected:
  ~VONLYCOUNTCOLLECTION() = default;
};

class VAPPLICATION final : public VOBJECT {
 public:
  int member_count() override { return 1; }
  std::int32_t member_id(int index) override { return index == 0 ? VM_SCREEN : -1; }
  int member_kind(std::int32_t id) override { return id == VM_SCREEN ? VK_OBJECT : 0; }
  int member_info(std::int32_t id, VMEMBER_INFO* info) override;
  int member_get(std::int32_t id, void* buffer, int size) override;
};

class VAPPL_CF final : public plat::IClassFactory {
 public:
  HRESULT QueryInterface(const plat::IID& iid, void** out) override;
  std::uint32_t AddRef() override { return ++count_; }
  std::uint32_t Release() override { return --count_; }
  HRESULT CreateInstance(plat::IUnknown* outer, const plat::IID& iid, void** out) override;
  HRESULT LockServer(int) override { return S_OK; }

 private:
  std::uint32_t count_ = 0;
};

class VSCREENOBJECT final : public VOBJECT {
 public:
  int member_count() override;
  std::int32_t member_id(int index) override;
  VOBJECT* parent() override;
  int member_kind(std::int32_t id) override;
  int member_info(std::int32_t id, VMEMBER_INFO* info) override;
  int member_get(std::int32_t id, void* buffer, int size) override;
  int member_set(std::int32_t id, const void* value) override;
  int member_action(std::int32_t id) override;
};

class VPANELS final : public VONLYCOUNTCOLLECTION {
 public:
  VOBJECT* parent() override;
  int item_count() override;
  int item_kind(int index) override { return index >= 0 && index < item_count() ? VK_OBJECT : 0; }
  int item_name(int index, char* buffer, int size) override;
  int item_get(int index, void* buffer, int size) override;
};

class VPANOBJECT : public VOBJECT {
 public:
  explicit VPANOBJECT(std::int32_t panel) : panel_(panel) {}
  virtual ~VPANOBJECT() = default;
  int member_count() override;
  std::int32_t member_id(int index) override;
  VOBJECT* parent() override;
  int member_kind(std::int32_t id) override;
  int member_info(std::int32_t id, VMEMBER_INFO* info) override;
  int member_get(std::int32_t id, void* buffer, int size) override;
  int member_set(std::int32_t id, const void* value) override;
  std::int32_t panel() const { return panel_; }

 private:
  int members(std::int32_t* ids);
  std::int32_t panel_;
  DOCKTYPE_LIST docks_;
};

// The object of a toolbar panel (one without a handler).
class VTBOBJECT final : public VPANOBJECT {
 public:
  using VPANOBJECT::VPANOBJECT;
};

// The static objects.
VAPPLICATION& vobj_application();
VSCREENOBJECT& vobj_screen();
VPANELS& vobj_panels();
VAPPL_CF& vobj_class_factory();
WST_LIST& vobj_window_states();

// Reads' output: the kind the current output expects (0 without a buffer), storing a value of a kind
// converted to it (the size stored, 0 on failure), and the typed forms.
int vobj_target_kind(VOBJECT* object, std::int32_t id);
int vobj_put_value(VOBJECT* object, std::int32_t id, int source_kind, const void* value);
int vobj_put_byte(VOBJECT* object, std::int32_t id, std::uint8_t value);
int vobj_put_bool(VOBJECT* object, std::int32_t id, int value);
int vobj_put_int(VOBJECT* object, std::int32_t id, std::int32_t value);
int vobj_put_text(VOBJECT* object, std::int32_t id, const char* text);
int vobj_put_object(VOBJECT* object, std::int32_t id, VOBJECT* value);
// An item read into a buffer in item mode; the settings before are restored.
int vobj_get_item(VCOLLECTION* collection, int index, void* buffer, int size);
// A member read the way Invoke reads it (member mode).
int vobj_get_member(VOBJECT* object, std::int32_t id, void* buffer, int size);

// VARIANTs: a value of a kind into a VARIANT (1, or 0 for kinds 7, 8 and
// others, and texts longer than 256 characters); a VARIANT's value in program
// form (a text in a buffer all calls share); the VARIANT type of a kind.
int variant_from_value(int kind, const void* value, plat::Variant* out);
const void* variant_to_value(const plat::Variant& value, int kind);
plat::VarType vt_of_kind(int kind);

// The class factory offered in the class table (at start) and revoked (at the
// end, which also releases the panels' objects). 1 when offered.
int automation_register();
void automation_shutdown();
