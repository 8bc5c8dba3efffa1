#!/usr/bin/env python3
"""Draws the R-30 carbine (the rifle-type bonus gun) part by part and writes its template.

Every part is drawn in one frame (pixels, 100 to a world unit, y down, the gun's centre at 0,0), so the parts
line up by construction; each part's SVG is cropped to its own box and the template places the part at the
centre of that box. Writes content/sprites/weapons/r30/*.svg and content/templates/weapons/r30.json.
Run after changing the drawing: python3 tools/content/make_r30.py (then compose_menu_weapons.py r30).
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")
SPRITES = os.path.join(ROOT, "sprites", "weapons", "r30")
TEMPLATE = os.path.join(ROOT, "templates", "weapons", "r30.json")
PPU = 100.0

DEFS = """
<linearGradient id="metal" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#737a82"/>
<stop offset="0.12" stop-color="#565d65"/><stop offset="0.3" stop-color="#474d54"/><stop offset="0.42" stop-color="#5b626a"/>
<stop offset="0.7" stop-color="#33383d"/><stop offset="1" stop-color="#1c1f23"/></linearGradient>
<linearGradient id="dark" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#474c52"/>
<stop offset="0.4" stop-color="#2c3034"/><stop offset="1" stop-color="#141618"/></linearGradient>
<linearGradient id="tan" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#c9b48a"/>
<stop offset="0.15" stop-color="#b39c70"/><stop offset="0.55" stop-color="#9a845b"/><stop offset="0.9" stop-color="#7a6745"/>
<stop offset="1" stop-color="#5f5036"/></linearGradient>
<linearGradient id="tanv" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#7d6a47"/>
<stop offset="0.35" stop-color="#a8926a"/><stop offset="0.7" stop-color="#b7a177"/><stop offset="1" stop-color="#8a7650"/></linearGradient>
<linearGradient id="steel" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#2b2f33"/>
<stop offset="0.3" stop-color="#50575e"/><stop offset="0.55" stop-color="#656d75"/><stop offset="1" stop-color="#2a2e32"/></linearGradient>
<linearGradient id="bright" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#c7cdd3"/>
<stop offset="0.35" stop-color="#8d959d"/><stop offset="1" stop-color="#4b5157"/></linearGradient>
<linearGradient id="brass" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#f0d88e"/>
<stop offset="0.45" stop-color="#c9a24a"/><stop offset="1" stop-color="#7d5f24"/></linearGradient>
"""
LINE = 'stroke="#101214" stroke-width="2.2" stroke-linejoin="round"'


def rib_slots(x0, x1, y0, y1, step, w):
    out = []
    x = x0
    while x + w <= x1:
        out.append(f'<rect x="{x}" y="{y0}" width="{w}" height="{y1 - y0}" rx="{w / 2}" fill="#2a241a" '
                   f'stroke="#4a3f2c" stroke-width="1"/>')
        x += step
    return "".join(out)


def rail_teeth(x0, x1, y, step=13):
    out = []
    x = x0
    while x + 7 <= x1:
        out.append(f'<rect x="{x}" y="{y}" width="7" height="9" fill="url(#metal)" stroke="#101214" stroke-width="1"/>')
        x += step
    return "".join(out)


def body():
    return "".join([
        # buffer tube behind the receiver, where the stock hinges
        f'<rect x="-300" y="-64" width="110" height="34" rx="6" fill="url(#dark)" {LINE}/>',
        '<rect x="-300" y="-58" width="110" height="4" fill="#5b6168" opacity="0.6"/>',
        # barrel, gas block and front sight, muzzle brake
        f'<rect x="360" y="-57" width="180" height="17" fill="url(#dark)" {LINE}/>',
        f'<path d="M430,-60 L470,-60 L470,-38 L430,-38 Z" fill="url(#metal)" {LINE}/>',
        f'<path d="M440,-60 L446,-104 L456,-104 L462,-60 Z" fill="url(#dark)" {LINE}/>',
        f'<path d="M436,-104 L466,-104 L466,-112 L436,-112 Z" fill="url(#dark)" {LINE}/>',
        f'<rect x="530" y="-64" width="48" height="31" rx="4" fill="url(#metal)" {LINE}/>',
        '<rect x="540" y="-60" width="6" height="23" fill="#0d0f11"/><rect x="552" y="-60" width="6" height="23" '
        'fill="#0d0f11"/><rect x="564" y="-60" width="6" height="23" fill="#0d0f11"/>',
        # handguard in tan polymer with vent slots and a rail on top
        f'<path d="M92,-86 L372,-86 Q380,-86 380,-78 L380,-14 Q380,-6 372,-6 L92,-6 Z" fill="url(#tan)" {LINE}/>',
        rib_slots(112, 360, -62, -30, 26, 12),
        '<path d="M96,-18 L376,-18" stroke="#6e5d3e" stroke-width="3"/>',
        f'<rect x="92" y="-96" width="282" height="10" fill="url(#dark)" {LINE}/>',
        rail_teeth(98, 370, -104),
        # upper receiver with its top rail, ejection port, forward assist
        f'<path d="M-200,-88 L96,-88 L96,-16 L-40,-16 L-200,-20 Z" fill="url(#metal)" {LINE}/>',
        f'<rect x="-190" y="-98" width="286" height="10" fill="url(#dark)" {LINE}/>',
        rail_teeth(-184, 92, -106),
        '<path d="M-196,-84 L92,-84" stroke="#8f979f" stroke-width="2" opacity="0.7"/>',
        f'<rect x="-98" y="-70" width="82" height="38" rx="3" fill="#0b0c0e" stroke="#2b2f33" stroke-width="2"/>',
        f'<circle cx="-150" cy="-44" r="11" fill="url(#bright)" {LINE}/>',
        '<circle cx="-150" cy="-44" r="4" fill="#2a2e32"/>',
        # lower receiver and magazine well
        f'<path d="M-182,-18 L64,-18 L64,8 L46,24 L46,52 L-22,52 L-22,22 L-182,18 Z" fill="url(#dark)" {LINE}/>',
        '<path d="M-176,-12 L58,-12" stroke="#50565c" stroke-width="2"/>',
        # pistol grip, tan, with finger grooves and stippling
        f'<path d="M-170,12 L-116,12 Q-112,14 -113,20 L-128,118 Q-130,128 -140,128 L-178,126 Q-188,124 -186,114 '
        f'L-174,22 Z" fill="url(#tanv)" {LINE}/>',
        '<path d="M-166,40 L-124,42 M-169,62 L-127,64 M-172,84 L-130,86 M-175,106 L-133,108" stroke="#6b5a3b" '
        'stroke-width="3" opacity="0.8"/>',
        # trigger guard
        '<path d="M-118,22 L-118,48 Q-118,56 -108,56 L-30,56 L-24,44" fill="none" stroke="#1a1d20" '
        'stroke-width="9" stroke-linecap="round"/>',
        '<path d="M-118,22 L-118,48 Q-118,56 -108,56 L-30,56 L-24,44" fill="none" stroke="#4a5057" '
        'stroke-width="3" stroke-linecap="round"/>',
        # pins, the magazine release and the bolt catch
        '<circle cx="-168" cy="0" r="4.5" fill="#6b737b" stroke="#101214" stroke-width="1.2"/>',
        '<circle cx="30" cy="-6" r="4.5" fill="#6b737b" stroke="#101214" stroke-width="1.2"/>',
        f'<rect x="52" y="-2" width="10" height="16" rx="3" fill="url(#bright)" {LINE}/>',
        f'<path d="M-44,-8 L-30,-8 L-30,10 L-44,10 Z" fill="url(#metal)" stroke="#101214" stroke-width="1.4"/>',
        # rear sight on the rail
        f'<path d="M-176,-106 L-146,-106 L-150,-126 L-168,-126 Z" fill="url(#dark)" {LINE}/>',
        '<rect x="-162" y="-124" width="6" height="10" fill="#0d0f11"/>',
    ])


def stock():
    # Folds about its front end, at the buffer tube (hinge at -292,-47), to lie behind the receiver.
    return "".join([
        # the frame: a straight top strut to the butt and a rising lower strut, one tan moulding
        f'<path d="M-284,-72 L-520,-88 Q-538,-88 -540,-72 L-542,60 Q-542,72 -528,70 L-478,62 Q-420,40 -352,-8 '
        f'L-300,-24 Q-284,-28 -284,-40 Z" fill="url(#tan)" {LINE}/>',
        # a long rounded cut between the struts, shaded inside
        '<path d="M-490,-60 L-372,-50 Q-356,-48 -368,-36 L-462,26 Q-492,44 -494,16 Z" fill="#15130f" '
        'stroke="#5f5036" stroke-width="2.5"/>',
        '<path d="M-486,-52 L-380,-44" stroke="#3b3224" stroke-width="3"/>',
        # the top edge catches the light; a sling slot at the back
        '<path d="M-288,-70 L-518,-85" stroke="#dccaa2" stroke-width="2.5" opacity="0.7"/>',
        '<rect x="-528" y="32" width="22" height="9" rx="4" fill="#15130f"/>',
        # rubber butt pad
        f'<path d="M-540,-86 L-560,-88 Q-566,-88 -566,-80 L-566,64 Q-566,72 -558,72 L-540,70 Z" fill="#1b1c1e" {LINE}/>',
        '<path d="M-562,-70 L-544,-70 M-562,-50 L-544,-50 M-562,-30 L-544,-30 M-562,-10 L-544,-10 M-562,10 L-544,10 '
        'M-562,30 L-544,30 M-562,50 L-544,50" stroke="#36383b" stroke-width="3"/>',
        # hinge block and pin
        f'<rect x="-306" y="-66" width="26" height="38" rx="5" fill="url(#dark)" {LINE}/>',
        f'<circle cx="-292" cy="-47" r="9" fill="url(#bright)" {LINE}/>',
        '<circle cx="-292" cy="-47" r="3.5" fill="#202326"/>',
    ])


def magazine():
    return "".join([
        f'<path d="M-16,20 L44,20 L48,70 Q58,140 86,206 L20,226 Q-6,150 -14,80 Z" fill="url(#steel)" {LINE}/>',
        '<path d="M-6,40 L38,40 M-4,70 L42,68 M2,100 L50,96 M10,130 L60,124 M20,160 L70,152 M32,190 L78,182" '
        'stroke="#22262a" stroke-width="3" opacity="0.8"/>',
        f'<path d="M16,222 L88,200 L92,212 L22,236 Z" fill="url(#dark)" {LINE}/>',
        # the top round showing in the feed lips
        '<path d="M-10,22 L38,22 L42,14 L-6,14 Z" fill="url(#brass)" stroke="#5a4417" stroke-width="1"/>',
    ])


def trigger():
    return f'<path d="M-82,20 L-70,20 Q-66,34 -72,46 Q-78,54 -86,52 Q-78,40 -82,20 Z" fill="url(#bright)" {LINE}/>'


def handle():
    return "".join([
        f'<path d="M-214,-96 L-176,-96 L-176,-84 L-196,-80 L-214,-80 Z" fill="url(#metal)" {LINE}/>',
        f'<rect x="-222" y="-100" width="14" height="26" rx="3" fill="url(#dark)" {LINE}/>',
    ])


def bolt():
    return "".join([
        f'<rect x="-96" y="-68" width="78" height="34" rx="2" fill="url(#bright)" {LINE}/>',
        '<rect x="-90" y="-60" width="64" height="5" fill="#e3e7ea" opacity="0.6"/>',
        '<circle cx="-30" cy="-51" r="6" fill="#7d858c" stroke="#2a2e32" stroke-width="1.5"/>',
    ])


def selector():
    # Centred on its pivot (-138,-2): the lever points back on safe; the clips turn the whole part.
    return "".join([
        '<path d="M-138,-2 L-168,-10 L-170,6 Z" fill="url(#bright)" stroke="#101214" stroke-width="1.8"/>',
        f'<circle cx="-138" cy="-2" r="11" fill="url(#metal)" {LINE}/>',
        '<circle cx="-138" cy="-2" r="4" fill="#c9a24a"/>',
        # balances the crop so the pivot is the picture's centre
        '<circle cx="-108" cy="-2" r="1" fill="none"/>',
    ])



# Each part: (name, drawing, crop box x0, y0, x1, y1 in the drawing frame).
PARTS = {
    "body": (body, (-302, -128, 580, 130)),
    "stock": (stock, (-568, -92, -278, 74)),
    "magazine": (magazine, (-18, 12, 94, 238)),
    "trigger": (trigger, (-90, 18, -64, 56)),
    "handle": (handle, (-224, -102, -174, -72)),
    "bolt": (bolt, (-98, -70, -16, -32)),
    "selector": (selector, (-172, -16, -104, 12)),
}


def centre(name):
    x0, y0, x1, y1 = PARTS[name][1]
    return ((x0 + x1) / 2 / PPU, -(y0 + y1) / 2 / PPU)


def write_svg(name):
    draw, (x0, y0, x1, y1) = PARTS[name]
    w, h = x1 - x0, y1 - y0
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{x0} {y0} {w} {h}">\n'
           f'<defs>{DEFS}</defs>\n{draw()}\n</svg>\n')
    with open(os.path.join(SPRITES, name + ".svg"), "w", encoding="utf-8") as f:
        f.write(svg)


def at(name, parent=(0, 0)):
    x, y = centre(name)
    return [round(x - parent[0], 3), round(y - parent[1], 3), 0]


def px(x, y):
    return (x / PPU, -y / PPU)


def sprite(path, order, **extra):
    s = {"type": "SpriteRenderer", "sprite": path, "sortingOrder": order}
    s.update(extra)
    return s


def clip(name, curves, length=None):
    c = {"name": name, "curves": curves}
    if length:
        c["length"] = length
    return c


def curve(prop, keys):
    return {"property": prop, "keys": keys}


def template():
    S = "weapons/r30/"
    trig_pivot = px(-78, 20)
    hinge = px(-292, -47)
    sel_pivot = px(-138, -2)
    muzzle = px(582, -48)
    port = px(-40, -52)
    tx, ty, _ = at("trigger", trig_pivot)
    trigger = {"name": "trigger", "position": [tx, ty, 0], "components": [
        sprite(S + "trigger", 9), {"type": "BoxCollider"},
        {"type": "trigger_script", "fireRate": 0.1, "GunShot": S + "shot", "Shells_falls": S + "shell_fall",
         "Locked": "weapons/r30/dry_click", "bta": "."},
        {"type": "Animation", "clips": [clip("trigger_back", [curve("localEulerAngles.z", [[0, 0], [0.1, 14]])])],
         "playAutomatically": False},
        {"type": "AudioSource", "playOnAwake": False}]}
    mx, my = muzzle[0] - trig_pivot[0], muzzle[1] - trig_pivot[1]
    flash = {"name": "eff_pucaj", "position": [round(mx + 0.35, 3), round(my, 3), 0], "components": [
        {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.05, "rateOverTime": 0,
         "sprite": "weapons/common/flash3", "simulateInWorld": False, "bursts": [{"time": 0, "count": 1}],
         "startLifetime": [0.04, 0.055], "startSpeed": [0, 0], "startSize": [1.25, 1.6], "startRotation": [-8, 8],
         "angle": [0, 0], "sortingOrder": 20, "sizeOverLife": [1, 1.35], "startColor": [1, 1, 1, 1],
         "endColor": [1, 0.85, 0.55, 0.15], "maxParticles": 4}]}
    stock_sprite = at("stock", hinge)
    handle_pos = at("handle")
    bolt_pos = at("bolt")
    sel = at("selector", sel_pivot)
    mag = at("magazine")
    mag_out = [mag[0] + 0.22, mag[1] - 1.5]
    recoil = clip("remington_recoil", [curve("localPosition.x", [[0, 0], [0.035, -0.16], [0.12, 0]]),
                                      curve("localPosition.y", [[0, 0], [0.035, 0.025], [0.12, 0]]),
                                      curve("localEulerAngles.z", [[0, 0], [0.035, 1.2], [0.12, 0]])])
    # The ejection point only twitches: the shells it holds fly on their own clips.
    port_clips = [clip(f"m16_shell_anim_{i}", [curve("localPosition.x", [[0, 0], [0.03, 0.01 * i], [0.06, 0]])])
                  for i in range(1, 6)]
    port_smoke = [{"time": 0, "method": "Emit", "arg": 2}]
    for c in port_clips:
        c["events"] = port_smoke
    smoke = {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "rateOverTime": 0,
             "sprite": "weapons/common/smoke", "simulateInWorld": True, "startLifetime": [0.5, 0.9],
             "startSpeed": [0.3, 0.7], "startSize": [0.18, 0.3], "angle": [70, 120], "gravity": -0.4, "drag": 0.8,
             "sizeOverLife": [0.8, 2.6], "startColor": [0.85, 0.85, 0.85, 0.3], "endColor": [0.9, 0.9, 0.9, 0],
             "startRotation": [0, 360], "sortingOrder": 19, "maxParticles": 60}
    root = {"name": "r30", "position": [0, 0, 0], "scale": [1, 1, 1], "components": [
        {"type": "Animation", "clips": [recoil], "playAutomatically": False},
        {"type": "mg_shakeRotate"},
        {"type": "gun_tool_buttons", "parts": ["trigger_pivot/trigger", "lock/selector", "rel_button", "clip", None,
                                               "stock_pivot/Drska_Levo/stock", None, None, None]},
        {"type": "BoxCollider", "useSpriteBounds": False, "size": [11.4, 3.4], "offset": [0, 0]},
        {"type": "_drag"}], "children": [
        {"name": "body", "position": at("body") [:2] + [0.05], "components": [sprite(S + "body", 10)]},
        {"name": "stock_pivot", "position": [round(hinge[0], 3), round(hinge[1], 3), 0], "children": [
            {"name": "Drska_Levo", "components": [
                {"type": "Animation", "clips": [clip("Gunstock", [curve("localEulerAngles.z", [[0, 0], [0.3, 180]])])],
                 "playAutomatically": False},
                {"type": "AudioSource", "playOnAwake": False}], "children": [
                {"name": "stock", "position": stock_sprite, "components": [
                    sprite(S + "stock", 7), {"type": "BoxCollider"},
                    {"type": "gunstock", "cock": S + "stock_fold", "m203": False}]}]}]},
        {"name": "trigger_pivot", "position": [round(trig_pivot[0], 3), round(trig_pivot[1], 3), 0],
         "children": [trigger, flash]},
        {"name": "rel_panel", "position": bolt_pos, "components": [
            sprite(S + "bolt", 11),
            {"type": "Animation", "clips": [clip("rel_panel", [curve("localPosition.x",
                                                                     [[0, bolt_pos[0]], [0.1, bolt_pos[0] - 0.42]])])],
             "playAutomatically": False}]},
        {"name": "rel_button", "position": handle_pos, "components": [
            sprite(S + "handle", 12), {"type": "BoxCollider", "useSpriteBounds": False, "size": [0.6, 0.45]},
            {"type": "reload_script", "Gun_Reload_Back": S + "handle_back", "Gun_Reload_Fwd": S + "handle_forward"},
            {"type": "Animation", "clips": [clip("rel_part_back", [curve("localPosition.x",
                                                                         [[0, handle_pos[0]], [0.12, handle_pos[0] - 0.55]])])],
             "playAutomatically": False},
            {"type": "AudioSource", "playOnAwake": False}]},
        {"name": "lock", "position": [round(sel_pivot[0], 3), round(sel_pivot[1], 3), 0], "components": [
            {"type": "Animation", "clips": [clip("locked_auto", [curve("localEulerAngles.z", [[0, 0], [0.12, -90]])]),
                                            clip("auto_locked", [curve("localEulerAngles.z", [[0, -90], [0.12, 0]])])],
             "playAutomatically": False},
            {"type": "AudioSource", "playOnAwake": False}], "children": [
            {"name": "selector", "position": sel, "components": [
                sprite(S + "selector", 12), {"type": "BoxCollider", "useSpriteBounds": False, "size": [0.6, 0.5]},
                {"type": "lock_script", "cock": "weapons/r30/selector"}]}]},
        # The magazine's own bulletSS takes the seated event of "clip_up": the rifle's rounds come with it.
        {"name": "clip", "position": mag, "components": [
            sprite(S + "magazine", 8), {"type": "BoxCollider"},
            {"type": "mg_clip_script", "clip_in": S + "mag_in", "clip_out": S + "mag_out",
             "off": "weapons/r30/dry_click", "clipButton": False, "Transp": False},
            {"type": "bulletSS"},
            {"type": "Animator", "clips": [
                clip("out", [curve("localPosition.x", [[0, mag_out[0]]]), curve("localPosition.y", [[0, mag_out[1]]])],
                     0.1),
                clip("clip_down", [curve("localPosition.x", [[0, mag[0]], [0.25, mag_out[0]]]),
                                   curve("localPosition.y", [[0, mag[1]], [0.25, mag_out[1]]])]),
                dict(clip("clip_up", [curve("localPosition.x", [[0, mag_out[0]], [0.2, mag[0]]]),
                                      curve("localPosition.y", [[0, mag_out[1]], [0.2, mag[1]]])]),
                     events=[{"time": 0.2, "method": "set_bulets", "arg": 30}])],
             "states": [{"name": "out"}, {"name": "clip_down"}, {"name": "clip_up"}], "defaultState": "out"},
            {"type": "AudioSource", "playOnAwake": False}]},
        {"name": "Caure", "position": [round(port[0], 3), round(port[1], 3), -0.1], "components": [
            {"type": "Animation", "clips": port_clips, "playAutomatically": False}, smoke]},
        # Picture holders for the shells and rounds this gun throws out (never drawn themselves).
        {"name": "ShellSprite", "components": [sprite("weapons/common/shell", 0, enabled=False)]},
        {"name": "BulletSprite", "components": [sprite("weapons/common/cartridge", 0, enabled=False)]},
        {"name": "SoundObj", "components": [{"type": "AudioSource", "clip": S + "shell_tink", "playOnAwake": False,
                                             "volume": 0.5}]},
        # The display shows the rifle counter: bulletSS comes last, after the magazine's own mg_bulletsNo.
        {"name": "gui_bullets", "components": [{"type": "mg_bulletsNo", "brojMetkova": 30}, {"type": "bulletSS"}]},
    ]}
    return root


if __name__ == "__main__":
    os.makedirs(SPRITES, exist_ok=True)
    for name in PARTS:
        write_svg(name)
    with open(TEMPLATE, "w", encoding="utf-8") as f:
        json.dump(template(), f, indent=1)
        f.write("\n")
