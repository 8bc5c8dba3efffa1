#!/usr/bin/env python3
# The RG7 rotary gun: draws its parts (content/sprites/weapons/rg7/*.svg) and writes its template
# (content/templates/weapons/rg7.json) from one set of measurements, so every part sits where its picture says.
# Everything is laid out in the gun's own world units (1 unit = 100 sprite pixels), muzzle to the right.
import json, math, os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', 'content'))
SPRITES = os.path.join(ROOT, 'sprites', 'weapons', 'rg7')
TEMPLATE = os.path.join(ROOT, 'templates', 'weapons', 'rg7.json')
SOUNDS = 'weapons/rg7/'
PX = 100

# --- measurements (world units) ------------------------------------------------------------------------------
AXIS_Y = 0.15                 # barrel cluster axis
HUB_X = 1.3                   # front face of the rotor housing: the cluster turns about (HUB_X, AXIS_Y)
BARRELS, RING_R, BARREL_D = 7, 0.25, 0.17
BARREL_X0, BARREL_X1 = 1.1, 6.9   # breech ends hide in the housing
CLAMPS = [('clamp_mid', 3.9, 0.26), ('clamp_front', 6.45, 0.22)]
TRIGGER = (-2.6, -0.72)       # trigger pin
SWITCH = (-3.3, 0.42)         # spin switch boss
BOX = (-1.0, -1.62)           # seated box centre
BOX_DROP = 1.45               # how far the box goes down when taken off
EJECT = (0.38, -0.72)
MUZZLE = (BARREL_X1, AXIS_Y)
SHIFT = (-(-3.85 + BARREL_X1 + 0.8) / 2, 0.4)   # grip to flash tip, box to handle
SCALE = 1.25


# --- SVG helpers ---------------------------------------------------------------------------------------------
class Sheet:
    """One sprite: world-space drawing calls, written out in pixels around the given world box."""

    def __init__(self, name, x0, y0, x1, y1, note):
        self.name, self.x0, self.y1 = name, x0, y1
        self.w, self.h = round((x1 - x0) * PX), round((y1 - y0) * PX)
        self.note, self.defs, self.body = note, [], []

    def centre(self):
        return (self.x0 + self.w / PX / 2, self.y1 - self.h / PX / 2)

    def p(self, x, y):
        return f'{(x - self.x0) * PX:.1f},{(self.y1 - y) * PX:.1f}'

    def path(self, cmds, **style):
        out = []
        for c in cmds:
            op, pts = c[0], c[1:]
            out.append(op + ' '.join(self.p(pts[i], pts[i + 1]) for i in range(0, len(pts), 2)))
        self.body.append(f'<path d="{" ".join(out)}"{attrs(style)}/>')

    def poly(self, pts, **style):
        self.path([('M',) + pts[0]] + [('L',) + q for q in pts[1:]] + [('Z',)], **style)

    def rect(self, x0, y0, x1, y1, r=0, **style):
        X, Y = (x0 - self.x0) * PX, (self.y1 - y1) * PX
        self.body.append(f'<rect x="{X:.1f}" y="{Y:.1f}" width="{(x1 - x0) * PX:.1f}" height="{(y1 - y0) * PX:.1f}" '
                         f'rx="{r * PX:.1f}"{attrs(style)}/>')

    def circle(self, x, y, r, **style):
        X, Y = (x - self.x0) * PX, (self.y1 - y) * PX
        self.body.append(f'<circle cx="{X:.1f}" cy="{Y:.1f}" r="{r * PX:.1f}"{attrs(style)}/>')

    def ellipse(self, x, y, rx, ry, **style):
        X, Y = (x - self.x0) * PX, (self.y1 - y) * PX
        self.body.append(f'<ellipse cx="{X:.1f}" cy="{Y:.1f}" rx="{rx * PX:.1f}" ry="{ry * PX:.1f}"{attrs(style)}/>')

    def line(self, x0, y0, x1, y1, **style):
        self.path([('M', x0, y0), ('L', x1, y1)], **dict({'fill': 'none', 'stroke_linecap': 'round'}, **style))

    def screw(self, x, y, r=0.035, angle=30):
        self.circle(x, y, r, fill='url(#rivet)', stroke=INK, stroke_width=0.9)
        a = math.radians(angle)
        dx, dy = math.cos(a) * r * 0.7, math.sin(a) * r * 0.7
        self.line(x - dx, y - dy, x + dx, y + dy, stroke=INK, stroke_width=1.1)

    def write(self):
        os.makedirs(SPRITES, exist_ok=True)
        text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}">\n  <!-- {self.note} -->\n'
                f'  <defs>{"".join(self.defs)}</defs>\n  ' + '\n  '.join(self.body) + '\n</svg>\n')
        open(os.path.join(SPRITES, self.name + '.svg'), 'w').write(text)


