#!/usr/bin/env python3
"""Writes content/scenes/loading.json, content/scenes/main.json and the desktop host's screens
(content/templates/desktop/*.json).

The scenes are data; this script keeps their long, regular parts (switch rows, tool buttons, weapon list)
in one readable place. Run it after changing the layout: python3 tools/content/make_scenes.py
"""
import json
import os

import guns

CONTENT = os.path.join(os.path.dirname(__file__), "..", "..", "content")
ROOT = os.path.join(CONTENT, "scenes")

# The catalogue and the bonus guns of the more-weapons page, in the order of content/guns.json: each has its
# template templates/weapons/<slug> and its menu picture (the row's "menu_picture").
WEAPON_SLUGS = guns.slugs(bonus=False)
BONUS_SLUGS = guns.slugs(bonus=True)
PICTURES = {g["slug"]: g["menu_picture"] for g in guns.rows()}

# Settings switches in index order; None marks the entries that have no effect (kept, but not shown).
SWITCHES = ["Vibration", None, None, "Mirrored view", "Jams", "Unlimited ammo", "Wind", "Birds",
            "Crickets", "Rain", "Haze", "Embers", "Dust", "Steady view", "Indoor range", "Outdoor range",
            "Menu music", "Range target", "Distant firing", "Post my name and drill replays to the board server"]
# The switch that lets runs go to the online board: on the ONLINE page (board_group), not in the columns.
BOARD_SWITCH = 19

# The settings panel's groups: a heading over its switches, in index order; (column, first row) place each group.
SWITCH_GROUPS = [("PLAY", [0, 3, 5], 0, 0), ("BACKGROUNDS", [14, 15], 0, 4),
                 ("SOUNDS", [6, 7, 8, 9, 16, 18], 1, 0), ("EFFECTS", [10, 11, 12, 13], 2, 0)]
# The range's switches: one row below the columns, its heading in the first column and a switch in each other one
# (the columns are full down to the language row).
RANGE_ROW = ("RANGE", [17, 4], 7)

AMBIENT = ["ambient/wind", "ambient/birds", "ambient/crickets", "ambient/rain", "ambient/range"]

WHITE = [1, 1, 1, 1]
AMBER = [1.0, 0.78, 0.35, 1]


def obj(name, components=None, children=None, active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    r["pivot"] = list(pivot) if pivot else [0.5, 0.5]
    return r


def image(sprite, color=None, raycast=True, **extra):
    i = {"type": "Image", "sprite": sprite, "raycastTarget": raycast}
    if color:
        i["color"] = color
    i.update(extra)
    return i


# No text is drawn smaller than this many reference units: 10 px on a 844 x 390 phone, where a whole-fitting
# panel is drawn at 390 / 1080 of its size.
MIN_TEXT = 28


def text(t, size=28, color=None, align="middleCenter"):
    return {"type": "Text", "text": t, "fontSize": max(size, MIN_TEXT), "color": color or WHITE, "alignment": align}


def localized(t):
    """Fixed interface words come from the language file; counters and percentages (no letters) are set by code."""
    return any(ch.isalpha() for ch in t)


def label(name, t, size=28, pos=(0, 0), box=(400, 60), anchor=(0.5, 0.5), align="middleCenter", color=None,
          localize=True):
    comps = [rect(anchor, pos, box), text(t, size, color, align)]
    if localize and localized(t):
        comps.append({"type": "tx_LOC", "STRING": " ".join(t.split("\n"))})
    return obj(name, comps)


def button(name, sprite, binding, pos, size, anchor=(0.5, 0.5), children=None, extra=None, active=True):
    comps = [rect(anchor, pos, size), image(sprite), {"type": "Button", "onClick": binding}]
    comps += extra or []
    return obj(name, comps, children, active)


def canvas(name, children, order=0, active=True, expand=False):
    """expand: centred layouts (menus, panels) always fit whole; corner-anchored ones use the weighted match."""
    c = {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": order}
    if expand:
        c["expand"] = True
    return obj(name, [c], children, active)


def camera(background="#000000"):
    return obj("Main Camera", [{"type": "Camera", "orthographicSize": 5, "backgroundColor": background},
                               {"type": "mirror"}],
               [obj("background", [{"type": "SpriteRenderer", "sortingOrder": -100}],
                    position=[0, 0, 20], scale=[1.25, 1.25, 1])],
               tag="MainCamera", position=[0, 0, -10])


def loading_scene():
    spinner_clip = {"name": "spin", "length": 1.2, "wrap": "loop",
                    "curves": [{"path": "", "property": "localEulerAngles.z",
                                "keys": [[0, 0], [1.2, -360]]}]}
    ui = canvas("Canvas", [
        obj("bg", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)), image("loading/bg", raycast=False)]),
        obj("logo", [rect((0.5, 0.5), (0, 190), (900, 225)), image("loading/logo", raycast=False)]),
        label("title", "FIRELINE", 64, (0, 40), (900, 90), color=AMBER),
        obj("bar_frame", [rect((0.5, 0.5), (0, -140), (1000, 60)), image("loading/bar_frame", raycast=False)], [
            obj("bar", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                        image("loading/bar_fill", raycast=False, fillAmount=0)])]),
        obj("LoadingGO", [rect((0.5, 0.5), (0, -280), (120, 120)), image("loading/spinner", raycast=False),
                          {"type": "Animation", "clips": [spinner_clip], "clip": "spin",
                           "playAutomatically": True}]),
        button("ContinueBtn", "loading/continue",
               [{"target": "LoadingScreen", "method": "nastaviContinueIzAS", "arg": ""}],
               (0, -280), (560, 140), children=[label("label", "CONTINUE", 40, (40, 0), (400, 100))]),
    ], expand=True)
    loader = obj("LoadingScreen", [{"type": "LevelAsyncLoading", "loadingProgress": "Canvas/bar_frame/bar",
                                    "ContinueBtn": "Canvas/ContinueBtn", "LoadingGO": "Canvas/LoadingGO"}])
    return {"name": "loading", "objects": [camera("#0b0d10"), ui, loader, pad_focus()]}


