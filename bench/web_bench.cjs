// Whole-page figures of the browser build in headless Chromium on an emulated phone (412 × 915 at
// 2.625), beside a trivial page (a canvas of the same size that draws nothing) as the yardstick:
//
// - at rest: the page's main-thread task time over 5 s with nothing happening, and the turns,
//   frames and draw calls the app makes meanwhile;
// - while a stroke is dragged: 120 touch moves, one every 1/60 s, over the canvas; task time per
//   move, frames shown, and the screen pixels drawn per shown frame as a share of the screen.
//
// Usage: NODE_PATH=build-web/npm/node_modules node bench/web_bench.cjs [SITE_DIR] [--seconds S]
'use strict';

const childProcess = require('child_process');
const path = require('path');
const { App, PHONE, close, launch, sleep } = require('../tests/web/app_driver.cjs');

const args = process.argv.slice(2);
const site = path.resolve(args.find((a) => !a.startsWith('--')) || 'build-web');
const secondsAt = args.indexOf('--seconds');
const seconds = secondsAt >= 0 ? Number(args[secondsAt + 1]) : 5;

const TRIVIAL = '<!doctype html><meta name="viewport" content="width=device-width">' +
    '<body style="margin:0;background:#141519"><canvas id="canvas" ' +
    'style="width:100vw;height:100vh;display:block;touch-action:none"></canvas>';

function countDraws() {
  window.benchDraws = 0;
  for (const proto of [window.WebGLRenderingContext && WebGLRenderingContext.prototype,
                       window.WebGL2RenderingContext && WebGL2RenderingContext.prototype]) {
    if (!proto) continue;
    for (const n of ['drawArrays', 'drawElements']) {
      const original = proto[n];
      proto[n] = function (...a) {
        ++window.benchDraws;
        return original.apply(this, a);
      };
    }
  }
}

async function taskSeconds(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

async function appStats(page) {
  return page.evaluate(() => (window.brackwen && window.brackwen.frameStats ?
    { ...window.brackwen.frameStats(), draws: window.benchDraws } : { draws: window.benchDraws }));
}

async function measure(browser, url) {
  const app = await App.open(browser, null, '/tmp', { stages: {} }, { beforeLoad: countDraws });
  app.page.removeAllListeners('console');
  const cdp = await app.page.createCDPSession();
  await cdp.send('Performance.enable');
  if (url) {
    await app.page.goto(url, { waitUntil: 'load' });
    await app.waitReady();
  } else {
    await app.page.setContent(TRIVIAL);
  }
  await sleep(2000);
  const restStart = [await taskSeconds(cdp), await appStats(app.page)];
  await sleep(seconds * 1000);
  const restEnd = [await taskSeconds(cdp), await appStats(app.page)];

  // The stroke: over the canvas's middle, from left to right and back.
  const box = await app.page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const y = box.top + box.height * 0.6;
  const x = (i) => box.left + box.width * (0.1 + 0.8 * Math.abs(((i / 60) % 2) - 1));
  await app.page.touchscreen.touchStart(x(0), y);
  await sleep(100);
  const strokeStart = [await taskSeconds(cdp), await appStats(app.page)];
  const drawn = [];
  for (let i = 1; i <= 120; ++i) {
    await app.page.touchscreen.touchMove(x(i), y);
    await sleep(1000 / 60);
    if (url && i % 10 === 0) drawn.push((await appStats(app.page)).drawn);
  }
  const strokeEnd = [await taskSeconds(cdp), await appStats(app.page)];
  await app.page.touchscreen.touchEnd();
  await app.page.close();
  return { restStart, restEnd, strokeStart, strokeEnd, drawn };
}

(async () => {
  const server = childProcess.spawn('/usr/bin/python3',
                                    [path.join(__dirname, '..', 'tests', 'web', 'serve.py'), site, '0'],
                                    { stdio: ['ignore', 'pipe', 'inherit'],
                                      env: { ...process.env, BRACKWEN_SERVE_QUIET: '1' } });
  const url = await new Promise((resolve) => server.stdout.once('data',
                                                                (l) => resolve(String(l).trim().split(' ').pop())));
  const browser = await launch();
  try {
    const trivial = await measure(browser, null);
    const brackwen = await measure(browser, url);
    const ms = (a, b) => (b - a) * 1000;
    const restTrivial = ms(trivial.restStart[0], trivial.restEnd[0]);
    const restApp = ms(brackwen.restStart[0], brackwen.restEnd[0]);
    const rs = brackwen.restStart[1], re = brackwen.restEnd[1];
    // A build without the frame counts (an older one) gives the draw calls only.
    const counted = (a, b, key) => (key in a ? `${b[key] - a[key]}` : 'not counted');
    console.log(`at rest for ${seconds} s: trivial page ${restTrivial.toFixed(1)} ms of tasks, ` +
                `Brackwen ${restApp.toFixed(1)} ms (ratio ${(restApp / restTrivial).toFixed(2)}); ` +
                `Brackwen's turns ${counted(rs, re, 'turns')}, frames run ` +
                `${counted(rs, re, 'run')}, shown ${counted(rs, re, 'shown')}, GL draws ` +
                `${re.draws - rs.draws}`);
    const strokeTrivial = ms(trivial.strokeStart[0], trivial.strokeEnd[0]) / 120;
    const strokeApp = ms(brackwen.strokeStart[0], brackwen.strokeEnd[0]) / 120;
    const ss = brackwen.strokeStart[1], se = brackwen.strokeEnd[1];
    const shown = 'shown' in se ? se.shown - ss.shown : NaN;
    const screen = Math.round(PHONE.width * PHONE.deviceScaleFactor) *
        Math.round(PHONE.height * PHONE.deviceScaleFactor);
    const share = brackwen.drawn.filter(Boolean)
        .map(([x0, y0, x1, y1]) => ((x1 - x0) * (y1 - y0)) / screen);
    console.log(`a stroke of 120 moves: trivial page ${strokeTrivial.toFixed(2)} ms a move, ` +
                `Brackwen ${strokeApp.toFixed(2)} ms (ratio ${(strokeApp / strokeTrivial).toFixed(2)}); ` +
                `${se.draws - ss.draws} GL draws` +
                (Number.isNaN(shown) ? '' :
                  `, ${shown} frames shown, ${((se.draws - ss.draws) / Math.max(1, shown)).toFixed(1)} ` +
                  `a shown frame, the drawn part ${(100 * Math.max(...share)).toFixed(1)}% of the ` +
                  'screen at most'));
  } finally {
    await close(browser);
    server.kill();
  }
})().catch((e) => {
  console.error(e.stack || e);
  process.exit(1);
});
