#!/usr/bin/env python3
"""Writes the career's level files and the scenes of cafes 2 and 3.

    levelgen.py [--check] MANIFEST OUTDIR

MANIFEST is data/gen/career.xml (the difficulty curve); OUTDIR receives l004.xml-l059.xml,
e002.xml, e003.xml, scene_cafe2.xml and scene_cafe3.xml. With --check nothing is written: the
files of OUTDIR are compared with what would be written, and each one that differs is named. The output depends on the manifest alone
(every random draw comes from a generator seeded by the day), so the committed files under
data/cfg are what this script writes, and a test checks that they still are.
"""

import os
import sys
import xml.etree.ElementTree as ET

GUESTS = ("girl", "boy", "granny")
SINGLES = ("0100", "0200", "0300", "0400", "0500")


class Rng:
    """A small linear congruential generator, so that the output never depends on the Python
    version's own generator."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def unit(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0

    def pick(self, items):
        return items[int(self.unit() * len(items))]


def lerp(pair, t):
    first, last = (float(v) for v in pair.split())
    return first + (last - first) * t


def num(value):
    """A number as the files write it: no trailing zeros."""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return text if text else "0"


# --- scenes ---------------------------------------------------------------------------------

def checkmarks(y=-150, x=-13):
    """The two marks of a clicked item, side by side: the first x right of its foot point (26
    pixels left of the second), both standing y below it."""
    return (f'      <part name="checkmark" zover="1" effect="checkmark" offs_x="{x}" offs_y="{y}"/>\n'
            f'      <part name="checkmark" zover="1" effect="checkmark" offs_x="{x + 26}" offs_y="{y}"/>\n')


CHECKMARKS = checkmarks()
# The marks of a bar place and a family table stand above the heroine's head while she serves.
BAR_CHECKMARKS = checkmarks(-190)
TABLE_CHECKMARKS = checkmarks(-230)


def order_attrs(left, mid, right, y):
    return (f'order0_x="{left}" order0_y="{y}" order1_x="{mid}" order1_y="{y}" '
            f'order2_x="{right}" order2_y="{y}"')


def rgn(box):
    x0, y0, x1, y1 = box
    return f'{x0} {y0} {x1} {y0} {x1} {y1} {x0} {y1}'


# Where the persons of a family sit, from their table's foot point: on the four chairs that the
# table's picture draws (tools/anim-gen), two beside the table and two in front of it.
FAMILY_SEATS = ((-64, -16), (64, -16), (-44, 28), (44, 28))
# Half the width of a family table with its guests: the place's pick region.
FAMILY_HALF = 90

# Every bubble grows about its centre to 1.2 times its size while the heroine holds what it
# shows (the "bubble" effect's pulse in data/cfg/effect.xml): the places below leave room for
# the grown bubble, 8 pixels wider on each side and 7 taller at the top and the bottom.
BUBBLE_SIZE = (80, 64)
BUBBLE_GROWTH = (8, 7)

# The order bubble and the patience gauge (its smile above it) of a guest, from the guest's
# foot point. The heroine serves a guest at the bar from behind the counter and a family from
# behind its table: the gauge stands to her right, and so do the bubbles, so that none hides her
# or what she carries. The places at the bar stand too close for a grown bubble between two of
# them: there the bubble sits lower, beside the guest below the heroine's feet; at a table it
# sits above the guests' heads.
BUBBLE_STAND = (24, -113)
GAUGE_STAND = (40, -220)
BUBBLE_SIT = (36, -188)
GAUGE_SIT = (40, -236)
# A worker's bubble, from the worker's foot point: above the right shoulder, below the hints of
# the top bar. The head-up display's menu button (data/cfg/ui.xml) hangs below the wall's top
# at the right; a bubble that would lie under it, grown, moves down to the right of the worker's
# table instead, clear of the heroine at the table and at the wash stand beyond it.
WORKER_Y = 270
BUBBLE_WORKER = (20, -149)
BUBBLE_WORKER_LOW = (38, -110)
MENU_BUTTON = (904, 114, 1014, 150)
# A worker's tidiness gauge, from the worker's foot point: at the worker's left, and below the
# grown bubble of the worker to the left, which reaches over the gauge's side wherever stations
# stand 160 pixels apart or closer.
GAUGE_WORKER = (-64, BUBBLE_WORKER[1] + BUBBLE_SIZE[1] + BUBBLE_GROWTH[1] + 2)

# The product's picture (48 by 48) in its bubble: centred in the body that the bubble's picture
# draws above its tail (x 4-76, y 3-51), and grown about the bubble's own scale point so that
# the two grow together.
BUBBLE_SCALE_POINT = (40, 32)
PRODUCT_IN_BUBBLE = (16, 3)


def worker_bubble(x, y):
    """The offset of the bubble of the worker standing at (x, y)."""
    dx, dy = BUBBLE_WORKER
    left, top = x + dx - BUBBLE_GROWTH[0], y + dy - BUBBLE_GROWTH[1]
    right = x + dx + BUBBLE_SIZE[0] + BUBBLE_GROWTH[0]
    bottom = y + dy + BUBBLE_SIZE[1] + BUBBLE_GROWTH[1]
    under_menu = (left < MENU_BUTTON[2] and MENU_BUTTON[0] < right and
                  top < MENU_BUTTON[3] and MENU_BUTTON[1] < bottom)
    return BUBBLE_WORKER_LOW if under_menu else BUBBLE_WORKER


def bubble(name, x, y):
    """The bubble item of that name, its bubble's corner at (x, y) from its owner's foot point."""
    sx, sy = BUBBLE_SCALE_POINT
    px, py = PRODUCT_IN_BUBBLE
    return (f'    <object class="status_bubble" name="{name}" effect="bubble">\n'
            f'      <part name="status_bubble" zover="1" offs_x="{x}" offs_y="{y}" scale_point_x="{sx}" scale_point_y="{sy}"/>\n'
            f'      <part name="status_production" zover="1" offs_x="{x + px}" offs_y="{y + py}" scale_point_x="{sx - px}" scale_point_y="{sy - py}"/>\n'
            '    </object>\n')


# The heroine walks in straight lines across the open floor. Two of her points are joined unless
# the line between them runs through the click region of an item she walks around, or passes
# closer than WALK_BY to a third place: that walk goes by way of the place, so that the places
# along the row of tables and along the bar become lanes of neighbours and no two edges run on
# top of each other. WALK_BY is half the width of the heroine with what she holds and a little
# room. The start is no place: walks pass it by.
WALK_BY = 40


def crosses(a, b, box):
    """Whether the segment from a to b touches the rectangle box (x0, y0, x1, y1)."""
    low, high = 0.0, 1.0
    for delta, start, lo, hi in ((b[0] - a[0], a[0], box[0], box[2]),
                                 (b[1] - a[1], a[1], box[1], box[3])):
        if delta == 0:
            if start < lo or start > hi:
                return False
            continue
        t0, t1 = sorted(((lo - start) / delta, (hi - start) / delta))
        low, high = max(low, t0), min(high, t1)
    return low <= high


def passes_by(a, b, point):
    """Whether the segment from a to b passes closer than WALK_BY to point, between its ends."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = ((point[0] - a[0]) * dx + (point[1] - a[1]) * dy) / (dx * dx + dy * dy)
    if t <= 0 or t >= 1:
        return False
    return (a[0] + t * dx - point[0]) ** 2 + (a[1] + t * dy - point[1]) ** 2 < WALK_BY ** 2


