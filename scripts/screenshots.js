// node screenshots.js EMULATORS_DIST AUTHEN.EXE RELEASE_DIR DAMAGED_NAME OUT_DIR
// Takes AUTHEN.EXE's screens in DOSBox-X (the npm package "emulators", headless under node) through
// the emulator's own screenshot call and writes them as PNG files into OUT_DIR:
//   listing-mode.png   AUTHEN L on a copy of RELEASE_DIR;
//   launch-notice.png  AUTHEN (launch mode) on a copy whose DAMAGED_NAME has one byte changed.
// The emulator now and then crashes or stalls by itself (see tests/dosx/run_dosboxx.js): each
// screen is taken in a child process, up to five times.
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const childProcess = require("child_process");

const kShots = [
    {file: "listing-mode.png", tail: " L", damaged: false},
    {file: "launch-notice.png", tail: "", damaged: true},
];
const kAttempts = 5;
const kTryAgain = 75;
const kAttemptFlag = "--attempt";
const kTimeLimitMs = 30000;
// After the program: the batch waits at PAUSE with its prompt sent to NUL, so the screen stays as
// the program left it. The prompt still reaches the console log, which tells that the program ended.
const kEndMark = "Press any key";
const kSettleMs = 500;
const kFrameGapMs = 100;
const kFramesTaken = 12;  // 1.2 s, more than one blink of the cursor

// A PNG of 8-bit RGB from the RGBA pixels of an ImageData.
function Png(image) {
    const crcTable = Array.from({length: 256}, (_, n) => {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        return c >>> 0;
    });
    const crc32 = (bytes) => {
        let c = 0xffffffff;
        for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
        return (c ^ 0xffffffff) >>> 0;
    };
    const chunk = (type, data) => {
        const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
        const length = Buffer.alloc(4);
        length.writeUInt32BE(data.length);
        const crc = Buffer.alloc(4);
        crc.writeUInt32BE(crc32(body));
        return Buffer.concat([length, body, crc]);
    };
    const {width, height, data} = image;
    const rows = Buffer.alloc(height * (1 + 3 * width));
    for (let y = 0, at = 0; y < height; ++y) {
        rows[at++] = 0;  // no filter
        for (let x = 0; x < width; ++x) {
            const pixel = 4 * (y * width + x);
            rows[at++] = data[pixel];
            rows[at++] = data[pixel + 1];
            rows[at++] = data[pixel + 2];
        }
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header),
                          chunk("IDAT", zlib.deflateSync(rows, {level: 9})), chunk("IEND", Buffer.alloc(0))]);
}

function Lit(image) {
    let lit = 0;
    for (let i = 0; i < image.data.length; i += 4) lit += image.data[i] + image.data[i + 1] + image.data[i + 2] > 0;
    return lit;
}

async function TakeShot(dist, exe, release, damagedName, shot, out) {
    // The package builds an ImageData, which only browsers have: a plain holder of the pixels does.
    globalThis.ImageData ??= class {
        constructor(data, width, height) {
            Object.assign(this, {data, width, height});
        }
    };
    require(path.resolve(dist, "emulators.js"));
    const emulators = globalThis.emulators;
    emulators.pathPrefix = path.resolve(dist) + "/";

    const init = [];
    for (const entry of fs.readdirSync(release, {withFileTypes: true})) {
        if (!entry.isFile() || entry.name.startsWith(".")) continue;
        const contents = new Uint8Array(fs.readFileSync(path.join(release, entry.name)));
        if (shot.damaged && entry.name.toLowerCase() === damagedName.toLowerCase()) contents[100] ^= 0xff;
        init.push({path: entry.name, contents});
    }
    init.push({path: "_E_/AUTHEN.EXE", contents: new Uint8Array(fs.readFileSync(exe))});
    const conf = ["[cpu]", "cputype=386", "core=normal", "cycles=max", "[autoexec]", "@echo off",
                  "mount c . >NUL", "mount e _E_ >NUL", "c:", "E:\\AUTHEN" + shot.tail, "pause >NUL", ""].join("\r\n");
    init.unshift({dosboxConf: conf, jsdosConf: {version: "8"}});

    // The emulator prints its own banner and log on the console: keep them off ours.
    const log = console.log;
    console.log = () => {};
    const ci = await emulators.dosboxXNode(init);
    let consoleText = "";
    const ended = new Promise((resolve) => {
        ci.events().onStdout((text) => {
            consoleText += text;
            if (consoleText.includes(kEndMark)) resolve(true);
        });
    });
    const late = new Promise((resolve) => setTimeout(() => resolve(false), kTimeLimitMs));
    if (!(await Promise.race([ended, late]))) {
        console.log = log;
        console.error(`screenshots.js: ${shot.file}: the program did not end in time`);
        return kTryAgain;
    }
    await new Promise((resolve) => setTimeout(resolve, kSettleMs));
    // The cursor blinks: of the frames taken, the one that shows it (the most lit pixels).
    let best = null;
    for (let i = 0; i < kFramesTaken; ++i) {
        const image = await ci.screenshot();
        if (best === null || Lit(image) > Lit(best)) best = image;
        await new Promise((resolve) => setTimeout(resolve, kFrameGapMs));
    }
    console.log = log;
    fs.writeFileSync(out, Png(best));
    console.log(`${out}: ${best.width}x${best.height}`);
    return 0;
}

function Main() {
    const [dist, exe, release, damagedName, outDir] = process.argv.slice(2);
    if (!dist || !exe || !release || !damagedName || !outDir) {
        console.error("usage: node screenshots.js EMULATORS_DIST AUTHEN.EXE RELEASE_DIR DAMAGED_NAME OUT_DIR");
        return 2;
    }
    fs.mkdirSync(outDir, {recursive: true});
    for (const shot of kShots) {
        let status = kTryAgain;
        for (let i = 0; i < kAttempts && status === kTryAgain; ++i) {
            status = childProcess.spawnSync(process.execPath,
                                            [__filename, kAttemptFlag, dist, exe, release, damagedName,
                                             shot.file, path.join(outDir, shot.file)],
                                            {stdio: "inherit"}).status ?? kTryAgain;
        }
        if (status !== 0) {
            console.error(`screenshots.js: ${shot.file}: no screenshot after ${kAttempts} tries`);
            return 1;
        }
    }
    return 0;
}

if (process.argv[2] !== kAttemptFlag) {
    process.exit(Main());
}

process.on("uncaughtException", (error) => {
    console.error("screenshots.js: DOSBox-X crashed:", error && error.message);
    process.exit(kTryAgain);
});
// The emulator's exit can fail inside WebAssembly: the picture is written by then, so the process
// ends without waiting for it.
const [dist, exe, release, damagedName, name, out] = process.argv.slice(3);
TakeShot(dist, exe, release, damagedName, kShots.find((shot) => shot.file === name), out)
    .then((status) => process.exit(status), (error) => {
        console.error("screenshots.js:", error);
        process.exit(kTryAgain);
    });
