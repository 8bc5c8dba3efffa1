#!/usr/bin/env python3
"""Writes each gun's own muzzle flash, content/sprites/weapons/<gun>/flash.svg, from a few numbers per gun (its
row's "flash" in content/guns.json): how long the flame reaches, how wide it opens, how many side prongs its flash
hider cuts, how big the fireball is and how warm it burns, in a soft glow that lights the air round the muzzle. Every flash starts at the middle of the same canvas
(x = 262, y = 80), which the particle sits on, so the flame leaves the muzzle instead of straddling it; its size on
screen is the template's particle size, by calibre.

Run it after changing a gun's numbers: python3 tools/content/make_flashes.py
"""
import math
import os

import guns

SPRITES = os.path.join(os.path.dirname(__file__), "..", "..", "content", "sprites")

# flash sprite: ((reach 0-1, opening 0-1, side prongs, fireball 0-1, warmth 0-1 (1 = deep orange), ragged 0-1), seed)
# for the rows whose flash is made here. Each row keeps its own seed, so a new gun leaves the others' flashes alone.
NUMBERS = ("reach", "opening", "prongs", "fireball", "warmth", "ragged")
FLASHES = {g["flash"]["sprite"]: (tuple(g["flash"][k] for k in NUMBERS), g["flash"]["seed"])
           for g in guns.rows() if g["flash"]["made_by"] == "tools/content/make_flashes.py"}

X0, Y0 = 262.0, 80.0


def rgb(r, g, b):
    return "#%02x%02x%02x" % (round(r), round(g), round(b))


def prong(length, angle, width):
    """A pointed tongue from the muzzle at angle (degrees, 0 = straight out)."""
    a = math.radians(angle)
    ex, ey = X0 + length * math.cos(a), Y0 - length * math.sin(a)
    nx, ny = -math.sin(a) * width, -math.cos(a) * width
    mx, my = X0 + length * 0.45 * math.cos(a), Y0 - length * 0.45 * math.sin(a)
    return (f"M{X0:.1f},{Y0:.1f} Q{mx + nx:.1f},{my + ny:.1f} {ex:.1f},{ey:.1f} "
            f"Q{mx - nx:.1f},{my - ny:.1f} {X0:.1f},{Y0:.1f} Z")


def flash_svg(reach, opening, prongs, fireball, warmth, ragged, seed):
    length = 90 + 150 * reach
    outer = rgb(255, 150 - 70 * warmth, 40 - 40 * warmth)
    middle = rgb(255, 200 - 50 * warmth, 90 - 60 * warmth)
    core = rgb(255, 247, 214 - 40 * warmth)
    shapes = [prong(length, 0, 10 + 22 * opening)]
    spread = 18 + 24 * opening
    for i in range(prongs):
        side = 1 if i % 2 == 0 else -1
        k = i // 2 + 1
        ang = side * spread * k / max(1, (prongs + 1) // 2) + math.sin(seed * 7.3 + i * 2.1) * 8 * ragged
        # Side jets stay inside the canvas: they never reach more than 66 px off the axis.
        side_len = min(length * (0.55 - 0.08 * k) * (1 + 0.2 * ragged), 66 / max(0.05, math.sin(math.radians(abs(ang)))))
        shapes.append(prong(side_len, ang, 6 + 6 * opening))
    outer_path = " ".join(shapes)
    inner_path = " ".join([prong(length * 0.72, 0, 7 + 12 * opening)] +
                          [prong(length * 0.3, s * spread * 0.6, 4 + 3 * opening) for s in (1, -1)][:min(2, prongs)])
    ball_rx, ball_ry = 30 + 60 * fireball, 18 + 34 * fireball * (0.6 + 0.4 * opening)
    sparks = []
    for i in range(3 + int(6 * ragged)):
        t = (math.sin(seed * 3.7 + i * 1.9) + 1) / 2
        u = math.sin(seed * 5.1 + i * 4.3)
        sparks.append(f'<circle cx="{X0 + 40 + t * length * 0.8:.1f}" cy="{Y0 + u * 40 * opening:.1f}" '
                      f'r="{1.2 + t:.2f}" fill="#fff1b8" filter="url(#s)" opacity="0.85"/>')
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="520" height="160" viewBox="0 0 520 160">
  <!-- made by tools/content/make_flashes.py -->
  <defs>
    <radialGradient id="ball" cx="0.3" cy="0.5" r="0.6"><stop offset="0" stop-color="{core}" stop-opacity="0.95"/><stop offset="0.4" stop-color="{middle}" stop-opacity="0.55"/><stop offset="1" stop-color="{outer}" stop-opacity="0"/></radialGradient>
    <radialGradient id="glow" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="{middle}" stop-opacity="0.45"/><stop offset="0.45" stop-color="{outer}" stop-opacity="0.16"/><stop offset="1" stop-color="{outer}" stop-opacity="0"/></radialGradient>
    <linearGradient id="flame" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="{middle}"/><stop offset="0.55" stop-color="{outer}"/><stop offset="1" stop-color="{outer}" stop-opacity="0.6"/></linearGradient>
    <filter id="b1" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="{6 + 6 * fireball:.1f}"/></filter>
    <filter id="b2" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="{1.2 + 1.2 * ragged:.1f}"/></filter>
    <filter id="b3" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="2.5"/></filter>
    <filter id="s" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="0.6"/></filter>
  </defs>
  <ellipse cx="{X0 + 30:.1f}" cy="{Y0}" rx="{120 + 60 * fireball:.1f}" ry="76" fill="url(#glow)"/>
  <ellipse cx="{X0 + ball_rx * 0.9:.1f}" cy="{Y0}" rx="{ball_rx:.1f}" ry="{ball_ry:.1f}" fill="url(#ball)" filter="url(#b1)"/>
  <path d="{outer_path}" fill="url(#flame)" opacity="0.9" filter="url(#b2)"/>
  <path d="{inner_path}" fill="{core}" filter="url(#b2)"/>
  <ellipse cx="{X0 + 18:.1f}" cy="{Y0}" rx="{14 + 14 * fireball:.1f}" ry="{9 + 8 * fireball:.1f}" fill="#ffffff" filter="url(#b3)"/>
  {"".join(sparks)}
</svg>
"""


if __name__ == "__main__":
    for sprite, (numbers, seed) in FLASHES.items():
        path = os.path.join(SPRITES, sprite + ".svg")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(flash_svg(*numbers, seed=seed))
