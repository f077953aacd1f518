// The web page in headless Chromium against the Linux program:
//  - the canvas at a virtual time holds the picture that `credits --shot`
//    saves at that time (every pixel's colour is its index's colour), and
//    the page got there no sooner than the wall clock;
//  - Esc from the browser's keyboard ends the program with status 0, which
//    the page shows, and the page starts the credits again;
//  - a dropped damaged font ends the program with the same message the
//    Linux program prints for that file;
//  - a dropped text runs the credits with it, the canvas as `credits --text`
//    shows it, also with a dropped font; a dropped faulty text shows the
//    Linux program's message;
//  - Save for a PC, with a dropped text and a dropped font of another
//    size, downloads CREDITS.COM and credits.img byte for byte as `credits
//    --write-com --write-disk` writes them for the same files, and a text
//    too large for CREDITS.COM gives the Linux program's message.
// usage: node page_test.js INDEX_HTML CREDITS CRYSTAL_FNT OTHER_FNT
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const url = require('url');
const zlib = require('zlib');
const {Browser} = require('./browser.js');
const {check, checksStatus} = require('./checks.js');

const [indexHtml, credits, crystalFont, otherFont] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'credits-web-test-'));

// An 8-bit indexed PNG as written by --shot: its size, indices and palette.
function readIndexedPng(file) {
    const data = fs.readFileSync(file);
    let width, height, palette;
    const compressed = [];
    for (let at = 8; at < data.length;) {
        const length = data.readUInt32BE(at);
        const type = data.toString('latin1', at + 4, at + 8);
        const body = data.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error(`${file}: not 8-bit indexed`);
        } else if (type === 'PLTE') {
            palette = body;
        } else if (type === 'IDAT') {
            compressed.push(body);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(compressed));
    const indices = Buffer.alloc(width * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (width + 1)];
        const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
        for (let x = 0; x < width; ++x) {
            const left = x ? indices[y * width + x - 1] : 0;
            const up = y ? indices[(y - 1) * width + x] : 0;
            const upLeft = x && y ? indices[(y - 1) * width + x - 1] : 0;
            let predictor = [0, left, up, (left + up) >> 1][filter];
            if (filter === 4) {
                const p = left + up - upLeft;
                const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
                predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            }
            indices[y * width + x] = (line[x] + predictor) & 0xFF;
        }
    }
    return {width, height, indices, palette};
}

function pageUrl(query) {
    return url.pathToFileURL(indexHtml).href + query;
}

async function canvasPixels(page) {
    // The canvas is drawn by the page's worker, which reads it back.
    const base64 = await page.evaluate(`(async () => {
        const image = await page.canvasPixels();
        const data = image.data;
        let text = '';
        for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
        return [image.width, image.height, btoa(text)].join(' ');
    })()`);
    const [width, height, pixels] = base64.split(' ');
    return {width: Number(width), height: Number(height), rgba: Buffer.from(pixels, 'base64')};
}

const ended = "document.body.dataset.state === 'ended'";
// Some pictures of this run are on the canvas, the text among them.
const drawn = "document.body.dataset.pictures > 20";
const shown = (id) => `document.getElementById('${id}').textContent`;

// The canvas against a shot of the Linux program.
function checkCanvas(actual, expected, what) {
    let wrong = 0, first = '';
    let colours = new Set();
    for (let i = 0; i < expected.width * expected.height; ++i) {
        const index = expected.indices[i];
        colours.add(index);
        for (let c = 0; c < 3; ++c) {
            if (actual.rgba[4 * i + c] === expected.palette[3 * index + c] && actual.rgba[4 * i + 3] === 255) continue;
            if (!wrong++) first = ` first at (${i % expected.width}, ${Math.floor(i / expected.width)})`;
            break;
        }
    }
    check(actual.width === expected.width && actual.height === expected.height && wrong === 0,
          `${what} (${colours.size} colours; ${wrong} pixels differ${first})`);
}

// The canvas at `seconds` against the Linux program's shot at that time, on
// the first start and on a start again.
async function pictureAt(browser, seconds) {
    const shot = path.join(work, `shot-${seconds}.png`);
    const linux = spawnSync(credits, ['--headless', '--dir', path.dirname(crystalFont), '--seconds', seconds,
                                      '--shot', `${seconds}:${shot}`], {stdio: ['ignore', 'ignore', 'inherit']});
    if (!check(linux.status === 3, `the Linux program's shot at ${seconds} s`)) return;
    const expected = readIndexedPng(shot);

    const started = Date.now();
    const page = await browser.open(pageUrl(`?seconds=${seconds}`));
    if (!check(await page.waitFor(ended, Number(seconds) + 60), `the page powers off at ${seconds} s`)) return;
    const wall = (Date.now() - started) / 1000;
    check(wall >= Number(seconds), `virtual time kept to the clock: ${seconds} s took ${wall.toFixed(2)} s`);
    check(await page.evaluate('document.body.dataset.status') === '3', `status 3 at ${seconds} s`);
    checkCanvas(await canvasPixels(page), expected, `canvas at ${seconds} s equals --shot ${seconds}`);

    await page.evaluate("document.getElementById('again').click()");
    await page.waitFor("document.body.dataset.state === 'running'", 5);
    if (check(await page.waitFor(ended, Number(seconds) + 60), `started again, the page powers off at ${seconds} s`))
        checkCanvas(await canvasPixels(page), expected, `started again, the canvas at ${seconds} s is the same`);
    await page.close();
}

