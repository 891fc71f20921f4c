# Writes an R12 DXF file of the entities the DXF converters take (ezdxf, the
# python3-ezdxf package) and prints, one a line, what ezdxf reports of them in
# the order the converters make their objects: world points, arc centres, radii,
# normals, ends, mid-points and sweeps, insert cells, mesh areas and volumes.
import sys, math
import ezdxf
from ezdxf.math import Vec3, OCS, bulge_to_arc
from ezdxf.render import MeshBuilder

path, out = sys.argv[1], []
doc = ezdxf.new('R12')
blk = doc.blocks.new('B1')
blk.add_line((0, 0), (1, 0))
msp = doc.modelspace()
ext = Vec3(0.3, -0.4, 0.866).normalize()

def p(v):
    return ' '.join(repr(float(c)) for c in v)

def arc_rec(kind, centre, r, normal, start, end, mid, sweep):
    out.append(f'{kind} {p(centre)} {r!r} {p(normal)} {p(start)} {p(end)} {p(mid)} {sweep!r}')

for s, e in [((0, 0, 0), (3, 4, 5)), ((-1.5, 2.25, 0), (7, -3, 0))]:
    msp.add_line(s, e)
    out.append(f'LINE {p(s)} {p(e)}')
for c, r, x in [((1, 2, 0), 5, (0, 0, 1)), ((2, -1, 3), 2.5, tuple(ext))]:
    e = msp.add_circle(c, r, dxfattribs={'extrusion': x})
    ocs = e.ocs()
    out.append(f'CIRCLE {p(ocs.to_wcs(Vec3(c)))} {r!r} {p(Vec3(x).normalize())}')
for c, r, a0, a1, x in [((1, 2, 0), 5, 30, 300, (0, 0, 1)), ((0, 0, 0), 3, 350, 20, (0, 0, 1)),
                         ((4, -2, 1.5), 2, 10, 135, tuple(ext)), ((1, 0, 0), 5, 0, 90, (0, 0, -1))]:
    e = msp.add_arc(c, r, a0, a1, dxfattribs={'extrusion': x})
    ocs = e.ocs()
    sw = (a1 - a0) % 360 or 360
    mid = ocs.to_wcs(Vec3(c) + Vec3.from_deg_angle(a0 + sw / 2, r))
    arc_rec('ARC', ocs.to_wcs(Vec3(c)), r, Vec3(x).normalize(), e.start_point, e.end_point, mid, math.radians(sw))
# Bulge polylines, one flat and one in object coordinates with an elevation.
for pts, x, elev in [([(0, 0, 1), (2, 0, -1), (4, 0, 0.5), (6, 1, 0), (6, 5, 0)], (0, 0, 1), 0),
                     ([(0, 0, 0.25), (3, 1, 0), (3, 4, -0.7), (0, 4, 0)], tuple(ext), 2.5)]:
    pl = msp.add_polyline2d([(a, b) for a, b, _ in pts], dxfattribs={'extrusion': x, 'elevation': (0, 0, elev)})
    for v, (_, _, b) in zip(pl.vertices, pts):
        v.dxf.bulge = b
    ocs = OCS(x)
    members = []
    for (a, b, bulge), (c, d, _) in zip(pts, pts[1:]):
        s, e = Vec3(a, b, elev), Vec3(c, d, elev)
        if bulge == 0:
            members.append(f'LINE {p(ocs.to_wcs(s))} {p(ocs.to_wcs(e))}')
            continue
        centre, sa, ea, r = bulge_to_arc(s, e, bulge)
        if ea < sa:
            ea += 2 * math.pi
        m = Vec3(centre.x + r * math.cos((sa + ea) / 2), centre.y + r * math.sin((sa + ea) / 2), elev)
        normal = Vec3(x).normalize()
        a0, a1 = (s, e) if bulge > 0 else (e, s)
        members.append(f'ARC {p(ocs.to_wcs(Vec3(centre.x, centre.y, elev)))} {r!r} {p(normal)} '
                       f'{p(ocs.to_wcs(a0))} {p(ocs.to_wcs(a1))} {p(ocs.to_wcs(m))} {ea - sa!r}')
    out.append(f'PATH {len(members)}')
    out.extend(members)
