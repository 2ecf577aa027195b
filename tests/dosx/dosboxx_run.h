// DOS programs run in DOSBox-X (WebAssembly, under node) for the tests, the twin of RunInDosbox: a
// batch of commands in a folder that the machine sees as drive C:, the build's DOS programs on
// drive E:, and a processor of our choice, down to the 8086.
#pragma once

#include <string>
#include <vector>

// Processors for RunInDosboxX, as DOSBox-X's [cpu] cputype names them.
inline constexpr char kCpu8086[] = "8086";
inline constexpr char kCpu286[] = "286";
inline constexpr char kCpu386[] = "386";

// SCRDUMP's twin in 8086 instructions, for runs on processors before the 386: writes SCREEN.DMP.
inline constexpr char kScreenDump8086[] = "F:\\SCRDMP86";

// Whether DOSBox-X can run here: node and the npm package "emulators" that make test installs into
// the build. `why` receives what is missing when not.
bool DosboxXAvailable(std::string& why);

// Writes `commands` as T.BAT into `folder` (after "@echo off"; the screen is not cleared, so that it
// still shows DOSBox-X's own start: compare rows from the cursor up), runs it in DOSBox-X with
// processor `cpuType` under a time limit of 60 s, brings drive C:'s files back into `folder` (new,
// changed and removed ones alike) and removes T.BAT again. True when the batch ended in time.
bool RunInDosboxX(const std::string& folder, const std::vector<std::string>& commands,
                  const std::string& cpuType);

// RunInDosboxX on its 386, as a DosRunner.
bool RunOnDosboxX386(const std::string& folder, const std::vector<std::string>& commands);
