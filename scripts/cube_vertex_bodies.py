#!/usr/bin/env python3
"""Derives the cube mesher's two vertex-body tables and writes them as C++ source.

    cube_vertex_bodies.py OUT.cpp           writes the table source
    cube_vertex_bodies.py --check OUT.cpp   exits 1 unless OUT.cpp is what it would write

A vertex body is the part of a piece's printable surface inside the unit cube
[0.5, 1.5]^3 around a lattice point, for the piece in its canonical position.
Around one lattice point every cell is an octant, so the surface is a cone
scaled by g and r: its polygon structure depends only on r/g.  The solid is a
union of convex polytopes whose planes have offsets linear in (1, g, r):

- every box of cells inside the piece, shrunk by g, with 45-degree bevels
  taking r off both faces at each edge and a corner plane where three edges
  meet;
- in the chamfered table also, along every concave edge, the prism that fills
  it to the chamfer plane at r from the edge (an edge that ends at a face of
  the piece stops r short of it, where that face's bevels begin), and at a
  concave corner with all seven other cells the tetrahedron up to the corner
  plane.

The faces of the union inside the cube are cut out of the polytope faces with
floating-point decisions at one sample (g, r); every vertex is the meeting
point of three planes, so its coefficients are solved exactly from those.  The
ratio axis is scanned for changes of the structure; each range between the
listed bounds and the changes found gets a row.
"""

import math
import sys
from fractions import Fraction

CLASS_MASKS = [1, 3, 7, 15, 23, 27, 31, 61, 63, 111, 126, 127]

# Row bounds of each class; the irrational ones to ten decimals.
SQRT2 = "1.414213562"
ONE_HALF_SQRT2 = "1.707106781"
TWO_TWO_SQRT2 = "4.828427125"
LISTED_BOUNDS = {
    "CHAMFERED_VERTEX_BODIES": {
        1: ["0", "6"], 3: ["0", "6"], 7: ["0", "1", ONE_HALF_SQRT2, "6"], 15: ["0", "6"],
        23: ["0", "1", "6"], 27: ["0", "1", "1.261203875", ONE_HALF_SQRT2, "6"],
        31: ["0", "1", "6"], 61: ["0", SQRT2, TWO_TWO_SQRT2, "6"], 63: ["0", "6"],
        111: ["0", "1", TWO_TWO_SQRT2, "6"], 126: ["0", "1", "1.333333333", "1.5", "6"],
        127: ["0", "1", "6"],
    },
    "PLAIN_VERTEX_BODIES": {m: ["0", "6"] for m in CLASS_MASKS},
}

EPS = 1e-9
# g + r of the sample: small, so that the structure is that of the cone at
# the lattice point and nothing reaches the border of the cube.
SAMPLE_SIZE = 0.05
SCAN_STEP = Fraction(1, 8)
SCAN_TOP = 6
FAR_RATIOS = [Fraction(777, 100), Fraction(193, 10), Fraction(1017, 10), Fraction(10033, 10)]


def cell_bit(c):
    return 4 * c[0] + 2 * c[1] + c[2]


def cells_of(mask):
    return [(dx, dy, dz) for dx in (0, 1) for dy in (0, 1) for dz in (0, 1)
            if mask >> cell_bit((dx, dy, dz)) & 1]


# ---------------------------------------------------------------- vectors

def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    return math.sqrt(dot(a, a))


def unit_axis(k, s=1):
    v = [0, 0, 0]
    v[k] = s
    return tuple(v)


# ---------------------------------------------------------------- planes