def attrs(style):
    return ''.join(f' {k.replace("_", "-")}="{v}"' for k, v in style.items())


def vgrad(id_, stops):
    s = ''.join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{id_}" x1="0" y1="0" x2="0" y2="1">{s}</linearGradient>'


def hgrad(id_, stops):
    s = ''.join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{id_}" x1="0" y1="0" x2="1" y2="0">{s}</linearGradient>'


INK = '#15181b'
GM = vgrad('gm', [(0, '#80888f'), (0.06, '#5d646b'), (0.5, '#454b51'), (1, '#25292d')])
GMD = vgrad('gmd', [(0, '#4c5259'), (0.5, '#32363b'), (1, '#1c1f22')])
CYL = vgrad('cyl', [(0, '#23272b'), (0.2, '#8a929a'), (0.38, '#5a6168'), (0.78, '#2b2f33'), (1, '#15181b')])
OLIVE = vgrad('olive', [(0, '#7d8350'), (0.18, '#60663a'), (0.6, '#474c2a'), (1, '#2b2e19')])
OLIVE_CYL = vgrad('olivecyl', [(0, '#3a3e22'), (0.22, '#858b58'), (0.45, '#5c6237'), (0.85, '#33371e'),
                               (1, '#22250f')])
RUBBER = vgrad('rubber', [(0, '#3c3c3c'), (1, '#141414')])
RIVET = ('<radialGradient id="rivet" cx="0.35" cy="0.3" r="0.75"><stop offset="0" stop-color="#b0b7be"/>'
         '<stop offset="0.45" stop-color="#5d636a"/><stop offset="1" stop-color="#23272b"/></radialGradient>')
BRASS = vgrad('brass', [(0, '#f3dc92'), (0.35, '#d2a84c'), (0.75, '#9a7430'), (1, '#5e441a')])


