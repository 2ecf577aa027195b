// node run_dosboxx.js EMULATORS_DIST CPUTYPE DIR [LETTER=FOLDER]...
// Runs DIR/T.BAT in DOSBox-X (the npm package "emulators", compiled to WebAssembly, headless) with
// the given [cpu] cputype, DIR's files as drive C: (the current directory) and each FOLDER's programs
// (its .EXE and .COM files) as drive LETTER:, under a time limit of 60 s. Afterwards DIR holds drive
// C: as the run left it: files and folders written there, changed files rewritten, removed ones
// removed. Exit code: 0 when the batch ended in time, 124 when the limit stopped it, anything else
// when DOSBox-X could not run.
// Now and then DOSBox-X crashes (a trap inside its WebAssembly, or a stall) while its shell writes on
// the console itself: the mount messages, echoed commands, CLS. Under load that was one run in five;
// with the shell kept quiet (mount to NUL, echo off, no CLS in the batch) it is rare. Each run is an
// attempt in a child process on fresh copies of the files, made again, up to five times in all,
// after such a failure. A batch that began and did not end is not tried again.
"use strict";
const fs = require("fs");
const path = require("path");

const kTimeLimitMs = 60000;
const kStartLimitMs = 20000;
const kAttempts = 5;
const kTryAgain = 75;
const kAttemptFlag = "--attempt";
// The line the machine shows after the batch (not the command line that shows it), and the folders
// of the other drives: names no test gives a file of its own.
const kEndMark = "_ENDED_";
const kEndLine = new RegExp("(^|\n)" + kEndMark);
const kBatchCall = "call T.BAT";
let batchBegun = false;
// The end of what DOSBox-X showed on its console, for the report of a failed run.
const kConsoleKept = 2000;
let consoleText = "";
const kProgram = /\.(exe|com)$/i;
const driveFolder = (letter) => "_" + letter.toUpperCase() + "_";

function filesUnder(top, prefix = "") {
    const found = [];
    for (const entry of fs.readdirSync(path.join(top, prefix), {withFileTypes: true})) {
        const name = path.posix.join(prefix, entry.name);
        if (entry.isDirectory()) found.push(...filesUnder(top, name));
        else found.push(name);
    }
    return found;
}

// The machine's tree as relative paths: files and folders apart.
function walk(node, prefix, files, folders) {
    for (const child of node.nodes || []) {
        const name = prefix ? prefix + "/" + child.name : child.name;
        if (child.nodes === null) {
            files.push(name);
        } else {
            folders.push(name);
            walk(child, name, files, folders);
        }
    }
}

async function attempt(dist, cpuType, dir, drives) {
    require(path.resolve(dist, "emulators.js"));
    const emulators = globalThis.emulators;
    emulators.pathPrefix = path.resolve(dist) + "/";

    const mounts = [];
    const init = [];
    for (const name of filesUnder(dir)) {
        init.push({path: name, contents: new Uint8Array(fs.readFileSync(path.join(dir, name)))});
    }
    const hidden = new Set([".jsdos"]);
    for (const drive of drives) {
        const [letter, folder] = drive.split("=");
        hidden.add(driveFolder(letter));
        mounts.push(`mount ${letter} ${driveFolder(letter)} >NUL`);
        for (const name of filesUnder(folder).filter((name) => kProgram.test(name))) {
            init.push({path: driveFolder(letter) + "/" + name,
                       contents: new Uint8Array(fs.readFileSync(path.join(folder, name)))});
        }
    }
    const conf = ["[cpu]", `cputype=${cpuType}`, "core=normal", "cycles=max",
                  "[autoexec]", "@echo off", "mount c . >NUL", ...mounts, "c:",
                  kBatchCall, `echo ${kEndMark}`, ""].join("\r\n");
    init.unshift({dosboxConf: conf, jsdosConf: {version: "8"}});

    // The emulator prints its own banner and log on the console: keep them off ours.
    const log = console.log;
    console.log = () => {};
    const ci = await emulators.dosboxXNode(init);
    // The end is seen on the console, without asking the emulator for its files while the batch runs.
    const ended = new Promise((resolve) => {
        ci.events().onStdout((text) => {
            consoleText = (consoleText + text).slice(-kConsoleKept);
            batchBegun ||= consoleText.includes(kBatchCall);
            if (kEndLine.test(consoleText)) resolve(true);
        });
    });
    const stalled = new Promise((resolve) => setTimeout(() => resolve(batchBegun), kStartLimitMs));
    const late = new Promise((resolve) => setTimeout(() => resolve(false), kTimeLimitMs));
    if (!(await Promise.race([ended, stalled.then((begun) => (begun ? late : false))]))) {
        console.error(`run_dosboxx.js: the batch did not ${batchBegun ? "end" : "begin"} in time; the console:\n` +
                      consoleText);
        return batchBegun ? 124 : kTryAgain;
    }
    // Handing the files back can stall like the start.
    setTimeout(() => {
        console.error("run_dosboxx.js: DOSBox-X did not hand the files back in time");
        process.exit(kTryAgain);
    }, kStartLimitMs).unref();
    const tree = await ci.fsTree();
    console.log = log;

    const files = [];
    const folders = [];
    walk(tree, "", files, folders);
    const visible = (name) => !hidden.has(name.split("/")[0]);
    const left = new Set(files.filter(visible));
    for (const name of filesUnder(dir)) {
        if (!left.has(name)) fs.rmSync(path.join(dir, name));
    }
    for (const name of folders.filter(visible)) fs.mkdirSync(path.join(dir, name), {recursive: true});
    // DOSBox-X hands each file out once only.
    for (const name of left) fs.writeFileSync(path.join(dir, name), await ci.fsReadFile(name));
    return 0;
}

function main() {
    const [dist, cpuType, dir, ...drives] = process.argv.slice(2);
    if (!dist || !cpuType || !dir) {
        console.error("usage: node run_dosboxx.js EMULATORS_DIST CPUTYPE DIR [LETTER=FOLDER]...");
        return 2;
    }
    const childProcess = require("child_process");
    let status = kTryAgain;
    for (let i = 0; i < kAttempts && status === kTryAgain; ++i) {
        status = childProcess.spawnSync(process.execPath, [__filename, kAttemptFlag, ...process.argv.slice(2)],
                                        {stdio: "inherit"}).status ?? 1;
    }
    return status;
}

if (process.argv[2] !== kAttemptFlag) {
    process.exit(main());
}

// A failure inside the emulator's own callbacks: its message, without the emulator's source line.
process.on("uncaughtException", (error) => {
    console.error("run_dosboxx.js: DOSBox-X crashed:", error && error.message);
    process.exit(kTryAgain);
});

// The emulator's exit can fail inside WebAssembly after a run: the results are in by then, so the
// process ends without waiting for it.
const [dist, cpuType, dir, ...drives] = process.argv.slice(3);
attempt(dist, cpuType, dir, drives).then((status) => process.exit(status), (error) => {
    console.error("run_dosboxx.js:", error);
    process.exit(kTryAgain);
});
