/*
 * Holds the layout of a model database as constant column arrays and builds the .mdb file from
 * them through the ADOX catalogue, table and column wrappers. ModelDbCreate is the way in: it
 * turns down a path that is taken, copies a template made once in the run, and falls back to
 * ModelDbCreateTables when no copy can be made. That one opens or creates the database and passes
 * the records in turn to their creators, which append columns through ModelDbAddColumn. The table
 * number ties it together: it is the position in the ModelTable enum, in kTableColumns and in
 * kTableList alike. The dbb constructors have to be bound first, or creation fails.
 */
#include "furniture/model/modeldb_schema.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "core/binding/dbbind.h"
#include "core/files/filetest.h"
#include "core/msg/lang_text.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXKey.h"
#include "dabrix/CADOXTable.h"
#include "dabrix/ado_enums.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"

namespace {

constexpr int kMdbConnectionText = 13707;
// ADO data type codes: 3 integer, 5 double, 6 currency, 7 date, 11 boolean, 202 Unicode text, 203
// long Unicode text. ModelDbAddColumn compares them with ado::adBoolean and ado::adInteger, so
// they must stay the library's own values.
constexpr int tI = 3, tD = 5, tC = 6, tT = 7, tB = 11, tS = 202, tL = 203;
// In the rows below the first flag is nullable and the second autoincrement, so "no, yes" means a
// required counter column.
constexpr bool yes = true, no = false;

// An accessory has no data of its own here; the row just marks an element of TElems as one.
constexpr MODEL_COLUMN_DEF kAccessories[] = {
    {"UnitPos", tI, no, no, "Номер комплектующего из TElems"},
};
// The value sits in one of three columns by its kind: AttrReal for numbers and logical values,
// AttrString for strings, AttrText for long text. They are nullable so that the unused ones can
// stay unset.
constexpr MODEL_COLUMN_DEF kAttributes[] = {
    {"UnitPos", tI, no, no, "Номер элемента в таблице TElems"},
    {"Name", tS, yes, no, "Имя атрибута"},
    {"AttrType", tI, yes, no, "Тип атрибута"},
    {"AttrReal", tD, yes, no, "Значение числового или логического атрибута"},
    {"AttrString", tS, yes, no, "Значение строкового атрибута"},
    {"AttrText", tL, yes, no, "Значение текстового атрибута"},
};
constexpr MODEL_COLUMN_DEF kBalusters[] = {
    {"UnitPos", tI, yes, no, "Номер балюстрады в таблице TElems"},
    {"Length", tD, yes, no, "Длина балюстрады"},
    {"FormType", tI, yes, no, "Тип формы балюстрады"},
};
constexpr MODEL_COLUMN_DEF kBands[] = {
    {"UnitPos", tI, yes, no, "Номер куска кромки в таблице TElems"},
    {"BegX", tD, yes, no, "Координата по длине стороны начала куска кромки"},
    {"Length", tD, yes, no, "Длина куска кромки"},
    {"Width", tD, yes, no, "Ширина куска кромки"},
    {"WorkID", tI, yes, no, "Номер обработки, по которой сделана кромка"},
};
constexpr MODEL_COLUMN_DEF kBoards[] = {
    {"UnitPos", tI, yes, no, "Номер доски в таблице TElems"},
    {"Length", tD, yes, no, "Длина доски"},
    {"CurvePath", tB, no, no, "Признак криволинейной доски"},
    {"CurvePlane", tB, no, no, "Признак криволинейности пласти доски (фрезеровка)"},
    {"CurveEnds", tB, no, no, "Признак криволинейности концов доски"},
    {"JointID", tI, yes, no, "Тип стыковки досок"},
};
constexpr MODEL_COLUMN_DEF kButts[] = {
    {"ButtPos", tI, yes, no, "Номер торцевой обработки (в рамках панели)"},
    {"UnitPos", tI, yes, no, "Номер элемента, которому принадлежит торцевая обработка"},
    {"FormID", tI, yes, no, "Форма фрезы торцевой обработки"},
    {"WorkID", tI, yes, no, "ID обработки, в результате которой получена торцевая обработка"},
    {"BegX", tD, yes, no, "Координата по длине стороны начала торцевой обработки"},
    {"Length", tD, yes, no, "Длина торцевой обработки"},
    {"Map", tI, yes, no, "Номер секции отделки"},
    {"IsParametric", tB, no, no, "Признак параметрической торцевой обработки"},
};
// One table serves outgrowths, cutouts and marking lines, told apart by PanLineType. The outline
// is not stored here: PathPos gives its number in the contour table, and ExtrX to ExtrZ give the
// direction it is extruded in.
constexpr MODEL_COLUMN_DEF kCuts[] = {
    {"CutPos", tI, yes, no, "Номер нароста, выреза или линии маркировки в рамках элемента"},
    {"UnitPos", tI, yes, no, "Номер элемента, которому принадлежит нарост, вырез или линия маркировки"},
    {"PathPos", tI, yes, no, "Номер контура нароста, выреза или линии маркировки в таблице контуров"},
    {"Depth", tD, yes, no, "Глубина выреза"},
    {"ExtrX", tD, yes, no, "Направление выдавливания по оси X"},
    {"ExtrY", tD, yes, no, "Направление выдавливания по оси Y"},
    {"ExtrZ", tD, yes, no, "Направление выдавливания по оси Z"},
    {"PX", tD, yes, no, "Направление формы выреза по оси X"},
    {"PY", tD, yes, no, "Направление формы выреза по оси Y"},
    {"PZ", tD, yes, no, "Направление формы выреза по оси Z"},
    {"flCut", tI, yes, no, "Маски типа выреза"},
    {"Map", tI, yes, no, "Номер секции отделки"},
    {"PanLineType", tI, yes, no, "Тип выреза, нароста или линии маркировки"},
};
constexpr MODEL_COLUMN_DEF kDecorates[] = {
    {"DecoratePos", tI, yes, no, "Номер отделки (в рамках элемента)"},
    {"UnitPos", tI, yes, no, "Номер элемента, которому принадлежит отделка"},
    {"Map", tI, yes, no, "Номер секции отделки"},
    {"Order", tI, yes, no, "Порядковый номер отделки на секции"},
    {"TypeID", tI, yes, no, "Тип отделки"},
    {"MaterialID", tI, yes, no, "Тип материала отделки"},
    {"IsParametric", tB, no, no, "Признак параметрической отделки"},
};
// The central table: the UnitPos of panels, boards, profiles and other kinds refers to a row here.
// The placement matrix is kept as three rows of four numbers, A11 to A34, with no fourth row
// stored.
constexpr MODEL_COLUMN_DEF kElems[] = {
    {"UnitPos", tI, yes, no, "Уникальный номер мебельного элемента"},
    {"ParentPos", tI, yes, no, "Номер родителя элемента"},
    {"TopParentPos", tI, yes, no, "Номер 'верхнего' родителя элемента"},
    {"DetailPos", tI, yes, no, "Номер элемента в рамках объекта"},
    {"CommonPos", tI, yes, no, "Пользовательский номер элемента"},
    {"LevelPos", tI, yes, no, "Иерархический номер элемента"},
    {"FurnType", tS, yes, no, "Тип мебельного элемента"},
    {"FurnKind", tI, yes, no, "Подтип мебельного элементы"},
    {"Name", tS, yes, no, "Имя элемента"},
    {"PriceID", tI, yes, no, "ID элемента в номенклатурном справочнике"},
    {"XUnit", tD, yes, no, "X габарит элемента"},
    {"YUnit", tD, yes, no, "Y габарит элемента"},
    {"ZUnit", tD, yes, no, "Z габарит элемента"},
    {"MatrA11", tD, yes, no, "Коэффициент А11 матрицы положения"},
    {"MatrA12", tD, yes, no, "Коэффициент А12 матрицы положения"},
    {"MatrA13", tD, yes, no, "Коэффициент А13 матрицы положения"},
    {"MatrA14", tD, yes, no, "Коэффициент А14 матрицы положения"},
    {"MatrA21", tD, yes, no, "Коэффициент А21 матрицы положения"},
    {"MatrA22", tD, yes, no, "Коэффициент А22 матрицы положения"},
    {"MatrA23", tD, yes, no, "Коэффициент А23 матрицы положения"},
    {"MatrA24", tD, yes, no, "Коэффициент А24 матрицы положения"},
    {"MatrA31", tD, yes, no, "Коэффициент А31 матрицы положения"},
    {"MatrA32", tD, yes, no, "Коэффициент А32 матрицы положения"},
    {"MatrA33", tD, yes, no, "Коэффициент А33 матрицы положения"},
    {"MatrA34", tD, yes, no, "Коэффициент А34 матрицы положения"},
    {"Data", tL, yes, no, "Дополнительные данные о элементе"},
};
// UnitPos means something else here than in kPanels: it is the number of the fastener line itself,
// and the owning element is in ElemPos.
constexpr MODEL_COLUMN_DEF kFixes[] = {
    {"UnitPos", tI, yes, no, "Уникальный номер линии крепежа"},
    {"FixPos", tI, yes, no, "Номер линии крепежа (в рамках объекта)"},
    {"ElemPos", tI, yes, no, "Номер элемента, которому принадлежит линия крепежа"},
    {"TypeID", tI, yes, no, "ID крепежа из таблицы крепежа"},
    {"BegX", tD, yes, no, "Координата по длине стороны начала линии крепежа"},
    {"Length", tD, yes, no, "Длина линии крепежа"},
    {"FixMask", tI, yes, no, "Маска ориентации крепежа"},
    {"PathID", tI, yes, no, "Номер контура панели"},
    {"SegmentID", tI, yes, no, "Номер сегмента контура панели"},
};
// Two elements may be involved: UnitPos is the one that has the hole, HolderPos the one that gave
// rise to it. The matrix has the same 3 by 4 layout as in kElems.
constexpr MODEL_COLUMN_DEF kHoles[] = {
    {"UnitPos", tI, yes, no, "Номер элемента, где есть отверстие"},
    {"HolePos", tI, yes, no, "Номер отверстия в рамках элемента"},
    {"MatrA11", tD, yes, no, "Коэффициент А11 матрицы положения"},
    {"MatrA12", tD, yes, no, "Коэффициент А12 матрицы положения"},
    {"MatrA13", tD, yes, no, "Коэффициент А13 матрицы положения"},
    {"MatrA14", tD, yes, no, "Коэффициент А14 матрицы положения"},
    {"MatrA21", tD, yes, no, "Коэффициент А21 матрицы положения"},
    {"MatrA22", tD, yes, no, "Коэффициент А22 матрицы положения"},
    {"MatrA23", tD, yes, no, "Коэффициент А23 матрицы положения"},
    {"MatrA24", tD, yes, no, "Коэффициент А24 матрицы положения"},
    {"MatrA31", tD, yes, no, "Коэффициент А31 матрицы положения"},
    {"MatrA32", tD, yes, no, "Коэффициент А32 матрицы положения"},
    {"MatrA33", tD, yes, no, "Коэффициент А33 матрицы положения"},
    {"MatrA34", tD, yes, no, "Коэффициент А34 матрицы положения"},
    {"Diameter", tD, yes, no, "Диаметр отверстия"},
    {"Depth", tD, yes, no, "Глубина отверстия"},
    {"HolderPos", tI, yes, no, "Номер элемента, породившего отверстие"},
};
constexpr MODEL_COLUMN_DEF kLongs[] = {
    {"UnitPos", tI, yes, no, "Номер длинномера в таблице TElems"},
    {"LongType", tI, yes, no, "Тип длинномера"},
    {"LongMatType", tI, yes, no, "Тип материала длинномера"},
    {"LongTable", tS, yes, no, "Основная таблица хранения данных"},
    {"LongID", tI, yes, no, "Материал длинномера в справочнике длинномеров"},
    {"LongPreType", tI, yes, no, "Тип столешницы, карниза и пр."},
};
constexpr MODEL_COLUMN_DEF kObjects[] = {
    {"UnitPos", tI, yes, no, "Номер объекта в таблице TElems"},
    {"PlaceType", tI, yes, no, "Тип размещения объекта"},
    {"Article", tS, yes, no, "Артикул объекта"},
    {"ExArticle", tS, yes, no, "Старый артикул объекта"},
    {"IsStandart", tB, no, no, "Стандартный ли объект"},
    {"Cataloque", tI, yes, no, "Номер каталога"},
    {"Library", tI, yes, no, "Номер библиотки"},
};
constexpr MODEL_COLUMN_DEF kPanels[] = {
    {"UnitPos", tI, yes, no, "Номер панели в таблице TElems"},
    {"Length", tD, yes, no, "Длина панели (размер вдоль текстуры)"},
    {"Width", tD, yes, no, "Ширина панели (размер поперек текстуры)"},
    {"PlaneLength", tD, yes, no, "Длина полотна панели (размер вдоль текстуры)"},
    {"PlaneWidth", tD, yes, no, "Ширина полотна панели (размер поперек текстуры)"},
    {"Dir", tD, yes, no, "Направление текстуры панели"},
    {"Thickness", tD, yes, no, "Толщина материала панели"},
    {"CurvePath", tB, no, no, "Признак криволинейной панели"},
    {"MajorPlace", tI, yes, no, "Основное расположение панели (полка, стойка, стенка)"},
    {"FormType", tI, yes, no, "Тип формы панели"},
    {"IsParametric", tB, no, no, "Признак параметрической панели"},
    {"FigurPiece", tS, yes, no, "Имя J7-файла с сечением, наложенным на листовой материал"},
};
// Parameters of different tables share this one. HoldTable names the owner's table and Hold1 to
// Hold3 its key; a work, for example, files its parameters under "TWorks" with WorkPos and two
// further numbers. ParamID is the sole autoincrement column of the layout, so the database numbers
// the rows itself.
constexpr MODEL_COLUMN_DEF kParams[] = {
    {"ParamID", tI, no, yes, "Уникальный ID универсального параметра"},
    {"UnitPos", tI, yes, no, "Номер элемента для параметра в таблице TElems"},
    {"HoldTable", tS, yes, no, "Таблица, где хозяин параметра"},
    {"Hold1", tI, yes, no, "Первый идентификатор ключа записи"},
    {"Hold2", tI, yes, no, "Второй идентификатор ключа записи"},
    {"Hold3", tI, yes, no, "Третий идентификатор ключа записи"},
    {"ParamName", tS, yes, no, "Название параметра"},
    {"ParamType", tI, yes, no, "Тип параметра"},
    {"NumValue", tD, yes, no, "Значение параметра"},
    {"StrValue", tS, yes, no, "Значение параметра"},
};
constexpr MODEL_COLUMN_DEF kPaths[] = {
    {"PathID", tI, yes, no, "Номер контура панели в рамках панели"},
    {"PanelPos", tI, yes, no, "Номер панели"},
    {"IsParametric", tB, no, no, "Параметрический контур"},
    {"Length", tI, yes, no, "Периметр контура"},
    {"Square", tI, yes, no, "Площадь контура"},
    {"IsTCuts", tB, no, no, "Контур из TCuts"},
};
constexpr MODEL_COLUMN_DEF kProfiles[] = {
    {"UnitPos", tI, yes, no, "Номер профиля в таблице TElems"},
    {"Length", tD, yes, no, "Длина профиля"},
    {"ColorID", tI, yes, no, "ID цвета профиля в номенклатурном справочнике"},
    {"FormType", tI, yes, no, "Тип формы профиля"},
};
constexpr MODEL_COLUMN_DEF kServices[] = {
    {"ServiceTypeID", tI, yes, no, "ID типа услуги"},
    {"Price", tC, yes, no, "Стоимость услуги"},
};
// Plane is true for side A and false for side F. The start and end points lie on the middle line
// of the groove, in the local coordinates of the panel's contour, so its edges are half of Width
// away on either side.
constexpr MODEL_COLUMN_DEF kSlots[] = {
    {"SlotPos", tI, no, no, "Номер пропила (в рамках панели)"},
    {"PanelPos", tI, no, no, "Номер элемнта, которому принадлежит пропил"},
    {"Plane", tB, no, no, "Сторона пропила (A (true) или F (false))"},
    {"BegX", tD, yes, no, "Координата X начала пропила в ЛСК контура панели (средняя линия)"},
    {"BegY", tD, yes, no, "Координата Y начала пропила в ЛСК контура панели (средняя линия)"},
    {"EndX", tD, yes, no, "Координата X конца пропила в ЛСК контура панели (средняя линия)"},
    {"EndY", tD, yes, no, "Координата Y конца пропила в ЛСК контура панели (средняя линия)"},
    {"Width", tD, yes, no, "Ширина пропила"},
    {"Depth", tD, yes, no, "Глубина пропила"},
    {"CutID", tI, yes, no, "ID обработки (выреза), в результате которой получился пропил"},
    {"Map", tI, yes, no, "Номер секции отделки"},
    {"IsParametric", tB, no, no, "Параметрический пропил"},
};
// VersRowWrite fills this with 4, 0, the program's version text and the local time of writing.
constexpr MODEL_COLUMN_DEF kVersion[] = {
    {"MajorVer", tI, yes, no, "Мажорная версия базы"},
    {"MinorVer", tI, yes, no, "Минорная версия базы"},
    {"Ver", tS, yes, no, "Привычный номер версии"},
    {"CurrentDateTime", tT, yes, no, "Дата и время создания базы"},
};
constexpr MODEL_COLUMN_DEF kWorks[] = {
    {"WorkPos", tI, no, no, "Уникальный идентификатор обработки"},
    {"Name", tS, yes, no, "Имя обработки"},
    {"Type", tI, yes, no, "Тип обработки"},
    {"IsParametric", tB, no, no, "Параметрическая обработка"},
};
constexpr MODEL_COLUMN_DEF kPrice[] = {
    {"PriceID", tI, no, no, "Уникальный идентификатор материала"},
    {"MatID", tI, yes, no, "Идентификатор типа материала"},
    {"MatTypeName", tS, yes, no, "Имя типа материала"},
    {"MatName", tS, yes, no, "Имя материала"},
    {"UnitsID", tI, yes, no, "Идентификатор единицы измерения"},
    {"UnitsName", tS, yes, no, "Название единицы измерения"},
    {"Articul", tS, yes, no, "Артикул материала"},
    {"Price", tC, yes, no, "Цена материала за единицу измерения"},
    {"N1", tI, yes, no, "Дополнительное поле N1"},
    {"N2", tI, yes, no, "Дополнительное поле N2"},
    {"N3", tI, yes, no, "Дополнительное поле N3"},
    {"S1", tS, yes, no, "Дополнительное поле S1"},
    {"S2", tS, yes, no, "Дополнительное поле S2"},
    {"S3", tS, yes, no, "Дополнительное поле S3"},
};

// The column arrays differ in length and so in type; a pointer with a count lets them stand in one
// table.
struct ColumnSpan {
  const MODEL_COLUMN_DEF* first;
  int count;
};
// N is deduced from the array, so a row added to a column list changes the count by itself;
// kServices, with two rows, gives 2.
template <std::size_t N>
constexpr ColumnSpan span_of(const MODEL_COLUMN_DEF (&columns)[N]) {
  // The pointer stays valid because the arrays passed in are constants at namespace scope.
  return {columns, static_cast<int>(N)};
}
// Goes by position: entry 8 must be kElems because MT_ELEMS is 8. The compiler does not notice two
// entries swapped, and an entry left out at the end would become an empty span, so a new table has
// to be put in the same place here, in the enum and in kTableList.
constexpr ColumnSpan kTableColumns[MT_COUNT] = {
    span_of(kAccessories), span_of(kAttributes), span_of(kBalusters), span_of(kBands),   span_of(kBoards),
    span_of(kButts),       span_of(kCuts),       span_of(kDecorates), span_of(kElems),   span_of(kFixes),
    span_of(kHoles),       span_of(kLongs),      span_of(kObjects),   span_of(kPanels),  span_of(kParams),
    span_of(kPaths),       span_of(kProfiles),   span_of(kServices),  span_of(kSlots),   span_of(kVersion),
    span_of(kWorks),       span_of(kPrice),
};

// One creator a table, as the table list names them.
template <int Number>
bool mdb_create_table(CADOXTable* table, CADOXCatalog* catalog) {
  // The number is a template argument because a ModelTableCreator receives just the table and the
  // catalogue; each instance thus knows its own columns and can still be stored as a plain
  // function pointer.
  const ColumnSpan s = kTableColumns[Number];
  for (int i = 0; i < s.count; ++i) {
    const MODEL_COLUMN_DEF& c = s.first[i];
    // Columns are appended in array order, which fixes their order in the table. The size is
    // passed as 0 for all of them, text included. On a failure the table object is still outside
    // the catalogue, so no half-built table reaches the file.
    if (!ModelDbAddColumn(c.name, catalog, table, c.type, 0, c.description, c.nullable, c.autoincrement))
      return false;
  }
  return true;
}

// Sets create to 1, replace to 0 and both version numbers to 0. The literal n serves as the
// record's number and as the creator's template argument, so these two cannot drift apart. A name
// may have at most 20 characters, as the field is char[21].
#define MDB_TABLE(n, name) {n, name, 1, 0, &mdb_create_table<n>, 0, 0}
// The lookup functions index this by position and do not search for the number, so the entries
// must stay in ascending order without gaps: MDB_TABLE(13, "TPanels") has to be the fourteenth.
constexpr MODEL_TABLE_RECORD kTableList[MT_COUNT] = {
    MDB_TABLE(0, "TAccessories"), MDB_TABLE(1, "TAttributes"), MDB_TABLE(2, "TBalusters"), MDB_TABLE(3, "TBands"),
    MDB_TABLE(4, "TBoards"),      MDB_TABLE(5, "TButts"),      MDB_TABLE(6, "TCuts"),      MDB_TABLE(7, "TDecorates"),
    MDB_TABLE(8, "TElems"),       MDB_TABLE(9, "TFixes"),      MDB_TABLE(10, "THoles"),    MDB_TABLE(11, "TLongs"),
    MDB_TABLE(12, "TObjects"),    MDB_TABLE(13, "TPanels"),    MDB_TABLE(14, "TParams"),   MDB_TABLE(15, "TPaths"),
    MDB_TABLE(16, "TProfiles"),   MDB_TABLE(17, "TServices"),  MDB_TABLE(18, "TSlots"),    MDB_TABLE(19, "TVersion"),
    MDB_TABLE(20, "TWorks"),      MDB_TABLE(21, "TPrice"),
};
#undef MDB_TABLE

// Walks through the catalogue's tables and compares exactly, case included, after turning the
// UTF-16 name into Windows-1251. An entry whose name does not come back as text is passed over.
bool mdb_catalog_has(CADOXCatalog* catalog, const char* name) {
  const int n = catalog->GetTableCount();
  for (int i = 0; i < n; ++i) {
    const plat::Variant v = catalog->GetTableName(i);
    const auto text = v.to_text();
    if (text && plat::utf16_to_cp1251(text.value) == name) return true;
  }
  return false;
}

// Makes one table of the list; false stops the creation.
bool mdb_make_table(CADOXCatalog* catalog, const MODEL_TABLE_RECORD& r) {
  // A record switched off counts as done, so the loop in ModelDbCreateTables goes on to the next
  // one.
  if (!r.create) return true;
  if (mdb_catalog_has(catalog, r.name)) {
    // An existing table is kept without a look at its columns. With kTableList, where replace is 0
    // throughout, running over a file that has some of the tables adds just the absent ones.
    if (!r.replace) return true;
    if (!catalog->DeleteTable(r.name)) return false;
  }
  // Library errors thrown as ComError become a plain false here, so callers have one kind of
  // failure to handle.
  try {
    plat::Owned<CADOXTable> table(dbb.NewADOX_TableI(catalog, -1));
    if (!table) return false;
    table->SetShowErrors(0);
    // The order matters: the table gets its name, then its columns, and enters the catalogue last.
    // The && chain stops at the first failure, so AddTable sees complete tables only.
    return table->Create(r.name) && r.creator(table.get(), catalog) && catalog->AddTable(table.get());
  } catch (const plat::ComError&) {
    return false;
  }
}

}  // namespace

