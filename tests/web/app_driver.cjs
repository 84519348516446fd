// What the browser tests share: Chromium started headless with a profile of its own, and the app
// in a page driven as a user drives it, through real touch events, with the page's test hook
// (window.brackwen) read for what a screenshot cannot show.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const MOBILE_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 ' +
    '(KHTML, like Gecko) Chrome Mobile Safari/537.36';

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function step(text) {
  console.log(`drive: ${text}`);
}

// Chromium with a fresh profile (or the one given), and nothing of its own reaching a network.
async function launch(options = {}) {
  const profile = options.profile || fs.mkdtempSync(path.join(os.tmpdir(), 'brackwen-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--enable-unsafe-swiftshader', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args, headless: true,
  });
  browser.brackwenProfile = profile;
  browser.brackwenOwnsProfile = !options.profile;
  return browser;
}

async function close(browser) {
  await browser.close();
  if (browser.brackwenOwnsProfile) {
    fs.rmSync(browser.brackwenProfile, { recursive: true, force: true });
  }
}

// NAME X Y W H STATE… in screen pixels from the bottom-left corner.
function parseWidgets(text) {
  const widgets = {};
  for (const line of text.split('\n')) {
    const f = line.trim().split(/\s+/);
    // Names repeat between the phone and tablet controls; the active one is the one shown.
    if (f.length < 6 || (widgets[f[0]] && widgets[f[0]].active)) continue;
    widgets[f[0]] = {
      x: Number(f[1]), y: Number(f[2]), w: Number(f[3]), h: Number(f[4]),
      active: f[5] === 'active', enabled: f[6] !== 'disabled', button: f.length > 6,
    };
  }
  return widgets;
}

class App {
  // `out` and `report`: where snapshots go, and what they are listed in.
  constructor(page, out, report) {
    this.page = page;
    this.out = out;
    this.report = report;
    this.logs = [];
    this.kinds = [];
    page.on('console', (m) => {
      this.logs.push(m.text());
      this.kinds.push([m.type(), m.text()]);
      console.log(`page: ${m.text()}`);
    });
    page.on('pageerror', (e) => console.log(`page error: ${e.stack || e.message}`));
  }

  static async open(browser, url, out, report, options = {}) {
    const page = await browser.newPage();
    await page.emulate({ viewport: options.viewport || PHONE, userAgent: MOBILE_AGENT });
    if (options.beforeLoad) await page.evaluateOnNewDocument(options.beforeLoad);
    const app = new App(page, out, report);
    if (url) {
      await page.goto(url, { waitUntil: 'load' });
      await app.waitReady();
    }
    return app;
  }

  async waitReady() {
    await this.page.waitForFunction('window.brackwen && window.brackwen.ready === true',
                                    { timeout: 30000 });
    // The editor ignores input for its first 50 frames; they run one per browser frame.
    await this.frames(60);
  }

