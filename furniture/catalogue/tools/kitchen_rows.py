#!/usr/bin/env python3
"""The demo kitchen's rows of catalogue.sql, made from one description.

Each cabinet product lists its panels once (the branches of the parameter
set panel, product 200); the articles' detail rows (TKonstr) are worked out
from the same branches with the article's sizes, so the details the program
builds and the details the catalogue lists cannot drift apart.

  kitchen_rows.py             prints the block
  kitchen_rows.py --check F   exit 1 when F does not hold the block as printed
  kitchen_rows.py --write F   puts the block into F in place of the old one
"""
import sys

FIRST = "-- The kitchen: every cabinet is built of sheet panels (product 200, the"
LAST_BEFORE = "-- The room defaults: paths, the room's sizes, looks and hanging levels (one"

HEADER = """-- The kitchen: every cabinet is built of sheet panels (product 200, the
-- panel of a parameter set); the cabinet hands each panel its sizes, place,
-- orientation (TypePan 11 side, 12 lying, 14 frontal), material, detail
-- group, unit code and bands, which the panel keeps as attributes. Sizes
-- are in mm (carcass 18, shelves and drawer boxes 16, back 4), prices in
-- roubles; base and tall cabinets stand on their sides over a 100 mm plinth.
-- Made by furniture/catalogue/tools/kitchen_rows.py: change it there.""".split("\n")

SET_CODE, UNIT = 1, 796


def q(text):
    return "'" + str(text).replace("'", "''") + "'"


def num(value):
    return str(int(value)) if float(value) == int(value) else repr(float(value))


# ---- The parameter set panel (product 200)

def panel_parameters():
    """(name, default, caption, type, shown) in order."""
    rows = [("gCode", "7", "Группа материала", 1, 1), ("PanMater1", "101", "Материал", 1, 1),
            ("PanDir", "1", "Направление текстуры", 1, 1), ("DVP", "0", "ДВП", 1, 1),
            ("RefineA", "1111", "Облицовка A", 1, 1), ("RefineF", "1111", "Облицовка F", 1, 1),
            ("OptThick", "18", "Толщина", 1, 1), ("SizeD", "720", "Размер D", 1, 1),
            ("SizeB", "560", "Размер B", 1, 1), ("TypePan", "12", "Ориентация", 1, 1),
            ("CoorX", "0", "X", 1, 1), ("CoorY", "0", "Y", 1, 1), ("CoorZ", "0", "Z", 1, 1)]
    rows += [(f"BandColor{i}", "0", f"Цвет кромки {i}", 1, 1) for i in range(1, 5)]
    for i in range(1, 5):
        rows += [(f"AnglTy{i}", "0", f"Тип угла {i}", 1, 0), (f"AnglP1{i}", "0", f"Угол, параметр 1 {i}", 1, 0),
                 (f"AnglP2{i}", "0", f"Угол, параметр 2 {i}", 1, 0), (f"BendSi{i}", "0", f"Изгиб {i}", 1, 0),
                 (f"BandSi{i}", "", f"Кромка ребра {i}", 5, 1)]
    for i in range(1, 7):
        rows += [(f"KerfDe{i}", "0", f"Глубина пропила {i}", 1, 0), (f"KerfAF{i}", "X", f"Пласть пропила {i}", 5, 0),
                 (f"KerfBD{i}", "X", f"Сторона пропила {i}", 5, 0), (f"KerfWi{i}", "4", f"Ширина пропила {i}", 1, 0),
                 (f"KerfLe{i}", "0", f"Длина пропила {i}", 1, 0), (f"KerfDi{i}", "0", f"Отступ пропила {i}", 1, 0),
                 (f"KerfDs{i}", "0", f"Отступ от кромки {i}", 1, 0)]
    for i in range(1, 5):
        rows += [(f"SlotTy{i}", "0", f"Тип паза {i}", 1, 0), (f"SlotSh{i}", "0", f"Сдвиг паза {i}", 1, 0),
                 (f"SlotDe{i}", "0", f"Глубина паза {i}", 1, 0), (f"SlotWi{i}", "0", f"Ширина паза {i}", 1, 0)]
    rows += [("Priz", "17", "Группа детали", 1, 1), ("UnitKod", "11", "Код детали", 5, 1),
             ("DetName", "Деталь", "Наименование детали", 5, 1)]
    return rows


