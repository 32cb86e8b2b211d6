"""The 3D places of the search mode: what Scene3D of the search levels holds.

Each level of the carousel is a place of 400 x 400 units under Scene3D/Levels,
the three side by side (600 units apart along x), so that one navmesh holds all
three. A place has its ground (with a pit to fall into), obstacles that make
paths bend, candidate points for the trail, spawn points for the pickups, two
fog areas, a subway entrance, a respawner under the pit and its "Respawn"
point; its own trail maker, navigation agent and pickup spawner.
"""
import math
import random

from level_parts.common import obj, comp, LEVEL_NAMES

SPACING = 600
HALF = 200
PIT = 16          # side of the pit one can fall into
LAYER_MASK_GROUND = (1 << 3) | (1 << 0)   # Ground and Default

# Each place's palette and mood: its ground and water, its fog (as the trail's rules have
# it), and its light: the sun (toward it, and its colour), the ambient light from the sky
# and from the ground, and the sky overhead.
THEMES = {
    # A green morning wood under a soft, warm sun.
    "Forest": dict(seed=11, ground=[0.34, 0.56, 0.24, 1], water=[0.2, 0.42, 0.6, 1],
                   fog=([0.55, 0.65, 0.55, 1], 0.004), fogs=[([0.2, 0.35, 0.2, 1], 0.03), ([0.7, 0.7, 0.75, 1], 0.05)],
                   light=dict(sunDirection=[0.45, 0.8, -0.4], sunColor=[0.8, 0.72, 0.55, 1],
                              skyAmbient=[0.4, 0.48, 0.45, 1], groundAmbient=[0.25, 0.26, 0.16, 1],
                              skyColor=[0.42, 0.62, 0.82, 1])),
    # A bright harbour at noon: white light, blue sky, grey cobbles.
    "Harbour": dict(seed=23, ground=[0.62, 0.6, 0.55, 1], water=[0.12, 0.35, 0.58, 1],
                    fog=([0.6, 0.65, 0.75, 1], 0.006), fogs=[([0.5, 0.55, 0.7, 1], 0.04), ([0.8, 0.8, 0.8, 1], 0.06)],
                    light=dict(sunDirection=[-0.3, 0.9, 0.3], sunColor=[0.78, 0.78, 0.72, 1],
                               skyAmbient=[0.42, 0.46, 0.58, 1], groundAmbient=[0.28, 0.26, 0.24, 1],
                               skyColor=[0.25, 0.5, 0.9, 1])),
    # A castle at dusk: a low orange sun, long shadows, a violet sky.
    "Castle": dict(seed=37, ground=[0.46, 0.42, 0.34, 1], water=[0.2, 0.25, 0.4, 1],
                   fog=([0.4, 0.35, 0.45, 1], 0.005), fogs=[([0.3, 0.2, 0.35, 1], 0.035), ([0.6, 0.5, 0.4, 1], 0.045)],
                   light=dict(sunDirection=[-0.7, 0.4, 0.55], sunColor=[0.95, 0.58, 0.34, 1],
                              skyAmbient=[0.36, 0.32, 0.48, 1], groundAmbient=[0.25, 0.18, 0.16, 1],
                              skyColor=[0.28, 0.22, 0.48, 1])),
}

WHITE = [1, 1, 1, 1]
PICKUP_LOOKS = ["coin", "gem", "star"]


def place(name, position, scale=None, components=(), children=(), active=True, tag=None, rotation=None):
    o = obj(name, components, children, active=active, tag=tag, position=[round(v, 3) for v in position])
    if scale:
        o["scale"] = [round(v, 3) for v in scale]
    if rotation:
        o["rotation"] = rotation
    return o


def solid(name, centre, size, colour, layer="Obstacle", shape="Box"):
    collider = comp("MeshCollider", layer=layer) if shape == "Cylinder" else comp("BoxCollider", layer=layer)
    return place(name, centre, size, [comp("MeshRenderer", shape=shape, color=colour), collider])


