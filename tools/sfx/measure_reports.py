#!/usr/bin/env python3
"""Figures for gun reports, from `sfx --analyze` and `sfx --bands`: loudness, body, how fast the report dies, and
how far apart two reports sound.

  measure_reports.py SFX WAV...             one line per report: peak, RMS, loudness, body, decay to -20 dB
  measure_reports.py SFX --pair A B         envelope, spectral and band distance of two reports
  measure_reports.py SFX --table WAV...     a Markdown table: per report loudness, RMS, body, decay, its nearest
                                            neighbour by band distance, and whether it clicks
  measure_reports.py SFX --check ASSETS     the reports' figures against their targets (below); exit 1 if missed
  measure_reports.py SFX --sets ASSETS      the handling sets: every clip against every other set's clip of the
                                            same action by envelope distance; exit 1 below 2 dB

Loudness: the RMS of the 100 ms from the onset (the first sample within 20 dB of the peak). Body: the RMS of
20-100 ms after the onset, relative to the loudness: how much of the report is more than its crack. Decay: from
the loudest 10 ms window to the first window 20 dB below it. A click: a report that falls 20 dB within 20 ms.

Envelope distance: the mean gap, in dB, between the two 10 ms RMS envelopes over the first 400 ms, each taken
relative to its own loudest window. Spectral distance: the mean gap, in dB, between the low, mid and high power
shares of the two over the first 200 ms. Band distance: the RMS difference, in dB, of the two 32-band log spectra
(40 Hz to 16 kHz, log-spaced, 400 ms from the onset, each relative to its own total). Two renders of one recipe
score 0 on all three.

Targets (--check): every pair of reports at least 4.5 dB apart by band distance, the loudest and quietest within
6 dB, none a click.
"""
import itertools
import json
import math
import os
import subprocess
import sys

BAND_GAP_DB = 4.5
LOUDNESS_SPREAD_DB = 6.0
SET_GAP_DB = 2.0


def analyze(sfx, wav):
    out = subprocess.run([sfx, "--analyze", wav, "10"], capture_output=True, text=True, check=True).stdout.splitlines()
    head = out[0].split()
    info = {"peak": float(head[head.index("peak") + 1]), "rms": float(head[head.index("rms") + 1])}
    rows = []
    for line in out[2:]:
        f = line.split()
        if f[0] == "loudness":
            info["loudness"] = float(f[1])
            info["onset"] = float(f[-2])
            continue
        rows.append({"t": float(f[0]), "rms": float(f[1]),
                     "bands": [max(0.5, float(x.rstrip("%"))) for x in f[4:7]]})
    info["rows"] = rows
    bands = subprocess.run([sfx, "--bands", wav], capture_output=True, text=True, check=True).stdout.split()
    info["log_bands"] = [float(b) for b in bands]
    return info


def body_db(a):
    """RMS of 20-100 ms after the onset, relative to the loudness."""
    rows = [r for r in a["rows"] if a["onset"] + 20 <= r["t"] + 5 < a["onset"] + 100]
    sq = [10 ** (r["rms"] / 10) for r in rows]
    return 10 * math.log10(sum(sq) / len(sq)) - a["loudness"] if sq else -200.0


def decay_ms(rows):
    top = max(range(len(rows)), key=lambda i: rows[i]["rms"])
    for r in rows[top:]:
        if r["rms"] <= rows[top]["rms"] - 20:
            return r["t"] - rows[top]["t"]
    return float("inf")


def clicks(a):
    return decay_ms(a["rows"]) <= 20


def band_distance(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a["log_bands"], b["log_bands"])) / len(a["log_bands"]))


def envelope_distance(a, b):
    ea, eb = [r for r in a["rows"] if r["t"] < 400], [r for r in b["rows"] if r["t"] < 400]
    ma, mb = max(r["rms"] for r in ea), max(r["rms"] for r in eb)
    n = min(len(ea), len(eb))
    return sum(abs((max(-90, ea[i]["rms"]) - ma) - (max(-90, eb[i]["rms"]) - mb)) for i in range(n)) / n


def pair(a, b):
    env = envelope_distance(a, b)
    ea, eb = [r for r in a["rows"] if r["t"] < 400], [r for r in b["rows"] if r["t"] < 400]
    sa, sb = [r for r in ea if r["t"] < 200], [r for r in eb if r["t"] < 200]
    m = min(len(sa), len(sb))
    spectrum = sum(abs(10 * math.log10(sa[i]["bands"][k] / sb[i]["bands"][k])) for i in range(m) for k in range(3)) / (3 * m)
    return env, spectrum, band_distance(a, b)


def name_of(wav):
    return os.path.basename(os.path.dirname(wav))


def table(sfx, wavs):
    found = {name_of(w): analyze(sfx, w) for w in wavs}
    lines = ["| report | loudness 100 ms | whole RMS | body | decay -20 dB | nearest | band distance | click |",
             "|---|---|---|---|---|---|---|---|"]
    for n, a in found.items():
        near, gap = min(((m, band_distance(a, b)) for m, b in found.items() if m != n), key=lambda p: p[1])
        lines.append(f"| {n} | {a['loudness']:.1f} | {a['rms']:.1f} | {body_db(a):.1f} | {decay_ms(a['rows']):.0f} ms "
                     f"| {near} | {gap:.2f} | {'yes' if clicks(a) else ''} |")
    return found, "\n".join(lines)