def walk_edges(start, places, obstacles):
    """The edges of the heroine's graph: the start and the places (name: (x, y)) joined in that
    order. An item's own region does not block the walks that end at its place."""
    points = {"start": start}
    points.update(places)
    names = list(points)
    edges = []
    for i, first in enumerate(names):
        for second in names[i + 1:]:
            a, b = points[first], points[second]
            ends = (first, second)
            if any(crosses(a, b, box) for name, box in obstacles.items() if name not in ends):
                continue
            if not any(passes_by(a, b, at) for name, at in places.items() if name not in ends):
                edges.append(ends)
    return edges


class Scene:
    """One cafe's layout: where the stations, machines, places and the start stand. Names and
    parts follow the first cafe's scene, so that the same animation parts serve every cafe."""

    def __init__(self, cafe, skin, comment):
        self.cafe = cafe
        self.skin = skin
        self.comment = comment
        self.decor = 512      # x of the wall sign, clear of the stations
        # The marks of a machine, the wash stand or the bin, by item, where they do not stand
        # high above it: (x, y) of checkmarks. Each stands clear of the wall's sign and window and
        # of the heroine fetching from its item.
        self.marks = {}
        self.start = None     # (x, y) where the heroine starts the day
        self.stations = []    # x of each worker and its table
        self.dispensers = []  # (class, name, x, y, thing, part, pick (dir, x, y))
        self.wash = None      # (x, y, pick dir, pick x, pick y)
        self.trash = None
        self.bars = []        # x of each bar place
        self.families = []    # (x, y) of each family table

    def stand_names(self):
        return [f"client{i + 1:02d}" for i in range(len(self.bars))]

    def sit_names(self):
        return [f"client_sit{i + 1:02d}" for i in range(len(self.families))]

    @staticmethod
    def table_region(x):
        return (x - 60, 170, x + 60, 305)

    @staticmethod
    def dispenser_region(name, x, y, thing, half):
        top = y - (120 if name == "coffeemachine" else 75 if thing == "super" else 65)
        return (x - half, top, x + half, y + 5)

    def wash_region(self):
        x, y = self.wash[:2]
        return (x - 30, y - 105, x + 30, y + 5)

    def trash_region(self):
        x, y = self.trash[:2]
        return (x - 25, y - 65, x + 25, y + 5)

    def obstacles(self):
        """The click regions the heroine walks around, by item: every item she fetches from or
        works at. The guests' places are not among them: she serves from their edge."""
        regions = {f"table{i:02d}": self.table_region(x) for i, x in enumerate(self.stations, 1)}
        for _, name, x, y, thing, _, half, _ in self.dispensers:
            regions[name] = self.dispenser_region(name, x, y, thing, half)
        regions["wash_stand"] = self.wash_region()
        regions["trash_bin"] = self.trash_region()
        return regions

    def places(self):
        """Where the heroine stops at each item, by item: (x, y)."""
        places = {f"table{i:02d}": (x, 340) for i, x in enumerate(self.stations, 1)}
        places.update((d[1], d[7][1:]) for d in self.dispensers)
        places["wash_stand"] = self.wash[3:]
        places["trash_bin"] = self.trash[3:]
        places.update((f"client_place{i:02d}", (x, 580)) for i, x in enumerate(self.bars, 1))
        places.update((f"client_sit_place{i:02d}", (x, y - 100))
                      for i, (x, y) in enumerate(self.families, 1))
        return places

    def edges(self):
        """The heroine's walks: see walk_edges."""
        return walk_edges(self.start, self.places(), self.obstacles())

    def write(self):
        out = ['<?xml version="1.0" encoding="utf-8"?>\n', f"<!-- {self.comment} -->\n", "<root>\n"]
        out.append(f'  <param upgrade_skin="{self.skin}up" default_skin="{self.skin}"/>\n')
        out.append('  <graphs>\n    <graph name="boss">\n      <points>\n')
        x, y = self.start
        out.append(f'        <point name="start" x="{x}" y="{y}" direction="b"/>\n')
        out.append("      </points>\n      <edges>\n")
        for p1, p2 in self.edges():
            out.append(f'        <edge p1="{p1}" p2="{p2}"/>\n')
        out.append("      </edges>\n    </graph>\n  </graphs>\n  <objects>\n")
        places = self.places()
        out.append('    <object class="item" name="floor01" pos_x="0" pos_y="0" effect="upgrade_flash">\n'
                   f'      <part name="floor" {order_attrs(0, 512, 1023, 111)}/>\n    </object>\n')
        x = self.decor
        # The menu board, and the lamps that the decor's upgrade hangs about the wall: a picture
        # as wide as the screen from the wall's top, drawn just before the board's line.
        out.append(f'    <object class="item" name="decor01" pos_x="{x}" pos_y="200" effect="upgrade_flash">\n'
                   f'      <part name="decor" {order_attrs(x - 80, x, x + 80, 200)}/>\n'
                   f'      <part name="lamps" offs_x="{-x}" offs_y="-200" {order_attrs(0, 512, 1023, 201)}/>\n'
                   '    </object>\n')
        out.append('    <object class="boss" name="boss" start_point="start">\n      <part name="boss"/>\n'
                   + '      <part name="held_items"/>\n' * 4 + "    </object>\n")
        for i, x in enumerate(self.stations, 1):
            w = f"worker{i:02d}"
            out.append(f'    <object class="worker" name="{w}" pos_x="{x}" pos_y="{WORKER_Y}" orient="b">\n'
                       f'      <part name="worker_up" {order_attrs(x - 30, x, x + 30, WORKER_Y)}/>\n'
                       f'      <part name="worker_upgrade_1" parent_z="{w}:worker_up"/>\n'
                       f'      <part name="worker_upgrade_2" parent_z="{w}:worker_upgrade_1"/>\n'
                       "    </object>\n")
        for i, x in enumerate(self.stations, 1):
            t = f"table{i:02d}"
            out.append(f'    <object class="pickable" name="{t}" pos_x="{x}" pos_y="300" '
                       f'rgn="{rgn(self.table_region(x))}">\n'
                       f'      <part name="table" {order_attrs(x - 60, x, x + 60, 300)}/>\n'
                       f'      <part name="soiling_table{i:02d}" parent_z="{t}:table"/>\n'
                       f'      <part name="soiling_floor01" parent_z="{t}:soiling_table{i:02d}"/>\n'
                       f'      <part name="cleaning" parent_z="{t}:soiling_floor01"/>\n' + CHECKMARKS +
                       f'      <point owner="boss" direction="t" offs_x="{x}" offs_y="{places[t][1]}"/>\n'
                       "    </object>\n")
        for cls, name, x, y, thing, part, half, pick in self.dispensers:
            extra = ' effect="item_appear"' if name == "coffeemachine" else ""
            # The machine's steam rises from the cup under its spout, 36 pixels above the
            # machine's foot point: 25 pixels right of and 5 above the part's scale point, which
            # counts from the screen's centre (512, 384), as in the first cafe. Its puffs stay
            # below the machine's gauge and never drift up to the wall's menu board.
            part_extra = (f' orient="tr" effect="steam" scale_point_x="{x - 25 - 512}"'
                          f' scale_point_y="{y - 36 + 5 - 384}"' if name == "coffeemachine" else "")
            region = self.dispenser_region(name, x, y, thing, half)
            out.append(f'    <object class="{cls}" name="{name}" pos_x="{x}" pos_y="{y}" thing="{thing}"{extra} '
                       f'rgn="{rgn(region)}">\n'
                       f'      <part name="{part}"{part_extra} {order_attrs(x - half, x, x + half, y)}/>\n'
                       + self.checkmarks_of(name) +
                       f'      <point owner="boss" direction="{pick[0]}" offs_x="{pick[1]}" offs_y="{pick[2]}"/>\n'
                       "    </object>\n")
        x, y, pd, px, py = self.wash
        out.append(f'    <object class="tray" name="wash_stand" pos_x="{x}" pos_y="{y}" thing="wash" '
                   f'rgn="{rgn(self.wash_region())}">\n'
                   f'      <part name="wash_stand" {order_attrs(x - 30, x, x + 30, y)}/>\n'
                   + self.checkmarks_of("wash_stand") +
                   f'      <point owner="boss" direction="{pd}" offs_x="{px}" offs_y="{py}"/>\n    </object>\n')
        x, y, pd, px, py = self.trash
        out.append(f'    <object class="trash_bin" name="trash_bin" pos_x="{x}" pos_y="{y}" '
                   f'rgn="{rgn(self.trash_region())}">\n'
                   f'      <part name="trash_bin" {order_attrs(x - 25, x, x + 25, y)}/>\n' + CHECKMARKS +
                   f'      <point owner="boss" direction="{pd}" offs_x="{px}" offs_y="{py}"/>\n    </object>\n')
        for i, x in enumerate(self.bars, 1):
            p = f"client_place{i:02d}"
            out.append(f'    <object class="pickable" name="{p}" pos_x="{x}" pos_y="640" '
                       f'rgn="{rgn((x - 65, 500, x + 65, 705))}">\n'
                       f'      <part name="bar_counter" {order_attrs(x - 65, x, x + 64, 640)}/>\n'
                       f'      <part name="bar" parent_z="{p}:bar_counter"/>\n'
                       f'      <part name="bar01_shadow{i:02d}" parent_z="{p}:bar"/>\n'
                       '      <part name="client_money" zover="1" offs_y="-70"/>\n' + BAR_CHECKMARKS +
                       f'      <point owner="boss" direction="b" offs_x="{x}" offs_y="{places[p][1]}"/>\n    </object>\n')
        for i, x in enumerate(self.bars, 1):
            out.append(f'    <object class="client" name="client{i:02d}" pos_x="{x}" pos_y="700" orient="t">\n'
                       f'      <part name="client_stand_up" parent_z="client_place{i:02d}:bar01_shadow{i:02d}"/>\n'
                       '      <part name="cash" zover="1" offs_x="-102" offs_y="-190"/>\n    </object>\n')
        for i, (x, y) in enumerate(self.families, 1):
            p = f"client_sit_place{i:02d}"
            out.append(f'    <object class="pickable" name="{p}" pos_x="{x}" pos_y="{y}" '
                       f'rgn="{rgn((x - FAMILY_HALF, y - 150, x + FAMILY_HALF, y + 40))}">\n'
                       f'      <part name="client_table" {order_attrs(x - 80, x, x + 80, y)}/>\n'
                       f'      <part name="client_table01_shadow01" parent_z="{p}:client_table"/>\n')
            for s in range(2, 5):
                out.append(f'      <part name="client_table01_shadow{s:02d}" '
                           f'parent_z="{p}:client_table01_shadow{s - 1:02d}"/>\n')
            out.append('      <part name="client_money" zover="1" offs_y="-70"/>\n' + TABLE_CHECKMARKS +
                       f'      <point owner="boss" direction="b" offs_x="{x}" offs_y="{places[p][1]}"/>\n    </object>\n')
        for i, (x, y) in enumerate(self.families, 1):
            s = f"client_sit{i:02d}"
            out.append(f'    <object class="client_sit" name="{s}" pos_x="{x}" pos_y="{y}" orient="b">\n')
            parent = f"client_sit_place{i:02d}:client_table01_shadow04"
            for k, (dx, dy) in enumerate(FAMILY_SEATS):
                out.append(f'      <part name="client_sitting_up" offs_x="{dx}" offs_y="{dy}" parent_z="{parent}"/>\n')
                parent = f"{s}:client_sitting_up" + (f"${k + 1}" if k else "")
            out.append('      <part name="cash" zover="1" offs_x="-102" offs_y="-200"/>\n    </object>\n')
        for name, station in zip(self.indicator_names("status_bubble_worker"), self.stations):
            out.append(bubble(name, *worker_bubble(station, WORKER_Y)))
        for name in self.indicator_names("status_bubble_client"):
            out.append(bubble(name, *(BUBBLE_SIT if "_sit" in name else BUBBLE_STAND)))
        x, y = GAUGE_WORKER
        for name in self.indicator_names("status_hp_worker"):
            out.append(f'    <object class="status_hp_worker" name="{name}" effect="hp_blink">\n'
                       f'      <part name="status_hp_worker_back" zover="1" offs_x="{x}" offs_y="{y}"/>\n'
                       f'      <part name="status_hp_worker" zover="1" offs_x="{x + 2}" offs_y="{y + 2}"/>\n    </object>\n')
        for name in self.indicator_names("status_hp_client"):
            x, y = GAUGE_SIT if "_sit" in name else GAUGE_STAND
            out.append(f'    <object class="status_hp_client" name="{name}" effect="hp_blink">\n'
                       f'      <part name="status_hp_client_back" zover="1" offs_x="{x}" offs_y="{y}"/>\n'
                       f'      <part name="status_hp_client" zover="1" offs_x="{x + 2}" offs_y="{y + 2}"/>\n'
                       f'      <part name="status_hp_client_smile" zover="1" offs_x="{x}" offs_y="{y - 30}"/>\n    </object>\n')
        out.append('    <object class="item_bonus" name="bonus" pos_x="0" pos_y="0">\n'
                   + '      <part name="cash" font="digits" zover="1" effect="cash_popup"/>\n' * 4
                   + "    </object>\n  </objects>\n</root>\n")
        return "".join(out)

    def checkmarks_of(self, name):
        """The marks of a machine, the wash stand or the bin: high above it unless placed."""
        if name in self.marks:
            x, y = self.marks[name]
            return checkmarks(y, x)
        return CHECKMARKS

    def indicator_names(self, prefix):
        """The indicators of one kind: one per worker, or per bar place and family table."""
        if prefix.endswith("worker"):
            return [f"{prefix}{i:02d}" for i in range(1, len(self.stations) + 1)]
        return ([f"{prefix}{i:02d}" for i in range(1, len(self.bars) + 1)] +
                [f"{prefix}_sit{i:02d}" for i in range(1, len(self.families) + 1)])

    def dispenser_names(self):
        return [d[1] for d in self.dispensers]