  async frames(count) {
    await this.page.evaluate((n) => new Promise((resolve) => {
      const next = () => (--n <= 0 ? resolve() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    }), count);
  }

  async widgets() {
    const text = await this.page.evaluate(() => window.brackwen.widgets());
    const canvas = await this.page.evaluate(() => {
      const c = document.getElementById('canvas');
      const box = c.getBoundingClientRect();
      return { width: c.width, height: c.height, left: box.left, top: box.top,
               cssWidth: box.width, cssHeight: box.height, pageWidth: window.innerWidth,
               ratio: window.devicePixelRatio };
    });
    return { text, all: parseWidgets(text), canvas };
  }

  text(name) {
    return this.page.evaluate((n) => window.brackwen.text(n), name);
  }

  storage() {
    return this.page.evaluate(() => JSON.parse(JSON.stringify(window.brackwen.storage)));
  }

  // Resolves once nothing waits to be copied to IndexedDB.
  settled() {
    return this.page.evaluate(() => window.brackwen.persisted());
  }

  // A screen point (pixels from the bottom-left) as a CSS point of the page.
  async toPage(x, y) {
    const { canvas } = await this.widgets();
    return {
      x: canvas.left + (x * canvas.cssWidth) / canvas.width,
      y: canvas.top + ((canvas.height - y) * canvas.cssHeight) / canvas.height,
    };
  }

  async centreOf(name) {
    const { all } = await this.widgets();
    const w = all[name];
    if (!w) throw new Error(`no widget ${name}`);
    if (!w.active) throw new Error(`widget ${name} is not active`);
    return this.toPage(w.x + w.w / 2, w.y + w.h / 2);
  }

  // A finger down, held a moment as a person does, and lifted.
  async tap(name) {
    const p = await this.centreOf(name);
    await this.page.touchscreen.touchStart(p.x, p.y);
    await sleep(90);
    await this.page.touchscreen.touchEnd();
    await sleep(250);
  }

  // A stroke over canvas pixels (x, y from the bottom-left pixel of a size × size frame).
  // `during` is called while the finger moves, once a cell; `rest` ms pass after the lift.
  async stroke(cells, size, during, rest = 300) {
    const { all } = await this.widgets();
    const c = all.canvas;
    const at = (cell) => this.toPage(c.x + ((cell[0] + 0.5) * c.w) / size,
                                     c.y + ((cell[1] + 0.5) * c.h) / size);
    const first = await at(cells[0]);
    await this.page.touchscreen.touchStart(first.x, first.y);
    await sleep(120);
    for (const cell of cells.slice(1)) {
      const p = await at(cell);
      await this.page.touchscreen.touchMove(p.x, p.y);
      await sleep(35);
      if (during) await during();
    }
    await sleep(60);
    await this.page.touchscreen.touchEnd();
    if (rest) await sleep(rest);
  }

  // A line of pencil pixels across row y of the 16 × 16 start frame.
  async row(y, from = 2, to = 13, rest = 300) {
    const cells = [];
    for (let x = from; x <= to; ++x) cells.push([x, y]);
    await this.stroke(cells, 16, null, rest);
  }

  async snapshot(stage) {
    const w = await this.widgets();
    fs.writeFileSync(path.join(this.out, `${stage}.widgets.txt`), w.text);
    await this.page.screenshot({ path: path.join(this.out, `${stage}.png`) });
    this.report.stages[stage] = { canvas: w.canvas };
    step(`snapshot ${stage}: screen ${w.canvas.width} x ${w.canvas.height}`);
  }

  async waitFor(what, test, timeoutMs = 10000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await test();
      if (value) return value;
      if (Date.now() > end) throw new Error(`waited in vain for ${what}`);
      await sleep(100);
    }
  }

  async waitForActive(name, active = true) {
    await this.waitFor(`${name} ${active ? 'shown' : 'hidden'}`, async () => {
      const { all } = await this.widgets();
      return active ? all[name] && all[name].active : !all[name] || !all[name].active;
    });
  }

  // Every key of the app's IndexedDB store, and a digest of the stored work file and of its
  // journal (a change after the first write is usually a record of the journal).
  async stored() {
    return this.page.evaluate(() => new Promise((resolve) => {
      const open = indexedDB.open('/data');
      open.onerror = () => resolve(null);
      open.onsuccess = () => {
        const db = open.result;
        try {
          const store = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
          const keys = store.getAllKeys();
          const work = store.get('/data/work.bwk');
          const journal = store.get('/data/work.bwk.journal');
          const digestOf = (request) => {
            const bytes = request.result && request.result.contents;
            if (!bytes) return null;
            let digest = 0;
            for (const b of new Uint8Array(bytes)) digest = (digest * 31 + b) >>> 0;
            return `${bytes.length}:${digest}`;
          };
          journal.onsuccess = () => {
            db.close();
            resolve({ keys: keys.result, work: digestOf(work), journal: digestOf(journal) });
          };
        } catch (e) {
          db.close();
          resolve(null);
        }
      };
    }));
  }
}

module.exports = { PHONE, MOBILE_AGENT, App, close, launch, parseWidgets, sleep, step };