// Points to static storage that lasts for the whole run. There is no end marker; the length is
// MT_COUNT.
const MODEL_TABLE_RECORD* ModelTableList() { return kTableList; }

// A null result must not go straight into a std::string. VersRowFill does build strings from it,
// which holds because its loop stays below MT_COUNT.
const char* ModelTableName(int number) {
  return number >= 0 && number < MT_COUNT ? kTableList[number].name : nullptr;
}
// The 0 for a number out of range looks the same as a real version 0, which every record has at
// present, so this cannot serve as a range test.
int ModelTableMajorVersion(int number) {
  return number >= 0 && number < MT_COUNT ? kTableList[number].major_version : 0;
}
int ModelTableMinorVersion(int number) {
  return number >= 0 && number < MT_COUNT ? kTableList[number].minor_version : 0;
}
// Pass null for columns to ask for the count alone. For a number out of range the pointer is left
// untouched. For table 14, TParams, the result is 10 and the pointer is set to kParams.
int ModelTableColumns(int number, const MODEL_COLUMN_DEF** columns) {
  if (number < 0 || number >= MT_COUNT) return 0;
  if (columns) *columns = kTableColumns[number].first;
  return kTableColumns[number].count;
}

// A null path is taken as an empty one. MdbSchemaCopy relies on the empty path to get the part of
// the text that is the same for all files.
std::string ModelDbConnection(const char* path) {
  const std::string file = path ? path : "";
  // The path goes at the very end, so the loaded text has to finish where the file name belongs.
  // When quoting yields no value, the path is appended as it is.
  return std::string(txt_load(kMdbConnectionText)) + dabrix_quoted(dbb.VDB_QuoteValue, file).value_or(file);
}

