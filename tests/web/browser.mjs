// Headless Chromium for the browser tests: the system's chromium (or SEEKER_CHROMIUM, or
// the first chromium on PATH) started by puppeteer-core with a fresh profile, WebGL 2 on
// SwiftShader, a fake camera that shows a chosen picture, and a static server of the build.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../../scripts/web-serve.mjs';

export function findChromium() {
  if (process.env.SEEKER_CHROMIUM) return process.env.SEEKER_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch {}
  }
  throw new Error('no chromium on PATH (install the chromium package, or set SEEKER_CHROMIUM)');
}

/// Starts a server of `folder` and a browser. `profile`: a user-data folder to reuse (a
/// browser restart on the same profile keeps the saves); `camera`: a .y4m picture.
export async function start(folder, { profile, camera } = {}) {
  const server = await serve(folder, { port: 0, quiet: !process.env.SEEKER_SERVE_LOG });
  const ownProfile = !profile;
  const userDataDir = profile || mkdtempSync(path.join(os.tmpdir(), 'seeker-chromium-'));
  const args = [
    '--headless=new',
    '--disable-gpu',
    '--enable-unsafe-swiftshader',
    '--use-angle=swiftshader',
    '--disable-quic',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-extensions',
    '--use-fake-device-for-media-stream',
    '--use-fake-ui-for-media-stream',
    '--window-size=540,960',
  ];
  if (camera) args.push(`--use-file-for-fake-video-capture=${camera}`);
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir,
    args,
    defaultViewport: null,
    protocolTimeout: 120000,
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser,
    url,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
      if (ownProfile) rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

/// A page of a phone's size (CSS pixels, a device pixel ratio) with touch, its console
/// collected in `page.lines`.
export async function phonePage(browser, { width = 360, height = 640, scale = 1.5 } = {}) {
  const page = await browser.newPage();
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.lines.push('pageerror: ' + e.message + (process.env.SEEKER_STACKS ? '\n' + e.stack : '')));
  await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  page.cdp = cdp;
  return page;
}

export async function touch(page, type, points) {
  await page.cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 1, radiusY: 1, force: 1 })),
  });
}

/// A tap at CSS pixels (x, y), as a finger makes it.
export async function tap(page, x, y) {
  await touch(page, 'touchStart', [[x, y]]);
  await touch(page, 'touchEnd', []);
}

export const builtFolder = (root) => path.resolve(root, 'build-web');
export const exists = existsSync;