def cafe2_scene():
    # The garden cafe: the counter of three stations in the middle, the machines on the right,
    # three family tables along the left and the bar on the right.
    s = Scene(2, "cafe2", "Cafe 2, the garden cafe: three stations in the middle, the machines on the "
              "right, three family tables on the left and the bar on the right. Generated by "
              "tools/levelgen/levelgen.py from data/gen/career.xml.")
    s.start = (512, 440)
    s.stations = [260, 420, 580]
    s.dispensers = [("tray", "coffeemachine", 730, 300, "0400", "coffeemachine", 40, ("t", 730, 340)),
                    ("period_item", "material01", 860, 320, "0500", "praline_box", 35, ("t", 860, 365)),
                    ("tray", "super_material", 975, 330, "super", "super_jar", 25, ("t", 975, 370))]
    s.wash = (70, 300, "r", 125, 330)
    s.trash = (70, 415, "r", 120, 415)
    s.bars = [630, 770, 910]
    s.families = [(115, 670), (295, 670), (475, 670)]
    # The sign right of the coffee machine's marks, clear of the menu button; the window hangs
    # at the left of the wall (tools/anim-gen), over the wash stand, whose marks stand lower,
    # on its top, and left of the heroine washing. The praline box's marks stand just above the
    # box, below the sign; the super jar's just above the jar too, left of the right-hand tree
    # and below the sign and the menu button.
    s.decor = 824
    s.marks = {"coffeemachine": (-27, -150), "material01": (-13, -85), "wash_stand": (-17, -72),
               "super_material": (-52, -95)}
    return s


