/*
 * Takes one page from waiting to a living animal that wears the page's colours. InjectFields must
 * come first, then CreateTextureBounds, then Init: the bounds start a countdown through
 * countdownView, and Init subscribes to it only if both exist. When the shared countdown ends,
 * MayCapture decides whether this page qualifies; ShowModel then asks the camera for a picture,
 * and OnCaptured dresses, stores and grows the model. _capturing and _alive bar a second capture
 * while one is running or after one has succeeded.
 */
#include "app/scenes/show/ColorableObject.h"

#include <filesystem>

#include "app/artrack/RenderTextureCamera.h"
#include "app/core/DebugerColor.h"
#include "app/core/GlobalData.h"
#include "app/helpers/FileHelper.h"
#include "app/scenes/show/AnimalModelStateMachine.h"
#include "app/scenes/show/ChangeSkinBehaviour.h"
#include "app/scenes/show/LookAtCameraBehaviour.h"
#include "app/scenes/show/ShowContent.h"
#include "platform/ar/TrackerManager.h"
#include "platform/async/Routine.h"
#include "platform/async/Waits.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioSource.h"
#include "platform/media/ImageConversion.h"
#include "platform/rx/Operators.h"
#include "platform/services/Gesture.h"
#include "platform/tween/Tweens.h"

