// The classes the exports instantiate: each host with the members of "J7F".
#pragma once

#include "host.h"

namespace scrimo {

// The member table of "J7F", the same for both classes.
std::vector<plat::Member> j7f_members();

// What the ExtCall members run (RunStoredModuleFunction, stored.h): the
// module's function with `count` values, last first. Null: nothing is run.
using ExtCallFn = int (*)(const char* database, const char* module, const char* function, plat::Variant* result,
                          int count, plat::Variant* args);

class CHost_Proxy final : public CActiveScriptHost {
 public:
  explicit CHost_Proxy(ExtCallFn ext_call);

 protected:
  HRESULT invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                        plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) override;

 private:
  ExtCallFn ext_call_;
};

class CHost_ProxyD final : public CActiveScriptHostD {
 public:
  explicit CHost_ProxyD(ExtCallFn ext_call);

 protected:
  HRESULT invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                        plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) override;

 private:
  ExtCallFn ext_call_;
};

}  // namespace scrimo
