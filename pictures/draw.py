#!/usr/bin/env python3
"""Writes the SVG sources of the program's pictures.

The SVG files beside this script are what the build renders; this script only
keeps them in one style: flat shapes, one stroke width, the program's palette.
Run it after changing a drawing here and commit the SVG files it rewrites:

    python3 pictures/draw.py

Every picture is drawn on a 16-unit grid and scaled to its canvas, so a
stroke is 1.5 units wide everywhere. The tree below this folder mirrors the
resource paths: pictures/Orka6300/Icon/Images/Public/Icon/Add.svg becomes
":/Orka6300/Icon/Images/Public/Icon/Add.png"; a name with a second extension
(Loading.gif.svg) keeps it (":/.../Loading.gif").
"""

import math
import os
import sys

ROOT = os.path.dirname(os.path.abspath(__file__))

# The palette of the dark skin (the main window's style sheet) and the accents
# the pages use. LINE reads on the dark frame and on the light pages alike.
BG = '#1b242d'
PANEL = '#22303c'
RAISED = '#2b3b4a'
EDGE = '#3a5870'
TEXT = '#c8d2dc'
LINE = '#7d97ad'
BLUE = '#58a6dc'
RED = '#d04848'
GREEN = '#4caf6a'
AMBER = '#e0a030'
GREY = '#68737d'
WHITE = '#f4f6f8'
SW = 1.5

# ---------------------------------------------------------------------------
# Elements. Each returns SVG text in 16-unit coordinates.


def _attrs(c, fill, w, extra=''):
    f = fill if fill else 'none'
    s = c if c else 'none'
    a = f'fill="{f}" stroke="{s}"'
    if c:
        a += f' stroke-width="{w}"'
    return a + extra


def line(x1, y1, x2, y2, c=LINE, w=SW):
    return f'<line x1="{x1:g}" y1="{y1:g}" x2="{x2:g}" y2="{y2:g}" {_attrs(c, None, w)}/>'


def poly(pts, c=LINE, fill=None, close=False, w=SW):
    p = ' '.join(f'{x:g},{y:g}' for x, y in pts)
    tag = 'polygon' if close else 'polyline'
    return f'<{tag} points="{p}" {_attrs(c, fill, w)}/>'


def rect(x, y, w_, h, r=0, c=LINE, fill=None, w=SW, opacity=None):
    o = f' opacity="{opacity:g}"' if opacity is not None else ''
    return f'<rect x="{x:g}" y="{y:g}" width="{w_:g}" height="{h:g}" rx="{r:g}" {_attrs(c, fill, w, o)}/>'


def circle(cx, cy, r, c=LINE, fill=None, w=SW, opacity=None):
    o = f' opacity="{opacity:g}"' if opacity is not None else ''
    return f'<circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" {_attrs(c, fill, w, o)}/>'


def path(d, c=LINE, fill=None, w=SW):
    return f'<path d="{d}" {_attrs(c, fill, w)}/>'


def group(items, transform=None, opacity=None):
    t = f' transform="{transform}"' if transform else ''
    o = f' opacity="{opacity:g}"' if opacity is not None else ''
    return f'<g{t}{o}>' + ''.join(flatten(items)) + '</g>'


def flatten(items):
    out = []
    for i in items:
        if isinstance(i, (list, tuple)):
            out.extend(flatten(i))
        elif i:
            out.append(i)
    return out


def arc(cx, cy, r, a0, a1, c=LINE, w=SW):
    """An arc from angle a0 to a1 in degrees, clockwise on screen (0 = right)."""
    x0 = cx + r * math.cos(math.radians(a0))
    y0 = cy + r * math.sin(math.radians(a0))
    x1 = cx + r * math.cos(math.radians(a1))
    y1 = cy + r * math.sin(math.radians(a1))
    large = 1 if (a1 - a0) % 360 > 180 else 0
    return path(f'M{x0:.2f},{y0:.2f} A{r:g},{r:g} 0 {large} 1 {x1:.2f},{y1:.2f}', c, None, w)


# ---------------------------------------------------------------------------
# A stroke font: capitals, digits and the few small letters of the logo on a
# grid 4 wide and 6 high, so that texts share the pictures' stroke.

