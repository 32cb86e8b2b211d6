/*
 * Shows an overlay with animated dots while a level loads, and handles the clicks that start a
 * load or open a link. LoadingScreen asks the host each frame whether a level is loading and shows
 * or hides itself to match. LoadLevelOnClickAsync requests the load and starts the first dot step
 * on the current LoadingScreen instance; each step then starts the next one until Hide stops them.
 * OpenUrl stands apart and shares no state with the other two.
 */
#include "flow/loading_screen.h"

#include "ads/ads_manager.h"
#include "core/kernel/log.h"
#include "core/services/level_loading.h"
#include "core/services/link_opener.h"

namespace seeker {

const ComponentType& LoadingScreen::StaticType() {
  using L = LoadingScreen;
  static const ComponentType type = ComponentType::Builder<L>("LoadingScreen")
                                        .Field("dontDestroy", &L::dontDestroy)
                                        .Field("loadingScreen", &L::loadingScreen)
                                        .Field("loadingLabel", &L::loadingLabel)
                                        .Field("labelPerfix", &L::labelPerfix)
                                        .Field("labelUpdateTime", &L::labelUpdateTime)
                                        .Field("isShown", &L::isShown)
                                        // Used every frame without checking.
                                        .Required("loadingScreen", "loadingLabel")
                                        .Private("labelUpdateTimer", &L::labelUpdateTimer)
                                        .Private("currentPoints", &L::currentPoints)
                                        .Private("maxPoints", &L::maxPoints)
                                        .Operation("Show", &L::Show)
                                        .Operation("Hide", &L::Hide)
                                        .Operation("LabelUpdate", &L::LabelUpdate)
                                        .Build();
  return type;
}

void LoadingScreen::OnCreate() {
  if (dontDestroy) ClaimKeptInstance(Instance, this);
  else Instance.Set(this);
  // Room for the prefix and its dots: the default prefix needs 7 characters and at most 3 dots,
  // well within the 23 reserved.
  labelBuffer_.reserve(labelPerfix.size() + 16);
  SetActive(loadingScreen, false);
  SetLabel();
}

void LoadingScreen::SetLabel() {
  // LabelUpdate appends to whatever text the label holds, so writing the bare prefix is what
  // removes the dots of an earlier run.
  if (TextLabel* label = loadingLabel.Get()) label->SetText(labelPerfix);
}

void LoadingScreen::OnFrame() {
  ILevelLoading* loads = GetHost().Find<ILevelLoading>();
  // A host without level loading counts as not loading, which hides an overlay that is still
  // shown.
  const bool loading = loads && loads->IsLoadingLevel();
  // Comparing with isShown makes Show and Hide run only when the state changes. Calling Hide on
  // every idle frame would keep resetting the label and the dot count.
  if (loading && !isShown) Show();
  else if (!loading && isShown) Hide();
}

// Only reveals the overlay; the dots are started separately by LoadNewLevel.
void LoadingScreen::Show() {
  SetActive(loadingScreen, true);
  isShown = true;
  SetLabel();
}

void LoadingScreen::Hide() {
  SetActive(loadingScreen, false);
  isShown = false;
  labelUpdateTimer = 0;
  SetLabel();
  // Reset together with the label text, since the count has to match the dots on it for the next
  // run to wrap at the right step.
  currentPoints = 0;
  // Each step starts its successor under this name, so a waiting one can be found and stopped here
  // instead of adding a dot after the reset.
  StopRoutine("LabelUpdate");
}

Routine LoadingScreen::LabelUpdate() {
  co_await WaitSeconds{labelUpdateTime};
  ++currentPoints;
  if (TextLabel* label = loadingLabel.Get()) {
    // With maxPoints at 3, three steps add one dot each; the fourth raises the count to 4, clears
    // the dots and starts again from 0.
    if (currentPoints > maxPoints) {
      currentPoints = 0;
      label->SetText(labelPerfix);
    } else {
      // Through a buffer kept from creation on, so that no step allocates.
      labelBuffer_.assign(label->Text());
      labelBuffer_.push_back('.');
      label->SetText(labelBuffer_);
    }
  }
  // A new routine per step instead of a loop, so labelUpdateTime is read afresh each time.
  StartRoutine("LabelUpdate");
}

// ------------------------------------------------------------------ level loads on click

const ComponentType& LoadLevelOnClickAsync::StaticType() {
  static const ComponentType type = ComponentType::Builder<LoadLevelOnClickAsync>("LoadLevelOnClickAsync")
                                        .Field("levelName", &LoadLevelOnClickAsync::levelName)
                                        .Operation("OnClick", &LoadLevelOnClickAsync::OnClick)
                                        .Operation("LoadNewLevel", &LoadLevelOnClickAsync::LoadNewLevel)
                                        .Build();
  return type;
}

void LoadLevelOnClickAsync::OnClick() {
  // An empty name stops the click before both the load and the ad.
  if (levelName.empty()) return;
  StartRoutine("LoadNewLevel");
  AdsManager::ShowInterstitial(false);
}

Routine LoadLevelOnClickAsync::LoadNewLevel() {
  ILevelLoading* loads = GetHost().Find<ILevelLoading>();
  if (!loads) {
    Log::Error("No level loading on this host: \"" + levelName + "\" not loaded");
    co_return;
  }
  std::shared_ptr<const LoadOperation> load = loads->LoadLevelAsync(levelName);
  if (LoadingScreen* screen = LoadingScreen::Instance.Get()) {
    // The step is called on the screen, so it uses that screen's label and timing, and its
    // successors are started there rather than on this button.
    StartRoutine(screen->LabelUpdate(), screen);
    // Without a loading screen the routine ends right after requesting the load, as there is
    // nothing further to do here.
    co_await WaitLevelLoad(load);
  }
}

// ------------------------------------------------------------------ links

const ComponentType& OpenUrl::StaticType() {
  static const ComponentType type = ComponentType::Builder<OpenUrl>("OpenUrl")
                                        .Field("andoidURL", &OpenUrl::andoidURL)
                                        .Field("iosURL", &OpenUrl::iosURL)
                                        .Field("wp8URL", &OpenUrl::wp8URL)
                                        .Field("android", &OpenUrl::android)
                                        .Field("IOS", &OpenUrl::IOS)
                                        .Field("WP8", &OpenUrl::WP8)
                                        .Operation("OnClick", &OpenUrl::OnClick)
                                        .Build();
  return type;
}

void OpenUrl::OnBeforeFirstFrame() {
  // Switches off the whole object the component sits on, not just the click handler.
  if (!android) Owner().SetActive(false);
}

void OpenUrl::OnClick() {
  // On a host without a link opener the click does nothing.
  if (ILinkOpener* links = GetHost().Find<ILinkOpener>()) links->OpenURL(andoidURL);
}

}  // namespace seeker
