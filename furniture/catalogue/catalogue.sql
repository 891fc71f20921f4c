-- The furniture module's tables in the program's main database, made by
-- make_main_database when the build makes the database. One statement ends
-- with ';'; lines starting with "--" are comments.

-- Option records by group (Key1), two further keys and the parameter code:
-- numbers and texts of at most 255 characters.
CREATE TABLE DefsNumArray (Key1 INTEGER, Key2 INTEGER, Key3 INTEGER, ParCode INTEGER, ParValue DOUBLE);
CREATE TABLE DefsStrArray (Key1 INTEGER, Key2 INTEGER, Key3 INTEGER, ParCode INTEGER, ParValue TEXT(255));
CREATE INDEX DefsNumKeys ON DefsNumArray (Key1, Key2);
CREATE INDEX DefsStrKeys ON DefsStrArray (Key1, Key2);

-- The catalogue configuration sets: the lines of set Who by line id; the row
-- with Id 1 and Who -1 names the current set in TextStr. The catalogue reads
-- its setting texts from here once the table is there, so set 0 holds the
-- demo catalogue's lines (those of its ORDEL.RDT).
CREATE TABLE exRDT (Id INTEGER, Who INTEGER, TextStr TEXT(255), Comment TEXT(255));
INSERT INTO exRDT VALUES (1, -1, '0', 'Current set');
INSERT INTO exRDT VALUES (1, 0, '"Data\\Profiles\\"', '');
INSERT INTO exRDT VALUES (3, 0, 'Data\Cat\Demo.ptl', '');
INSERT INTO exRDT VALUES (4, 0, 'Data\Guides\', '');
INSERT INTO exRDT VALUES (10, 0, 'Data\Mat\Demo.iml', '');
INSERT INTO exRDT VALUES (12, 0, 'Data\Cutting\', '');
INSERT INTO exRDT VALUES (13, 0, 'Data\Export\', '');
INSERT INTO exRDT VALUES (14, 0, 'Data\Reports\', '');

-- The catalogue tables the database back end asks, with a small demo
-- catalogue. GUID columns hold the 38-character braced text.
CREATE TABLE MTCategory (ID INTEGER, Name TEXT(50));
CREATE TABLE MTUsage (ID INTEGER, CategoryID INTEGER, MTGuidID TEXT(38));
CREATE TABLE MTMaterial (MTGuidID TEXT(38), ColorGuidID TEXT(38), ProcGuidID TEXT(38), Name TEXT(255), Art TEXT(50), UnitID INTEGER, Purpose INTEGER, Type INTEGER, TypeParGuidID TEXT(38), istypesize BIT, Price DOUBLE);
CREATE TABLE MTTypePars (GuidID TEXT(38), Name TEXT(255), Type INTEGER, PTypeID INTEGER, FName1 TEXT(255), D1 DOUBLE, D2 DOUBLE, D3 DOUBLE, P1 DOUBLE, P2 DOUBLE, P3 DOUBLE, P4 DOUBLE);
CREATE TABLE MTColor (GuidID TEXT(38), Name TEXT(64), Art TEXT(32));
CREATE TABLE LLList (GuidID TEXT(38), TypeID INTEGER, Name TEXT(255), LLen DOUBLE, DLen DOUBLE, DefWidth DOUBLE, ACoverID INTEGER, MTAble INTEGER);
CREATE TABLE LLACover (ID INTEGER, GroupID INTEGER, GroupHead INTEGER, ACoverName TEXT(50), Name TEXT(50), Type INTEGER, FName TEXT(255), PicName TEXT(255), P1 DOUBLE, P2 DOUBLE, P3 DOUBLE, P4 DOUBLE, P5 DOUBLE, P6 DOUBLE, P7 DOUBLE, P8 DOUBLE, P9 DOUBLE, P10 DOUBLE);
CREATE TABLE ZZP2Category (ID INTEGER, Name TEXT(50));
CREATE TABLE ZZP2Usage (ID INTEGER, CategoryID INTEGER, Sort INTEGER, Description TEXT(50));
-- The columns the back end looks rows up by.
CREATE INDEX MTCategoryName ON MTCategory (Name);
CREATE INDEX MTUsageCategory ON MTUsage (CategoryID);
CREATE INDEX MTMaterialGuid ON MTMaterial (MTGuidID);
CREATE INDEX MTTypeParsGuid ON MTTypePars (GuidID);
CREATE INDEX MTColorGuid ON MTColor (GuidID);
CREATE INDEX LLListGuid ON LLList (GuidID);
CREATE INDEX LLListType ON LLList (TypeID);
CREATE INDEX LLACoverId ON LLACover (ID);
CREATE INDEX LLACoverGroup ON LLACover (GroupID);
CREATE INDEX ZZP2CategoryName ON ZZP2Category (Name);
CREATE INDEX ZZP2UsageCategory ON ZZP2Usage (CategoryID);

INSERT INTO MTCategory VALUES (1, 'Plity');
INSERT INTO MTCategory VALUES (2, 'Kromka');
INSERT INTO MTCategory VALUES (3, 'Fasad "Lux" ''A''');
INSERT INTO MTCategory VALUES (4, 'Pustaya');

INSERT INTO MTUsage VALUES (1, 1, '{A0000000-0000-0000-0000-000000000001}');
INSERT INTO MTUsage VALUES (2, 1, '{A0000000-0000-0000-0000-000000000099}');
INSERT INTO MTUsage VALUES (3, 1, '{A0000000-0000-0000-0000-000000000002}');
INSERT INTO MTUsage VALUES (4, 3, '{A0000000-0000-0000-0000-000000000003}');
INSERT INTO MTUsage VALUES (5, 2, '{A0000000-0000-0000-0000-000000000004}');

INSERT INTO MTMaterial VALUES ('{A0000000-0000-0000-0000-000000000001}', '{D0000000-0000-0000-0000-000000000001}', '{B0000000-0000-0000-0000-000000000001}', 'Dub Sonoma', 'DS16', 1, 1, 1, '{C0000000-0000-0000-0000-000000000001}', 1, 1200.5);
INSERT INTO MTMaterial VALUES ('{A0000000-0000-0000-0000-000000000002}', '{D0000000-0000-0000-0000-000000000002}', '{B0000000-0000-0000-0000-000000000001}', 'Buk', 'BK16', 1, 1, 1, '{C0000000-0000-0000-0000-000000000002}', 0, 980);
INSERT INTO MTMaterial VALUES ('{A0000000-0000-0000-0000-000000000003}', '{D0000000-0000-0000-0000-000000000001}', '{B0000000-0000-0000-0000-000000000002}', 'Venge', 'VG18', 1, 1, 1, '{C0000000-0000-0000-0000-000000000003}', 1, 1500);
INSERT INTO MTMaterial VALUES ('{A0000000-0000-0000-0000-000000000004}', '{D0000000-0000-0000-0000-000000000002}', '{B0000000-0000-0000-0000-000000000003}', 'Kromka PVH', 'PVH2', 2, 2, 2, '{C0000000-0000-0000-0000-000000000004}', 0, 12.25);
INSERT INTO MTMaterial VALUES ('{A0000000-0000-0000-0000-000000000005}', '{D0000000-0000-0000-0000-000000000002}', '{B0000000-0000-0000-0000-000000000002}', 'Steklo', 'GL4', 1, 1, 1, '{C0000000-0000-0000-0000-000000000005}', 0, 800);
INSERT INTO MTMaterial VALUES ('{A0000000-0000-0000-0000-000000000006}', '{D0000000-0000-0000-0000-000000000001}', '{B0000000-0000-0000-0000-000000000001}', 'Oreh', 'OR16', 1, 1, 1, '{C0000000-0000-0000-0000-000000000001}', 1, 1100);
INSERT INTO MTMaterial VALUES ('{A0000000-0000-0000-0000-000000000007}', '{D0000000-0000-0000-0000-000000000003}', '{B0000000-0000-0000-0000-000000000003}', 'Planka 40x20', 'PL4020', 2, 2, 2, '{C0000000-0000-0000-0000-000000000006}', 0, 95);
INSERT INTO MTMaterial VALUES ('{A0000000-0000-0000-0000-000000000008}', '{D0000000-0000-0000-0000-000000000003}', '{B0000000-0000-0000-0000-000000000003}', 'Planka skruglennaya', 'PLR3', 2, 2, 2, '{C0000000-0000-0000-0000-000000000007}', 0, 110);
INSERT INTO MTMaterial VALUES ('{A0000000-0000-0000-0000-000000000009}', '{D0000000-0000-0000-0000-000000000002}', '{B0000000-0000-0000-0000-000000000003}', 'Nakladka', 'NK30', 2, 2, 2, '{C0000000-0000-0000-0000-000000000008}', 0, 70);
INSERT INTO MTMaterial VALUES ('{A0000000-0000-0000-0000-000000000010}', '{D0000000-0000-0000-0000-000000000001}', '{B0000000-0000-0000-0000-000000000003}', 'Karniz arochnyj', 'KRA60', 2, 2, 2, '{C0000000-0000-0000-0000-000000000009}', 0, 240);

INSERT INTO MTTypePars VALUES ('{C0000000-0000-0000-0000-000000000001}', 'LDSP 16', 1, 0, '', 2800, 16, 2070, 0, 0, 0, 0);
INSERT INTO MTTypePars VALUES ('{C0000000-0000-0000-0000-000000000002}', 'MDF 16', 1, 0, '', 2800, 16, 2070, 0, 0, 0, 0);
INSERT INTO MTTypePars VALUES ('{C0000000-0000-0000-0000-000000000003}', 'LDSP 18', 1, 0, '', 2750, 18, 1830, 0, 0, 0, 0);
INSERT INTO MTTypePars VALUES ('{C0000000-0000-0000-0000-000000000004}', 'PVH 2x22', 2, 3, 'pvh22.prf', 22, 2, 0, 0, 0, 0, 0);
INSERT INTO MTTypePars VALUES ('{C0000000-0000-0000-0000-000000000005}', 'Steklo 4', 1, 0, '', 2000, 4, 1000, 0, 0, 0, 0);
INSERT INTO MTTypePars VALUES ('{C0000000-0000-0000-0000-000000000006}', 'Planka 40x20', 2, 100, '', 40, 20, 0, 0, 0, 0, 0);
INSERT INTO MTTypePars VALUES ('{C0000000-0000-0000-0000-000000000007}', 'Planka R3', 2, 101, '', 40, 20, 0, 3, 3, 3, 3);
INSERT INTO MTTypePars VALUES ('{C0000000-0000-0000-0000-000000000008}', 'Nakladka 30', 2, 104, '', 30, 10, 0, 8, 2, 0, 0);
INSERT INTO MTTypePars VALUES ('{C0000000-0000-0000-0000-000000000009}', 'Karniz 60', 2, 1002, '', 30, 60, 0, 20, 5, 0, 0);

INSERT INTO MTColor VALUES ('{D0000000-0000-0000-0000-000000000001}', 'Sonoma', 'S-01');
INSERT INTO MTColor VALUES ('{D0000000-0000-0000-0000-000000000002}', 'Chyorny', 'B-02');
INSERT INTO MTColor VALUES ('{D0000000-0000-0000-0000-000000000003}', 'Kromka belaya', 'K-03');

INSERT INTO LLList VALUES ('{E0000000-0000-0000-0000-000000000001}', 0, 'Stoleshnitsa 600', 3000, 0, 600, 1, 1);
INSERT INTO LLList VALUES ('{E0000000-0000-0000-0000-000000000002}', 0, 'Stoleshnitsa 800', 3000, 0, 800, 2, 99);
INSERT INTO LLList VALUES ('{E0000000-0000-0000-0000-000000000003}', 1, 'Karniz', 2500, 100, 80, 0, 2);

INSERT INTO LLACover VALUES (1, 10, 1, 'Ugol 90', 'Ugly stoleshnits', 1, 'u90.dxf', 'u90.bmp', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
INSERT INTO LLACover VALUES (2, 10, 0, 'Ugol 135', '', 2, 'u135.dxf', 'u135.bmp', 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO LLACover VALUES (3, 20, 0, 'Bez gruppy', '', 1, '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

INSERT INTO ZZP2Category VALUES (1, 'Dveri "Lux" ''Klass''');
INSERT INTO ZZP2Category VALUES (2, 'Pustaya');
INSERT INTO ZZP2Usage VALUES (1, 1, 2, 'Petli');
INSERT INTO ZZP2Usage VALUES (2, 1, 1, 'Ruchki');
INSERT INTO ZZP2Usage VALUES (3, 1, 3, 'Zamki');

-- The catalogue of the parametric-object engine: products, articles, their
-- composition and parameters, consts, attribute templates, validity rules,
-- catalogues and sets. Values are texts read by the row's parameter type.
CREATE TABLE TProduct (ProductCode INTEGER, ProductName VARCHAR(255), ProductFunc VARCHAR(255), ProductDraw VARCHAR(255), UsageLevel INTEGER, NoEdit YESNO);
CREATE TABLE TArticles (ArticleCode INTEGER, ArticleName VARCHAR(255), ProductCode INTEGER, ArticlePrompt VARCHAR(255), ArticleDraw VARCHAR(255), Height DOUBLE, Width DOUBLE, Depth DOUBLE, Article VARCHAR(255), ArticleTypeID INTEGER, BasePrice CURRENCY, Immid DOUBLE);
CREATE TABLE TArticleTypes (ID INTEGER, Name VARCHAR(255));
CREATE TABLE TComposition (CompositionID INTEGER, HolderCode INTEGER, ComponentCode INTEGER, CompositionNumber VARCHAR(255), ChildNumber INTEGER);
CREATE TABLE TParameters (ParamID INTEGER, ParamCode INTEGER, ParamName VARCHAR(255), ParamValue MEMO, ParamPrompt VARCHAR(255), ParamTypeID INTEGER, UsageLevel INTEGER, ParamPublic INTEGER, DependenceID INTEGER, DependenceName VARCHAR(255), Condition MEMO, ParamMode INTEGER, USort INTEGER);
CREATE TABLE TArticleParams (ArticleCode INTEGER, ParamID INTEGER, SetCode INTEGER, ParamValue MEMO, UsageLevel INTEGER, Path VARCHAR(255), Usort INTEGER);
CREATE TABLE TBranchParameters (ParamCode INTEGER, ChildNumber INTEGER, ParamName VARCHAR(255), ParamValue MEMO, ParamPrompt VARCHAR(255), ParamTypeID INTEGER, ParamMode INTEGER, usort INTEGER);
CREATE TABLE TConsts (ConstID INTEGER, ConstName VARCHAR(255), ConstPrompt VARCHAR(255), ConstType INTEGER, ConstValue MEMO);
CREATE TABLE TTemplAttrs (AttrCode INTEGER, AttrName VARCHAR(255), AttrPrompt VARCHAR(255), AttrType INTEGER, AttrN1 INTEGER, AttrN2 INTEGER);
CREATE TABLE TAttributes (ProductCode INTEGER, AttrCode INTEGER, AttrValue VARCHAR(255), AttrMemo MEMO);
CREATE TABLE TValids (ValidProduct INTEGER, ValidCond MEMO, ValidMsg MEMO, ValidMsgCode INTEGER, Usort INTEGER);
CREATE TABLE TMsg (MsgCode INTEGER, MsgTitle VARCHAR(255));
CREATE TABLE TCatalogItems (CatalogID INTEGER, Article VARCHAR(255), visibl INTEGER, Price CURRENCY);
CREATE TABLE TSet (SetCode INTEGER, SetName VARCHAR(255), SetPrompt VARCHAR(255), SetDraw VARCHAR(255), DrawFolder VARCHAR(255), Visible YESNO, USort INTEGER);
CREATE TABLE TSetParams (SParamID INTEGER, SetCode INTEGER, ProductCode INTEGER, ParamName VARCHAR(255), ParamPrompt VARCHAR(255), ParamType INTEGER, ParamValue MEMO, ParamUnique INTEGER, USort INTEGER);
CREATE TABLE TClassElems (ElemCode INTEGER, ClassElemID INTEGER, ElemName VARCHAR(255), ClassCode INTEGER);
CREATE TABLE TKonstr (SetCode INTEGER, ArticleCode INTEGER, IDname INTEGER, UnitID INTEGER, V DOUBLE, S DOUBLE, G DOUBLE, Priz INTEGER, Kolvo DOUBLE, Prim VARCHAR(255), ObjType INTEGER);
CREATE TABLE TDetali (IDname INTEGER, Name VARCHAR(255), Artikul VARCHAR(255), IDK INTEGER);
CREATE TABLE TUnits (UnitsID INTEGER);
-- Ours: the enumerated user types (codes 21 and above) with their value
-- lists, and the parameter names the standard placement lines leave out.
CREATE TABLE TUserTypes (TypeCode INTEGER, Kind INTEGER);
CREATE TABLE TUserTypeValues (TypeCode INTEGER, Value INTEGER, Text VARCHAR(255), Ord INTEGER);
CREATE TABLE TStdExclude (ParamName VARCHAR(255));
-- The article tree of the project's parametric objects: one row per described
-- object (by the top object's UnicID), its parameter lines and attributes.
-- Deleting an article row deletes its parameters and attributes.
CREATE TABLE TTreeArticles (ID COUNTER, UnicID INTEGER, ArticleCode INTEGER, SetCode INTEGER, ProductCode INTEGER, ParentCode INTEGER, DLevel INTEGER, ChildNumber INTEGER, Path VARCHAR(255));
CREATE TABLE TTreeArticleParams (TreeID INTEGER REFERENCES TTreeArticles (ID) ON DELETE CASCADE, ParamTypeID INTEGER, ParamName VARCHAR(255), ParamMode VARCHAR(255), ParamValue MEMO);
CREATE TABLE TTreeArticleAttrs (TreeID INTEGER REFERENCES TTreeArticles (ID) ON DELETE CASCADE, AttrCode INTEGER, AttrValue MEMO, AttrName VARCHAR(255), AttrType INTEGER);
CREATE INDEX TTreeArticlesUnic ON TTreeArticles (UnicID);
CREATE INDEX TTreeArticleParamsTree ON TTreeArticleParams (TreeID);
CREATE INDEX TTreeArticleAttrsTree ON TTreeArticleAttrs (TreeID);
CREATE INDEX TProductCode ON TProduct (ProductCode);
CREATE INDEX TArticlesName ON TArticles (ArticleName);
CREATE INDEX TCompositionHolder ON TComposition (HolderCode, ChildNumber);
CREATE INDEX TParametersCode ON TParameters (ParamCode, ParamMode);
CREATE INDEX TParametersID ON TParameters (ParamID);
CREATE INDEX TArticleParamsArticle ON TArticleParams (ArticleCode, ParamID);
CREATE INDEX TBranchParametersHolder ON TBranchParameters (ParamCode, ChildNumber);
CREATE INDEX TCatalogItemsArticle ON TCatalogItems (Article, CatalogID);
CREATE INDEX TSetParamsSet ON TSetParams (SetCode, ProductCode);

-- The demo catalogue: set 1 with its catalogue, the cabinet 100 made of two
-- sides (101) and boards (102), the article that instantiates it, consts,
-- message kinds, one warning rule and the values of user type 21.
INSERT INTO TArticleTypes VALUES (0, 'Изделие');
INSERT INTO TArticleTypes VALUES (3, 'Набор');
INSERT INTO TArticleTypes VALUES (5, 'Служебный');
INSERT INTO TSet VALUES (1, 'Demo', 'Демонстрационный набор', '', '', 1, 1);
INSERT INTO TProduct VALUES (100, 'Cabinet', '', '', 0, 0);
INSERT INTO TProduct VALUES (101, 'Side', 'Side.mac', '', 0, 0);
INSERT INTO TProduct VALUES (102, 'Board', 'Board.mac', '', 0, 0);
INSERT INTO TArticles VALUES (1, 'ШК600', 100, 'Шкаф 600', '', 720, 600, 560, 'ORD-600', 0, 1500, 0);
INSERT INTO TCatalogItems VALUES (1, 'ORD-600', 1, 1500);
INSERT INTO TParameters VALUES (1, 100, 'W', '600', 'Ширина', 1, 0, 1, 0, '', '', 1, 1);
INSERT INTO TParameters VALUES (2, 100, 'H', '720', 'Высота', 1, 0, 1, 0, '', '', 1, 2);
INSERT INTO TParameters VALUES (3, 100, 'D', '560', 'Глубина', 1, 0, 1, 0, '', '', 1, 3);
INSERT INTO TParameters VALUES (4, 100, 'T', '16', 'Толщина плиты', 1, 0, 1, 0, '', '', 1, 4);
INSERT INTO TParameters VALUES (5, 100, 'N', '1', 'Число полок', 1, 0, 1, 0, '', '', 1, 5);
INSERT INTO TParameters VALUES (6, 100, 'Otkr', '1', 'Открывание', 21, 0, 1, 0, '', '', 1, 6);
INSERT INTO TParameters VALUES (10, 101, 'T', '16', 'Толщина', 1, 0, 0, 0, '', '', 1, 1);
INSERT INTO TParameters VALUES (11, 101, 'D', '560', 'Глубина', 1, 0, 0, 0, '', '', 1, 2);
INSERT INTO TParameters VALUES (12, 101, 'H', '720', 'Высота', 1, 0, 0, 0, '', '', 1, 3);
INSERT INTO TParameters VALUES (13, 102, 'L', '568', 'Длина', 1, 0, 0, 0, '', '', 1, 1);
INSERT INTO TParameters VALUES (14, 102, 'D', '560', 'Глубина', 1, 0, 0, 0, '', '', 1, 2);
INSERT INTO TParameters VALUES (15, 102, 'T', '16', 'Толщина', 1, 0, 0, 0, '', '', 1, 3);
INSERT INTO TComposition VALUES (1, 100, 101, '2', 1);
INSERT INTO TComposition VALUES (2, 100, 102, '1', 2);
INSERT INTO TComposition VALUES (3, 100, 102, '1', 3);
INSERT INTO TComposition VALUES (4, 100, 102, 'N', 4);
-- What the cabinet hands each child: sizes, and where it stands (the sides
-- by their pass, the shelves spread over the height).
INSERT INTO TBranchParameters VALUES (100, 1, 'T', 'T', 'Толщина', 1, 0, 1);
INSERT INTO TBranchParameters VALUES (100, 1, 'D', 'D', 'Глубина', 1, 0, 2);
INSERT INTO TBranchParameters VALUES (100, 1, 'H', 'H', 'Высота', 1, 0, 3);
INSERT INTO TBranchParameters VALUES (100, 1, '_PosX', '(_cycle-1)*(W-T)', 'Положение X', 1, 0, 4);
INSERT INTO TBranchParameters VALUES (100, 2, 'L', 'W-2*T', 'Длина', 1, 0, 1);
INSERT INTO TBranchParameters VALUES (100, 2, 'D', 'D', 'Глубина', 1, 0, 2);
INSERT INTO TBranchParameters VALUES (100, 2, 'T', 'T', 'Толщина', 1, 0, 3);
INSERT INTO TBranchParameters VALUES (100, 2, '_PosX', 'T', 'Положение X', 1, 0, 4);
INSERT INTO TBranchParameters VALUES (100, 3, 'L', 'W-2*T', 'Длина', 1, 0, 1);
INSERT INTO TBranchParameters VALUES (100, 3, 'D', 'D', 'Глубина', 1, 0, 2);
INSERT INTO TBranchParameters VALUES (100, 3, 'T', 'T', 'Толщина', 1, 0, 3);
INSERT INTO TBranchParameters VALUES (100, 3, '_PosX', 'T', 'Положение X', 1, 0, 4);
INSERT INTO TBranchParameters VALUES (100, 3, '_PosZ', 'H-T', 'Положение Z', 1, 0, 5);
INSERT INTO TBranchParameters VALUES (100, 4, 'L', 'W-2*T', 'Длина', 1, 0, 1);
INSERT INTO TBranchParameters VALUES (100, 4, 'D', 'D', 'Глубина', 1, 0, 2);
INSERT INTO TBranchParameters VALUES (100, 4, 'T', 'T', 'Толщина', 1, 0, 3);
INSERT INTO TBranchParameters VALUES (100, 4, '_PosX', 'T', 'Положение X', 1, 0, 4);
INSERT INTO TBranchParameters VALUES (100, 4, '_PosZ', '_cycle*(H-T)/(N+1)', 'Положение Z', 1, 0, 5);
INSERT INTO TConsts VALUES (1, 'gArticle', 'Артикул изделия', 5, 'ORD-600');
-- The cabinet's attributes: what it is and how it is placed, and its order code from the const.
INSERT INTO TTemplAttrs VALUES (1, 'ObjType', 'Тип объекта', 1, 5, 0);
INSERT INTO TTemplAttrs VALUES (2, 'PlaceType', 'Тип установки', 1, 5, 0);
INSERT INTO TTemplAttrs VALUES (3, 'UnitCode', 'Код изделия', 0, 15, 35);
INSERT INTO TTemplAttrs VALUES (4, 'FurnType', 'Тип мебели', 0, 20, 20);
INSERT INTO TTemplAttrs VALUES (5, 'Article', 'Артикул', 0, 25, 40);
INSERT INTO TAttributes VALUES (100, 1, '0', '');
INSERT INTO TAttributes VALUES (100, 2, '0', '');
INSERT INTO TAttributes VALUES (100, 3, '"ШК-600"', '');
INSERT INTO TAttributes VALUES (100, 4, '"010100"', '');
INSERT INTO TAttributes VALUES (100, 5, 'gArticle', '');
INSERT INTO TConsts VALUES (2, 'gArtPrompt', 'Описание изделия', 5, 'Шкаф; 600 мм');
INSERT INTO TMsg VALUES (1, 'Предупреждение');
INSERT INTO TMsg VALUES (2, 'Ошибка');
INSERT INTO TValids VALUES (100, 'W > 1200', 'Ширина шкафа больше 1200 мм', 1, 1);
-- A panel with a cut: its cut step takes the panel and the contour its
-- composition leaves and cuts the contour into the panel (CutType 1; any
-- other value adds it); the material parameters of a parametric panel.
INSERT INTO TProduct VALUES (110, 'CutPanel', 'AddCutToPanel', '', 0, 0);
INSERT INTO TParameters VALUES (30, 110, 'CutType', '1', 'Вырез (1) или добавка', 1, 0, 1, 0, '', '', 1, 1);
INSERT INTO TParameters VALUES (31, 110, 'gCode', '7', 'Группа материала', 1, 0, 1, 0, '', '', 1, 2);
INSERT INTO TParameters VALUES (32, 110, 'PanMater1', '40', 'Материал', 1, 0, 1, 0, '', '', 1, 3);
INSERT INTO TParameters VALUES (33, 110, 'PanDir', '1', 'Направление текстуры', 1, 0, 1, 0, '', '', 1, 4);
INSERT INTO TParameters VALUES (34, 110, 'DVP', '0', 'ДВП', 1, 0, 1, 0, '', '', 1, 5);
INSERT INTO TParameters VALUES (35, 110, 'RefineA', '1111', 'Материал кромки A', 1, 0, 1, 0, '', '', 1, 6);
INSERT INTO TParameters VALUES (36, 110, 'RefineF', '1111', 'Материал кромки F', 1, 0, 1, 0, '', '', 1, 7);
INSERT INTO TParameters VALUES (37, 110, 'BandColor1', '0', 'Цвет кромки 1', 1, 0, 1, 0, '', '', 1, 8);
INSERT INTO TParameters VALUES (38, 110, 'BandColor2', '0', 'Цвет кромки 2', 1, 0, 1, 0, '', '', 1, 9);
INSERT INTO TParameters VALUES (39, 110, 'BandColor3', '0', 'Цвет кромки 3', 1, 0, 1, 0, '', '', 1, 10);
INSERT INTO TParameters VALUES (40, 110, 'BandColor4', '0', 'Цвет кромки 4', 1, 0, 1, 0, '', '', 1, 11);
INSERT INTO TUserTypes VALUES (21, 0);
INSERT INTO TUserTypeValues VALUES (21, 1, 'Левое', 1);
INSERT INTO TUserTypeValues VALUES (21, 2, 'Правое', 2);
-- A service article (kind 5, outside the set catalogues) whose name holds a quote.
INSERT INTO TArticles VALUES (2, 'Полка ''Люкс''', 102, 'Полка', '', 16, 564, 540, 'ORD-P1', 5, 200, 0);
-- A wider cabinet of the same product in the demo set, for the article browser's size filter.
INSERT INTO TArticles VALUES (3, 'ШК800', 100, 'Шкаф 800', '', 720, 800, 560, 'ORD-800', 0, 1900, 0);
INSERT INTO TCatalogItems VALUES (1, 'ORD-800', 1, 1900);
-- The finishings of long elements: the finishing group (7777), whose step
-- builds its element again with the look of article OtdA, and the sheet part
-- (772), a board that carries its finishing (OtdF follows OtdA).
INSERT INTO TProduct VALUES (7777, 'Отделка длинномера', 'Otdelka', '', 0, 0);
INSERT INTO TParameters VALUES (50, 7777, 'OtdGr', '15600', 'Группа отделки', 156, 0, 1, 0, '', '', 1, 1);
INSERT INTO TParameters VALUES (51, 7777, 'OtdA', '1111', 'Артикул отделки', 23, 0, 1, 0, '', '', 1, 2);
INSERT INTO TProduct VALUES (772, 'Листовая деталь', 'Board.mac', '', 0, 0);
INSERT INTO TParameters VALUES (52, 772, 'L', '500', 'Длина', 1, 0, 1, 0, '', '', 1, 1);
INSERT INTO TParameters VALUES (53, 772, 'D', '300', 'Ширина', 1, 0, 1, 0, '', '', 1, 2);
INSERT INTO TParameters VALUES (54, 772, 'T', '16', 'Толщина', 1, 0, 1, 0, '', '', 1, 3);
INSERT INTO TParameters VALUES (55, 772, 'OtdGr', '15600', 'Группа отделки', 156, 0, 1, 0, '', '', 1, 4);
INSERT INTO TParameters VALUES (56, 772, 'OtdA', '1111', 'Артикул отделки', 23, 0, 1, 0, '', '', 1, 5);
INSERT INTO TParameters VALUES (57, 772, 'OtdF', '1111', 'Отделка', 23, 0, 1, 0, '', '', 1, 6);

-- The room defaults: paths, the room's sizes, looks and hanging levels (one
-- row each, never added to by the program), the defaults of the ten
-- long-element types, and the standard sizes of the five opening kinds.
CREATE TABLE CommonDefs (RootPath TEXT(255), ModelPath TEXT(255));
CREATE TABLE RoomDefs (Side1 DOUBLE, Side2 DOUBLE, HWall DOUBLE, BorderPlace DOUBLE, BorderHeight DOUBLE, Thickness DOUBLE, NumLayer SMALLINT, HideType SMALLINT, LookIDR INTEGER, LookIDL INTEGER, LookFloor INTEGER, LookCeiling INTEGER, HangLevel TEXT(255));
CREATE TABLE LLDefs ([type] INTEGER, llid TEXT(38), acoverid INTEGER, hfromfloor DOUBLE, mtid TEXT(38), d1 DOUBLE, d2 DOUBLE, d3 DOUBLE, d4 DOUBLE, cut1 INTEGER, cut2 INTEGER, cut3 INTEGER, cut4 INTEGER, p11 DOUBLE, p12 DOUBLE, p13 DOUBLE, p14 DOUBLE, p21 DOUBLE, p22 DOUBLE, p23 DOUBLE, p24 DOUBLE, p31 DOUBLE, p32 DOUBLE, p33 DOUBLE, p34 DOUBLE, p41 DOUBLE, p42 DOUBLE, p43 DOUBLE, p44 DOUBLE, a1mt TEXT(38), a1mill TEXT(38), a1t TEXT(38), a2mt TEXT(38), a2mill TEXT(38), a2t TEXT(38), a3mt TEXT(38), a3mill TEXT(38), a3t TEXT(38), a4mt TEXT(38), a4mill TEXT(38), a4t TEXT(38), sDc DOUBLE, sCc DOUBLE, sEc DOUBLE, sBc DOUBLE, sDmill TEXT(38), sDt TEXT(38), sDmt TEXT(38), sCmill TEXT(38), sCt TEXT(38), sCmt TEXT(38), sEmill TEXT(38), [sEt] TEXT(38), sEmt TEXT(38), sBmill TEXT(38), sBt TEXT(38), sBmt TEXT(38));
CREATE TABLE StdWindow (Name TEXT(50), Width DOUBLE, Height DOUBLE, SnapH DOUBLE);
CREATE TABLE StdDoor (Name TEXT(50), Width DOUBLE, Height DOUBLE, SnapH DOUBLE);
CREATE TABLE StdBay (Name TEXT(50), Width DOUBLE, Height DOUBLE, SnapH DOUBLE);
CREATE TABLE StdLug (Name TEXT(50), Width DOUBLE, Height DOUBLE, SnapH DOUBLE);
CREATE TABLE StdColumn (Name TEXT(50), Width DOUBLE, Height DOUBLE, SnapH DOUBLE);
INSERT INTO CommonDefs VALUES ('', '');
INSERT INTO RoomDefs VALUES (4000, 3500, 2700, 1100, 200, 300, 1, 6, 19, 30, 31, 32, '1500~1700');
INSERT INTO LLDefs ([type], d1, d2) VALUES (0, 4000, 600);
INSERT INTO LLDefs ([type], d1, d2) VALUES (1, 4000, 600);
INSERT INTO LLDefs ([type], d1, d2) VALUES (2, 4000, 600);
INSERT INTO LLDefs ([type], d1, d2) VALUES (3, 4000, 100);
INSERT INTO LLDefs ([type], d1, d2) VALUES (4, 4000, 100);
INSERT INTO LLDefs ([type], d1, d2) VALUES (5, 4000, 100);
INSERT INTO LLDefs ([type], d1, d2) VALUES (6, 4000, 100);
INSERT INTO LLDefs ([type], d1, d2) VALUES (7, 4000, 40);
INSERT INTO LLDefs ([type], d1, d2) VALUES (8, 4000, 100);
INSERT INTO LLDefs ([type], d1, d2) VALUES (9, 4000, 100);
INSERT INTO StdWindow VALUES ('Окно 1200 x 1400', 1200, 1400, 800);
INSERT INTO StdWindow VALUES ('Окно 900 x 1400', 900, 1400, 800);
INSERT INTO StdDoor VALUES ('Дверь 800 x 2000', 800, 2000, 0);
INSERT INTO StdDoor VALUES ('Дверь 900 x 2100', 900, 2100, 0);
INSERT INTO StdBay VALUES ('Ниша 600', 600, 1900, 0);
INSERT INTO StdLug VALUES ('Выступ 300', 300, 2700, 0);
INSERT INTO StdColumn VALUES ('Колонна 400', 400, 2700, 0);
-- The opening defaults by kind index (0 window, 1 door, 2 bay, 3 lug, 4
-- column); the column names are the items of text 29337.
CREATE TABLE WDefs ([Type] INTEGER, Width DOUBLE, Height DOUBLE, Depth DOUBLE, Elevation DOUBLE, ProtoPath TEXT(255), KindName TEXT(50));
INSERT INTO WDefs VALUES (0, 1000, 900, 200, 800, '', 'Окно');
INSERT INTO WDefs VALUES (1, 900, 1900, 200, 0, '', 'Дверь');
INSERT INTO WDefs VALUES (2, 300, 1900, 200, 0, '', 'Ниша');
INSERT INTO WDefs VALUES (3, 300, 1900, 200, 0, '', 'Выступ');
INSERT INTO WDefs VALUES (4, 300, 1900, 200, 0, '', 'Колонна');
-- The object group tree of the catalogue database back end, and the list of
-- material library files (table and column: text 29339).
CREATE TABLE J7_GRP (GRID INTEGER, PARENTID INTEGER, NAME TEXT(255), PATH TEXT(255));
INSERT INTO J7_GRP VALUES (1, 0, 'Кухни', 'Kitchen');
INSERT INTO J7_GRP VALUES (2, 1, 'Шкафы', 'Kitchen\Cabinets');
CREATE TABLE MatLibList (Path TEXT(255));

-- The cut and incut collections (table names: fields 2 to 4 of texts 29350
-- and 29361): the tree of folders and items of each collection (Who), and the
-- items' numbers and texts by the item's Who (Key1) and Id (Key2).
CREATE TABLE CutCollection (Id INTEGER, Path TEXT(255), Who INTEGER);
CREATE TABLE CutCollectionNum (Key1 INTEGER, Key2 INTEGER, Key3 INTEGER, ParCode INTEGER, ParValue DOUBLE);
CREATE TABLE CutCollectionStr (Key1 INTEGER, Key2 INTEGER, Key3 INTEGER, ParCode INTEGER, ParValue TEXT(255));
CREATE INDEX CutCollectionPaths ON CutCollection (Who, Path);
CREATE TABLE IncutCollection (Id INTEGER, Path TEXT(255), Who INTEGER);
CREATE TABLE IncutCollectionNum (Key1 INTEGER, Key2 INTEGER, Key3 INTEGER, ParCode INTEGER, ParValue DOUBLE);
CREATE TABLE IncutCollectionStr (Key1 INTEGER, Key2 INTEGER, Key3 INTEGER, ParCode INTEGER, ParValue TEXT(255));
CREATE INDEX IncutCollectionPaths ON IncutCollection (Who, Path);