def model(name, ground_at, mesh, box=None, scale=None, yaw=None, colour=None, layer="Obstacle"):
    """A model standing at `ground_at` ([x, z], or [x, y, z]), with a box collider of `box`
    ([sx, sy, sz] in the model's units, standing on its ground) or none (decoration only)."""
    at = [ground_at[0], 0, ground_at[1]] if len(ground_at) == 2 else list(ground_at)
    components = [comp("MeshRenderer", shape="Mesh", mesh=f"Models/{mesh}", color=colour or WHITE)]
    if box:
        components.append(comp("BoxCollider", layer=layer, size=[round(v, 3) for v in box],
                               center=[0, round(box[1] / 2, 3), 0]))
    rotation = [0, round(yaw, 1), 0] if yaw else None
    return place(name, at, scale, components, rotation=rotation)


class Layout:
    """Rectangles (x0, z0, x1, z1) in the place's own frame that points keep clear of."""

    def __init__(self):
        self.blocked = []

    def block(self, cx, cz, sx, sz):
        self.blocked.append((cx - sx / 2, cz - sz / 2, cx + sx / 2, cz + sz / 2))

    def free(self, x, z, margin):
        if abs(x) > HALF - 10 or abs(z) > HALF - 10:
            return False
        return all(not (r[0] - margin < x < r[2] + margin and r[1] - margin < z < r[3] + margin)
                   for r in self.blocked)


def obstacles(name, rng, layout, theme):
    """What stands in the way: the same places (drawn from `rng`) and colliders as ever,
    now drawn as models; their looks come from a generator of their own, so that changing
    a look never moves a thing."""
    out = []
    looks = random.Random(theme["seed"] * 101)
    if name == "Forest":
        # A pond across the middle with two ways round, and trees.
        out.append(solid("Pond", [0, 0.3, 40], [160, 0.6, 50], theme["water"], "Water"))
        layout.block(0, 40, 160, 50)
        for i in range(70):
            x, z = rng.uniform(-185, 185), rng.uniform(-185, 185)
            if not layout.free(x, z, 4):
                continue
            kind = looks.choice(["pine", "pine", "pine_dark", "oak", "oak", "oak_autumn", "birch"])
            size = looks.uniform(0.9, 1.35)
            out.append(model(f"Tree{i}", [x, z], kind, box=[3 / size, 8 / size, 3 / size], scale=[size] * 3,
                             yaw=looks.uniform(0, 360)))
            layout.block(x, z, 3, 3)
        for i, (x, z, sx, sz) in enumerate([(-120, -100, 8, 90), (110, -60, 90, 8), (60, 140, 8, 80)]):
            out.append(model(f"Hedge{i}", [x, z], "hedge", box=[1, 1, 1], scale=[sx, 3, sz]))
            layout.block(x, z, sx, sz)
    elif name == "Harbour":
        # A canal along x with two bridges (gaps in the water), warehouses and crates.
        for i, (x0, x1) in enumerate([(-195, -90), (-70, 60), (80, 195)]):
            out.append(solid(f"Canal{i}", [(x0 + x1) / 2, 0.3, -20], [x1 - x0, 0.6, 24], theme["water"], "Water"))
            layout.block((x0 + x1) / 2, -20, x1 - x0, 24)
        for i in range(14):
            x, z = rng.uniform(-170, 170), rng.uniform(-170, 170)
            sx, sz = rng.uniform(20, 45), rng.uniform(15, 30)
            if not layout.free(x, z, max(sx, sz) / 2 + 6):
                continue
            kind = looks.choice(["warehouse", "warehouse", "house"])
            out.append(model(f"Warehouse{i}", [x, z], kind, box=[1, 1, 1], scale=[sx, 12, sz]))
            layout.block(x, z, sx, sz)
        for i in range(40):
            x, z = rng.uniform(-185, 185), rng.uniform(-185, 185)
            if not layout.free(x, z, 4):
                continue
            if looks.random() < 0.7:
                out.append(model(f"Crate{i}", [x, z], "crate", box=[2, 2, 2], yaw=looks.choice([0, 15, 30, 45])))
            else:
                out.append(model(f"Crate{i}", [x, z], "barrel", box=[2, 2, 2], scale=[1.8, 1.8, 1.8]))
            layout.block(x, z, 2, 2)
    else:
        # Curtain walls with gates, towers at their ends. Each half of a wall is one collider,
        # drawn as sections of wall laid end to end.
        walls = [(-100, 0, 6, 300, 40), (0, 80, 200, 6, -30), (100, -40, 6, 260, 60), (0, -140, 180, 6, 20)]
        for i, (x, z, sx, sz, gate) in enumerate(walls):
            # Two halves with a gate of 16 units between them, `gate` along the wall.
            along_x = sx > sz
            centre, length = (x, sx) if along_x else (z, sz)
            halves = [(centre - length / 2, centre + gate - 8), (centre + gate + 8, centre + length / 2)]
            for k, (p0, p1) in enumerate(halves):
                mid, run = (p0 + p1) / 2, p1 - p0
                pieces = max(1, round(run / 8))
                step = run / pieces
                sections = [model(f"Section{n}", [(p0 + (n + 0.5) * step - mid), 0, 0] if along_x
                                  else [0, 0, (p0 + (n + 0.5) * step - mid)], "wall_segment",
                                  scale=[1, 1, step / 8], yaw=90 if along_x else None)
                            for n in range(pieces)]
                at = [mid, 4, z] if along_x else [x, 4, mid]
                size = [run, 8, sz] if along_x else [sx, 8, run]
                out.append(place(f"Wall{i}{k}", at, size, [comp("BoxCollider", layer="Obstacle")], children=[
                    # The sections undo the wall's scale: they are laid in world units.
                    place("Sections", [0, -0.5, 0], [1 / size[0], 1 / size[1], 1 / size[2]], children=sections)]))
                layout.block(at[0], at[2], size[0], size[2])
        for i in range(16):
            x, z = rng.uniform(-180, 180), rng.uniform(-180, 180)
            if not layout.free(x, z, 8):
                continue
            out.append(model(f"Tower{i}", [x, z], "tower", box=[8, 14, 8], yaw=looks.uniform(0, 360)))
            layout.block(x, z, 8, 8)
    return out