def report_wavs(assets):
    guns = json.load(open(os.path.join(os.path.dirname(__file__), "..", "..", "content", "guns.json")))["guns"]
    return [os.path.join(assets, "weapons", g["slug"], "shot.wav") for g in guns]


def check(sfx, assets):
    found, text = table(sfx, report_wavs(assets))
    print(text)
    bad = []
    for (n, a), (m, b) in itertools.combinations(found.items(), 2):
        if band_distance(a, b) < BAND_GAP_DB:
            bad.append(f"{n} and {m} are {band_distance(a, b):.2f} dB apart (want {BAND_GAP_DB})")
    loud = {n: a["loudness"] for n, a in found.items()}
    spread = max(loud.values()) - min(loud.values())
    if spread > LOUDNESS_SPREAD_DB:
        bad.append(f"loudness spreads {spread:.1f} dB (want {LOUDNESS_SPREAD_DB})")
    bad += [f"{n} clicks" for n, a in found.items() if clicks(a)]
    pairs = len(found) * (len(found) - 1) // 2
    print(f"\n{pairs} pairs, closest {min(band_distance(a, b) for (_, a), (_, b) in itertools.combinations(found.items(), 2)):.2f} dB; "
          f"loudness {min(loud.values()):.1f} .. {max(loud.values()):.1f} dBFS ({spread:.1f} dB)")
    for b in bad:
        print("MISSED:", b)
    return 1 if bad else 0


# The actions a handling set may sound, each the clip names a set gives it.
ACTIONS = {
    "handle back": ["handle_back"], "handle forward": ["handle_forward"],
    "load": ["mag_in", "box_in", "belt_rattle"], "unload": ["mag_out", "box_out"],
    "shells": ["shell_drop1", "shell_drop2", "shell_drop3", "shell_fall", "shells", "shells_fall"],
    "round": ["round_drop"], "dry click": ["dry_click"], "selector": ["selector"], "stock": ["stock_swing", "stock_fold"],
    "cover open": ["cover_open"], "cover close": ["cover_close"],
}


def sets_of(assets):
    guns = json.load(open(os.path.join(os.path.dirname(__file__), "..", "..", "content", "guns.json")))["guns"]
    names = sorted({g["handling"] for g in guns})
    out = {}
    for s in names:
        folder = os.path.join(assets, "weapons", s)
        out[s] = {action: [os.path.join(folder, c + ".wav") for c in clips if os.path.exists(os.path.join(folder, c + ".wav"))]
                  for action, clips in ACTIONS.items()}
    return out


def check_sets(sfx, assets):
    sets = sets_of(assets)
    cache = {}

    def get(w):
        if w not in cache:
            cache[w] = analyze(sfx, w)
        return cache[w]

    bad, closest = [], {}
    for action in ACTIONS:
        for (s, a), (t, b) in itertools.combinations(sets.items(), 2):
            for wa in a[action]:
                for wb in b[action]:
                    d = envelope_distance(get(wa), get(wb))
                    key = action
                    if key not in closest or d < closest[key][0]:
                        closest[key] = (d, f"{s}/{os.path.basename(wa)[:-4]} ~ {t}/{os.path.basename(wb)[:-4]}")
                    if d < SET_GAP_DB:
                        bad.append(f"{action}: {s}/{os.path.basename(wa)} and {t}/{os.path.basename(wb)} {d:.2f} dB")
    print("| action | closest pair of sets | envelope distance |\n|---|---|---|")
    for action, (d, what) in closest.items():
        print(f"| {action} | {what} | {d:.2f} |")
    for b in bad:
        print("MISSED:", b)
    return 1 if bad else 0


if __name__ == "__main__":
    if len(sys.argv) >= 5 and sys.argv[2] == "--pair":
        env, spectrum, bands = pair(analyze(sys.argv[1], sys.argv[3]), analyze(sys.argv[1], sys.argv[4]))
        print(f"envelope {env:.1f} dB  spectrum {spectrum:.1f} dB  bands {bands:.2f} dB")
    elif len(sys.argv) >= 4 and sys.argv[2] == "--table":
        print(table(sys.argv[1], sys.argv[3:])[1])
    elif len(sys.argv) == 4 and sys.argv[2] == "--check":
        sys.exit(check(sys.argv[1], sys.argv[3]))
    elif len(sys.argv) == 4 and sys.argv[2] == "--sets":
        sys.exit(check_sets(sys.argv[1], sys.argv[3]))
    elif len(sys.argv) >= 3:
        for wav in sys.argv[2:]:
            a = analyze(sys.argv[1], wav)
            print(f"{wav}: peak {a['peak']:.1f} dBFS  rms {a['rms']:.1f} dBFS  loudness {a['loudness']:.1f} dBFS  "
                  f"body {body_db(a):.1f} dB  decay to -20 dB {decay_ms(a['rows']):.0f} ms")
    else:
        sys.exit(__doc__)
