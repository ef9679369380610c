// The browser build in headless Chromium, played with real touch events, against
// the native headless runner playing the same plan:
//   node web_page_test.mjs --site DIR --tidewyn EXE --work DIR [--scale N]
// Both runs follow one plan of frame-exact steps. The native one gets it as an
// input script; in the page, the test holds the game's frames at each step's
// frame (tidewyn.holdAt), then sends DevTools touches, the back gesture or takes
// a screenshot. The screenshots of the title, the level selection, the painted
// colouring book and the level selection after the back gesture must match the
// native ones within a per-pixel tolerance (two rasterisers never agree to the
// bit). Also: sound starts with the first touch and is heard, the share item
// offers the picture as a download, the back gesture stays on the page.
// Exit code 77 (skipped) without a built site or a chromium, unless
// TW_REQUIRE_WEB is set.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { Browser, findChromium } from './devtools.mjs';
import { Failure, fail, holdAt, setHidden, skip, touch, until } from './page_play.mjs';
import { comparePictures, readPng } from './png.mjs';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const scale = Number(options.scale || 1);
const work = path.resolve(options.work || 'web-page-test');

// Rasterisers differ on edges and gradients by a few levels; a missing sprite,
// a wrong colour, a shifted layout or a missing stroke moves far more pixels.
const kThreshold = 48;    // largest channel difference a pixel may have
const kOffShare = 0.004;  // share of pixels allowed past it

const frame = (seconds) => Math.round(seconds * 60);
const plan = [
  { at: frame(3.0), shot: 'title' },
  { at: frame(3.2), tap: [684, 430] },  // Play
  { at: frame(5.5), shot: 'level_selection' },
  { at: frame(5.7), tap: [512, 550] },  // level 3, the colouring book
  { at: frame(8.0), drag: [380, 420, 620, 380], frames: 36 },
  { at: frame(9.0), shot: 'painted' },
  { at: frame(9.2), tap: [40, 75] },    // the settings row
  { at: frame(10.5), tap: [336, 73] },  // share
  { at: frame(11.0), back: true },      // the browser's back gesture
  { at: frame(13.5), shot: 'level_selection_again' },
  { at: frame(14.0), hide: true },      // the tab goes out of sight...
  { at: frame(15.0), show: true },      // ...and comes back: no time passed for the game
  { at: frame(16.0), shot: 'after_background' },
];

function nativeScript() {
  const at = (f) => `at ${(f / 60).toFixed(6)}`;
  const lines = ['seed 1'];
  for (const step of plan) {
    if (step.shot) lines.push(`${at(step.at)} screenshot ${step.shot}`);
    if (step.tap) lines.push(`${at(step.at)} tap ${step.tap.join(' ')}`);
    if (step.drag) lines.push(`${at(step.at)} drag ${step.drag.join(' ')} ${(step.frames / 60).toFixed(6)}`);
    if (step.back) lines.push(`${at(step.at)} back`);
    if (step.hide) lines.push(`${at(step.at)} background`);
    if (step.show) lines.push(`${at(step.at)} foreground`);
  }
  lines.push(`${at(plan.at(-1).at + 6)} quit`);
  return lines.join('\n') + '\n';
}

function runNative() {
  const dir = path.join(work, 'native');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(work, 'plan.txt'), nativeScript());
  const run = spawnSync(options.tidewyn, [
    '--headless', '--script', path.join(work, 'plan.txt'), '--shots', dir,
    '--data-dir', path.join(work, 'native-data'), '--window', `${1024 * scale}x${768 * scale}`,
  ], { encoding: 'utf8' });
  fs.writeFileSync(path.join(work, 'native.log'), `${run.stdout}${run.stderr}`);
  if (run.status !== 0) fail(`the native run exited with ${run.status} (${path.join(work, 'native.log')})`);
  return dir;
}

