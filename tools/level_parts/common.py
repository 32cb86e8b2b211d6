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
