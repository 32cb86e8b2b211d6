"""The main menu level: the way into the search game, the shop, the lock items,
the time-based rewards with the reward dialog, a link button and two effects."""

from .common import obj, comp, label, button, text, icon, counter, face, labelled, panel

ECONOMY = "Economy:RewardedVideoController"
SHOP = "Shop:ShopController"
LINK = "https://example.org/seeker"


def _timed(name, index, reward_type, caption, sprite):
    return obj(name, [
        comp("TimeBasedItem", itemIndex=index, rewardType=reward_type, timeBetweenOperations=3600.0,
             timeIndicator=f"Canvas/Menu/{name}/Fill:FillSprite",
             availableEffect=f"Canvas/Menu/{name}/Effect",
             timerLabel=f"Canvas/Menu/{name}/Timer:TextLabel"),
        comp("Button", onClick=[{"target": f"Canvas/Menu/{name}:TimeBasedItem", "operation": "ShowUserDialog",
                                 "arguments": []}]),
    ], children=[
        icon("Icon", sprite, 110, (30, -10), anchor=(0, 0.5), pivot=(0, 0.5)),
        text("Caption", caption, "Heading"),
        obj("Fill", [comp("FillSprite", fillAmount=0.0)]),
        obj("Effect", active=False),
        text("Timer", "", "Value"),
    ])


def _lock_overlay(name):
    """Over a locked item: a shade, the lock and its label along the bottom."""
    return panel(obj(name, active=False, children=[
        icon("Icon", "icon_lock", 100, (0, 12), anchor=(0.5, 0), pivot=(0.5, 0)),
        text("Label", "Locked", "Note"),
    ]), "Shade")


def _lock(name, caption, sprite, lock_type, global_lock, opens):
    fields = {"typeLock": lock_type, "lockOnStart": True, "useGlobalLock": global_lock}
    children = [icon("Icon", sprite, 80, (0, 22), anchor=(0.5, 0), pivot=(0.5, 0)),
                text("Caption", caption, "Heading")]
    if not global_lock:
        fields["localLockUI"] = f"Canvas/Menu/Locks/{name}/Lock"
        children.append(_lock_overlay("Lock"))
    return obj(name, [
        comp("LockItem", **fields),
        comp("ListItem", lockItem=f"Canvas/Menu/Locks/{name}:LockItem"),
        comp("Button", style="Tile", onClick=[{"target": t, "operation": op, "arguments": []} for (t, op) in opens]),
    ], children=children)


def _shop_item(name, index, price, max_quantity, unlocks=None):
    extra = {"unlockableItem": unlocks} if unlocks else {}
    return obj(name, [
        comp("ShopItem", itemIndex=index, price=price, maxQuantity=max_quantity, **extra,
             priceLabel=f"Canvas/Shop/{name}/Price:TextLabel",
             quantityLabel=f"Canvas/Shop/{name}/Quantity:TextLabel",
             lockUI=f"Canvas/Shop/{name}/Lock",
             buyButton=f"Canvas/Shop/{name}/Buy:Button"),
    ])


def _shop_row(name, caption, sprite):
    return panel(obj(name, children=[
        icon("Icon", sprite, 120, (30, 0), anchor=(0, 0.5), pivot=(0, 0.5)),
        text("Caption", caption, "Heading", "Left"),
        icon("PriceIcon", "icon_coins", 56, (180, 125), anchor=(0, 0), pivot=(0, 0)),
        text("Price", "", "Value", "Left"),
        text("Owned", "Owned", "Caption", "Left"),
        text("Quantity", "", "Value", "Left"),
        panel(obj("Lock", active=False, children=[text("Label", "Sold out", "Heading")]), "Shade"),
        labelled("Buy", "Buy", (f"Shop/{name}:ShopItem", "ShowDialog"), style="Accent"),
        labelled("Use", "Use", (f"Shop/{name}:ShopItem", "UseItem"), style="Secondary"),
    ]))


def _coins():
    """The coins held, in a badge at the top right."""
    return panel(obj("Currency", children=[
        icon("Icon", "icon_coins", 80, (20, 0), anchor=(0, 0.5), pivot=(0, 0.5)),
        counter("Value"),
    ]), "Badge")


