// The asset tools and the tracker tool refuse a wrong command line with exit 2 and a line naming what is
// wrong, and make-pages writes nothing outside --out whatever names its book source holds.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/FrameDriver.h"

namespace {

namespace fs = std::filesystem;

// The code stays -1 when the tool did not exit by itself, for example when a signal ended it, so a
// crash can't pass for an expected exit code.
struct Outcome {
    int code = -1;
    std::string err;
};

// Reads the whole file in one go. A file that can't be opened gives an empty string, not an error.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs one tool through the shell and waits for it. The binary and the stderr path are quoted
// here, but the arguments are pasted in as they are, so callers must quote paths themselves. Each
// call overwrites the same stderr.txt, which is why its text is copied into the result.
Outcome RunTool(const testsupport::TempDir& dir, const std::string& binary, const std::string& arguments) {
    const std::string err = dir.File("stderr.txt");
    const std::string command = "'" + binary + "' " + arguments + " >/dev/null 2>'" + err + "'";
    const int status = std::system(command.c_str());
    // The value from std::system is a wait status, not the exit code, so it has to be unpacked. If
    // the shell can't find the binary it exits with 127, which fails the checks for 1 or 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(err)};
}

TEST(ToolFlagsTest, EachToolSaysWhichFlagIsWrongAndExitsWithTwo) {
    testsupport::TempDir dir;
    // Nothing here creates this path. The loop below relies on that to tell whether a refused
    // command still wrote something.
    const std::string out = "--out '" + dir.File("out") + "'";
    // The picture is never created either, so a bad size or target has to be reported without
    // reading it.
    const std::string picture = dir.File("page.png");
    struct Case {
        const char* binary;
        std::string arguments;
        // A part of the expected stderr text, searched for anywhere in it. It need not be a whole
        // line.
        std::string says;
    } const cases[] = {
        {MAKE_PAGES_BIN, out + " --size abc",
         "--size must be a whole number of pixels from 64 to 8192, not 'abc'"},
        {MAKE_PAGES_BIN, out + " --size 12abc", "not '12abc'"},
        {MAKE_PAGES_BIN, out + " --size 99999999999", "not '99999999999'"},
        {MAKE_PAGES_BIN, out + " --size 10", "not '10'"},
        {MAKE_PAGES_BIN, out + " --size", "--size needs a value"},
        {MAKE_PAGES_BIN, out + " --colour red", "unknown flag '--colour'"},
        {MAKE_PAGES_BIN, "--size 512", "--out is required"},
        {MAKE_DATASET_BIN, out + " --name Made '" + picture + ":page:1x1x1'", "bad size '1x1x1'"},
        {MAKE_DATASET_BIN, out + " --name Made '" + picture + ":page:abcx1'", "bad size 'abcx1'"},
        {MAKE_DATASET_BIN, out + " --name Made '" + picture + ":page:0x1'", "bad size '0x1'"},
        {MAKE_DATASET_BIN, out + " --name Made '" + picture + ":page:1x'", "bad size '1x'"},
        {MAKE_DATASET_BIN, out + " --name Made '" + picture + ":page:infx1'", "bad size 'infx1'"},
        {MAKE_DATASET_BIN, out + " --name Made '" + picture + "'", "bad target"},
        {MAKE_DATASET_BIN, out + " --features fast --name Made '" + picture + ":page:1x1'",
         "--features must be orb, akaze, brisk or sift, not 'fast'"},
        {MAKE_DATASET_BIN, out + " --name", "--name needs a value"},
        {MAKE_DATASET_BIN, out + " --colour red", "unknown flag '--colour'"},
        {MAKE_DATASET_BIN, "--name Made '" + picture + ":page:1x1'", "--out is required"},
        {MAKE_DATASET_BIN, out + " --manifest m.json --name Made", "--manifest takes no --name or targets"},
        {MAKE_DATASET_BIN, out + " --name Made", "--name needs at least one target"},
        {MAKE_SOUNDS_BIN, "--recipes r " + out + " --loud", "unknown flag '--loud'"},
        {MAKE_SOUNDS_BIN, "--recipes r " + out + " --voices", "--voices needs a value"},
        {MAKE_SOUNDS_BIN, out, "--recipes is required"},
        {MAKE_SOUNDS_BIN, "--recipes r", "--out is required"},
        {MAKE_SOUNDS_BIN, "--recipes r " + out + " --voices show.json",
         "--voices and --voices-out go together"},
        {TRACK_BIN, "--dataset d --image i --fov wide", "bad value 'wide' for --fov"},
        {TRACK_BIN, "--dataset d --image i --frames 3x", "bad value '3x' for --frames"},
        {TRACK_BIN, "--dataset d --image i --max-targets 99999999999", "for --max-targets"},
        {TRACK_BIN, "--dataset d --image i --fast", "unknown flag '--fast'"},
        {TRACK_BIN, "--dataset d --image", "missing value for --image"},
    };
    for (const Case& c : cases) {
        // All cases share the same expectations, so the trace is what tells which command line
        // failed.
        SCOPED_TRACE(fs::path(c.binary).filename().string() + " " + c.arguments);
        const Outcome r = RunTool(dir, c.binary, c.arguments);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
        // The directory is shared by the whole table, so one case that creates it makes the later
        // ones fail too. Look at the first failure.
        EXPECT_FALSE(fs::exists(dir.File("out")));
    }
}

// A book whose one page is named as a path: refused before anything is written anywhere.
TEST(ToolFlagsTest, MakePagesRefusesTargetNamesThatAreNotPlainFileNames) {
    testsupport::TempDir dir;
    nlohmann::json real;
    // The page comes from the real book source, so the name put in below is the only thing wrong
    // with it.
    std::ifstream(BOOK_SOURCE) >> real;
    // A climb out of the output directory, an absolute path, the parent directory itself, and a
    // name with a single backslash, which is written doubled only for C++.
    const std::string names[] = {"../../escaped", dir.File("absolute"), "..", "a\\b"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        nlohmann::json book = {{"datasets", nlohmann::json::array()},
                               {"pages", {real.at("pages").at(0)}},
                               {"cards", nlohmann::json::array()},
                               {"markers", nlohmann::json::array()}};
        book["pages"][0]["name"] = name;
        // Two levels deep on purpose: from a/b/out the name ../../escaped leads to a/escaped,
        // still inside the temporary directory, where the walk below would find it.
        fs::create_directories(dir.Path() / "a" / "b");
        const fs::path source = dir.Path() / "a" / "b" / "book.json";
        std::ofstream(source) << book.dump();
        const fs::path out = dir.Path() / "a" / "b" / "out";
        const Outcome r = RunTool(
            dir, MAKE_PAGES_BIN, "--size 64 --source '" + source.string() + "' --out '" + out.string() + "'");
        // Exit 1, not 2: the command line is right here and the content of the source is refused.
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("the target name '" + name + "'"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("is not a plain file name"), std::string::npos) << r.err;
        std::vector<std::string> written;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
            // Only the test's own source and the captured stderr are expected. Directories don't
            // count, so an empty output directory would pass.
            if (entry.path() != source && entry.path().filename() != "stderr.txt" && entry.is_regular_file())
                written.push_back(entry.path().string());
        }
        // Comparing with an empty list, not just testing the size, makes a failure print the paths
        // that were written.
        EXPECT_EQ(written, std::vector<std::string>{});
    }
}

}  // namespace
