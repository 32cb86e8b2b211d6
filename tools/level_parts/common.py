"""Helpers that write level-file JSON: objects, components, labels, buttons."""


def obj(name, components=(), children=(), active=True, tag=None, position=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position:
        o["position"] = position
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_name, **fields):
    c = {"type": type_name}
    if fields:
        c["fields"] = fields
    return c


def label(name, text, active=True):
    return obj(name, [comp("TextLabel", text=text)], active=active)


def button(name, *bindings, active=True):
    return obj(name, [comp("Button", onClick=[
        {"target": t, "operation": op, "arguments": list(args)} for (t, op, *args) in bindings])], active=active)


SELECT = "Game:RoyalSelect"
GAME = "Game:RoyalGame"

LEVEL_NAMES = ["Forest", "Harbour", "Castle"]


# The look of the screens: label, button and panel styles (docs/levels.md, "Widget looks").

def _rect(anchor_min, anchor_max, size, position, pivot=(0.5, 0.5)):
    return comp("RectLayout", anchorMin=list(anchor_min), anchorMax=list(anchor_max), size=list(size),
                position=list(position), pivot=list(pivot))


def styled(o, style=None, align=None):
    """Gives the TextLabel of `o` a style and an alignment."""
    for c in o.get("components", []):
        if c["type"] == "TextLabel":
            if style:
                c.setdefault("fields", {})["style"] = style
            if align:
                c.setdefault("fields", {})["alignment"] = align
    return o


def text(name, value, style=None, align=None, active=True):
    """A label with a look."""
    return styled(label(name, value, active=active), style, align)


def icon(name, sprite, size, position=(0, 0), anchor=(0.5, 0.5), pivot=None):
    """A generated icon (assets/Sprites/icon_*.png) of `size` reference units, square."""
    return obj(name, [comp("TextureWidget", mainTexture=f"Sprites/{sprite}"),
                      _rect(anchor, anchor, (size, size), position, pivot or anchor)])


def counter(name, value="0"):
    """A number that counts toward each new value the game writes (the text stays the game's)."""
    o = text(name, value, "Value")
    o["components"].append(comp("CountUp"))
    return o


def face(o, caption, style=None, sprite=None, icon_size=0, caption_style=None):
    """Puts a caption (and an icon at its left) on the button object `o`."""
    for c in o.get("components", []):
        if c["type"] == "Button" and style:
            c.setdefault("fields", {})["style"] = style
    children = o.setdefault("children", [])
    if sprite:
        children.append(icon("Icon", sprite, icon_size, (36, -5), anchor=(0, 0.5), pivot=(0, 0.5)))
        pad = icon_size + 36
        lab = text("Label", caption, caption_style)
        lab["components"].append(_rect((0, 0), (1, 1), (-pad - 24, 0), ((pad - 24) / 2, 0)))
    else:
        lab = text("Label", caption, caption_style)
        lab["components"].append(_rect((0, 0), (1, 1), (-48, 0), (0, 0)))
    children.append(lab)
    return o


def labelled(name, caption, *bindings, style=None, sprite=None, icon_size=90, active=True):
    """A button with its caption (and icon), bound to `bindings`."""
    return face(button(name, *bindings, active=active), caption, style, sprite, icon_size)


def panel(o, style="Card"):
    """Draws a panel of `style` (Card, Dialog, Screen, Badge) under the object's widgets."""
    o.setdefault("components", []).insert(0, comp("Panel", style=style))
    return o


def stacked(o, caption, sprite, icon_size, style=None):
    """A caption under an icon on the button object `o` (a square button)."""
    for c in o.get("components", []):
        if c["type"] == "Button" and style:
            c.setdefault("fields", {})["style"] = style
    lab = text("Label", caption, "Heading")
    lab["components"].append(_rect((0, 1), (1, 1), (-30, 90), (0, -20), pivot=(0.5, 1)))
    o.setdefault("children", []).extend([
        icon("Icon", sprite, icon_size, (0, 24), anchor=(0.5, 0), pivot=(0.5, 0)), lab])
    return o