def level():
    objects = [
        obj("Ads", [
            comp("AdsManager", useRewardBasedVideo=True, timeBetweenIntBanner=60.0),
            comp("MediationManager"),
        ]),
        # Kept across levels: the same overlay shows on the way into the search game and back.
        obj("Loading", [
            comp("LoadingScreen", dontDestroy=True, loadingScreen="Loading/Overlay",
                 loadingLabel="Loading/Overlay/Label:TextLabel"),
        ], children=[
            # Over every screen while a level loads, whichever level's screens lie beneath.
            panel(obj("Overlay", active=False, children=[text("Label", "Loading", "Title")]), "Overlay"),
        ]),
        obj("Economy", [
            comp("RewardedVideoController",
                 lockItems=["Canvas/Menu/Locks:ListOfList"],
                 autogenerateShopPrices=True,
                 useCustomCurrency=True, currency=1000,
                 videoRewardAmount=400,
                 multiplierLabel="Canvas/Menu/Locks/Multiplier/Value:TextLabel",
                 currencyLabel="Canvas/Menu/Currency/Value:TextLabel",
                 currentLockItemPriceLabel="Canvas/ShopLockDialog/Price:TextLabel",
                 buyPriceLabel="Canvas/ShopLockDialog/BuyPrice:TextLabel",
                 simpleLockUI="Canvas/Menu/Locks/SimpleLock",
                 simpleLockDialogUI="Canvas/SimpleLockDialog",
                 shopLockUI="Canvas/Menu/Locks/ShopLock",
                 shopLockDialogUI="Canvas/ShopLockDialog",
                 rewardDialogUI="Canvas/RewardDialog",
                 rewardAmountLabel="Canvas/RewardDialog/Amount:TextLabel",
                 successSound="Sounds/success", denySound="Sounds/deny"),
        ]),
        # The shop's items sit under its controller, which numbers the entries they unlock.
        obj("Shop", [
            comp("ShopController",
                 currencyLabel="Canvas/Shop/Currency/Value:TextLabel",
                 buyPriceLabel="Canvas/Shop/Dialog/Price:TextLabel",
                 shopUI="Canvas/Shop", dialogUI="Canvas/Shop/Dialog", lockUI="Canvas/Shop/EntryLock",
                 successSound="Sounds/success", denySound="Sounds/deny"),
        ], children=[
            # The potion's first purchase unlocks the Bonus entry, stored under the potion's index.
            _shop_item("Potion", 1, 150, 3, unlocks="Shop/Entries/Bonus:ShopListItem"),
            _shop_item("Shield", 2, 400, 9),
            obj("Entries", children=[obj("Bonus", [comp("ShopListItem", lockOnStart=True)])]),
        ]),
        # A pool of lava that spreads to its full size, its texture scrolling as it grows; seen
        # in the strip under the menu's ground.
        dict(obj("Lava", [
            comp("MeshRenderer", shape="Plane", color=[1.0, 0.35, 0.05, 1.0]),
            comp("MoveTileTexture"),
        ], position=[0.0, 0.0, -9.0]), scale=[1.0, 2.0, 1.0]),
        # Sparks over the lava; they keep moving while the game is paused.
        obj("Sparks", [
            comp("ParticleSystem", emissionRate=20.0, lifetime=1.5, speed=2.0, maxParticles=64,
                 children=["Sparks/Embers:ParticleSystem"]),
            comp("ParticleSystemRenderer", color=[1.0, 0.8, 0.2, 1.0]),
            comp("ParticleNoTimeScale"),
        ], position=[0.0, 0.3, -9.0], children=[
            obj("Embers", [comp("ParticleSystem", emissionRate=5.0, lifetime=3.0, speed=0.5, maxParticles=32)]),
        ]),
        obj("Canvas", children=[
            # The shop takes the whole screen: the menu steps aside while it is open.
            # Its ground covers all but a strip at the bottom, where the lava pool shows.
            panel(obj("Menu", [comp("ActiveSwitch", target="Canvas/Menu")], children=[
                text("Title", "Seeker", "Title"),
                text("Tagline", "Follow the trail. Find the bots.", "Caption"),
                face(obj("Play", [
                    comp("LoadLevelOnClickAsync", levelName="spine"),
                    comp("Button", onClick=[{"target": "Canvas/Menu/Play:LoadLevelOnClickAsync",
                                             "operation": "OnClick", "arguments": []}]),
                ]), "Play", "Accent", "icon_play", 90),
                labelled("OpenShop", "Shop", (SHOP, "ShowShop"), ("Canvas/Menu:ActiveSwitch", "SwitchOff"),
                         sprite="icon_shop", icon_size=90),
                _coins(),
                _timed("Gift", 0, "Free", "Free gift", "icon_gift"),
                _timed("Film", 1, "Video", "Watch for coins", "icon_video"),
                obj("Locks", [comp("ListOfList", listItems=[
                    "Canvas/Menu/Locks/Hat:ListItem", "Canvas/Menu/Locks/Cape:ListItem",
                    "Canvas/Menu/Locks/Crown:ListItem"])], children=[
                    text("Heading", "Your collection", "Heading"),
                    _lock("Hat", "Hat", "icon_star", "Simple", False,
                          [("Canvas/Menu/Locks/Hat:LockItem", "ShowLockDialog")]),
                    _lock("Cape", "Cape", "icon_star", "Shop", False,
                          [("Canvas/Menu/Locks/Cape:LockItem", "ShowLockDialog")]),
                    # The one global lock: the current lock item from its start, behind the shared overlay.
                    _lock("Crown", "Crown", "icon_star", "Shop", True,
                          [(ECONOMY, "ClearLockItem"), ("Canvas/Menu/Locks/Crown:LockItem", "ShowLockDialog")]),
                    _lock_overlay("SimpleLock"),
                    _lock_overlay("ShopLock"),
                    # The reward multiplier of the current lock item.
                    panel(obj("Multiplier", active=False, children=[
                        text("Caption", "Coin bonus", "Caption", "Right"),
                        text("Times", "\u00d7", "Value", "Right"),
                        text("Value", "", "Value", "Left"),
                    ]), "Badge"),
                ]),
                face(obj("Link", [
                    comp("OpenUrl", andoidURL=LINK, iosURL=LINK, wp8URL=LINK),
                    comp("Button", style="Secondary", onClick=[
                        {"target": "Canvas/Menu/Link:OpenUrl", "operation": "OnClick", "arguments": []}]),
                ]), "Our website"),
                # Offered on another platform only: never shown here.
                face(obj("StoreLink", [
                    comp("OpenUrl", andoidURL=LINK, android=False),
                    comp("Button", style="Secondary", onClick=[
                        {"target": "Canvas/Menu/StoreLink:OpenUrl", "operation": "OnClick", "arguments": []}]),
                ]), "Rate the game"),
            ]), "Screen"),
            panel(obj("RewardDialog", active=False, children=[
                icon("Icon", "icon_coins", 130, (0, 40), anchor=(0.5, 0), pivot=(0.5, 0)),
                text("Title", "A reward for you", "Heading"),
                text("Amount", "", "Value"),
                labelled("Yes", "Collect", (ECONOMY, "RewardDialogYes"), style="Accent"),
                labelled("Close", "Not now", (ECONOMY, "CloseRewardDialog"), style="Secondary"),
            ]), "Dialog"),
            panel(obj("SimpleLockDialog", active=False, children=[
                icon("Icon", "icon_video", 130, (0, 40), anchor=(0.5, 0), pivot=(0.5, 0)),
                text("Text", "Watch a video to unlock", "Heading"),
                labelled("Yes", "Watch", (ECONOMY, "SimpleLockDialogYes"), style="Accent", sprite="icon_video",
                         icon_size=70),
                labelled("Close", "Not now", (ECONOMY, "CloseSimpleLockDialog"), style="Secondary"),
            ]), "Dialog"),
            panel(obj("ShopLockDialog", active=False, children=[
                icon("Icon", "icon_lock", 130, (0, 40), anchor=(0.5, 0), pivot=(0.5, 0)),
                text("Title", "Unlock with coins", "Heading"),
                text("PriceCaption", "Price", "Caption", "Right"),
                text("Price", "", "Value", "Left"),
                text("BuyPriceCaption", "Your coins change by", "Caption", "Right"),
                text("BuyPrice", "", "Value", "Left"),
                labelled("Yes", "Unlock", (ECONOMY, "ShopLockDialogYes"), style="Accent", sprite="icon_coins",
                         icon_size=70),
                labelled("Close", "Not now", (ECONOMY, "CloseShopLockDialog"), style="Secondary"),
            ]), "Dialog"),
            panel(obj("Shop", active=False, children=[
                text("Title", "Shop", "Title", "Left"),
                _coins(),
                _shop_row("Potion", "Potion", "icon_gift"),
                _shop_row("Shield", "Shield", "icon_star"),
                panel(obj("EntryLock", active=False, children=[
                    text("Label", "Bonus: buy a potion to unlock", "Caption")]), "Badge"),
                panel(obj("Dialog", active=False, children=[
                    text("Title", "Buy one?", "Heading"),
                    icon("PriceIcon", "icon_coins", 80, (-10, 190), anchor=(0.5, 0), pivot=(1, 0)),
                    text("Price", "", "Value", "Left"),
                    labelled("Yes", "Buy", (SHOP, "DialogYes"), style="Accent"),
                    labelled("Close", "Cancel", (SHOP, "CloseDialog"), style="Secondary"),
                ]), "Dialog"),
                labelled("Close", "Back", (SHOP, "CloseShop"), ("Canvas/Menu:ActiveSwitch", "SwitchOn"),
                         style="Secondary"),
            ]), "Screen"),
        ]),
    ]
    return {"name": "menu", "objects": objects}