def cafe3_scene():
    # The city cafe: the machines and the trash bin on the left, four stations (a second
    # barista) on the right, four bar places along the left and two family tables on the right.
    s = Scene(3, "cafe3", "Cafe 3, the city cafe: the machines on the left, four stations on the "
              "right (two baristas), four bar places and two family tables. Generated by "
              "tools/levelgen/levelgen.py from data/gen/career.xml.")
    s.start = (512, 450)
    s.stations = [450, 590, 730, 870]
    s.dispensers = [("tray", "coffeemachine", 90, 300, "0400", "coffeemachine", 40, ("t", 90, 340)),
                    ("period_item", "material01", 210, 320, "0500", "praline_box", 35, ("t", 210, 365)),
                    ("tray", "super_material", 315, 330, "super", "super_jar", 25, ("t", 315, 370))]
    s.wash = (975, 330, "r", 975, 370)
    s.trash = (40, 470, "l", 95, 460)  # by the left wall, clear of the families' gauges
    s.bars = [90, 230, 370, 510]
    s.families = [(712, 670), (892, 670)]
    # The sign right of the shelf, whose four jars it leaves in sight, and the narrow window
    # (tools/anim-gen) between the sign and the first worker. The marks of the machines below
    # them stand just above each machine, those of the coffee machine on its top, below the shelf;
    # the wash stand's a little lower than the others' so as to stand below the menu button.
    s.decor = 238
    s.marks = {"coffeemachine": (-13, -90), "material01": (-13, -85), "super_material": (-13, -90),
               "wash_stand": (-13, -146)}
    return s