// The site as any static server would serve it, on a free loopback port.
const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.txt': 'text/plain',
};
// `extra` adds files from elsewhere by URL path.
function serve(root, extra) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://site').pathname);
    const file = extra[name] || path.join(root, path.normalize(name === '/' ? '/index.html' : name));
    if (!extra[name] && !file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
      response.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function main() {
  // Until it passes: a run that stops half-way (a promise nobody settles) fails.
  process.exitCode = 1;
  const site = path.resolve(options.site || '');
  if (!fs.existsSync(path.join(site, 'index.html')) || !fs.existsSync(path.join(site, 'tidewyn.wasm')))
    skip(`no browser build in ${site} (scripts/web --build)`);
  const chromium = findChromium();
  if (!chromium) skip('no chromium on PATH (scripts/install-deps)');
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(path.join(work, 'web'), { recursive: true });
  const native = runNative();

  const server = await serve(site, { '/plan.txt': path.join(work, 'plan.txt') });
  const browser = await Browser.launch(chromium);
  const consoleLines = [];
  const errors = [];
  browser.onEvent((method, params) => {
    if (method === 'Runtime.consoleAPICalled') consoleLines.push(params.args.map((a) => a.value ?? a.description).join(' '));
    if (method === 'Runtime.exceptionThrown') errors.push(params.exceptionDetails.exception?.description || params.exceptionDetails.text);
  });
  const downloads = path.join(work, 'downloads');
  try {
    await browser.send('Runtime.enable');
    await browser.send('Page.enable');
    await browser.send('Emulation.setDeviceMetricsOverride', { width: 1024, height: 768, deviceScaleFactor: scale, mobile: false });
    await browser.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads }, true);
    const url = `http://127.0.0.1:${server.address().port}/index.html`;
    await browser.send('Page.navigate', { url });
    await play(browser, native, downloads, url);
    await playScript(browser, native, url);
    await playLetterboxed(browser, native, url);
    if (errors.length) fail(`the page threw: ${errors.join(' | ')}`);
  } finally {
    fs.writeFileSync(path.join(work, 'console.log'), consoleLines.join('\n') + '\n');
    await browser.close();
    server.close();
  }
  console.log('PASS');
  process.exitCode = 0;
}

