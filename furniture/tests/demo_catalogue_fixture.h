// The demo catalogue as the element builders reach it: a copy of the main
// database, the database back end answering the bridge, and ids of its
// records by their GUID text.
#pragma once

#include "furniture/catalogue/catdb.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/main_db_copy.h"

namespace furn_test {

inline OID demo_oid(const char* text) {
  OID id{};
  guid_from_text(&id.guid, text);
  return id;
}

template <class Base>
class DemoCatalogueOver : public MainDbCopyOver<Base> {
 protected:
  void SetUp() override {
    MainDbCopyOver<Base>::SetUp();
    if (this->HasFatalFailure()) return;
    furn_module_state.furn_state = &state_;
    OBdbFunc = catdb_table();
  }
  void TearDown() override {
    elem_builders = ElemBuilders{};
    OBdbFunc = OBDB_FUNCS{};
    furn_module_state.furn_state = nullptr;
    MainDbCopyOver<Base>::TearDown();
  }

  ModuleState state_{};
};

}  // namespace furn_test
