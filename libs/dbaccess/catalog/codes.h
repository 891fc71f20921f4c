// The catalogue's codes: the prefix of its metadata tables, ADOX's key and
// rule codes and the Jet provider's table properties, which the catalogue's
// objects and its stores share.
#pragma once

namespace dbx::cat {

constexpr const char* kMetadataPrefix = "MSysDbx";

// ADOX's codes.
constexpr int kKeyPrimary = 1;
constexpr int kKeyForeign = 2;
constexpr int kKeyUnique = 3;
constexpr int kRuleNone = 0;
constexpr int kRuleCascade = 1;
constexpr int kRuleSetNull = 2;
constexpr int kRuleSetDefault = 3;
constexpr long kColFixed = 1;
constexpr long kColNullable = 2;

// The table properties of the Jet provider, at these positions of a table's
// properties; a fresh table with kPropCreateLink true becomes a linked table
// when appended.
constexpr long kPropRemoteTableName = 4;  // "Jet OLEDB:Remote Table Name"
constexpr long kPropLinkProvider = 5;     // "Jet OLEDB:Link Provider String"
constexpr long kPropLinkDatasource = 6;   // "Jet OLEDB:Link Datasource"
constexpr long kPropCreateLink = 8;       // "Jet OLEDB:Create Link"
constexpr long kPropHiddenInAccess = 9;   // "Jet OLEDB:Table Hidden In Access", kept for tables

}  // namespace dbx::cat
