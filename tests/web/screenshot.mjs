// The README's picture of the game in a phone's browser (docs/browser.png): the search game
// in headless Chromium, a 360 x 640 page at a pixel ratio of 1.5, after a short walk.
//
//   node tests/web/screenshot.mjs [OUT.png]   (after make web; from the source tree's root)
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { phonePage, start, tap, touch } from './browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const out = path.resolve(process.argv[2] || path.join(root, 'docs', 'browser.png'));
const kScale = 1.5;
const env = await start(process.env.SEEKER_WEB_DIR || path.join(root, 'build-web', 'web'));
try {
  const page = await phonePage(env.browser);
  await page.goto(env.url + '?level=spine&seed=7');
  const frames = (n) =>
    page.evaluate((n) => new Promise((resolve) => {
      const until = Module.seeker.frames + n;
      (function wait() { Module.seeker.frames >= until ? resolve() : requestAnimationFrame(wait); })();
    }), n);
  await page.waitForFunction(() => window.Module && Module.seeker && Module.seeker.frames > 2, { timeout: 60000 });
  const centre = async (objectPath) => {
    const [x, y, w, h] = (await page.evaluate((p) => Module.ccall('seeker_screen_rect', 'string', ['string'], [p]),
      objectPath)).split(' ').map(Number);
    return [(x + w / 2) / kScale, (y + h / 2) / kScale];
  };
  for (const button of ['Canvas/Select/Search', 'Canvas/Help/Go']) {
    const [x, y] = await centre(button);
    await tap(page, x, y);
    await frames(5);
  }
  await frames(90);
  const [sx, sy] = await centre('Canvas/JoyStick');
  await touch(page, 'touchStart', [[sx, sy]]);
  await touch(page, 'touchMove', [[sx + 10, sy - 40]]);
  await frames(45);
  await page.screenshot({ path: out, type: 'png' });
  await touch(page, 'touchEnd', []);
  console.log(`screenshot: ${out}`);
} finally {
  await env.close();
}