FONT = {
    'A': [[(0, 6), (0, 2), (2, 0), (4, 2), (4, 6)], [(0, 3.5), (4, 3.5)]],
    'B': [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)], [(0, 0), (3, 0), (4, 1), (4, 2), (3, 3)]],
    'C': [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]],
    'D': [[(0, 0), (0, 6), (2.5, 6), (4, 4.5), (4, 1.5), (2.5, 0), (0, 0)]],
    'E': [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    'F': [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    'G': [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3.5), (2.5, 3.5)]],
    'H': [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    'I': [[(1, 0), (3, 0)], [(2, 0), (2, 6)], [(1, 6), (3, 6)]],
    'J': [[(4, 0), (4, 5), (3, 6), (1, 6), (0, 5)]],
    'K': [[(0, 0), (0, 6)], [(4, 0), (0, 3.5)], [(1.2, 2.8), (4, 6)]],
    'L': [[(0, 0), (0, 6), (4, 6)]],
    'M': [[(0, 6), (0, 0), (2, 3), (4, 0), (4, 6)]],
    'N': [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    'O': [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    'P': [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)]],
    'R': [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(2, 3), (4, 6)]],
    'S': [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    'T': [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    'U': [[(0, 0), (0, 5), (1, 6), (3, 6), (4, 5), (4, 0)]],
    'V': [[(0, 0), (2, 6), (4, 0)]],
    'W': [[(0, 0), (1, 6), (2, 3), (3, 6), (4, 0)]],
    'Z': [[(0, 0), (4, 0), (0, 6), (4, 6)]],
    '0': [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)], [(3.5, 1), (0.5, 5)]],
    '3': [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1.5, 3)], [(3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    '4': [[(3, 6), (3, 0), (0, 4), (4, 4)]],
    '6': [[(3.5, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)]],
    '-': [[(0.5, 3.5), (3.5, 3.5)]],
    '!': [[(2, 0), (2, 4)], [(2, 5.9), (2, 6)]],
    'r': [[(0, 6), (0, 2)], [(0, 3.5), (1.5, 2), (3.5, 2)]],
    'k': [[(0, 0), (0, 6)], [(3.5, 2), (0, 4.5)], [(1.2, 3.6), (3.5, 6)]],
    'a': [[(0.5, 2), (3, 2), (3.8, 2.8), (3.8, 6)], [(3.8, 4), (1, 4), (0.2, 4.8), (0.2, 5.2), (1, 6), (3.8, 6)]],
}


def text_width(s, h):
    u = h / 6.0
    return (len(s) * 5 - 1) * u


def text(s, x, y, h, c=LINE, w=SW):
    """Text with its top left at (x, y), h units high."""
    u = h / 6.0
    out = []
    for i, ch in enumerate(s):
        for stroke in FONT[ch]:
            pts = [(x + (i * 5 + px) * u, y + py * u) for px, py in stroke]
            out.append(poly(pts, c, None, False, w))
    return out


# ---------------------------------------------------------------------------
# Glyphs on the 16-unit grid. A glyph takes its line colour and an accent.


def g_camera(c=LINE, a=BLUE):
    return [rect(1.5, 5, 9, 6.5, 1.2, c), poly([(10.5, 7.3), (14.5, 5.2), (14.5, 11.3), (10.5, 9.2)], c),
            circle(4.2, 7.7, 0.6, None, a)]


def g_bullet_camera(c=LINE, a=BLUE):
    return [poly([(2, 4), (12.5, 4), (14.5, 6), (14.5, 8.5), (2, 8.5)], c, None, True),
            line(7, 8.5, 7, 11.5, c), line(4, 12.5, 10, 12.5, c), circle(12, 6.3, 0.6, None, a)]


def g_bell(c=LINE, a=None):
    out = [path('M3.5,11.5 C4.5,10 4.5,9 4.5,7 C4.5,4.8 6,3.3 8,3.3 C10,3.3 11.5,4.8 11.5,7 C11.5,9 11.5,10 12.5,11.5 Z', c, a),
           line(8, 1.8, 8, 3.3, c), path('M6.6,13.4 C7,14.4 9,14.4 9.4,13.4', c)]
    return out


def g_alarm_input(c=LINE, a=AMBER):
    # A bell with the signal coming in: the input a sensor drives.
    return [group(g_bell(c), 'translate(4.2 0.5) scale(0.75)'), g_arrow(1.2, 14.5, 5.8, 10, a, 2.6)]


def g_monitor(c=LINE, a=None):
    return [rect(1.5, 2.5, 13, 9, 1, c, a), line(8, 11.5, 8, 13.5, c), line(5, 13.8, 11, 13.8, c)]


def g_folder(c=LINE, a=None):
    return [path('M1.5,4 L1.5,13 L14.5,13 L14.5,5.5 L7.5,5.5 L6,3.5 L2,3.5 Z', c, a)]


def g_server(c=LINE, a=BLUE):
    return [rect(2.5, 1.8, 11, 5.4, 1, c), rect(2.5, 8.8, 11, 5.4, 1, c),
            circle(5, 4.5, 0.5, None, a), circle(5, 11.5, 0.5, None, a), line(8, 4.5, 11, 4.5, c),
            line(8, 11.5, 11, 11.5, c)]


def g_storage(c=LINE, a=BLUE):
    return [path('M2.5,4 C2.5,1.8 13.5,1.8 13.5,4 L13.5,12 C13.5,14.2 2.5,14.2 2.5,12 Z', c),
            path('M2.5,4 C2.5,6.2 13.5,6.2 13.5,4', c), path('M2.5,8 C2.5,10.2 13.5,10.2 13.5,8', c),
            circle(11, 11.3, 0.5, None, a)]


def g_stream_server(c=LINE, a=BLUE):
    return [rect(1.8, 2.5, 12.4, 9, 1, c), poly([(6.5, 4.8), (10.5, 7), (6.5, 9.2)], a, a, True),
            line(4, 13.8, 12, 13.8, c), line(8, 11.5, 8, 13.8, c)]


def g_recorder(c=LINE, a=BLUE):
    return [rect(1.5, 4.5, 13, 7, 1, c), circle(4, 8, 0.6, None, a), line(7, 7, 12.5, 7, c),
            line(7, 9, 12.5, 9, c), line(3, 11.5, 3, 13, c), line(13, 11.5, 13, 13, c)]


def g_plus(c=GREEN, cx=8, cy=8, r=5):
    return [line(cx - r, cy, cx + r, cy, c), line(cx, cy - r, cx, cy + r, c)]


def g_minus(c=RED, cx=8, cy=8, r=5):
    return [line(cx - r, cy, cx + r, cy, c)]


def g_cross(c=RED, cx=8, cy=8, r=4.5):
    return [line(cx - r, cy - r, cx + r, cy + r, c), line(cx + r, cy - r, cx - r, cy + r, c)]


def g_trash(c=LINE, a=RED):
    return [line(2.5, 4, 13.5, 4, a), path('M6,4 L6,2.2 L10,2.2 L10,4', a),
            path('M3.8,4 L4.8,14 L11.2,14 L12.2,4', c), line(6.8, 6.5, 6.8, 11.5, c), line(9.2, 6.5, 9.2, 11.5, c)]


def g_pencil(c=LINE, a=BLUE):
    return [poly([(10.5, 2.5), (13.5, 5.5), (6, 13), (2.5, 13.5), (3, 10)], c, None, True),
            line(9, 4, 12, 7, c), line(3.3, 11, 5, 12.7, a)]


def g_refresh(c=LINE, a=BLUE):
    return [arc(8, 8, 5.5, 200, 470, c), poly([(13.8, 2.8), (13.8, 6.3), (10.3, 6.3)], a)]


def g_funnel(c=LINE, a=BLUE):
    return [poly([(1.5, 2.5), (14.5, 2.5), (9.5, 8.5), (9.5, 13.5), (6.5, 12), (6.5, 8.5)], c, None, True),
            line(4, 5, 12, 5, a)]


def g_grid(c=LINE, a=None):
    return [rect(2, 2, 5, 5, 0.8, c, a), rect(9, 2, 5, 5, 0.8, c, a), rect(2, 9, 5, 5, 0.8, c, a),
            rect(9, 9, 5, 5, 0.8, c, a)]


def g_list(c=LINE, a=BLUE):
    return [circle(3, 3.5, 0.8, None, a), circle(3, 8, 0.8, None, a), circle(3, 12.5, 0.8, None, a),
            line(6, 3.5, 14, 3.5, c), line(6, 8, 14, 8, c), line(6, 12.5, 14, 12.5, c)]


def g_lock(c=LINE, a=BLUE, open_=False):
    shackle = 'M5,7 L5,4.8 C5,1.5 11,1.5 11,4.8 L11,5.5' if open_ else 'M5,7 L5,4.8 C5,1.5 11,1.5 11,4.8 L11,7'
    return [rect(3, 7, 10, 7.5, 1.2, c), path(shackle, c), line(8, 9.8, 8, 11.8, a)]


def g_document(c=LINE, a=BLUE):
    return [path('M3,1.5 L10,1.5 L13,4.5 L13,14.5 L3,14.5 Z', c), path('M10,1.5 L10,4.5 L13,4.5', c),
            line(5.5, 7.5, 10.5, 7.5, a), line(5.5, 10, 10.5, 10, c), line(5.5, 12.3, 9, 12.3, c)]


def g_bubble(c=LINE, a=BLUE):
    return [path('M2,3 L14,3 L14,11 L7,11 L4,14 L4,11 L2,11 Z', c), line(5, 6, 11, 6, a), line(5, 8.2, 9.5, 8.2, c)]


def g_network(c=LINE, a=GREEN, broken=False):
    out = [rect(1.5, 2, 6, 4.5, 0.8, c), rect(8.5, 9.5, 6, 4.5, 0.8, c)]
    if broken:
        out += [line(4.5, 6.5, 4.5, 8.5, a), line(11.5, 8, 11.5, 9.5, a), g_cross(a, 8, 8.3, 1.6)]
    else:
        out += [poly([(4.5, 6.5), (4.5, 8.3), (11.5, 8.3), (11.5, 9.5)], a)]
    return out


def g_floppy(c=LINE, a=BLUE):
    return [path('M2,2 L11.5,2 L14,4.5 L14,14 L2,14 Z', c), rect(4.5, 2, 6, 3.8, 0, c),
            rect(4.5, 9, 7, 5, 0, a)]


def g_magnifier(c=LINE, a=BLUE, cx=6.8, cy=6.8, r=4.6):
    d = r * 0.707
    return [circle(cx, cy, r, c), line(cx + d, cy + d, 14.2, 14.2, a)]


def g_speaker(c=LINE):
    return [poly([(2, 6), (5, 6), (8.5, 2.8), (8.5, 13.2), (5, 10), (2, 10)], c, None, True)]


def g_waves(c=LINE):
    return [arc(8.5, 8, 3, -50, 50, c), arc(8.5, 8, 5.7, -50, 50, c)]


def g_info(c=LINE, a=BLUE):
    return [circle(8, 8, 6.3, c), line(8, 7.2, 8, 11.5, a), circle(8, 4.7, 0.4, a, a)]


def g_copy(c=LINE, a=BLUE):
    return [rect(1.5, 1.5, 8.5, 9.5, 1, c), rect(6, 5, 8.5, 9.5, 1, a, None)]


def g_area(c=LINE, a=BLUE):
    return [rect(2, 2.5, 12, 11, 0.5, c), rect(4.5, 5, 7, 6, 0, a, None)]


def g_dashed_area(c=LINE):
    return [path('M2,5 L2,2.5 L5,2.5 M11,2.5 L14,2.5 L14,5 M14,11 L14,13.5 L11,13.5 M5,13.5 L2,13.5 L2,11', c),
            line(7, 2.5, 9, 2.5, c), line(7, 13.5, 9, 13.5, c), line(2, 7, 2, 9, c), line(14, 7, 14, 9, c)]


def g_user(c=LINE, a=None, cx=8):
    return [circle(cx, 5, 2.8, c, a), path(f'M{cx - 5.5:g},14.5 C{cx - 5.5:g},9.5 {cx + 5.5:g},9.5 {cx + 5.5:g},14.5', c)]


def g_users(c=LINE, a=BLUE):
    return [circle(10.5, 4.8, 2.3, a), path('M14.8,12.5 C14.8,9.5 12.8,8.3 10.5,8.3', a),
            circle(6, 6, 2.6, c), path('M1.2,14.5 C1.2,9.8 10.8,9.8 10.8,14.5', c)]


def g_gear(c=LINE, a=BLUE):
    out = []
    for i in range(8):
        t = math.radians(i * 45)
        out.append(line(8 + 4.6 * math.cos(t), 8 + 4.6 * math.sin(t), 8 + 6.6 * math.cos(t), 8 + 6.6 * math.sin(t), c))
    out += [circle(8, 8, 4.4, c), circle(8, 8, 1.8, a)]
    return out


def g_sliders(c=LINE, a=BLUE):
    return [line(2, 4, 14, 4, c), line(2, 8, 14, 8, c), line(2, 12, 14, 12, c),
            circle(5, 4, 1.5, a, PANEL), circle(10.5, 8, 1.5, a, PANEL), circle(7, 12, 1.5, a, PANEL)]


def g_panel(c=LINE, a=BLUE):
    return [rect(1.5, 1.5, 5.5, 5.5, 1, a), rect(9, 1.5, 5.5, 5.5, 1, c), rect(1.5, 9, 5.5, 5.5, 1, c),
            rect(9, 9, 5.5, 5.5, 1, c)]


def g_bolt(c=LINE, a=AMBER):
    return [poly([(9.5, 1.5), (3.5, 9), (7.5, 9), (6.5, 14.5), (12.5, 7), (8.5, 7)], a, None, True)]


def g_calendar(c=LINE, a=RED):
    return [rect(1.5, 3, 13, 11.5, 1, c), line(1.5, 6.5, 14.5, 6.5, c), line(5, 1.5, 5, 4.5, c),
            line(11, 1.5, 11, 4.5, c), circle(10.5, 10.5, 1.7, None, a), line(4, 9, 7, 9, c), line(4, 11.8, 7, 11.8, c)]


def g_clock(c=LINE, a=BLUE, cx=8, cy=8, r=6.3):
    return [circle(cx, cy, r, c), poly([(cx, cy - r * 0.6), (cx, cy), (cx + r * 0.5, cy + r * 0.3)], a)]


def g_power(c=LINE, a=RED):
    return [arc(8, 8.7, 5.6, -45, 225, c), line(8, 1.5, 8, 8, a)]


def g_picture(c=LINE, a=BLUE):
    return [rect(1.5, 2.5, 13, 11, 1, c), poly([(1.5, 12), (6, 7.5), (9, 10.5), (11, 8.5), (14.5, 12)], a),
            circle(10.8, 5.6, 1.2, c)]


def g_film(c=LINE, a=BLUE):
    out = [rect(2.5, 1.5, 11, 13, 1, c), line(5, 1.5, 5, 14.5, c), line(11, 1.5, 11, 14.5, c),
           poly([(6.8, 5.8), (9.8, 8), (6.8, 10.2)], a, a, True)]
    return out


def g_swap(c=LINE, a=BLUE):
    return [poly([(3, 5), (12.5, 5)], c), poly([(10, 2.5), (12.5, 5), (10, 7.5)], c),
            poly([(13, 11), (3.5, 11)], a), poly([(6, 8.5), (3.5, 11), (6, 13.5)], a)]


def g_database(c=LINE):
    return [path('M2.5,3.5 C2.5,1.5 11.5,1.5 11.5,3.5 L11.5,12.5 C11.5,14.5 2.5,14.5 2.5,12.5 Z', c),
            path('M2.5,3.5 C2.5,5.5 11.5,5.5 11.5,3.5', c), path('M2.5,8 C2.5,10 11.5,10 11.5,8', c)]


def g_arrow(x1, y1, x2, y2, c=BLUE, head=2.5):
    ang = math.atan2(y2 - y1, x2 - x1)
    p1 = (x2 - head * math.cos(ang - 0.7), y2 - head * math.sin(ang - 0.7))
    p2 = (x2 - head * math.cos(ang + 0.7), y2 - head * math.sin(ang + 0.7))
    return [line(x1, y1, x2, y2, c), poly([p1, (x2, y2), p2], c)]


def g_megaphone(c=LINE, a=BLUE):
    return [poly([(2, 6), (5, 6), (11, 2.5), (11, 13.5), (5, 10), (2, 10)], c, None, True),
            line(5, 10, 6.2, 14, c), line(13.5, 6.5, 13.5, 9.5, a)]


def g_shield(c=LINE, a=None):
    return [path('M8,1.5 L13.5,3.5 L13.5,8 C13.5,11.2 11,13.3 8,14.5 C5,13.3 2.5,11.2 2.5,8 L2.5,3.5 Z', c, a)]


def g_toggle(c=LINE, a=GREEN, on=True):
    return [rect(1.5, 4.5, 13, 7, 3.5, c, None), circle(11 if on else 5, 8, 2, a, a)]


def g_envelope(c=LINE, a=BLUE):
    return [rect(1.5, 3.5, 13, 9.5, 1, c), poly([(1.8, 4), (8, 9), (14.2, 4)], a)]


def g_signpost(c=LINE, a=BLUE):
    return [line(8, 1.5, 8, 14.5, c), poly([(3, 3), (12, 3), (14, 5), (12, 7), (3, 7)], a, None, True),
            poly([(13, 8.5), (4, 8.5), (2, 10.5), (4, 12.5), (13, 12.5)], c, None, True)]


def g_question(c=LINE, a=BLUE):
    return [circle(8, 8, 6.3, c), path('M5.8,6.2 C5.8,3.6 10.2,3.6 10.2,6.2 C10.2,7.8 8,8 8,9.6', a), circle(8, 11.8, 0.4, a, a)]


def g_globe(c=LINE, a=BLUE):
    return [circle(8, 8, 6.3, c), path('M8,1.7 C4.5,5 4.5,11 8,14.3 M8,1.7 C11.5,5 11.5,11 8,14.3', a),
            line(1.9, 8, 14.1, 8, c)]


def g_chip(c=LINE, a=BLUE):
    out = [rect(3.5, 3.5, 9, 9, 1, c), rect(6.2, 6.2, 3.6, 3.6, 0, a)]
    for p in (6, 10):
        out += [line(p, 1, p, 3.5, c), line(p, 12.5, p, 15, c), line(1, p, 3.5, p, c), line(12.5, p, 15, p, c)]
    return out


def g_memory(c=LINE, a=BLUE):
    out = [rect(1, 4.5, 14, 6, 0.8, c)]
    for x in (3.5, 6.5, 9.5, 12.5):
        out.append(rect(x - 0.9, 6.3, 1.8, 2.4, 0, a))
    for x in (3, 5, 7, 9, 11, 13):
        out.append(line(x, 10.5, x, 12.5, c))
    return out


def g_updown(c=LINE, a=BLUE):
    return [g_arrow(5, 13, 5, 3, c), g_arrow(11, 3, 11, 13, a)]


def g_bulb(c=LINE, a=None, rays=None):
    out = [path('M5.5,10.5 C3,8.8 3.2,3 8,3 C12.8,3 13,8.8 10.5,10.5 L10.5,12 L5.5,12 Z', c, a),
           line(6, 14, 10, 14, c)]
    if rays:
        out += [line(8, 0.3, 8, 1.3, rays), line(1, 6.5, 2, 6.5, rays), line(14, 6.5, 15, 6.5, rays),
                line(2.8, 1.8, 3.5, 2.5, rays), line(13.2, 1.8, 12.5, 2.5, rays)]
    return out


def g_wiper(c=LINE, a=BLUE, right=False):
    ang = -50 if right else -130
    ex = 8 + 6.5 * math.cos(math.radians(ang))
    ey = 13 + 6.5 * math.sin(math.radians(ang))
    return [arc(8, 13, 6.5, 200, 340, c), line(8, 13, ex, ey, a), circle(8, 13, 1, a, a)]


def g_crosshair(c=LINE, a=BLUE):
    return [circle(8, 8, 5, c), line(8, 1, 8, 4.5, c), line(8, 11.5, 8, 15, c), line(1, 8, 4.5, 8, c),
            line(11.5, 8, 15, 8, c), circle(8, 8, 0.8, a, a)]


def g_aperture(c=LINE, a=BLUE):
    out = [circle(8, 8, 6.3, c)]
    for i in range(6):
        t = math.radians(i * 60)
        t2 = math.radians(i * 60 + 75)
        out.append(line(8 + 2.5 * math.cos(t), 8 + 2.5 * math.sin(t), 8 + 6.3 * math.cos(t2), 8 + 6.3 * math.sin(t2), a))
    return out


def g_corners(c=LINE, inset=1.5, size=4):
    a, b = inset, 16 - inset
    return [poly([(a, a + size), (a, a), (a + size, a)], c), poly([(b - size, a), (b, a), (b, a + size)], c),
            poly([(b, b - size), (b, b), (b - size, b)], c), poly([(a + size, b), (a, b), (a, b - size)], c)]


def g_fullscreen(c=LINE, a=BLUE):
    return [g_arrow(6.5, 6.5, 2, 2, c, 3), g_arrow(9.5, 6.5, 14, 2, c, 3), g_arrow(6.5, 9.5, 2, 14, c, 3),
            g_arrow(9.5, 9.5, 14, 14, c, 3)]


def g_normalscreen(c=LINE, a=BLUE):
    return [g_arrow(2, 2, 6.5, 6.5, c, 3), g_arrow(14, 2, 9.5, 6.5, c, 3), g_arrow(2, 14, 6.5, 9.5, c, 3),
            g_arrow(14, 14, 9.5, 9.5, c, 3)]


def g_pin(c=LINE, a=BLUE, released=False):
    items = [path('M5.5,1.8 L10.5,1.8 L9.8,6.5 L12,9 L4,9 L6.2,6.5 Z', c), line(8, 9, 8, 14.5, a)]
    return group(items, 'rotate(40 8 8)') if released else items


def g_chevron(direction, c=LINE, cx=8, cy=8, r=4):
    if direction == 'up':
        return poly([(cx - r, cy + r / 2), (cx, cy - r / 2), (cx + r, cy + r / 2)], c)
    if direction == 'down':
        return poly([(cx - r, cy - r / 2), (cx, cy + r / 2), (cx + r, cy - r / 2)], c)
    if direction == 'left':
        return poly([(cx + r / 2, cy - r), (cx - r / 2, cy), (cx + r / 2, cy + r)], c)
    return poly([(cx - r / 2, cy - r), (cx + r / 2, cy), (cx - r / 2, cy + r)], c)


def g_tvwall(c=LINE, a=BLUE):
    return [rect(1.5, 2, 6, 5, 0.5, c), rect(8.5, 2, 6, 5, 0.5, a), rect(1.5, 8, 6, 5, 0.5, c),
            rect(8.5, 8, 6, 5, 0.5, c), line(5, 14.5, 11, 14.5, c)]


def g_play(c=LINE, fill=None):
    return [poly([(4.5, 2.5), (13, 8), (4.5, 13.5)], c, fill, True)]


def g_pause(c=LINE):
    return [line(5.5, 3, 5.5, 13, c), line(10.5, 3, 10.5, 13, c)]


def g_stop(c=LINE, fill=None):
    return [rect(3.5, 3.5, 9, 9, 1, c, fill)]


def g_record(a=RED):
    return [circle(8, 8, 4.5, a, a)]


def g_printer(c=LINE, a=BLUE):
    return [rect(4, 1.5, 8, 4, 0, c), rect(1.5, 5.5, 13, 6, 1, c), rect(4, 9.5, 8, 5, 0, a), circle(12, 7.8, 0.5, None, c)]


def g_tag(c=LINE, a=BLUE):
    return [path('M1.5,2.5 L8,2.5 L14.5,9 L9,14.5 L1.5,7 Z', c), circle(5, 6, 1.2, a)]


def g_eye(c=LINE, a=BLUE):
    return [path('M1,8 C4,2.5 12,2.5 15,8 C12,13.5 4,13.5 1,8 Z', c), circle(8, 8, 2.4, a)]


def g_motion(c=LINE, a=AMBER):
    return [circle(9.5, 3, 1.4, c), poly([(5, 7), (8, 5.5), (10.5, 6.5), (11.5, 9), (13.5, 9.5)], c),
            poly([(8, 5.5), (7, 10), (9.5, 11.5), (9.5, 14.5)], c), poly([(7, 10), (4.5, 14.5)], c),
            line(1, 6, 3.5, 6, a), line(1, 9, 3, 9, a)]


def g_download(c=LINE, a=BLUE):
    return [g_arrow(8, 1.5, 8, 10, a, 3.5), poly([(2, 10), (2, 14), (14, 14), (14, 10)], c)]


def g_cursor_pos(c=LINE, a=BLUE):
    return [circle(8, 6.5, 2.2, a), path('M8,14.5 C4,10 3,8.5 3,6.5 C3,3.5 5.3,1.5 8,1.5 C10.7,1.5 13,3.5 13,6.5 C13,8.5 12,10 8,14.5 Z', c)]


def g_speech(c=LINE, a=BLUE):
    return [rect(5.5, 1.5, 5, 8, 2.5, c), path('M3,7.5 C3,12.5 13,12.5 13,7.5', c), line(8, 11.2, 8, 14, c),
            line(5.5, 14.3, 10.5, 14.3, c)]


def g_talking(c=LINE, a=GREEN):
    return [rect(5.5, 1.5, 5, 8, 2.5, a, a), path('M3,7.5 C3,12.5 13,12.5 13,7.5', c), line(8, 11.2, 8, 14, c),
            line(5.5, 14.3, 10.5, 14.3, c)]


def g_ptz(c=LINE, a=BLUE):
    return [circle(8, 8, 2, a), g_chevron('up', c, 8, 2.8, 2.2), g_chevron('down', c, 8, 13.2, 2.2),
            g_chevron('left', c, 2.8, 8, 2.2), g_chevron('right', c, 13.2, 8, 2.2)]


def g_keyboard(c=LINE, a=BLUE):
    out = [rect(1, 4, 14, 8.5, 1, c), line(4.5, 10, 11.5, 10, a)]
    for x in (3.5, 6, 8.5, 11, 13):
        out.append(line(x - 0.2, 6.7, x + 0.2, 6.7, c))
    return out


# ---------------------------------------------------------------------------
# Documents.

pictures = {}


def svg(w, h, body, vb=None, scale=None):
    """A picture of w x h pixels. The body is in 16-unit coordinates unless vb
    (a viewBox) is given; scale fits the 16 grid into the canvas."""
    if vb is None:
        s = scale if scale is not None else min(w, h) / 16.0
        ox = (w - 16 * s) / 2
        oy = (h - 16 * s) / 2
        inner = group(body, f'translate({ox:g} {oy:g}) scale({s:g})')
        vb = f'0 0 {w:g} {h:g}'
    else:
        inner = ''.join(flatten(body))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w:g}" height="{h:g}" viewBox="{vb}" '
            f'stroke-linecap="round" stroke-linejoin="round">{inner}</svg>\n')


