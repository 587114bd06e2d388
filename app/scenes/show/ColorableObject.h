#pragma once

#include <memory>

#include "app/artrack/RegionCapture.h"
#include "app/artrack/TrackedTarget.h"
#include "app/scenes/show/CountdownView.h"
#include "app/scenes/show/ShowModel.h"
#include "app/scenes/show/ShowView.h"
#include "platform/di/Container.h"
#include "platform/di/Factory.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Lifetime.h"
#include "platform/engine/Template.h"
#include "platform/engine/Texture2D.h"
#include "platform/rx/Disposable.h"

namespace zorp::Scene::Show {

// One colouring page in view: the animal (hidden at first), the region-capture plane and the
// bounds sprite under the page's target. Once the whole page has stayed in view and tracked for the
// countdown, the page is captured into the animal's skin (also stored as the page's skin file), and
// the animal grows in, sounds, says its name and from then on replays its short animation on a tap.
class ColorableObject {
  public:
    static constexpr float kGrowSeconds = 0.5f;
    static constexpr double kSoundDelaySeconds = 2.0;

    ColorableObject(TrackedTarget target, ColorableData data);
    ~ColorableObject();
    ColorableObject(const ColorableObject&) = delete;
    ColorableObject& operator=(const ColorableObject&) = delete;
    void InjectFields(platform::di::Container& container);

    class Factory : public platform::di::Factory<ColorableObject, TrackedTarget, ColorableData> {
      public:
        using platform::di::Factory<ColorableObject, TrackedTarget, ColorableData>::Factory;
    };

    void CreateRegionCapture(const platform::engine::Template& prefab);
    void CreateTextureBounds(const platform::engine::Template& prefab, float width, float height);
    void Init();
    // Removes everything it placed; copes with a model that has gone (lifted or destroyed).
    void DestoryAll();

    platform::engine::GameObject* GetObjectEntity() const { return _entity.Get(); }
    const ColorableData& Data() const { return _data; }
    const TrackedTarget& Target() const { return _target; }
    // The animal has come alive and its model still exists.
    bool IsAlive() const { return _alive && _entity; }
    // Waiting for its countdown with the page wholly in view: starts a new full countdown.
    void Rearm();
    bool CanTap() const { return _canTap; }

  private:
    void ShowModel();
    void OnCaptured(std::shared_ptr<platform::engine::Texture2D> texture);
    void SaveTexture(const platform::engine::Texture2D& texture);
    void PlaySound();
    void CreateTrackedEffect(const platform::engine::Template& prefab);
    void DestoryRegionCapture();
    void DestoryTextureBounds();
    void OutOfBoundsHandler();
    void ReturnInBoundsHandler();
    // Whole page in view and tracked, the tracker running, for a full countdown of its own.
    bool MayCapture(bool needFullCountdown) const;

  public:
    View::CountdownView* countdownView = nullptr;
    View::ShowView* showView = nullptr;
    Show::ShowModel* showModel = nullptr;

  private:
    ColorableData _data;
    TrackedTarget _target;
    platform::engine::Handle<platform::engine::Transform> _parent;
    platform::engine::Handle<platform::engine::GameObject> _entity;
    platform::engine::Handle<platform::engine::GameObject> _textureBounds;
    platform::engine::Handle<RegionCapture> _regionCapture;
    platform::engine::Handle<platform::engine::Animator> _animator;
    bool _canTap = false;
    bool _alive = false;
    bool _capturing = false;
    bool _inView = false;
    double _inViewSince = 0.0;
    platform::engine::HookId _outOfBoundsHook = 0;
    platform::engine::HookId _returnHook = 0;
    platform::engine::HookId _tapHook = 0;
    platform::rx::Disposable _countdownSubscription;
    platform::rx::CompositeDisposable _modelSubscriptions;
    platform::engine::Lifetime _lifetime;
};

}  // namespace zorp::Scene::Show
