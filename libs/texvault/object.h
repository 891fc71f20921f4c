// The material library object `RariZedLib` and the state it shares with the
// editor: at most one open library per process, the window that opened it
// and the folder of the last picture added. The methods are plain members
// (the dispatch table calls them); each answers S_OK or S_FALSE, showing on
// the way only the messages of CMatLibrary::Open.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "libs/texvault/state.h"
#include "platform/com/connection.h"
#include "platform/com/table_dispatch.h"
#include "texvault/texvault.h"

namespace texvault {

class RariZedLib final : public plat::TableDispatch,
                         public plat::ISupportErrorInfo,
                         public plat::IConnectionPointContainer {
 public:
  RariZedLib();

  // Texts are Windows-1251; an empty path asks for a library (Create: makes
  // none without the dialog).
  HRESULT EditTexvaultKeeper(std::int32_t parent, const std::string& path);
  HRESULT CreateTexvaultKeeper(const std::string& path);
  HRESULT GetMaterialIndex(std::int32_t parent, const std::string& path, std::int32_t* index);
  HRESULT Open(std::int32_t parent, const std::string& path);
  HRESULT Close();
  HRESULT Edit();
  HRESULT IndexByName(const std::string& name, std::int32_t* index);
  HRESULT IndexSelect(std::int32_t* index);
  HRESULT Total(std::int32_t* total);
  HRESULT NameByIndex(std::int32_t position, std::string* name);
  HRESULT IsValidIndex(std::int32_t position, std::int32_t* valid);

  HRESULT QueryInterface(const plat::IID& iid, void** out) override;
  std::uint32_t AddRef() override { return TableDispatch::AddRef(); }
  std::uint32_t Release() override { return TableDispatch::Release(); }
  // S_OK for IRariZedLib, S_FALSE for any other interface.
  HRESULT InterfaceSupportsErrorInfo(const plat::IID& iid) override;
  // One point, for the event interface (which has no events to fire).
  HRESULT EnumConnectionPoints(void** out) override;
  HRESULT FindConnectionPoint(const plat::IID& iid, plat::IConnectionPoint** out) override;
  // Objects alive in the process (DllCanUnloadNow).
  static int alive();

 protected:
  HRESULT invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                        plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) override;

 private:
  ~RariZedLib() override;

  plat::SourcePoint events_{*this, DIID_IRariZedLibEvents};
};

}  // namespace texvault