def switch_toggle(path, name, pos, label_width):
    """One settings switch at path: the switch on the left, its words beside it (hidden when it has none)."""
    return obj(path.rsplit("/", 1)[1], [rect((0.5, 0.5), pos, (400, 60)), image("ui/white", [0, 0, 0, 0]),
                                        {"type": "Toggle", "isOn": False, "graphic": f"{path}/on"}],
               [obj("off", [rect((0, 0.5), (70, 0), (100, 50)), image("ui/switch_off", raycast=False)]),
                obj("on", [rect((0, 0.5), (70, 0), (100, 50)), image("ui/switch_on", raycast=False)]),
                label("label", name or "", 26, (150 + label_width // 2, 0), (label_width, 50), anchor=(0, 0.5),
                      align="middleLeft")],
               active=name is not None)


BOARD_PAGE = "PanelSettings/board/page"


def paragraph(name, t, size, pos, box, color=None):
    """A label whose words wrap at its box at their own size, never drawn smaller to fit one line."""
    o = label(name, t, size, pos, box, color=color)
    o["components"][1]["bestFit"] = False
    return o


def board_group():
    """The online board's page, opened by an ONLINE button left of the close button: the switch that lets runs go
    (off until the player turns it on), what goes, the server this launch names, and the button that withdraws the
    name."""
    page = obj("page", [rect((0.5, 0.5), (0, 0), (1400, 1000)), image("ui/panel"),
                        {"type": "DesktopBoardSettings", "server": f"{BOARD_PAGE}/server",
                         "status": f"{BOARD_PAGE}/status"}], [
        label("title", "ONLINE BOARD", 44, (0, 370), (800, 70), color=AMBER),
        switch_toggle(f"{BOARD_PAGE}/switch_{BOARD_SWITCH}", SWITCHES[BOARD_SWITCH], (-380, 230), 1000),
        paragraph("what", "Each new best drill run goes to the board server with its replay, under your profile name, "
                  "so the world board can rank it. Nothing is sent while this is off.", 28, (0, 100), (1100, 130)),
        obj("server", [rect((0.5, 0.5), (0, -20), (1160, 50)), text("", 28, AMBER)]),
        button("btn_withdraw", "ui/button", [{"target": BOARD_PAGE, "method": "Withdraw"}], (0, -170), (560, 80),
               children=[label("label", "WITHDRAW MY NAME", 30, (0, 0), (540, 70))]),
        label("withdraw_note", "Removes your name and every run of it from the board server.", 26, (0, -250),
              (1160, 50)),
        obj("status", [rect((0.5, 0.5), (0, -320), (1160, 50)), text("", 28, AMBER)]),
        button("close", "ui/close", [{"target": BOARD_PAGE, "method": "SetActive", "arg": False}],
               close_place((1400, 1000)), (80, 80)),
    ], active=False)
    open_button = button("open", "ui/button", [{"target": BOARD_PAGE, "method": "SetActive", "arg": True}],
                         (375, 392), (220, 80), children=[label("label", "ONLINE", 30, (0, 0), (200, 70))])
    return obj("board", [rect((0.5, 0.5), (0, 0), (1400, 1000))], [open_button, page])


def settings_panel():
    rows = []
    toggles = []
    place = {}
    headings = []
    for title, members, col, first in SWITCH_GROUPS:
        x = -440 + col * 440
        headings.append(label(f"heading_{title.lower()}", title, 30, (x, 290 - first * 62), (400, 50),
                              color=AMBER, align="middleLeft"))
        for n, i in enumerate(members):
            place[i] = (x, 290 - (first + 1 + n) * 62)
    title, members, row = RANGE_ROW
    headings.append(label(f"heading_{title.lower()}", title, 30, (-440, 290 - row * 62), (400, 50),
                          color=AMBER, align="middleLeft"))
    for n, i in enumerate(members):
        place[i] = (-440 + (n + 1) * 440, 290 - row * 62)
    for i, name in enumerate(SWITCHES):
        if i == BOARD_SWITCH:
            toggles.append(f"{BOARD_PAGE}/switch_{i}")
            continue
        x, y = place.get(i, (0, 0))
        rows.append(switch_toggle(f"PanelSettings/switch_{i}", name, (x, y), 340))
        toggles.append(f"PanelSettings/switch_{i}")
    slider = obj("slider", [rect((0.5, 0.5), (-40, -210), (760, 40)), image("ui/slider_bg"),
                            {"type": "Slider", "minValue": 1, "maxValue": 20, "value": 20, "wholeNumbers": True,
                             "fillRect": "PanelSettings/slider/fill", "handleRect": "PanelSettings/slider/handle",
                             "onValueChanged": [{"target": "PanelSettings/slider_label",
                                                 "method": "sli_calc_text"}]}],
                 [obj("fill", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)), image("ui/slider_fill", raycast=False)]),
                  obj("handle", [rect((1, 0.5), (0, 0), (70, 70)), image("ui/slider_handle", raycast=False)])])
    children = [label("title", "SETTINGS", 44, (0, 370), (800, 70), color=AMBER)] + headings + rows + [
        # Beside the slider, not over it: the range's row takes the place above.
        label("speed_caption", "Game speed", 28, (-540, -210), (200, 50), align="middleLeft"),
        slider,
        obj("slider_label", [rect((0.5, 0.5), (440, -210), (140, 50)), text("100%", 32, AMBER),
                             {"type": "sli_slow_tools"}]),
        button("close", "ui/close", [{"target": "PanelSettings", "method": "SetActive", "arg": False}],
               close_place((1400, 1000)), (80, 80)),
        controls_group(),
        keys_panel(),
        sound_group(),
    ] + language_row() + [
        board_group(),  # last: its page covers the whole panel
    ]
    return obj("PanelSettings",
               [rect((0.5, 0.5), (0, 0), (1400, 1000)), image("ui/panel"),
                {"type": "save_load_GlobalSettings", "checkKontrole": toggles, "slider": "PanelSettings/slider",
                 "_init_menu": "InitMenu/_init_menu", "_init": "InitMain/_init"}],
               children)


# The tool-button column is drawn this much larger than its layout units, about its top right corner, so its
# buttons are big enough to see and hit (about 61 px at 1280 x 720, the frame drawn inside it 56 px) while keeping
# their places in the column.
COLUMN_SCALE = 2.0


def tool_column():
    def unscaled(v):
        return round(v / COLUMN_SCALE, 1)
    buttons = []
    for k in range(1, 10):
        buttons.append(obj(f"btn_gun_meny_{k}",
                           [rect((1, 1), (-45, -100 - 50 * (k - 1)), (46, 46)), image("scene_gun/Menu_Guns/xx"),
                            {"type": "_toolScript_ButtonsReflection"},
                            {"type": "Button", "onClick": [{"target": "InitMenuMain/panel_gun_menu",
                                                            "method": "SET_cekaj_smanji_alpha", "arg": ""}]}],
                           # The lit rim keeps its strength when the column fades, so a faded button reads as live.
                           [obj("edge", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                                         image("scene_gun/ui/tool_edge", raycast=False)])]))
    name = obj("txt_gun_name", [rect((1, 1), (unscaled(-250), unscaled(-45)), (unscaled(420), unscaled(50))),
                                text("", 18, AMBER, "middleRight")])
    guide_mark = obj("guide_mark", [rect((1, 1), (-45, -100), (62, 62)), image("ui/ring", raycast=False)],
                     active=False)
    tip = obj("tool_tip", [rect((1, 1), (-200, -100), (unscaled(440), unscaled(56))),
                           image("ui/white", [0.05, 0.06, 0.07, 0.85], raycast=False)],
              [obj("text", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)), text("", 15, WHITE, "middleCenter")])],
              active=False)
    # Behind the column and the gun's name over the camera picture; it follows the column to either side.
    band = obj("band", [rect((1, 1), (0, 0), (unscaled(180), unscaled(300)), pivot=(1, 1)),
                        image("ui/band", raycast=False)], active=False)
    return obj("panel_gun_menu", [rect((0, 0), (0, 0), (0, 0), pivot=(1, 1), anchor_max=(1, 1)),
                                  {"type": "main_panel_gun_menu"}],
               [band, name] + buttons + [tip, guide_mark], scale=[COLUMN_SCALE, COLUMN_SCALE, 1])


def gun_view_ui():
    shade = obj("counter_shade", [rect((0, 0), (250, 90), (470, 190)), image("ui/shade", raycast=False)],
                active=False)
    shade["components"][0]["pivot"] = [0.5, 0.5]
    counter = obj("gui_bullets", [rect((0, 0), (250, 90), (420, 140)), image("scene_gun/ui/ammo", raycast=False)],
                  [label("txt_bullets_num", "0/0", 56, (50, 0), (300, 110), color=WHITE)])
    media = obj("PanelMediaMenu", [rect((0.5, 0.5), (0, 0), (1100, 660)), image("ui/panel"),
                                   {"type": "camera_mode_mark", "camera": CAMERA_PLANE,
                                    "front": "InitMenuMain/PanelMediaMenu/btn_camera_front",
                                    "rear": "InitMenuMain/PanelMediaMenu/btn_camera_rear",
                                    "off": "InitMenuMain/PanelMediaMenu/btn_camera_off"}], [
        label("title", "MEDIA", 44, (0, 270), (600, 70), color=AMBER),
        label("camera_caption", "Camera background", 30, (0, 212), (800, 50), color=AMBER),
        *camera_controls(),
        *media_switches("InitMenuMain/PanelMediaMenu", 14),
        button("close", "ui/close", [{"target": "InitMenuMain/PanelMediaMenu", "method": "SetActive", "arg": False}],
               close_place((1100, 660)), (80, 80)),
    ], active=False)
    ui = canvas("InitMenuMain", [
        shade,
        tool_column(),
        button("btn_zoom", "scene_gun/zoom/Z0", [{"target": "InitMenuMain/btn_zoom", "method": "klik_zoom"}],
               (-70, 70), (90, 90), anchor=(1, 0),
               extra=[{"type": "btn_Zoom", "Z0": "scene_gun/zoom/Z0", "Z1": "scene_gun/zoom/Z1",
                       "Z2": "scene_gun/zoom/Z2"}]),
        button("btn_back", "scene_gun/ui/back", [{"target": "InitMain/_init", "method": "btn_menu_back"}],
               (70, -70), (90, 90), anchor=(0, 1)),
        button("btn_settings", "scene_gun/ui/settings", [{"target": "PanelSettings", "method": "SetActive", "arg": True}],
               (180, -70), (90, 90), anchor=(0, 1)),
        button("btn_media", "ui/button", [{"target": "InitMenuMain/PanelMediaMenu", "method": "SetActive", "arg": True}],
               (330, -70), (160, 60), anchor=(0, 1), children=[label("label", "MEDIA", 26, (0, 0), (150, 50))]),
        counter,
        range_scope(),
        drills_ui(),
        stoppage_caption(),
        first_use_caption(),
        media,
    ], order=1, active=False)
    ui["components"].append({"type": "camera_band", "shades": ["InitMenuMain/counter_shade",
                                                               "InitMenuMain/panel_gun_menu/band"],
                             "column": "InitMenuMain/panel_gun_menu", "band": "InitMenuMain/panel_gun_menu/band"})
    return ui


