// The page of a program built with WEB ON (mydemo/), in headless Chromium:
// it powers off at ?seconds=1 with status 3, under the program's name, and
// its canvas shows what the program draws: red, the green rectangle at
// (100, 60)-(139, 79) and the copy of its corner at (200, 150)-(209, 159).
// usage: node page_test.js MYDEMO_HTML
'use strict';
const url = require('url');
const path = require('path');
const {Browser} = require(path.join(__dirname, '..', 'web', 'browser.js'));
const {check, checksStatus} = require(path.join(__dirname, '..', 'web', 'checks.js'));

const red = '255,0,0', green = '0,255,0';
const pixels = [[0, 0, red], [319, 199, red], [100, 60, green], [139, 79, green], [140, 79, red],
                [100, 80, red], [200, 150, green], [209, 159, green], [210, 159, red]];

(async () => {
    const browser = await Browser.launch();
    try {
        const page = await browser.open(url.pathToFileURL(process.argv[2]).href + '?seconds=1');
        check(await page.waitFor("document.body.dataset.state === 'ended'", 60), 'the page powers off at 1 s');
        check(await page.evaluate('document.body.dataset.status') === '3', 'status 3');
        check(await page.evaluate('document.title') === 'mydemo', 'the page has the program\'s name');
        const shown = (await page.evaluate(`(async () => {
            const image = await page.canvasPixels();
            const at = ([x, y]) => Array.from(image.data.subarray(4 * (y * image.width + x), 4 * (y * image.width + x) + 3));
            return JSON.stringify(${JSON.stringify(pixels)}.map((p) => at(p).join(',')));
        })()`));
        JSON.parse(shown).forEach((colour, i) => {
            const [x, y, expected] = pixels[i];
            check(colour === expected, `(${x}, ${y}) is ${expected}: ${colour}`);
        });
    } finally {
        await browser.close();
    }
    process.exit(checksStatus());
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
