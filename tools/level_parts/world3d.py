"""The 3D places of the search mode: what Scene3D of the search levels holds.

Each level of the carousel is a place of 400 x 400 units under Scene3D/Levels,
the three side by side (600 units apart along x), so that one navmesh holds all
three. A place has its ground (with a pit to fall into), obstacles that make
paths bend, candidate points for the trail, spawn points for the pickups, two
fog areas, a subway entrance, a respawner under the pit and its "Respawn"
point; its own trail maker, navigation agent and pickup spawner.
"""
import random

from level_parts.common import obj, comp, LEVEL_NAMES

SPACING = 600
HALF = 200
PIT = 16          # side of the pit one can fall into
LAYER_MASK_GROUND = (1 << 3) | (1 << 0)   # Ground and Default

THEMES = {
    "Forest": dict(seed=11, ground=[0.30, 0.55, 0.25, 1], obstacle=[0.35, 0.25, 0.15, 1],
                   fog=([0.55, 0.65, 0.55, 1], 0.004), fogs=[([0.2, 0.35, 0.2, 1], 0.03), ([0.7, 0.7, 0.75, 1], 0.05)]),
    "Harbour": dict(seed=23, ground=[0.55, 0.55, 0.5, 1], obstacle=[0.45, 0.3, 0.25, 1],
                    fog=([0.6, 0.65, 0.75, 1], 0.006), fogs=[([0.5, 0.55, 0.7, 1], 0.04), ([0.8, 0.8, 0.8, 1], 0.06)]),
    "Castle": dict(seed=37, ground=[0.5, 0.45, 0.4, 1], obstacle=[0.6, 0.6, 0.6, 1],
                   fog=([0.4, 0.35, 0.45, 1], 0.005), fogs=[([0.3, 0.2, 0.35, 1], 0.035), ([0.6, 0.5, 0.4, 1], 0.045)]),
}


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
    out = []
    colour = theme["obstacle"]
    if name == "Forest":
        # A pond across the middle with two ways round, and trees.
        out.append(solid("Pond", [0, 0.3, 40], [160, 0.6, 50], [0.2, 0.35, 0.7, 1], "Water"))
        layout.block(0, 40, 160, 50)
        for i in range(70):
            x, z = rng.uniform(-185, 185), rng.uniform(-185, 185)
            if not layout.free(x, z, 4):
                continue
            out.append(solid(f"Tree{i}", [x, 4, z], [3, 8, 3], colour, shape="Cylinder"))
            layout.block(x, z, 3, 3)
        for i, (x, z, sx, sz) in enumerate([(-120, -100, 8, 90), (110, -60, 90, 8), (60, 140, 8, 80)]):
            out.append(solid(f"Hedge{i}", [x, 1.5, z], [sx, 3, sz], [0.2, 0.4, 0.15, 1]))
            layout.block(x, z, sx, sz)
    elif name == "Harbour":
        # A canal along x with two bridges (gaps in the water), warehouses and crates.
        for i, (x0, x1) in enumerate([(-195, -90), (-70, 60), (80, 195)]):
            out.append(solid(f"Canal{i}", [(x0 + x1) / 2, 0.3, -20], [x1 - x0, 0.6, 24], [0.15, 0.3, 0.6, 1], "Water"))
            layout.block((x0 + x1) / 2, -20, x1 - x0, 24)
        for i in range(14):
            x, z = rng.uniform(-170, 170), rng.uniform(-170, 170)
            sx, sz = rng.uniform(20, 45), rng.uniform(15, 30)
            if not layout.free(x, z, max(sx, sz) / 2 + 6):
                continue
            out.append(solid(f"Warehouse{i}", [x, 6, z], [sx, 12, sz], colour))
            layout.block(x, z, sx, sz)
        for i in range(40):
            x, z = rng.uniform(-185, 185), rng.uniform(-185, 185)
            if not layout.free(x, z, 4):
                continue
            out.append(solid(f"Crate{i}", [x, 1, z], [2, 2, 2], [0.6, 0.45, 0.25, 1]))
            layout.block(x, z, 2, 2)
    else:
        # Curtain walls with gates, towers at their ends.
        walls = [(-100, 0, 6, 300, 40), (0, 80, 200, 6, -30), (100, -40, 6, 260, 60), (0, -140, 180, 6, 20)]
        for i, (x, z, sx, sz, gate) in enumerate(walls):
            # Two halves with a gate of 16 units between them, `gate` along the wall.
            if sx > sz:
                a0, a1 = x - sx / 2, x + gate - 8
                b0, b1 = x + gate + 8, x + sx / 2
                for k, (p0, p1) in enumerate([(a0, a1), (b0, b1)]):
                    out.append(solid(f"Wall{i}{k}", [(p0 + p1) / 2, 4, z], [p1 - p0, 8, sz], colour))
                    layout.block((p0 + p1) / 2, z, p1 - p0, sz)
            else:
                a0, a1 = z - sz / 2, z + gate - 8
                b0, b1 = z + gate + 8, z + sz / 2
                for k, (p0, p1) in enumerate([(a0, a1), (b0, b1)]):
                    out.append(solid(f"Wall{i}{k}", [x, 4, (p0 + p1) / 2], [sx, 8, p1 - p0], colour))
                    layout.block(x, (p0 + p1) / 2, sx, p1 - p0)
        for i in range(16):
            x, z = rng.uniform(-180, 180), rng.uniform(-180, 180)
            if not layout.free(x, z, 8):
                continue
            out.append(solid(f"Tower{i}", [x, 7, z], [8, 14, 8], [0.5, 0.5, 0.55, 1], shape="Cylinder"))
            layout.block(x, z, 8, 8)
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
        obj("Settings", [comp("SceneSettings", fog=True, fogColor=theme["fog"][0], fogDensity=theme["fog"][1])]),
        obj("Geometry", children=ground(theme, pit) + solids),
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
    bot_kinds = [("Sphere", [0.9, 0.5, 0.2, 1]), ("Cylinder", [0.3, 0.3, 0.9, 1]), ("Box", [0.8, 0.2, 0.2, 1]),
                 ("Sphere", [0.2, 0.8, 0.3, 1]), ("Cylinder", [0.2, 0.6, 0.9, 1]), ("Box", [0.7, 0.6, 0.5, 1])]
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
            place(f"Kind{i}", [0, 1, 0], [1.2, 2, 1.2], components=[comp("MeshRenderer", shape=shape, color=colour)])
            for i, (shape, colour) in enumerate(bot_kinds)
        ] + [
            place(f"Voice{i}", [0, 1, 0], components=[comp("AudioSource", clip=clip, spatialBlend=1.0)])
            for i, clip in enumerate(["Sounds/bot_found", "Sounds/bot_found_2", "Sounds/bot_found_3"])
        ]),
        place("PickUp", [0, 0, 0], tag="Target", components=[
            comp("SphereCollider", layer="Target", radius=0.8),
            comp("SpriteRenderer", sprite="Sprites/coin"),
            dict(comp("AudioSource", clip="Sounds/pickup_hum", loop=True, playOnAwake=True, spatialBlend=1.0,
                      volume=0.5), enabled=False),
            comp("PickUpItem", SR="$PickUp:SpriteRenderer",
                 items=["Sprites/coin", "Sprites/gem", "Sprites/star"], Asource="$PickUp:AudioSource"),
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