// Sets up one column object and hands it to the table. It returns false at the first step that
// fails, before AddColumn, so a column with some of its properties missing is not added.
bool ModelDbAddColumn(const char* name, CADOXCatalog* catalog, CADOXTable* table, int type, int size,
                      const char* description, bool nullable, bool autoIncrement) {
  if (!catalog || !table || !name || !dbb.NewADOX_ColumnI) return false;
  try {
    plat::Owned<CADOXColumn> column(dbb.NewADOX_ColumnI(table, -1));
    if (!column) return false;
    column->SetShowErrors(0);
    // SetParent has to come before the property calls below: in ADOX a column's provider
    // properties, such as AutoIncrement, can be reached only after it knows its catalogue.
    if (!column->Create(name) || !column->SetType(type) || !column->SetSize(size) || !column->SetParent(catalog))
      return false;
    // A Jet yes/no column cannot hold null, so the flag is skipped for booleans and the column is
    // still made.
    if (nullable && type != ado::adBoolean) {
      const plat::Variant on = plat::Variant::from_bool(true);
      if (!column->SetColumnValueProp("Nullable", &on)) return false;
    }
    // The flag takes effect for integer columns alone; with another type it is dropped without an
    // error.
    if (autoIncrement && type == ado::adInteger) {
      const plat::Variant on = plat::Variant::from_bool(true);
      if (!column->SetColumnValueProp("AutoIncrement", &on)) return false;
    }
    // A null description is stored as empty text.
    const plat::Variant text = plat::Variant::from_text(plat::cp1251_to_utf16(description ? description : ""));
    if (!column->SetColumnValueProp("Description", &text)) return false;
    return table->AddColumn(column.get()) != 0;
  } catch (const plat::ComError&) {
    return false;
  }
}