# The panel's attributes: (template id, name, caption, kind, width, decimals), the
# parameter that gives the value (None: a template of the cabinet's, already there).
PANEL_ATTRIBUTES = [
    ((40, "GroupID", "Группа детали", 1, 7, 0), None), ((41, "ElemName", "Наименование", 0, 40, 150), None),
    (None, (1, "0")), (None, (40, "Priz")), (None, (3, "UnitKod")), (None, (41, "DetName")),
    ((42, "XUnit", "Длина", 1, 9, 2), None), ((43, "YUnit", "Ширина", 1, 9, 2), None),
    ((44, "ZUnit", "Толщина", 1, 9, 2), None), (None, (42, "SizeD")), (None, (43, "SizeB")),
    (None, (44, "OptThick")), ((45, "PriceID", "Материал", 1, 7, 0), None), (None, (45, "PanMater1")),
    ((46, "KBID", "Кромка B", 1, 7, 0), None), (None, (46, "BandColor1")),
    ((47, "KCID", "Кромка C", 1, 7, 0), None), (None, (47, "BandColor2")),
    ((48, "KDID", "Кромка D", 1, 7, 0), None), (None, (48, "BandColor3")),
    ((49, "KEID", "Кромка E", 1, 7, 0), None), (None, (49, "BandColor4")),
]

# ---- The panels of the cabinets: details, materials, bands

# Detail: TDetali id, name, unit code.
DETAILS = {"side": (41, "Боковина", 11), "bottom": (42, "Дно", 12), "rail": (43, "Царга", 13),
           "shelf": (44, "Полка", 14), "back": (45, "Задняя стенка", 15), "door": (46, "Фасад", 21),
           "drawer front": (47, "Фасад ящика", 22), "drawer side": (48, "Боковина ящика", 31),
           "drawer wall": (49, "Стенка ящика", 32), "drawer bottom": (50, "Дно ящика", 33),
           "top": (51, "Крышка", 12)}
# Material: price id, detail group, thickness (a parameter or a number).
CARCASS, SHELF, BACK, FRONT = (101, 17, "T"), (102, 17, "16"), (103, 31, "4"), (104, 36, "18")
EDGE = {3: (202, "ПВХ 0,4x19")}  # the front edge, 0.4 mm
ALL_ROUND = {i: (201, "ПВХ 2x19") for i in range(1, 5)}  # 2 mm all round
# Orientation.
SIDE, LYING, FRONTAL = 11, 12, 14


def panel(count, detail, material, orientation, size_d, size_b, x, y, z, bands=None):
    return dict(count=count, detail=detail, material=material, orientation=orientation, size_d=size_d,
                size_b=size_b, x=x, y=y, z=z, bands=bands or {})


CARCASS_SIDES = panel("2", "side", CARCASS, SIDE, "H", "D-4", "(_cycle-1)*(W-T)", "0", "0", EDGE)
CARCASS_BOTTOM = panel("1", "bottom", CARCASS, LYING, "W-2*T", "D-4", "T", "0", "Z0", EDGE)
RAILS = panel("2", "rail", CARCASS, LYING, "W-2*T", "100", "T", "(_cycle-1)*(D-104)", "H-T", EDGE)
CARCASS_TOP = panel("1", "top", CARCASS, LYING, "W-2*T", "D-4", "T", "0", "H-T", EDGE)
SHELVES = panel("N", "shelf", SHELF, LYING, "W-2*T-2", "D-34", "T+1", "20", "Z0+_cycle*(H-Z0)/(N+1)", EDGE)
BACK_PANEL = panel("1", "back", BACK, FRONTAL, "H-Z0-4", "W-4", "2", "D-4", "Z0+2")
DRAWER_Z = "Z0+62+(_cycle-1)*240"

# Product: code, name, parameters (name, default, caption), panels, unit code, place type.
CABINET_PARAMETERS = {"W": "Ширина", "H": "Высота", "D": "Глубина", "T": "Толщина корпуса", "Z0": "Высота цоколя",
                      "N": "Число полок", "ND": "Число дверей"}
