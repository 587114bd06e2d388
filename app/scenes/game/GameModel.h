#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/di/Inject.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Template.h"
#include "platform/media/AudioClip.h"
#include "platform/rx/ReactiveDictionary.h"

namespace zorp::Scene::Game {

class CardObject;

// The quiz's scene state: the cards held in view, by target name, and the scene's settings.
class GameModel {
  public:
    class Setting {
      public:
        enum class QuizType { Normal = 0, Sound = 1, Image = 2 };

        struct Quiz {
            std::string Question;  // term key of the question
            std::string Answer;    // the right card's target name, exactly
            QuizType Type = QuizType::Normal;
            std::shared_ptr<platform::engine::Sprite> Image;
            std::shared_ptr<platform::media::AudioClip> Sound;
        };

        std::string DatasetName = "Quarn3-StarOrchard";
        // The invisible plane put on every card, carrying CheckImageTargetBounds.
        platform::engine::Template TrackableObjectPlane;
        // Shown on a judged card; holds a particle system.
        platform::engine::Template TrackedEffect;
        std::vector<Quiz> QuizList;
    };

    using Inject = platform::di::Ctor<Setting&>;
    explicit GameModel(Setting& setting) : setting(setting) {}

    platform::rx::ReactiveDictionary<std::string, std::shared_ptr<CardObject>> CardObjectList;
    Setting& setting;
};

}  // namespace zorp::Scene::Game
