// What the web page costs in headless Chromium: the size of what it loads,
// how soon the program starts, the share of one core that the browser's
// processes use while the credits run, and whether the page keeps the
// display's pace (virtual time of the pictures drawn against the wall clock;
// 1.00 is full pace). Prints figures, asserts nothing. The share is taken
// from SETTLE seconds after the credits show on (default 10): Chromium's
// own user interface pages go on starting in another renderer for some
// seconds after launch, which is no cost of the page.
// With --reference it then measures the same way a page that does nothing
// but put a 320 x 200 picture on a canvas like the page's, from a worker,
// as often as the credits show a new one: what Chromium itself takes to
// show pictures at that pace, whatever makes them.
// usage: node bench/web_page.js build/web/index.html [SECONDS [SETTLE]] [--reference]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const url = require('url');
const zlib = require('zlib');
const {Browser} = require('../tests/web/browser.js');

const reference = process.argv.includes('--reference');
const [indexHtml, secondsArgument = '20', settleArgument = '10'] = process.argv.slice(2).filter((a) => a !== '--reference');
const seconds = Number(secondsArgument);
const settle = Number(settleArgument);
const ticksPerSecond = 100;   // USER_HZ, the unit of /proc/PID/stat times

// CPU time in seconds of `pid` and every process below it, in total and by
// Chromium's process type (--type=renderer, gpu-process, ...; "browser" for
// the main process).
function treeCpuSeconds(pid) {
    const parents = new Map();
    const times = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        let stat;
        try {
            stat = fs.readFileSync(`/proc/${entry}/stat`, 'latin1');
        } catch (error) {
            continue;   // ended meanwhile
        }
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        parents.set(Number(entry), Number(fields[1]));
        times.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    }
    const byType = {total: 0};
    for (const [process, time] of times) {
        for (let p = process; p > 1; p = parents.get(p)) {
            if (p !== pid) continue;
            let type = 'browser';
            try {
                const argument = fs.readFileSync(`/proc/${process}/cmdline`, 'latin1').split(/[\0 ]/)
                    .find((a) => a.startsWith('--type='));
                if (argument) type = argument.slice('--type='.length);
            } catch (error) {
                // ended meanwhile: counted without a type
            }
            byType[type] = (byType[type] || 0) + time / ticksPerSecond;
            byType.total += time / ticksPerSecond;
            break;
        }
    }
    return byType;
}

// The reference page: the page's canvas, and a worker that puts a picture
// on it PICTURES times a second (one pixel changes each time).
function referencePage(picturesPerSecond) {
    return `<!doctype html>
<html><head><meta charset="utf-8"><style>
  html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
  body { display: flex; align-items: center; justify-content: center; }
  canvas { width: min(100vw, calc(100vh * 4 / 3)); height: min(100vh, calc(100vw * 3 / 4));
           image-rendering: crisp-edges; image-rendering: pixelated; }
</style></head>
<body data-state="loading"><canvas id="screen" width="320" height="200"></canvas><script>
var worker = new Worker(URL.createObjectURL(new Blob(['(' + function () {
  var context, pictures = 0, start = performance.now(), pixels = new Uint8ClampedArray(320 * 200 * 4).fill(255);
  function picture() {
    pixels[(pictures * 4) % pixels.length] ^= 0xFF;
    context.putImageData(new ImageData(pixels, 320, 200), 0, 0);
    ++pictures;
    if (pictures % 4 === 0) postMessage({pictures: pictures, time: (performance.now() - start) / 1000});
    setTimeout(picture, Math.max(0, start + pictures * 1000 / ${picturesPerSecond} - performance.now()));
  }
  onmessage = function (event) { context = event.data.getContext('2d', {alpha: false}); picture(); };
} + ')();'], {type: 'text/javascript'})));
var canvas = document.getElementById('screen').transferControlToOffscreen();
worker.postMessage(canvas, [canvas]);
worker.onmessage = function (event) {
  document.body.dataset.state = 'running';
  document.body.dataset.pictures = event.data.pictures;
  document.body.dataset.time = event.data.time;
};
</script></body></html>`;
}

// Opens `file` in a new browser and measures it while it shows pictures.
async function measure(file) {
    const browser = await Browser.launch();
    const opened = Date.now();
    const page = await browser.open(url.pathToFileURL(path.resolve(file)).href);
    if (!await page.waitFor("document.body.dataset.state === 'running'", 30)) throw new Error(`${file} does not start`);
    const started = (Date.now() - opened) / 1000;
    if (!await page.waitFor('document.body.dataset.pictures > 10', 30)) throw new Error(`${file} shows nothing`);
    await new Promise((resolve) => setTimeout(resolve, settle * 1000));

    const sample = async () => ({
        wall: Date.now() / 1000,
        cpu: treeCpuSeconds(browser.child.pid),
        time: Number(await page.evaluate('document.body.dataset.time')),
        pictures: Number(await page.evaluate('document.body.dataset.pictures')),
    });
    const first = await sample();
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const last = await sample();
    await browser.close();
    const wall = last.wall - first.wall;
    const share = (type) => `${(100 * ((last.cpu[type] || 0) - (first.cpu[type] || 0)) / wall).toFixed(1)}%`;
    const types = Object.keys(last.cpu).filter((type) => type !== 'total').map((type) => `${type} ${share(type)}`);
    return {
        started,
        wall,
        usage: `${share('total')} of a core (${types.join(', ')})`,
        pace: (last.time - first.time) / wall,
        picturesPerSecond: (last.pictures - first.pictures) / wall,
    };
}

(async () => {
    const bytes = fs.readFileSync(indexHtml);
    console.log(`page: ${path.basename(indexHtml)} ${bytes.length} bytes, ${zlib.gzipSync(bytes, {level: 9}).length} gzipped ` +
                '(the one file it loads)');
    const page = await measure(indexHtml);
    console.log(`the program starts ${page.started.toFixed(2)} s after the page is asked for`);
    console.log(`ran ${page.wall.toFixed(1)} s: browser processes used ${page.usage}`);
    console.log(`pace: ${page.pace.toFixed(3)} virtual seconds per wall second, ` +
                `${page.picturesPerSecond.toFixed(1)} pictures drawn per second`);
    if (!reference) return;
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'credits-web-reference-'));
    try {
        const file = path.join(folder, 'reference.html');
        const picturesPerSecond = Math.round(page.picturesPerSecond);
        fs.writeFileSync(file, referencePage(picturesPerSecond));
        const alone = await measure(file);
        console.log(`reference: a page that only puts ${picturesPerSecond} pictures a second on such a canvas used ` +
                    `${alone.usage} (${alone.picturesPerSecond.toFixed(1)} pictures a second)`);
    } finally {
        fs.rmSync(folder, {recursive: true, force: true});
    }
})().catch((error) => {
    console.error(error.stack || error);
    process.exit(1);
});
