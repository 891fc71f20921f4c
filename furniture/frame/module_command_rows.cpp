// The rows of the module's commands, strips and toolbars. A text that does
// not begin with ';' names a prototype macro file and its arguments.
#include <iterator>

#include "furniture/frame/module_commands.h"

namespace {

// Short names for the third column of the command rows; X marks a row with no provider.
constexpr FurnProvider R = FP_ROOM, O = FP_ORDER, F = FP_FIXING, L = FP_LONG, B = FP_BROWSER, N = FP_OBJECTS,
                       T = FP_TWO_OBJECTS, X = FP_NONE;

// A row joins a command id, its text and its provider. The ids are not sorted (28023 stands before
// 28008, 26002 between 28065 and 28066), so a binary search would miss rows. A text is no unique
// key either: 28065 and 26002 both carry ";smart add". The row of 26244 has a null text, which a
// reader must test before looking at the first character. In a macro row the words after the file
// name are arguments: "LnObjectG.mac 5 1" passes 5 and 1.
const FURN_COMMAND_ROW kModuleRows[] = {
    // Room
    {28001, ";ObCreate stRoom", R}, {28002, ";ObCreate wall", R}, {28003, ";ObCreate door", R},
    {28004, ";ObCreate window", R}, {28005, ";ObCreate bay", R}, {28006, ";ObCreate lug", R},
    {28015, ";ObMove wall", R}, {28016, ";ObMove node", R}, {28017, ";ObMove free", R},
    {28018, ";ObMove door", R}, {28019, ";ObMove window", R}, {28020, ";ObMove bay", R},
    {28021, ";ObMove lug", R}, {28023, ";ObRendering Room", R}, {28008, ";ObDelete Room", R},
    {28009, ";ObDelete wall", R}, {28010, ";ObDelete door", R}, {28011, ";ObDelete window", R},
    {28012, ";ObDelete bay", R}, {28013, ";ObDelete lug", R}, {28037, ";ObToggle wall", R},
    {28038, ";ObToggle floor", R}, {28039, ";ObToggle ceiling", R}, {28030, ";ObEdit wall", R},
    {28031, ";ObEdit door", R}, {28032, ";ObEdit window", R}, {28033, ";ObEdit bay", R},
    {28034, ";ObEdit lug", R}, {28036, ";ObDefault", R},
    // Order
    {26244, nullptr, X}, {28103, ";order new", O}, {28104, ";order last", O}, {28105, ";order list", O},
    {28106, ";order calculate all", O}, {28107, ";order calculate select", O}, {28112, ";order print", O},
    {28113, ";order options", O}, {28114, ";order state", O}, {28115, ";order import", O},
    {28116, ";order export", O}, {28117, ";order refresh", O}, {28118, ";cutting", N}, {28119, ";artexport", N},
    // Objects
    {28065, ";smart add", O}, {26002, ";smart add", O}, {28066, ";smart copy", N}, {28067, ";smart move", N},
    {28122, ";lcmove move", N}, {28068, ";smart replace", N}, {28069, ";smart edit", N}, {26028, ";smart edit", N},
    {28070, ";smart delete", N}, {28488, ";ordcomment", N}, {28482, ";obinfo", N}, {28483, ";ordposition", N},
    {28484, ";ordcount", N}, {28087, ";change mat", N}, {28088, ";change fas", N}, {28089, ";change box", N},
    {28090, ";change furn", N}, {28093, ";cutting FCUT", N}, {28127, ";cutting ACUT", N},
    {28132, "StandAttr.mac", N}, {28133, "Move_Centr.mac", N}, {26166, "WoodWop.mac", N},
    {26167, "BiesseWorks.mac", N}, {28091, ";change shpar", X}, {28092, ";change shsos", X},
    // Long elements
    {28073, ";long_length cornice", L}, {28074, ";long_length top_profile", L},
    {28075, ";long_length bottom_profile", L}, {28076, ";long_length wall_panel", L},
    {28077, ";long_length repellent", L}, {28078, ";long_length desktop", L},
    {28079, ";long_length balustrade", L}, {28080, ";long_length railing", L}, {28081, ";long_length socle", L},
    {28082, ";long_length pedestal", L}, {28083, ";long_length incut", T}, {28153, ";long_length editincut", N},
    {28150, ";long_length parincut", N}, {28095, ";long_length delincut", N},
    {28151, ";long_length moveincut", N}, {28152, ";long_length edgeincut : : parameter done", N},
    {28084, ";long_length edit", N}, {28120, ";long_length edit full", N}, {28085, ";drawlongs", N},
    {28086, ";longsjoining", T}, {28159, ";long_length desktune", N},
    {28137, "LnObjectG.mac 5 1", N}, {28138, "LnPathG.mac 5", N}, {28139, "Ln3pntG.mac 5", X},
    {28140, "LnObjectG.mac 7 2", N}, {28141, "LnPathG.mac 7", N}, {28142, "Ln3pntG.mac 7", X},
    {28143, "LnObjectG.mac 8 1", N}, {28144, "LnPathG.mac 8", N}, {28145, "Ln3pntG.mac 8", X},
    {28146, "AngArcSeg.mac 0", T}, {26156, "AddScratch.mac", N},
    // Filters and views
    {28121, ";vifilter edit", X}, {28125, ";vifilter default", X}, {28123, ";trfilter edit", X},
    {28126, ";trfilter default", X}, {28124, ";stdview select", N}, {28131, ";stdview default", N},
    // Fixings and holes
    {28134, ";fixing create", F}, {26287, ";fixing delall", F}, {26286, ";fixing delauto", F},
    {26239, ";holes create", N}, {26241, ";holes delall", N}, {26326, ";holes delauto", N},
    // Panels and profiles
    {26157, ";OBPanel", X}, {26158, ";OBPanel edit", N}, {28148, ";OBPanel incut incut", N},
    {28149, ";OBPanel incut parincut", N}, {26163, ";OBPanel incut moveincut", N},
    {26164, ";OBPanel incut editincut", N}, {26165, ";OBPanel incut delincut", N}, {26162, ";OBProfile edit", N},
    // Service
    {28071, ";ServicePan \"AddMenuSubPan\"", B}, {28072, ";ServicePan \"OrdObjSubPan\"", B},
    {28494, ";obase common", X}, {28496, ";obase user", X}, {28497, ";obase default", X},
    {28499, ";obase material", X}, {28498, ";obase long_length", X}, {28495, ";obase guide", X},
    {28493, ";obase mapping", X}, {28096, ";mobjdisplay", X},
};

// Shares no id with kModuleRows, so an id is answered by one table only. The same macro can stand
// under two providers: "ProfDefo.mac" is 26395 with X and 26259 with N, so the provider must come
// from the id's own row, not from the text. Some texts join two file names with '|', as
// "doors63.zmc|ScrFlapMedn.mac" does. The last rows are ';' commands, and ";execute GetCutting();"
// has a second ';' at its end, so cutting a text at every ';' would break it.
const FURN_COMMAND_ROW kProjectRows[] = {
    {26200, "new_sh.mac", X}, {26201, "StProj.mac", N}, {26202, "Open_sh.mac", X}, {26369, "OpenPrF.mac", N},
    {26203, "auto_dim.mac", N}, {26321, "PutLeader.mac", X}, {26226, "auto_cen.mac", N},
    {26401, "MaterEdit.mac", N}, {26402, "BandEdit.mac", N}, {26403, "FixEdit.mac", N}, {26404, "CutEdit.mac", N},
    {26405, "FasadEdit.mac", N}, {26406, "StoiEdit.mac", N}, {26407, "DepthEdit.mac", N},
    {26408, "CutPanEdit.mac", N}, {26409, "DevPanEdit.mac", N}, {26410, "LongPanEdit.mac", N},
    {26411, "CopyPropEdit.mac", N}, {26412, "FasMaterEdit.mac", N}, {26413, "DnoMaterEdit.mac", N},
    {26414, "FasBoxMaterEdit.mac", N}, {26415, "FasStvMaterEdit.mac", N}, {26416, "FasadBoxEdit.mac", N},
    {26417, "DecorateEdit.mac", N}, {26368, "MultiChange.mac", N}, {26205, "DefoKorpMenu.mac", X},
    {26389, "DefoBoxMenu.mac", X}, {26390, "DefoCSMenu.mac", X}, {26391, "DefoDoorsMenu.mac", X},
    {26392, "DefoSotsMenu.mac", X}, {26393, "DefoRackMenu.mac", X}, {26394, "DefoCompMenu.mac", X},
    {26395, "ProfDefo.mac", X}, {26396, "DefoFixMenu.mac", X}, {26206, "CfgSave.mac", X},
    {26207, "CfgLoad.mac", X}, {26370, "DefoFas.mac", X}, {26208, "zap_pol.mac", N}, {26293, "zap_vevor.mac", N},
    {26279, "ZUDTests.mac", N}, {26397, "BoxTests.mac", N}, {26330, "UnTolerance.mac", X},
    {26331, "SetToleranS.mac 3 0", X}, {26332, "SetToleranS.mac 3 1", X}, {26333, "SetToleranS.mac 3 2", X},
    {26334, "SetToleranS.mac 1 10", X}, {26335, "SetToleranS.mac 1 11", X}, {26336, "SetToleranS.mac 1 12", X},
    {26337, "SetToleranS.mac 1 13", X}, {26338, "SetToleranS.mac 1 14", X}, {26339, "SetToleranS.mac 1 15", X},
    {26340, "SetToleranS.mac 1 16", X}, {26341, "SetToleranS.mac 1 17", X}, {26342, "SetToleranS.mac 1 18", X},
    {26343, "STSHOTV.mac", X}, {26344, "STSJsOTV.mac", X}, {26345, "STSzeval.mac", X}, {26346, "STSzcval.mac", X},
    {26347, "STSzaval.mac", X}, {26348, "STSyval.mac", X}, {26349, "STStval.mac", X}, {26350, "STSkval.mac", X},
    {26351, "STSjsval.mac", X}, {26352, "STShval.mac", X}, {26353, "STScval.mac", X}, {26354, "STSbval.mac", X},
    {26355, "STSaval.mac", X}, {26356, "DimToleranS.mac", X}, {26357, "EditDim.mac 0", N},
    {26358, "EditDim.mac 2", N}, {26359, "qdim4m.mac 0", N}, {26360, "PlotWin.mac", N}, {26210, "stoika.mac", N},
    {26209, "polka.mac", N}, {26211, "polka_e.mac", N}, {26212, "Tr_polka.mac", N}, {26213, "Ug_polka.mac", N},
    {26319, "kr_polka.mac", N}, {26214, "Pan_set.mac", N}, {26215, "Ug_stol.mac", N}, {26216, "polka_e3.mac", N},
    {26217, "polka3.mac", N}, {26218, "stoika3.mac", N}, {26219, "nestand.mac", N}, {26220, "Back.mac", N},
    {26221, "Back_D.mac", N}, {26222, "CompPol.mac", N}, {26223, "Copy_Up.mac 1", N}, {26224, "Move_Fro.mac 1", N},
    {26225, "Move_To.mac 1", N}, {26379, "movedrill.mac 0", N}, {26378, "movedrill.mac 1", N},
    {26380, "movefix.mac 0", N}, {26381, "movefix.mac 1", N}, {26382, "moveopora.mac 0", N},
    {26383, "moveopora.mac 1", N}, {26384, "moveruch.mac 0", N}, {26385, "moveruch.mac 1", N},
    {26386, "movecompl.mac 0", N}, {26387, "movecompl.mac 1", N}, {26320, "spolka.mac", N},
    {26295, "EditPanMat.mac", N}, {26388, "EditPanBand.mac", N}, {26296, "EditPanFIX.mac", N},
    {26297, "EditPanGEO.mac", N}, {26276, "re_namob.mac", N}, {26227, "auto_di2.mac", N},
    {26324, "DimNiche.mac", N}, {26228, "Draw_num.mac", N}, {26229, "Re_num.mac", N}, {26230, "Re_numob.mac", N},
    {26248, "Del_num.mac", N}, {26231, "DestrObject.mac", N}, {26233, "DestrUnit.mac", N},
    {26245, "BuildObject.mac", N}, {26418, "ManOldPan.mac", N}, {26235, "Sp_det2.mac", N},
    {26236, "Sp_krom2.mac", N}, {26237, "Sp_soft3.mac", N}, {26283, "Sp_Unit.mac", N}, {26398, "Sp_Object.mac", N},
    {26290, "Sp_ALL.mac", N}, {26361, "FrSp_det2.mac", N}, {26362, "FrSp_krom2.mac", N},
    {26363, "FrSp_soft3.mac", N}, {26365, "FrSp_Unit.mac", N}, {26439, "FrSp_Object.mac", N},
    {26364, "FrSp_ALL.mac", N}, {26377, "ExtractAllDrill.mac", N}, {26285, "ExtractAllFix.mac", N},
    {26289, "Fix_man.mac", N}, {26240, "Hole_man.mac", N}, {26242, "FxAcc.mac", N}, {26243, "Sp_Fix.mac", N},
    {26281, "DrawPick.mac", N}, {26282, "DrawAll.mac", N}, {26400, "ApmDraw.mac", N}, {26311, "osn_edit.mac", N},
    {26322, "Complexdraw.mac", N}, {26249, "box_u.mac", N}, {26314, "box_n.mac", N}, {26315, "box_change.mac", N},
    {26366, "ScrBoxEd.mac", N}, {26250, "AddComp.mac", N}, {26277, "AddHandl.mac", N}, {26280, "Sushilka.mac", N},
    {26298, "Obuvalka.mac", N}, {26284, "AddLeg.mac", N}, {26251, "Rackon.mac", N}, {26252, "Vesh.mac", N},
    {26253, "ZapDoor2.mac", N}, {26254, "Door_RaU.mac", N}, {26255, "Door_RaN.mac", N},
    {26316, "door_change.mac", N}, {26367, "ScrDoorEd.mac", N}, {26317, "door_adjacent.mac", N},
    {26323, "HingeSNM.mac", N}, {26256, "MoveDoor.mac", N}, {26257, "MoveRood.mac", N}, {26258, "RDMenu.mac", N},
    {26312, "ZapDoor3.mac", N}, {26313, "DREdit.mac", N}, {26419, "ZapDor63.mac", N}, {26420, "DrEdit63.mac", N},
    {26421, "doors63.zmc|ScrFlapMedn.mac", N}, {26422, "doors63.zmc|EdMatVst63.mac", N},
    {26423, "doors63.zmc|ScrFlatDel63.mac", N}, {26424, "doors63.zmc|ScrFlatCopy63.mac", N},
    {26425, "doors63.zmc|MirrMidProfZy63.mac", N}, {26426, "doors63.zmc|ScrFlapMEDDm.mac", N},
    {26427, "doors63.zmc|ScrFlapDelSel.mac", N}, {26428, "doors63.zmc|ScrFlapMovMid.mac", N},
    {26259, "ProfDefo.mac", N}, {26260, "Prof2Pnt.mac", N}, {26261, "ProfNear.mac", N}, {26262, "AutoProf.mac", N},
    {26263, "ProfLine.mac", N}, {26264, "ProfEdTy.mac", N}, {26265, "ProfEdPo.mac", N}, {26266, "ProfEdAn.mac", N},
    {26267, "Zap_Yach.mac", N}, {26268, "NestProf.mac", N}, {26376, "AssignBand.mac", N},
    {26375, "AssignFix.mac", N}, {26374, "EditPanDecor.mac", N}, {26274, "PropADD.mac", N},
    {26275, "CEPropS.mac", N}, {26318, "PropTrSNM.mac", N}, {26299, "NewKarkas.mac", N},
    {26300, "ChangeKarkas.mac", N}, {26306, "MoveKarkas.mac", N}, {26307, "InvisibleKarkas.mac", N},
    {26308, "VisKarkas.mac", N}, {26310, "CopyKarkas.mac", N}, {26327, "GroupKarkas.mac", N},
    {26328, "GroupAllKarkas.mac", N}, {26329, "UnGroupAllKarkas.mac", N}, {26278, "savedrw.mac", X},
    {26291, ";setucs gcs", X}, {26292, ";setucs lcs", N}, {28136, "; loadfr : ;", X}, {26246, ";cutting FJ7", N},
    {26247, ";execute GetCutting();", N},
};

// Strips of AddModuleCommands.
constexpr std::int32_t kOrderPics[] = {28103, 28104, 28105, 28106, 28107, 28112, 28113, 28114, 28115, 28116, 28117,
                                       28118, 28119};
// The array order is the order of the strip, not that of the ids: 28023 comes before 28008. It is
// a selection, too: the commands that move a door, window, bay or lug (28018 to 28021) have rows
// but no place here.
constexpr std::int32_t kRoomPics[] = {28001, 28002, 28003, 28004, 28005, 28006, 28015, 28016, 28017, 28023, 28008,
                                      28009, 28037, 28038, 28039, 28030, 28036};
// Ends with 28072 and 28071, whose rows stand in the service group of kModuleRows; a strip may
// draw on any group.
constexpr std::int32_t kObjectPics[] = {28065, 28066, 28067, 28068, 28069, 28070, 28482, 28483, 28484,
                                        28488, 28087, 28088, 28089, 28090, 28072, 28071};
// Runs from 28073 to 28086 without a gap and then adds 28146, 15 ids in all. The macro rows 28137
// to 28145 are left out.
constexpr std::int32_t kLongsPics[] = {28073, 28074, 28075, 28076, 28077, 28078, 28079, 28080, 28081,
                                       28082, 28083, 28084, 28085, 28086, 28146};
// Neither command table has a row for these four ids, so code that looks up the row of a strip's
// id must cope with finding none. 2321 stands before 2320 on purpose of the listed order only;
// sorting would change the strip.
constexpr std::int32_t kLightPics[] = {2319, 2321, 2320, 2322};

// Strips of AddProjectCommands.
constexpr std::int32_t kZud[] = {26330, 26331, 26332, 26333, 26356};
// Nine consecutive ids for "SetToleranS.mac 1 n", where n is the id less 26324: 26334 passes 10
// and 26342 passes 18. A new value needs both a row and an entry here.
constexpr std::int32_t kZud2[] = {26334, 26335, 26336, 26337, 26338, 26339, 26340, 26341, 26342};
// The 13 consecutive ids 26343 to 26355. The next one, 26356, belongs to kZud instead, so the run
// must not be extended by counting on.
constexpr std::int32_t kZud3[] = {26343, 26344, 26345, 26346, 26347, 26348, 26349,
                                  26350, 26351, 26352, 26353, 26354, 26355};
// 26357 and 26358 start the same macro, "EditDim.mac", with 0 and 2; they differ only in that
// argument.
constexpr std::int32_t kZud4[] = {26357, 26358, 26359, 26279, 26397};
// The rows of 26206 and 26207 stand among the default settings in kProjectRows, yet their place is
// in this strip and not in kServicePics.
constexpr std::int32_t kProjectPics[] = {26200, 26201, 26202, 26369, 26206, 26207, 26208, 26293, 26278};
// Not a plain range: 26301 to 26305 and 26309 have no command row, so filling the gaps would add
// ids without a text.
constexpr std::int32_t kKarkasPics[] = {26299, 26300, 26306, 26307, 26308, 26310, 26327, 26328, 26329};
// 26319 is set between 26213 and 26214, following the order of the rows rather than the numbers,
// while 26320 closes the strip.
constexpr std::int32_t kPanelPics[] = {26210, 26209, 26211, 26212, 26213, 26319, 26214, 26215,
                                       26216, 26217, 26218, 26219, 26220, 26221, 26222, 26320};
constexpr std::int32_t kBoxPics[] = {26249, 26314, 26315, 26366};
// Holds ten ids in row order, so 26316, 26367, 26317 and 26323 come before 26256.
constexpr std::int32_t kDoorPics[] = {26253, 26254, 26255, 26316, 26367, 26317, 26323, 26256, 26257, 26258};
// From 26421 on, the texts are of the two-name form with '|'; the four ids before them name a
// single macro file.
constexpr std::int32_t kDoorSysPics[] = {26312, 26313, 26419, 26420, 26421, 26422,
                                         26423, 26424, 26425, 26426, 26427, 26428};
constexpr std::int32_t kSotPics[] = {26280, 26298};
constexpr std::int32_t kRackPics[] = {26251, 26252};
constexpr std::int32_t kComplectPics[] = {26250, 26277, 26284};
// Ten consecutive ids, 26259 to 26268. The first shares its macro with 26395 of kServicePics, but
// that one has no provider, so the two are not interchangeable.
constexpr std::int32_t kProfilePics[] = {26259, 26260, 26261, 26262, 26263, 26264, 26265, 26266, 26267, 26268};
constexpr std::int32_t kFillPics[] = {26376, 26375, 26374, 26274, 26275, 26318};
// After the first three ids come five pairs that start one macro with 0 and then with 1. In the
// first pair the numbers run backwards: 26379 passes 0 and 26378 passes 1. Sorting the array would
// swap these two.
constexpr std::int32_t kMovePics[] = {26223, 26224, 26225, 26379, 26378, 26380, 26381,
                                      26382, 26383, 26384, 26385, 26386, 26387};
// Two runs of six in matching order: 26235, 26236, 26237, 26283, 26398, 26290 start the "Sp_"
// macros, and 26361, 26362, 26363, 26365, 26439, 26364 their "FrSp_" counterparts. A change in one
// run needs the same change in the other to keep them parallel. The last two ids are ';' commands.
constexpr std::int32_t kCalcPics[] = {26235, 26236, 26237, 26283, 26398, 26290, 26361,
                                      26362, 26363, 26365, 26439, 26364, 26246, 26247};
constexpr std::int32_t kDimPics[] = {26203, 26321, 26226, 26227, 26324, 26360};
constexpr std::int32_t kDrawPics[] = {26281, 26282, 26400, 26311, 26322, 26228, 26229, 26230, 26248, 26276};
constexpr std::int32_t kDestructPics[] = {26231, 26233, 26245, 26418};
// All ten ids have rows with provider X.
constexpr std::int32_t kServicePics[] = {26205, 26389, 26390, 26391, 26392, 26393, 26394, 26395, 26396, 26370};
// Runs from 26401 to 26417 and then adds five ids from elsewhere, 22 in all. 26374, also an
// "EditPan" macro, is in kFillPics.
constexpr std::int32_t kEditPics[] = {26401, 26402, 26403, 26404, 26405, 26406, 26407, 26408, 26409, 26410,
                                      26411, 26412, 26413, 26414, 26415, 26416, 26417, 26368,
                                      26295, 26388, 26296, 26297};
// 28136 has its row in kProjectRows in spite of its number, so the table cannot be chosen by the
// range of an id.
constexpr std::int32_t kReportPics[] = {28136, 26377, 26285, 26289, 26240, 26242, 26243, 26291, 26292};

// Takes the array by reference so that its length comes from the type: kRackPics gives 2. An added
// id is counted without further change, and a plain pointer does not compile.
template <std::size_t K>
constexpr FURN_STRIP strip(const char* name, const std::int32_t (&ids)[K]) {
  // Stores the address and copies no ids, so the array must outlive the strip; the arrays above
  // have static storage and do.
  return {name, ids, static_cast<int>(K)};
}

// An id array reaches callers only through an entry in this list or in kProjectStrips; the name
// given here is the strip's own and is not derived from the array's.
const FURN_STRIP kModuleStrips[] = {strip("OrderPics", kOrderPics), strip("RoomPics", kRoomPics),
                                    strip("ObjectPics", kObjectPics), strip("LongsPics", kLongsPics),
                                    strip("LightPics", kLightPics)};
// The 23 strips of the project commands. Name and array are paired by hand, so a mismatched pair
// would still compile and show the wrong commands under a name.
const FURN_STRIP kProjectStrips[] = {
    strip("ZUD", kZud),           strip("ZUD2", kZud2),           strip("ZUD3", kZud3),
    strip("ZUD4", kZud4),         strip("ProjectPics", kProjectPics), strip("KarkasPics", kKarkasPics),
    strip("PanelPics", kPanelPics), strip("BoxPics", kBoxPics),   strip("DoorPics", kDoorPics),
    strip("DoorSysPics", kDoorSysPics), strip("SotPics", kSotPics), strip("RackPics", kRackPics),
    strip("ComplectPics", kComplectPics), strip("ProfilePics", kProfilePics), strip("FillPics", kFillPics),
    strip("MovePics", kMovePics), strip("CalcPics", kCalcPics),   strip("DimPics", kDimPics),
    strip("DrawPics", kDrawPics), strip("DestructPics", kDestructPics), strip("ServicePics", kServicePics),
    strip("EditPics", kEditPics), strip("ReportPics", kReportPics)};

// The seven toolbars of the first list, each with a zero third field; the remaining ones are in
// kFurtherToolbars.
const FURN_TOOLBAR kFirstToolbars[] = {{"TBOrder", 29120, 0},  {"TBRoom", 29121, 0},    {"TBObjects", 29118, 0},
                                       {"TBLongs", 29119, 0},  {"TBLights", 29122, 0},  {"TBService", 29138, 0},
                                       {"TBQuick_Salon", 29144, 0}};
// The number in the second field is no unique key: TBDoorSys and TBDoorSys64 both carry 29132, so
// a toolbar has to be told apart by its name. The third field is 1 only for TBProject and
// TBKarkas. The order follows neither names nor numbers.
const FURN_TOOLBAR kFurtherToolbars[] = {
    {"TBQuick_IKM", 29145, 0}, {"TBProject", 29126, 1},  {"TBKarkas", 29124, 1},     {"TBPanel", 29127, 0},
    {"TBProfile", 29130, 0},   {"TBBox", 29129, 0},      {"TBRoller", 29125, 0},     {"TBDoor", 29131, 0},
    {"TBDoorSys", 29132, 0},   {"TBDoorSys64", 29132, 0}, {"TBSot", 29133, 0},       {"TBComplect", 29134, 0},
    {"TBRack", 29135, 0},      {"TBFill", 29136, 0},     {"TBMove", 29137, 0},       {"TBEdit", 29138, 0},
    {"TBFix", 29140, 0},       {"TBHole", 29141, 0},     {"TBDraw", 29142, 0},       {"TBCalc", 29143, 0},
    {"TBDestruct", 29128, 0}};

// One helper for all three row types. The count comes from the array's type, so it follows every
// edit of a table; count is written without a test and must not be null.
template <typename Row, std::size_t K>
const Row* rows_of(const Row (&rows)[K], int* count) {
  *count = static_cast<int>(K);
  // Hands out the table itself, not a copy: it stays valid for the whole run, is read-only, and
  // must not be freed.
  return rows;
}

}  // namespace

// Covers only one of the two command tables; 26200, for example, is found through
// furn_project_command_rows alone.
const FURN_COMMAND_ROW* furn_module_command_rows(int* count) { return rows_of(kModuleRows, count); }
const FURN_COMMAND_ROW* furn_project_command_rows(int* count) { return rows_of(kProjectRows, count); }
const FURN_STRIP* furn_module_strips(int* count) { return rows_of(kModuleStrips, count); }
// The strips returned point on to their id arrays, which live as long as the list.
const FURN_STRIP* furn_project_strips(int* count) { return rows_of(kProjectStrips, count); }
const FURN_TOOLBAR* furn_first_toolbars(int* count) { return rows_of(kFirstToolbars, count); }
// Together with the first list this makes 28 toolbars, 7 and 21; code that needs them all must go
// through both.
const FURN_TOOLBAR* furn_further_toolbars(int* count) { return rows_of(kFurtherToolbars, count); }