PRODUCTS = [
    (300, "Шкаф нижний", [("W", "600"), ("H", "820"), ("D", "560"), ("T", "18"), ("Z0", "100"), ("N", "1"),
                          ("ND", "1")],
     [CARCASS_SIDES, CARCASS_BOTTOM, RAILS, SHELVES, BACK_PANEL,
      panel("ND", "door", FRONT, FRONTAL, "H-Z0-4", "W/ND-4", "(_cycle-1)*W/ND+2", "-18", "Z0+2", ALL_ROUND)],
     "ШН", 0),
    (310, "Стол с ящиками", [("W", "600"), ("H", "820"), ("D", "560"), ("T", "18"), ("Z0", "100")],
     [CARCASS_SIDES, CARCASS_BOTTOM, RAILS, BACK_PANEL,
      panel("3", "drawer front", FRONT, FRONTAL, "236", "W-4", "2", "-18", "Z0+2+(_cycle-1)*240", ALL_ROUND),
      panel("3", "drawer side", SHELF, SIDE, "150", "450", "T+13", "20", DRAWER_Z, EDGE),
      panel("3", "drawer side", SHELF, SIDE, "150", "450", "W-T-29", "20", DRAWER_Z, EDGE),
      panel("3", "drawer wall", SHELF, FRONTAL, "150", "W-94", "T+29", "20", DRAWER_Z, EDGE),
      panel("3", "drawer wall", SHELF, FRONTAL, "150", "W-94", "T+29", "454", DRAWER_Z, EDGE),
      panel("3", "drawer bottom", BACK, LYING, "W-2*T-26", "450", "T+13", "20", "Z0+58+(_cycle-1)*240")],
     "СЯ", 0),
    (320, "Шкаф навесной", [("W", "600"), ("H", "720"), ("D", "300"), ("T", "18"), ("Z0", "0"), ("N", "1")],
     [CARCASS_SIDES, CARCASS_BOTTOM, CARCASS_TOP, SHELVES, BACK_PANEL,
      panel("1", "door", FRONT, FRONTAL, "H-Z0-4", "W-4", "2", "-18", "Z0+2", ALL_ROUND)],
     "ШВ", 1),
    (330, "Пенал", [("W", "600"), ("H", "2420"), ("D", "560"), ("T", "18"), ("Z0", "100"), ("N", "4")],
     [CARCASS_SIDES, CARCASS_BOTTOM, CARCASS_TOP, SHELVES, BACK_PANEL,
      panel("1", "door", FRONT, FRONTAL, "716", "W-4", "2", "-18", "Z0+2", ALL_ROUND),
      panel("1", "door", FRONT, FRONTAL, "H-Z0-724", "W-4", "2", "-18", "Z0+722", ALL_ROUND)],
     "П", 0),
]

# Fittings: TDetali id, name, its code.
FITTINGS = {"hinge": (61, "Петля накладная 110°", "ФТ-П110"), "handle": (62, "Ручка-скоба 128 мм", "ФТ-Р128"),
            "foot": (63, "Подпятник мебельный", "ФТ-ПП"), "runners": (64, "Направляющие шариковые 450 мм", "ФТ-Н450"),
            "hanger": (65, "Навес для шкафа регулируемый", "ФТ-НВ"), "screw": (66, "Конфирмат 7x50", "ФТ-К750")}

# Article: code, name, product, caption, sizes (height, width, depth), price,
# parameters of its own (name, value), fittings (name, count) in order.
ARTICLES = [
    (20, "ШН400", 300, "Шкаф нижний 400", (820, 400, 560), 6900, [("W", "400")],
     [("hinge", 2), ("handle", 1), ("foot", 4), ("screw", 8)]),
    (21, "ШН600", 300, "Шкаф нижний 600", (820, 600, 560), 8400, [],
     [("hinge", 2), ("handle", 1), ("foot", 4), ("screw", 8)]),
    (22, "ШН800", 300, "Шкаф нижний 800", (820, 800, 560), 10500, [("W", "800"), ("ND", "2")],
     [("hinge", 4), ("handle", 2), ("foot", 4), ("screw", 8)]),
    (23, "СЯ600", 310, "Стол с тремя ящиками 600", (820, 600, 560), 14900, [],
     [("handle", 3), ("foot", 4), ("runners", 3), ("screw", 8)]),
    (24, "ШВ600", 320, "Шкаф навесной 600", (720, 600, 300), 7200, [],
     [("hinge", 2), ("handle", 1), ("hanger", 2), ("screw", 8)]),
    (25, "П600", 330, "Пенал 600", (2420, 600, 560), 18900, [],
     [("hinge", 5), ("handle", 2), ("foot", 4), ("screw", 8)]),
]

