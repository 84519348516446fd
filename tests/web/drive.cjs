// Drives the browser build in headless Chromium as a phone user would: real touch events on a
// 412 × 915 screen at 2.625 device pixels per CSS pixel. It draws, resizes, types a name, exports,
// reloads, imports from the album and from the file chooser, and leaves screenshots, widget lists
// and the downloads in OUT_DIR for browser_test.py to check with PIL.
//
// Usage: node drive.cjs URL OUT_DIR PICKED_PNG
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [url, outDir, pickedPng] = process.argv.slice(2);
if (!url || !outDir || !pickedPng) {
  console.error('usage: node drive.cjs URL OUT_DIR PICKED_PNG');
  process.exit(2);
}
const downloads = path.join(outDir, 'downloads');
fs.mkdirSync(downloads, { recursive: true });

const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const TABLET_ISH = { ...PHONE, width: 600 };
const ON_ITS_SIDE = { ...PHONE, width: PHONE.height, height: PHONE.width };
const report = { stages: {} };

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function step(text) {
  console.log(`drive: ${text}`);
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
      active: f[5] === 'active', enabled: f[6] !== 'disabled',
    };
  }
  return widgets;
}

class App {
  constructor(page) {
    this.page = page;
  }

  async waitReady() {
    await this.page.waitForFunction('window.brackwen && window.brackwen.ready === true',
                                    { timeout: 30000 });
    // The editor ignores input for its first 50 frames; the app draws one per browser frame.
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
               cssWidth: box.width, cssHeight: box.height, pageWidth: window.innerWidth };
    });
    return { text, all: parseWidgets(text), canvas };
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
  async stroke(cells, size) {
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
    }
    await sleep(60);
    await this.page.touchscreen.touchEnd();
    await sleep(300);
  }

  async snapshot(stage) {
    const w = await this.widgets();
    fs.writeFileSync(path.join(outDir, `${stage}.widgets.txt`), w.text);
    await this.page.screenshot({ path: path.join(outDir, `${stage}.png`) });
    report.stages[stage] = { canvas: w.canvas };
    step(`snapshot ${stage}: screen ${w.canvas.width} x ${w.canvas.height}`);
  }

  async waitForRow(name) {
    for (let i = 0; i < 100; ++i) {
      const { all } = await this.widgets();
      if (all[name] && all[name].active) return;
      await sleep(100);
    }
    throw new Error(`the file browser never listed ${name}`);
  }
}

async function waitForDownload(name) {
  const file = path.join(downloads, name);
  for (let i = 0; i < 100; ++i) {
    if (fs.existsSync(file) && !fs.existsSync(file + '.crdownload')) return file;
    await sleep(100);
  }
  throw new Error(`no download ${name}; downloads: ${fs.readdirSync(downloads).join(', ')}`);
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brackwen-chromium-'));
  // The machine has no network: nothing of Chromium's own may try to reach it.
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args, headless: true,
  });
  try {
    const page = await browser.newPage();
    page.on('console', (m) => console.log(`page: ${m.text()}`));
    page.on('pageerror', (e) => console.log(`page error: ${e.stack || e.message}`));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.emulate({ viewport: PHONE, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) ' +
                         'AppleWebKit/537.36 (KHTML, like Gecko) Chrome Mobile Safari/537.36' });
    const app = new App(page);

    step(`loading ${url}`);
    await page.goto(url, { waitUntil: 'load' });
    await app.waitReady();
    report.readyMs = await page.evaluate(() => window.brackwen.readyAt);
    report.touchAction = await page.evaluate(
        () => getComputedStyle(document.getElementById('canvas')).touchAction);
    step(`first frame ${report.readyMs.toFixed(0)} ms after navigation`);
    await app.snapshot('start');

    // Whether the page kept each touch from the browser (scrolling, zoom, pull to refresh).
    await page.evaluate(() => {
      window.touchDefaults = [];
      for (const type of ['touchstart', 'touchmove', 'touchend']) {
        window.addEventListener(type, (e) => window.touchDefaults.push([type, e.defaultPrevented]));
      }
    });
    step('swatch 3, the line tool, a line; the pencil, a stroke');
    await app.tap('swatch.3');
    await app.tap('tool.3');
    await app.stroke([[2, 12], [6, 12], [9, 12], [13, 12]], 16);
    await app.tap('tool.0');
    const pencil = [];
    for (let x = 3; x <= 12; ++x) pencil.push([x, 4]);
    await app.stroke(pencil, 16);
    await app.snapshot('drawn');
    report.touchDefaults = await page.evaluate(() => window.touchDefaults);

    step('the page grows wider: a new screen and layout, the drawing kept');
    await page.setViewport(TABLET_ISH);
    await sleep(1500);
    await app.snapshot('wide');
    await page.setViewport(PHONE);
    await sleep(1500);
    await app.snapshot('narrow');
    await page.setViewport(ON_ITS_SIDE);
    await sleep(1500);
    await app.snapshot('landscape');
    await page.setViewport(PHONE);
    await sleep(1500);

    step('the save menu: the name typed on the keyboard, then export');
    await app.tap('open.save');
    await app.tap('save.name');
    report.keyboardFocused = await page.evaluate(
        () => document.activeElement && document.activeElement.id === 'brackwen-keyboard');
    for (let i = 0; i < 12; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.type('web \u00c51');
    // A phone keyboard composes a word and rewrites it before it is done.
    for (const text of ['d', 'dx', 'de']) {
      await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length,
                                                 selectionEnd: text.length });
      await sleep(60);
    }
    await cdp.send('Input.insertText', { text: 'de' });
    await sleep(300);
    await app.snapshot('named');
    await app.tap('save.export');
    report.download = await waitForDownload('web_\u00c51de.png');
    await page.evaluate(() => window.brackwen.persisted());
    step(`downloaded ${report.download}`);
    // Written back while the page still runs, not only when it goes away.
    report.exportInIndexedDB = await page.evaluate((file) => new Promise((resolve) => {
      const open = indexedDB.open('/data');
      open.onerror = () => resolve(false);
      open.onsuccess = () => {
        try {
          const get = open.result.transaction(['FILE_DATA'], 'readonly')
              .objectStore('FILE_DATA').get(file);
          get.onsuccess = () => resolve(Boolean(get.result));
          get.onerror = () => resolve(false);
        } catch (e) {
          resolve(false);
        }
      };
    }), '/data/Brackwen/web_\u00c51de.png');

    step('reload');
    await page.reload({ waitUntil: 'load' });
    await app.waitReady();
    await app.snapshot('reloaded');

    step('the exported file, imported back from the album');
    await app.tap('open.files');
    await app.waitForRow('files.row.0');
    await app.snapshot('album');
    await app.tap('files.row.0');
    await app.tap('files.import');
    await sleep(300);
    await app.snapshot('imported');

    step('a picture from the device, through the file chooser');
    await app.tap('open.files');
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }),
                                         app.tap('files.external')]);
    await chooser.accept([pickedPng]);
    await app.waitForRow('files.row.1');
    await app.snapshot('picked.list');
    await app.tap('files.row.1');
    await app.tap('files.import');
    await sleep(300);
    await app.snapshot('picked');
  } finally {
    fs.writeFileSync(path.join(outDir, 'report.json'), JSON.stringify(report, null, 2));
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(`drive: ${e.stack || e}`);
  process.exit(1);
});
