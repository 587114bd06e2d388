/*
 * Exercises the loading view in the "Loading" scene: how a progress fraction turns into text, how
 * the view moves on to ProjectPresenter::NextSceneName, and how it holds back when SceneLoader
 * started the load. The tests set NextSceneName before they load "Loading" and step one frame
 * before they look the view up. Results are read from the inherited scene order and log, and from
 * the popups that exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/LoadingView.h"
#include "app/core/ProjectPresenter.h"
#include "app/core/SceneLoader.h"
#include "platform/ui/Text.h"
#include "tests/app/flow/FlowTestSupport.h"

namespace {

using platform::engine::SceneManager;
using zorp::Project::ProjectPresenter;
using zorp::Scene::Loading::LoadingView;

class LoadingViewTest : public flowtest::ProjectFlowTest {
  protected:
    void SetUp() override {
        ProjectFlowTest::SetUp();
        RegisterEmpty("Show");
        RegisterEmpty("Home");
    }
};

TEST_F(LoadingViewTest, PercentIsRoundedWithHalvesToEven) {
    struct Case {
        float progress;
        const char* text;
    };
    // The eighths are exact in binary, so they are true ties: 0.125 is 12.5 percent and goes down
    // to 12, while 0.375 is 37.5 and goes up to 38.
    const Case cases[] = {{0.0f, "0"},     {0.125f, "12"}, {0.375f, "38"}, {0.625f, "62"},
                          {0.875f, "88"},  {0.5f, "50"},   {0.3f, "30"},   {0.9f, "90"},
                          {0.996f, "100"}, {1.0f, "100"},  {0.004f, "0"},  {0.006f, "1"}};
    for (const Case& c : cases) EXPECT_EQ(LoadingView::ProgressText(c.progress), c.text) << c.progress;
}

TEST_F(LoadingViewTest, LoadsTheLatestRequestedSceneAndShowsItsProgress) {
    ProjectPresenter::NextSceneName = "Show";
    SceneManager::LoadScene("Loading");
    Frames(1);
    auto* view = platform::engine::FindObjectOfType<LoadingView>();
    ASSERT_NE(view, nullptr);
    // A handle is used because the label goes away with the loading scene; the handle then tests
    // false, which ends the loop below.
    platform::engine::Handle<platform::ui::LocalizationParamsManager> parameters =
        view->localizationParamsManager;
    ASSERT_TRUE(parameters);
    auto* text = parameters->GetComponent<platform::ui::Text>();

    std::vector<std::string> shown;
    for (int frame = 0; frame < 60 && parameters; ++frame) {
        if (const std::string* value = parameters->GetParameterValue("Progress")) {
            // Only changes are stored, so the final check can demand strictly rising numbers
            // although a value may stay for several frames.
            if (shown.empty() || shown.back() != *value) shown.push_back(*value);
            EXPECT_NE(text->GetText().find(*value + "%"), std::string::npos) << text->GetText();
        }
        Frames(1);
    }
    EXPECT_TRUE(log.Contains("NEXT SCENE: Show"));
    EXPECT_EQ(loads, (std::vector<std::string>{"Loading", "Show"}));
    ASSERT_FALSE(shown.empty());
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(std::stoi(shown[i]), std::stoi(shown[i - 1]));
}

TEST_F(LoadingViewTest, SceneButtonsRoadIsLeftToTheSceneLoader) {
    // "Show" is set as a decoy: if the view acted on it, the scene order or the log would show it.
    ProjectPresenter::NextSceneName = "Show";
    zorp::Loading::SceneLoader::LoadScene("Home");
    Seconds(4);
    EXPECT_EQ(loads, (std::vector<std::string>{"Loading", "Home"}));
    EXPECT_FALSE(log.Contains("NEXT SCENE:"));
}

TEST_F(LoadingViewTest, OwnTransitionPopupIsShownOnceAndHidesWhenShown) {
    ProjectPresenter::NextSceneName = "Nowhere";  // the view stays: nothing replaces it
    SceneManager::LoadScene("Loading");
    Frames(1);
    auto* view = platform::engine::FindObjectOfType<LoadingView>();
    ASSERT_NE(view, nullptr);
    view->ShowTransitionPopup();
    view->ShowTransitionPopup();
    EXPECT_EQ(PopupCount("Transition"), 1);
    Seconds(3);
    EXPECT_EQ(PopupCount("Transition"), 0);
    view->ShowTransitionPopup();
    EXPECT_EQ(PopupCount("Transition"), 1);
}

}  // namespace