def raw(w, h, body):
    return svg(w, h, body, vb=f'0 0 {w:g} {h:g}')


def add(name, doc):
    if name in pictures:
        raise SystemExit(f'{name} drawn twice')
    pictures[name] = doc


def icon(name, body, size=16):
    add(name, svg(size, size, body))


def disabled(body):
    return group(body, opacity=0.4)


O = 'Orka6300/'
ICON = O + 'Icon/Images/Public/Icon/'
TREE = O + 'Tree/Images/Public/Control/Tree/'
MENU = O + 'Menu/Images/System/Menu/'
NAV = O + 'Navigate/Images/Public/Component/Navigate/'
CP = O + 'ControlPanel/Images/ControlPanel/'
ALARM = O + 'Alarm/Images/Alarm/'
BUTTON = O + 'Button/Images/Public/Control/Button/'
DIALOG = O + 'Dialog/Images/Public/Control/Dialog/'
EVENT = O + 'EventManagement/Images/EventManagement/'
LINEEDIT = O + 'LineEdit/Images/Public/Control/LineEdit/'
LOCAL = O + 'LocalConfig/Images/LocalConfig/'
MAINVIEW = O + 'MainView/Images/MainView/'
PTZ = O + 'PTZ/Images/Public/Component/PTZ/'
PHOTO = O + 'PhotoBrowser/Images/Public/Control/PhotoBrowser/'
PLAYER = O + 'Player/Images/Public/Component/Player/'
STATUS = O + 'Status/Images/System/Status/'
TAB = O + 'Tab/Images/Public/Control/Tab/'
TITLE = O + 'Title/Images/System/Title/'
TOOLBAR = O + 'Toolbar/Images/Public/Control/Toolbar/'
VOLUME = O + 'Volume/Images/Public/Control/Volume/'
STARTUP = O + 'StartUp/Images/StartUp/'

