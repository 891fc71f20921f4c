// The catalogue's part of a connection (connection.h), constant so that it is
// in place before any connection opens.
#include "libs/dbaccess/catalog/catalog_store.h"
#include "libs/dbaccess/catalog/links.h"
#include "libs/dbaccess/catalog/table_store.h"
#include "libs/dbaccess/engine/connection.h"

namespace dbx {

const CatalogSeams catalog_seams{&cat::attach_links, &cat::change_constraint, &cat::procedure_source};

}  // namespace dbx