def decorations(name, layout, theme, avoid):
    """Things to look at that block nothing (no collider): bushes, rocks, reeds, boats,
    piers, lamps, banners. They keep clear of the blocked places and of `avoid` (points)."""
    rng = random.Random(theme["seed"] * 7 + 1)
    out = []

    def clear(x, z, margin):
        return layout.free(x, z, margin) and all((x - px) ** 2 + (z - pz) ** 2 > 9 for px, pz in avoid)

    def scatter(count, kinds, margin, scale=(0.8, 1.3)):
        placed = 0
        for _ in range(count * 4):
            if placed == count:
                break
            x, z = rng.uniform(-190, 190), rng.uniform(-190, 190)
            if not clear(x, z, margin):
                continue
            s = rng.uniform(*scale)
            out.append(model(f"{name}Deco{len(out)}", [x, z], rng.choice(kinds), scale=[s] * 3,
                             yaw=rng.uniform(0, 360)))
            placed += 1

    if name == "Forest":
        scatter(45, ["bush", "bush", "rock_mossy", "rock"], 3)
        # Reeds and lilies round the pond (x -80..80, z 15..65).
        for i in range(18):
            a = 2 * math.pi * i / 18
            x, z = 84 * math.cos(a), 40 + 28 * math.sin(a)
            if clear(x, z, 0.5):
                out.append(model(f"Reeds{i}", [x, z], "reeds", yaw=rng.uniform(0, 360)))
        for i in range(10):
            out.append(model(f"Lily{i}", [rng.uniform(-70, 70), 0.62, rng.uniform(22, 58)], "lily",
                             yaw=rng.uniform(0, 360)))
    elif name == "Harbour":
        # Boats moored in the canal (z -32..-8), piers along its north bank.
        for i, x in enumerate([-170, -130, -40, 10, 40, 120, 170]):
            out.append(model(f"Boat{i}", [x + rng.uniform(-6, 6), 0.2, -20 + rng.uniform(-5, 5)],
                             rng.choice(["boat", "boat_red"]), yaw=rng.choice([80, 95, 265, 280])))
        for i, x in enumerate([-150, -110, 0, 30, 100, 150]):
            out.append(model(f"Pier{i}", [x, 0, -8.5], "pier", scale=[1.5, 1, 1.2]))
        for i in range(12):
            x = -180 + 33 * i
            if clear(x, -4, 1):
                out.append(model(f"Lamp{i}", [x, -4], "lamp"))
        scatter(20, ["barrel", "fence"], 3, scale=(0.9, 1.2))
    else:
        scatter(30, ["rock", "rock", "pine_dark", "bush"], 4, scale=(0.9, 1.6))
        # Banners by the gates.
        for i, (x, z) in enumerate([(-96, 32), (-96, 48), (-38, 84), (-22, 84), (104, 12), (104, 28)]):
            if clear(x, z, 0.5):
                out.append(model(f"Banner{i}", [x, z], "banner", yaw=rng.choice([0, 90, 180, 270])))
    return out