# --- the parts -----------------------------------------------------------------------------------------------
def body():
    s = Sheet('body', -4.05, -2.2, 1.45, 1.62,
              'RG7 receiver: rotor housing, drive motor, carry handle, rear plate, pistol grip and trigger guard.')
    s.defs += [GM, GMD, CYL, OLIVE_CYL, RUBBER, RIVET]
    # Pistol grip behind everything, raked back.
    s.path([('M', -3.42, -0.7), ('L', -2.98, -0.7), ('C', -3.0, -1.2, -3.1, -1.65, -3.2, -2.0),
            ('Q', -3.26, -2.14, -3.42, -2.14), ('L', -3.66, -2.12), ('Q', -3.82, -2.08, -3.8, -1.94),
            ('C', -3.72, -1.5, -3.55, -1.1, -3.42, -0.7), ('Z',)],
           fill='url(#rubber)', stroke=INK, stroke_width=1.6, stroke_linejoin='round')
    for i in range(10):  # grip ribs, edge to edge
        y = -0.9 - i * 0.11
        d = -0.7 - y
        xl, xr = -3.42 - d * 0.277 + 0.07, -2.98 - d * 0.17 - 0.07
        s.line(xl, y, xr, y + 0.04, stroke='#4a4a4a', stroke_width=1.6, stroke_opacity=0.8)
    s.path([('M', -3.34, -0.78), ('C', -3.45, -1.2, -3.6, -1.6, -3.68, -1.98)], fill='none', stroke='#5a5a5a',
           stroke_width=1.5, stroke_opacity=0.6, stroke_linecap='round')
    # Trigger guard.
    s.path([('M', -2.95, -0.7), ('C', -2.95, -1.15, -2.9, -1.32, -2.6, -1.34), ('L', -2.15, -1.34),
            ('Q', -2.02, -1.34, -2.02, -1.2), ('L', -2.02, -0.7)],
           fill='none', stroke=INK, stroke_width=9, stroke_linejoin='round')
    s.path([('M', -2.95, -0.7), ('C', -2.95, -1.15, -2.9, -1.32, -2.6, -1.34), ('L', -2.15, -1.34),
            ('Q', -2.02, -1.34, -2.02, -1.2), ('L', -2.02, -0.7)],
           fill='none', stroke='#3d4349', stroke_width=6, stroke_linejoin='round')
    # Carry handle on two posts.
    for x in (-3.05, -1.85):
        s.poly([(x - 0.09, 0.7), (x + 0.09, 0.7), (x + 0.06, 1.3), (x - 0.06, 1.3)], fill='url(#gmd)', stroke=INK,
               stroke_width=1.3, stroke_linejoin='round')
    s.rect(-3.3, 1.26, -1.6, 1.5, 0.11, fill='url(#rubber)', stroke=INK, stroke_width=1.5)
    for i in range(7):
        x = -3.12 + i * 0.22
        s.line(x, 1.3, x, 1.46, stroke='#4d4d4d', stroke_width=1.6, stroke_opacity=0.8)
    # Drive motor on top of the receiver, with its cable running back.
    s.path([('M', -1.45, 0.95), ('C', -2.3, 1.05, -2.6, 0.9, -2.75, 0.74)], fill='none', stroke=INK,
           stroke_width=8, stroke_linecap='round')
    s.path([('M', -1.45, 0.95), ('C', -2.3, 1.05, -2.6, 0.9, -2.75, 0.74)], fill='none', stroke='#2d2d2d',
           stroke_width=5, stroke_linecap='round')
    s.rect(-1.5, 0.7, 0.55, 1.2, 0.1, fill='url(#olivecyl)', stroke=INK, stroke_width=1.6)
    for i in range(13):
        x = -1.3 + i * 0.12
        s.line(x, 0.74, x, 1.16, stroke='#2a2d17', stroke_width=2.2, stroke_opacity=0.85)
        s.line(x + 0.03, 0.76, x + 0.03, 1.14, stroke='#9ca06c', stroke_width=0.8, stroke_opacity=0.5)
    s.rect(-1.55, 0.72, -1.38, 1.18, 0.05, fill='url(#gmd)', stroke=INK, stroke_width=1.2)
    s.rect(0.45, 0.74, 0.6, 1.16, 0.05, fill='url(#gmd)', stroke=INK, stroke_width=1.2)
    # Receiver: a bevel at the top front where it meets the rotor housing.
    s.path([('M', -3.6, -0.63), ('Q', -3.6, -0.72, -3.5, -0.72), ('L', 0.68, -0.72), ('Q', 0.78, -0.72, 0.78, -0.62),
            ('L', 0.78, 0.42), ('L', 0.42, 0.72), ('L', -3.5, 0.72), ('Q', -3.6, 0.72, -3.6, 0.63), ('Z',)],
           fill='url(#gm)', stroke=INK, stroke_width=1.8, stroke_linejoin='round')
    s.line(-3.48, 0.66, 0.38, 0.66, stroke='#a3abb3', stroke_width=1.2, stroke_opacity=0.55)
    s.line(0.45, 0.66, 0.72, 0.43, stroke='#a3abb3', stroke_width=1.0, stroke_opacity=0.4)
    s.line(-3.5, 0.05, 0.7, 0.05, stroke='#1e2226', stroke_width=1.4, stroke_opacity=0.8)
    s.line(-3.5, 0.035, 0.7, 0.035, stroke='#7d858d', stroke_width=0.8, stroke_opacity=0.4)
    # Lower rail.
    s.rect(-3.5, -0.72, 0.7, -0.58, 0.03, fill='url(#gmd)', stroke=INK, stroke_width=1)
    # The side cover with its screws, and heat vents ahead of it.
    s.rect(-2.85, -0.48, -0.75, 0.5, 0.06, fill='url(#gmd)', stroke=INK, stroke_width=1.3)
    s.line(-2.8, 0.45, -0.8, 0.45, stroke='#70787f', stroke_width=0.9, stroke_opacity=0.5)
    for x in (-2.72, -1.8, -0.88):
        for y in (-0.37, 0.39):
            s.screw(x, y, 0.032, 20 + 40 * x)
    for i in range(5):
        x = -0.5 + i * 0.2
        s.path([('M', x, -0.35), ('L', x + 0.1, 0.38)], fill='none', stroke='#0d0f11', stroke_width=7,
               stroke_linecap='round')
        s.path([('M', x + 0.012, -0.33), ('L', x + 0.108, 0.36)], fill='none', stroke='#5a6168', stroke_width=1,
               stroke_linecap='round', stroke_opacity=0.6)
    # A data plate.
    s.rect(-2.6, -0.22, -1.2, 0.2, 0.03, fill='#2a2e33', stroke='#0e1012', stroke_width=1)
    for i, w in enumerate((1.1, 0.8, 0.95)):
        s.line(-2.5, 0.1 - i * 0.11, -2.5 + w, 0.1 - i * 0.11, stroke='#9aa1a8', stroke_width=2.4,
               stroke_opacity=0.55)
    # The feeder under the receiver that the box's chute plugs into.
    s.rect(-1.65, -0.86, -0.35, -0.7, 0.04, fill='url(#gmd)', stroke=INK, stroke_width=1.3)
    s.screw(-1.55, -0.78, 0.03)
    s.screw(-0.45, -0.78, 0.03)
    # Feed port underneath and the ejection chute at the front.
    s.rect(0.12, -0.72, 0.62, -0.46, 0.04, fill='#0b0d0f', stroke=INK, stroke_width=1.2)
    s.line(0.16, -0.5, 0.58, -0.5, stroke='#50575e', stroke_width=1, stroke_opacity=0.7)
    # Rear plate.
    s.rect(-3.78, -0.85, -3.52, 0.85, 0.06, fill='url(#gmd)', stroke=INK, stroke_width=1.5)
    for y in (-0.66, 0.66):
        s.screw(-3.65, y, 0.04)
    # Lamp socket beside the switch (the lit lens is its own part).
    s.circle(SWITCH[0] + 0.36, SWITCH[1], 0.075, fill='#1a1d20', stroke=INK, stroke_width=1.2)
    s.circle(SWITCH[0] + 0.36, SWITCH[1], 0.05, fill='#3b1512')
    s.circle(SWITCH[0] + 0.345, SWITCH[1] + 0.015, 0.015, fill='#a0504a', opacity='0.6')
    # Switch boss plate.
    s.rect(SWITCH[0] - 0.16, SWITCH[1] - 0.16, SWITCH[0] + 0.16, SWITCH[1] + 0.16, 0.05, fill='url(#gmd)',
           stroke=INK, stroke_width=1.2)
    # Rotor housing: a stepped drum the cluster turns in.
    r0, r1 = 0.5, 0.42
    s.poly([(0.74, AXIS_Y - r0), (HUB_X, AXIS_Y - r1), (HUB_X, AXIS_Y + r1), (0.74, AXIS_Y + r0)], fill='url(#cyl)',
           stroke=INK, stroke_width=1.6, stroke_linejoin='round')
    for x in (0.9, 1.05, 1.2):
        rr = r0 + (r1 - r0) * (x - 0.74) / (HUB_X - 0.74)
        s.line(x, AXIS_Y - rr + 0.02, x, AXIS_Y + rr - 0.02, stroke='#15181b', stroke_width=1.6,
               stroke_opacity=0.8)
    s.rect(HUB_X - 0.05, AXIS_Y - r1 - 0.02, HUB_X + 0.05, AXIS_Y + r1 + 0.02, 0.02, fill='url(#gmd)',
           stroke=INK, stroke_width=1)
    s.write()
    return s


