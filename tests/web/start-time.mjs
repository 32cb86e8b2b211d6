// Measures the page's start in headless Chromium: N loads, each in a fresh profile's tab
// (nothing cached, no saves), from the navigation's start to the first drawn frame, with the
// moments between (the page's marks: the files fetched, the saves loaded, main(), the
// window, the world, the level). The first load also starts the browser's own processes.
//
//   node tests/web/start-time.mjs [N] [QUERY]   (after make web; e.g. 7 '?level=spine')
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { phonePage, start } from './browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const runs = Number(process.argv[2] || 7);
const query = process.argv[3] || '';
const env = await start(process.env.SEEKER_WEB_DIR || path.join(root, 'build-web', 'web'));
const firsts = [];
try {
  for (let i = 0; i < runs; ++i) {
    const context = await env.browser.createBrowserContext();
    const page = await phonePage(context);
    await page.goto(env.url + query);
    await page.waitForFunction(() => window.Module && Module.seeker && Module.seeker.frames > 0, { timeout: 60000 });
    const r = await page.evaluate(() => {
      const at = {};
      for (const e of performance.getEntriesByType('resource')) at[e.name.split('/').pop()] = Math.round(e.responseEnd);
      for (const [k, v] of Object.entries(Module.seeker.marks)) at[k] = Math.round(v);
      return { at, first: Math.round(Module.seeker.firstFrameMs) };
    });
    firsts.push(r.first);
    const steps = Object.entries(r.at).sort((a, b) => a[1] - b[1]).map(([k, v]) => `${k} ${v}`).join(', ');
    console.log(`load ${i + 1}: first frame at ${r.first} ms (${steps})`);
    await context.close();
  }
} finally {
  await env.close();
}
const sorted = [...firsts].sort((a, b) => a - b);
console.log(`start to the first drawn frame over ${runs} loads: median ${sorted[sorted.length >> 1]} ms, ` +
  `fastest ${sorted[0]} ms, slowest ${sorted[sorted.length - 1]} ms`);
