// The cells of a database grid's record rows: each field's value in the cell
// kind of its type, lookup fields as drop-down lists, the cells of the row
// for a new record and the defaults put into them, and the row markers.
#pragma once

#include <memory>
#include <string>

#include "platform/gridkit/adocells.h"
#include "platform/gridkit/db/adofields.h"
#include "platform/gridkit/gridctrl.h"

namespace gridkit {

// Row markers (images of the marker strip).
enum : int {
  kMarkCurrent = 0,
  kMarkChanged = 1,
  kMarkNewRow = 2,
  kMarkAdding = 3,
  kMarkLost = 4,
};

// The marker strip: five pictures of 16 x 15, white transparent.
std::shared_ptr<const GridImageList> RowMarkerImages();

// The cell made a number cell of the style of a field type (4 whole, 5 real,
// 6 currency).
CGridCellNumeric* SetNumericCell(CGridCtrl& grid, int row, int col, int type);

// A record's value in the cell of its field's type: numbers (null leaves the
// cell empty), dates, check boxes (disabled when the field is read-only),
// texts, "(..bin..)" for long binary and "???" for a type not shown. Raises
// plat::ComError when the value does not convert.
void SetFieldCell(CGridCtrl& grid, int row, int col, const tagADO_COLFORMAT& f, const plat::Variant& value,
                  GridRecordOwner* owner);

// A lookup field's drop-down list with the item whose key equals the value
// chosen (none with no_selection); read-only when the lookup has no items.
void SetLookupFieldCell(CGridCtrl& grid, int row, int col, const tagADO_COLFORMAT& f, const plat::Variant& value,
                        bool no_selection, GridRecordOwner* owner);

// The cell of a field in the row for a new record: read-only for a
// read-only field; empty numbers (currency 0), today's date and time, empty
// texts, unchecked boxes.
void InitFieldCell(CGridCtrl& grid, int row, int col, const tagADO_COLFORMAT& f, GridRecordOwner* owner);

// A default text put into a new record's cell: an empty one clears it; a
// lookup chooses the item of that key; numbers, check boxes ("True") and
// texts take it.
void ApplyFieldDefault(CGridCtrl& grid, int row, int col, const tagADO_COLFORMAT& f, const std::string& text);

}  // namespace gridkit
