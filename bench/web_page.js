// What the web page costs in headless Chromium: the size of what it loads,
// how soon the program starts, the share of one core that the browser's
// processes use while the credits run, and whether the page keeps the
// display's pace (virtual time of the pictures drawn against the wall clock;
// 1.00 is full pace). Prints figures, asserts nothing. The share is taken
// from SETTLE seconds after the credits show on (default 10): Chromium's
// own user interface pages go on starting in another renderer for some
// seconds after launch, which is no cost of the page.
// usage: node bench/web_page.js build/web/index.html [SECONDS [SETTLE]]
'use strict';
const fs = require('fs');
const path = require('path');
const url = require('url');
const zlib = require('zlib');
const {Browser} = require('../tests/web/browser.js');

const [indexHtml, secondsArgument = '20', settleArgument = '10'] = process.argv.slice(2);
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

(async () => {
    const bytes = fs.readFileSync(indexHtml);
    console.log(`page: ${path.basename(indexHtml)} ${bytes.length} bytes, ${zlib.gzipSync(bytes, {level: 9}).length} gzipped ` +
                '(the one file it loads)');
    const browser = await Browser.launch();
    const opened = Date.now();
    const page = await browser.open(url.pathToFileURL(path.resolve(indexHtml)).href);
    if (!await page.waitFor("document.body.dataset.state === 'running'", 30)) throw new Error('the program does not start');
    console.log(`the program starts ${((Date.now() - opened) / 1000).toFixed(2)} s after the page is asked for`);
    if (!await page.waitFor('document.body.dataset.pictures > 10', 30)) throw new Error('the credits do not show');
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
    const wall = last.wall - first.wall;
    const share = (type) => `${(100 * ((last.cpu[type] || 0) - (first.cpu[type] || 0)) / wall).toFixed(1)}%`;
    const types = Object.keys(last.cpu).filter((type) => type !== 'total').map((type) => `${type} ${share(type)}`);
    console.log(`ran ${wall.toFixed(1)} s: browser processes used ${share('total')} of a core (${types.join(', ')})`);
    console.log(`pace: ${((last.time - first.time) / wall).toFixed(3)} virtual seconds per wall second, ` +
                `${((last.pictures - first.pictures) / wall).toFixed(1)} pictures drawn per second`);
    await browser.close();
})().catch((error) => {
    console.error(error.stack || error);
    process.exit(1);
});