// Unlike ModelDbCreate, this accepts a file that already exists and adds to it. The list must have
// at least count records; with a count of 0 the database is just opened or created and the result
// is 1.
int ModelDbCreateTables(const char* path, const MODEL_TABLE_RECORD* list, int count) {
  if (!path || !list || !dbb.NewADOX_Catalog || !dbb.NewADOX_TableI) return 0;
  // Built once from the path and used for opening and creating alike.
  const std::string connection = ModelDbConnection(path);
  plat::Owned<CADOXCatalog> catalog;
  try {
    catalog.reset(dbb.NewADOX_Catalog());
  } catch (const plat::ComError&) {
    return 0;
  }
  if (!catalog) return 0;
  catalog->SetShowErrors(0);
  // The two calls are not interchangeable: Open needs a database that is there, CreateDatabase
  // makes a new one.
  const int ready = file_exists(path, 0) ? catalog->Open(connection.c_str()) : catalog->CreateDatabase(connection.c_str());
  if (!ready) return 0;
  // Stops at the first record that fails. Nothing is rolled back: if the fifth fails, the database
  // and the four tables before it stay on disk.
  for (int i = 0; i < count; ++i)
    if (!mdb_make_table(catalog.get(), list[i])) return 0;
  return 1;
}

namespace {

// A new model database is a copy of one made once a run: the catalogue commits
// each table it adds, and those 22 commits with their disk waits cost a file
// more than all its rows do.
struct MdbSchemaCopy {
  // The folder is a temporary one owned by this object. The file name is set only while a complete
  // template exists, and connection remembers the text it was made with, so a change of that text
  // can be noticed.
  std::string folder, file, connection;
  // Runs at the end of the program, as the one instance is a static. Errors go into ec and are
  // dropped, so a folder that cannot be removed does not throw from the destructor.
  ~MdbSchemaCopy() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
  // The made file, or empty when none can be made (then each file is made on its own).
  const std::string& ready() {
    // With an empty path the text holds just the settings common to all files. If it differs from
    // the remembered one, the template was made with other settings and is built anew.
    const std::string now = ModelDbConnection("");
    if (!file.empty() && connection == now) return file;
    std::error_code ec;
    // The old folder goes before its name is overwritten, or nothing would remove it later.
    // Clearing the file name here makes the early return below give the empty string.
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    folder.clear();
    file.clear();
    // mkdtemp needs the six X at the end and writes the real name over them, hence a modifiable
    // string. The name is unique, so programs running side by side do not share a template.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "ordel-mdb-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return file;
    // Stored before the database is made, so the folder is cleaned up even if that fails.
    folder = pattern;
    const std::string made = folder + "/schema.mdb";
    // The name is published only after full success. After a failure it stays empty, and the next
    // call tries again from the start.
    if (ModelDbCreateTables(made.c_str(), kTableList, MT_COUNT)) {
      file = made;
      connection = now;
    }
    return file;
  }
};

}  // namespace

int ModelDbCreate(const char* path) {
  // A result other than -1 means something is at the path already, and it is left alone. A null or
  // empty path gives 0 as well.
  if (!path || !*path || file_access_check(path, 0) != -1) return 0;
  // Built on the first call and kept to the end of the run, so the first model pays for making the
  // tables and later ones for a file copy. ready() changes it without a lock, so calls must come
  // one at a time.
  static MdbSchemaCopy schema;
  const std::string& made = schema.ready();
  if (!made.empty()) {
    // std::filesystem gets the name in UTF-8, while ModelDbCreateTables below takes the
    // Windows-1251 path as it came.
    const std::filesystem::path target = plat::cp1251_to_utf8(path);
    std::error_code ec;
    // Whatever else is at the path (a folder) is left to the catalogue to refuse.
    if (!std::filesystem::exists(target, ec) && !ec) {
      // A finished copy needs no work through the catalogue, since the template already has its 22
      // empty tables.
      if (std::filesystem::copy_file(made, target, ec)) return 1;
      std::filesystem::remove(target, ec);  // a part copied before a failure is no database
    }
  }
  // Reached when there is no template, when the target could not be checked or is occupied, or
  // when the copy failed.
  return ModelDbCreateTables(path, kTableList, MT_COUNT);
}