// Esc from the keyboard ends the credits with status 0; they start again.
async function escapeEnds(browser) {
    const page = await browser.open(pageUrl(''));
    check(await page.waitFor(drawn, 30), 'the credits appear on the canvas');
    await page.press('Escape', 'Escape', 27);
    if (check(await page.waitFor(ended, 10), 'Esc ends the credits')) {
        check(await page.evaluate('document.body.dataset.status') === '0', 'with status 0');
        check(/status 0/.test(await page.evaluate(shown('status'))), 'the page says status 0');
    }
    await page.evaluate("document.getElementById('again').click()");
    check(await page.waitFor("document.body.dataset.state === 'running' && document.getElementById('message').hidden", 5),
          'Start again runs the credits again');
    await page.waitFor(drawn, 30);
    await page.press('Escape', 'Escape', 27);
    check(await page.waitFor(ended, 10) && await page.evaluate('document.body.dataset.status') === '0',
          'Esc ends the second run with status 0');
    await page.close();
}

// Drops the bytes on the page as a file called `name`.
async function drop(page, bytes, name) {
    await page.evaluate(`(() => {
        const bytes = Uint8Array.from(atob('${Buffer.from(bytes).toString('base64')}'), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], '${name}'));
        document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    })()`);
}

// A damaged font dropped on the page gives the Linux program's message.
async function damagedFont(browser) {
    const damaged = fs.readFileSync(crystalFont).subarray(0, 300);
    const directory = path.join(work, 'damaged');
    fs.mkdirSync(directory);
    fs.writeFileSync(path.join(directory, 'crystal.fnt'), damaged);
    const linux = spawnSync(credits, ['--headless', '--dir', directory, '--seconds', '30'], {encoding: 'latin1'});
    check(linux.status === 1 && linux.stdout.length > 0, `the Linux program refuses the damaged font (status ${linux.status})`);

    const page = await browser.open(pageUrl(''));
    await page.waitFor(drawn, 30);
    await drop(page, damaged, 'broken.fnt');
    if (check(await page.waitFor(`${ended} && document.body.dataset.font === 'broken.fnt'`, 20),
              'the dropped font ends the credits')) {
        check(await page.evaluate('document.body.dataset.status') === '1', 'with status 1');
        const output = await page.evaluate(shown('output'));
        check(output === linux.stdout, `the page shows the program's message: ${JSON.stringify(output.split('\n')[0])}`);
    }
    await page.close();
}

// A dropped text runs the credits with it until they power off, the canvas
// as the Linux program shows it with --text; so again with a dropped font
// as well (the same font under another name); a faulty text dropped then
// gives the Linux program's message.
async function droppedText(browser) {
    const seconds = '2.5';
    const lines = ['MY OWN CREDITS', '', '', '- SOMEONE -', '', 'AND', '', '- SOMEONE ELSE -', '', '', 'THE END'];
    const text = lines.join('\n') + '\n' + '\n'.repeat(10);
    const textFile = path.join(work, 'mine.txt');
    fs.writeFileSync(textFile, text);
    const shot = path.join(work, 'text-shot.png');
    const linux = spawnSync(credits, ['--headless', '--dir', path.dirname(crystalFont), '--text', textFile,
                                      '--seconds', seconds, '--shot', `${seconds}:${shot}`],
                            {stdio: ['ignore', 'ignore', 'inherit']});
    if (!check(linux.status === 3, `the Linux program's shot of the text at ${seconds} s`)) return;
    const expected = readIndexedPng(shot);

    const page = await browser.open(pageUrl(`?seconds=${seconds}`));
    await page.waitFor("document.body.dataset.state !== 'loading'", 30);
    await drop(page, text, 'mine.txt');
    if (check(await page.waitFor(`${ended} && document.body.dataset.text === 'mine.txt'`, 60),
              'the dropped text runs until the machine powers off'))
        checkCanvas(await canvasPixels(page), expected, `the canvas at ${seconds} s equals --text --shot ${seconds}`);

    await drop(page, fs.readFileSync(crystalFont), 'same.fnt');
    if (check(await page.waitFor(`${ended} && document.body.dataset.font === 'same.fnt'`, 60),
              'a dropped font runs the credits again'))
        checkCanvas(await canvasPixels(page), expected, 'with the dropped text still in force');

    const faulty = 'FINE\nTHIS LINE IS TOO LONG TO FIT\n';
    fs.writeFileSync(path.join(work, 'faulty.txt'), faulty);
    const refused = spawnSync(credits, ['--headless', '--dir', path.dirname(crystalFont), '--text', 'faulty.txt'],
                              {cwd: work, encoding: 'latin1'});
    check(refused.status === 2, `the Linux program refuses the faulty text (status ${refused.status})`);
    await drop(page, faulty, 'faulty.txt');
    if (check(await page.waitFor(`${ended} && document.body.dataset.text === 'faulty.txt'`, 20),
              'the dropped faulty text ends the run')) {
        check(await page.evaluate('document.body.dataset.status') === '2', 'with status 2');
        const output = await page.evaluate(shown('output'));
        check(output === refused.stderr.replace(/^credits: /, ''),
              `the page shows the Linux program's message: ${JSON.stringify(output.trim())}`);
    }
    await page.close();
}