namespace zorp::Scene::Show {

using platform::engine::GameObject;
using platform::engine::Log;
using platform::tween::Ease;
using platform::tween::Tweens;

namespace {

// Both parameters are taken by value because the coroutine outlives the call that starts it: its
// frame must own fn across the wait.
platform::async::Routine After(double seconds, std::function<void()> fn) {
    co_await platform::async::Delay(seconds);
    fn();
}

}  // namespace

// _parent is read from the member _target, not from the moved-from parameter, so _target must stay
// declared before _parent in the class.
ColorableObject::ColorableObject(TrackedTarget target, ColorableData data)
    : _data(std::move(data)), _target(std::move(target)), _parent(_target.Transform()) {}

// The countdown and sound subscriptions capture this without a guard and must be disposed here.
// The bounds, tap, capture and delay callbacks go through _lifetime.Guard, so they depend on the
// End call instead.
ColorableObject::~ColorableObject() {
    _lifetime.End();
    _countdownSubscription.Dispose();
    _modelSubscriptions.Dispose();
}

void ColorableObject::InjectFields(platform::di::Container& container) {
    countdownView = &container.Resolve<View::CountdownView>();
    showView = &container.Resolve<View::ShowView>();
    showModel = &container.Resolve<Show::ShowModel>();
}

void ColorableObject::CreateRegionCapture(const platform::engine::Template& prefab) {
    if (!_parent || !prefab) return;
    GameObject* plane = prefab.Instantiate(_parent.Get(), false);
    if (!plane) return;
    plane->Transform()->SetLocalScale(glm::vec3(0.1f));
    _regionCapture = plane->GetComponent<RegionCapture>();
    if (!_regionCapture) return;
    _outOfBoundsHook = _regionCapture->OutOfBounds.Add(_lifetime.Guard([this] { OutOfBoundsHandler(); }));
    _returnHook = _regionCapture->ReturnInBounds.Add(_lifetime.Guard([this] { ReturnInBoundsHandler(); }));
}

void ColorableObject::CreateTextureBounds(const platform::engine::Template& prefab, float width,
                                          float height) {
    if (!_parent || !prefab) return;
    GameObject* bounds = prefab.Instantiate(_parent.Get(), false);
    if (!bounds) return;
    _textureBounds = bounds;
    bounds->Transform()->SetLocalScale(glm::vec3(0.1f));
    bounds->Transform()->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    // The factor 10 undoes the 0.1 scale set above: a width of 0.2 gives a sprite size of 2.0,
    // which scales back to 0.2 in the target's units.
    if (auto* sprite = bounds->GetComponent<platform::engine::SpriteRenderer>())
        sprite->SetSize({width * 10.0f, height * 10.0f});
    // Treats the page as just come into view, so the first countdown starts without waiting for a
    // ReturnInBounds event.
    ReturnInBoundsHandler();
}

void ColorableObject::Init() {
    if (countdownView && _textureBounds) {
        _countdownSubscription =
            (countdownView->OnCountdownComplete() | platform::rx::TakeWhileAlive(*_textureBounds))
                .Subscribe(([this] {
                    // Only a page that has been whole in view, tracked, for a
                    // countdown of its own is captured: a bad capture never
                    // replaces a good skin.
                    if (_capturing || _alive || !MayCapture(true)) return;
                    ShowModel();
                    // Pages share one countdown. Say A comes into view at 10 s and B at 12 s: A's
                    // routine ends at 13 s, when A has its 3 s but B only 1 s, so only A is
                    // captured. Hide then stops the routine started last, which is B's, so B would
                    // wait in vain; the loop below rearms it for a full countdown ending at 16 s.
                    countdownView->Hide(false);
                    if (!showModel) return;
                    for (const auto& [name, other] : showModel->ColorableObjectList)
                        if (other.get() != this) other->Rearm();
                }));
    }
    if (!_parent || !_data.ModelPrefab) return;
    GameObject* entity = _data.ModelPrefab.Instantiate(_parent.Get(), false);
    if (!entity) return;
    _entity = entity;
    // Zero scale hides the animal while it waits; OnCaptured tweens it up to 1.
    entity->Transform()->SetLocalScale(glm::vec3(0.0f));
    _canTap = false;
    _animator = entity->GetComponentInChildren<platform::engine::Animator>(true);
    if (auto* tap = entity->GetComponent<platform::services::TapGesture>()) {
        // Taps do nothing until PlaySound has set _canTap. The handler just sets the animator
        // trigger; the sound comes from the state-enter subscription made in ShowModel.
        _tapHook = tap->StateUpdated.Add(_lifetime.Guard([this](platform::services::TapGesture&) {
            if (_canTap && _animator) _animator->SetTrigger(ShowContent::kPlayShortTrigger);
        }));
    }
}

// Gathers the conditions for a capture without changing anything, so Rearm and the countdown
// handler can both ask. A missing plane, bounds or target counts as a refusal.
bool ColorableObject::MayCapture(bool needFullCountdown) const {
    if (!_regionCapture || !_regionCapture->IsInitialized() || _regionCapture->PlaneIsOutOfBounds)
        return false;
    if (!_textureBounds || !_inView) return false;
    const auto* target = _target.Behaviour();
    if (!target) return false;
    const auto status = target->CurrentStatus();
    if (status != platform::ar::TrackingStatus::Detected && status != platform::ar::TrackingStatus::Tracked)
        return false;
    if (!platform::ar::TrackerManager::GetObjectTracker().IsActive()) return false;
    // Rearm passes false because its countdown is only about to start. The small tolerance keeps a
    // page from failing through floating-point rounding when its own 3 s have just ended.
    return !needFullCountdown ||
           platform::engine::Time::Scaled() - _inViewSince >= View::CountdownView::kSeconds - 1e-6;
}

// Gives a waiting page a new start time and a new countdown through ReturnInBoundsHandler. Pages
// that are alive or being captured are passed over, so the loop in Init can call this on every
// other page.
void ColorableObject::Rearm() {
    if (_alive || _capturing || !_textureBounds || !MayCapture(false)) return;
    ReturnInBoundsHandler();
}

// Requests the picture and wires the model's subscriptions. The animal stays at zero scale here,
// since it appears only once OnCaptured receives a texture.
void ColorableObject::ShowModel() {
    if (!_entity) return;
    if (auto* gesture = _entity->GetComponent<platform::services::TransformGesture>())
        gesture->SetEnabled(false);
    if (_parent) {
        if (auto* capture = _parent->GetComponentInChildren<RegionCapture>()) _regionCapture = capture;
    }
    auto* camera =
        _regionCapture ? _regionCapture->GetComponentInChildren<RenderTextureCamera>(true) : nullptr;
    // Returning before _capturing is set leaves the page free to try again at a later countdown.
    if (!camera) {
        Log::Warning("ColorableObject: no capture camera under " + _data.Id);
        return;
    }
    // Set before the request because OnCaptured clears it: in the other order, a callback that ran
    // at once would leave the flag stuck on.
    _capturing = true;
    camera->TakeScreenTexture(_lifetime.Guard(
        [this](std::shared_ptr<platform::engine::Texture2D> texture) { OnCaptured(std::move(texture)); }));

    // The look subscription keeps a Handle rather than this raw pointer, and tests it for each
    // value, because the model may have gone by then.
    GameObject* entity = _entity.Get();
    (showModel->IsLookAtCamera.AsObservable() | platform::rx::TakeWhileAlive(*entity))
        .Subscribe([model = platform::engine::Handle<GameObject>(entity)](bool look) {
            if (!model) return;
            if (auto* behaviour = model->GetComponentInChildren<LookAtCameraBehaviour>(true))
                behaviour->IsLookAtCamera = look;
        })
        .AddTo(_modelSubscriptions);
    // The sound hangs on entering the state, not on the tap itself, so it starts together with the
    // animation.
    if (_animator) {
        if (auto* machine = _animator->GetBehaviour<AnimalModelStateMachine>()) {
            const std::string path =
                std::string(ShowContent::kBaseLayer) + "." + ShowContent::kPlayShortState;
            (machine->OnStateEnterObservable() | platform::rx::TakeWhileAlive(*entity) |
             platform::rx::Where(
                 [path](const platform::engine::AnimatorStateInfo& info) { return info.IsName(path); }))
                .Subscribe(([this](const platform::engine::AnimatorStateInfo&) { PlaySound(); }))
                .AddTo(_modelSubscriptions);
        }
    }
}

// Receives the result of TakeScreenTexture. With no texture or no model it stops after clearing
// _capturing, and as _alive is still false the page can be captured again.
void ColorableObject::OnCaptured(std::shared_ptr<platform::engine::Texture2D> texture) {
    _capturing = false;
    if (!texture || !_entity) return;
    _alive = true;
    Log::Info("Show: " + _data.Id + " comes alive");
    ShowContent::ApplySkin(*_entity, texture);
    SaveTexture(*texture);
    // The picture is already taken, so the plane and bounds are no longer needed. Removing the
    // bounds also ends this page's countdown subscription.
    DestoryRegionCapture();
    DestoryTextureBounds();
    if (showModel) CreateTrackedEffect(showModel->setting.TrackedEffect);
    if (showView) showView->ShowAnimalUI(true);
    // OutBack overshoots full size a little before settling at 1.
    Tweens::Scale(_entity->Transform(), 1.0f, kGrowSeconds).SetEase(Ease::OutBack);
}

void ColorableObject::SaveTexture(const platform::engine::Texture2D& texture) {
    // The id names a file: it must stay a plain name.
    if (_data.Id.empty() || _data.Id.find_first_of("/\\") != std::string::npos || _data.Id == "." ||
        _data.Id == "..") {
        Log::Error("ColorableObject: '" + _data.Id + "' is no plain file name; the skin is not stored");
        return;
    }
    try {
        // The texture folder may not exist yet; create_directories accepts one that does.
        std::filesystem::create_directories(
            std::filesystem::path(ChangeSkinBehaviour::SkinPath(_data.Id)).parent_path());
        Project::Helper::FileHelper::WriteFileAtomically(
            ChangeSkinBehaviour::SkinPath(_data.Id), platform::media::ImageConversion::EncodeToPNG(texture));
    } catch (const std::exception& e) {
        // The animal still comes alive; only the stored skin is missing.
        Log::Error("ColorableObject: the skin of " + _data.Id + " could not be written: " + e.what());
    }
}

// Plays the clips one after the other and then opens the model to taps. With a 1.5 s sound and a 2
// s voice, the voice starts at 1.5 s and taps count from 3.5 s. A missing clip has length 0, so
// its step passes without a pause.
void ColorableObject::PlaySound() {
    if (!_entity) return;
    auto* source = _entity->GetComponent<platform::media::AudioSource>();
    if (!source) return;
    if (_data.Sound) source->PlayOneShot(_data.Sound);
    const double soundLength = _data.Sound ? _data.Sound->Length() : 0.0;
    const double voiceLength = _data.Voice ? _data.Voice->Length() : 0.0;
    // The voice starts later, when the source may be gone; the handle lets the callback check.
    platform::engine::Handle<platform::media::AudioSource> handle(source);
    platform::async::StartRoutine(*_entity, After(soundLength, _lifetime.Guard([this, handle, voiceLength] {
        if (handle && _data.Voice) handle->PlayOneShot(_data.Voice);
        if (!_entity) return;
        platform::async::StartRoutine(*_entity,
                                      After(voiceLength, _lifetime.Guard([this] { _canTap = true; })));
    })));
}

// The effect is removed after its particle duration, or after 1 s if it has no particle system.
// The first sound follows 2 s after this call, well after the 0.5 s growth that OnCaptured starts
// next.
void ColorableObject::CreateTrackedEffect(const platform::engine::Template& prefab) {
    if (_parent && prefab) {
        if (GameObject* effect = prefab.Instantiate(_parent.Get(), false)) {
            float duration = 1.0f;
            if (auto* particles = effect->GetComponentInChildren<platform::engine::ParticleSystem>(true))
                duration = particles->duration;
            platform::engine::Object::Destroy(effect, duration);
        }
    }
    if (_entity)
        platform::async::StartRoutine(*_entity,
                                      After(kSoundDelaySeconds, _lifetime.Guard([this] { PlaySound(); })));
}

// The hooks are removed while the handle still leads to the component. Once _regionCapture is
// null, MayCapture refuses this page.
void ColorableObject::DestoryRegionCapture() {
    try {
        if (_regionCapture) {
            _regionCapture->OutOfBounds.Remove(_outOfBoundsHook);
            _regionCapture->ReturnInBounds.Remove(_returnHook);
            platform::engine::Object::Destroy(_regionCapture->GameObject());
        }
        _regionCapture = nullptr;
    } catch (const std::exception& e) {
        DebugerColor::Log(DebugerColor::EXCEPTION, "ColorableObject " + _data.Id, e.what());
    }
}

// Disposing the subscription takes only this page off the shared countdown; the other pages keep
// their own subscriptions.
void ColorableObject::DestoryTextureBounds() {
    try {
        _countdownSubscription.Dispose();
        if (_textureBounds) platform::engine::Object::Destroy(_textureBounds.Get());
        _textureBounds = nullptr;
    } catch (const std::exception& e) {
        DebugerColor::Log(DebugerColor::EXCEPTION, "ColorableObject " + _data.Id, e.what());
    }
}

// Clearing _inView makes MayCapture refuse the page even if an earlier countdown routine still
// completes.
void ColorableObject::OutOfBoundsHandler() {
    _inView = false;
    if (_textureBounds) _textureBounds->SetActive(false);
    if (countdownView) countdownView->Hide(false);
}

// Time in view does not add up across visits. A page seen at 10 s, lost at 12 s and back at 12.5 s
// cannot be captured before 15.5 s.
void ColorableObject::ReturnInBoundsHandler() {
    _inView = true;
    _inViewSince = platform::engine::Time::Scaled();
    if (_textureBounds) _textureBounds->SetActive(true);
    if (countdownView) countdownView->Show(false);
}

// Only children of the target are destroyed below. A model moved out from under it survives, so
// its tap hook has to be taken off by hand first.
void ColorableObject::DestoryAll() {
    if (_entity && _tapHook) {
        if (auto* tap = _entity->GetComponent<platform::services::TapGesture>())
            tap->StateUpdated.Remove(_tapHook);
    }
    _tapHook = 0;
    _countdownSubscription.Dispose();
    _modelSubscriptions.Clear();
    // From here on the guarded callbacks are finished, so this object cannot be set up again for
    // another round.
    _lifetime.End();
    if (_parent) {
        // The children are listed before any is destroyed, so the index loop does not depend on
        // how Destroy changes the child list.
        std::vector<GameObject*> children;
        for (int i = 0; i < _parent->ChildCount(); ++i)
            children.push_back(_parent->GetChild(i)->GameObject());
        for (GameObject* child : children) platform::engine::Object::Destroy(child);
    }
    _regionCapture = nullptr;
    _textureBounds = nullptr;
}

}  // namespace zorp::Scene::Show