def barrel():
    length = BARREL_X1 - BARREL_X0
    s = Sheet('barrel', 0, -BARREL_D / 2 - 0.01, length, BARREL_D / 2 + 0.01,
              'RG7 barrel, one of seven; muzzle on the right.')
    s.defs += [CYL]
    s.rect(0, -BARREL_D / 2, length, BARREL_D / 2, BARREL_D / 2 * 0.6, fill='url(#cyl)', stroke=INK,
           stroke_width=1.2)
    s.line(0.1, BARREL_D * 0.2, length - 0.12, BARREL_D * 0.2, stroke='#b4bcc4', stroke_width=1,
           stroke_opacity=0.45)
    # Muzzle crown and a heat ring at the breech.
    s.rect(length - 0.1, -BARREL_D / 2, length, BARREL_D / 2, 0.02, fill='#1c1f22', stroke=INK, stroke_width=1)
    s.rect(0.35, -BARREL_D / 2, 0.45, BARREL_D / 2, 0.01, fill='#25292d', opacity='0.8')
    s.write()
    return s


def clamp(name, width):
    h = RING_R + BARREL_D / 2 + 0.05
    s = Sheet(name, -width / 2 - 0.02, -h - 0.02, width / 2 + 0.02, h + 0.02,
              'RG7 barrel clamp: a band round the seven barrels, seen edge on.')
    s.defs += [GM, RIVET]
    s.rect(-width / 2, -h, width / 2, h, 0.05, fill='url(#gm)', stroke=INK, stroke_width=1.5)
    s.line(-width / 2 + 0.03, h - 0.04, width / 2 - 0.03, h - 0.04, stroke='#b0b8c0', stroke_width=1,
           stroke_opacity=0.5)
    s.line(-width / 2 + 0.05, -h + 0.06, -width / 2 + 0.05, h - 0.06, stroke='#1b1e21', stroke_width=1.2,
           stroke_opacity=0.7)
    s.screw(0, h - 0.08, 0.035, 60)
    s.screw(0, -h + 0.08, 0.035, 10)
    s.write()
    return s


