"""The gun table, content/guns.json, as the content tools read it: one row per gun, the 13 catalogue guns in
catalogue order, then the bonus guns in page order. The game embeds the same file (src/guns/gun_table.cpp)."""
import json
import os

PATH = os.path.join(os.path.dirname(__file__), "..", "..", "content", "guns.json")


def rows():
    with open(PATH, encoding="utf-8") as f:
        return json.load(f)["guns"]


def slugs(bonus):
    """The slugs of the catalogue (bonus=False) or of the more-weapons page (bonus=True), in their order."""
    return [g["slug"] for g in rows() if g["bonus"] == bonus]
