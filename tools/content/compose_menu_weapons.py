#!/usr/bin/env python3
# Builds the carousel pictures from the guns' own part drawings, placed as the weapon templates place them,
# so the menu always shows exactly the gun the player will handle.
import json, math, os, re, sys

import guns

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', 'content'))
SPRITES = os.path.join(ROOT, 'sprites')
TEMPLATES = os.path.join(ROOT, 'templates', 'weapons')
OUT = os.path.join(SPRITES, 'menu', 'weapons')
W, H = 1200, 500
GUNS = [g['slug'] for g in guns.rows()]   # content/guns.json, catalogue then bonus guns
# Loose rounds, spent cases and the open cover are never part of the resting gun.
HIDDEN = {'chamber', 'chamber_round', 'Caura', 'PanelUp', 'ShellSprite', 'BulletSprite'}


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def trs(node):
    p = node.get('position', [0, 0, 0])
    r = math.radians(node.get('rotation', [0, 0, 0])[2])
    s = node.get('scale', [1, 1, 1])
    c, n = math.cos(r), math.sin(r)
    return [[c * s[0], -n * s[1], p[0]], [n * s[0], c * s[1], p[1]], [0, 0, 1]]


def short_belt(tpl):
    def walk(n):
        if any(c.get('shortRed') for c in n.get('components', [])):
            return True
        return any(walk(ch) for ch in n.get('children', []))
    return walk(tpl)


def collect(node, parent, out, hidden, empty, root=False):
    # Template positions are the seated ones: a magazine's Animator only starts it "out".
    m = parent if root else mul(parent, trs(node))
    if node.get('name') in hidden:
        return
    for c in node.get('components', []):
        # A sprite that starts fully transparent (a lamp that is lit later) is not part of the resting gun.
        clear = str(c.get('color', '')).lower().endswith('00') and len(str(c.get('color', ''))) == 9
        if c.get('type') == 'SpriteRenderer' and c.get('enabled', True) and c.get('sprite') \
                and node.get('name') not in empty and not clear:
            out.append((c.get('sortingOrder', 0), len(out), c['sprite'], m))
    for ch in node.get('children', []):
        collect(ch, m, out, hidden, empty)


def load_svg(sprite):
    text = open(os.path.join(SPRITES, sprite + '.svg')).read()
    head = re.search(r'<svg\b[^>]*>', text).group(0)
    w = float(re.search(r'\bwidth="([\d.]+)', head).group(1))
    h = float(re.search(r'\bheight="([\d.]+)', head).group(1))
    vb = re.search(r'viewBox="([^"]+)"', head).group(1)
    body = text[text.index(head) + len(head):text.rindex('</svg>')]
    return w, h, vb, body


def prefixed(body, tag):
    body = re.sub(r'\bid="([^"]+)"', lambda m: f'id="{tag}{m.group(1)}"', body)
    body = re.sub(r'url\(#([^)]+)\)', lambda m: f'url(#{tag}{m.group(1)})', body)
    return re.sub(r'href="#([^"]+)"', lambda m: f'href="#{tag}{m.group(1)}"', body)


def compose(slug):
    tpl = json.load(open(os.path.join(TEMPLATES, slug + '.json')))
    parts = []
    # A short belt leaves rounds 14..23 out as the trigger does when it loads: their links stay.
    empty = {f'MetakR{n}' for n in range(14, 24)} if short_belt(tpl) else set()
    collect(tpl, [[1, 0, 0], [0, 1, 0], [0, 0, 1]], parts, HIDDEN, empty, root=True)
    parts.sort(key=lambda p: (p[0], p[1]))
    placed = []
    xs, ys = [], []
    for i, (_, _, sprite, m) in enumerate(parts):
        w, h, vb, body = load_svg(sprite)
        # part pixels (y down, top left) -> sprite units around its centre pivot (y up)
        local = [[0.01, 0, -w / 200], [0, -0.01, h / 200], [0, 0, 1]]
        pm = mul(m, local)
        for px, py in ((0, 0), (w, 0), (w, h), (0, h)):
            xs.append(pm[0][0] * px + pm[0][1] * py + pm[0][2])
            ys.append(pm[1][0] * px + pm[1][1] * py + pm[1][2])
        placed.append((pm, w, h, vb, prefixed(body, f'p{i}_')))
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    margin, floor = 14, 34   # room under the gun for its shadow
    s = min((W - 2 * margin) / (x1 - x0), (H - 2 * margin - floor) / (y1 - y0))
    gw, gh = (x1 - x0) * s, (y1 - y0) * s
    ox = (W - gw) / 2 - x0 * s
    top = (H - floor - gh) / 2
    oy = top + y1 * s          # canvas y of world y = 0
    view = [[s, 0, ox], [0, -s, oy], [0, 0, 1]]
    bottom = top + gh
    cx = W / 2
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
           f'width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
           '<defs>',
           '<filter id="floorblur" x="-20%" y="-200%" width="140%" height="500%"><feGaussianBlur stdDeviation="9"/></filter>',
           # A cool light from above and behind: a thin bright band along the top edges of the silhouette.
           f'<filter id="rim" filterUnits="userSpaceOnUse" x="0" y="0" width="{W}" height="{H}">'
           '<feOffset in="SourceAlpha" dx="-1.5" dy="3" result="low"/>'
           '<feComposite in="SourceAlpha" in2="low" operator="out" result="edge"/>'
           '<feGaussianBlur in="edge" stdDeviation="0.8" result="soft"/>'
           '<feFlood flood-color="#dbe7f2" flood-opacity="0.55"/>'
           '<feComposite in2="soft" operator="in"/>'
           '<feComposite in2="SourceAlpha" operator="in" result="rimlight"/>'
           '<feMerge><feMergeNode in="SourceGraphic"/><feMergeNode in="rimlight"/></feMerge>'
           '</filter>',
           '</defs>',
           f'<ellipse cx="{cx:.1f}" cy="{bottom + 12:.1f}" rx="{gw * 0.44:.1f}" ry="11" fill="#000" opacity="0.45" filter="url(#floorblur)"/>',
           f'<ellipse cx="{cx:.1f}" cy="{bottom + 10:.1f}" rx="{gw * 0.30:.1f}" ry="4.5" fill="#000" opacity="0.35" filter="url(#floorblur)"/>',
           '<g filter="url(#rim)">']
    for pm, w, h, vb, body in placed:
        a = mul(view, pm)
        out.append(f'<g transform="matrix({a[0][0]:.6f} {a[1][0]:.6f} {a[0][1]:.6f} {a[1][1]:.6f} {a[0][2]:.3f} {a[1][2]:.3f})">'
                   f'<svg width="{w:g}" height="{h:g}" viewBox="{vb}" overflow="visible">{body}</svg></g>')
    out.append('</g></svg>\n')
    path = os.path.join(OUT, slug + '.svg')
    open(path, 'w').write('\n'.join(out))
    return path, s


if __name__ == '__main__':
    for slug in sys.argv[1:] or GUNS:
        path, s = compose(slug)
        print(f'{path} scale {s:.3f}')