# The pages: their glyphs serve the control panel, the tabs and the menus.
PAGE_GLYPHS = {
    'ResourceManagement': lambda c=LINE, a=BLUE: [g_recorder(c, a)],
    'DeviceManagement': lambda c=LINE, a=BLUE: [g_recorder(c, a)],
    'EventManagement': lambda c=LINE, a=BLUE: [g_bolt(c, AMBER)],
    'RecordSchedule': lambda c=LINE, a=BLUE: [g_calendar(c, RED)],
    'UserManagement': lambda c=LINE, a=BLUE: [g_users(c, a)],
    'LocalLogSearch': lambda c=LINE, a=BLUE: [g_document(c, a)],
    'SystemOption': lambda c=LINE, a=BLUE: [g_gear(c, a)],
    'ControlPanel': lambda c=LINE, a=BLUE: [g_panel(c, a)],
    'AlarmEvent': lambda c=LINE, a=BLUE: [g_bell(c, None), line(13.5, 2.5, 14.5, 1.5, RED), line(2.5, 2.5, 1.5, 1.5, RED)],
    'MainView': lambda c=LINE, a=BLUE: g_film(c, a),
}


def draw_logo_mark(x, y, s):
    """The program's mark: a watching eye whose pupil is a red dot, at (x, y), s pixels."""
    k = s / 16.0
    return group([path('M1,8 C4,2.2 12,2.2 15,8 C12,13.8 4,13.8 1,8 Z', BLUE, None, 1.5),
                  circle(8, 8, 3, BLUE, None, 1.5), circle(8, 8, 1.4, None, RED)],
                 f'translate({x:g} {y:g}) scale({k:g})')


