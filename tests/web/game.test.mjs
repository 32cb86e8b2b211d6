// The game as a phone's browser plays it: build-web/web/ (make web) served on localhost and
// played in headless Chromium by touch, with an emulated device orientation, time zone and
// a fake camera. The page is a phone's 360 x 640 CSS pixels at a pixel ratio of 1.5, so the
// game draws at 540 x 960, the desktop window's size. Fingers touch buttons where the game
// says it draws them (its layout's rects, in the canvas's pixels: a CSS position is a pixel
// position / 1.5).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { exists, phonePage, start, tap, touch } from './browser.mjs';
import { changedShare, decodePng, near, pixel, writeTwoColourY4m } from './pictures.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const built = process.env.SEEKER_WEB_DIR || path.join(root, 'build-web', 'web');
const kScale = 1.5;
// The test banner's face, and the blue of the Shop button.
const kBanner = [250, 204, 51];
const kButton = [41, 115, 217];
// The fake camera's picture: orange on the left, blue on the right.
const kCameraLeft = [230, 120, 20];
const kCameraRight = [20, 140, 220];

let env;
let scratch;

before(async () => {
  assert.ok(exists(path.join(built, 'index.html')), `no game page in ${built}: run make web first`);
  scratch = mkdtempSync(path.join(os.tmpdir(), 'seeker-web-test-'));
  const camera = path.join(scratch, 'camera.y4m');
  writeTwoColourY4m(camera, 320, 240, kCameraLeft, kCameraRight);
  env = await start(built, { camera });
});

