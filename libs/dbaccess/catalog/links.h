// Linked tables: a table of another database file shown under a name of this
// one. Each link is a row of a metadata table; at every open the source file is
// attached and a temporary view of the link's name reads the remote table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/dbaccess/engine/connection.h"

namespace dbx::cat {

struct LinkInfo {
  std::string name;          // the table's name here
  std::string source;        // the source database's path ("Jet OLEDB:Link Datasource")
  std::string remote_table;  // "Jet OLEDB:Remote Table Name"
  std::string provider;      // "Jet OLEDB:Link Provider String", kept as given
};

// Records a link and makes it readable on this connection at once. Raises
// kErrObjectInCollection when the name is taken, kErrFileNotFound for a missing
// source and kDbNoTable for a remote table the source lacks.
void create_link(Connection& connection, const LinkInfo& link);
std::optional<LinkInfo> find_link(Connection& connection, std::string_view name);
std::vector<LinkInfo> links(Connection& connection);  // ordered by name
void drop_link(Connection& connection, std::string_view name);
// Makes every recorded link readable on a connection just opened. A link whose
// source cannot be attached is left out (reading it fails as a missing table).
void attach_links(Connection& connection);

}  // namespace dbx::cat