async function play(browser, native, downloads, url) {
  await until(browser, 'window.tidewyn && tidewyn.ready', 'the game to start');
  await browser.evaluate(`tidewyn.holdAt(${plan[0].at})`);
  const firstFrameMs = await until(browser, 'tidewyn.firstFrameMs', 'the first frame');
  const pixels = await browser.evaluate('tidewyn.canvasPixels()');
  if (pixels[0] !== 1024 * scale || pixels[1] !== 768 * scale)
    fail(`the canvas has ${pixels.join('x')} pixels for a 1024x768 window at ${scale} device pixels per CSS pixel`);
  const before = await browser.evaluate('tidewyn.sound()');
  if (before.context === 'running') fail('the audio context ran before any touch');

  let touched = false;
  for (const step of plan) {
    if (step.shot) {
      // A screenshot shows the frame drawn after the one it was asked at.
      await holdAt(browser, step.at + 1);
      const { data } = await browser.send('Page.captureScreenshot', { format: 'png' });
      fs.writeFileSync(path.join(work, 'web', `${step.shot}.png`), Buffer.from(data, 'base64'));
      const web = readPng(Buffer.from(data, 'base64'));
      const ref = readPng(fs.readFileSync(path.join(native, `${step.shot}.png`)));
      const d = comparePictures(web, ref, kThreshold);
      if (d.sizeMismatch) fail(`${step.shot}: the page's screenshot is ${d.sizeMismatch} native`);
      console.log(`${step.shot}: ${(100 * d.offShare).toFixed(3)}% of pixels off by more than ${kThreshold}, mean difference ${d.meanDifference.toFixed(2)}`);
      if (d.offShare > kOffShare) fail(`${step.shot} differs from the native screenshot (${path.join(work, 'web')})`);
      continue;
    }
    await holdAt(browser, step.at);
    if (step.tap) {
      await touch(browser, 'touchStart', ...step.tap);
      await touch(browser, 'touchEnd');
    } else if (step.drag) {
      const [x0, y0, x1, y1] = step.drag;
      await touch(browser, 'touchStart', x0, y0);
      for (let k = 1; k <= step.frames; ++k) {
        await holdAt(browser, step.at + k);
        await touch(browser, 'touchMove', x0 + ((x1 - x0) * k) / step.frames, y0 + ((y1 - y0) * k) / step.frames);
      }
      await touch(browser, 'touchEnd');
    } else if (step.back) {
      const backs = await browser.evaluate('tidewyn.backs');
      await browser.evaluate('history.back()');
      await until(browser, `tidewyn.backs > ${backs}`, 'the back gesture to reach the game');
      if ((await browser.evaluate('location.href')) !== url) fail('the back gesture left the page');
      if (!(await browser.evaluate('history.state && history.state.tidewyn')))
        fail('no history entry for the next back gesture');
    } else if (step.hide) {
      await setHidden(browser, true);
      // Music and effects pause at once: what the page hears stops growing.
      await new Promise((resolve) => setTimeout(resolve, 400));
      const a = (await browser.evaluate('tidewyn.sound()')).heard;
      await new Promise((resolve) => setTimeout(resolve, 800));
      const b = (await browser.evaluate('tidewyn.sound()')).heard;
      if (b !== a) fail(`sound went on in a hidden tab (heard ${a}, then ${b})`);
    } else if (step.show) {
      await setHidden(browser, false);
    }
    if (!touched) {
      touched = true;
      const sound = await until(browser, 'tidewyn.sound().context === "running" && tidewyn.sound().heard > 0 && tidewyn.sound()',
                                'sound after the first touch', 20);
      if (!sound.effects || !sound.music) fail(`no effect or no music started: ${JSON.stringify(sound)}`);
    }
  }

  const offered = await until(browser, 'tidewyn.offered.length && tidewyn.offered', 'the picture to be offered');
  const picture = path.join(downloads, offered[0].name);
  const deadline = Date.now() + 10000;
  while (!fs.existsSync(picture) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
  if (offered[0].how !== 'download' || !fs.existsSync(picture)) fail(`the picture was not downloaded: ${JSON.stringify(offered)}`);
  const jpeg = fs.readFileSync(picture);
  if (jpeg.length !== offered[0].bytes || jpeg[0] !== 0xff || jpeg[1] !== 0xd8) fail(`${picture} is not the JPEG the game saved`);

  const sound = await browser.evaluate('tidewyn.sound()');
  // What a browser downloads: the files, not their compressed copies beside them.
  const site = fs.readdirSync(options.site, { recursive: true })
    .map((f) => path.join(options.site, f))
    .filter((f) => fs.statSync(f).isFile() && !/\.(gz|br)$/.test(f))
    .reduce((n, f) => n + fs.statSync(f).size, 0);
  console.log(`first frame after ${firstFrameMs} ms; site ${(site / 1e6).toFixed(1)} MB; ` +
              `sound: ${sound.effects} effects, ${sound.music} music tracks, heard ${sound.heard} times`);
}

// The same plan as an input script named in the query: it plays as the headless
// runner plays it, frame for frame, and its screenshots are the native ones.
async function playScript(browser, native, url) {
  await browser.send('Page.navigate', { url: `${url}?script=plan.txt` });
  await until(browser, 'window.tidewyn && tidewyn.ended', 'the scripted run to end', 120);
  for (const step of plan.filter((s) => s.shot)) {
    const shot = Buffer.from(await browser.evaluate(`tidewyn.shot('${step.shot}')`), 'base64');
    fs.writeFileSync(path.join(work, 'web', `script_${step.shot}.png`), shot);
    const d = comparePictures(readPng(shot), readPng(fs.readFileSync(path.join(native, `${step.shot}.png`))), kThreshold);
    if (d.sizeMismatch) fail(`scripted ${step.shot}: the page's screenshot is ${d.sizeMismatch} native`);
    console.log(`scripted ${step.shot}: ${(100 * d.offShare).toFixed(3)}% of pixels off, mean difference ${d.meanDifference.toFixed(2)}`);
    if (d.offShare > kOffShare) fail(`the scripted ${step.shot} differs from the native screenshot (${path.join(work, 'web')})`);
  }
}

// ?letterbox in a wider window: the game keeps its shape in the middle, with
// black bars beside it.
async function playLetterboxed(browser, native, url) {
  const bar = 128;
  await browser.send('Emulation.setDeviceMetricsOverride', { width: 1024 + 2 * bar, height: 768, deviceScaleFactor: scale, mobile: false });
  await browser.send('Page.navigate', { url: `${url}?letterbox` });
  await until(browser, 'window.tidewyn && tidewyn.ready', 'the letterboxed game to start');
  const title = plan.find((s) => s.shot === 'title');
  await holdAt(browser, title.at + 1);
  const pixels = await browser.evaluate('tidewyn.canvasPixels()');
  if (pixels.join() !== [(1024 + 2 * bar) * scale, 768 * scale].join()) fail(`the letterboxed canvas has ${pixels.join('x')} pixels`);
  const { data } = await browser.send('Page.captureScreenshot', { format: 'png' });
  fs.writeFileSync(path.join(work, 'web', 'letterbox_title.png'), Buffer.from(data, 'base64'));
  const shot = readPng(Buffer.from(data, 'base64'));
  const crop = (x0, width) => {
    const rgba = Buffer.alloc(width * shot.height * 4);
    for (let y = 0; y < shot.height; ++y) shot.rgba.copy(rgba, y * width * 4, (y * shot.width + x0) * 4, (y * shot.width + x0 + width) * 4);
    return { width, height: shot.height, rgba };
  };
  const black = { width: bar * scale, height: shot.height, rgba: Buffer.alloc(bar * scale * shot.height * 4, 0) };
  for (let i = 3; i < black.rgba.length; i += 4) black.rgba[i] = 255;
  const left = comparePictures(crop(0, bar * scale), black, 8), right = comparePictures(crop((bar + 1024) * scale, bar * scale), black, 8);
  if (left.offShare || right.offShare) fail('the letterbox bars are not black');
  const d = comparePictures(crop(bar * scale, 1024 * scale), readPng(fs.readFileSync(path.join(native, 'title.png'))), kThreshold);
  console.log(`letterboxed title: ${(100 * d.offShare).toFixed(3)}% of pixels off, mean difference ${d.meanDifference.toFixed(2)}`);
  if (d.offShare > kOffShare) fail('the letterboxed title differs from the native screenshot');
}

main().catch((error) => {
  console.error(`FAIL: ${error instanceof Failure ? error.message : error.stack || error}`);
  process.exit(1);
});
