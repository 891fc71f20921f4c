// A dispatch object described by a member table: the table is its type
// information, names resolve in any letter case, and Invoke checks the call's
// kind and argument count before the object's own code runs. Automation
// objects of the suite derive from it and write only invoke_member().
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace plat {

struct Member {
  std::string name;
  DISPID id;
  MemberKind kind;
  std::int16_t params;
};

// The member table as type information; created with one reference.
class TableTypeInfo final : public ITypeInfo {
 public:
  TableTypeInfo(const GUID& iid, std::vector<Member> members);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HRESULT GetGuid(GUID* out) override;
  std::uint32_t GetMemberCount() override;
  HRESULT GetMember(std::uint32_t index, MemberDesc* out) override;

  const std::vector<Member>& members() const { return members_; }
  const Member* find(std::u16string_view name) const;  // any letter case
  const Member* find(DISPID id) const;

 private:
  ~TableTypeInfo() = default;
  GUID iid_;
  std::vector<Member> members_;
  std::atomic<std::uint32_t> refs_{1};
};

class TableDispatch : public IDispatch {
 public:
  TableDispatch(const GUID& iid, std::vector<Member> members);
  TableDispatch(const TableDispatch&) = delete;
  TableDispatch& operator=(const TableDispatch&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HRESULT GetTypeInfoCount(std::uint32_t* count) override;
  HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, ITypeInfo** out) override;
  HRESULT GetIDsOfNames(REFIID iid, const OLECHAR* const* names, std::uint32_t count, LCID lcid,
                        DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, std::uint16_t flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excep, std::uint32_t* arg_err) override;

  std::uint32_t ref_count() const { return refs_.load(); }
  const GUID& iid() const { return iid_; }

 protected:
  virtual ~TableDispatch();
  // The member's code, once the call fits the table: method calls carry
  // exactly the member's parameter count, property gets none, puts one value.
  virtual HRESULT invoke_member(const Member& member, std::uint16_t flags, DISPPARAMS& params, Variant* result,
                                EXCEPINFO* excep, std::uint32_t* arg_err) = 0;
  // What the last Release does; objects whose owner ends them otherwise override it.
  virtual void final_release() { delete this; }

 private:
  GUID iid_;
  TableTypeInfo* info_;
  std::atomic<std::uint32_t> refs_{1};
};

}  // namespace plat