def range_scope():
    """The range target's spotting scope, in the corner above the zoom button that the HUD leaves free."""
    scope = obj("scope", [rect((1, 0), (-345, 325), (300, 350))], [
        obj("view", [rect((0.5, 1), (0, -150), (300, 300)), {"type": "RawImage", "raycastTarget": False}]),
        label("caption", "SCORE", 26, (-75, 18), (200, 40), anchor=(0.5, 0), color=AMBER, align="middleRight"),
        obj("score", [rect((0.5, 0), (100, 18), (140, 40)), text("0", 30, WHITE, "middleLeft")]),
    ], active=False)
    return obj("range", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                         {"type": "range_target", "scope": "InitMenuMain/range/scope",
                          "picture": "InitMenuMain/range/scope/view", "score": "InitMenuMain/range/scope/score"}],
               [scope])


DRILLS = [("Ready", "READY"), ("Reload", "RELOAD"), ("Bursts", "BURSTS"), ("Stoppage", "STOPPAGE")]


def drills_ui():
    """The drills: a button in the bottom row left of the scope (shown with the range target; the top row is the
    first-use caption's), the card to choose one, the go signal and the result card."""
    base = "InitMenuMain/drills"
    card_buttons = [button(f"btn_{d.lower()}", "ui/button", [{"target": base, "method": "choose", "arg": d}],
                           (0, 120 - 90 * k), (360, 72), children=[label("label", t, 28, (0, 0), (340, 64))])
                    for k, (d, t) in enumerate(DRILLS)]
    card = obj("card", [rect((0.5, 0.5), (0, 0), (620, 600)), image("ui/panel")], [
        label("title", "DRILLS", 40, (0, 235), (500, 60), color=AMBER),
        *card_buttons,
        label("note", "Timed from GO. The Stoppage drill needs jams on.", 22, (0, -232), (560, 64)),
        button("close", "ui/close", [{"target": base, "method": "close_card"}], (260, 250), (70, 70)),
    ], active=False)
    rows = []
    for k, (name, t) in enumerate([("time", "TIME"), ("hits", "HITS"), ("score", "SCORE"), ("best", "BEST"),
                                   ("last", "LAST")]):
        y = 130 - 62 * k
        rows.append(label(f"{name}_caption", t, 28, (-150, y), (200, 50), color=AMBER, align="middleRight"))
        rows.append(obj(name, [rect((0.5, 0.5), (120, y), (320, 50)), text("", 28, WHITE, "middleLeft")]))
    result = obj("result", [rect((0.5, 0.5), (0, 0), (640, 520)), image("ui/panel")], [
        obj("title", [rect((0.5, 0.5), (0, 200), (520, 60)), text("", 38, AMBER, "middleCenter")]),
        *rows,
        button("close", "ui/close", [{"target": base, "method": "close_result"}], (270, 210), (70, 70)),
    ], active=False)
    go = obj("go", [rect((0.5, 1), (0, -320), (600, 120)), text("GO", 96, AMBER, "middleCenter"),
                    {"type": "tx_LOC", "STRING": "GO"}], active=False)
    # Below the first-use caption's box, above the stoppage caption's: all three can show at once.
    status = obj("status", [rect((0.5, 1), (0, -145), (1000, 50)), text("", 26, WHITE, "middleCenter")], active=False)
    open_button = button("btn_drills", "ui/button", [{"target": base, "method": "open_card"}],
                         (-620, 75), (170, 60), anchor=(1, 0), children=[label("label", "DRILLS", 26, (0, 0), (160, 50))],
                         active=False)
    return obj("drills", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                          {"type": "range_drills", "open_button": f"{base}/btn_drills", "card": f"{base}/card",
                           "result": f"{base}/result", "go": f"{base}/go", "status": f"{base}/status",
                           "range": "InitMenuMain/range"}],
               [status, go, open_button, card, result])


def stoppage_caption():
    """Jams: the caption that names the fix the first time a stoppage holds the gun."""
    box = obj("box", [rect((0.5, 1), (0, -215), (1200, 80)), image("ui/panel", raycast=False)],
              [obj("text", [rect((0, 0), (0, 0), (-40, -10), anchor_max=(1, 1)), text("", 27, AMBER, "middleCenter")])],
              active=False)
    return obj("stoppage", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                            {"type": "stoppage", "stuck": "InitMain/stoppage_case", "box": "InitMenuMain/stoppage/box",
                             "caption": "InitMenuMain/stoppage/box/text"}], [box])


def first_use_caption():
    """The first-use caption in the top row, between the MEDIA button and the gun's name, so no gun reaches it;
    its steps come from the weapon's guide file."""
    box = obj("box", [rect((0, 1), (-25, -70), (-890, 90), anchor_max=(1, 1)), image("ui/panel", raycast=False)],
              [obj("text", [rect((0, 0), (0, 0), (-40, -10), anchor_max=(1, 1)), text("", 27, WHITE, "middleCenter")])],
              active=False)
    return obj("guide", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                         {"type": "first_use_guide", "caption": "InitMenuMain/guide/box/text",
                          "box": "InitMenuMain/guide/box", "glow": "InitMain/guide_glow",
                          "mark": "InitMenuMain/panel_gun_menu/guide_mark"}], [box])


def fx(name, lifetime, speed, size, color, end, gravity, rate, angle=(0, 360), sprite="weapons/common/smoke"):
    return obj(name, [{"type": "ParticleSystem", "looping": True, "rateOverTime": rate, "maxParticles": 200,
                       "startLifetime": lifetime, "startSpeed": speed, "startSize": size, "angle": list(angle),
                       "shapeBox": [18, 10], "gravity": gravity, "startColor": color, "endColor": end,
                       "sprite": sprite, "sortingOrder": 40, "simulateInWorld": True},
                      {"type": "particleSize"}], active=False, position=[0, 0, 2])


def gun_view_world():
    init = obj("_init", [{"type": "main_init",
                          "oruzja": [f"templates/weapons/{s}" for s in WEAPON_SLUGS],
                          "bonus_oruzja": [f"templates/weapons/{s}" for s in BONUS_SLUGS],
                          "Sound_Effects": AMBIENT,
                          "Particle_Media_Effect": ["InitMain/effects/fx_dust", "InitMain/effects/fx_embers",
                                                    "InitMain/effects/fx_haze"],
                          "Init1": "Init1", "InitMenu": "InitMenu", "InitMain": "InitMain",
                          "InitMenuMain": "InitMenuMain", "PanelMediaMenu": "InitMenuMain/PanelMediaMenu",
                          "PanelSettings": "PanelSettings", "MasterParentDrag": "InitMain/MasterParent_drag"},
                         {"type": "view_kick"}])
    effects = obj("effects", children=[
        fx("fx_dust", [4, 7], [0.05, 0.25], [0.03, 0.08], [1, 0.95, 0.8, 0.5], [1, 0.95, 0.8, 0], 0.02, 12,
           sprite="weapons/common/spark"),
        fx("fx_embers", [2, 4], [0.3, 0.8], [0.04, 0.09], [1, 0.6, 0.2, 0.9], [1, 0.3, 0.1, 0], -0.3, 6,
           angle=(60, 120), sprite="weapons/common/spark"),
        fx("fx_haze", [6, 9], [0.05, 0.15], [2.5, 4.0], [0.6, 0.62, 0.65, 0.08], [0.6, 0.62, 0.65, 0], 0, 2),
    ])
    return obj("InitMain", children=[
        init,
        obj("MasterParent_drag", [{"type": "BoxCollider", "useSpriteBounds": False, "size": [14, 6]}],
            position=[0, 0, 1]),
        obj("MasterParent", position=[0, 0, -3]),
        camera_background(),
        effects,
        obj("guide_glow", [{"type": "SpriteRenderer", "sprite": "ui/halo", "sortingOrder": 90}], active=False),
        obj("stoppage_case", [{"type": "SpriteRenderer", "sprite": "weapons/common/shell", "sortingOrder": 60}],
            active=False, scale=[1.8, 1.8, 1]),
    ], active=False)


