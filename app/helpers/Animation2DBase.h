#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Sprite.h"

// Plays a list of sprites one after the other on a target of its own object; the three
// frame-animation components differ only in their target. The step timer ("PlayAnimation") first
// steps `startIn` seconds after Play and then every `speed` seconds; it belongs to the component.
class Animation2DBase : public platform::engine::Behaviour {
  public:
    static constexpr const char* kStepName = "PlayAnimation";

    std::string animationName;
    float startIn = 0.0f;
    float speed = 0.1f;
    bool automaticallyStart = false;
    bool autoStartLoop = false;
    bool autoStartReverse = false;
    std::vector<std::shared_ptr<platform::engine::Sprite>> frames;
    bool isPlaying = false;
    std::uint16_t id = 0;
    bool reverse = true;
    bool reversing = false;
    bool loop = false;
    bool paused = false;

    void Play(bool reverse, bool loop, bool restart);
    void Pause();
    void Resume();
    // One step; run by the step timer.
    void PlayAnimation();

  protected:
    void Start() override;
    void Update() override;

    // Takes the target from the own object; whether there is one; shows a frame on it.
    virtual void TakeTarget() = 0;
    virtual bool HasTarget() const = 0;
    virtual void ShowOnTarget(const std::shared_ptr<platform::engine::Sprite>& sprite) = 0;

  private:
    void End();
    void ShowCurrent();
};
