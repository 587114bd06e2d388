/*
 * Builds the whole project container from its two installers and checks what exists once Build
 * returns: eagerly made models, the cloud domain, the start-up presenter, the declared signals and
 * the host for routines. The stored language links several of these, since UserModel writes it and
 * the cloud domain is then chosen from it. Settings, signals and models are all reached through
 * the container, which hands out one shared instance of each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/cloud/CloudModel.h"
#include "app/cloud/CloudService.h"
#include "app/core/AppFocusSignal.h"
#include "app/core/AppManager.h"
#include "app/core/AsyncProcessor.h"
#include "app/core/ChangeSceneSignal.h"
#include "app/core/LockModel.h"
#include "app/core/PageModel.h"
#include "app/core/ProjectInstaller.h"
#include "app/core/ProjectModel.h"
#include "app/core/ProjectSettingsInstaller.h"
#include "app/core/UpdateLockedTimeSignal.h"
#include "app/core/UserModel.h"
#include "platform/async/Routine.h"
#include "platform/async/Waits.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/l10n/LocalizationManager.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::di::ProjectContext;
using platform::engine::Preferences;
using namespace zorp::Project;
using namespace zorp::Project::Model;

class ProjectInstallerTest : public testsupport::FrameTest {
  protected:
    // The language provider is set first because building the container makes UserModel, which
    // stores the device language. Adding the installers makes nothing yet.
    void SetUp() override {
        FrameTest::SetUp();
        platform::l10n::LocalizationManager::SetDeviceLanguageProvider([] { return std::string("zh-TW"); });
        ProjectContext::Get().AddInstaller(std::make_unique<ProjectSettingsInstaller>());
        ProjectContext::Get().AddInstaller(std::make_unique<ProjectInstaller>());
    }
    static platform::di::Container& Project() { return ProjectContext::Get().GetContainer(); }
};

TEST_F(ProjectInstallerTest, TheModelsAreMadeOnceWhenTheContextIsBuilt) {
    ASSERT_FALSE(Preferences::HasKey(UserModel::DEFAULT_LANGUAGE_KEY));
    ProjectContext::Get().Build();
    // Nothing has been resolved so far, so the stored value can only come from a model made during
    // Build.
    EXPECT_EQ(Preferences::GetString(UserModel::DEFAULT_LANGUAGE_KEY), "zh-TW")
        << "UserModel was made eagerly";
    EXPECT_EQ(Preferences::GetString(UserModel::PRODUCT_NUMBER_KEY), "QL208");

    auto& user = Project().Resolve<UserModel>();
    EXPECT_EQ(&user, &Project().Resolve<UserModel>());
    auto& lock = Project().Resolve<LockModel>();
    // The flag is set on one model and read through the other, which only works if both use the
    // same user model.
    user.SetActiveLock(true);
    EXPECT_TRUE(lock.ActiveLock()) << "the lock model reads the context's user model";
    // These values come from the shipped settings, so they also show that the settings installer
    // supplied the models.
    EXPECT_EQ(lock.DefaultUseMinutes(), 30);
    EXPECT_EQ(Project().Resolve<PageModel>().TotalPages(), 13);
    EXPECT_EQ(Project().Resolve<ProjectModel>().ProductNumber(), "QL208");
    EXPECT_EQ(Project().Resolve<ProjectModel>().DefaultBookName(), "星星果園");
    EXPECT_NE(Project().TryResolve<Manager::AppManager>(), nullptr);
    EXPECT_NE(Project().TryResolve<CloudModel>(), nullptr);
}

TEST_F(ProjectInstallerTest, TheCloudDomainFollowsTheLanguageStoredAtFirstStart) {
    using zorp::project::service::CloudService;
    // First start on a traditional-Chinese device: UserModel stores zh-TW before CloudModel reads it.
    ProjectContext::Get().Build();
    EXPECT_EQ(CloudService::CurrentDomain().Language, "zh-TW");

    // A later start on a device switched to simplified Chinese keeps the stored code, and so the domain.
    ProjectContext::Get().Reset();
    platform::l10n::LocalizationManager::SetCurrentLanguageCode("zh-CN");
    // Reset leaves a context without installers, so both are added again, as at a real start.
    // Preferences are not cleared, which is what makes this a later start.
    ProjectContext::Get().AddInstaller(std::make_unique<ProjectSettingsInstaller>());
    ProjectContext::Get().AddInstaller(std::make_unique<ProjectInstaller>());
    // The domain is static and outlives the Reset. Moving it to zh-CN first means the final check
    // cannot pass on a value left over from the first start.
    CloudService::SetDomainByLanguage("zh-CN");
    ProjectContext::Get().Build();
    EXPECT_EQ(Project().Resolve<UserModel>().DefaultLanguage(), "zh-TW");
    EXPECT_EQ(CloudService::CurrentDomain().Language, "zh-TW");
}

TEST_F(ProjectInstallerTest, ThePresenterStartsOnceEveryModelIsMade) {
    ProjectContext::Get().Build();
    // On a fresh install the start-up page load ends at once, so the presenter's Initialize has
    // logged its summary by now: with the language UserModel stored and the domain CloudModel chose.
    const auto lines = log.Lines();
    // Finds the first log line that begins with the prefix, since rfind from position 0 can only
    // match at the start. It returns an iterator so that positions can be compared, and the end
    // must be ruled out before it is dereferenced.
    const auto at = [&](const std::string& prefix) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    ASSERT_NE(at("預設語系:"), lines.end());
    EXPECT_EQ(*at("預設語系:"), "預設語系:zh-TW");
    ASSERT_NE(at("預設網域:"), lines.end());
    EXPECT_EQ(at("預設網域:")->rfind("預設網域:Language:zh-TW", 0), 0u);
    // Both iterators point into the one copy of the log taken above. If the "records: " line were
    // missing, its iterator would be the end and the comparison would fail.
    EXPECT_LT(at("records: "), at("預設語系:")) << "the summary follows the completed page load";
}

TEST_F(ProjectInstallerTest, OnlyTheTwoProjectSignalsAreDeclared) {
    ProjectContext::Get().Build();
    auto& bus = Project().Resolve<platform::di::SignalBus>();
    EXPECT_TRUE(bus.IsDeclared<Signal::ChangeSceneSignal>());
    EXPECT_TRUE(bus.IsDeclared<Signal::UpdateLockedTimeSignal>());
    EXPECT_FALSE(bus.IsDeclared<Signal::AppFocusSignal>());

    // TryFire accepts a signal that was never declared, and the log check below shows that it does
    // so without a message.
    bus.TryFire(Signal::AppFocusSignal{true});
    // A declared signal without subscribers is normal and must not cause a warning.
    bus.Fire(Signal::UpdateLockedTimeSignal{"00:00:01"});  // nobody listens
    EXPECT_FALSE(log.Contains("AppFocusSignal")) << "fire-if-declared drops it silently";
    EXPECT_FALSE(log.Contains(platform::engine::LogLevel::Warning, "UpdateLockedTimeSignal"));
}

// Never returns: it waits for a frame, counts it and waits again, so the count equals the frames
// in which it was resumed.
platform::async::Routine CountFrames(int& frames) {
    for (;;) {
        co_await platform::async::NextFrame();
        ++frames;
    }
}

TEST_F(ProjectInstallerTest, TheAsyncProcessorHostsRoutinesAcrossSceneChanges) {
    using platform::engine::SceneManager;
    SceneManager::RegisterScene("A", [](platform::engine::Scene&) {});
    SceneManager::RegisterScene("B", [](platform::engine::Scene&) {});
    // A scene is current before the context is built, so a processor placed in that scene would
    // disappear with it when B loads.
    SceneManager::LoadScene("A");
    Frames(1);
    ProjectContext::Get().Build();

    auto& processor = Project().Resolve<AsyncProcessor>();
    EXPECT_EQ(&processor, &Project().Resolve<AsyncProcessor>());
    EXPECT_EQ(processor.GameObject()->Name(), "AsyncProcessor");
    // The object belongs to the persistent scene, which is what lets its routines survive a scene
    // change.
    EXPECT_TRUE(processor.GameObject()->Scene()->IsPersistent());
    int frames = 0;
    platform::async::StartRoutine(processor, CountFrames(frames));
    Frames(2);
    SceneManager::LoadScene("B");
    Frames(3);
    // Two frames in A and three around the change to B make five, so the change neither stops the
    // routine nor costs it a frame.
    EXPECT_EQ(frames, 5);
    EXPECT_TRUE(processor.IsAlive());
}

}  // namespace