def cafe1_scene():
    """The first cafe as its hand-written scene lays it out: what its levels list."""
    s = Scene(1, "def", "")
    s.stations = [200, 360, 520]
    s.dispensers = [(None, "coffeemachine", 0, 0, "0400", None, 0, None),
                    (None, "material01", 0, 0, "0500", None, 0, None),
                    (None, "super_material", 0, 0, "super", None, 0, None)]
    s.bars = [600, 740, 880]
    s.families = [(225, 670), (425, 670)]
    return s


# Worker kinds by station, per cafe.
WORKERS = {1: ("cook", "barista", "baker"), 2: ("cook", "barista", "baker"),
           3: ("cook", "barista", "baker", "barista")}


def level_objects(scene, cafe, skin, stopped=(), absent=()):
    lines = [f'    <object name="floor01" skin="{skin}" anim="idle"/>',
             f'    <object name="decor01" skin="{skin}" anim="idle"/>',
             '    <object name="boss"/>']
    lines += [f'    <object name="worker{i:02d}" skin="{k}"/>' for i, k in enumerate(WORKERS[cafe], 1)]
    lines += [f'    <object name="table{i:02d}" anim="idle"/>' for i in range(1, len(scene.stations) + 1)]
    lines += ['    <object name="wash_stand"/>', '    <object name="trash_bin"/>']
    for name in scene.dispenser_names():
        if name in absent:
            continue
        lines.append(f'    <object name="{name}" stop="1"/>' if name in stopped else f'    <object name="{name}"/>')
    lines += [f'    <object name="client_place{i:02d}" anim="idle"/>' for i in range(1, len(scene.bars) + 1)]
    lines += [f'    <object name="{n}"/>' for n in scene.stand_names()]
    lines += [f'    <object name="client_sit_place{i:02d}" anim="idle"/>' for i in range(1, len(scene.families) + 1)]
    lines += [f'    <object name="{n}"/>' for n in scene.sit_names()]
    for prefix in ("status_bubble_worker", "status_bubble_client", "status_hp_worker", "status_hp_client"):
        lines += [f'    <object name="{n}"/>' for n in scene.indicator_names(prefix)]
    lines.append('    <object name="bonus"/>')
    return "  <objects>\n" + "\n".join(lines) + "\n  </objects>\n"


