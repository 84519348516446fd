// The browser tests beyond the main session (drive.cjs), one scenario a run, each in a Chromium
// of its own: the failures a phone user met (storage full, no IndexedDB, storage refused, two
// tabs, a tab closed just after a stroke), the app installed and started offline, the density
// on phones and a tablet, the page at rest, Back, the keyboard over a field, a rotation while
// typing, and exports through the share sheet. Each writes OUT_DIR/NAME.json (and screenshots)
// for browser_test.py to judge.
//
// Usage: node scenarios.cjs NAME URL OUT_DIR [SITE_DIR]
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { App, PHONE, close, launch, sleep, step } = require('./app_driver.cjs');

const [name, url, outDir, siteDir] = process.argv.slice(2);
if (!name || !url || !outDir) {
  console.error('usage: node scenarios.cjs NAME URL OUT_DIR [SITE_DIR]');
  process.exit(2);
}
const report = { stages: {} };

// Pixels the page drew, counted where the browser draws them: WebGL draw calls and 2D images.
function countDraws() {
  window.brackwenDraws = 0;
  const count = (proto, names) => {
    if (!proto) return;
    for (const n of names) {
      const original = proto[n];
      if (typeof original !== 'function') continue;
      proto[n] = function (...args) {
        ++window.brackwenDraws;
        return original.apply(this, args);
      };
    }
  };
  count(window.WebGLRenderingContext && WebGLRenderingContext.prototype,
        ['drawArrays', 'drawElements', 'clear']);
  count(window.WebGL2RenderingContext && WebGL2RenderingContext.prototype,
        ['drawArrays', 'drawElements', 'clear']);
  count(window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype,
        ['putImageData', 'drawImage', 'fillRect']);
}

async function frameStats(app) {
  return app.page.evaluate(() => ({ ...window.brackwen.frameStats(), draws: window.brackwenDraws }));
}

// ---- Storage ------------------------------------------------------------------------------------