def box():
    s = Sheet('box', -1.14, -0.78, 1.14, 1.0, 'RG7 ammunition box with its feed chute; the chute rises into the '
              'receiver.')
    s.defs += [OLIVE, GMD, RIVET, BRASS,
               vgrad('chute', [(0, '#3c4024'), (0.5, '#2b2e19'), (1, '#1d1f10')])]
    top = 0.42
    # Flexible chute: a ribbed sleeve from the lid up to the feed port.
    s.path([('M', -0.42, top - 0.02), ('C', -0.45, 0.7, -0.6, 0.8, -0.55, 0.98), ('L', 0.55, 0.98),
            ('C', 0.58, 0.8, 0.35, 0.7, 0.18, top - 0.02), ('Z',)], fill='url(#chute)', stroke=INK,
           stroke_width=1.5, stroke_linejoin='round')
    for i in range(6):
        t = i / 5
        y = top + 0.05 + t * 0.48
        xl = -0.43 - 0.12 * t
        xr = 0.2 + 0.34 * t
        s.line(xl + 0.02, y, xr - 0.02, y, stroke='#151709', stroke_width=2.2, stroke_opacity=0.9)
        s.line(xl + 0.03, y + 0.02, xr - 0.03, y + 0.02, stroke='#6a6f42', stroke_width=0.8, stroke_opacity=0.6)
    # A round showing where the chute meets the lid.
    s.rect(-0.34, top - 0.02, 0.1, top + 0.06, 0.03, fill='url(#brass)', stroke=INK, stroke_width=0.8)
    # The box.
    s.rect(-1.1, -0.74, 1.1, top, 0.07, fill='url(#olive)', stroke=INK, stroke_width=1.8)
    s.rect(-1.1, top - 0.14, 1.1, top, 0.05, fill='url(#olive)', stroke=INK, stroke_width=1.4)
    for x in (-0.75, -0.25, 0.25, 0.75):  # pressed stiffening ribs
        s.rect(x - 0.12, -0.62, x + 0.12, 0.16, 0.04, fill='none', stroke='#2a2d18', stroke_width=2)
        s.line(x - 0.1, 0.14, x + 0.1, 0.14, stroke='#9ba06e', stroke_width=0.8, stroke_opacity=0.5)
    # Stencil marks: a bar and three chevrons.
    s.rect(-0.95, -0.68, -0.35, -0.63, 0.01, fill='#d9c27a', opacity='0.85')
    for i in range(3):
        x = 0.45 + i * 0.14
        s.path([('M', x, -0.62), ('L', x + 0.06, -0.68), ('L', x + 0.12, -0.62)], fill='none', stroke='#d9c27a',
               stroke_width=2.2, stroke_opacity=0.85, stroke_linejoin='round')
    # Lid latch and carrying handle.
    s.rect(0.62, top - 0.32, 0.86, top - 0.1, 0.03, fill='url(#gmd)', stroke=INK, stroke_width=1.2)
    s.screw(0.74, top - 0.21, 0.03)
    s.path([('M', -0.85, top - 0.14), ('L', -0.85, top - 0.02), ('L', -0.5, top - 0.02), ('L', -0.5, top - 0.14)],
           fill='none', stroke=INK, stroke_width=5, stroke_linejoin='round')
    s.path([('M', -0.85, top - 0.14), ('L', -0.85, top - 0.02), ('L', -0.5, top - 0.02), ('L', -0.5, top - 0.14)],
           fill='none', stroke='#555b60', stroke_width=2.5, stroke_linejoin='round')
    s.write()
    return s


def trigger():
    s = Sheet('trigger', -0.12, -0.5, 0.16, 0.06, 'RG7 trigger blade; turns about its pin at the top.')
    s.defs += [GM, RIVET]
    s.path([('M', -0.07, 0.03), ('L', 0.07, 0.03), ('L', 0.07, -0.08), ('C', 0.08, -0.25, 0.02, -0.38, 0.1, -0.45),
            ('Q', 0.06, -0.49, 0.0, -0.45), ('C', -0.08, -0.35, -0.07, -0.2, -0.07, -0.08), ('Z',)],
           fill='url(#gm)', stroke=INK, stroke_width=1.3, stroke_linejoin='round')
    s.line(0.03, -0.1, 0.04, -0.36, stroke='#9aa2aa', stroke_width=1, stroke_opacity=0.6)
    s.circle(0, 0, 0.035, fill='url(#rivet)', stroke=INK, stroke_width=0.8)
    s.write()
    return s


def lever():
    s = Sheet('switch', -0.12, -0.12, 0.12, 0.42, 'RG7 spin switch: a toggle lever on its boss; tips forward when on.')
    s.defs += [GM, RIVET, vgrad('knob', [(0, '#e0553f'), (0.5, '#b3291c'), (1, '#6b140c')])]
    s.poly([(-0.035, 0), (0.035, 0), (0.025, 0.3), (-0.025, 0.3)], fill='url(#gm)', stroke=INK, stroke_width=1.1)
    s.rect(-0.06, 0.26, 0.06, 0.4, 0.05, fill='url(#knob)', stroke=INK, stroke_width=1.1)
    s.circle(-0.02, 0.36, 0.015, fill='#ffb0a0', opacity='0.6')
    s.circle(0, 0, 0.09, fill='url(#gm)', stroke=INK, stroke_width=1.2)
    s.circle(0, 0, 0.04, fill='url(#rivet)', stroke=INK, stroke_width=0.8)
    s.write()
    return s


