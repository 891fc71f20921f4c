// The entry points that the main program binds by name at start-up, each looked
// up in libDabrix.so as the program looks it up.
#include "libs/dbaccess/tests/support/loaded_library.h"

namespace {

using dabrix_test::dabrix;

TEST(Exports, EveryEntryPointTheProgramBindsIsThere) {
  static const char* const kNames[] = {
      // Catalogue functions and the error callback.
      "VSetErrHandle", "VCR_Tree", "VCR_Open", "VCR_Close", "VCR_AddTable", "VCR_AddLink", "VCR_DelTable",
      "VCR_AddField", "VCR_DelField", "VCR_GetFieldCount", "VCR_GetConnStr",
      // Databases and recordsets.
      "VDB_OpenDB", "VCR_Connect", "VDB_CloseDB", "VDB_Execute", "VDB_Modify", "VRS_CloseRS", "VDB_BegTransDB",
      "VDB_EndTransDB", "VDB_BackTransDB", "VDB_AddRow", "VRS_AddNew", "VRS_DelRow", "VRS_GetRow", "VRS_PutRow",
      "VRS_Update", "VRS_GetField", "VRS_GetIField", "VRS_PutField", "VRS_PutIField", "VRS_GetType", "VRS_GetSize",
      "VRS_GetFieldName", "VRS_GetFieldNum", "VRS_PutBlob", "VRS_GetBlob", "VRS_SizeBlob", "VRS_RowCount",
      "VRS_ColCount", "VRS_First", "VRS_Next", "VRS_Last", "VRS_Prev", "VRS_GoTo", "VRS_IsEOF", "VRS_IsBOF",
      "VRS_GetBmk", "VRS_SetBmk",
      // Factories.
      "NewADO_Command", "NewADO_Database", "NewADO_Parameter", "NewADO_Recordset", "NewADO_RecordsetD",
      "NewJET_Engine", "NewADOX_Catalog", "NewADOX_Index", "NewADOX_IndexS", "NewADOX_IndexI", "NewADOX_Key",
      "NewADOX_KeyS", "NewADOX_KeyI", "NewADOX_Procedure", "NewADOX_TableS", "NewADOX_TableI", "NewADOX_User",
      "NewADOX_View", "NewADOX_ColumnS", "NewADOX_ColumnI", "NewADOX_ColumnIndexS", "NewADOX_ColumnIndexI",
      "NewADOX_ColumnKeyS", "NewADOX_ColumnKeyI",
      // A field's type alone, and with its value.
      "VRS_FieldTypeAt", "VRS_ValueAt", "VRS_ReadAt",
  };
  static_assert(std::size(kNames) == 75);
  ASSERT_TRUE(dabrix().loaded()) << dabrix().error();
  for (const char* name : kNames) EXPECT_NE(dabrix().symbol(name), nullptr) << name;
}

}  // namespace
