# Writes an R12 DXF (ezdxf) of four dimensions drawn by ezdxf as blocks: a
# linear one 40 long on the layer DIMS (green), a radius 20, a diameter 30
# and a three-point angle of 90 degrees.
import sys
import warnings

warnings.filterwarnings("ignore")
import ezdxf

doc = ezdxf.new("R12", setup=True)
doc.layers.new("DIMS", dxfattribs={"color": 3})
msp = doc.modelspace()
msp.add_linear_dim(base=(0, 10), p1=(0, 0), p2=(40, 0), dxfattribs={"layer": "DIMS"}).render()
msp.add_radius_dim(center=(100, 0), radius=20, angle=45).render()
msp.add_diameter_dim(center=(200, 0), radius=15, angle=30).render()
msp.add_angular_dim_3p(base=(310, 20), center=(300, 0), p1=(330, 0), p2=(300, 30)).render()
doc.saveas(sys.argv[1] + "/d.dxf")