def ground(theme, pit):
    """The floor as four slabs round the pit."""
    px, pz = pit
    h = PIT / 2
    slabs = [
        (-HALF, px - h, -HALF, HALF),    # west of the pit
        (px + h, HALF, -HALF, HALF),     # east
        (px - h, px + h, -HALF, pz - h),  # south
        (px - h, px + h, pz + h, HALF),  # north
    ]
    out = []
    for i, (x0, x1, z0, z1) in enumerate(slabs):
        out.append(solid(f"Ground{i}", [(x0 + x1) / 2, -0.5, (z0 + z1) / 2], [x1 - x0, 1, z1 - z0],
                         theme["ground"], "Ground"))
    return out


def points(rng, layout, count, margin, step):
    out = []
    coords = [(x, z) for x in range(-HALF + 20, HALF - 19, step) for z in range(-HALF + 20, HALF - 19, step)]
    rng.shuffle(coords)
    for x, z in coords:
        x, z = x + rng.uniform(-5, 5), z + rng.uniform(-5, 5)
        if layout.free(x, z, margin):
            out.append((x, z))
            layout.block(x, z, 2, 2)
        if len(out) == count:
            break
    return out


def level(index, name):
    theme = THEMES[name]
    rng = random.Random(theme["seed"])
    ox = index * SPACING
    base = f"Scene3D/Levels/{name}"
    layout = Layout()
    pit = (rng.uniform(-120, 120), rng.uniform(110, 160))
    layout.block(pit[0], pit[1], PIT + 8, PIT + 8)
    fog_areas = [(rng.uniform(-150, -60), rng.uniform(-170, -110)), (rng.uniform(60, 150), rng.uniform(120, 170))]
    subway = (rng.uniform(-40, 40), rng.uniform(-180, -150))
    for x, z in fog_areas:
        layout.block(x, z, 34, 34)
    layout.block(subway[0], subway[1], 14, 14)
    solids = obstacles(name, rng, layout, theme)
    candidates = points(rng, layout, 30, 4, 40)
    spawns = points(rng, layout, 10, 4, 33)
    respawn = (pit[0] + PIT, pit[1] - PIT)

    children = [
        obj("Settings", [comp("SceneSettings", fog=True, fogColor=theme["fog"][0], fogDensity=theme["fog"][1],
                              **theme["light"])]),
        obj("Geometry", children=ground(theme, pit) + solids),
        obj("Decorations", children=decorations(name, layout, theme, candidates + spawns)),
        obj("Points", children=[place(f"P{i}", [x, 0, z]) for i, (x, z) in enumerate(candidates)]),
        obj("SpawnPoints", children=[place(f"S{i}", [x, 1.2, z]) for i, (x, z) in enumerate(spawns)]),
        place("Target", [0, 0, 0]),
        obj("Path", [
            comp("NavMeshAgent"),
            comp("PathCreater", NMA=f"{base}/Path:NavMeshAgent", target=f"{base}/Target",
                 positions=[f"{base}/Points/P{i}" for i in range(len(candidates))],
                 stepPrefab="$Step", botPrefab="$Bot", stepsParent="Scene3D/Trail",
                 spriteSteps=[f"Sprites/footprint{i}" for i in range(6)], layerRaycast=LAYER_MASK_GROUND),
        ]),
        obj("Pickups", [comp("Spawner", spawnPoints=[f"{base}/SpawnPoints/S{i}" for i in range(len(spawns))],
                             itemPrefab="$PickUp")]),
        obj("Areas", children=[
            place(f"Fog{i}", [x, 4, z], [30, 8, 30], [
                comp("MeshRenderer", shape="Box", color=[*colour[:3], 0.2]),
                comp("BoxCollider", isTrigger=True, layer="Trigger"),
                comp("FogTrigger", fogColor=colour, targetDensity=density, changeTimeSpeed=1.0),
            ]) for i, ((x, z), (colour, density)) in enumerate(zip(fog_areas, theme["fogs"]))
        ] + [
            place("SubwayEntrance", [subway[0], 2, subway[1]], [10, 4, 10], [
                comp("BoxCollider", isTrigger=True, layer="Trigger"),
                comp("SubwayTrigger", activeState=True, subwayObjects=[f"{base}/Subway/Platform"],
                     deactivateObjects=[f"{base}/Subway/Street"]),
            ]),
            place("FallOff", [pit[0], -15, pit[1]], [PIT + 20, 6, PIT + 20], [
                comp("BoxCollider", isTrigger=True, layer="Trigger"),
                comp("Respawner"),
            ]),
        ]),
        obj("Subway", children=[
            place("Platform", [subway[0], 0.05, subway[1]], [10, 0.1, 10],
                  [comp("MeshRenderer", shape="Plane", color=[0.9, 0.8, 0.3, 1])], active=False),
            place("Street", [subway[0], 0.05, subway[1] + 8], [10, 0.1, 4],
                  [comp("MeshRenderer", shape="Plane", color=[0.3, 0.3, 0.3, 1])]),
        ]),
        place("Respawn", [respawn[0], 1.2, respawn[1]]),
    ]
    return place(name, [ox, 0, 0], children=children, active=False)


