"""The main menu level: the way into the search game, the shop, the lock items,
the time-based rewards with the reward dialog, a link button and two effects."""

from .common import obj, comp, label, button

ECONOMY = "Economy:RewardedVideoController"
SHOP = "Shop:ShopController"
LINK = "https://example.org/seeker"


def _timed(name, index, reward_type, caption):
    return obj(name, [
        comp("TimeBasedItem", itemIndex=index, rewardType=reward_type, timeBetweenOperations=3600.0,
             timeIndicator=f"Canvas/Menu/{name}/Fill:FillSprite",
             availableEffect=f"Canvas/Menu/{name}/Effect",
             timerLabel=f"Canvas/Menu/{name}/Timer:TextLabel"),
        comp("Button", onClick=[{"target": f"Canvas/Menu/{name}:TimeBasedItem", "operation": "ShowUserDialog",
                                 "arguments": []}]),
    ], children=[
        label("Caption", caption),
        obj("Fill", [comp("FillSprite", fillAmount=0.0)]),
        obj("Effect", active=False),
        label("Timer", ""),
    ])


def _lock(name, lock_type, global_lock, opens):
    fields = {"typeLock": lock_type, "lockOnStart": True, "useGlobalLock": global_lock}
    children = [label("Caption", name)]
    if not global_lock:
        fields["localLockUI"] = f"Canvas/Menu/Locks/{name}/Lock"
        children.append(obj("Lock", active=False, children=[label("Label", "Locked")]))
    return obj(name, [
        comp("LockItem", **fields),
        comp("ListItem", lockItem=f"Canvas/Menu/Locks/{name}:LockItem"),
        comp("Button", onClick=[{"target": t, "operation": op, "arguments": []} for (t, op) in opens]),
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


def _shop_row(name):
    return obj(name, children=[
        label("Caption", name),
        label("Price", ""),
        label("Quantity", ""),
        obj("Lock", active=False, children=[label("Label", "Sold out")]),
        button("Buy", (f"Shop/{name}:ShopItem", "ShowDialog")),
        button("Use", (f"Shop/{name}:ShopItem", "UseItem")),
    ])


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
            obj("Overlay", active=False, children=[label("Label", "Loading")]),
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
        # A pool of lava that spreads to its full size, its texture scrolling as it grows.
        dict(obj("Lava", [
            comp("MeshRenderer", shape="Plane", color=[1.0, 0.35, 0.05, 1.0]),
            comp("MoveTileTexture"),
        ], position=[0.0, 0.0, 6.0]), scale=[1.0, 2.0, 1.0]),
        # Sparks over the lava; they keep moving while the game is paused.
        obj("Sparks", [
            comp("ParticleSystem", emissionRate=20.0, lifetime=1.5, speed=2.0, maxParticles=64,
                 children=["Sparks/Embers:ParticleSystem"]),
            comp("ParticleSystemRenderer", color=[1.0, 0.8, 0.2, 1.0]),
            comp("ParticleNoTimeScale"),
        ], position=[0.0, 0.5, 6.0], children=[
            obj("Embers", [comp("ParticleSystem", emissionRate=5.0, lifetime=3.0, speed=0.5, maxParticles=32)]),
        ]),
        obj("Canvas", children=[
            # The shop takes the whole screen: the menu steps aside while it is open.
            obj("Menu", [comp("ActiveSwitch", target="Canvas/Menu")], children=[
                label("Title", "Seeker"),
                obj("Play", [
                    comp("LoadLevelOnClickAsync", levelName="spine"),
                    comp("Button", onClick=[{"target": "Canvas/Menu/Play:LoadLevelOnClickAsync",
                                             "operation": "OnClick", "arguments": []}]),
                ]),
                button("OpenShop", (SHOP, "ShowShop"), ("Canvas/Menu:ActiveSwitch", "SwitchOff")),
                obj("Currency", children=[label("Caption", "Coins"), label("Value", "0")]),
                _timed("Gift", 0, "Free", "Free gift"),
                _timed("Film", 1, "Video", "Watch for coins"),
                obj("Locks", [comp("ListOfList", listItems=[
                    "Canvas/Menu/Locks/Hat:ListItem", "Canvas/Menu/Locks/Cape:ListItem",
                    "Canvas/Menu/Locks/Crown:ListItem"])], children=[
                    _lock("Hat", "Simple", False, [("Canvas/Menu/Locks/Hat:LockItem", "ShowLockDialog")]),
                    _lock("Cape", "Shop", False, [("Canvas/Menu/Locks/Cape:LockItem", "ShowLockDialog")]),
                    # The one global lock: the current lock item from its start, behind the shared overlay.
                    _lock("Crown", "Shop", True, [(ECONOMY, "ClearLockItem"),
                                                  ("Canvas/Menu/Locks/Crown:LockItem", "ShowLockDialog")]),
                    obj("SimpleLock", active=False, children=[label("Label", "Locked")]),
                    obj("ShopLock", active=False, children=[label("Label", "Locked")]),
                    obj("Multiplier", active=False, children=[label("Value", "")]),
                ]),
                obj("Link", [
                    comp("OpenUrl", andoidURL=LINK, iosURL=LINK, wp8URL=LINK),
                    comp("Button", onClick=[{"target": "Canvas/Menu/Link:OpenUrl", "operation": "OnClick",
                                             "arguments": []}]),
                ]),
                # Offered on another platform only: never shown here.
                obj("StoreLink", [
                    comp("OpenUrl", andoidURL=LINK, android=False),
                    comp("Button", onClick=[{"target": "Canvas/Menu/StoreLink:OpenUrl", "operation": "OnClick",
                                             "arguments": []}]),
                ]),
            ]),
            obj("RewardDialog", active=False, children=[
                label("Amount", ""),
                button("Yes", (ECONOMY, "RewardDialogYes")),
                button("Close", (ECONOMY, "CloseRewardDialog")),
            ]),
            obj("SimpleLockDialog", active=False, children=[
                label("Text", "Watch a video to unlock"),
                button("Yes", (ECONOMY, "SimpleLockDialogYes")),
                button("Close", (ECONOMY, "CloseSimpleLockDialog")),
            ]),
            obj("ShopLockDialog", active=False, children=[
                label("Price", ""),
                label("BuyPrice", ""),
                button("Yes", (ECONOMY, "ShopLockDialogYes")),
                button("Close", (ECONOMY, "CloseShopLockDialog")),
            ]),
            obj("Shop", active=False, children=[
                obj("Currency", children=[label("Caption", "Coins"), label("Value", "0")]),
                _shop_row("Potion"),
                _shop_row("Shield"),
                obj("EntryLock", active=False, children=[label("Label", "Bonus: buy a potion to unlock")]),
                obj("Dialog", active=False, children=[
                    label("Price", ""),
                    button("Yes", (SHOP, "DialogYes")),
                    button("Close", (SHOP, "CloseDialog")),
                ]),
                button("Close", (SHOP, "CloseShop"), ("Canvas/Menu:ActiveSwitch", "SwitchOn")),
            ]),
        ]),
    ]
    return {"name": "menu", "objects": objects}