def page_pictures():
    for page in ('ResourceManagement', 'EventManagement', 'RecordSchedule', 'UserManagement', 'LocalLogSearch',
                 'SystemOption', 'MainView'):
        glyph = PAGE_GLYPHS[page]()
        # The control panel's picture: the glyph on a round plate.
        add(CP + page + '.png', svg(64, 64, [circle(8, 8, 7.4, EDGE, PANEL, 0.5), group(glyph, 'translate(3.5 3.5) scale(0.5625)')]))
    add(CP + 'BackgroundHover.png', raw(288, 86, [rect(1, 1, 286, 84, 6, BLUE, EDGE, 1.5, opacity=None)]))
    for page in ('AlarmEvent', 'ControlPanel', 'DeviceManagement', 'EventManagement', 'LocalLogSearch', 'RecordSchedule',
                 'SystemOption', 'UserManagement'):
        icon(NAV + page + '.png', PAGE_GLYPHS[page]())
    for page in ('ControlPanel', 'EventManagement', 'LocalLogSearch', 'RecordSchedule', 'ResourceManagement',
                 'SystemOption', 'UserManagement'):
        icon(MENU + page + '.png', PAGE_GLYPHS[page]())


LANGUAGES = [
    ('English', 'EN'), ('Chinese', 'ZH'), ('Greek', 'EL'), ('Dutch', 'NL'), ('Czech', 'CS'), ('Slovak', 'SK'),
    ('French', 'FR'), ('Italian', 'IT'), ('Russian', 'RU'), ('Korean', 'KO'), ('Thai', 'TH'),
    ('Traditional_Chinese', 'TC'), ('Malaysia', 'MS'), ('Hebrew', 'HE'), ('Bulgarian', 'BG'), ('Portuguese', 'PT'),
    ('Spainish', 'ES'), ('Polish', 'PL'), ('Hungarian', 'HU'), ('German', 'DE'), ('Croatian', 'HR'),
    ('Finnish', 'FI'), ('Vietnamese', 'VI'), ('Japanese', 'JA'), ('Turkish', 'TR'),
]


def menu_pictures():
    icon(MENU + 'Exit.png', g_power())
    icon(MENU + 'LockUser.png', g_lock())
    icon(MENU + 'SwitchUser.png', [g_user(LINE, None, 6), poly([(11, 2.5), (14, 2.5)], BLUE),
                                   poly([(12.8, 1), (14.5, 2.5), (12.8, 4)], BLUE), poly([(14, 6), (11, 6)], BLUE),
                                   poly([(12.2, 4.5), (10.5, 6), (12.2, 7.5)], BLUE)])
    icon(MENU + 'ImportSql.png', [g_database(), g_arrow(15, 8, 8.5, 8, BLUE, 2.5)])
    icon(MENU + 'ExportSql.png', [g_database(), g_arrow(8.5, 8, 15, 8, BLUE, 2.5)])
    icon(MENU + 'SnapShot.png', g_picture())
    icon(MENU + 'Video.png', g_film())
    icon(MENU + 'Log.png', g_document())
    icon(MENU + 'BroadCast.png', g_megaphone())
    icon(MENU + 'DeviceSetAlarm.png', [g_shield(), poly([(5.3, 8), (7.3, 10), (10.8, 5.8)], GREEN)])
    icon(MENU + 'IOControl.png', g_toggle())
    icon(MENU + 'MailWait.png', [rect(1.5, 3.5, 11, 8, 1, LINE), poly([(1.8, 4), (7, 8), (12.2, 4)], LINE),
                                 circle(12, 11.5, 3.3, BLUE, PANEL), poly([(12, 9.8), (12, 11.5), (13.3, 12.3)], BLUE)])
    icon(MENU + 'Guide.png', g_signpost())
    icon(MENU + 'Help.png', g_question())
    icon(MENU + 'About.png', g_info())
    icon(MENU + 'Language.png', g_globe())
    icon(MENU + 'Synchronization.png', [g_clock(LINE, BLUE, 8, 8, 4), arc(8, 8, 6.8, 200, 330, BLUE),
                                        poly([(12.7, 1.7), (13.9, 4.6), (11, 5)], BLUE)])
    # The language entries: a badge with the language's code.
    for name, code in LANGUAGES:
        add(MENU + name + '.png', raw(16, 16, [rect(0.75, 2.25, 14.5, 11.5, 2, LINE, PANEL, 1),
                                                text(code, 8 - text_width(code, 6.5) / 2, 4.75, 6.5, TEXT, 1.25)]))


def tree_pictures():
    icon(TREE + 'Camera.png', g_camera(GREEN, GREEN))
    icon(TREE + 'CameraOffline.png', g_camera(GREY, GREY))
    icon(TREE + 'AlarmInputOnline.png', g_alarm_input(GREEN, AMBER))
    icon(TREE + 'AlarmInputOffline.png', g_alarm_input(GREY, GREY))
    icon(TREE + 'DecodeOutput.png', [g_monitor(GREEN), poly([(6.5, 5), (10, 7), (6.5, 9)], GREEN, GREEN, True)])
    icon(TREE + 'DecodeOutputDisable.png', [g_monitor(GREY), poly([(6.5, 5), (10, 7), (6.5, 9)], GREY, GREY, True)])
    icon(TREE + 'Group.png', g_folder(LINE))
    icon(TREE + 'GroupHover.png', g_folder(BLUE))
    icon(TREE + 'TabGroup.png', g_folder(LINE))
    icon(TREE + 'TabServer.png', g_server(LINE, BLUE))
    icon(TREE + 'ServerHover.png', g_server(BLUE, BLUE))
    icon(TREE + 'ServerSave.png', g_storage())
    icon(TREE + 'ServerStreamMedia.png', g_stream_server())
    icon(TREE + 'ChannelTab.png', g_camera(LINE, LINE))
    icon(TREE + 'ChannelTabHover.png', g_camera(BLUE, BLUE))
    icon(TREE + 'AlarmInputTab.png', g_alarm_input(LINE, LINE))
    icon(TREE + 'AlarmInputTabHover.png', g_alarm_input(BLUE, BLUE))
    icon(TREE + 'TreeArrowDown.png', [g_chevron('down', LINE, 8, 5, 4), g_chevron('down', BLUE, 8, 10.5, 4)])
    icon(TREE + 'TreeArrowUp.png', [g_chevron('up', LINE, 8, 11, 4), g_chevron('up', BLUE, 8, 5.5, 4)])
    # A tree panel of the light pages: a 34-pixel head band over the body
    # (sliced 34 5 16 5; the foot has no rule of its own, texts stand there).
    add(TREE + 'TreeBgEx.png', raw(64, 96, [rect(0.5, 0.5, 63, 95, 3, '#b8c4cf', WHITE, 1),
                                           rect(1, 1, 62, 32.5, 2.5, None, '#dfe5eb'), path('M0.5,33.5 L63.5,33.5', BLUE, None, 1)]))