BRANCH_CAPTIONS = {"DetName": ("Наименование", 5), "UnitKod": ("Код детали", 5), "Priz": ("Группа детали", 1),
                   "PanMater1": ("Материал", 1), "OptThick": ("Толщина", 1), "TypePan": ("Ориентация", 1),
                   "SizeD": ("Размер D", 1), "SizeB": ("Размер B", 1), "CoorX": ("X", 1), "CoorY": ("Y", 1),
                   "CoorZ": ("Z", 1)}


def branch_values(p):
    detail = DETAILS[p["detail"]]
    price, group, thickness = p["material"]
    values = [("DetName", detail[1]), ("UnitKod", str(detail[2])), ("Priz", str(group)), ("PanMater1", str(price)),
              ("OptThick", thickness), ("TypePan", str(p["orientation"])), ("SizeD", p["size_d"]),
              ("SizeB", p["size_b"]), ("CoorX", p["x"]), ("CoorY", p["y"]), ("CoorZ", p["z"])]
    for side, (colour, band) in sorted(p["bands"].items()):
        values += [(f"BandColor{side}", str(colour)), (f"BandSi{side}", band)]
    return values


def evaluate(expression, parameters):
    # Only sizes: the product's parameters and + - * / ( ).
    allowed = set("0123456789+-*/(). ")
    names = sorted(parameters, key=len, reverse=True)
    text = expression
    for n in names:
        text = text.replace(n, "(" + parameters[n] + ")")
    if not set(text) <= allowed:
        raise ValueError(f"not a size: {expression}")
    return eval(text, {"__builtins__": {}})


def detail_rows(article, product):
    """The article's TKonstr rows: equal details of equal sizes in one row."""
    own = article[6]
    parameters = dict(product[2])
    parameters.update(own)
    rows = []  # [detail, V, S, G, group, count]
    for p in product[3]:
        _, group, thickness = p["material"]
        v = evaluate(p["size_d"], parameters)
        s = evaluate(p["size_b"], parameters)
        g = evaluate(thickness, parameters)
        count = evaluate(p["count"], parameters)
        for r in rows:
            if r[0] == p["detail"] and (r[1], r[2], r[3]) == (v, s, g):
                r[5] += count
                break
        else:
            rows.append([p["detail"], v, s, g, group, count])
    return rows