def lamp():
    s = Sheet('lamp', -0.14, -0.14, 0.14, 0.14, 'RG7 ready lamp, lit: a green lens with its glow.')
    s.defs.append('<radialGradient id="glow" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#b8ffb0" '
                  'stop-opacity="0.9"/><stop offset="0.35" stop-color="#46e04a" stop-opacity="0.5"/>'
                  '<stop offset="1" stop-color="#1a8a20" stop-opacity="0"/></radialGradient>')
    s.circle(0, 0, 0.14, fill='url(#glow)')
    s.circle(0, 0, 0.05, fill='#5cf05a', stroke='#1f5e1f', stroke_width=1)
    s.circle(-0.015, 0.015, 0.018, fill='#eaffea', opacity='0.9')
    s.write()
    return s


def flash():
    # A rotary's flash: a short, ragged star, wider than long, from the firing barrel's muzzle (left edge).
    s = Sheet('flash', 0, -0.55, 1.3, 0.55, 'RG7 muzzle flash; the muzzle is at the left edge.')
    s.defs += ['<radialGradient id="core" cx="0.25" cy="0.5" r="0.6"><stop offset="0" stop-color="#fffbe6"/>'
               '<stop offset="0.3" stop-color="#ffd466" stop-opacity="0.85"/><stop offset="1" stop-color="#ff6a10" '
               'stop-opacity="0"/></radialGradient>',
               hgrad('tongue', [(0, '#fff3c4'), (0.5, '#ffb03a'), (1, '#ff5a00')]),
               '<filter id="soft" x="-30%" y="-30%" width="160%" height="160%"><feGaussianBlur stdDeviation="2"/>'
               '</filter>',
               '<filter id="haze" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="9"/>'
               '</filter>']
    s.ellipse(0.4, 0, 0.38, 0.3, fill='url(#core)', filter='url(#haze)')
    spikes = [(0, 1.2, 0.09), (28, 0.6, 0.07), (-28, 0.6, 0.07), (60, 0.42, 0.05), (-60, 0.42, 0.05),
              (12, 0.9, 0.05), (-14, 0.85, 0.05)]
    for ang, ln, wd in spikes:
        a = math.radians(ang)
        tip = (0.05 + math.cos(a) * ln, math.sin(a) * ln * 0.75)
        nx, ny = -math.sin(a) * wd, math.cos(a) * wd
        s.path([('M', 0.05 + nx, ny), ('Q', 0.05 + math.cos(a) * ln * 0.45 + nx * 0.8,
                                        math.sin(a) * ln * 0.34 + ny * 0.8) + tip,
                ('Q', 0.05 + math.cos(a) * ln * 0.45 - nx * 0.8, math.sin(a) * ln * 0.34 - ny * 0.8, 0.05 - nx, -ny),
                ('Z',)], fill='url(#tongue)', opacity='0.9', filter='url(#soft)')
    s.ellipse(0.16, 0, 0.16, 0.1, fill='#fffef4', filter='url(#soft)')
    s.write()
    return s


# --- the template --------------------------------------------------------------------------------------------
def obj(name, pos=None, components=None, children=None, **extra):
    o = {'name': name}
    if pos is not None:
        o['position'] = [round(v, 4) for v in pos]
    o['components'] = components or []
    if children:
        o['children'] = children
    o.update(extra)
    return o


def sprite(path, order, **extra):
    return dict({'type': 'SpriteRenderer', 'sprite': 'weapons/rg7/' + path, 'sortingOrder': order}, **extra)


def curve(prop, keys, path=None):
    c = {'property': prop, 'keys': [[round(t, 4), round(v, 4)] for t, v in keys]}
    if path:
        c['path'] = path
    return c


def clip(name, length, curves, wrap='clampForever'):
    return {'name': name, 'length': length, 'wrap': wrap, 'curves': curves}


def collider(w, h, offset=(0, 0)):
    return {'type': 'BoxCollider', 'useSpriteBounds': False, 'size': [w, h], 'offset': list(offset)}


def particles(**f):
    base = {'type': 'ParticleSystem', 'playOnAwake': False, 'looping': False, 'rateOverTime': 0}
    base.update(f)
    return base