def icon_pictures():
    icon(ICON + 'Add.png', g_plus(GREEN))
    icon(ICON + 'Remove.png', [circle(8, 8, 6.3, LINE), g_cross(RED, 8, 8, 2.8)])
    icon(ICON + 'Delete.png', g_trash())
    icon(ICON + 'AddGroup.png', [g_folder(LINE), g_plus(GREEN, 11.5, 9.5, 2.3)])
    icon(ICON + 'DeleteGroup.png', [g_folder(LINE), g_minus(RED, 11.5, 9.5, 2.3)])
    icon(ICON + 'Edit.png', g_pencil())
    icon(ICON + 'ModifySmall.png', g_pencil())
    icon(ICON + 'ModifyUser.png', [g_user(LINE, None, 6), poly([(13, 6), (15, 8), (10.5, 12.5), (8.5, 13), (9, 11)], BLUE, None, True)])
    icon(ICON + 'Fresh.png', g_refresh())
    icon(ICON + 'IconFilter.png', g_funnel(), 32)
    icon(ICON + 'LogFilter.png', [g_funnel(LINE, BLUE)])
    icon(ICON + 'IconView.png', g_grid())
    icon(ICON + 'ListView.png', g_list())
    # The import dialog's view toggles, 30 x 26 buttons dressed whole.
    for name, glyph, selected in (('ViewBtn', lambda c, a: g_grid(c), False), ('ViewBtnSelected', lambda c, a: g_grid(c), True),
                                  ('ListBtn', g_list, False), ('ListBtnSelected', g_list, True)):
        plate = rect(0.75, 0.75, 28.5, 24.5, 3, BLUE if selected else EDGE, EDGE if selected else RAISED, 1.5)
        c = WHITE if selected else TEXT
        add(ICON + name + '.png', raw(30, 26, [plate, group(glyph(c, WHITE if selected else BLUE), 'translate(7 5)')]))
    add(ICON + 'Lock.png', svg(32, 32, g_lock()))
    icon(ICON + 'Log.png', g_document())
    icon(ICON + 'Message.png', g_bubble())
    icon(ICON + 'NetworkAbnormal.png', g_network(LINE, GREEN))
    icon(ICON + 'NetworkOffline.png', g_network(GREY, RED, True))
    icon(ICON + 'Save.png', g_floppy())
    icon(ICON + 'Search.png', g_magnifier())
    icon(ICON + 'Sound.png', [g_speaker(), g_waves(BLUE)])
    icon(ICON + 'Status.png', g_info())
    icon(ICON + 'Copy.png', g_copy())
    icon(ICON + 'AllArea.png', [g_dashed_area(LINE), rect(4.5, 5, 7, 6, 0, None, BLUE, opacity=0.8)])
    icon(ICON + 'DeletArea.png', [g_dashed_area(LINE), g_cross(RED, 8, 8, 2.6)])
    # The advanced search bar: a frame of two lines (sliced 1 0 1 0) and 9 x 9 chevrons.
    add(ICON + 'AdvancedBackground.png', raw(8, 8, [rect(0, 0, 8, 1, 0, None, EDGE), rect(0, 7, 8, 1, 0, None, EDGE)]))
    add(ICON + 'AdvancedBackgroundHover.png', raw(8, 8, [rect(0, 0, 8, 1, 0, None, RED), rect(0, 7, 8, 1, 0, None, RED)]))
    for name, d, c in (('AdvancedExpand', 'down', BLUE), ('AdvancedExpandHover', 'down', RED),
                       ('AdvancedShrink', 'up', BLUE), ('AdvancedShrinkHover', 'up', RED)):
        add(ICON + name + '.png', svg(9, 9, [g_chevron(d, c, 8, 6, 4), g_chevron(d, c, 8, 11, 4)]))
    # The filter bar's handle, 39 x 8.
    for name, d in (('SepShow', 'down'), ('SepHide', 'up')):
        add(ICON + name + '.png', raw(39, 8, [path('M0.5,0.5 L38.5,0.5 L35,7.5 L4,7.5 Z', EDGE, RAISED, 1),
                                              g_chevron(d, TEXT, 19.5, 4, 2.4)]))


def alarm_pictures():
    icon(ALARM + 'Alarm.png', [g_shield(LINE), poly([(5.3, 8), (7.3, 10), (10.8, 5.8)], GREEN)])
    icon(ALARM + 'AlarmClear.png', [g_bell(LINE), line(2, 2, 14, 14, RED)])
    icon(ALARM + 'AlarmOn.png', [g_bell(RED, RED), arc(8, 7.5, 7, 200, 240, RED), arc(8, 7.5, 7, 300, 340, RED)], 24)
    icon(ALARM + 'AlarmOff.png', [g_bell(LINE)], 24)
    icon(ALARM + 'AlarmImageOn.png', [g_monitor(BLUE), poly([(6.5, 4.5), (10, 7), (6.5, 9.5)], BLUE, BLUE, True)])
    icon(ALARM + 'AlarmImageOff.png', [g_monitor(LINE), poly([(6.5, 4.5), (10, 7), (6.5, 9.5)], LINE, None, True),
                                       line(2, 14.5, 14, 1, RED)])
    icon(ALARM + 'VolumeOpen.png', [g_speaker(), g_waves(BLUE)])
    icon(ALARM + 'VolumeOff.png', [g_speaker(), g_cross(RED, 12.5, 8, 2)])
    # The panel's head: a flat band with a red rule at its foot.
    add(ALARM + 'AlarmInfo.png', raw(32, 32, [rect(0, 0, 32, 32, 0, None, PANEL), rect(0, 30, 32, 2, 0, None, RED)]))
    icon(ALARM + 'Ding.png', g_pin(LINE, BLUE), 24)
    icon(ALARM + 'DingRelease.png', g_pin(LINE, BLUE, True), 24)
    icon(ALARM + 'FullScreen.png', g_fullscreen(), 24)
    icon(ALARM + 'Show.png', [g_chevron('up', LINE, 8, 6, 4.5), g_chevron('up', BLUE, 8, 10.5, 4.5)], 24)
    icon(ALARM + 'Hide.png', [g_chevron('down', BLUE, 8, 5.5, 4.5), g_chevron('down', LINE, 8, 10, 4.5)], 24)
    icon(ALARM + 'Preview.png', [g_monitor(LINE), poly([(6.5, 4.5), (10, 7), (6.5, 9.5)], BLUE, BLUE, True)])
    icon(ALARM + 'Email.png', g_envelope())
    icon(ALARM + 'TVWall.png', g_tvwall())


def button_pictures():
    # Button plates, sliced 4 pixels on each side.
    add(BUTTON + 'Button.png', raw(32, 32, [rect(0.75, 0.75, 30.5, 30.5, 3, EDGE, RAISED, 1.5)]))
    add(BUTTON + 'ButtonHover.png', raw(32, 32, [rect(0.75, 0.75, 30.5, 30.5, 3, BLUE, EDGE, 1.5)]))
    add(BUTTON + 'ButtonSelected.png', raw(32, 32, [rect(0.75, 0.75, 30.5, 30.5, 3, BLUE, PANEL, 1.5)]))


def dialog_pictures():
    for name, label, hover in (('Cif', 'CIF', False), ('CifHover', 'CIF', True), ('4Cif', '4CIF', False),
                               ('4CifHover', '4CIF', True)):
        plate = rect(0.75, 0.75, 30.5, 18.5, 3, BLUE if hover else EDGE, EDGE if hover else RAISED, 1.5)
        h = 7
        add(DIALOG + name + '.png', raw(32, 20, [plate, text(label, 16 - text_width(label, h) / 2, 6.5, h,
                                                             WHITE if hover else TEXT, 1.25)]))
    add(DIALOG + 'FullScreen.png', svg(24, 23, g_fullscreen(TEXT), scale=1.2))
    add(DIALOG + 'Normal.png', svg(24, 23, g_normalscreen(TEXT), scale=1.2))
    # One frame of the wait animation; the renderer turns it through a circle.
    dots = []
    for i in range(8):
        t = math.radians(-90 + i * 45)
        # Graded by size, not by opacity: a GIF pixel is either there or not.
        dots.append(circle(16 + 11 * math.cos(t), 16 + 11 * math.sin(t), 1.2 + 1.8 * (i / 7.0), None, BLUE))
    add(DIALOG + 'Loading.gif', raw(32, 32, dots))


def event_pictures():
    icon(EVENT + 'Camera.png', g_camera(LINE, LINE))
    icon(EVENT + 'CameraHover.png', g_camera(BLUE, BLUE))
    icon(EVENT + 'AlarmImport.png', g_alarm_input(LINE, LINE))
    icon(EVENT + 'AlarmInputHover.png', g_alarm_input(BLUE, BLUE))
    icon(EVENT + 'Device.png', g_recorder(LINE, LINE))
    icon(EVENT + 'DeviceHover.png', g_recorder(BLUE, BLUE))


def lineedit_pictures():
    # The search field, stretched whole: a field with the magnifier at its end.
    for name, edge, fill, glyph in (('SearchEdit', LINE, WHITE, LINE), ('SearchEditHover', BLUE, WHITE, BLUE),
                                    ('SearchEditDisable', '#b8c2cb', '#e4e8ec', '#b8c2cb')):
        add(LINEEDIT + name + '.png', raw(200, 24, [rect(0.75, 0.75, 198.5, 22.5, 3, edge, fill, 1.5),
                                                    group(g_magnifier(glyph, glyph), 'translate(181 5) scale(0.875)')]))


def localconfig_pictures():
    icon(LOCAL + 'General.png', g_sliders(), 32)
    icon(LOCAL + 'File.png', [g_folder(LINE), line(4, 9, 12, 9, BLUE)], 32)
    icon(LOCAL + 'Keyboard.png', g_keyboard(), 32)
    icon(LOCAL + 'AlarmSound.png', [g_bell(LINE), arc(8, 7.5, 7, 200, 240, BLUE), arc(8, 7.5, 7, 300, 340, BLUE)], 32)
    icon(LOCAL + 'Email.png', g_envelope(), 32)


def record_badge(extra):
    return [circle(4.5, 8, 3, None, RED), extra]