class Planes:
    """The planes of one row: n·x <= d0 + dg·g + dr·r, numbered in order of first use."""

    def __init__(self, g, r):
        self.g, self.r = g, r
        self.keys = []
        self.ids = {}
        self.border = set()
        self.cube = []
        for k in range(3):
            self.cube.append(self.add(unit_axis(k), (Fraction(3, 2), 0, 0), border=True))
            self.cube.append(self.add(unit_axis(k, -1), (Fraction(-1, 2), 0, 0), border=True))

    def add(self, n, d, border=False):
        key = (tuple(n), tuple(Fraction(x) for x in d))
        if key not in self.ids:
            self.ids[key] = len(self.keys)
            self.keys.append(key)
            if border:
                self.border.add(self.ids[key])
        return self.ids[key]

    def normal(self, p):
        return self.keys[p][0]

    def offset(self, p):
        d = self.keys[p][1]
        return float(d[0] + d[1] * self.g + d[2] * self.r)

    def side(self, p, x):
        return dot(self.normal(p), x) - self.offset(p)

    def solve(self, triple):
        """Coefficients (const, g, r) per axis of the meeting point of three planes, or None."""
        rows = [[Fraction(c) for c in self.normal(p)] for p in triple]
        det = (rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1])
               - rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0])
               + rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]))
        if det == 0:
            return None
        result = []
        for k in range(3):
            coeff = []
            for part in range(3):
                m = [row[:] for row in rows]
                for i in range(3):
                    m[i][k] = self.keys[triple[i]][1][part]
                coeff.append((m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                              - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                              + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) / det)
            result.append(tuple(coeff))
        return tuple(result)


# ---------------------------------------------------------------- solids

def box_polytope(planes, ranges):
    """A box of cells (per axis (0,), (1,) or (0, 1)), shrunk by g and bevelled by r."""
    faces = []
    for k, rng in enumerate(ranges):
        if rng == (0,):
            faces.append((unit_axis(k), (1, -1, 0)))
        elif rng == (1,):
            faces.append((unit_axis(k, -1), (-1, -1, 0)))
    result = [planes.add(n, d) for n, d in faces]
    for size, r_factor in ((2, -1), (3, -2)):
        for combo in subsets(faces, size):
            n = (0, 0, 0)
            d = (0, 0, r_factor)
            for fn, fd in combo:
                n = add(n, fn)
                d = add(d, fd)
            result.append(planes.add(n, d))
    return result


def subsets(items, size):
    if size == 0:
        yield []
        return
    for i in range(len(items)):
        for rest in subsets(items[i + 1:], size - 1):
            yield [items[i]] + rest


def piece_boxes(cells):
    """The boxes of cells inside the piece that no larger such box contains."""
    options = [(0,), (1,), (0, 1)]
    boxes = []
    for rx in options:
        for ry in options:
            for rz in options:
                if all((x, y, z) in cells for x in rx for y in ry for z in rz):
                    boxes.append((rx, ry, rz))

    def inside(a, b):
        return a != b and all(set(a[k]) <= set(b[k]) for k in range(3))

    return [b for b in boxes if not any(inside(b, o) for o in boxes)]


def concave_fills(planes, cells):
    """Prisms along the concave edges and the tetrahedron of a concave corner."""
    result = []
    for k in range(3):
        u, v = (k + 1) % 3, (k + 2) % 3
        for side in (0, 1):
            sigma = 1 if side == 1 else -1
            for mu in (0, 1):
                for mv in (0, 1):
                    fill = edge_fill(planes, cells, k, u, v, side, sigma, mu, mv)
                    if fill:
                        result.append(fill)
    for m in [(x, y, z) for x in (0, 1) for y in (0, 1) for z in (0, 1)]:
        if m not in cells and len(cells) == 7:
            t = [1 if m[i] == 1 else -1 for i in range(3)]
            simplex = [planes.add(unit_axis(i, -t[i]), (-t[i], 1, 0)) for i in range(3)]
            simplex.append(planes.add(tuple(t), (sum(t), -3, 2)))
            result.append(simplex)
    return result


