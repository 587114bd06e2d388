#pragma once

#include "app/games/link/LinkGameButtonGroup.h"
#include "app/games/link/LinkGameFeedback.h"
#include "app/games/link/LinkGameLineDrawer.h"
#include "app/games/link/LinkGameModel.h"
#include "app/games/link/LinkGameView.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/Template.h"
#include "platform/ui/RectTransform.h"

// The link game as scene data, for whichever scene hosts it (the Show scene): its overlay built
// under a screen canvas and its bindings added to that scene's context.
//
//   LinkGameUi::Parts link = LinkGameUi::Build(showCanvas);   // the canvas object named "Show"
//   LinkGameUi::Install(*sceneContext, link, LinkGameSettings::Load(LinkGameSettings::DefaultPath()));
//
// and then LinkGamePresenter is in that context to inject; the game opens with
// ArTrackHelper::StopTracker(), presenter.GameStart(true), presenter.PlayBGM().
class LinkGameUi {
  public:
    // Layout on a 1080 x 1920 portrait reference.
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;

    struct Parts {
        LinkGameView* view = nullptr;
        LinkGameFeedback* feedback = nullptr;
        LinkGameLineDrawer* lineDrawer = nullptr;
        LinkGameButtonGroup* mainGroup = nullptr;
        LinkGameButtonGroup* subGroup = nullptr;
    };

    LinkGameUi() = delete;

    // The overlay, hidden, covering `canvas` (a root screen canvas whose lower-left is the screen's).
    static Parts Build(platform::ui::RectTransform* canvas);
    // Adds the game's installers to the context; the line template is set here when the setting
    // has none.
    static void Install(platform::di::SceneContextComponent& context, const Parts& parts,
                        LinkGameModel::Setting setting);
    // A line 12 units thick, pivot at its centre, anchored at the drawer's origin.
    static platform::engine::Template LineTemplate();
};
