// Drives the browser build in headless Chromium as a phone user would: real touch events on a
// 412 × 915 screen at 2.625 device pixels per CSS pixel. It draws, resizes, types a name, exports,
// reloads, imports from the album and from the file chooser (a picture and a file it refuses),
// and leaves screenshots, widget lists and the downloads in OUT_DIR for browser_test.py to check
// with PIL. The other browser tests are in scenarios.cjs.
//
// Usage: node drive.cjs URL OUT_DIR PICKED_PNG REFUSED_FILE
'use strict';

const fs = require('fs');
const path = require('path');
const { App, PHONE, close, launch, sleep, step } = require('./app_driver.cjs');

const [url, outDir, pickedPng, refusedFile] = process.argv.slice(2);
if (!url || !outDir || !pickedPng || !refusedFile) {
  console.error('usage: node drive.cjs URL OUT_DIR PICKED_PNG REFUSED_FILE');
  process.exit(2);
}
const downloads = path.join(outDir, 'downloads');
fs.mkdirSync(downloads, { recursive: true });

const TABLET_ISH = { ...PHONE, width: 600 };
const ON_ITS_SIDE = { ...PHONE, width: PHONE.height, height: PHONE.width };
const report = { stages: {} };

async function waitForDownload(name) {
  const file = path.join(downloads, name);
  for (let i = 0; i < 100; ++i) {
    if (fs.existsSync(file) && !fs.existsSync(file + '.crdownload')) return file;
    await sleep(100);
  }
  throw new Error(`no download ${name}; downloads: ${fs.readdirSync(downloads).join(', ')}`);
}

async function main() {
  const browser = await launch();
  try {
    const app = await App.open(browser, null, outDir, report);
    const page = app.page;
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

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
    await app.waitForActive('files.row.0');
    await app.snapshot('album');
    await app.tap('files.row.0');
    await app.tap('files.import');
    await sleep(300);
    await app.snapshot('imported');

    step('pictures from the device, through the file chooser: imported at once');
    const framesBefore = await app.text('frame.counter');
    await app.tap('open.files');
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }),
                                         app.tap('files.external')]);
    await chooser.accept([pickedPng, refusedFile]);
    await app.waitForActive('menu.files', false);
    await app.waitForActive('notice');
    await sleep(300);
    await app.snapshot('picked');
    report.framesBeforePick = framesBefore;
    report.framesAfterPick = await app.text('frame.counter');
    report.pickNotice = await app.text('notice.text');
    report.console = app.kinds;
    await app.settled();
    report.storedAfterPick = await app.stored();
  } finally {
    fs.writeFileSync(path.join(outDir, 'report.json'), JSON.stringify(report, null, 2));
    await close(browser);
  }
}

main().catch((e) => {
  console.error(`drive: ${e.stack || e}`);
  process.exit(1);
});
