/*
 * Writes a component's lifecycle hooks into a list of strings that the test supplies, so recorders
 * sharing one list show the order of hooks across objects. Each hook appends its entry first and
 * only then runs its optional action, so whatever the action sets off is logged after the hook
 * that caused it.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace enginetest {

using Events = std::vector<std::string>;

// Writes "<label>:<hook>" for every lifecycle hook it gets; optional actions run inside some.
class Recorder : public platform::engine::Behaviour {
public:
    Recorder(Events* events, std::string label) : events_(events), label_(std::move(label)) {}
    std::function<void()> onAwake, onStart, onUpdate;

protected:
    void Awake() override {
        Note("Awake");
        if (onAwake) onAwake();
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart();
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool hasFocus) override { Note(hasFocus ? "Focus:true" : "Focus:false"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause:true" : "Pause:false"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    void Note(const char* hook) { events_->push_back(label_ + ":" + hook); }
    // Borrowed from the test and used without a null check by every hook, OnDestroy included, so
    // the list has to outlive the component.
    Events* events_;
    std::string label_;
};

}  // namespace enginetest
