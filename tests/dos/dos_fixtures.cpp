// Release copies, their preparations and the side-by-side runs of the host and DOS checkers.
#include "tests/dos/dos_fixtures.h"

#include <cctype>
#include <filesystem>
#include <regex>


namespace fs = std::filesystem;

namespace {

constexpr char kErrorlevelMark[] = "NOTZERO";
const char* const kSupportNames[] = {"PELLIX.EXE", "STOCK.pal", "CORE.pal", "TOUR1.BAS", "TOUR2.BAS"};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string SupportName(int j) { return kSupportNames[j - 1]; }

std::string SupportFile(const std::string& folder, int j) {
    const std::string wanted = Upper(SupportName(j));
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (Upper(entry.path().filename().string()) == wanted) return entry.path().string();
    }
    return folder + "/" + SupportName(j);
}

std::string CyclingBytes(std::size_t size, unsigned start) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((start + i * 7) % 251);
    return bytes;
}

Preparation Damaged(int j) {
    return [j](const std::string& folder) { DamageFile(SupportFile(folder, j)); };
}

Preparation Missing(int j) {
    return [j](const std::string& folder) { fs::remove(SupportFile(folder, j)); };
}

Preparation Replaced(int j, const std::string& bytes) {
    return [j, bytes](const std::string& folder) { WriteFileBytes(SupportFile(folder, j), bytes); };
}

Preparation EarlierResult(const std::string& bytes) {
    return [bytes](const std::string& folder) { WriteFileBytes(folder + "/314.159", bytes); };
}

void CopyRelease(const std::string& release, const std::string& folder,
                 const std::vector<Preparation>& preparations) {
    CopyFolderFiles(release, folder);
    for (const Preparation& prepare : preparations) prepare(folder);
}

ProgramRun RunHostChecker(const std::string& program, const std::string& tail, const std::string& folder) {
    return RunProgram(program, tail.empty() ? std::vector<std::string>{} : std::vector<std::string>{tail}, folder);
}

std::string Redirected(const std::string& program, const std::string& tail, const std::string& output) {
    // DOSBox's shell drops the blank before ">", other shells keep it: write none.
    return program + (tail.empty() ? "" : " " + tail) + ">" + output;
}

std::vector<SideBySide> RunSideBySide(const Checker& checker, const std::vector<OutcomeCase>& cases,
                                      bool& dosboxEnded) {
    TempFolder dosTop;
    TempFolder hostTop;
    std::vector<SideBySide> runs(cases.size());
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "CASE" + std::to_string(i);
        const std::string dosFolder = dosTop / name;
        const std::string hostFolder = hostTop / name;
        fs::create_directory(dosFolder);
        fs::create_directory(hostFolder);
        CopyRelease(checker.release, dosFolder, cases[i].preparations);
        CopyFolderFiles(dosFolder, hostFolder);

        const ProgramRun host = RunHostChecker(checker.host, cases[i].tail, hostFolder);
        runs[i].hostExitCode = host.exitCode;
        runs[i].hostOutput = host.output;
        runs[i].hostResult = ReadFileBytes(hostFolder + "/314.159");
        commands.push_back("cd \\" + name);
        commands.push_back(Redirected(checker.dos, cases[i].tail));
        // A redirection would create its file whatever the condition: a folder marks the exit code.
        commands.push_back("if errorlevel 1 md " + std::string(kErrorlevelMark));
    }
    dosboxEnded = RunInDosbox(dosTop.path(), commands);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string dosFolder = dosTop / ("CASE" + std::to_string(i));
        runs[i].dosOutput = ReadFileBytes(dosFolder + "/OUT.TXT");
        runs[i].dosResult = ReadFileBytes(dosFolder + "/314.159");
        runs[i].dosExitCodeZero = !fs::exists(dosFolder + "/" + kErrorlevelMark);
    }
    return runs;
}

std::string AuthenticatedLines() {
    std::string lines;
    for (int j = 1; j <= 5; ++j) lines += SupportName(j) + "... Authenticated\r\n";
    return lines;
}

std::string FullReportMasked(const std::string& message) {
    return "\r\n" + message + " in module AUTHEN   at address SSSS:OOOO\r\n";
}

std::string MaskFatalPlaces(const std::string& output) {
    static const std::regex place("[0-9A-F]{4}:[0-9A-F]{4}");
    return std::regex_replace(output, place, "SSSS:OOOO");
}
