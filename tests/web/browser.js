// Headless Chromium driven through the DevTools protocol over a pipe
// (--remote-debugging-pipe: JSON messages ending in a NUL byte on file
// descriptors 3 and 4), with nothing but Node's own modules. The browser is
// the one installed on the machine; nothing is downloaded.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const chromiumFlags = [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--remote-debugging-pipe',
];

class Browser {
    // Starts Chromium with a new empty profile.
    static async launch(executable = process.env.CHROMIUM || '/usr/bin/chromium') {
        const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'credits-chromium-'));
        const child = spawn(executable, [...chromiumFlags, `--user-data-dir=${profile}`, 'about:blank'],
                            {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
        const browser = new Browser(child, profile);
        await browser.send('Target.getTargets');
        return browser;
    }

    constructor(child, profile) {
        this.child = child;
        this.profile = profile;
        this.nextId = 1;
        this.pending = new Map();
        this.listeners = [];
        this.stderr = '';
        let buffered = '';
        child.stderr.on('data', (data) => { this.stderr += data; });
        child.stdio[4].on('data', (data) => {
            buffered += data;
            let end;
            while ((end = buffered.indexOf('\0')) >= 0) {
                this.receive(JSON.parse(buffered.slice(0, end)));
                buffered = buffered.slice(end + 1);
            }
        });
        child.on('exit', (code) => {
            for (const {reject} of this.pending.values())
                reject(new Error(`chromium ended (status ${code}): ${this.stderr.trim().slice(-500)}`));
            this.pending.clear();
        });
    }

    receive(message) {
        if (message.id && this.pending.has(message.id)) {
            const {resolve, reject} = this.pending.get(message.id);
            this.pending.delete(message.id);
            if (message.error) reject(new Error(`${message.error.message} ${message.error.data || ''}`));
            else resolve(message.result);
        } else if (message.method) {
            for (const listener of this.listeners) listener(message);
        }
    }

    send(method, params = {}, sessionId = undefined) {
        const id = this.nextId++;
        const message = {id, method, params};
        if (sessionId) message.sessionId = sessionId;
        return new Promise((resolve, reject) => {
            this.pending.set(id, {resolve, reject});
            this.child.stdio[3].write(JSON.stringify(message) + '\0');
        });
    }

    // A new tab at `url`, loaded.
    async open(url) {
        const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
        const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
        const page = new Page(this, sessionId, targetId);
        await page.send('Page.enable');
        await page.send('Runtime.enable');
        const loaded = page.event('Page.loadEventFired');
        await page.send('Page.navigate', {url});
        await loaded;
        return page;
    }

    async close() {
        if (this.child.exitCode === null) {
            const ended = new Promise((resolve) => this.child.on('exit', resolve));
            this.send('Browser.close').catch(() => {});
            await ended;
        }
        fs.rmSync(this.profile, {recursive: true, force: true});
    }
}

class Page {
    constructor(browser, sessionId, targetId) {
        this.browser = browser;
        this.sessionId = sessionId;
        this.targetId = targetId;
        this.console = [];
        browser.listeners.push((message) => {
            if (message.sessionId !== sessionId) return;
            if (message.method === 'Runtime.consoleAPICalled')
                this.console.push(message.params.args.map((arg) => arg.value).join(' '));
            if (message.method === 'Runtime.exceptionThrown')
                this.console.push('exception: ' + JSON.stringify(message.params.exceptionDetails));
        });
    }

    send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

    // The next event of this page called `method`.
    event(method) {
        return new Promise((resolve) => {
            const listener = (message) => {
                if (message.sessionId !== this.sessionId || message.method !== method) return;
                this.browser.listeners.splice(this.browser.listeners.indexOf(listener), 1);
                resolve(message.params);
            };
            this.browser.listeners.push(listener);
        });
    }

    // The value of a JavaScript expression in the page (promises awaited).
    async evaluate(expression) {
        const result = await this.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
        if (result.exceptionDetails)
            throw new Error(`${expression}: ${JSON.stringify(result.exceptionDetails).slice(0, 500)}`);
        return result.result.value;
    }

    // Waits until `expression` is true; false when `seconds` pass first.
    async waitFor(expression, seconds) {
        const limit = Date.now() + seconds * 1000;
        while (Date.now() < limit) {
            if (await this.evaluate(expression)) return true;
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
        return false;
    }

    // A key pressed and released as the keyboard sends it.
    async press(code, key, keyCode) {
        for (const type of ['keyDown', 'keyUp'])
            await this.send('Input.dispatchKeyEvent', {type, code, key, windowsVirtualKeyCode: keyCode});
    }

    close() { return this.browser.send('Target.closeTarget', {targetId: this.targetId}); }
}

module.exports = {Browser};