def mainview_pictures():
    icon(MAINVIEW + 'AlarmState.png', [g_bell(RED, RED)])
    icon(MAINVIEW + 'ManualRecord.png', record_badge(text('M', 9.5, 5, 6, TEXT, 1.25)))
    icon(MAINVIEW + 'MotionRecord.png', record_badge([arc(9, 8, 2.5, -60, 60, AMBER), arc(9, 8, 5, -60, 60, AMBER)]))
    icon(MAINVIEW + 'AlarmRecord.png', record_badge(text('!', 9.5, 4.5, 7, AMBER, 1.5)))
    icon(MAINVIEW + 'AlarmOrMotionRecord.png', record_badge([text('!', 7.6, 4.5, 7, AMBER, 1.5),
                                                             arc(9.5, 8, 5, -55, 55, AMBER)]))
    icon(MAINVIEW + 'ScheduleRecord.png', record_badge(g_clock(TEXT, BLUE, 11.5, 8, 3.5)))
    icon(MAINVIEW + 'CloseView.png', [g_cross(TEXT, 8, 8, 4)])
    icon(MAINVIEW + 'CloseViewHover.png', [circle(8, 8, 7.5, None, RED), g_cross(WHITE, 8, 8, 3.5)])
    icon(MAINVIEW + 'Save.png', g_floppy())
    # The camera switch label's picture, drawn at its own size left of the text.
    add('images/MainView/Preview/Switchcamera.png', raw(30, 20, [group(g_camera(BLUE, BLUE), 'translate(0 1) scale(1.1)'),
                                                             g_arrow(20, 6, 28.5, 6, BLUE, 2.5), g_arrow(28.5, 13, 20, 13, LINE, 2.5)]))


def ptz_pictures():
    dirs = {'Up': (0, -1), 'Down': (0, 1), 'Left': (-1, 0), 'Right': (1, 0), 'UpLeft': (-1, -1), 'UpRight': (1, -1),
            'DownLeft': (-1, 1), 'DownRight': (1, 1)}
    for name, (dx, dy) in dirs.items():
        ang = math.degrees(math.atan2(dy, dx))
        tri = group([poly([(3.5, 3.5), (13, 8), (3.5, 12.5), (6, 8)], LINE, None, True)], f'rotate({ang:g} 8 8)')
        icon(PTZ + 'Ptz' + name + '.png', [tri], 24)
        # The cursors: light strokes on a dark halo, readable over any video.
        halo = group([poly([(4, 4.5), (13, 8), (4, 11.5), (6.5, 8)], BG, BG, True, 3)], f'rotate({ang:g} 8 8)')
        body = group([poly([(4, 4.5), (13, 8), (4, 11.5), (6.5, 8)], WHITE, WHITE, True, 1)], f'rotate({ang:g} 8 8)')
        icon(PTZ + 'Ptz' + name + 'Cursor.png', [halo, body], 32)
    icon(PTZ + 'PtzAutoCursor.png', [circle(8, 8, 4, BG, None, 3), circle(8, 8, 4, WHITE, None, 1.2),
                                     circle(8, 8, 1.2, BG, WHITE, 1)] +
         [group([poly([(12.5, 6.5), (15, 8), (12.5, 9.5)], BG, WHITE, True, 1)], f'rotate({a} 8 8)') for a in (0, 90, 180, 270)], 32)
    icon(PTZ + 'Middle.png', [arc(8, 8, 5, 30, 300, LINE), poly([(12.8, 2.8), (12.3, 5.7), (9.5, 5.2)], LINE),
                              circle(8, 8, 1.6, None, BLUE)], 24)
    icon(PTZ + 'AddSpeed.png', g_plus(LINE, 8, 8, 4.5))
    icon(PTZ + 'MinusSpeed.png', g_minus(LINE, 8, 8, 4.5))
    icon(PTZ + 'FocusDistance.png', [g_magnifier(LINE, BLUE), g_plus(BLUE, 6.8, 6.8, 2)])
    icon(PTZ + 'FoucusPoint.png', [g_crosshair()])
    icon(PTZ + 'Aperture.png', g_aperture())
    icon(PTZ + 'OnekeyFocus.png', [g_corners(LINE, 1.5, 3.5), circle(8, 8, 2.5, BLUE)])
    icon(PTZ + 'Location.png', [rect(1.5, 2.5, 13, 11, 1, LINE), text('3D', 8 - text_width('3D', 6) / 2, 5, 6, BLUE, 1.25)])
    icon(PTZ + 'LightOff.png', g_bulb(LINE))
    icon(PTZ + 'LightOn.png', g_bulb(AMBER, None, AMBER))
    icon(PTZ + 'WiperLeft.png', g_wiper(LINE, BLUE, False))
    icon(PTZ + 'WiperRight.png', g_wiper(LINE, BLUE, True))
    icon(PTZ + 'ResetMotor.png', [arc(8, 8, 5.5, 250, 520, LINE), poly([(5.5, 0.5), (6.2, 3.1), (3.6, 3.8)], LINE),
                                  circle(8, 8, 1.5, None, BLUE)])
    # The zoom cursor, hot spot (11, 11): a lens centred there.
    add(PTZ + 'EZoom.png', raw(22, 22, [circle(11, 11, 6, BG, None, 3.5), line(15.5, 15.5, 20, 20, BG, 4),
                                       circle(11, 11, 6, WHITE, None, 1.5), line(15.5, 15.5, 20, 20, WHITE, 2),
                                       line(8.5, 11, 13.5, 11, WHITE, 1.5), line(11, 8.5, 11, 13.5, WHITE, 1.5)]))
    # The 3D positioning cursor, hot spot (14, 14).
    arms = [(14, 2, 14, 10), (14, 18, 14, 26), (2, 14, 10, 14), (18, 14, 26, 14)]
    add(PTZ + '3DPosition.png', raw(28, 28, [line(*a, BG, 3.5) for a in arms] + [line(*a, WHITE, 1.5) for a in arms] +
                                     [rect(10, 10, 8, 8, 0, BG, None, 3), rect(10, 10, 8, 8, 0, BLUE, None, 1.5)]))


def photo_pictures():
    for side, d in (('Left', 'left'), ('Right', 'right')):
        for hover in (False, True):
            add(PHOTO + f'Photo{side}Btn{"Hover" if hover else ""}.png',
                raw(27, 120, [rect(0, 0, 27, 120, 0, None, EDGE if hover else RAISED),
                              g_chevron(d, WHITE if hover else TEXT, 13.5, 60, 6)]))
    add(PHOTO + 'PhotoBrowserLeftBg1.png', raw(12, 126, [rect(0.5, 0.5, 22, 125, 4, EDGE, PANEL, 1)]))
    add(PHOTO + 'PhotoBrowserMidBg1.png', raw(12, 126, [rect(-2, 0.5, 16, 125, 0, EDGE, PANEL, 1)]))
    add(PHOTO + 'PhotoBrowserRightBg1.png', raw(12, 126, [rect(-10.5, 0.5, 22, 125, 4, EDGE, PANEL, 1)]))


def player_pictures():
    glyphs = {
        'Play': lambda c: g_play(c, c),
        'Pause': lambda c: g_pause(c),
        'Stop': lambda c: g_stop(c, c),
        'PlaySpeed': lambda c: [poly([(2.5, 4), (7.5, 8), (2.5, 12)], c, c, True), poly([(8.5, 4), (13.5, 8), (8.5, 12)], c, c, True)],
        'Frame': lambda c: [poly([(3, 3.5), (9.5, 8), (3, 12.5)], c, c, True), line(12.5, 3.5, 12.5, 12.5, c)],
        'Zoom': lambda c: [g_magnifier(c, c), g_plus(c, 6.8, 6.8, 2)],
        'Snapshot': lambda c: [rect(1.5, 4, 13, 9.5, 1.5, c), circle(8, 8.7, 2.6, c), path('M5,4 L6.3,2 L9.7,2 L11,4', c)],
        'Video': lambda c: [path('M1.5,4 L1.5,13 L14.5,13 L14.5,5.5 L7.5,5.5 L6,3.5 L2,3.5 Z', c)],
    }
    for name, glyph in glyphs.items():
        for state, plate, edge, c in (('', RAISED, EDGE, TEXT), ('Hover', EDGE, BLUE, WHITE), ('Dis', PANEL, PANEL, GREY)):
            add(PLAYER + name + state + '.png', raw(35, 24, [rect(0.75, 0.75, 33.5, 22.5, 3, edge, plate, 1.5),
                                                          group(glyph(c), 'translate(10.5 5) scale(0.875)')]))


def status_pictures():
    for name, glyph in (('Network', g_updown), ('CPU', g_chip), ('Memory', g_memory)):
        icon(STATUS + name + '.png', glyph(TEXT, GREEN))
        icon(STATUS + name + 'Alarm.png', glyph(AMBER, AMBER))
        icon(STATUS + name + 'Abnormal.png', glyph(RED, RED))
    icon(STATUS + 'IOOn.png', g_toggle(LINE, GREEN, True))
    icon(STATUS + 'IOOff.png', g_toggle(LINE, GREY, False))