CAMERA_PLANE = "InitMain/camera_background"


def camera_background():
    """The live camera picture: a plane in front of the backdrop and behind the gun, hidden until a camera starts."""
    return obj("camera_background", [{"type": "PlaneRenderer", "enabled": False, "size": [10, 10], "sortingOrder": -90},
                                     {"type": "DeviceCamera"}], position=[0, 0, 5])


# The MEDIA panels' switches: the ambient sounds, then the backdrops, each a link to its settings entry.
MEDIA_SWITCHES = [6, 7, 8, 9, 18, 14, 15, 17]


def media_switches(panel_path, top):
    """Two columns of links to the settings switches, ambient sounds on the left and backdrops on the right, each
    under the heading its group has in the settings."""
    rows = [label("heading_sounds", "SOUNDS", 30, (-250, top + 62), (420, 44), color=AMBER, align="middleLeft"),
            label("heading_backgrounds", "BACKGROUNDS", 30, (250, top + 62), (420, 44), color=AMBER,
                  align="middleLeft")]
    right = [14, 15, 17]
    ambient = [i for i in MEDIA_SWITCHES if i not in right]
    for i in MEDIA_SWITCHES:
        col, row = (0, ambient.index(i)) if i in ambient else (1, right.index(i))
        name = f"media_switch_{i}"
        rows.append(obj(name, [rect((0.5, 0.5), (-250 + col * 500, top - row * 64), (420, 58)),
                               image("ui/white", [0, 0, 0, 0]),
                               {"type": "Button", "onClick": [{"target": f"{panel_path}/{name}", "method": "flip"}]},
                               {"type": "media_switch", "index": i, "settings": "PanelSettings",
                                "on": f"{panel_path}/{name}/on"}],
                        [obj("off", [rect((0, 0.5), (60, 0), (90, 46)), image("ui/switch_off", raycast=False)]),
                         obj("on", [rect((0, 0.5), (60, 0), (90, 46)), image("ui/switch_on", raycast=False)],
                             active=False),
                         label("label", SWITCHES[i], 26, (290, 0), (320, 50), anchor=(0, 0.5), align="middleLeft")]))
    return rows


def camera_controls():
    """Front, rear and off under the gun view's MEDIA title; the one in force is lit (camera_mode_mark)."""
    def control(name, caption, method, x):
        mark = obj("mark", [rect((0, 0), (0, 0), (-14, -14), anchor_max=(1, 1)), image("ui/white", [1, 0.78, 0.35, 0.22],
                                                                               raycast=False)],
                   [obj("bar", [rect((0.5, 0), (0, 9), (200, 7)), image("ui/white", AMBER, raycast=False)])],
                   active=False)
        return button(name, "ui/button", [{"target": CAMERA_PLANE, "method": method}], (x, 148), (240, 76),
                      children=[mark, label("label", caption, 28, (0, 0), (220, 70))])
    return [control("btn_camera_front", "FRONT", "turnOnFrontCamera", -270),
            control("btn_camera_rear", "REAR", "turnOnRearCamera", 0),
            control("btn_camera_off", "OFF", "turnOFF", 270)]


# The panel art (ui/panel, 1400 x 900, stretched to its rect) keeps its brass corner pieces 34 to 98 units in from
# each side and 28 to 92 from the top and bottom; what a panel holds keeps clear of them and of the rim.
PANEL_ART = (1400, 900)
BRACKET_X, BRACKET_Y = (34, 98), (28, 92)
PLATE_RIM = (27, 33)  # the brass rim's inside edge, from the art's sides and from its top and bottom


def close_place(size):
    """The close button in the top row, just inside the top-right corner piece, never on it."""
    sx, sy = size[0] / PANEL_ART[0], size[1] / PANEL_ART[1]
    return (round(size[0] / 2 - BRACKET_X[1] * sx - 52), round(size[1] / 2 - BRACKET_Y[0] * sy - 50))


def panel_look(hidden_scale):
    """An Animator whose bool "isHidden" picks between the panel shown (true) and tucked away (false)."""
    def clip(name, frm, to):
        return {"name": name, "length": 0.1, "wrap": "clampForever",
                "curves": [{"property": f"localScale.{a}", "keys": [[0, frm], [0.1, to]]} for a in "xy"]}
    return {"type": "Animator", "clips": [clip("in", hidden_scale, 1), clip("out", 1, hidden_scale)],
            "states": [{"name": "in"}, {"name": "out"}], "defaultState": "in", "bools": {"isHidden": True},
            "transitions": [{"from": "in", "to": "out", "when": {"isHidden": False}},
                            {"from": "out", "to": "in", "when": {"isHidden": True}}]}


def small_panel(name, title, body, children=None, size=(1000, 560)):
    close = button("close", "ui/close", [{"target": f"InitMenu/{name}", "method": "SetActive", "arg": False}],
                   close_place(size), (80, 80))
    kids = [label("title", title, 44, (0, size[1] / 2 - 80), (size[0] - 400, 70), color=AMBER),
            label("body", body, 30, (0, 20), (size[0] - 120, 240))] + (children or []) + [close]
    return obj(name, [rect((0.5, 0.5), (0, 0), size), image("ui/panel")], kids, active=False)


MENU2 = "InitMenu/Panel_main-menu2"
CONTROLLER = "InitMenu/_init_menu"


def more_weapons_page():
    """The bonus guns side by side: a picture to tap, the name and the three-line description (filled by code).
    The pictures keep clear of the plate's rim and corner pieces."""
    width = 420
    cards = []
    for i, slug in enumerate(BONUS_SLUGS):
        x = (i - (len(BONUS_SLUGS) - 1) / 2) * (width + 30)
        pic = button(f"bonus_{i}", PICTURES[slug], [{"target": MENU2, "method": "btn_Bonus", "arg": i}],
                     (x, 70), (width, 230), children=[
                         obj("name", [rect((0.5, 0.5), (0, -150), (width, 50)), text(" ", 34, AMBER)]),
                         # Tall enough for a fourth line: on a phone a long line wraps rather than being cut.
                         obj("description", [rect((0.5, 0.5), (0, -245), (width, 150)), text(" ", 24, WHITE)])])
        pic["components"][1]["preserveAspect"] = True
        cards.append(pic)
    return obj("MoreWeap", [rect((0.5, 0.5), (0, 60), (1500, 620)), image("ui/panel")],
               [label("title", "MORE WEAPONS", 56, (0, 240), (900, 90), color=AMBER)] + cards, active=False)