def edge_fill(planes, cells, k, u, v, side, sigma, mu, mv):
    def cell(layer, cu, cv):
        c = [0, 0, 0]
        c[k], c[u], c[v] = layer, cu, cv
        return tuple(c)

    missing, a, b, diag = (cell(side, mu, mv), cell(side, 1 - mu, mv),
                           cell(side, mu, 1 - mv), cell(side, 1 - mu, 1 - mv))
    if missing in cells or not all(c in cells for c in (a, b, diag)):
        return None
    other = 1 - side
    # Where the edge ends along k, in g from the lattice plane on the σ side.
    starts = [1 for c in (a, b, diag) if cell(other, c[u], c[v]) not in cells]
    if cell(other, mu, mv) in cells:
        starts.append(-1)
    start = max(starts) if starts else 0
    tu, tv = (1 if mu == 1 else -1), (1 if mv == 1 else -1)
    # An edge that ends at a face stops where the bevels of that face begin.
    end_r = 1 if start == 1 else 0
    return [planes.add(unit_axis(u, -tu), (-tu, 1, 0)),
            planes.add(unit_axis(v, -tv), (-tv, 1, 0)),
            planes.add(add(unit_axis(u, tu), unit_axis(v, tv)), (tu + tv, -2, 1)),
            planes.add(unit_axis(k, -sigma), (-sigma, -start, -end_r))]


def piece_solids(planes, mask, chamfered):
    cells = set(cells_of(mask))
    solids = [box_polytope(planes, box) for box in piece_boxes(cells)]
    if chamfered:
        solids += concave_fills(planes, cells)
    return solids


# ---------------------------------------------------------------- polygons

def frame(n):
    n = tuple(float(c) for c in n)
    length = norm(n)
    n = scale(n, 1 / length)
    helper = (1.0, 0.0, 0.0) if abs(n[0]) < 0.9 else (0.0, 1.0, 0.0)
    u = cross(helper, n)
    u = scale(u, 1 / norm(u))
    return u, cross(n, u)


