// The classes the exports instantiate: each host with the members of "J7F".
#pragma once

#include "host.h"

namespace scrimo {

// The member table of "J7F", the same for both classes.
std::vector<plat::Member> j7f_members();

class CHost_Proxy final : public CActiveScriptHost {
 public:
  CHost_Proxy();

 protected:
  HRESULT invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                        plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) override;
};

class CHost_ProxyD final : public CActiveScriptHostD {
 public:
  CHost_ProxyD();

 protected:
  HRESULT invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                        plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) override;
};

}  // namespace scrimo
