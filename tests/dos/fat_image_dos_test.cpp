// The result file on FAT floppy images, where DOSBox's own FAT code answers the file calls (a mounted
// host folder goes through the host's file system instead): written, replaced, and refused by a
// directory of its name or by a full root directory.
//
// Left out: a read-only 314.159 and a full disk. DOSBox ignores the read-only attribute on images
// (it opens and even deletes such a file), and a write to a full image reports every byte stored
// while storing none, so neither "Path/File access error" for a read-only file nor "Disk full" can
// be shown there.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/report_place.h"

namespace fs = std::filesystem;

namespace {

// A 1.44 MB FAT12 floppy: its root directory holds 224 entries.
constexpr int kFloppyKiB = 1440;
constexpr int kRootEntries = 224;

const std::string kDirectory = "<directory>";

class FatImage {
public:
    explicit FatImage(std::string path) : path_(std::move(path)) {
        Run(AUTHEN_MKFS_FAT,
            {"-C", "-F", "12", "-r", std::to_string(kRootEntries), path_, std::to_string(kFloppyKiB)});
    }

    const std::string& path() const { return path_; }

    // Copies the folder's files into the root under upper-case 8.3 names, so that no long-name
    // entries take directory slots.
    void PutFolderFiles(const std::string& folder) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            Run(AUTHEN_MCOPY, {"-i", path_, entry.path().string(), "::" + name});
            ++entries_;
        }
    }

    void MakeDirectory(const std::string& name) {
        Run(AUTHEN_MMD, {"-i", path_, "::" + name});
        ++entries_;
    }

    // Empty files until no root entry is left.
    void FillRoot(const std::string& scratch) {
        std::vector<std::string> arguments = {"-i", path_};
        for (int i = entries_; i < kRootEntries; ++i) {
            const std::string file = scratch + "/F" + std::to_string(i);
            WriteFileBytes(file, "");
            arguments.push_back(file);
        }
        arguments.push_back("::");
        Run(AUTHEN_MCOPY, arguments);
        entries_ = kRootEntries;
        WriteFileBytes(scratch + "/ONE.MORE", "");
        EXPECT_NE(RunProgram(AUTHEN_MCOPY, {"-i", path_, scratch + "/ONE.MORE", "::"}, scratch).exitCode, 0)
            << "the root directory still has room";
    }

    // The file's bytes, kDirectory for a directory, none when the image holds no entry of that name.
    std::optional<std::string> Read(const std::string& name) const {
        const std::string copy = path_ + ".read";
        fs::remove_all(copy);
        if (RunProgram(AUTHEN_MCOPY, {"-n", "-i", path_, "::" + name, copy}, fs::path(path_).parent_path())
                .exitCode != 0) {
            return std::nullopt;
        }
        return fs::is_directory(copy) ? kDirectory : ReadFileBytes(copy);
    }

private:
    void Run(const std::string& tool, const std::vector<std::string>& arguments) const {
        const ProgramRun run = RunProgram(tool, arguments, fs::path(path_).parent_path());
        EXPECT_EQ(run.exitCode, 0) << tool << " failed on " << path_ << ": " << run.output;
    }

    std::string path_;
    int entries_ = 0;
};

using ImageStep = std::function<void(FatImage& image, const std::string& scratch)>;

struct ImageCase {
    std::string label;
    std::string tail;
    std::vector<Preparation> preparations;  // on the release's files before they go onto the image
    ImageStep onImage;                      // afterwards, on the image itself
    std::optional<std::string> report;      // the full report's message after the listing; none:
                                            // the output the host checker gives for these files
    std::optional<std::string> result;      // what 314.159 holds afterwards (FatImage::Read)
};

// Runs each case on its own image, all in one DOSBox run, and checks the output and 314.159.
void ExpectOnImages(const std::vector<ImageCase>& cases) {
    TempFolder top;
    std::vector<FatImage> images;
    std::vector<std::string> hostOutputs;
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "CASE" + std::to_string(i);
        const std::string files = top / name;
        const std::string scratch = top / (name + ".TMP");
        fs::create_directory(files);
        fs::create_directory(scratch);
        CopyRelease(AUTHEN_DEMO_RELEASE_DIR, files, cases[i].preparations);
        images.emplace_back(top / (name + ".IMG"));
        images.back().PutFolderFiles(files);
        // After the copy: the host run leaves its own 314.159 in the folder.
        hostOutputs.push_back(RunHostChecker(AUTHEN_DEMO_CHECKER, cases[i].tail, files).output);
        if (cases[i].onImage) cases[i].onImage(images.back(), scratch);

        // After drives E: and F:, the build's programs and test helpers.
        const std::string drive(1, static_cast<char>('G' + i));
        commands.push_back("imgmount " + drive + " " + images.back().path() + " -t floppy");
        commands.push_back(drive + ":");
        // Standard input from NUL: no key prompt after a report. The output goes to drive C:, which
        // has room whatever the image lacks.
        commands.push_back(
            Redirected(kDosChecker, cases[i].tail + "<NUL", "C:\\OUT" + std::to_string(i) + ".TXT"));
    }
    commands.push_back("C:");
    ASSERT_TRUE(RunInDosbox(top.path(), commands)) << "DOSBox did not end within its time limit";

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        const std::string output =
            ReadFileBytes(top / ("OUT" + std::to_string(i) + ".TXT")).value_or("<none>");
        if (cases[i].report) {
            EXPECT_EQ(WithPlacesMasked(output), AuthenticatedLines() + FullReportMasked(*cases[i].report));
        } else {
            EXPECT_EQ(output, hostOutputs[i]);
        }
        EXPECT_EQ(images[i].Read("314.159"), cases[i].result);
    }
}

TEST(CheckerOnFatImage, ResultFileIsWrittenOrReplacedWhole) {
    ExpectOnImages({
        {"listing, all pass", "L", {}, nullptr, std::nullopt, kMinusOne},
        {"launch, file 3 fails first", "", {Damaged(3)}, nullptr, std::nullopt, kZero},
        {"launch, all pass: a longer earlier result is replaced whole",
         "",
         {EarlierResult("-1\r\n-1\r\nsomething longer\r\n\x1a")},
         nullptr,
         std::nullopt,
         kMinusOne},
    });
}

TEST(CheckerOnFatImage, RefusedResultFileEndsWithTheFullReport) {
    const ImageStep directoryNamedLikeTheResult = [](FatImage& image, const std::string&) {
        image.MakeDirectory("314.159");
    };
    const ImageStep fullRoot = [](FatImage& image, const std::string& scratch) { image.FillRoot(scratch); };
    ExpectOnImages({
        // DOS refuses to open a directory for writing with "access denied".
        {"listing, a directory named 314.159",
         "L",
         {},
         directoryNamedLikeTheResult,
         "Path/File access error",
         kDirectory},
        // The open finds no file, and the create finds no free entry (DOSBox answers 2 there).
        {"listing, root directory full", "L", {}, fullRoot, "Too many files", std::nullopt},
    });
}

}  // namespace
