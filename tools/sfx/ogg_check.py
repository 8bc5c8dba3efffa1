#!/usr/bin/env python3
"""Whether the reports survive Ogg Vorbis: each gun's shot.wav encoded as the web pack encodes it (oggenc -q 4, at
the file's own rate and at the phone's 24 kHz), decoded by the game's own decoder (sfx --analyze reads Ogg), and
measured against the WAV with measure_reports.py: peak, RMS and body within 0.5 dB, decay within 2 ms.

    ogg_check.py SFX ASSETS_DIR

Prints one line per report and rate and a verdict; exits 1 when any report at the file's own rate is outside the
limits (then the desktop keeps its WAV).
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure_reports as mr  # noqa: E402

DB, MS = 0.5, 2.0


def figures(sfx, f):
    a = mr.analyze(sfx, f)
    return {"peak": a["peak"], "rms": a["rms"], "body": mr.body_db(a), "decay": mr.decay_ms(a["rows"])}


def main():
    sfx, assets = sys.argv[1], sys.argv[2]
    reports = mr.report_wavs(assets)
    if not reports:
        sys.exit("ogg check: no reports under %s/weapons" % assets)
    worst = {}
    bad_native = 0
    with tempfile.TemporaryDirectory() as tmp:
        for wav in reports:
            gun = mr.name_of(wav)
            ref = figures(sfx, wav)
            for rate in ("native", "24000"):
                src = wav
                if rate != "native":
                    src = os.path.join(tmp, gun + ".%s.wav" % rate)
                    subprocess.run(["sox", wav, "-r", rate, src], check=True)
                    ref_r = figures(sfx, src)
                else:
                    ref_r = ref
                ogg = os.path.join(tmp, gun + ".%s.ogg" % rate)
                subprocess.run(["oggenc", "--quiet", "-q", "4", "-o", ogg, src], check=True)
                got = figures(sfx, ogg)
                d = {k: abs(got[k] - ref_r[k]) for k in ref_r}
                ok = d["peak"] <= DB and d["rms"] <= DB and d["body"] <= DB and d["decay"] <= MS
                if rate == "native" and not ok:
                    bad_native += 1
                for k, v in d.items():
                    worst[(rate, k)] = max(worst.get((rate, k), 0), v)
                print("%-10s %-6s peak %+.2f dB  rms %+.2f dB  body %+.2f dB  decay %+.1f ms  %s" % (
                    gun, rate, got["peak"] - ref_r["peak"], got["rms"] - ref_r["rms"], got["body"] - ref_r["body"],
                    got["decay"] - ref_r["decay"], "ok" if ok else "OUTSIDE"))
    for rate in ("native", "24000"):
        print("worst at %s: peak %.2f dB, rms %.2f dB, body %.2f dB, decay %.1f ms" % (
            rate, worst[(rate, "peak")], worst[(rate, "rms")], worst[(rate, "body")], worst[(rate, "decay")]))
    print("ogg check: %d of %d reports outside the limits at their own rate" % (bad_native, len(reports)))
    return 1 if bad_native else 0


if __name__ == "__main__":
    sys.exit(main())