def template(sheets):
    kick = 0.07
    # Top-level parts kick back together; the root stays put so it never fights a drag.
    movers = {}

    def mover(name, pos):
        # Centred on the gun's own span, so the gun view's origin is the middle of the gun.
        pos = (pos[0] + SHIFT[0], pos[1] + SHIFT[1], pos[2])
        movers[name] = pos
        return pos

    bx, by = sheets['body'].centre()
    barrels = []
    for k in range(BARRELS):
        a = 2 * math.pi * k / BARRELS
        barrels.append(obj(f'barrel{k + 1}', (sheets['barrel'].centre()[0] + BARREL_X0 - HUB_X,
                                              RING_R * math.cos(a), RING_R * math.sin(a)),
                           [sprite('barrel', 7), {'type': 'cev', 'circle': 0, 'rotateFloat': 1}]))
    tp = TRIGGER
    trig_centre = sheets['trigger'].centre()
    flash_at = (MUZZLE[0] + 0.55 - tp[0], MUZZLE[1] - tp[1])  # the flash's left edge at the muzzle
    lever_centre = sheets['switch'].centre()
    box_centre = sheets['box'].centre()
    children = [
        obj('body', mover('body', (bx, by, 0)), [sprite('body', 10)]),
        obj('Cylindar', mover('Cylindar', (HUB_X, AXIS_Y, 0)),
            [{'type': 'vulcan_cyl', 'hum': 'hum', 'humFullSpeed': 1000},
             {'type': 'AudioSource', 'playOnAwake': False, 'clip': SOUNDS + 'cluster_step', 'volume': 0.8}],
            barrels),
        # The motor: a loop the cluster winds up and down with its own turning speed.
        obj('hum', (0, 0, 0), [{'type': 'AudioSource', 'playOnAwake': False, 'loop': True, 'clip': SOUNDS + 'hum',
                                'volume': 0}]),
    ]
    for name, x, w in CLAMPS:
        children.append(obj(name, mover(name, (x, AXIS_Y, 0)), [sprite(name, 12)]))
    children += [
        obj('trigger_pivot', mover('trigger_pivot', (tp[0], tp[1], 0)), [], [
            obj('trigger', (0, 0, -0.02), [
                {'type': 'trigger_script_vul', 'fireRate': 0.05, 'GunShot': SOUNDS + 'shot',
                 'Shells_falls': SOUNDS + 'shells_fall', 'Locked': 'weapons/rg7/dry_click',
                 'CauraEff': 'eject/Caure', 'bta': '.'},
                {'type': 'Animation', 'playAutomatically': False, 'clips': [
                    clip('trigger_back', 0.08, [curve('localEulerAngles.z', [(0, 0), (0.08, -16)])])]},
                {'type': 'AudioSource', 'playOnAwake': False},
                collider(0.4, 0.55, (0.02, -0.22))],
                [obj('blade', (trig_centre[0], trig_centre[1], 0), [sprite('trigger', 9)])]),
            obj('eff_pucaj', (flash_at[0], flash_at[1], 0), [
                particles(sprite='weapons/rg7/flash', simulateInWorld=False, duration=0.05,
                          bursts=[{'time': 0, 'count': 1}], startLifetime=[0.04, 0.055], startSpeed=[0, 0],
                          startSize=[1.05, 1.3], angle=[0, 0], startRotation=[-8, 8], startColor='#ffffffff',
                          endColor='#ffe0a040', sizeOverLife=[1, 1.2], sortingOrder=22, maxParticles=8)],
                [obj('smoke', (-0.45, 0, 0), [
                    particles(sprite='weapons/common/smoke', simulateInWorld=True, duration=0.05,
                              bursts=[{'time': 0, 'count': 2}], startLifetime=[0.6, 1.1], startSpeed=[0.5, 1.3],
                              startSize=[0.3, 0.55], angle=[-20, 50], gravity=-0.45, drag=2.2,
                              startRotation=[0, 360], angularVelocity=[-90, 90], startColor='#dcdcdc70',
                              endColor='#bdbdbd00', sizeOverLife=[0.7, 2.4], sortingOrder=21, maxParticles=60)]),
                 obj('sparks', (-0.5, 0, 0), [
                     particles(sprite='weapons/common/spark', simulateInWorld=True, duration=0.05,
                               bursts=[{'time': 0, 'count': 3}], startLifetime=[0.08, 0.18],
                               startSpeed=[4, 8], startSize=[0.04, 0.07], angle=[-25, 25], gravity=2,
                               startColor='#fff0b0ff', endColor='#ff800000', sortingOrder=23, maxParticles=40)])]),
        ]),
        obj('lock_pivot', mover('lock_pivot', (SWITCH[0], SWITCH[1], 0)), [], [
            obj('lock', (0, 0, -0.02), [
                {'type': 'lock_script_vul', 'start_gun': SOUNDS + 'switch', 'minigun_end': SOUNDS + 'run_down'},
                {'type': 'Animation', 'playAutomatically': False, 'clips': [
                    clip('locked_auto', 0.12, [curve('localEulerAngles.z', [(0, 28), (0.12, -28)], 'lever'),
                                               curve('color.a', [(0, 0), (0.05, 1)], 'lamp')]),
                    clip('auto_locked', 0.12, [curve('localEulerAngles.z', [(0, -28), (0.12, 28)], 'lever'),
                                               curve('color.a', [(0, 1), (0.12, 0)], 'lamp')])]},
                {'type': 'AudioSource', 'playOnAwake': False},
                collider(0.45, 0.6, (0.04, 0.12))], [
                obj('lever', (0, 0, 0), [], [obj('art', (lever_centre[0], lever_centre[1], 0),
                                                 [sprite('switch', 11)])], rotation=[0, 0, 28]),
                obj('lamp', (0.36, 0, 0), [sprite('lamp', 12, color='#ffffff00')])])]),
        obj('box_mount', mover('box_mount', (0, 0, 0)), [], [
            obj('clip_full', (BOX[0], BOX[1], 0), [
                {'type': 'Animation', 'clip': 'out', 'playAutomatically': True, 'clips': [
                    clip('out', 0.05, [curve('localPosition.y', [(0, BOX[1] - BOX_DROP)])]),
                    clip('clip_up', 0.24, [curve('localPosition.y', [(0, BOX[1] - BOX_DROP), (0.18, BOX[1] + 0.03),
                                                                      (0.24, BOX[1])])]),
                    clip('clip_down', 0.3, [curve('localPosition.y', [(0, BOX[1]), (0.3, BOX[1] - BOX_DROP)])])]},
                {'type': 'AudioSource', 'playOnAwake': False}], [
                obj('box', (box_centre[0], box_centre[1], -0.02), [
                    sprite('box', 9), {'type': 'clip_script_vul', 'clip_in': SOUNDS + 'box_in',
                                       'clip_out': SOUNDS + 'box_out'},
                    collider(2.2, 1.2, (0, -0.3))])])]),
        obj('eject', mover('eject', (EJECT[0], EJECT[1], 0)), [], [
            obj('Caure', None, [particles(sprite='weapons/common/shell', simulateInWorld=True,
                                          startLifetime=[0.9, 1.2], startSpeed=[1.6, 2.8], startSize=[0.17, 0.19],
                                          angle=[235, 290], gravity=14, startRotation=[0, 360],
                                          angularVelocity=[-900, 900], startColor='#ffffffff',
                                          endColor='#ffffffff', sortingOrder=16, maxParticles=60)])]),
        obj('gui_bullets', None, [{'type': 'bullets_vul'}]),
    ]
    recoil = []
    for name, pos in movers.items():
        recoil.append(curve('localPosition.x', [(0, pos[0]), (0.06, pos[0] - kick)], name))
    # The cluster also dips a hair: the gun climbs as it kicks.
    recoil.append(curve('localPosition.y', [(0, AXIS_Y + SHIFT[1]), (0.06, AXIS_Y + SHIFT[1] - 0.015)], 'Cylindar'))
    span_x0, span_x1 = -3.85, BARREL_X1
    root = obj('rg7', (0, 0, 0), [
        {'type': 'gun_tool_buttons', 'parts': ['trigger_pivot/trigger', 'lock_pivot/lock', '', 'box_mount/clip_full/box',
                                               '', '', '', '', ''],
         'labels': ['Trigger', 'Motor switch', '', 'Ammunition box', '', '', '', '', ''], 'guide': 'guides/rotary'},
        {'type': 'Animation', 'playAutomatically': False, 'clips': [clip('Vulcan_recoil', 0.06, recoil)]},
        collider(span_x1 - span_x0, 2.4, ((span_x0 + span_x1) / 2 + SHIFT[0], -0.2 + SHIFT[1])),
        {'type': '_drag'}], children, scale=[SCALE, SCALE, 1])
    os.makedirs(os.path.dirname(TEMPLATE), exist_ok=True)
    with open(TEMPLATE, 'w') as f:
        json.dump(root, f, indent=1, ensure_ascii=False)
        f.write('\n')


if __name__ == '__main__':
    sheets = {s.name: s for s in (body(), barrel(), box(), trigger(), lever(), lamp(), flash())}
    for name, x, w in CLAMPS:
        sheets[name] = clamp(name, w)
    template(sheets)
    print('wrote', SPRITES, 'and', TEMPLATE)