# An insert array turned by 30 degrees: the insertion points of its cells.
ins = msp.add_blockref('B1', (10, 5), dxfattribs={'rotation': 30, 'column_count': 2, 'row_count': 3,
                                                   'column_spacing': 5, 'row_spacing': 7})
for v in ins.multi_insert():
    out.append(f'INSERT {p(v.dxf.insert)}')

# Texts: the insertion point, height, rotation, relative width and oblique angle.
for at, h, rot, w, obl in [((10, 20, 0), 2.5, 30, 0.8, 15), ((-3, 4.5, 0), 1.25, 0, 1, 0)]:
    t = msp.add_text('AB', dxfattribs={'insert': at, 'height': h, 'rotation': rot, 'width': w, 'oblique': obl})
    out.append(f'TEXT {p(t.dxf.insert)} {t.dxf.height!r} {math.radians(t.dxf.rotation)!r} {t.dxf.width!r} '
               f'{t.dxf.oblique!r}')

def mesh_rec(mesh, closed):
    d = mesh.optimize_vertices(9).diagnose()
    out.append(f'MESH {d.surface_area()!r} {abs(d.volume()) if closed else 0.0!r} {int(closed)}')

# A polyface box with quadrilateral and triangular faces.
pf = msp.add_polyface()
c = [(0, 0, 0), (2, 0, 0), (2, 3, 0), (0, 3, 0), (0, 0, 1.5), (2, 0, 1.5), (2, 3, 1.5), (0, 3, 1.5)]
faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6), (1, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
pf.append_faces([[c[i] for i in f] for f in faces])
pf.optimize()
mesh_rec(MeshBuilder.from_polyface(pf), True)
# Polygon meshes: a torus closed both ways, a cylinder wall closed one way.
for m, n, mc, nc in [(8, 12, True, True), (4, 10, False, True)]:
    pm = msp.add_polymesh(size=(m, n))
    for i in range(m):
        for j in range(n):
            t = 2 * math.pi * j / n
            if mc:
                u = 2 * math.pi * i / m
                pt = ((5 + 1.5 * math.cos(u)) * math.cos(t), (5 + 1.5 * math.cos(u)) * math.sin(t), 1.5 * math.sin(u))
            else:
                pt = (2 * math.cos(t), 2 * math.sin(t), float(i))
            pm.set_mesh_vertex((i, j), pt)
    pm.close(mc, nc)
    # The closing rows and columns as the flags ask (from_polyface leaves them out).
    mb = MeshBuilder()
    for i in range(m if mc else m - 1):
        for j in range(n if nc else n - 1):
            q = [(i, j), (i, (j + 1) % n), ((i + 1) % m, (j + 1) % n), ((i + 1) % m, j)]
            mb.add_face([pm.get_mesh_vertex(k).dxf.location for k in q])
    mesh_rec(mb, mc and nc)
# A tetrahedron of 3DFACEs and a flat SOLID square, the faces' meshes last.
t = [Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 3, 0), Vec3(0, 0, 2)]
tf = [(0, 2, 1), (0, 1, 3), (1, 2, 3), (2, 0, 3)]
for f in tf:
    msp.add_3dface([t[f[0]], t[f[1]], t[f[2]], t[f[2]]], dxfattribs={'color': 3})
msp.add_solid([(10, 0), (12, 0), (10, 2), (12, 2)], dxfattribs={'color': 5})
tm = MeshBuilder()
for f in tf:
    tm.add_face([t[i] for i in f])
mesh_rec(tm, True)
sq = MeshBuilder()
sq.add_face([Vec3(10, 0, 0), Vec3(12, 0, 0), Vec3(12, 2, 0), Vec3(10, 2, 0)])
mesh_rec(sq, False)
doc.saveas(path)
print('\n'.join(out))
