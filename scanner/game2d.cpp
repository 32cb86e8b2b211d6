#include "scanner/game2d.h"

namespace seeker {

const ComponentType& Game2d::StaticType() {
  static const ComponentType type = ComponentType::Builder<Game2d>("Game2d")
                                        .Private("loadedLevel", &Game2d::loadedLevel)
                                        .Operation("LoadLevel", &Game2d::LoadLevel)
                                        .Build();
  return type;
}

void Game2d::OnCreate() { Instance.Set(this); }
void Game2d::LoadLevel(int levelIndex) { loadedLevel = levelIndex; }

}  // namespace seeker
