# The fun of the run: pickups and their records, air time and tricks, the rocket booster, the
# pickup collector and the coin magnet. The pickups are a target of their own so that the level
# scenes' bookkeeping can use them without the whole run.
brindle_library(NAME game_run_collectables
  SOURCES
    collectables/BoosterCollectable.cpp collectables/CollectableBase.cpp collectables/CollectableSounds.cpp
    collectables/CollectableVisuals.cpp collectables/CollectablesRegistration.cpp collectables/CollectablesService.cpp
    collectables/CurrencyCollectable.cpp collectables/CurrencyCollectableComboService.cpp
    collectables/GiftCurrencyCollectable.cpp collectables/LevelCollectablesPersistenceService.cpp
    collectables/LevelCollectablesState.cpp collectables/MagnetCollectable.cpp
  PUBLIC_DEPS game_shell engine_core engine_di engine_render engine_audio nlohmann_json::nlohmann_json)

set(GAME_RUN_FUN_SOURCES
  RunFun.cpp LevelPickupsBridge.cpp
  player/modules/PlayerAirTimeModule.cpp player/modules/PlayerAirborneTricksModule.cpp
  player/modules/PlayerBoosterModule.cpp player/booster/RocketBoosterUpgradable.cpp
  player/tricks/Ease.cpp player/tricks/TrickExtensions.cpp player/tricks/TrickInstance.cpp player/tricks/TrickSO.cpp
  player/tricks/TricksExtensions.cpp player/tricks/TricksProcessor.cpp player/tricks/TricksSequenceSO.cpp
  mechanics/PlayerCollectableCollectorSystem.cpp mechanics/PlayerLifetimeScope.cpp mechanics/PlayerMagnetSystem.cpp
  mechanics/PlayerMagnetVisual.cpp
  mechanics/PlayerSubsystem.cpp)
set(GAME_RUN_FUN_DEPS game_run_collectables)