def face_start(planes, p):
    """The square of plane p around the lattice point, clipped to the cube; edges carry their plane."""
    n = planes.normal(p)
    u, v = frame(n)
    nf = tuple(float(c) for c in n)
    centre = add((1.0, 1.0, 1.0), scale(nf, (planes.offset(p) - dot(nf, (1, 1, 1))) / dot(nf, nf)))
    poly = [(add(centre, add(scale(u, su * 4), scale(v, sv * 4))), None)
            for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    for c in planes.cube:
        poly = clip(planes, poly, c, False)
    return poly


def clip(planes, poly, h, outside):
    """The part of poly with n_h·x <= d_h (or >= with outside set)."""
    sign = -1 if outside else 1

    def f(x):
        return sign * planes.side(h, x)

    out = []
    count = len(poly)
    for i in range(count):
        cur, tag = poly[i]
        nxt = poly[(i + 1) % count][0]
        fc, fn = f(cur), f(nxt)
        if fc <= EPS:
            if fn > EPS:
                if fc >= -EPS:
                    out.append((cur, h))
                else:
                    out.append((cur, tag))
                    out.append((add(cur, scale(sub(nxt, cur), fc / (fc - fn))), h))
            else:
                out.append((cur, tag))
        elif fn < -EPS:
            out.append((add(cur, scale(sub(nxt, cur), fc / (fc - fn))), tag))
    cleaned = []
    for point, tag in out:
        if cleaned and norm(sub(cleaned[-1][0], point)) < EPS:
            cleaned[-1] = (cleaned[-1][0], tag)
        else:
            cleaned.append((point, tag))
    while len(cleaned) > 1 and norm(sub(cleaned[-1][0], cleaned[0][0])) < EPS:
        cleaned.pop()
    return cleaned if len(cleaned) >= 3 and area(cleaned) > EPS else []


def area(poly):
    total = (0.0, 0.0, 0.0)
    for i in range(len(poly)):
        total = add(total, cross(poly[i][0], poly[(i + 1) % len(poly)][0]))
    return norm(total) / 2


def subtract(planes, poly, p, solid, solid_is_earlier):
    """poly (on plane p) without the part that the solid covers."""
    n, d = planes.normal(p), planes.offset(p)
    cutting = []
    for h in solid:
        nh = planes.normal(h)
        if cross(nh, n) == (0, 0, 0):
            same = dot(nh, n) > 0
            gap = planes.offset(h) - (d if same else -d)
            if abs(gap) <= EPS:
                if same and not solid_is_earlier:
                    return [poly]
                continue
            if gap < 0:
                return [poly]
            continue
        cutting.append(h)
    pieces = []
    rest = poly
    for h in cutting:
        part = clip(planes, rest, h, True)
        if part:
            pieces.append(part)
        rest = clip(planes, rest, h, False)
        if not rest:
            break
    return pieces


# ---------------------------------------------------------------- surface

class Surface:
    def __init__(self, planes):
        self.planes = planes
        self.points = []
        self.triples = []

    def vertex(self, point, triple):
        for i, q in enumerate(self.points):
            if norm(sub(q, point)) < 1e-7:
                self.triples[i].append(triple)
                return i
        self.points.append(point)
        self.triples.append([triple])
        return len(self.points) - 1


def union_faces(planes, solids):
    """Per face plane, the fragments of the union's boundary inside the cube."""
    fragments = {}
    for i, solid in enumerate(solids):
        for p in solid:
            poly = face_start(planes, p)
            for h in solid:
                if h != p and poly:
                    poly = clip(planes, poly, h, False)
            parts = [poly] if poly else []
            for j, other in enumerate(solids):
                if j != i:
                    parts = [q for part in parts for q in subtract(planes, part, p, other, j < i)]
            fragments.setdefault(p, []).extend(parts)
    return fragments


def trace_loops(planes, surface, p, parts):
    """Boundary loops of the fragments of one plane, counter-clockwise seen from outside."""
    ids = []
    for part in parts:
        count = len(part)
        loop = []
        for i in range(count):
            triple = (p, part[i - 1][1], part[i][1])
            loop.append(surface.vertex(part[i][0], triple))
        ids.append(loop)
    on_plane = sorted(set(v for loop in ids for v in loop))
    edges = {}
    for loop in ids:
        for i in range(len(loop)):
            for a, b in split_edge(surface, on_plane, loop[i], loop[(i + 1) % len(loop)]):
                if edges.get((b, a), 0) > 0:
                    edges[(b, a)] -= 1
                else:
                    edges[(a, b)] = edges.get((a, b), 0) + 1
    outgoing = {}
    for (a, b), count in sorted(edges.items()):
        if count > 1:
            raise ValueError("plane %d: edge %d-%d twice" % (p, a, b))
        if count == 1:
            outgoing.setdefault(a, []).append(b)
    loops = []
    while outgoing:
        start = min(outgoing)
        loop = [start]
        prev = None
        while True:
            cur = loop[-1]
            nxt = pick_turn(surface, planes.normal(p), prev, cur, outgoing[cur])
            outgoing[cur].remove(nxt)
            if not outgoing[cur]:
                del outgoing[cur]
            if nxt == start:
                break
            if nxt not in outgoing:
                raise ValueError("plane %d: open boundary" % p)
            prev = cur
            loop.append(nxt)
        loops.append(loop)
    n = planes.normal(p)
    for loop in loops:
        s = (0.0, 0.0, 0.0)
        for i in range(len(loop)):
            s = add(s, cross(surface.points[loop[i]], surface.points[loop[(i + 1) % len(loop)]]))
        if dot(s, n) <= 0:
            raise ValueError("plane %d: a face with a hole" % p)
    return loops


def pick_turn(surface, n, prev, cur, choices):
    """Where a boundary pinches at a vertex, the loop takes the sharpest right turn."""
    if len(choices) == 1 or prev is None:
        return choices[0]
    come = sub(surface.points[cur], surface.points[prev])

    def turn(b):
        go = sub(surface.points[b], surface.points[cur])
        return math.atan2(dot(cross(come, go), n), dot(come, go))

    return min(choices, key=turn)


def split_edge(surface, candidates, a, b):
    pa, pb = surface.points[a], surface.points[b]
    d = sub(pb, pa)
    length2 = dot(d, d)
    inner = []
    for w in candidates:
        if w in (a, b):
            continue
        t = dot(sub(surface.points[w], pa), d) / length2
        if EPS < t < 1 - EPS and norm(sub(add(pa, scale(d, t)), surface.points[w])) < 1e-7:
            inner.append((t, w))
    chain = [a] + [w for _, w in sorted(inner)] + [b]
    return list(zip(chain, chain[1:]))


def straight(surface, a, b, c):
    pa, pb, pc = surface.points[a], surface.points[b], surface.points[c]
    return norm(cross(sub(pb, pa), sub(pc, pb))) < 1e-9


def build_row(mask, chamfered, ratio):
    g = SAMPLE_SIZE / (1 + float(ratio))
    planes = Planes(g, g * float(ratio))
    surface = Surface(planes)
    faces = []
    for p, parts in sorted(union_faces(planes, piece_solids(planes, mask, chamfered)).items()):
        if parts:
            faces += trace_loops(planes, surface, p, parts)
    corners = set()
    for loop in faces:
        for i in range(len(loop)):
            if not straight(surface, loop[i - 1], loop[i], loop[(i + 1) % len(loop)]):
                corners.add(loop[i])
    kept = sorted(corners)
    result = []
    for loop in faces:
        loop = [v for v in loop if v in corners]
        full = []
        for i in range(len(loop)):
            full += [a for a, _ in split_edge(surface, kept, loop[i], loop[(i + 1) % len(loop)])]
        result.append(full)
    return symbolic_row(surface, result)


def symbolic_row(surface, faces):
    """The faces as tuples of exact vertex coefficients, in a fixed order."""
    coeffs = {}
    for v in set(x for loop in faces for x in loop):
        forms = set()
        for triple in surface.triples[v]:
            form = surface.planes.solve(triple)
            if form is not None:
                forms.add(form)
        if len(forms) != 1:
            raise ValueError("vertex %d has %d positions" % (v, len(forms)))
        coeffs[v] = forms.pop()
    canonical = []
    for loop in faces:
        loop = [coeffs[v] for v in loop]
        first = loop.index(min(loop))
        canonical.append(tuple(loop[first:] + loop[:first]))
    return tuple(sorted(canonical))


# ---------------------------------------------------------------- rows

def scan_ratios():
    ratios = []
    x = SCAN_STEP / 2
    while x < SCAN_TOP:
        ratios.append(x)
        x += SCAN_STEP
    return ratios + FAR_RATIOS


def structure_changes(mask, chamfered):
    """Ratios where the polygon structure of the body changes."""
    ratios = scan_ratios()
    rows = [build_row(mask, chamfered, q) for q in ratios]
    changes = []
    for i in range(len(ratios) - 1):
        if rows[i] != rows[i + 1]:
            changes.append(locate_change(mask, chamfered, ratios[i], ratios[i + 1], rows[i]))
    return changes


def locate_change(mask, chamfered, lo, hi, low_row):
    lo, hi = float(lo), float(hi)
    while hi - lo > 1e-8:
        mid = (lo + hi) / 2
        if same_row(mask, chamfered, mid, low_row):
            lo = mid
        else:
            hi = mid
    return Fraction((lo + hi) / 2).limit_denominator(1000)


def same_row(mask, chamfered, ratio, row):
    """Whether the body at the ratio has the given structure; vertices that nearly meet count as a change."""
    try:
        return build_row(mask, chamfered, ratio) == row
    except (ValueError, ZeroDivisionError):
        return False


def table_rows(table, mask):
    chamfered = table.startswith("CHAMFERED")
    listed = LISTED_BOUNDS[table][mask]
    bounds = [(Fraction(b), b) for b in listed]
    for c in structure_changes(mask, chamfered):
        if all(abs(c - b) > Fraction(1, 10**6) for b, _ in bounds):
            bounds.append((c, decimal(c)))
    bounds.sort()
    rows = []
    for i in range(len(bounds) - 1):
        lo, hi = bounds[i][0], bounds[i + 1][0]
        sample = hi + 1 if i == len(bounds) - 2 else (lo + hi) / 2
        rows.append((bounds[i][1], bounds[i + 1][1], build_row(mask, chamfered, sample)))
    return rows


def decimal(x):
    text = "%.9f" % float(x)
    return text.rstrip("0").rstrip(".")


# ---------------------------------------------------------------- output

def number(x):
    value = float(x)
    if value == 0:
        return "0"
    text = repr(value)
    return text[:-2] if text.endswith(".0") else text


def write_row(out, written, name, lo, hi, faces):
    """The row's entry; its arrays are written once for all rows of the same body."""
    if faces in written:
        return row_entry(lo, hi, written[faces])
    written[faces] = name
    vertices = []
    index = {}
    for loop in faces:
        for v in loop:
            if v not in index:
                index[v] = len(vertices)
                vertices.append(v)
    out.append("const double %s_coefficients[] = {" % name)
    for v in vertices:
        out.append("  " + ", ".join(number(c) for axis in v for c in axis) + ",")
    out.append("};")
    starts = [0]
    corners = []
    for loop in faces:
        corners += [index[v] for v in loop]
        starts.append(len(corners))
    out.append("const int %s_faceStart[] = {%s};" % (name, ", ".join(map(str, starts))))
    out.append("const int %s_faceCorners[] = {%s};" % (name, ", ".join(map(str, corners))))
    out.append("const int %s_triangleStart[] = {%s};" % (name, ", ".join("0" for _ in starts)))
    out.append("const int %s_vertexCount = %d;" % (name, len(vertices)))
    out.append("const int %s_faceCount = %d;" % (name, len(faces)))
    out.append("")
    return row_entry(lo, hi, name)


def row_entry(lo, hi, name):
    return ("  {%s, %s, %s_vertexCount, %s_coefficients, %s_faceCount, %s_faceStart, %s_faceCorners,"
            " %s_triangleStart, nullptr}," % ((lo, hi) + (name,) * 6))


def generate():
    out = ["// Generated by scripts/cube_vertex_bodies.py; do not edit.",
           "// Rows per class: r/g range, vertices (constant, g and r factor per axis), faces.",
           '#include "cubevertexbodies.h"', "", "namespace {", ""]
    tables = []
    written = {}
    for table in ("CHAMFERED_VERTEX_BODIES", "PLAIN_VERTEX_BODIES"):
        prefix = table.split("_")[0].lower()
        classes = []
        for mask in CLASS_MASKS:
            entries = []
            for i, (lo, hi, faces) in enumerate(table_rows(table, mask)):
                entries.append(write_row(out, written, "%s%d_%d" % (prefix, mask, i), lo, hi, faces))
            out.append("const vertexBody_s %s%d[] = {" % (prefix, mask))
            out += entries
            out.append("};")
            out.append("")
            classes.append("  {%d, %d, %s%d}," % (mask, len(entries), prefix, mask))
        tables.append((table, classes))
    out.append("}  // namespace")
    out.append("")
    for table, classes in tables:
        out.append("const vertexBodyClass_s %s[VERTEX_BODY_CLASSES] = {" % table)
        out += classes
        out.append("};")
        out.append("")
    return "\n".join(out)


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="utf-8") as f:
            stored = f.read()
        if stored != generate():
            print("%s differs from what %s generates" % (argv[2], argv[0]), file=sys.stderr)
            return 1
        return 0
    if len(argv) == 2:
        text = generate()
        with open(argv[1], "w", encoding="utf-8") as f:
            f.write(text)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
