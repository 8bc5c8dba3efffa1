#!/usr/bin/env python3
"""Writes the two loose-round templates: content/Prefab/ShellAnimHold.json (an ejected shell) and
content/Prefab/AnimHold_Bullet_Rif.json (a round thrown out by a handle).

Each holds five fall clips; the object picks one at random when it starts, and every clip ends by calling
UnistiME, which removes it. Run after changing the arcs: python3 tools/content/make_loose_rounds.py
"""
import json
import os

PREFAB = os.path.join(os.path.dirname(__file__), "..", "..", "content", "Prefab")

# (up, sideways at the top, sideways at the end, drop, turns, seconds): five different arcs out of the port.
SHELL_ARCS = [(1.3, 0.5, 1.4, -5.5, 2.0, 0.85), (1.7, 0.2, 0.7, -5.8, 2.6, 0.95), (1.0, 0.8, 2.1, -5.2, 1.5, 0.8),
              (1.5, -0.1, -0.5, -5.6, 3.0, 0.9), (1.2, 0.4, 1.0, -6.0, -1.8, 0.88)]
ROUND_ARCS = [(0.6, 0.3, 0.9, -4.8, 0.8, 0.75), (0.8, 0.1, 0.4, -5.0, 1.1, 0.8), (0.5, 0.5, 1.3, -4.6, -0.7, 0.72),
              (0.7, -0.1, -0.3, -5.1, 1.4, 0.82), (0.9, 0.2, 0.8, -4.9, -1.2, 0.78)]


def fall_clip(name, arc):
    up, side_top, side_end, drop, turns, length = arc
    top = length * 0.28
    return {"name": name, "length": length, "wrap": "clampForever",
            "curves": [
                {"property": "localPosition.x", "keys": [[0, 0], [top, side_top], [length, side_end]]},
                # Up fast, a short hang at the top, then a fall that speeds up.
                {"property": "localPosition.y",
                 "keys": [[0, 0], [top * 0.6, up * 0.85], [top, up], [top + (length - top) * 0.45, up + drop * 0.3],
                          [length, drop]]},
                {"property": "localEulerAngles.z", "keys": [[0, 0], [length, -360 * turns]]}],
            "events": [{"time": length, "method": "UnistiME"}]}


def loose(name, behaviour, stem, arcs, order):
    clips = [fall_clip(f"{stem}{i + 1}", arc) for i, arc in enumerate(arcs)]
    return {"name": name, "components": [
        {"type": "SpriteRenderer", "sortingOrder": order},
        {"type": "Animation", "clips": clips, "playAutomatically": False},
        behaviour,
        {"type": "bullet_des_script"}]}


def write(name, doc):
    os.makedirs(PREFAB, exist_ok=True)
    with open(os.path.join(PREFAB, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("ShellAnimHold", loose("ShellAnimHold", {"type": "CaureRif"}, "m16_shell_anim_", SHELL_ARCS, 30))
    write("AnimHold_Bullet_Rif", loose("AnimHold_Bullet_Rif", {"type": "MeciRif"}, "t21_bullet_anim_", ROUND_ARCS, 30))
