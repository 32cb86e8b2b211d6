#pragma once
// Lock items: objects that stay locked until a watched rewarded video (a simple
// lock) or a payment (a shop lock) opens them. Each keeps its state under
// "lockitem_" and its index; the economy controller numbers them from its lists.

#include <cstdint>
#include <string>
#include <vector>

#include "core/kernel/callback.h"
#include "core/kernel/scene.h"
#include "economy/rewarded_video_controller.h"

namespace seeker {

class LockItem : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  static constexpr const char* kKeyPrefix = "lockitem_";

  TypeOfLock typeLock = TypeOfLock::Simple;
  /// When false, the item unlocks itself each time its stored state is applied.
  bool lockOnStart = false;
  bool available = false;
  /// The controller's shared overlay (and the current item at initialisation), or localLockUI.
  bool useGlobalLock = true;
  std::int32_t itemIndex = 0;
  Handle<SceneObject> localLockUI;
  Handle<RewardedVideoController> RVC;
  std::int32_t price = 100;

  /// Raised by every Unlock.
  static inline StaticEvent OnLockItemUnlock;

  void InitLockItem();
  void ShowLockDialog();
  void Unlock();
  void Lock();
  /// Pays the price and unlocks, when the balance covers it: both are stored or neither.
  /// False only when the store could not keep them (the balance and the lock stay).
  virtual bool Buy();

  bool IsInitialized() const { return isInitialized; }
  /// The key its state is stored under.
  std::string Key() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void UpdateLockUI(bool flag);
  bool isInitialized = false;
};

/// One entry of a lock-item list: the item, its reward multiplier and generated price.
class ListItem : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  Handle<LockItem> lockItem;
  float multiplier = 0;
  std::int32_t price = 0;
  bool useMultiplier = true;
};

/// A list of lock-item entries.
class ListOfList : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  std::vector<Handle<ListItem>> listItems;
};

}  // namespace seeker