def carousel():
    weapon_btn = button("btn_Oruzje", PICTURES[WEAPON_SLUGS[0]],
                        [{"target": MENU2, "method": "btn_Oruzje"}], (0, 90), (1100, 520))
    weapon_btn["components"][1]["preserveAspect"] = True
    name = obj("txt_weapon_name", [rect((0.5, 0.5), (0, 375), (900, 70)), text(" ", 44, WHITE, "middleCenter")])
    place = obj("txt_place", [rect((0.5, 0.5), (0, 320), (300, 44)), text(" ", 30, AMBER, "middleCenter")])
    hint = label("hint_tap", "Tap the gun to open it", 28, (0, -140), (900, 44))
    sel = obj("SelWeap", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))], [weapon_btn, name, place, hint])
    info = obj("Panel", [rect((0.5, 0), (0, 170), (1300, 220)), image("ui/panel", raycast=False)],
               [obj("txt_description", [rect((0, 0), (0, 0), (-60, -30), anchor_max=(1, 1)),
                                        text(" ", 30, WHITE, "middleCenter")])])
    more = more_weapons_page()
    lock = obj("banerCanvas", [rect((0.5, 0.5), (0, 90), (1100, 520)), image("ui/white", [0, 0, 0, 0.55], raycast=False)],
               [obj("icon", [rect((0.5, 0.5), (0, 95), (150, 150)), image("menu/lock", raycast=False)]),
                label("label", "LOCKED", 60, (0, -40), (700, 90), color=AMBER),
                label("hint", "Watch a short video to unlock this gun for good.", 28, (0, -110), (900, 60))],
               active=False)
    offer_btn = button("freeOffersButton", "ui/button",
                       [{"target": "InitMenu/freeOffers", "method": "SetActive", "arg": True},
                        {"target": MENU2, "method": "ShowOffers"}],
                       (0, -230), (420, 90), children=[label("label", "UNLOCK", 34, (0, 0), (400, 80))], active=False)
    fwd = button("btn_next", "menu/arrow_right", [{"target": MENU2, "method": "nextWPN"}], (820, 90), (140, 140))
    back_step = button("btn_prev", "menu/arrow_left", [{"target": MENU2, "method": "prevWPN"}], (-820, 90), (140, 140))
    leave = button("btn_back", "scene_gun/ui/back", [{"target": MENU2, "method": "sakri_Menu2"},
                                                     {"target": MENU2, "method": "prikazi_Menu1"}],
                   (70, -70), (90, 90), anchor=(0, 1))
    comps = [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)), image("menu/title_bg", raycast=False), panel_look(0.9),
             {"type": "Panel_Main_Menu2",
              "Menu_Oruzja": [PICTURES[s] for s in WEAPON_SLUGS],
              "Menu_Bonus": [PICTURES[s] for s in BONUS_SLUGS],
              "SelWeap": f"{MENU2}/SelWeap", "Panel": f"{MENU2}/Panel", "MoreWeap": f"{MENU2}/MoreWeap",
              "banerCanvas": f"{MENU2}/banerCanvas", "freeOffersButton": f"{MENU2}/freeOffersButton",
              "freeOffers": "InitMenu/freeOffers", "offerVideo": "InitMenu/freeOffers/offerVideo",
              "NoVideo": "InitMenu/freeOffers/NoVideo",
              "Init1": "Init1", "InitMenu": "InitMenu", "InitMain": "InitMain", "InitMenuMain": "InitMenuMain"}]
    return obj("Panel_main-menu2", comps,
               [label("title", "CHOOSE A GUN", 48, (0, 470), (900, 80), color=AMBER),
                sel, info, more, lock, offer_btn, fwd, back_step, leave, banner_corner()], active=False)


def first_menu():
    def entry(name, caption, bindings, y, icon=None):
        kids = [label("label", caption, 36, (0, 0), (500, 86))]
        if icon:
            kids.insert(0, obj("icon", [rect((0, 0.5), (60, 0), (64, 64)), image(icon, raycast=False)]))
        return button(name, "ui/button", bindings, (0, y), (520, 96), children=kids)

    def corner(name, caption, method, x, icon):
        # Room for a longer word than the English one beside the icon ("BEWERTEN").
        return button(name, "ui/button", [{"target": CONTROLLER, "method": method}], (x, 70), (250, 80),
                      anchor=(1, 0), children=[obj("icon", [rect((0, 0.5), (40, 0), (52, 52)),
                                                            image(icon, raycast=False)]),
                                               label("label", caption, 30, (30, 0), (180, 70))])
    play = entry("btn_play", "PLAY", [{"target": MENU2, "method": "SetActive", "arg": True}], 120, "menu/play")
    info = entry("btn_info", "INFO", [{"target": "InitMenu/PanelINFO", "method": "SetActive", "arg": True}], 0,
                 "menu/info")
    media = entry("btn_media", "MEDIA", [{"target": "InitMenu/PanelMediaMenu", "method": "SetActive", "arg": True}],
                  -120, "menu/media")
    leave = entry("btn_exit", "EXIT", [{"target": CONTROLLER, "method": "playShort"},
                                      {"target": "InitMenu/PanelEXIT", "method": "SetActive", "arg": True}], -240,
                  "menu/exit")
    settings = button("btn_settings", "scene_gun/ui/settings",
                      [{"target": "PanelSettings", "method": "SetActive", "arg": True}],
                      (70, -70), (90, 90), anchor=(0, 1), active=False)
    share = corner("btn_share", "SHARE", "share_Adroid", -275, "menu/share")
    rate = corner("btn_rate", "RATE", "rate_Adroid", -545, "menu/rate")
    leader = button("btn_leaderboard", "ui/button", [{"target": "LeaderBoard", "method": "LeaderboardOpen", "arg": 0}],
                    (-250, -70), (440, 100), anchor=(1, 1), children=[
                        obj("avatar", [rect((0, 0.5), (50, 0), (80, 80)), image("menu/avatar_default", raycast=False)]),
                        obj("icon", [rect((1, 0.5), (-45, 0), (56, 56)), image("menu/leaderboard", raycast=False)]),
                        label("PlayerName", "SIGN IN", 30, (60, 0), (300, 80), align="middleLeft")])
    sign_in = button("btn_sign_in", "ui/button", [{"target": "LeaderBoard", "method": "LogIn"}],
                     (-250, -180), (440, 70), anchor=(1, 1), children=[label("label", "SIGN IN / OUT", 26, (0, 0),
                                                                             (420, 60))])
    flash = button("btn_flash", "ui/white", [{"target": CONTROLLER, "method": "AskForCameraPremission"}],
                   (240, 70), (440, 80), anchor=(0, 0), extra=[], children=[
                       obj("off", [rect((0, 0.5), (60, 0), (100, 50)), image("ui/switch_off", raycast=False)]),
                       obj("check1", [rect((0, 0.5), (60, 0), (100, 50)), image("ui/switch_on", raycast=False)],
                           active=False),
                       obj("check2", [rect((1, 0.5), (-30, 0), (44, 44)), image("menu/check", raycast=False)],
                           active=False),
                       obj("icon", [rect((0, 0.5), (148, 0), (56, 56)), image("menu/flash", raycast=False)]),
                       label("label", "Flashlight", 28, (330, 0), (260, 50), anchor=(0, 0.5), align="middleLeft"),
                       # Two lines tall: on a phone it wraps rather than being cut.
                       label("warning", "Flashes while you fire, at most 3 a second", 20, (310, 78), (620, 70),
                             anchor=(0, 0.5), align="middleLeft", color=AMBER)])
    flash["components"][1]["color"] = [0, 0, 0, 0]
    return obj("Panel_main-menu1", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)), panel_look(0)], [
        obj("logo", [rect((0.5, 0.5), (0, 330), (900, 225)), image("loading/logo", raycast=False)]),
        play, info, media, leave, settings, share, rate, leader, sign_in, flash] + banner_places())


# ---------------------------------------------------------------- cross-promotion banners
# Pictures are 3:1. On the first menu the daily feed sits in the empty left column between the settings button and
# the flashlight switch, and the pair's two places in the right column between the sign-in buttons and Rate/Share;
# in the carousel the feed's second view sits low on the left, above the corner mark and left of the description panel. All start
# hidden and show only once a picture has arrived. Their holders are roots, so leaving the menu for the gun view
# does not end their downloads or slide shows.
MENU1 = "InitMenu/Panel_main-menu1"
FEED_NAMES = {"PACKAGE_NAME": "fireline", "SIZE": "wide", "MARKET_NAME": "desktop"}
PAIR_NAMES = [{"PACKAGE_NAME": "fireline", "SIZE": "tile", "MARKET_NAME": "desktop"},
              {"PACKAGE_NAME": "fireline", "SIZE": "tile", "MARKET_NAME": "desktop2"}]
# The maker's servers as the scene names them; a launch reaches them only through --banner-feed (which stands in
# for all of them), so a plain run asks nobody for anything.
MAKER_SERVERS = ["https://banners.fireline.example", "https://banners2.fireline.example"]


