// The page of faults/ (faults_test.sh), in headless Chromium: each key's
// fault ends the run with status 4 and the line that names it, shown on the
// page, and the canvas keeps the program's last picture (its red screen).
// usage: node faults_page_test.js FAULTS_HTML
'use strict';
const url = require('url');
const path = require('path');
const {Browser} = require(path.join(__dirname, '..', 'web', 'browser.js'));
const {check, checksStatus} = require(path.join(__dirname, '..', 'web', 'checks.js'));

// After "faults: the program faulted: ". The null glyph pointer of the tab
// and the division are where the Linux program finds them; the element of
// the null array is found when the program next calls the machine (from
// main, where the optimiser may have put wait_for_retrace).
const cases = [
    [1, 'a read through a null pointer \\(address 0x0\\), in draw_char_row\\(.*\\) \\([^ ]*draw_char_row\\.cpp:[0-9]+\\)'],
    [2, 'a write through a null pointer \\(address 0x3\\), found when the program next called the machine, ' +
        'from (main|wait_for_retrace\\(unsigned char\\))'],
    [3, 'an access outside the program\'s memory at address 0x[0-9a-f]+ of the code, in main'],
    [4, 'a division by zero at address 0x[0-9a-f]+ of the code, in main'],
];

(async () => {
    const browser = await Browser.launch();
    try {
        for (const [key, line] of cases) {
            const page = await browser.open(url.pathToFileURL(process.argv[2]).href + `?keys=${key}@0.5&seconds=5`);
            check(await page.waitFor("document.body.dataset.state === 'ended'", 60), `key ${key}: the run ends`);
            const status = await page.evaluate('document.body.dataset.status');
            const said = await page.evaluate("document.getElementById('output').textContent");
            check(status === '4', `key ${key}: status 4 (${status})`);
            check(new RegExp(`^faults: the program faulted: ${line}\n$`).test(said), `key ${key}: ${JSON.stringify(said)}`);
            check(await page.evaluate("document.getElementById('status').textContent") ===
                      'The program faulted (status 4).', `key ${key}: the page says the program faulted`);
            const corner = await page.evaluate(`(async () => {
                const image = await page.canvasPixels();
                return Array.from(image.data.subarray(0, 3)).join(',');
            })()`);
            check(corner === '255,0,0', `key ${key}: the canvas keeps the red screen (${corner})`);
            await page.close();
        }
    } finally {
        await browser.close();
    }
    process.exit(checksStatus());
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
