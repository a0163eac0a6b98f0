// The README's tour shows the screenshots of frontend/sample.script kept in docs/tour/. They
// must be what the program draws now: the sample walk is run and each of its pictures compared,
// pixel for pixel, with the one kept; and the README shows every one of them.
//
// When the pictures change on purpose, run this test with GLYPHDEMO_UPDATE_DOCS=1 to copy the new
// ones into docs/tour/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/png_support.h"
#include "tests/support/runner_support.h"

namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunScript;
using test::ScratchDir;

const fs::path kSource = fs::path(GLYPHDEMO_TEST_DATA).parent_path().parent_path();

std::set<std::string> Pngs(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(Tour, PicturesAreWhatTheSampleWalkDrawsNow) {
    ScratchDir scratch;
    fs::create_directory(scratch.path() / "out");
    const auto result = RunScript(scratch, ReadFile(kSource / "frontend/sample.script"));
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const fs::path kept = kSource / "docs/tour";
    const bool update = std::getenv("GLYPHDEMO_UPDATE_DOCS") != nullptr;
    const std::set<std::string> drawn = Pngs(scratch.path() / "out");
    EXPECT_EQ(drawn.size(), 11u);
    for (const std::string& name : drawn) {
        if (update)
            fs::copy_file(scratch.path() / "out" / name, kept / name,
                          fs::copy_options::overwrite_existing);
        const test::DecodedPng now = test::ReadPngFile((scratch.path() / "out" / name).string());
        const test::DecodedPng shown = test::ReadPngFile((kept / name).string());
        ASSERT_TRUE(now.ok) << name;
        EXPECT_TRUE(shown.ok && shown.width == now.width && shown.height == now.height &&
                    shown.pixels == now.pixels)
            << "docs/tour/" << name << " is not what the program draws now "
            << "(GLYPHDEMO_UPDATE_DOCS=1 copies the new picture)";
    }
    EXPECT_EQ(Pngs(kept), drawn) << "docs/tour/ keeps exactly the sample walk's pictures";
}

TEST(Tour, ReadmeShowsEveryPicture) {
    const std::string readme = ReadFile(kSource / "README.md");
    const std::set<std::string> kept = Pngs(kSource / "docs/tour");
    ASSERT_FALSE(kept.empty());
    for (const std::string& name : kept) {
        EXPECT_NE(readme.find("](docs/tour/" + name + ")"), std::string::npos) << name;
    }
}

}  // namespace