// Fills the origin's storage with a database of its own until the browser refuses even a few
// bytes more. Random bytes, which no compression makes smaller.
function fillStorage() {
  return new Promise((resolve) => {
    const open = indexedDB.open('filler', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('blobs');
    open.onsuccess = () => {
      const db = open.result;
      let written = 0;
      let count = 0;
      let size = 4 << 20;
      const next = () => {
        const bytes = new Uint8Array(size);
        for (let i = 0; i < size; i += 65536) {
          crypto.getRandomValues(bytes.subarray(i, Math.min(size, i + 65536)));
        }
        const tx = db.transaction(['blobs'], 'readwrite');
        tx.objectStore('blobs').put(bytes, `blob${count++}`);
        tx.oncomplete = () => {
          written += size;
          // Never more than a small profile holds: a quota that does not hold fails the test,
          // not the machine's disk.
          if (written >= 256 << 20) {
            db.close();
            resolve({ written, error: 'no quota' });
            return;
          }
          next();
        };
        tx.onabort = () => {
          if (size > 64) {
            size >>= 1;
            next();
            return;
          }
          db.close();
          resolve({ written, error: tx.error && tx.error.name });
        };
      };
      next();
    };
    open.onerror = () => resolve({ written: 0, error: open.error && open.error.name });
  });
}

function emptyStorage() {
  return new Promise((resolve) => {
    const del = indexedDB.deleteDatabase('filler');
    del.onsuccess = () => resolve(true);
    del.onerror = () => resolve(false);
    del.onblocked = () => resolve(false);
  });
}

// A small disk for the profile, so the browser's quota is small: a tmpfs where the machine lets
// us mount one (not with BRACKWEN_NO_TMPFS set), else the quota the DevTools protocol sets.
function smallProfile(megabytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'brackwen-small-'));
  if (process.env.BRACKWEN_NO_TMPFS) return { dir, mounted: false };
  try {
    childProcess.execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${megabytes}m`, 'tmpfs', dir],
                              { stdio: 'ignore' });
    return { dir, mounted: true };
  } catch (e) {
    return { dir, mounted: false };
  }
}

function dropProfile(profile) {
  if (profile.mounted) {
    try {
      childProcess.execFileSync('umount', [profile.dir], { stdio: 'ignore' });
    } catch (e) {
      // Kept mounted; the machine's tmp cleaning takes it.
    }
  }
  fs.rmSync(profile.dir, { recursive: true, force: true });
}

async function quota() {
  const profile = smallProfile(96);
  report.tmpfs = profile.mounted;
  const browser = await launch({ profile: profile.dir });
  try {
    const app = await App.open(browser, null, outDir, report);
    if (!profile.mounted) {
      const cdp = await app.page.createCDPSession();
      await cdp.send('Storage.overrideQuotaForOrigin',
                     { origin: new URL(url).origin, quotaSize: 24 << 20 });
    }
    await app.page.goto(url, { waitUntil: 'load' });
    await app.waitReady();
    step('a first stroke, kept');
    await app.row(2);
    await app.waitFor('the first stroke kept', async () => (await app.storage()).kept >= 1);
    await app.settled();
    step('the storage filled up by something else');
    report.filled = await app.page.evaluate(fillStorage);
    step(`filled ${report.filled.written} bytes (${report.filled.error})`);
    const keptBefore = (await app.storage()).kept;
    step('two more strokes while the storage is full');
    // Larger than the room left: a new frame of noise would do, but any write over the quota
    // fails; the work file grows by the strokes and the backup is written beside it.
    await app.row(5);
    await app.waitFor('the failed copy', async () => (await app.storage()).failed >= 1, 15000);
    await app.waitForActive('notice');
    report.notice = await app.text('notice.text');
    await app.snapshot('full');
    await app.row(8);
    await sleep(1500);
    const during = await app.storage();
    report.keptWhileFull = during.kept - keptBefore;
    report.outcomes = during.outcomes;
    step('room again: the next try keeps the work');
    report.emptied = await app.page.evaluate(emptyStorage);
    await app.waitFor('a kept copy after the room came back',
                      async () => (await app.storage()).kept > during.kept, 20000);
    await app.settled();
    report.saidFull = app.logs.filter((l) => l.startsWith('Autosave: Storage is full')).length;
    step('reload: every stroke is back');
    await app.page.reload({ waitUntil: 'load' });
    await app.waitReady();
    await app.snapshot('after');
  } finally {
    await close(browser);
    dropProfile(profile);
  }
}

// The app without lasting storage: no IndexedDB at all, or one that refuses this page.
async function withoutStorage() {
  const browser = await launch();
  try {
    const cases = {
      none: () => {
        Object.defineProperty(window, 'indexedDB', { get: () => undefined, configurable: true });
      },
      refused: () => {
        IDBFactory.prototype.open = function () {
          throw new DOMException('The user denied permission to access the database.',
                                 'SecurityError');
        };
      },
    };
    report.cases = {};
    for (const [which, beforeLoad] of Object.entries(cases)) {
      step(`storage: ${which}`);
      const app = await App.open(browser, url, outDir, report, { beforeLoad });
      const result = {};
      result.start = (await app.storage()).start;
      await app.waitForActive('notice');
      result.notice = await app.text('notice.text');
      await app.tap('swatch.3');
      await app.row(6);
      await sleep(800);
      await app.snapshot(`nostorage.${which}`);
      result.errors = app.logs.filter((l) => /abort|RuntimeError|Uncaught/i.test(l));
      report.cases[which] = result;
      await app.page.close();
    }
  } finally {
    await close(browser);
  }
}

// A browser that never answers a transaction (a stuck disk, a hung storage process): the
// page hears nothing of the copies while window.brackwenStall holds.
function stallWrites() {
  window.brackwenStall = true;
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
    const tx = transaction.call(this, stores, mode, ...rest);
    if (mode !== 'readwrite' || !window.brackwenStall) return tx;
    return new Proxy(tx, {
      get: (target, key) => {
        const value = target[key];
        return typeof value === 'function' ? value.bind(target) : value;
      },
      set: (target, key, value) => {
        if (!/^on/.test(String(key))) target[key] = value;
        return true;
      },
    });
  };
}

async function stalled() {
  const browser = await launch();
  try {
    const app = await App.open(browser, url, outDir, report, { beforeLoad: stallWrites });
    const started = Date.now();
    await app.row(4);
    await app.waitFor('the copy given up', async () => (await app.storage()).failed >= 1, 40000);
    report.secondsToGiveUp = (Date.now() - started) / 1000;
    await app.waitForActive('notice');
    report.notice = await app.text('notice.text');
    await app.page.evaluate(() => { window.brackwenStall = false; });
    await app.waitFor('kept once the browser answers', async () => (await app.storage()).kept >= 1,
                      40000);
    await app.settled();
    report.storage = await app.storage();
    report.stored = await app.stored();
    report.gaveUp = app.logs.filter((l) => l.includes('no answer in')).length;
  } finally {
    await close(browser);
  }
}

async function twoTabs() {
  const browser = await launch();
  try {
    step('the first tab writes');
    const first = await App.open(browser, url, outDir, report);
    await first.row(2);
    await first.waitFor('the first stroke kept', async () => (await first.storage()).kept >= 1);
    await first.settled();
    report.firstWriter = (await first.storage()).writer;
    const afterFirst = await first.stored();

    step('a second tab opens read-only');
    const second = await App.open(browser, url, outDir, report);
    report.secondWriter = (await second.storage()).writer;
    await second.waitForActive('readonly');
    await second.snapshot('tabs.second');
    await second.row(5);
    await sleep(1800);
    report.unchangedBySecond = JSON.stringify(await second.stored()) === JSON.stringify(afterFirst);

    step('the first tab still writes');
    await first.page.bringToFront();
    await first.row(8);
    await first.waitFor('the first tab kept', async () => (await first.storage()).kept >= 2);
    await first.settled();
    const afterThird = await first.stored();
    report.firstStillWrites = JSON.stringify(afterThird) !== JSON.stringify(afterFirst);

    step('the second tab takes over');
    await second.page.bringToFront();
    await Promise.all([second.page.waitForNavigation({ waitUntil: 'load' }),
                       second.tap('readonly.takeover')]);
    await second.waitReady();
    report.secondWriterAfter = (await second.storage()).writer;
    await second.snapshot('tabs.taken');
    // The first tab hears of it at once, and says so when it is looked at again.
    report.firstWriterAfter = (await first.storage()).writer;
    await first.page.bringToFront();
    await first.waitForActive('readonly');
    await first.snapshot('tabs.lost');
    await first.row(11);
    await sleep(1800);
    report.unchangedByFirstAfter = JSON.stringify(await first.stored()) === JSON.stringify(afterThird);
    await second.page.bringToFront();
    await second.row(13);
    await second.waitFor('the new writer kept', async () => (await second.storage()).kept >= 1);
    await second.settled();
    report.secondWritesAfter = JSON.stringify(await second.stored()) !== JSON.stringify(afterThird);
  } finally {
    await close(browser);
  }
}

// A stroke, then the tab closed 0.1 to 1 s later; the next start shows what was kept.
async function closeAfterStroke() {
  const browser = await launch();
  try {
    report.rounds = [];
    const delays = [100, 300, 450, 600, 800, 1000];
    for (let i = 0; i < delays.length; ++i) {
      const app = await App.open(browser, url, outDir, report);
      // What the last tab left, before this one changes anything.
      const round = { delay: delays[i], row: 1 + 2 * i };
      round.stored = await app.stored();
      await app.snapshot(`closed.${i}`);
      const before = (await app.storage()).kept;
      // A short stroke, shorter than the autosave's wait: the tab closes before or after it.
      await app.row(round.row, 2, 5, 0);
      await sleep(delays[i]);
      round.keptAfterStroke = (await app.storage()).kept > before;
      await app.page.close({ runBeforeUnload: false });
      report.rounds.push(round);
      step(`round ${i}: closed ${delays[i]} ms after the stroke, ` +
           `${round.keptAfterStroke ? 'kept' : 'not yet kept'} then`);
    }
    const last = await App.open(browser, url, outDir, report);
    report.finalStored = await last.stored();
    await last.snapshot(`closed.${delays.length}`);
  } finally {
    await close(browser);
  }
}

// ---- The app installed --------------------------------------------------------------------------

function serve(site, port) {
  const server = childProcess.spawn('/usr/bin/python3', [path.join(__dirname, 'serve.py'), site,
                                                          String(port)],
                                    { stdio: ['ignore', 'pipe', 'inherit'],
                                      env: { ...process.env, BRACKWEN_SERVE_QUIET: '1' } });
  return new Promise((resolve, reject) => {
    server.stdout.once('data', (line) => {
      const address = String(line).trim().split(' ').pop();
      resolve({ server, address, port: Number(new URL(address).port) });
    });
    server.once('error', reject);
  });
}

function stop(served) {
  return new Promise((resolve) => {
    served.server.once('exit', resolve);
    served.server.kill();
  });
}

async function installed() {
  if (!siteDir) throw new Error('the offline scenario needs SITE_DIR');
  // A copy of the site that the test may change as a new build would.
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'brackwen-site-'));
  for (const f of fs.readdirSync(siteDir)) {
    const from = path.join(siteDir, f);
    if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(site, f));
  }
  let served = await serve(site, 0);
  const at = served.address;
  const browser = await launch();
  const build = (app) => app.page.evaluate(
      () => document.querySelector('meta[name=brackwen-build]').content);
  try {
    step('the first start installs the app');
    let app = await App.open(browser, at, outDir, report);
    report.manifest = await app.page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const manifest = await (await fetch(link.href)).json();
      return manifest;
    });
    await app.page.evaluate(() => navigator.serviceWorker.ready);
    await app.waitFor('the page under its service worker',
                      () => app.page.evaluate(() => !!navigator.serviceWorker.controller));
    report.firstBuild = await build(app);
    await app.row(3);
    await app.waitFor('the stroke kept', async () => (await app.storage()).kept >= 1);
    await app.settled();
    await app.page.close();

    step('offline: the server is gone');
    await stop(served);
    app = await App.open(browser, at, outDir, report);
    report.offlineBuild = await build(app);
    report.offlineControlled = await app.page.evaluate(() => !!navigator.serviceWorker.controller);
    await app.snapshot('offline');
    await app.page.close();

    step('a new build on the server: taken at the next start, not this one');
    const next = 'next-build-0001';
    for (const f of ['index.html', 'sw.js']) {
      const file = path.join(site, f);
      fs.writeFileSync(file, fs.readFileSync(file, 'utf8').split(report.firstBuild).join(next));
    }
    served = await serve(site, served.port);
    app = await App.open(browser, at, outDir, report);
    report.updatingBuild = await build(app);
    // The start looks for a new service worker; it installs and waits for this tab to go.
    await app.waitFor('the new build waiting', () => app.page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.waiting);
    }), 20000);
    report.updatingController = await app.page.evaluate(
        () => navigator.serviceWorker.controller && navigator.serviceWorker.controller.state);
    await sleep(500);
    await app.page.close();
    await sleep(500);
    app = await App.open(browser, at, outDir, report);
    report.nextBuild = await build(app);
    await app.snapshot('updated');
    await app.page.close();
  } finally {
    await close(browser);
    await stop(served);
    fs.rmSync(site, { recursive: true, force: true });
  }
}

// ---- Density, rest, Back, keyboard, rotation, share ----------------------------------------------

const DEVICES = {
  'phone-412': { width: 412, height: 915, deviceScaleFactor: 2.625 },
  'phone-360': { width: 360, height: 800, deviceScaleFactor: 3 },
  'phone-393': { width: 393, height: 873, deviceScaleFactor: 2.75 },
  'tablet-768': { width: 768, height: 1024, deviceScaleFactor: 2 },
};
const MENUS = ['open.color', 'open.new', 'open.animation', 'open.save', 'open.files'];

async function density() {
  const browser = await launch();
  try {
    report.devices = {};
    for (const [device, size] of Object.entries(DEVICES)) {
      step(`density on ${device}`);
      const viewport = { ...PHONE, ...size };
      const app = await App.open(browser, url, outDir, report, { viewport });
      const shown = [`density.${device}`];
      await app.snapshot(shown[0]);
      for (const menu of MENUS) {
        await app.tap(menu);
        const stage = `density.${device}.${menu}`;
        await app.snapshot(stage);
        shown.push(stage);
        const closeName = { 'open.color': 'color.close', 'open.new': 'new.close',
                            'open.animation': 'anim.close', 'open.save': 'save.close',
                            'open.files': 'files.close' }[menu];
        await app.tap(closeName);
      }
      report.devices[device] = { viewport, stages: shown };
      await app.page.close();
    }
  } finally {
    await close(browser);
  }
}

async function rest() {
  const browser = await launch();
  try {
    const app = await App.open(browser, url, outDir, report, { beforeLoad: countDraws });
    step('at rest for 5.5 s');
    await sleep(1500);  // the start's last frames and writes
    const before = await frameStats(app);
    await sleep(5500);
    const after = await frameStats(app);
    report.rest = { before, after };

    step('a stroke: only what changed is drawn');
    const { all } = await app.widgets();
    report.canvasWidget = all.canvas;
    report.screen = (await app.widgets()).canvas;
    const during = [];
    await app.stroke([[1, 1], [3, 3], [5, 5], [7, 7], [9, 9], [11, 11], [13, 13]], 16,
                     async () => during.push(await frameStats(app)));
    report.during = during;
    step('after the stroke: quiet again once it is kept');
    await app.waitFor('the stroke kept', async () => (await app.storage()).kept >= 1);
    await sleep(1000);
    const quiet = await frameStats(app);
    await sleep(5500);
    report.afterStroke = { before: quiet, after: await frameStats(app) };
  } finally {
    await close(browser);
  }
}

async function back() {
  const browser = await launch();
  try {
    const app = await App.open(browser, null, outDir, report);
    await app.page.goto('about:blank');
    await app.page.goto(url, { waitUntil: 'load' });
    await app.waitReady();
    await app.page.evaluate(() => { window.brackwenSameDocument = true; });
    const here = () => app.page.evaluate(() => ({
      url: location.href, same: window.brackwenSameDocument === true,
    }));
    report.steps = [];
    const note = async (what) => {
      const { all } = await app.widgets().catch(() => ({ all: {} }));
      report.steps.push({ what, ...(await here()), colorMenu: !!(all['menu.color'] &&
                                                                 all['menu.color'].active) });
    };
    await app.tap('open.color');
    await app.waitForActive('menu.color');
    await note('opened');
    await app.page.goBack();
    await app.waitForActive('menu.color', false);
    await note('back');
    await app.tap('open.save');
    await app.waitForActive('menu.save');
    await app.tap('save.close');
    await app.waitForActive('menu.save', false);
    await sleep(300);
    await note('closed by its button');
    await app.page.goBack({ waitUntil: 'load' });
    await sleep(300);
    report.left = await app.page.evaluate(() => location.href);
  } finally {
    await close(browser);
  }
}

// Stands in for a phone's visual viewport, which a headless browser never shrinks.
function fakeVisualViewport() {
  const fake = new EventTarget();
  fake.offsetTop = 0;
  fake.offsetLeft = 0;
  fake.scale = 1;
  Object.defineProperty(fake, 'width', { get: () => window.innerWidth });
  fake.shownHeight = null;
  Object.defineProperty(fake, 'height', {
    get: () => (fake.shownHeight === null ? window.innerHeight : fake.shownHeight),
  });
  Object.defineProperty(window, 'visualViewport', { get: () => fake, configurable: true });
  window.brackwenKeyboard = (height) => {
    fake.shownHeight = height;
    fake.dispatchEvent(new Event('resize'));
  };
}

async function fieldBox(app, name) {
  const { all, canvas } = await app.widgets();
  const w = all[name];
  const top = canvas.top + ((canvas.height - w.y - w.h) * canvas.cssHeight) / canvas.height;
  const bottom = canvas.top + ((canvas.height - w.y) * canvas.cssHeight) / canvas.height;
  return { top, bottom };
}

async function keyboard() {
  const browser = await launch();
  try {
    const app = await App.open(browser, url, outDir, report, { beforeLoad: fakeVisualViewport });
    await app.tap('open.save');
    await app.tap('save.name');
    const field = await fieldBox(app, 'save.name');
    report.fieldBefore = field;
    // A keyboard whose top edge is above the field: the field would be under it.
    report.keyboardTop = Math.max(40, field.top - 40);
    await app.page.evaluate((h) => window.brackwenKeyboard(h), report.keyboardTop);
    await sleep(300);
    report.fieldWithKeyboard = await fieldBox(app, 'save.name');
    await app.snapshot('keyboard.up');
    await app.page.keyboard.type('up');
    await sleep(300);
    report.focus = await app.page.evaluate(() => window.brackwen.focus());
    await app.page.evaluate(() => window.brackwenKeyboard(null));
    await sleep(300);
    report.fieldAfter = await fieldBox(app, 'save.name');
  } finally {
    await close(browser);
  }
}

async function rotation() {
  const browser = await launch();
  const downloads = path.join(outDir, 'downloads');
  fs.mkdirSync(downloads, { recursive: true });
  try {
    const app = await App.open(browser, url, outDir, report);
    const cdp = await app.page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await app.row(7);
    await app.tap('open.save');
    await app.tap('save.name');
    for (let i = 0; i < 16; ++i) await app.page.keyboard.press('Backspace');
    await app.page.keyboard.type('turnme');
    await app.page.keyboard.press('ArrowLeft');
    await app.page.keyboard.press('ArrowLeft');
    await sleep(300);
    report.typed = await app.page.evaluate(() => window.brackwen.focus());
    const side = { ...PHONE, width: PHONE.height, height: PHONE.width };
    report.states = [];
    for (const [what, viewport] of [['on its side', side], ['upright again', PHONE]]) {
      step(`rotated: ${what}`);
      await app.page.setViewport(viewport);
      await sleep(1500);
      const { all } = await app.widgets();
      report.states.push({
        what,
        saveMenu: !!(all['menu.save'] && all['menu.save'].active),
        focus: await app.page.evaluate(() => window.brackwen.focus()),
        keyboard: await app.page.evaluate(() => window.brackwen.keyboardFocused()),
      });
      await app.snapshot(`rotated.${report.states.length}`);
    }
    await app.page.keyboard.type('d');
    await sleep(300);
    report.after = await app.page.evaluate(() => window.brackwen.focus());
    await app.tap('save.export');
    await app.waitFor('the export downloaded', () => fs.readdirSync(downloads)
        .filter((f) => !f.endsWith('.crdownload')).length > 0);
    await sleep(500);
    report.downloads = fs.readdirSync(downloads);
  } finally {
    await close(browser);
  }
}

// A share sheet that keeps what it is given, as a phone's would pass it on.
function fakeShare() {
  window.brackwenShared = [];
  window.brackwenAskedToKeep = 0;
  navigator.canShare = (data) => !!(data && data.files && data.files.length);
  navigator.share = async (data) => {
    for (const file of data.files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      window.brackwenShared.push({ name: file.name, type: file.type, bytes: Array.from(bytes) });
    }
  };
  if (navigator.storage) {
    navigator.storage.persist = async () => {
      ++window.brackwenAskedToKeep;
      return true;
    };
  }
}

async function share() {
  const browser = await launch();
  const downloads = path.join(outDir, 'downloads');
  fs.mkdirSync(downloads, { recursive: true });
  try {
    const app = await App.open(browser, url, outDir, report, { beforeLoad: fakeShare });
    const cdp = await app.page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    report.askedBeforeDrawing = await app.page.evaluate(() => window.brackwenAskedToKeep);
    await app.tap('swatch.3');
    await app.row(9);
    await app.waitFor('the stroke kept', async () => (await app.storage()).kept >= 1);
    report.askedAfterDrawing = await app.page.evaluate(() => window.brackwenAskedToKeep);
    await app.row(10);
    await app.waitFor('the second stroke kept', async () => (await app.storage()).kept >= 2);
    report.askedAfterMore = await app.page.evaluate(() => window.brackwenAskedToKeep);
    await app.snapshot('share.drawn');
    await app.tap('open.save');
    await app.tap('save.name');
    for (let i = 0; i < 16; ++i) await app.page.keyboard.press('Backspace');
    await app.page.keyboard.type('shared');
    await app.tap('save.export');
    await app.waitFor('the share sheet', () => app.page.evaluate(
        () => window.brackwenShared.length > 0));
    await sleep(500);
    const shared = await app.page.evaluate(() => window.brackwenShared);
    report.shared = shared.map((f) => ({ name: f.name, type: f.type, size: f.bytes.length }));
    shared.forEach((f, i) => fs.writeFileSync(path.join(outDir, `shared.${i}.png`),
                                              Buffer.from(f.bytes)));
    report.downloads = fs.readdirSync(downloads);
  } finally {
    await close(browser);
  }
}

const SCENARIOS = { quota, 'without-storage': withoutStorage, stalled, 'two-tabs': twoTabs,
                    'close-after-stroke': closeAfterStroke, installed, density, rest, back,
                    keyboard, rotation, share };

(async () => {
  const run = SCENARIOS[name];
  if (!run) throw new Error(`no scenario ${name}; there are ${Object.keys(SCENARIOS).join(', ')}`);
  try {
    await run();
  } finally {
    fs.writeFileSync(path.join(outDir, `${name}.json`), JSON.stringify(report, null, 2));
  }
})().catch((e) => {
  console.error(`drive: ${e.stack || e}`);
  process.exit(1);
});