def scene3d_children(trail_steps=()):
    return [
        obj("Levels", children=[level(i, n) for i, n in enumerate(LEVEL_NAMES)]),
        obj("Trail", children=list(trail_steps)),
    ]


def arrow():
    """The arrow toward the trail: in front of the player's eyes, turned by the game toward the
    nearest footstep (its forward, +z, is the way it points)."""
    return place("Arrow", [0, -0.45, 1.6], active=False, children=[
        place("Shaft", [0, 0, 0.25], [0.08, 0.04, 0.5], [comp("MeshRenderer", shape="Box", color=[1.0, 0.85, 0.1, 1])]),
        place("Head", [0, 0, 0.55], [0.2, 0.04, 0.2], [comp("MeshRenderer", shape="Box", color=[1.0, 0.6, 0.1, 1])],
              rotation=[0, 45, 0]),
    ])


def player(view_components=()):
    """The player: a capsule walked by the character controller, the main camera at eye height
    (its View, which also carries what else turns the view)."""
    return place("Player", [0, 1, 0], tag="Player", active=False, components=[
        comp("CapsuleCollider", layer="Player", radius=0.5, height=2.0),
        comp("CharacterController", radius=0.5, height=2.0, stepOffset=0.4, slopeLimit=45.0, speed=8.0),
    ], children=[
        place("View", [0, 0.7, 0], components=[comp("Camera", fieldOfView=60.0, nearClipPlane=0.3,
                                                        farClipPlane=1000.0), *view_components],
              children=[arrow()]),
    ])


def joystick():
    """The on-screen joystick's component (Canvas/JoyStick): walking the way the player's
    view looks, whether the gyroscope or a drag turned it."""
    return [comp("Joystick", controller="Player:CharacterController", view="Player/View")]


def touch_look():
    """The touch look control's component: looking around by a drag."""
    return [comp("TouchLook", body="Player", head="Player/View", sensitivity=1.0)]