def block():
    out = list(HEADER)
    out.append("INSERT INTO TProduct VALUES (200, 'Панель', 'r_panNew.mac', '', 0, 0);")
    for i, (name, default, caption, kind, shown) in enumerate(panel_parameters(), start=1):
        out.append(f"INSERT INTO TParameters VALUES ({1000 + i}, 200, {q(name)}, {q(default)}, {q(caption)}, {kind}, 0, "
                   f"{shown}, 0, '', '', 1, {i});")
    for template, value in PANEL_ATTRIBUTES:
        if template:
            tid, name, caption, kind, width, decimals = template
            out.append(f"INSERT INTO TTemplAttrs VALUES ({tid}, {q(name)}, {q(caption)}, {kind}, {width}, {decimals});")
        else:
            out.append(f"INSERT INTO TAttributes VALUES (200, {value[0]}, {q(value[1])}, '');")
    parameter_id, composition_id = 1098, 3000
    for code, name, parameters, panels, unit_code, place in PRODUCTS:
        out.append(f"INSERT INTO TProduct VALUES ({code}, {q(name)}, '', '', 0, 0);")
        for pname, default in parameters:
            parameter_id += 1
            out.append(f"INSERT INTO TParameters VALUES ({parameter_id}, {code}, {q(pname)}, {q(default)}, "
                       f"{q(CABINET_PARAMETERS[pname])}, 1, 0, 1, 0, '', '', 1, {parameter_id - 1000});")
        for branch, p in enumerate(panels, start=1):
            composition_id += 1
            out.append(f"INSERT INTO TComposition VALUES ({composition_id}, {code}, 200, {q(p['count'])}, {branch});")
            for order, (pname, value) in enumerate(branch_values(p), start=1):
                caption, kind = BRANCH_CAPTIONS.get(pname, (f"Кромка {pname[-1]}", 5 if "Si" in pname else 1))
                out.append(f"INSERT INTO TBranchParameters VALUES ({code}, {branch}, {q(pname)}, {q(value)}, "
                           f"{q(caption)}, {kind}, 0, {order});")
        for template, value in [(1, "0"), (2, str(place)), (3, f'"{unit_code}"'), (4, '"000100"'), (5, "gArticle"),
                                (6, "1")]:
            out.append(f"INSERT INTO TAttributes VALUES ({code}, {template}, {q(value)}, '');")
    out.append(f"INSERT INTO TUnits VALUES ({UNIT});")
    out.append("INSERT INTO TUnits VALUES (6);")
    products = {p[0]: p for p in PRODUCTS}
    # The parameter ids as numbered above, product after product.
    ids, next_id = {}, 1099
    for p in PRODUCTS:
        ids[p[0]] = {n: next_id + i for i, (n, _) in enumerate(p[2])}
        next_id += len(p[2])
    listed = set()
    for article in ARTICLES:
        code, name, product, caption, (height, width, depth), price, own, fittings = article
        item = f"КХ-{name}"
        out.append(f"INSERT INTO TArticles VALUES ({code}, {q(name)}, {product}, {q(caption)}, '', {height}, {width}, "
                   f"{depth}, {q(item)}, 0, {price}, 0);")
        out.append(f"INSERT INTO TCatalogItems VALUES (1, {q(item)}, 1, {price});")
        for pname, value in own:
            out.append(f"INSERT INTO TArticleParams VALUES ({code}, {ids[product][pname]}, NULL, {q(value)}, 0, '', 1);")
        for detail, v, s, g, group, count in detail_rows(article, products[product]):
            did, dname, dcode = DETAILS[detail]
            if did not in listed:
                listed.add(did)
                out.append(f"INSERT INTO TDetali VALUES ({did}, {q(dname)}, '', {dcode});")
            out.append(f"INSERT INTO TKonstr VALUES ({SET_CODE}, {code}, {did}, {UNIT}, {num(v)}, {num(s)}, {num(g)}, "
                       f"{group}, {num(count)}, '', 0);")
        for fitting, count in fittings:
            did, dname, dcode = FITTINGS[fitting]
            if did not in listed:
                listed.add(did)
                out.append(f"INSERT INTO TDetali VALUES ({did}, {q(dname)}, {q(dcode)}, {did});")
            out.append(f"INSERT INTO TKonstr VALUES ({SET_CODE}, {code}, {did}, {UNIT}, 0, 0, 0, 0, {count}, "
                       f"'фурнитура', 2);")
    return out


def split(lines):
    start = lines.index(FIRST)
    end = lines.index(LAST_BEFORE)
    while end > start and lines[end - 1] == "":
        end -= 1
    return start, end


def main(argv):
    rows = block()
    if len(argv) == 1:
        print("\n".join(rows))
        return 0
    if len(argv) != 3 or argv[1] not in ("--check", "--write"):
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[2], encoding="utf-8") as f:
        lines = f.read().split("\n")
    start, end = split(lines)
    if argv[1] == "--check":
        if lines[start:end] == rows:
            return 0
        for i, (a, b) in enumerate(zip(lines[start:end], rows)):
            if a != b:
                print(f"{argv[2]}:{start + i + 1}: holds\n  {a}\nthe kitchen's rows give\n  {b}", file=sys.stderr)
                break
        else:
            print(f"{argv[2]}: {end - start} kitchen lines, the rows give {len(rows)}", file=sys.stderr)
        print("run furniture/catalogue/tools/kitchen_rows.py --write on it", file=sys.stderr)
        return 1
    lines[start:end] = rows
    with open(argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