def banner_places():
    # The frame is the 3:1 picture (543 x 181) plus an even 8-unit rim all round.
    feed = obj("banner_feed", [rect((0, 0.5), (340, -10), (543 + 16, 181 + 16)),
                               image("ui/panel", raycast=False)], [
        obj("BANNER", [rect((0, 0), (0, 0), (-16, -16), anchor_max=(1, 1)), {"type": "RawImage"},
                       {"type": "Button", "onClick": [{"target": MENU1 + "/banner_feed/BANNER", "method": "openHere"}]},
                       {"type": "_bannerURL"}])], active=False)
    pair = []
    for twin, y in ((0, 120), (1, -110)):
        name = "banner_pair%d" % twin
        pair.append(obj(name, [rect((1, 0.5), (-300, y), (480, 160)), image("ui/white", preserveAspect=True),
                               {"type": "Button", "onClick": [{"target": MENU1 + "/" + name, "method": "openHere"}]},
                               {"type": "banerUrl" if twin == 0 else "banerUrl1"}], active=False))
    return [feed] + pair


def banner_corner():
    return obj("banner_feed_small", [rect((0, 0), (165, 200), (270, 90)), {"type": "RawImage", "raycastTarget": False}],
               active=False)


def banner_holders():
    feed = obj("_banner", [dict({"type": "_banner", "URL_LOCATION": MAKER_SERVERS[0], "SlideShowPause": 4,
                                 "maximumPicturesAllowed": 3,
                                 "banners": [MENU1 + "/banner_feed", MENU2 + "/banner_feed_small"],
                                 "BANNER": MENU1 + "/banner_feed/BANNER", "BANNER2": MENU2 + "/banner_feed_small"},
                                **FEED_NAMES)])
    pair = [obj(cls, [dict({"type": cls, "URL_LOCATIONS": MAKER_SERVERS, "URL_LOCATION": "", "intervalTime": 6,
                            "banners": [MENU1 + "/banner_pair%d" % twin]}, **PAIR_NAMES[twin])])
            for twin, cls in ((0, "BannerDownloader"), (1, "BannerDownloader1"))]
    return [feed] + pair


# The plate's own colour, opaque: a backing laid under the panel art where what lies beneath must not show.
OPAQUE_BACKING = [0.094, 0.102, 0.11, 1]


def controls_info_panel():
    """The Info panel: a few words on playing, then the controls table the game fills from its own rule."""
    size = (1500, 960)
    panel = small_panel("PanelINFO", "INFO",
                        "Pick a gun, load it, cock it and hold the trigger.\n"
                        "Tool buttons on the right work the parts for you.\n"
                        "Five guns are free; the rest unlock with a short video.", size=size)
    body = next(c for c in panel["children"] if c["name"] == "body")
    body["components"][0] = rect((0.5, 0.5), (0, 300), (1380, 130))
    table = obj("controls", [rect((0.5, 0.5), (0, -120), (1400, 640)),
                             {"type": "ControlsInfo", "names": "InitMenu/PanelINFO/controls/names",
                              "keys": "InitMenu/PanelINFO/controls/keys", "pad": "InitMenu/PanelINFO/controls/pad",
                              "body": "InitMenu/PanelINFO/body"}], [
        label("title", "CONTROLS", 34, (0, 290), (600, 50), color=AMBER),
        # Three columns side by side, none reaching into the next: a row is one line of each.
        label("head_keys", "Keyboard and mouse", 28, (-140, 240), (540, 44), color=AMBER, align="middleLeft"),
        label("head_pad", "Game controller", 28, (415, 240), (550, 44), color=AMBER, align="middleLeft"),
        obj("names", [rect((0.5, 0.5), (-550, -40), (260, 520)), text("", 26, WHITE, "upperLeft")]),
        obj("keys", [rect((0.5, 0.5), (-140, -40), (540, 520)), text("", 26, WHITE, "upperLeft")]),
        obj("pad", [rect((0.5, 0.5), (415, -40), (550, 520)), text("", 26, WHITE, "upperLeft")]),
    ])
    panel["children"].insert(-1, table)
    # The panel's own rect is the plate inside the brass rim, filled opaque; the art is drawn over it at full size.
    rim = (round(PLATE_RIM[0] * size[0] / PANEL_ART[0]), round(PLATE_RIM[1] * size[1] / PANEL_ART[1]))
    panel["components"] = [rect((0.5, 0.5), (0, 0), (size[0] - 2 * rim[0], size[1] - 2 * rim[1])),
                           image("ui/white", OPAQUE_BACKING)]
    panel["children"].insert(0, obj("frame", [rect((0, 0), (0, 0), (2 * rim[0], 2 * rim[1]), anchor_max=(1, 1)),
                                              image("ui/panel", raycast=False)]))
    return panel


def pad_focus():
    """The controller's focus ring: four amber sides the game places around the focused control, above
    everything, never taking the pointer."""
    sides = [obj(n, [rect(), image("ui/white", AMBER, raycast=False)], active=False)
             for n in ("top", "bottom", "left", "right")]
    ring = obj("ring", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))], sides)
    return obj("_pad", [{"type": "Canvas", "referenceResolution": [1920, 1080], "expand": True, "sortingOrder": 140},
                        {"type": "PadFocus", "ring": "_pad/ring"}], [ring])


def language_row():
    """The language shown, under the effects' switches in their column: a click steps to the next one. Its label names
    the language in its own words (set by code); the desktop keeps the choice with its profile."""
    _, members, col, first = next(g for g in SWITCH_GROUPS if g[0] == "EFFECTS")
    x, y = -440 + col * 440, 290 - (first + 1 + len(members)) * 62
    return [
        label("heading_language", "LANGUAGE", 30, (x, y), (400, 50), color=AMBER, align="middleLeft"),
        button("language", "ui/button", [{"target": "PanelSettings/language", "method": "Next"}],
               (x + 20, y - 62), (360, 60),
               children=[label("label", "", 26, (0, 0), (340, 50))],
               extra=[{"type": "LanguageSwitch", "label": "PanelSettings/language/label"}]),
    ]


VOLUME_GROUPS = [("master", "Master", "SetMaster"), ("reports", "Reports", "SetReports"),
                 ("handling", "Handling", "SetHandling"), ("ambience", "Ambience", "SetAmbience"),
                 ("music", "Music", "SetMusic")]


def sound_group():
    """The desktop's volume sliders: a SOUND button on the settings panel opens a page of five, kept by the
    desktop (desktop/controls.json "volume"), not among the game's keys. The group's object stays active so its
    volumes reach the mix when the scene wakes."""
    base = "PanelSettings/sound"
    rows, fields = [], {"type": "DesktopVolume"}
    for n, (key, caption, method) in enumerate(VOLUME_GROUPS):
        y = 230 - n * 120
        path = f"{base}/page/{key}"
        rows.append(label(f"{key}_caption", caption, 30, (-500, y), (240, 50), color=WHITE, align="middleLeft"))
        rows.append(label(f"{key}_label", "100%", 30, (-280, y), (120, 50), color=AMBER, align="middleRight"))
        rows.append(obj(key, [rect((0.5, 0.5), (160, y), (700, 40)), image("ui/slider_bg"),
                              {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 100, "wholeNumbers": True,
                               "fillRect": f"{path}/fill", "handleRect": f"{path}/handle",
                               "onValueChanged": [{"target": base, "method": method}]}],
                        [obj("fill", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                                      image("ui/slider_fill", raycast=False)]),
                         obj("handle", [rect((1, 0.5), (0, 0), (70, 70)), image("ui/slider_handle", raycast=False)])]))
        fields[key] = path
        fields[key + "Label"] = f"{base}/page/{key}_label"
    page = obj("page", [rect((0.5, 0.5), (0, 0), (1400, 1000)), image("ui/panel")], [
        label("title", "SOUND", 44, (0, 370), (800, 70), color=AMBER),
        *rows,
        button("close", "ui/close", [{"target": f"{base}/page", "method": "SetActive", "arg": False}],
               close_place((1400, 1000)), (80, 80)),
    ], active=False)
    open_button = button("open", "ui/button", [{"target": f"{base}/page", "method": "SetActive", "arg": True}],
                         (-470, 392), (220, 80), children=[label("label", "SOUND", 30, (0, 0), (200, 70))])
    return obj("sound", [rect((0.5, 0.5), (0, 0), (1400, 1000)), fields], [open_button, page])