after(async () => {
  if (env) await env.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// A fresh profile's tab (its own saves), with window.open recorded rather than opened.
async function openGame(t, query = '', { orientation, camera = false, zone } = {}) {
  const context = await env.browser.createBrowserContext();
  t.after(() => context.close());
  if (camera) await context.overridePermissions(env.url, ['camera']);
  const page = await phonePage(context);
  await page.evaluateOnNewDocument(() => {
    window.opened = [];
    window.open = (url) => {
      window.opened.push(String(url));
      return null;
    };
  });
  // Sensor readings and the zone must be there before the page loads.
  if (orientation) await page.cdp.send('DeviceOrientation.setDeviceOrientationOverride', orientation);
  if (zone) await page.cdp.send('Emulation.setTimezoneOverride', { timezoneId: zone });
  await page.goto(env.url + query);
  await waitFrames(page, 3);
  return page;
}

async function waitFrames(page, count) {
  const from = await page.evaluate(() => (window.Module && Module.seeker ? Module.seeker.frames : 0));
  await page.waitForFunction((n) => window.Module && Module.seeker && Module.seeker.frames >= n, { timeout: 60000 },
    from + count);
}

const call = (page, name, result, types, args) =>
  page.evaluate((n, r, ty, a) => Module.ccall(n, r, ty, a), name, result, types, args);
const read = (page, reference) => call(page, 'seeker_read', 'string', ['string'], [reference]);
const preference = (page, key) => call(page, 'seeker_preference_int', 'number', ['string', 'number'], [key, -1]);

// An object's rect on the canvas, in the game's pixels: [x, y, width, height].
async function rectOf(page, path) {
  const text = await call(page, 'seeker_screen_rect', 'string', ['string'], [path]);
  assert.ok(text, `no object ${path}`);
  return text.split(' ').map(Number);
}

// The page at the device's pixels, the game's own.
async function screen(page) {
  return decodePng(await page.screenshot({ type: 'png' }));
}

// A finger's tap in the middle of an object, then a few frames for the game to take it.
async function press(page, path) {
  const [x, y, w, h] = await rectOf(page, path);
  await tap(page, (x + w / 2) / kScale, (y + h / 2) / kScale);
  await waitFrames(page, 3);
}

function assertPixel(picture, x, y, expected, tolerance, what) {
  const found = pixel(picture, x, y);
  assert.ok(near(found, expected, tolerance), `${what}: pixel (${x}, ${y}) is [${found}], not near [${expected}]`);
}

const vector = (text) => JSON.parse(text);
const audioStates = (page) =>
  page.evaluate(() => Object.values(AL.contexts).filter((c) => c && c.audioCtx).map((c) => c.audioCtx.state));

// The search game of the spine level, from its selection screen: Search opens the help, Go the game.
async function startSearch(page) {
  await press(page, 'Canvas/Select/Search');
  await press(page, 'Canvas/Help/Go');
  assert.equal(await read(page, 'Canvas/Game.active'), 'true');
}

describe('the game in a phone browser', () => {
  test('the main menu is drawn at the phone\'s pixels, in either orientation', async (t) => {
    const page = await openGame(t);
    const firstFrameMs = await page.evaluate(() => Module.seeker.firstFrameMs);
    t.diagnostic(`page start to the first drawn frame: ${Math.round(firstFrameMs)} ms`);
    assert.equal(await read(page, 'Canvas/Menu.active'), 'true');
    assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]), [540, 960]);
    // The test banner comes once the ad service has loaded it.
    await waitFrames(page, 60);
    const shot = await screen(page);
    assert.equal(shot.width, 540);
    assert.equal(shot.height, 960);
    assertPixel(shot, 270, 930, kBanner, 8, 'the test banner at the bottom centre');
    const [x, y, w, h] = await rectOf(page, 'Canvas/Menu/OpenShop');
    assertPixel(shot, x + w * 0.85, y + h * 0.4, kButton, 8, 'the Shop button');
    // Turned on its side, the phone's screen is wide: the canvas and the game's layout follow.
    await page.setViewport({ width: 640, height: 360, deviceScaleFactor: kScale, isMobile: true, hasTouch: true });
    await waitFrames(page, 10);
    assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]), [960, 540]);
    assert.deepEqual(await rectOf(page, 'Canvas'), [0, 0, 960, 540]);
    const wide = await screen(page);
    const [bx, by, bw, bh] = await rectOf(page, 'Canvas/Menu/OpenShop');
    assertPixel(wide, bx + bw * 0.85, by + bh * 0.4, kButton, 8, 'the Shop button, the phone on its side');
  });

  test('a purchase by touch is kept after a reload', async (t) => {
    const page = await openGame(t);
    const coins = await preference(page, 'shopcurrency');
    await press(page, 'Canvas/Menu/OpenShop');
    assert.equal(await read(page, 'Canvas/Shop.active'), 'true');
    assert.equal(await read(page, 'Canvas/Shop/Potion/Quantity.text'), '"0"');
    await press(page, 'Canvas/Shop/Potion/Buy');
    await press(page, 'Canvas/Shop/Dialog/Yes');
    assert.equal(await read(page, 'Canvas/Shop/Potion/Quantity.text'), '"1"');
    const left = await preference(page, 'shopcurrency');
    assert.ok(left < coins, `the coins went from ${coins} to ${left}`);
    // Copied to IndexedDB once the purchase is stored; a reload (a new run of the game) finds it.
    await page.waitForFunction(() => Module.seeker.syncs > 0 && !Module.seeker.syncing, { timeout: 10000 });
    await page.reload();
    await waitFrames(page, 3);
    assert.equal(await preference(page, 'shopcurrency'), left);
    await press(page, 'Canvas/Menu/OpenShop');
    assert.equal(await read(page, 'Canvas/Shop/Potion/Quantity.text'), '"1"');
  });

  test('sound starts at the first touch', async (t) => {
    const page = await openGame(t);
    assert.equal(await page.evaluate(() => Module.seeker.gestured), false);
    // A phone's browser holds a page's sound until a gesture; headless Chromium never does,
    // so the test holds it as a phone would.
    await page.evaluate(() => Promise.all(Object.values(AL.contexts).map((c) => c && c.audioCtx && c.audioCtx.suspend())));
    const before = await audioStates(page);
    assert.ok(before.length > 0 && before.every((s) => s === 'suspended'), `the sound is held: ${before}`);
    await tap(page, 20, 20);
    await page.waitForFunction(
      () => Object.values(AL.contexts).every((c) => !c || !c.audioCtx || c.audioCtx.state === 'running'),
      { timeout: 10000 });
  });

  test('a touch held on the joystick walks the player', async (t) => {
    const page = await openGame(t, '?level=spine');
    await startSearch(page);
    await waitFrames(page, 90); // the trail places the player a second after the game opens
    const from = vector(await read(page, 'Player.position'));
    const [x, y, w, h] = await rectOf(page, 'Canvas/JoyStick');
    const stick = [(x + w / 2) / kScale, (y + h / 2) / kScale];
    await touch(page, 'touchStart', [stick]);
    for (let i = 1; i <= 5; ++i) await touch(page, 'touchMove', [[stick[0], stick[1] - i * 12]]);
    const walkFrom = await page.evaluate(() => Module.seeker.frames);
    await waitFrames(page, 60);
    // The game logic's share of the frames walked (the world's frame, measured in the page).
    const [logicMs, allocations] = await page.evaluate((from) => {
      const s = Module.seeker, n = Math.min(s.frames - from, s.logicMs.length), ms = [], counts = [];
      for (let i = s.frames - n; i < s.frames; ++i) {
        ms.push(s.logicMs[i % s.logicMs.length]);
        counts.push(s.allocations[i % s.allocations.length]);
      }
      return [ms.sort((a, b) => a - b), counts.sort((a, b) => a - b)];
    }, walkFrom);
    t.diagnostic(`game logic per frame while walking: median ${logicMs[logicMs.length >> 1].toFixed(3)} ms, ` +
      `90th percentile ${logicMs[Math.floor(logicMs.length * 0.9)].toFixed(3)} ms over ${logicMs.length} frames`);
    t.diagnostic(`heap allocations per frame while walking (input, logic, drawing): median ` +
      `${allocations[allocations.length >> 1]}, most ${allocations[allocations.length - 1]}`);
    await touch(page, 'touchEnd', []);
    await waitFrames(page, 2);
    const to = vector(await read(page, 'Player.position'));
    const walked = Math.hypot(to[0] - from[0], to[2] - from[2]);
    assert.ok(walked > 1, `the player walked ${walked} from [${from}] to [${to}]`);
  });

  test('turning the phone turns the view when the gyroscope is chosen', async (t) => {
    const page = await openGame(t, '?level=spine', { orientation: { alpha: 0, beta: 90, gamma: 0 } });
    assert.equal(await read(page, 'Canvas/Select/Look/NoGyro.active'), 'false');
    await press(page, 'Canvas/Select/Look/Gyro');
    assert.equal(await read(page, 'Game:GyroChecker.isGyro'), 'true');
    await startSearch(page);
    await waitFrames(page, 120);
    const before = vector(await read(page, 'Player/View.rotation'));
    const seen = await screen(page);
    await page.cdp.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 90, beta: 90, gamma: 0 });
    await waitFrames(page, 120);
    const after = vector(await read(page, 'Player/View.rotation'));
    // The phone held upright and turned a quarter round about the vertical: the view turns
    // a quarter round about the vertical too, and keeps looking level.
    const forward = ([x, y, z, w]) => [2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)];
    const [f0, f1] = [forward(before), forward(after)];
    assert.ok(Math.abs(f0[1]) < 0.2 && Math.abs(f1[1]) < 0.2, `the view looks level: [${f0}], then [${f1}]`);
    const yaw = (Math.abs(Math.atan2(f0[0] * f1[2] - f0[2] * f1[0], f0[0] * f1[0] + f0[2] * f1[2])) * 180) / Math.PI;
    assert.ok(yaw > 70 && yaw < 110, `the view turned ${yaw} degrees about the vertical, from [${before}] to [${after}]`);
    const share = changedShare(seen, await screen(page), [0, 150, 540, 620]);
    assert.ok(share > 0.03, `only ${share} of the view changed`);
  });

  test('without orientation readings the gyroscope is not offered', async (t) => {
    const page = await openGame(t, '?level=spine');
    assert.equal(await read(page, 'Canvas/Select/Look/NoGyro.active'), 'true');
    await press(page, 'Canvas/Select/Look/Gyro');
    assert.equal(await read(page, 'Game:GyroChecker.isGyro'), 'false');
  });

  test('the game and its sound pause while the page is out of sight', async (t) => {
    const page = await openGame(t, '?level=spine');
    await startSearch(page); // a touch: the sound runs
    await page.waitForFunction(
      () => Object.values(AL.contexts).some((c) => c && c.audioCtx && c.audioCtx.state === 'running'),
      { timeout: 10000 });
    const setHidden = (hidden) =>
      page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
    await setHidden(true);
    const frames = await page.evaluate(() => Module.seeker.frames);
    await page.waitForFunction(
      () => Object.values(AL.contexts).every((c) => !c || !c.audioCtx || c.audioCtx.state === 'suspended'),
      { timeout: 10000 });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await page.evaluate(() => Module.seeker.frames), frames, 'no frame runs while hidden');
    // Back in sight, the game and its sound go on.
    await setHidden(false);
    await waitFrames(page, 5);
    assert.equal(await read(page, 'Canvas/Game.active'), 'true');
    await page.waitForFunction(
      () => Object.values(AL.contexts).some((c) => c && c.audioCtx && c.audioCtx.state === 'running'),
      { timeout: 10000 });
  });

  test('a second tab of the game waits until the first is closed', async (t) => {
    // Each tab writes its whole copy of the saves back: two playing at once would undo
    // each other's progress.
    const first = await openGame(t);
    const second = await phonePage(first.browserContext());
    await second.goto(env.url);
    await second.waitForFunction(() => window.Module && Module.seeker && Module.seeker.waitingForOtherTab,
      { timeout: 20000 });
    assert.equal(await second.evaluate(() => Module.seeker.frames), 0);
    assert.match(await second.evaluate(() => document.getElementById('status').textContent), /another tab/);
    await first.close();
    await second.bringToFront();
    await waitFrames(second, 3);
    assert.equal(await read(second, 'Canvas/Menu.active'), 'true');
  });

  test('the camera screen shows the camera\'s picture', async (t) => {
    const page = await openGame(t, '?level=spine', { camera: true });
    await press(page, 'Canvas/Select/Camera');
    await page.waitForFunction(
      () => Module.ccall('seeker_read', 'string', ['string'], ['Canvas/CameraFeed/Feed:WebCamHandler.resultString']) ===
        '"no problems"', { timeout: 10000 });
    await page.waitForFunction(() => {
      const s = [...Module.seeker.camera.slots.values()][0];
      return s && s.lastTime >= 0;
    }, { timeout: 15000 });
    await waitFrames(page, 5);
    const shot = await screen(page);
    const [x, y, w, h] = await rectOf(page, 'Canvas/CameraFeed/Feed');
    assertPixel(shot, x + w * 0.25, y + h / 2, kCameraLeft, 24, 'the left of the picture');
    assertPixel(shot, x + w * 0.75, y + h / 2, kCameraRight, 24, 'the right of the picture');
  });

  test('a link opens in a new tab only when it is http or https', async (t) => {
    const page = await openGame(t);
    await press(page, 'Canvas/Menu/Link');
    assert.deepEqual(await page.evaluate(() => window.opened), ['https://example.org/seeker']);
    for (const url of ['javascript:alert(1)', 'file:///etc/passwd', 'data:text/html,hi'])
      await call(page, 'seeker_open_link', null, ['string'], [url]);
    assert.deepEqual(await page.evaluate(() => window.opened), ['https://example.org/seeker']);
    assert.ok(page.lines.some((l) => l.includes('Link refused') && l.includes('javascript:alert(1)')),
      'the refusal is in the log');
  });

  test('the game keeps local time in the browser\'s zone', async (t) => {
    // Zones without summer time, so that the offset is the same on any day.
    for (const [zone, minutes] of [['Asia/Tokyo', 540], ['America/Bogota', -300], ['UTC', 0]]) {
      const page = await openGame(t, '', { zone });
      assert.equal(await call(page, 'seeker_local_offset_minutes', 'number', [], []), minutes, zone);
      const named = page.lines.find((l) => l.includes('Browser: playing'));
      assert.ok(named && named.includes(`(zone ${zone})`), `the log names ${zone}: ${named}`);
    }
  });
});
