/*
 * Checks how the settings installer turns a JSON file into the project, lock and page settings and
 * binds them in a container. The constructor does the reading, and without a path it uses the
 * shipped file. Values missing from a file keep their initial ones, while an unusable file is
 * logged as an error and leaves all settings at their initial values.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/core/ProjectSettingsInstaller.h"
#include "platform/di/Container.h"
#include "tests/support/FrameDriver.h"

namespace {

using zorp::Project::ProjectSettingsInstaller;
using zorp::Project::Model::LockModel;
using zorp::Project::Model::PageModel;
using zorp::Project::Model::ProjectModel;

class ProjectSettingsInstallerTest : public testsupport::FrameTest {
  protected:
    // Every call replaces the same file, so cases cannot mix. The temporary stream closes before
    // the path is returned, which puts the text on disk for the installer to read.
    std::string Write(const std::string& text) {
        const std::string file = (DataDir() / "project.json").string();
        std::ofstream(file, std::ios::trunc) << text;
        return file;
    }
};

TEST_F(ProjectSettingsInstallerTest, TheShippedSettingsDescribeTheBook) {
    ProjectSettingsInstaller installer;
    EXPECT_EQ(installer.projectSettings.productNumber, "QL208");
    EXPECT_FALSE(installer.projectSettings.useDebugConsole);
    EXPECT_EQ(installer.lockSettings.defaultUseMinutes, 30);
    EXPECT_EQ(installer.lockSettings.defaultLockMinutes, 30);
    const auto& pages = installer.pageModelSettings.pageDataList;
    ASSERT_EQ(pages.size(), 13u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Page numbers start at 1 and follow the list order, so element 0 must be page 1 and
        // element 12 page 13.
        EXPECT_EQ(pages[i]->index, static_cast<int>(i) + 1);
        EXPECT_TRUE(pages[i]->canUpload);
    }
    EXPECT_FALSE(log.Contains("ProjectSettingsInstaller"));

    platform::di::Container container;
    installer.InstallBindings(container);
    container.Build();
    // Comparing addresses shows that the container hands out the installer's own settings and not
    // copies, so the installer must live as long as they are in use.
    EXPECT_EQ(&container.Resolve<ProjectModel::Settings>(), &installer.projectSettings);
    EXPECT_EQ(&container.Resolve<LockModel::Settings>(), &installer.lockSettings);
    EXPECT_EQ(&container.Resolve<PageModel::Settings>(), &installer.pageModelSettings);
}

TEST_F(ProjectSettingsInstallerTest, ValuesComeFromTheFileAndMissingOnesKeepTheirInitialValues) {
    // Left out on purpose are the book name, the use minutes and the second page's canUpload. The
    // checks below expect the initial values for them: the built-in name, 30 and false.
    ProjectSettingsInstaller installer(Write(R"({
        "projectSettings": {"productNumber": "QL999", "useDebugConsole": true},
        "lockSettings": {"defaultLockMinutes": 5},
        "pageModelSettings": {"pageDataList": [
            {"name": "A", "index": 1, "canUpload": true}, {"name": "B", "index": 2, "isBackCover": true}]}
    })"));
    EXPECT_EQ(installer.projectSettings.productNumber, "QL999");
    EXPECT_TRUE(installer.projectSettings.useDebugConsole);
    EXPECT_EQ(installer.projectSettings.defaultBookName, "星星果園");
    EXPECT_EQ(installer.lockSettings.defaultUseMinutes, 30);
    EXPECT_EQ(installer.lockSettings.defaultLockMinutes, 5);
    ASSERT_EQ(installer.pageModelSettings.pageDataList.size(), 2u);
    EXPECT_EQ(installer.pageModelSettings.pageDataList[1]->Name(), "B");
    EXPECT_TRUE(installer.pageModelSettings.pageDataList[1]->isBackCover);
    EXPECT_FALSE(installer.pageModelSettings.pageDataList[1]->canUpload);
}

TEST_F(ProjectSettingsInstallerTest, UnusableSettingsAreReportedAndLeaveTheInitialValues) {
    // The cases range from broken text to valid JSON that breaks a rule. Page numbers must be
    // present, unique and in order from 1, so a single page numbered 2 is already refused.
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"not JSON", "{"},
        {"not an object", "[1, 2]"},
        {"a value of the wrong kind", R"({"lockSettings": {"defaultUseMinutes": "thirty"}})"},
        {"a record that is not one", R"({"projectSettings": 3})"},
        {"pages out of order", R"({"pageModelSettings": {"pageDataList": [{"name": "B", "index": 2}]}})"},
        {"a repeated page",
         R"({"pageModelSettings": {"pageDataList": [{"name": "A", "index": 1}, {"name": "A2", "index": 1}]}})"},
        {"a page without index", R"({"pageModelSettings": {"pageDataList": [{"name": "A"}]}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, since an error logged by an earlier one would satisfy the check.
        log.Clear();
        // Construction must not throw: the problem is only logged and the object stays usable.
        ProjectSettingsInstaller broken(Write(c.text));
        EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "cannot be used"));
        EXPECT_EQ(broken.projectSettings.productNumber, "QL208");
        EXPECT_EQ(broken.lockSettings.defaultUseMinutes, 30);
        // In the repeated-page case the first page is valid, yet the list must be empty: pages are
        // taken over all together or not at all.
        EXPECT_TRUE(broken.pageModelSettings.pageDataList.empty());
    }
    // A file that does not exist has its own message, which separates it from one with bad
    // content.
    ProjectSettingsInstaller missing(DataDir() / "nothing.json");
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "cannot be opened"));
}

}  // namespace