// The file a download brings to `directory`, once complete; null after
// `seconds`.
async function downloaded(directory, name, seconds) {
    const file = path.join(directory, name);
    for (let waited = 0; waited < seconds * 10; ++waited) {
        const names = fs.readdirSync(directory);
        if (names.includes(name) && !names.some((n) => n.endsWith('.crdownload'))) return fs.readFileSync(file);
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return null;
}

// Save for a PC with a dropped text and font against credits --write-com
// and --write-disk with the same files; a text too large for CREDITS.COM.
async function saveForPc(browser) {
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    await browser.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    const lines = ['FOR A PC', '', 'SAVED FROM', 'THE PAGE', '', 'THE END'];
    const text = lines.join('\n') + '\n' + '\n'.repeat(8);
    const fontDirectory = path.join(work, 'other-font');
    fs.mkdirSync(fontDirectory);
    fs.copyFileSync(otherFont, path.join(fontDirectory, 'crystal.fnt'));
    fs.writeFileSync(path.join(work, 'pc.txt'), text);
    const linux = spawnSync(credits, ['--dir', fontDirectory, '--text', 'pc.txt', '--write-com', 'PC.COM',
                                      '--write-disk', 'pc.img'], {cwd: work, stdio: ['ignore', 'ignore', 'inherit']});
    if (!check(linux.status === 0, 'credits --write-com --write-disk with a text and font of the test')) return;

    const page = await browser.open(pageUrl('?seconds=1'));
    await page.waitFor("document.body.dataset.state !== 'loading'", 30);
    check(await page.evaluate("!document.getElementById('save').hidden"), 'the page offers to save for a PC');
    await drop(page, text, 'pc.txt');
    await drop(page, fs.readFileSync(otherFont), 'other.fnt');
    await page.waitFor("document.body.dataset.font === 'other.fnt'", 20);
    for (const [button, name, linuxFile] of [['save-com', 'CREDITS.COM', 'PC.COM'], ['save-disk', 'credits.img', 'pc.img']]) {
        await page.evaluate(`document.getElementById('${button}').click()`);
        const bytes = check(await page.waitFor(`document.body.dataset.saved === '${name}'`, 30), `the page saves ${name}`)
            ? await downloaded(downloads, name, 10) : null;
        check(bytes !== null && bytes.equals(fs.readFileSync(path.join(work, linuxFile))),
              `the downloaded ${name} is what credits writes, byte for byte (${bytes ? bytes.length : 0} bytes)`);
    }

    // Short lines, which fit the width of the larger font still in force.
    const large = 'ABCDEF\n'.repeat(8000);
    fs.writeFileSync(path.join(work, 'large.txt'), large);
    const refused = spawnSync(credits, ['--text', 'large.txt', '--write-com', 'LARGE.COM'], {cwd: work, encoding: 'latin1'});
    check(refused.status === 2, `credits refuses a text too large for CREDITS.COM (status ${refused.status})`);
    await drop(page, large, 'large.txt');
    await page.waitFor("document.body.dataset.text === 'large.txt'", 20);
    await page.evaluate("document.getElementById('save-disk').click()");
    if (check(await page.waitFor("document.body.dataset.saved === 'fault'", 30), 'the too large text is refused')) {
        const output = await page.evaluate(shown('output'));
        check(output === refused.stderr.replace(/^credits: /, ''),
              `the page shows the Linux program's message: ${JSON.stringify(output.trim())}`);
    }
    await page.close();
}

(async () => {
    for (const [file, what] of [[indexHtml, 'the page'], [credits, 'the Linux program'], [crystalFont, 'crystal.fnt'],
                                [otherFont, 'another font']]) {
        if (!fs.existsSync(file)) throw new Error(`${file} (${what}) does not exist: build it first (scripts/web.sh)`);
    }
    const browser = await Browser.launch();
    try {
        await pictureAt(browser, '4.3');
        await escapeEnds(browser);
        await damagedFont(browser);
        await droppedText(browser);
        await saveForPc(browser);
    } finally {
        await browser.close();
        fs.rmSync(work, {recursive: true, force: true});
    }
    process.exit(checksStatus());
})().catch((error) => {
    console.error(`FAILED: ${error.stack || error}`);
    process.exit(1);
});