def templates():
    # Six small characters of their own looks (Models/bot0..bot5).
    bot_kinds = [f"bot{i}" for i in range(6)]
    return [
        place("Step", [0, 0, 0], components=[comp("Steps", spriteRenderer="$Step/Print:SpriteRenderer")], children=[
            place("Print", [0, 0.02, 0], [0.6, 0.6, 0.6], rotation=[90, 0, 0],
                  components=[comp("SpriteRenderer", sprite="Sprites/footprint0", sortingOrder=1)]),
        ]),
        place("Bot", [0, 0, 0], components=[
            comp("SphereCollider", isTrigger=True, layer="Trigger", radius=1.5, center=[0, 1, 0]),
            comp("Bot", models=[f"$Bot/Kind{i}" for i in range(len(bot_kinds))],
                 sounds=[f"$Bot/Voice{i}:AudioSource" for i in range(3)], sound="$Bot/Voice0:AudioSource"),
            comp("BotVisibility"),
        ], children=[
            place(f"Kind{i}", [0, 0, 0], components=[comp("MeshRenderer", shape="Mesh", mesh=f"Models/{mesh}",
                                                          color=WHITE)])
            for i, mesh in enumerate(bot_kinds)
        ] + [
            place(f"Voice{i}", [0, 1, 0], components=[comp("AudioSource", clip=clip, spatialBlend=1.0)])
            for i, clip in enumerate(["Sounds/bot_found", "Sounds/bot_found_2", "Sounds/bot_found_3"])
        ]),
        # A coin, a gem or a star: the sprite the pickup chooses names the model that shows,
        # turning slowly (the sprite renderer itself stays off).
        place("PickUp", [0, 0, 0], tag="Target", components=[
            comp("SphereCollider", layer="Target", radius=0.8),
            dict(comp("SpriteRenderer", sprite="Sprites/coin"), enabled=False),
            comp("SpriteLooks", source="$PickUp:SpriteRenderer",
                 sprites=[f"Sprites/{k}" for k in PICKUP_LOOKS], looks=[f"$PickUp/{k}" for k in PICKUP_LOOKS]),
            dict(comp("AudioSource", clip="Sounds/pickup_hum", loop=True, playOnAwake=True, spatialBlend=1.0,
                      volume=0.5), enabled=False),
            comp("PickUpItem", SR="$PickUp:SpriteRenderer",
                 items=["Sprites/coin", "Sprites/gem", "Sprites/star"], Asource="$PickUp:AudioSource"),
        ], children=[
            place(k, [0, -0.6, 0], active=False, components=[
                comp("MeshRenderer", shape="Mesh", mesh=f"Models/{k}", color=WHITE, spin=60.0)])
            for k in PICKUP_LOOKS
        ]),
    ]


def _test_game(area):
    """A search game's controller and its screen, as small as RoyalGame allows."""
    from level_parts.common import label
    return [
        obj("Game", [comp("RoyalGame", player="Player", scene3D="Scene3D", maxItems=3, levelItems=[area],
                          scoreUI="UI/Score:TextLabel", endScoreUI="UI/End:TextLabel", endScoreUI2="UI/Earn:TextLabel",
                          pickUpItemSound="Sounds/pickup", timerLabel="UI/Timer:TextLabel", timeToGameOver=600.0,
                          arrow="Arrow", visionUI="UI/Vision:FillSprite", visionTimes=[5.0],
                          stepsParrent="Scene3D/Trail", screenEffectParent="Effect", recoveryVisionSpeed=1.0)]),
        obj("Audio", [comp("AudioPlayer1", oneShotSoundsSource="Audio:AudioSource", sources=["Audio:AudioSource"]),
                      comp("AudioSource")]),
        obj("UI", children=[label("Score", "0"), label("End", ""), label("Earn", ""), label("Timer", ""),
                            obj("Vision", [comp("FillSprite")])]),
        obj("Arrow", active=False),
        obj("Effect", active=False),
        player(),
        obj("JoyStick", joystick() + touch_look()),
    ]