def controls_group():
    """The desktop's comfort options, below the game's switches and in their columns: kept by the desktop, not in
    checkKontrole."""
    def switch(name, caption, x, method):
        return obj(name, [rect((0.5, 0.5), (x, -35), (400, 60)), image("ui/white", [0, 0, 0, 0]),
                          {"type": "Toggle", "isOn": False, "graphic": f"PanelSettings/controls/{name}/on",
                           "onValueChanged": [{"target": "PanelSettings/controls", "method": method}]}],
                   [obj("off", [rect((0, 0.5), (70, 0), (100, 50)), image("ui/switch_off", raycast=False)]),
                    obj("on", [rect((0, 0.5), (70, 0), (100, 50)), image("ui/switch_on", raycast=False)]),
                    label("label", caption, 26, (410, 0), (520, 50), anchor=(0, 0.5), align="middleLeft")])
    group = "PanelSettings/controls"
    return obj("controls", [rect((0.5, 0.5), (0, -315), (1300, 130)),
                            {"type": "DesktopControls", "fireToggle": "PanelSettings/controls/fire_toggle",
                             "columnLeft": "PanelSettings/controls/column_left",
                             "column": "InitMenuMain/panel_gun_menu", "keys": "PanelSettings/keys",
                             "message": "PanelSettings/keys/message/text"}], [
        label("caption", "CONTROLS", 30, (-440, 25), (400, 50), color=AMBER, align="middleLeft"),
        button("btn_keys", "ui/button", [{"target": group, "method": "OpenKeys"}], (380, 30), (440, 62),
               children=[label("label", "KEYS AND BUTTONS", 28, (0, 0), (420, 50))]),
        switch("fire_toggle", "Tap to start and stop fire", -440, "SetFireToggle"),
        switch("column_left", "Tool buttons on the left", 220, "SetColumnLeft"),
    ])


# The part actions as the list shows them (the game's table, controls/part_actions, names them and their keys).
KEY_ACTIONS = ["fire", "magazine", "handle", "selector", "cover", "stock", "motor"]


def keys_panel():
    """The Controls group's list of actions, over the settings panel: each with its key and its controller button;
    a press on one waits for the new input. The texts on the buttons and the names are the game's."""
    group = "PanelSettings/controls"

    def key_button(name, method, action, x):
        return button(name, "ui/button", [{"target": group, "method": method, "arg": action}], (x, 0), (300, 62),
                      children=[obj("text", [rect((0.5, 0.5), (0, 0), (280, 50)), text("", 28, WHITE)])])
    rows = []
    for i, action in enumerate(KEY_ACTIONS):
        rows.append(obj(f"row_{action}", [rect((0.5, 0.5), (0, 230 - i * 76), (1200, 70))], [
            obj("name", [rect((0.5, 0.5), (-330, 0), (460, 56)), text("", 28, WHITE, "middleLeft")]),
            key_button("key", "RebindKey", action, 120),
            key_button("pad", "RebindPad", action, 450)]))
    # An opaque backing under the panel's own art: the settings beneath must not show through the list.
    return obj("keys", [rect((0.5, 0.5), (0, 0), (1350, 950)), image("ui/white", [0.075, 0.082, 0.09, 1])], [
        obj("frame", [rect((0.5, 0.5), (0, 0), (1400, 1000)), image("ui/panel", raycast=False)]),
        label("title", "KEYS AND BUTTONS", 44, (0, 370), (900, 70), color=AMBER),
        label("head_action", "Action", 28, (-330, 300), (460, 44), color=AMBER, align="middleLeft"),
        label("head_key", "Key", 28, (120, 300), (300, 44), color=AMBER),
        label("head_pad", "Controller", 28, (450, 300), (300, 44), color=AMBER),
        *rows,
        obj("message", [rect((0.5, 0.5), (0, -330), (1200, 60))],
            [obj("text", [rect((0.5, 0.5), (0, 0), (1200, 60)), text("", 28, AMBER)])]),
        button("btn_defaults", "ui/button", [{"target": group, "method": "Defaults"}], (-220, -410), (400, 80),
               children=[label("label", "DEFAULTS", 30, (0, 0), (380, 60))]),
        button("btn_done", "ui/button", [{"target": group, "method": "CloseKeys"}], (220, -410), (400, 80),
               children=[label("label", "DONE", 30, (0, 0), (380, 60))]),
    ], active=False)


def menu():
    controller = obj("_init_menu", [
        {"type": "AudioSource", "clip": "music/menu", "loop": True, "volume": 0.6, "playOnAwake": False},
        {"type": "start_init", "PanelMenu2": MENU2, "PanelSettings": "PanelSettings",
         "PanelEXIT": "InitMenu/PanelEXIT", "PanelINFO": "InitMenu/PanelINFO",
         "PanelMediaMenu": "InitMenu/PanelMediaMenu", "freeOffers": "InitMenu/freeOffers",
         "btn_Short": "sfx/soft_click", "btn_Long": "sfx/metal_slam",
         "check1": "InitMenu/Panel_main-menu1/btn_flash/check1",
         "check2": "InitMenu/Panel_main-menu1/btn_flash/check2"}])
    offers = small_panel("freeOffers", "FREE GUN", "", [
        obj("offerVideo", [rect((0.5, 0.5), (0, -40), (800, 300))], [
            label("text", "Watch a short video and this gun is yours for good.", 30, (0, 60), (760, 120)),
            button("btn_watch", "menu/video", [{"target": MENU2, "method": "ShowVideoAd"}], (0, -60), (360, 120)),
            label("label", "WATCH VIDEO", 30, (0, -150), (400, 50), color=AMBER)], active=False),
        obj("NoVideo", [rect((0.5, 0.5), (0, -40), (800, 300))], [
            label("text", "No video is ready right now.\nPlease try again in a little while.", 30, (0, 0),
                  (760, 160))], active=False)])
    exit_panel = small_panel("PanelEXIT", "LEAVE THE RANGE?", "", [
        button("btn_yes", "ui/button", [{"target": CONTROLLER, "method": "exitApp"}], (-180, -150), (300, 90),
               children=[label("label", "EXIT", 32, (0, 0), (280, 80))]),
        button("btn_no", "ui/button", [{"target": "InitMenu/PanelEXIT", "method": "SetActive", "arg": False}],
               (180, -150), (300, 90), children=[label("label", "STAY", 32, (0, 0), (280, 80))])])
    info_panel = controls_info_panel()
    media_panel = small_panel("PanelMediaMenu", "MEDIA", "The camera background is in the gun view.",
                              media_switches("InitMenu/PanelMediaMenu", 60), size=(1100, 620))
    for kid in media_panel["children"]:
        if kid["name"] == "body":  # one line under the title, the switches below it
            kid["components"][0]["anchoredPosition"] = [0, 170]
            kid["components"][0]["sizeDelta"] = [900, 60]
    return canvas("InitMenu", [
        controller,
        obj("backdrop", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)), image("loading/bg", raycast=False)]),
        first_menu(),
        carousel(),
        offers, info_panel, media_panel, exit_panel,
    ], expand=True)


def startup_objects():
    """The start-up object comes before the menu: it loads the lifetime count before the menu stores it back.
    The settings panel it opens is already active in the file, so that request changes nothing until the
    settings canvas (the last root) wakes: by then the menu controller has set the first-run music switch."""
    return [
        obj("_global", [{"type": "_initScript_globalVar", "settings1": "PanelSettings",
                         "settings2": "InitMenu/Panel_main-menu1/btn_settings",
                         "SpriteDefLeader": "menu/avatar_default",
                         "ImageForLeaderboard": "InitMenu/Panel_main-menu1/btn_leaderboard/avatar",
                         "PlayerName": "InitMenu/Panel_main-menu1/btn_leaderboard/PlayerName"}]),
        # The host addresses its ads and leaderboard callbacks to these two names.
        obj("Ads", [{"type": "Ads"}]),
        obj("LeaderBoard", [{"type": "LeaderBoard"}]),
        obj("GameModeSelection", [{"type": "AudioSource"},
                                  {"type": "GameModeSelection", "aclip": "sfx/soft_click"}]),
        obj("_swipe", [{"type": "_swipe"}]),
    ]