def tab_pictures():
    # Tabs, sliced 4 4 1 4: light plates for the dark text the pages give them.
    add(TAB + 'Tab.png', raw(24, 25, [path('M0.5,25 L0.5,3.5 Q0.5,0.5 3.5,0.5 L20.5,0.5 Q23.5,0.5 23.5,3.5 L23.5,25', LINE, '#b9c6d2', 1)]))
    add(TAB + 'TabSel.png', raw(24, 25, [path('M0.5,25 L0.5,3.5 Q0.5,0.5 3.5,0.5 L20.5,0.5 Q23.5,0.5 23.5,3.5 L23.5,25', BLUE, WHITE, 1),
                                         rect(2, 1, 20, 2, 1, None, RED)]))
    add(TAB + 'TabBg.png', raw(8, 8, [rect(0, 0, 8, 8, 0, None, BG)]))


def title_pictures():
    # The logo: the mark and the program's name.
    name = 'Orka-6300'
    w = 20 + text_width(name, 9) + 4
    add(TITLE + 'Eye.png', raw(w, 20, [draw_logo_mark(1, 1, 18), text(name, 23, 5.5, 9, TEXT, 1.5)]))
    add(TITLE + 'EyeAbout.png', raw(60, 60, [draw_logo_mark(4, 4, 52)]))
    # The title bar's window buttons, dressed by the style sheet.
    icon(TITLE + 'Minimize.png', [line(4, 11, 12, 11, TEXT)])
    icon(TITLE + 'Maximize.png', [rect(3.5, 3.5, 9, 9, 0.5, TEXT)])
    icon(TITLE + 'Restore.png', [rect(3, 6, 7, 7, 0.5, TEXT), poly([(6, 6), (6, 3), (13, 3), (13, 10), (10, 10)], TEXT)])


def toolbar_pictures():
    T = TOOLBAR
    icon(T + 'Delete.png', g_trash())
    icon(T + 'Edit.png', g_pencil())
    icon(T + 'Remove.png', [circle(8, 8, 6.3, LINE), g_cross(RED, 8, 8, 2.8)])
    icon(T + 'EZoom.png', [g_magnifier(), g_plus(BLUE, 6.8, 6.8, 2)])
    icon(T + 'Email.png', g_envelope())
    icon(T + 'MailSend.png', [rect(1.5, 4.5, 10, 8, 1, LINE), poly([(1.8, 5), (6.5, 8.8), (11.2, 5)], LINE),
                              g_arrow(9.5, 2.5, 14.8, 2.5, BLUE, 2)])
    icon(T + 'PTZ.png', g_ptz())
    icon(T + 'PlaySmall.png', g_play(GREEN, GREEN))
    icon(T + 'PauseSmall.png', g_pause(LINE))
    icon(T + 'StopSmall.png', g_stop(RED, RED))
    icon(T + 'ReversePlaySmall.png', [poly([(11.5, 2.5), (3, 8), (11.5, 13.5)], GREEN, GREEN, True)])
    icon(T + 'PlayFast.png', [poly([(2, 4), (8, 8), (2, 12)], LINE, None, True), poly([(8, 4), (14, 8), (8, 12)], BLUE, None, True)])
    icon(T + 'PlaySlow.png', [poly([(14, 4), (8, 8), (14, 12)], LINE, None, True), poly([(8, 4), (2, 8), (8, 12)], BLUE, None, True)])
    icon(T + 'ForwardPlay.png', [poly([(3, 3.5), (10, 8), (3, 12.5)], LINE, None, True), line(13, 3.5, 13, 12.5, BLUE)])
    icon(T + 'Print.png', g_printer())
    icon(T + 'Record.png', [circle(8, 8, 6.3, LINE), circle(8, 8, 3, None, RED)])
    icon(T + 'Recording.png', [circle(8, 8, 6.3, RED), circle(8, 8, 3.5, None, RED)])
    icon(T + 'SnapshotSmall.png', [rect(1.5, 4, 13, 9.5, 1.5, LINE), circle(8, 8.7, 2.6, BLUE), path('M5,4 L6.3,2 L9.7,2 L11,4', LINE)])
    icon(T + 'Speech.png', g_speech())
    icon(T + 'Talking.png', g_talking())
    icon(T + 'StreamConfigure.png', [g_camera(LINE, LINE), circle(12.5, 12.5, 2.2, BLUE, PANEL)])
    icon(T + 'StreamState.png', [g_camera(LINE, LINE), poly([(9, 14.5), (11, 12), (12.5, 13.5), (15, 10.5)], GREEN)])
    icon(T + 'Switch.png', [rect(1.5, 2.5, 13, 9, 1, LINE), arc(8, 7, 2.8, 160, 470, BLUE), poly([(5, 5.3), (5.2, 7.4), (7.2, 7.1)], BLUE),
                            line(5, 14, 11, 14, LINE)])
    icon(T + 'SwitchCamera.png', [group(g_camera(LINE, LINE), 'translate(0 -2)'), g_arrow(4, 13.5, 12, 13.5, BLUE, 2)])
    icon(T + 'SwitchChannel.png', [group(g_camera(LINE, LINE), 'translate(0 -2)'), g_arrow(12, 13.5, 4, 13.5, BLUE, 2),
                                   g_arrow(4, 13.5, 12, 13.5, BLUE, 2)])
    icon(T + 'ShowTagToolBar.png', g_tag())
    icon(T + 'QuickAddTag.png', [g_tag(), g_plus(GREEN, 12, 12, 2.3)])
    icon(T + 'CustomAddTag.png', [g_tag(), group(g_pencil(BLUE, BLUE), 'translate(7.5 7.5) scale(0.5)')])
    icon(T + 'See.png', g_eye())
    icon(T + 'SwitchDynamicAnalysis.png', [g_motion()])
    icon(T + 'DynamicPainter.png', [g_dashed_area(LINE), group(g_pencil(BLUE, BLUE), 'translate(4 4) scale(0.5)')])
    icon(T + 'DynamicFullScreen.png', [g_dashed_area(LINE), rect(4.5, 5, 7, 6, 0, None, BLUE, opacity=0.8)])
    icon(T + 'CloseDynamicAnalysis.png', [g_dashed_area(LINE), g_cross(RED, 8, 8, 2.6)])
    icon(T + 'DynamicAnalysis.png', [g_magnifier(LINE, BLUE), arc(6.8, 6.8, 2, 200, 340, AMBER)])
    icon(T + 'DynamicPre.png', [line(3, 3.5, 3, 12.5, BLUE), poly([(13, 3.5), (6, 8), (13, 12.5)], LINE, None, True)])
    icon(T + 'DynamicNext.png', [line(13, 3.5, 13, 12.5, BLUE), poly([(3, 3.5), (10, 8), (3, 12.5)], LINE, None, True)])
    icon(T + 'PrecisePosition.png', g_cursor_pos())
    icon(T + 'DownLoad.png', g_download())


def volume_pictures():
    icon(VOLUME + 'OpenSound.png', [g_speaker(), g_waves(BLUE)])
    icon(VOLUME + 'CloseSound.png', [g_speaker(), g_cross(RED, 12.5, 8, 2)])


def startup_pictures():
    # The splash: a light plate (its messages are written in black over the
    # middle), the logo above and a red rule below.
    for lang in ('English', 'Chinese'):
        for zelt in (False, True):
            body = [rect(0, 0, 520, 300, 0, None, '#e9edf1'), rect(0, 0, 520, 6, 0, None, PANEL),
                    rect(52, 214, 416, 3, 0, None, RED)]
            if not zelt:
                name = 'Orka-6300'
                h = 26
                tw = text_width(name, h)
                x = (520 - (56 + 16 + tw)) / 2
                body += [draw_logo_mark(x, 40, 56), text(name, x + 72, 55, h, PANEL, 3)]
            else:
                body += [draw_logo_mark(232, 40, 56)]
            add(STARTUP + f'LoadingBg{lang}{"Zelt" if zelt else ""}.png', raw(520, 300, body))


def main():
    page_pictures()
    menu_pictures()
    tree_pictures()
    icon_pictures()
    alarm_pictures()
    button_pictures()
    dialog_pictures()
    event_pictures()
    lineedit_pictures()
    localconfig_pictures()
    mainview_pictures()
    ptz_pictures()
    photo_pictures()
    player_pictures()
    status_pictures()
    tab_pictures()
    title_pictures()
    toolbar_pictures()
    volume_pictures()
    startup_pictures()
    written = set()
    for name, doc in sorted(pictures.items()):
        base, ext = os.path.splitext(name)
        out = os.path.join(ROOT, (base if ext == '.png' else name) + '.svg')
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, 'w') as f:
            f.write(doc)
        written.add(os.path.normpath(out))
    # Drop the sources of pictures no longer drawn.
    for d, _, files in os.walk(ROOT):
        for f in files:
            p = os.path.normpath(os.path.join(d, f))
            if f.endswith('.svg') and p not in written:
                os.remove(p)
    print(f'{len(written)} pictures', file=sys.stderr)


if __name__ == '__main__':
    main()