# The guests' client_patience_speed in cfg.xml.
PATIENCE_SPEED = {"girl": 1.5, "boy": 2.0, "granny": 1.0, "vip": 2.5}


def patience_overrides(factor, vip=False):
    """The guests' patience speeds scaled by factor (the VIP's too on a day she comes); nothing
    for the records' own."""
    if abs(factor - 1.0) <= 0.005:
        return ""
    names = GUESTS + ("vip",) if vip else GUESTS
    lines = [f'    <client name="{name}" client_patience_speed="{num(PATIENCE_SPEED[name] * factor)}"/>\n'
             for name in names]
    return "  <override_clients>\n" + "".join(lines) + "  </override_clients>\n"


# --- career days ----------------------------------------------------------------------------

# Products a worker makes. Every combination of the career holds one of them: the days were
# drawn when only a worker's product could join one already in the heroine's hand (a machine's
# now joins too), and the draws are kept so that the days play as they were tuned.
MADE = ("0100", "0200", "0300")


def wish(rng, combo_share, products):
    if rng.unit() < combo_share:
        a, b = rng.pick(MADE), rng.pick(products)
        while b == a:
            b = rng.pick(products)
        hi, lo = max(a, b), min(a, b)
        return hi[:2] + lo[:2]
    return rng.pick(products)


def day_values(cafe, day):
    t = (day - int(cafe.get("first"))) / max(1, int(cafe.get("last")) - int(cafe.get("first")))
    v = {k: lerp(cafe.get(k), t) for k in
         ("arrivals", "gap", "family", "persons", "combo", "second", "patience", "expert", "tray")}
    v["goal"] = day_goal(cafe, day)
    lists = {k: {int(d) for d in cafe.get(k, "").split()} for k in ("vip", "jar", "func", "vis")}
    return v, lists


def day_goal(cafe, day):
    """The day's money goal: its entry in the cafe's list of goals, one per day."""
    goals = [int(g) for g in (cafe.get("goals") or "").split()]
    first, last = int(cafe.get("first")), int(cafe.get("last"))
    if len(goals) != last - first + 1:
        raise ValueError(f"cafe {cafe.get('num')}: {len(goals)} goals for {last - first + 1} days")
    return goals[day - first]


