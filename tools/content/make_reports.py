#!/usr/bin/env python3
"""Writes every gun's report recipe, content/sounds/weapons/<slug>/shot.json, from a few numbers per gun.

A report is five parts, each one a knob here so no two guns share a voice:
  crack  the bullet's supersonic snap: high-passed white noise, a few ms (`crack_hz`, `crack_db`)
  boom   the muzzle blast's low push: a falling sine (`boom_hz`, `boom_db`, `boom_s`)
  bark   the gun's own colour, most of the body: band-passed pink noise (`bark_hz` falling to `bark_end`,
         `bark_q`, `bark_s`: how long it holds)
  ring   the metal of the action or muzzle device, a short tone (`ring_hz`, `ring_db`; 0 dB leaves it out)
  roll   the tail's grumble off the berms: low-passed brown noise (`roll_db`, `roll_s`, from `roll_at` s), into a
         room of echoes
         (`room`: the echo delays' scale, `damp_hz`, `feedback`)
The level is not here: the build renders each recipe at its gun's `report_db` from content/guns.json (the
loudness of its first 100 ms, by calibre), so a recipe only sets the shape. Run it after changing a number:
  python3 tools/content/make_reports.py
"""
import json
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# slug: (note, numbers)
GUNS = {
    "colt1895": ("An old lever-worked gun: a soft crack, a round low thump, a hollow wooden knock and a dull echo.",
                 dict(crack_hz=1648, crack_db=-6.2, boom_hz=92, boom_db=0.1, boom_s=0.16, bark_hz=527, bark_end=358,
         bark_q=4.57, bark_s=0.087, ring_hz=400, ring_db=-3.5, roll_db=-2, roll_s=0.7, room=1.1,
         damp_hz=1100, feedback=0.52)),
    "mg6": (".303 behind a cooling shroud: the crack muffled, a round bloom of low bark, a plain range echo.",
            dict(crack_hz=2273, crack_db=-12, boom_hz=154, boom_db=-1.8, boom_s=0.1, bark_hz=329, bark_end=219,
         bark_q=1.07, bark_s=0.09, ring_hz=0, ring_db=0, roll_db=-2.6, roll_s=0.65, room=0.9,
         damp_hz=800, feedback=0.5)),
    "mg8": ("7.62 short on a belt: a hard mid bark with a tinny ring of the feed tray and a quick echo.",
            dict(crack_hz=2528, crack_db=-3.5, boom_hz=195, boom_db=3.7, boom_s=0.06, bark_hz=891,
         bark_end=678, bark_q=2.74, bark_s=0.063, ring_hz=3280, ring_db=-9.3, roll_db=-10.3,
         roll_s=0.45, room=0.7, damp_hz=2173, feedback=0.42)),
    "mg10": ("7.62 short behind a birdcage: small and tidy, a high narrow bark and a short bright slap back.",
             dict(crack_hz=5089, crack_db=-4, boom_hz=170, boom_db=-11.3, boom_s=0.05, bark_hz=2439,
         bark_end=1926, bark_q=2.93, bark_s=0.132, ring_hz=2262, ring_db=-11.7, roll_db=-9,
         roll_s=0.35, room=0.55, damp_hz=4200, feedback=0.38)),
    "type99": ("7.7 mm: a dry, papery crack, a nasal upper-mid bark, little low end and a dull echo that dies early.",
               dict(crack_hz=2548, crack_db=-8.5, boom_hz=116, boom_db=-6.5, boom_s=0.05, bark_hz=1431,
         bark_end=1175, bark_q=4.01, bark_s=0.068, ring_hz=0, ring_db=0, roll_db=-5.2, roll_s=0.5,
         room=0.6, damp_hz=570, feedback=0.45)),
    "mg1": (".50 heavy: a soft-topped crack over a very deep slow boom you feel more than hear, a low dark bark "
            "and a long rolling tail off the far berms.",
            dict(crack_hz=1453, crack_db=-7.0, boom_hz=81, boom_db=5, boom_s=0.3, bark_hz=324, bark_end=177,
         bark_q=1.08, bark_s=0.11, ring_hz=0, ring_db=0, roll_db=2, roll_s=0.95, room=1.4,
         damp_hz=658, feedback=0.6)),
    "mg7": ("7.62 short, light and fast: a crisp crack, a thin bark high up, almost no low end, a hard close echo.",
            dict(crack_hz=4523, crack_db=-3.2, boom_hz=176, boom_db=-13.1, boom_s=0.04, bark_hz=3498,
         bark_end=2960, bark_q=1.15, bark_s=0.07, ring_hz=0, ring_db=0, roll_db=-8.6, roll_s=0.5,
         room=0.45, damp_hz=8000, feedback=0.35)),
    "mg4": ("7.62 short through a slotted hider: a split mid bark with a whistle of the slots, a body that holds.",
            dict(crack_hz=2336, crack_db=-1.7, boom_hz=136, boom_db=-10.2, boom_s=0.08, bark_hz=800,
         bark_end=620, bark_q=0.82, bark_s=0.14, ring_hz=2715, ring_db=-6.9, roll_db=-5.2,
         roll_s=0.55, room=0.8, damp_hz=3000, feedback=0.48)),
    "pkm": ("7.62x54R: a full, chesty bark with a hard edge, a strong low push and a long, wide echo.",
            dict(crack_hz=3890, crack_db=-2.2, boom_hz=88, boom_db=6, boom_s=0.14, bark_hz=680, bark_end=420,
         bark_q=1.48, bark_s=0.096, ring_hz=2100, ring_db=-6.0, roll_db=-0.4, roll_s=0.75,
         room=1.2, damp_hz=1047, feedback=0.55)),
    "mg2": ("12.7 heavy: a big fireball of a blast, a hard crack over a deep boom and a rumbling, long tail.",
            dict(crack_hz=1737, crack_db=0, boom_hz=55, boom_db=3.8, boom_s=0.22, bark_hz=260, bark_end=160,
         bark_q=0.82, bark_s=0.1, ring_hz=3000, ring_db=-10.0, roll_db=6, roll_s=1.0, room=1.6,
         damp_hz=608, feedback=0.7, roll_at=0.15)),
    "chauchat": ("8 mm Lebel from a long-recoil gun: a loose, rattly bark with a tinny ring of the sheet-metal "
                 "body and a woody echo.",
                 dict(crack_hz=1632, crack_db=-2.5, boom_hz=149, boom_db=-1.7, boom_s=0.09, bark_hz=913,
         bark_end=577, bark_q=1.3, bark_s=0.088, ring_hz=2300, ring_db=-3, roll_db=-1.8,
         roll_s=0.6, room=1.0, damp_hz=412, feedback=0.5)),
    "mg3": ("7.92 Mauser on a belt: a very fast, tearing crack and a firm upper bark with a long bright tail.",
            dict(crack_hz=2366, crack_db=2.5, boom_hz=85, boom_db=-1.3, boom_s=0.1, bark_hz=1585, bark_end=925,
         bark_q=0.77, bark_s=0.113, ring_hz=2064, ring_db=-12.5, roll_db=-6.3, roll_s=0.8,
         room=1.3, damp_hz=4262, feedback=0.56)),
    "huot": (".303 from a drum gun: a clean crack, a woody low-mid bark and the pan's hollow ring, a short echo.",
             dict(crack_hz=2840, crack_db=-0.6, boom_hz=115, boom_db=0.9, boom_s=0.08, bark_hz=480,
         bark_end=360, bark_q=2.5, bark_s=0.083, ring_hz=1300, ring_db=-6, roll_db=-8.3,
         roll_s=0.5, room=0.75, damp_hz=3285, feedback=0.45)),
    "r30": ("5.56 from a short rifle: the sharpest crack of all, a bright thin bark and a quick, airy echo.",
            dict(crack_hz=5020, crack_db=-8.4, boom_hz=156, boom_db=-5.9, boom_s=0.045, bark_hz=3320,
         bark_end=2490, bark_q=0.96, bark_s=0.05, ring_hz=900, ring_db=-7.2, roll_db=-3.1,
         roll_s=0.4, room=0.5, damp_hz=7000, feedback=0.4)),
    "m60": ("7.62 NATO on a belt: a broad, even bark, a solid push and a steady, even echo.",
            dict(crack_hz=1960, crack_db=-2.8, boom_hz=75, boom_db=1.5, boom_s=0.12, bark_hz=600, bark_end=330,
         bark_q=1.28, bark_s=0.126, ring_hz=0, ring_db=0, roll_db=-9.1, roll_s=0.7, room=1.0,
         damp_hz=813, feedback=0.52)),
    "rg7": ("7.62 NATO from six turning barrels: a tight crack and a short buzzing bark, so the shots at 20 a "
            "second run into a tearing roar; a steady metal ring of the cluster.",
            dict(crack_hz=1562, crack_db=-11.8, boom_hz=128, boom_db=1.0, boom_s=0.06, bark_hz=1682,
         bark_end=1156, bark_q=1.36, bark_s=0.075, ring_hz=1850, ring_db=-9, roll_db=-4,
         roll_s=0.5, room=0.85, damp_hz=2791, feedback=0.45)),
}