def test_world():
    """A small place for scenarios: a straight corridor 420 units long for the trail
    (candidates 50, 150 and 400 units from its start), and beside it a yard with two
    fog areas, a subway entrance, pickups, an edge to fall off, and waypoint groups."""
    grey, green = [0.5, 0.5, 0.5, 1], [0.3, 0.5, 0.3, 1]
    base = "Scene3D/Area"
    fog_a, fog_b = ([0.8, 0.2, 0.2, 1], 0.05), ([0.2, 0.2, 0.8, 1], 0.1)
    area = place("Area", [0, 0, 0], active=False, children=[
        obj("Geometry", children=[
            solid("Corridor", [0, -0.5, 205], [20, 1, 430], grey, "Ground"),
            solid("Yard", [80, -0.5, 20], [100, 1, 60], green, "Ground"),
            solid("Crate", [60, 1, 0], [2, 2, 2], grey),
        ]),
        obj("Points", children=[place("Start", [0, 0, 0]), place("P50", [0, 0, 50]),
                                place("P150", [0, 0, 150]), place("P400", [0, 0, 400])]),
        place("Target", [0, 0, 0]),
        obj("Path", [
            comp("NavMeshAgent"),
            comp("PathCreater", NMA=f"{base}/Path:NavMeshAgent", target=f"{base}/Target",
                 positions=[f"{base}/Points/{n}" for n in ["Start", "P50", "P150", "P400"]],
                 stepPrefab="$Step", botPrefab="$Bot", stepsParent="Scene3D/Trail",
                 spriteSteps=[f"Sprites/footprint{i}" for i in range(6)], layerRaycast=LAYER_MASK_GROUND),
        ]),
        obj("Pickups", [comp("Spawner", spawnPoints=[f"{base}/SpawnPoints/S{i}" for i in range(5)],
                             itemPrefab="$PickUp")]),
        obj("SpawnPoints", children=[place(f"S{i}", [40 + 20 * i, 1.2, 40]) for i in range(5)]),
        place("FogA", [50, 2, 20], [6, 4, 6], [comp("MeshRenderer", color=[1, 0, 0, 0.2]),
                                               comp("BoxCollider", isTrigger=True, layer="Trigger"),
                                               comp("FogTrigger", fogColor=fog_a[0], targetDensity=fog_a[1])]),
        place("FogB", [70, 2, 20], [6, 4, 6], [comp("BoxCollider", isTrigger=True, layer="Trigger"),
                                               comp("FogTrigger", fogColor=fog_b[0], targetDensity=fog_b[1],
                                                    changeTimeSpeed=2.0)]),
        place("Subway", [90, 2, 20], [6, 4, 6], [
            comp("BoxCollider", isTrigger=True, layer="Trigger"),
            comp("SubwayTrigger", activeState=True, subwayObjects=[f"{base}/Underground"],
                 deactivateObjects=[f"{base}/Street"])]),
        obj("Underground", active=False),
        obj("Street"),
        place("FallOff", [80, -15, 70], [120, 6, 40], [comp("BoxCollider", isTrigger=True, layer="Trigger"),
                                                       comp("Respawner")]),
        place("Respawn", [40, 1.2, 10]),
        obj("Waypoints", [comp("CustomWaypoints", listWaypointParents=[f"{base}/GroupA", f"{base}/GroupB"])]),
        obj("GroupA", [comp("WaypointParent", waypoints=[f"{base}/GroupA/W{i}" for i in range(3)])],
            children=[place(f"W{i}", [100 + i, 0, 0]) for i in range(3)]),
        obj("GroupB", [comp("WaypointParent", inverse=True, waypoints=[f"{base}/GroupB/W{i}" for i in range(3)])],
            children=[place(f"W{i}", [110 + i, 0, 0], active=False) for i in range(3)]),
    ])
    objects = _test_game(base) + [obj("Scene3D", active=False, children=[area, obj("Trail")])]
    return {"name": "world_test", "objects": objects, "templates": templates()}


def test_corridor():
    """An L of two corridors for the navigation agent: from (0, 0, 0) along +x, then +z."""
    grey = [0.5, 0.5, 0.5, 1]
    return {"name": "corridor", "objects": [
        solid("East", [15, -0.5, 0], [40, 1, 6], grey, "Ground"),
        solid("North", [32, -0.5, 25], [6, 1, 44], grey, "Ground"),
        solid("Island", [100, -0.5, 100], [10, 1, 10], grey, "Ground"),
        place("Walker", [0, 1, 0], components=[comp("NavMeshAgent")]),
    ]}