def day_extra(cafe, day):
    """The manifest's day element for this day, or an empty one."""
    for extra in cafe.findall("day"):
        if int(extra.get("num")) == day:
            return extra
    return ET.Element("day")


def day_seed(cafe, day):
    """The day's own draw, unless the manifest picks another (a draw the greedy reference
    player found unfair)."""
    return int(day_extra(cafe, day).get("seed", day))


def career_day(cafe, scene, day):
    num_cafe = int(cafe.get("num"))
    v, lists = day_values(cafe, day)
    rng = Rng(day_seed(cafe, day))
    products = list(SINGLES)
    arrivals = int(round(v["arrivals"]))
    # The VIP comes early, while the cafe is still calm, and wishes a single product.
    vip_at = 1 if day in lists["vip"] else -1
    events = []
    time = 1.0
    max_persons = int(round(v["persons"]))
    for i in range(arrivals):
        if i == vip_at:
            wishes = [wish(rng, 0.0, products)]
            events.append(f'    <time_point time="{num(time)}" isVip="1" type="client" person1="vip">'
                          + "".join(f'<param name="{w}"/>' for w in wishes) + "</time_point>")
        elif i > 0 and rng.unit() < v["family"]:
            count = 2 + int(rng.unit() * (max_persons - 1))
            persons = [rng.pick(GUESTS) for _ in range(count)]
            # A family orders a second time half as often as a guest alone: it pays for every
            # person, and it waits at its table the whole time.
            orders = 2 if rng.unit() < v["second"] / 2 else 1
            wishes = [wish(rng, v["combo"], products) for _ in range(orders)]
            attrs = "".join(f' person{k + 1}="{p}"' for k, p in enumerate(persons))
            events.append(f'    <time_point time="{num(time)}" isVip="0" type="family"{attrs}>'
                          + "".join(f'<param name="{w}"/>' for w in wishes) + "</time_point>")
        else:
            person = rng.pick(GUESTS)
            orders = 2 if rng.unit() < v["second"] else 1
            wishes = [wish(rng, v["combo"], products) for _ in range(orders)]
            events.append(f'    <time_point time="{num(time)}" isVip="0" type="client" person1="{person}">'
                          + "".join(f'<param name="{w}"/>' for w in wishes) + "</time_point>")
        time += v["gap"] * (0.8 + 0.4 * rng.unit())
    goal = v["goal"]
    expert = max(goal + 50, int(v["expert"]) // 10 * 10)
    attrs = [f'doc="{cafe.get("scene")}"']
    if cafe.get("boss"):
        attrs.append(f'override_boss_speed="{cafe.get("boss")}"')
    extra = day_extra(cafe, day)
    for key in ("onstart_comix", "onfinish_comix"):
        if extra.get(key):
            attrs.append(f'{key}="{extra.get(key)}"')
    if day in lists["func"]:
        attrs.append('upgrade="func"')
    elif day in lists["vis"]:
        attrs.append('upgrade="vis"')
    absent = () if day in lists["jar"] else ("super_material",)
    out = ['<?xml version="1.0" encoding="utf-8"?>\n',
           f"<!-- Day {day} (cafe {num_cafe}): generated by tools/levelgen/levelgen.py from "
           "data/gen/career.xml. -->\n",
           f'<level {" ".join(attrs)}>\n',
           level_objects(scene, num_cafe, cafe.get("skin"), absent=absent),
           "  <events_queue>\n", "\n".join(events), "\n  </events_queue>\n",
           f'  <params normal="{goal}" expert="{expert}"/>\n']
    out.append(patience_overrides(v["patience"], day in lists["vip"]))
    tasks = cafe.get("tasks").split()
    first = int(cafe.get("first"))
    count = 1 + (day - first) * 2 // max(1, int(cafe.get("last")) - first + 1)
    ach = {k: 0 for k in ("coin", "happy", "clean", "speed", "ice")}
    ach[tasks[(day - first) % len(tasks)]] = count
    ach[tasks[(day - first + 2) % len(tasks)]] = max(1, count - 1) if day - first >= 3 else 0
    out.append("  <achparams " + " ".join(f'{k}="{n}"' for k, n in ach.items()) + "/>\n")
    out.append('  <partparams bonus_coin="1" bonus_happy="1" bonus_clean="1" bonus_speed="1" '
               f'bonus_ice="1" speed="{int(round(v["tray"]))}"/>\n')
    out.append("</level>\n")
    return "".join(out)


# --- survival runs --------------------------------------------------------------------------

SURVIVAL = {
    # cafe: (stage targets, stage-1 gap range, stage-2 gap range, items switched on at stage 2)
    2: ((200, 450), (6.0, 9.0), (5.0, 8.0), ("super_material",)),
    3: ((200, 400), (7.0, 10.0), (7.0, 10.0), ("super_material",)),
}

SURVIVAL_TEMPLATES = """    <templates>
      <order_template name="single">
        <stand prob="1"><order_list prob="1">
          <order name="0100" prob="1"/><order name="0200" prob="1"/><order name="0300" prob="1"/><order name="0400" prob="1"/><order name="0500" prob="0.5"/>
        </order_list></stand>
      </order_template>
      <order_template name="double">
        <stand prob="1">
          <order_list prob="1"><order name="0100" prob="1"/><order name="0400" prob="1"/></order_list>
          <order_list prob="1"><order name="0302" prob="1"/><order name="0401" prob="1"/><order name="0201" prob="1"/></order_list>
        </stand>
      </order_template>
      <order_template name="family">
        <stand prob="1"><order_list prob="1"><order name="0200" prob="1"/><order name="0300" prob="1"/><order name="0400" prob="1"/></order_list></stand>
        <sit prob="1"><order_list prob="1"><order name="0301" prob="1"/><order name="0402" prob="1"/></order_list></sit>
      </order_template>
    </templates>
"""


# The guests' patience in every survival run: a run has no end, so a slow player must be able to
# keep up with the first two stages.
SURVIVAL_PATIENCE = 0.5


def survival_run(cafe, scene, skin):
    targets, gap1, gap2, stage_items = SURVIVAL[cafe]
    out = ['<?xml version="1.0" encoding="utf-8"?>\n',
           f"<!-- Survival cafe {cafe}: generated by tools/levelgen/levelgen.py. -->\n",
           f'<level doc="cfg\\scene_cafe{cafe}.xml">\n',
           level_objects(scene, cafe, skin, stopped=stage_items),
           '  <stages>\n    <stage num="2" upgrade="vis">'
           + "".join(f'<object name="{n}"/>' for n in stage_items) + "</stage>\n  </stages>\n",
           "  <events_queue>\n", SURVIVAL_TEMPLATES, "    <stages>\n"]
    for target, (lo, hi), family in ((targets[0], gap1, "granny\" person2=\"girl"),
                                     (targets[1], gap2, "boy\" person2=\"girl\" person3=\"granny")):
        out.append(f'      <stage points="{target}">\n'
                   f'        <time_point_template type="client" person1="girl" prob="2" time_min="{num(lo)}" time_max="{num(hi)}" order_template="single"/>\n'
                   f'        <time_point_template type="client" person1="boy" prob="1" time_min="{num(lo + 1)}" time_max="{num(hi + 1)}" order_template="double"/>\n'
                   f'        <time_point_template type="family" person1="{family}" prob="1" time_min="{num(lo + 3)}" time_max="{num(hi + 3)}" order_template="family"/>\n'
                   "      </stage>\n")
    out.append("    </stages>\n  </events_queue>\n")
    out.append('  <params normal="0" expert="0"/>\n')
    out.append(patience_overrides(SURVIVAL_PATIENCE))
    out.append('  <partparams bonus_coin="1" bonus_happy="1" bonus_clean="1" bonus_speed="1" bonus_ice="1" speed="260"/>\n')
    out.append("</level>\n")
    return "".join(out)


def check(files, outdir):
    stale = []
    for name, text in sorted(files.items()):
        try:
            with open(os.path.join(outdir, name), encoding="utf-8", newline="") as old:
                if old.read() == text:
                    continue
        except OSError:
            pass
        stale.append(name)
    for name in stale:
        sys.stderr.write(f"levelgen: {os.path.join(outdir, name)} is not what the manifest gives\n")
    return 1 if stale else 0


def main(argv):
    only_check = len(argv) > 1 and argv[1] == "--check"
    if only_check:
        argv = argv[:1] + argv[2:]
    if len(argv) != 3:
        sys.stderr.write("usage: levelgen.py [--check] MANIFEST OUTDIR\n")
        return 2
    try:
        root = ET.parse(argv[1]).getroot()
    except (OSError, ET.ParseError) as error:
        sys.stderr.write(f"levelgen: cannot read {argv[1]}: {error}\n")
        return 1
    outdir = argv[2]
    scenes = {1: cafe1_scene(), 2: cafe2_scene(), 3: cafe3_scene()}
    files = {f"scene_cafe{n}.xml": scenes[n].write() for n in (2, 3)}
    try:
        for cafe in root.findall("cafe"):
            n = int(cafe.get("num"))
            for day in range(int(cafe.get("first")), int(cafe.get("last")) + 1):
                files[f"l{day:03d}.xml"] = career_day(cafe, scenes[n], day)
    except ValueError as error:
        sys.stderr.write(f"levelgen: {argv[1]}: {error}\n")
        return 1
    for n in (2, 3):
        files[f"e{n:03d}.xml"] = survival_run(n, scenes[n], f"cafe{n}")
    if only_check:
        return check(files, outdir)
    os.makedirs(outdir, exist_ok=True)
    for name, text in sorted(files.items()):
        with open(os.path.join(outdir, name), "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