def main_scene():
    return {"name": "main", "objects": [
        camera(),
        obj("Init1"),
    ] + startup_objects() + [
        menu(),
        gun_view_world(),
        gun_view_ui(),
        canvas("SettingsCanvas", [settings_panel()], order=5, expand=True),
        pad_focus(),
    ] + banner_holders()}


# ---------------------------------------------------------------- the desktop host's own screens
# They stand in for the phone's system screens (a video ad, the leaderboard, a permission prompt); their words
# are the host's, but the player reads them in the game's language all the same.

def plain(name, t, size=28, pos=(0, 0), box=(400, 60), **style):
    return label(name, t, size, pos, box, **style)


def full(name, sprite, color, raycast=True):
    return obj(name, [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)), image(sprite, color, raycast=raycast)])


def host_screen(name, component, children, order=100):
    return obj(name, [{"type": "Canvas", "referenceResolution": [1920, 1080], "expand": True,
                       "sortingOrder": order}, component], children)


def host_button(name, caption, method, pos, size=(380, 96)):
    return button(name, "ui/button", [{"target": ".", "method": method}], pos, size,
                  children=[plain("label", caption, 34, (0, 0), (size[0] - 20, size[1] - 10))])


def video_card():
    screen = obj("screen", [rect((0.5, 0.5), (0, 40), (1040, 480)), image("loading/bg", raycast=False)], [
        obj("reel", [rect((0.5, 0.5), (0, 0), (900, 420)),
                     image("menu/weapons/mg1", raycast=False, preserveAspect=True)]),
        plain("caption", "FIRELINE  \u00b7  RANGE REEL", 30, (0, -200), (900, 50), color=AMBER)])
    card = obj("card", [rect((0.5, 0.5), (0, 0), (1240, 800)), image("ui/panel")], [
        plain("title", "REWARD VIDEO", 44, (0, 330), (900, 70), color=AMBER),
        screen,
        obj("progress", [rect((0.5, 0.5), (0, -255), (1000, 44)), image("loading/bar_frame", raycast=False)], [
            obj("fill", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                         image("loading/bar_fill", raycast=False, fillAmount=0)])]),
        plain("countdown", "", 30, (0, -320), (900, 50)),
        button("close", "ui/close", [{"target": ".", "method": "Close"}], (570, 350), (80, 80))])
    return host_screen("video_card", {"type": "DesktopVideoCard", "seconds": 5, "bar": "card/progress/fill",
                                      "countdown": "card/countdown", "reel": "card/screen/reel",
                                      "shots": [f"menu/weapons/{g}" for g in ("mg1", "chauchat", "pkm")]},
                       [full("dim", "ui/white", [0, 0, 0, 0.82]), card])


# The boards a player can turn to: the rounds board, then one per drill (its name as the drills call it).
BOARD_TABS = ["ROUNDS", "READY", "RELOAD", "BURSTS", "STOPPAGE"]


def leaderboard():
    rows = []
    for i in range(10):
        y = 160 - i * 50
        # A name of 24 characters fits on one line beside a drill's time and hits.
        rows.append(obj(f"row{i + 1}", [rect((0.5, 0.5), (0, y), (960, 48))], [
            plain("rank", f"{i + 1}.", 30, (-430, 0), (80, 48), align="middleRight"),
            plain("name", "", 30, (-135, 0), (480, 48), align="middleLeft"),
            plain("detail", "", 24, (235, 0), (250, 48), align="middleRight"),
            plain("score", "", 30, (410, 0), (120, 48), align="middleRight")], active=False))
    tabs = []
    for i, caption in enumerate(BOARD_TABS):
        # Wide enough for a longer language's caption ("FEUERSTÖSSE") at 844 x 390, clear of the panel's rim.
        x = (i - 2) * 212
        tabs.append(button(f"tab{i}", "ui/button", [{"target": ".", "method": "Tab", "arg": i}], (x, 0), (206, 64),
                           children=[plain("label", caption, 24, (0, 0), (198, 56))]))
    gun = obj("gun", [rect((0.5, 0.5), (0, 228), (620, 56))], [
        button("prev", "menu/arrow_left", [{"target": ".", "method": "PrevGun"}], (-280, 0), (56, 56)),
        plain("name", "", 30, (0, 0), (480, 56), color=AMBER),
        button("next", "menu/arrow_right", [{"target": ".", "method": "NextGun"}], (280, 0), (56, 56))])
    board = obj("board", [rect((0.5, 0.5), (0, 0), (1160, 920)), image("ui/panel")], [
        plain("title", "LEADERBOARD", 48, (0, 395), (800, 70), color=AMBER),
        obj("tabs", [rect((0.5, 0.5), (0, 320), (1060, 64))], tabs),
        plain("subtitle", "Rounds each player fired on this computer", 28, (0, 228), (800, 50)),
        gun] + rows + [
        # Two lines tall: a longer language wraps rather than being cut.
        plain("empty", "No scores yet. Sign in and fire a few rounds.", 28, (0, 20), (1040, 90)),
        host_button("ok", "CLOSE", "Close", (0, -370), (340, 90)),
        button("close", "ui/close", [{"target": ".", "method": "Close"}], (530, 410), (80, 80))])
    online_rows = []
    for i, name in enumerate([f"row{k + 1}" for k in range(10)] + ["mine"]):
        # The player's own row, when further down than the ten, sits apart below them.
        y = 150 - i * 50 - (20 if name == "mine" else 0)
        online_rows.append(obj(name, [rect((0.5, 0.5), (0, y), (560, 48))], [
            plain("rank", "", 28, (-215, 0), (90, 48), align="middleRight"),
            plain("name", "", 28, (10, 0), (340, 48), align="middleLeft"),
            plain("score", "", 28, (205, 0), (90, 48), align="middleRight")], active=False))
    online = obj("online", [rect((0.5, 0.5), (625, 0), (620, 920)), image("ui/panel")], [
        plain("title", "WORLD BOARD", 40, (0, 395), (520, 70), color=AMBER),
        # Two lines tall: the hint to turn the switch on is long in German.
        plain("status", "", 26, (0, 250), (540, 100)),
        *online_rows], active=False)
    return host_screen("leaderboard", {"type": "DesktopLeaderboard", "board": "board", "online": "online"},
                       [full("dim", "ui/white", [0, 0, 0, 0.7]), board, online])


def camera_dialog():
    box = obj("box", [rect((0.5, 0.5), (0, 0), (1060, 520)), image("ui/panel")], [
        plain("title", "Allow Fireline to use the camera?", 42, (0, 170), (960, 70), color=AMBER),
        plain("body", "The flashlight blinks with every shot you fire.\nYou can change this later by asking again.",
              30, (0, 40), (940, 140)),
        host_button("deny", "DON'T ALLOW", "Deny", (-220, -160)),
        host_button("allow", "ALLOW", "Allow", (220, -160))])
    return host_screen("camera_dialog", {"type": "DesktopDialog"}, [full("dim", "ui/white", [0, 0, 0, 0.6]), box],
                       order=110)


def notice():
    box = obj("box", [rect((0.5, 0), (0, 190), (1000, 110)), image("ui/panel", raycast=False)],
              [plain("text", "", 32, (0, 0), (940, 90))])
    return host_screen("notice", {"type": "DesktopNotice", "seconds": 2.5, "label": "box/text", "box": "box"}, [box],
                       order=120)


def flash():
    # A soft pool of warm light from the top edge, about a fifth of the screen, never the whole of it.
    light = obj("light", [rect((0.5, 1), (0, -210), (900, 420)), image("ui/glow", [1, 0.96, 0.85, 0.35], raycast=False)])
    return host_screen("flash", {"type": "DesktopFlash", "seconds": 0.18, "picture": "light"}, [light], order=130)


def write_template(name, doc):
    folder = os.path.join(CONTENT, "templates", "desktop")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def write(name, doc):
    with open(os.path.join(ROOT, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    write("loading", loading_scene())
    write("main", main_scene())
    for name, make in [("video_card", video_card), ("leaderboard", leaderboard), ("camera_dialog", camera_dialog),
                       ("notice", notice), ("flash", flash)]:
        write_template(name, make())
