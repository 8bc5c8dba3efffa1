#!/usr/bin/env python3
"""Figures for gun reports, from `sfx --analyze`: loudness, body, how fast the report dies, and how far apart two
reports sound.

  measure_reports.py SFX WAV...          one line per report: peak, RMS, body RMS (0-100 ms), decay to -20 dB
  measure_reports.py SFX --pair A B      envelope and spectral distance of two reports

Envelope distance: the mean gap, in dB, between the two 10 ms RMS envelopes over the first 400 ms, each taken
relative to its own loudest window. Spectral distance: the mean gap, in dB, between the low, mid and high power
shares of the two over the first 200 ms. Two renders of one recipe score 0 on both.
"""
import math
import subprocess
import sys


def analyze(sfx, wav):
    out = subprocess.run([sfx, "--analyze", wav, "10"], capture_output=True, text=True, check=True).stdout.splitlines()
    head = out[0].split()
    info = {"peak": float(head[head.index("peak") + 1]), "rms": float(head[head.index("rms") + 1])}
    rows = []
    for line in out[2:]:
        f = line.split()
        rows.append({"t": float(f[0]), "rms": float(f[1]),
                     "bands": [max(0.5, float(x.rstrip("%"))) for x in f[4:7]]})
    info["rows"] = rows
    return info


def body_db(rows):
    sq = [10 ** (r["rms"] / 10) for r in rows if r["t"] < 100]
    return 10 * math.log10(sum(sq) / len(sq))


def decay_ms(rows):
    top = max(range(len(rows)), key=lambda i: rows[i]["rms"])
    for r in rows[top:]:
        if r["rms"] <= rows[top]["rms"] - 20:
            return r["t"] - rows[top]["t"]
    return float("inf")


def pair(a, b):
    ea, eb = [r for r in a["rows"] if r["t"] < 400], [r for r in b["rows"] if r["t"] < 400]
    ma, mb = max(r["rms"] for r in ea), max(r["rms"] for r in eb)
    n = min(len(ea), len(eb))
    env = sum(abs((ea[i]["rms"] - ma) - (eb[i]["rms"] - mb)) for i in range(n)) / n
    sa, sb = [r for r in ea if r["t"] < 200], [r for r in eb if r["t"] < 200]
    m = min(len(sa), len(sb))
    spectrum = sum(abs(10 * math.log10(sa[i]["bands"][k] / sb[i]["bands"][k])) for i in range(m) for k in range(3)) / (3 * m)
    return env, spectrum


if __name__ == "__main__":
    if len(sys.argv) >= 5 and sys.argv[2] == "--pair":
        env, spectrum = pair(analyze(sys.argv[1], sys.argv[3]), analyze(sys.argv[1], sys.argv[4]))
        print(f"envelope {env:.1f} dB  spectrum {spectrum:.1f} dB")
    elif len(sys.argv) >= 3:
        for wav in sys.argv[2:]:
            a = analyze(sys.argv[1], wav)
            print(f"{wav}: peak {a['peak']:.1f} dBFS  rms {a['rms']:.1f} dBFS  body {body_db(a['rows']):.1f} dBFS  "
                  f"decay to -20 dB {decay_ms(a['rows']):.0f} ms")
    else:
        sys.exit(__doc__)