# Prime-ish echo delays, so the combs never line up into a tone; `room` stretches them.
TAPS = [(0.047, -14), (0.071, -15), (0.103, -16), (0.151, -17), (0.211, -18)]


def recipe(slug, note, g, seed):
    layers = [
        {"name": "crack", "wave": "white", "gain_db": g["crack_db"], "drive": 3.0, "tail_send": 0.4,
         "env": {"attack": 0.0, "hold": 0.0006, "decay": 0.004, "curve": 5},
         "filters": [{"type": "highpass", "cutoff": g["crack_hz"], "q": 0.7}]},
        {"name": "boom", "wave": "sine", "freq": g["boom_hz"], "freq_end": round(g["boom_hz"] * 0.45),
         "sweep": g["boom_s"], "gain_db": g["boom_db"], "drive": 2.0, "tail_send": 0.3,
         "env": {"attack": 0.0012, "hold": 0.01, "decay": g["boom_s"], "curve": 4.5}},
        {"name": "bark", "wave": "pink", "gain_db": 9, "drive": 2.5, "tail_send": 1.0,
         "env": {"attack": 0.0008, "hold": round(g["bark_s"] * 0.3, 4), "decay": g["bark_s"], "curve": 4.0},
         "filters": [{"type": "bandpass", "cutoff": g["bark_hz"], "cutoff_end": g["bark_end"],
                      "sweep": g["bark_s"], "q": g["bark_q"]}]},
        {"name": "roll", "wave": "brown", "delay": g.get("roll_at", 0.02), "gain_db": g["roll_db"], "tail_send": 0.8,
         "env": {"attack": 0.06, "hold": 0.04, "decay": g["roll_s"], "curve": 4.5},
         "filters": [{"type": "lowpass", "cutoff": min(2400, g["damp_hz"]), "cutoff_end": 140, "sweep": g["roll_s"],
                      "q": 0.7}]},
    ]
    if g["ring_db"] < 0:
        layers.insert(3, {"name": "ring", "wave": "triangle", "freq": g["ring_hz"],
                          "freq_end": round(g["ring_hz"] * 0.97), "gain_db": g["ring_db"], "tail_send": 0.3,
                          "env": {"attack": 0.0005, "hold": 0.004, "decay": 0.07, "curve": 5}})
    return {
        "seed": seed,
        "length": round(min(1.2, 0.45 + g["roll_s"] * 0.75), 3),
        "layers": layers,
        "tail": {"taps": [{"delay": round(d * g["room"], 4), "gain_db": db} for d, db in TAPS],
                 "feedback": g["feedback"], "damp_hz": g["damp_hz"]},
    }


def dump(slug, note, r):
    body = json.dumps(r, indent=1)
    words, lines, line = note.split(), [], "//"
    for w in words:
        if len(line) + len(w) + 1 > 116:
            lines.append(line)
            line = "//"
        line += " " + w
    lines.append(line)
    head = "\n".join("  " + l for l in lines)
    made = "  // Written by tools/content/make_reports.py from its numbers for this gun; the build sets the level."
    return "{\n" + head + "\n" + made + "\n" + body[2:]


if __name__ == "__main__":
    for i, (slug, (note, g)) in enumerate(GUNS.items()):
        path = os.path.join(ROOT, "content", "sounds", "weapons", slug, "shot.json")
        with open(path, "w") as f:
            f.write(dump(slug, note, recipe(slug, note, g, 1000 + 37 * i)) + "\n")
