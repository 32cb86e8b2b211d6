import { start, phonePage } from './browser.mjs';
const env = await start(process.argv[2], {});
try {
  for (let i = 0; i < 3; ++i) {
  const ctx = await env.browser.createBrowserContext();
  const page = await phonePage(ctx);
  await page.evaluateOnNewDocument(() => { window.marks = {}; const t = () => performance.now();
    Object.defineProperty(window, 'Module', { configurable: true, set(v) { v.preRun = [() => marks.preRun = t()]; const orig = v.onRuntimeInitialized; v.onRuntimeInitialized = () => { marks.runtime = t(); orig && orig(); }; delete window.Module; window.Module = v; }, get() { return undefined; } }); });
  await page.goto(env.url);
  await page.waitForFunction(() => window.Module && Module.seeker && Module.seeker.frames > 3, {timeout: 30000});
  const r = await page.evaluate(() => ({ marks, first: Module.seeker.firstFrameMs, res: performance.getEntriesByType('resource').map(e => [e.name.split('/').pop(), Math.round(e.startTime), Math.round(e.responseEnd)]), nav: Math.round(performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd) }));
  console.log(JSON.stringify(r));
  console.log(page.lines.filter(l => !l.includes('GL Driver')).join(' | '));
  await ctx.close();
  }
} finally { await env.close(); }
