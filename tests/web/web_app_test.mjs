// The site as a family's tablet meets it, in headless Chromium emulating a
// 1280x800 tablet at two device pixels per CSS pixel, with touch, the site
// served by scripts/web_server.py from a sub-path (/game/):
//   node web_app_test.mjs --site DIR --server web_server.py --sealer seal_site.py
//                         --worker sw.js.in --work DIR
// - the server: the browser's types, the compressed copies when accepted;
// - a first visit caches the whole site once (the bar shows it), and
//   Chromium's own installability check finds nothing missing;
// - an unchanged build is not fetched again;
// - with the server stopped and the network off, a reload starts the game; a
//   touch on Play reaches the level selection, the page is fullscreen and the
//   screen kept on from that first touch, let go while the tab is hidden (the
//   screen lock granted to the page as a tablet's browser grants it to a
//   visible one: headless Chromium asks nobody); in the hidden-object game
//   a finger that slides the magnifier onto a box and rests there makes the
//   box react within the five counted moves of the dwell, and the right box
//   opens;
// - a page opened from the disk says how to open it instead;
// - a new build with one asset changed: the next start still runs the old
//   build whole while the new one is cached, the start after runs the new one
//   whole. The second site is the first with one file's bytes changed inside
//   pack.data (same size, so pack.js is what the packer would write again) and
//   the build's last step (seal_site.py) run over it: it proves what the
//   worker and the page do with a new build, not the packer.
// Exit code 77 (skipped) without a built site or a chromium, unless
// TW_REQUIRE_WEB is set.
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { Browser, findChromium } from './devtools.mjs';
import { Failure, fail, holdAt, setHidden, skip, sleep, touch, until } from './page_play.mjs';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const work = path.resolve(options.work || 'web-app-test');
const root = path.join(work, 'root');
const served = path.join(root, 'game');
const kTablet = { width: 1280, height: 800, deviceScaleFactor: 2, mobile: true };
// The game's 1024x768 picture is stretched over the tablet's 1280x800.
const at = (x, y) => [(x * kTablet.width) / 1024, (y * kTablet.height) / 768];
const frame = (seconds) => Math.round(seconds * 60);
// The files of the game itself: a start must take all of them from one build.
const kGameFiles = ['pack.js', 'pack.data', 'tidewyn.js', 'tidewyn.wasm'];
// The asset the second build changes.
const kChanged = '/pack/Tool_Cmplt_Particle.plist';

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const buildOf = (site) => /const BUILD = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];

// --- the server -----------------------------------------------------------------
class Server {
  static async start(port = 0) {
    const child = spawn('python3', [options.server, '--site', root, '--port', String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
    const server = new Server(child);
    server.port = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
        if (m) resolve(Number(m[1]));
      });
      child.on('exit', (code) => reject(new Error(`the server exited (${code}): ${server.log}`)));
    });
    return server;
  }
  constructor(child) {
    this.child = child;
    this.log = '';
    child.stderr.on('data', (d) => { this.log += d; });
    this.exited = new Promise((resolve) => child.once('exit', resolve));
  }
  // Paths asked for since `from` (a length of the log).
  requests(from = 0) {
    return [...this.log.slice(from).matchAll(/"GET (\S+) HTTP/g)].map((m) => m[1].replace(/\?.*/, ''));
  }
  async stop() {
    this.child.kill();
    await this.exited;
  }
}

function get(port, file, encodings) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: `/game/${file}`, headers: encodings ? { 'Accept-Encoding': encodings } : {} }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

async function checkServer(port) {
  const types = { '': 'text/html', 'tidewyn.wasm': 'application/wasm', 'manifest.webmanifest': 'application/manifest+json',
                  'tidewyn.js': 'text/javascript', 'icons/icon-192.png': 'image/png' };
  const brotli = fs.existsSync(path.join(served, 'tidewyn.wasm.br'));
  for (const [file, type] of Object.entries(types)) {
    const plain = fs.readFileSync(path.join(served, file || 'index.html'));
    for (const accept of [undefined, 'gzip', 'gzip, deflate, br']) {
      const r = await get(port, file, accept);
      const what = `${file || '/'} (Accept-Encoding: ${accept || 'none'})`;
      if (r.status !== 200 || !r.headers['content-type'].startsWith(type)) fail(`${what}: ${r.status} ${r.headers['content-type']}`);
      const coding = r.headers['content-encoding'];
      const want = !accept || file.endsWith('.png') ? undefined : accept.includes('br') && brotli ? 'br' : 'gzip';
      if (coding !== want) fail(`${what} came as ${coding || 'itself'}, not ${want || 'itself'}`);
      const body = coding === 'br' ? zlib.brotliDecompressSync(r.body) : coding === 'gzip' ? zlib.gunzipSync(r.body) : r.body;
      if (!body.equals(plain)) fail(`${what}: not the file's bytes`);
    }
  }
  if ((await get(port, 'nothing-here')).status !== 404) fail('a missing file is not a 404');
  console.log(`server: types and ${brotli ? 'brotli and gzip' : 'gzip (no brotli here)'} copies as accepted`);
}

// --- the page ---------------------------------------------------------------------
// Per start of the page (a loader), what answered each file: its build (the
// worker stamps what it caches) or the network.
class Loads {
  constructor(browser) {
    this.byLoader = new Map();
    this.lines = [];
    this.errors = [];
    browser.onEvent((method, params) => {
      if (method === 'Network.responseReceived') {
        const name = new URL(params.response.url).pathname.replace(/^\/game\//, '');
        if (!this.byLoader.has(params.loaderId)) this.byLoader.set(params.loaderId, new Map());
        const headers = Object.fromEntries(Object.entries(params.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
        this.byLoader.get(params.loaderId).set(name, params.response.fromServiceWorker ? headers['x-tidewyn-build'] || 'worker?' : 'network');
      }
      if (method === 'Runtime.consoleAPICalled') this.lines.push(params.args.map((a) => a.value ?? a.description).join(' '));
      if (method === 'Runtime.exceptionThrown') this.errors.push(params.exceptionDetails.exception?.description || params.exceptionDetails.text);
    });
  }
  // The game files of the latest start that fetched any, and where from.
  async game(browser) {
    const loader = (await browser.send('Page.getFrameTree')).frameTree.frame.loaderId;
    return Object.fromEntries(kGameFiles.map((f) => [f, this.byLoader.get(loader)?.get(f)]));
  }
  since(count) {
    return this.lines.slice(count);
  }
}

async function start(browser, url, what) {
  await browser.send('Page.navigate', { url });
  await until(browser, 'window.tidewyn && (tidewyn.firstFrameMs !== null || tidewyn.problem)', what, 90);
  const problem = await browser.evaluate('tidewyn.problem');
  if (problem) fail(`${what}: the page says "${problem}"`);
}

async function firstVisit(browser, server, loads, url) {
  const from = server.log.length;
  await start(browser, url, 'the first visit');
  const offline = await browser.evaluate('tidewyn.offline.state');
  if (offline !== 'ready') fail(`first visit: offline play is "${offline}"`);
  const texts = await browser.evaluate('window.loadingTexts');
  const saving = texts.filter((t) => t.startsWith('Saving the game for offline play'));
  if (!saving.length || !saving.at(-1).endsWith(' 100%')) fail(`first visit: the bar never showed the caching to its end: ${texts.join(' | ')}`);
  // Everything once: the worker's copy is what the game loaded.
  const asked = server.requests(from);
  for (const f of kGameFiles) {
    const n = asked.filter((p) => p === `/game/${f}`).length;
    if (n !== 1) fail(`first visit: ${f} was fetched ${n} times`);
  }
  const game = await loads.game(browser);
  const build = buildOf(served);
  if (Object.values(game).some((b) => b !== build)) fail(`first visit: the game's files did not come from the cache of build ${build}: ${JSON.stringify(game)}`);
  const { installabilityErrors } = await browser.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length) fail(`not installable: ${JSON.stringify(installabilityErrors)}`);
  const manifest = await browser.send('Page.getAppManifest');
  if (manifest.errors.length) fail(`the manifest: ${JSON.stringify(manifest.errors)}`);
  const notFound = server.log.slice(from).split('\n').filter((l) => /" 404 /.test(l));
  if (notFound.length) fail(`first visit: not found: ${notFound.join(' | ')}`);
  console.log(`first visit: ${saving.length} steps of the caching bar; installable; first frame after ${await browser.evaluate('tidewyn.firstFrameMs')} ms`);

  const again = server.log.length;
  await start(browser, url, 'the second visit');
  const more = server.requests(again).filter((p) => p !== '/game/sw.js');
  if (more.length) fail(`an unchanged build was fetched again: ${more.join(' ')}`);
}

// The frame-exact play of the offline start (seeded; frames as the
// contact-sheet tour's). The finger slides the magnifier from its home to a
// box and rests there; returns the TAG counts the rest made.
async function restOnBox(browser, loads, startFrame, boxX) {
  const grip = at(187, 208);
  const path = [at(200, 300), at(230, 380), at(boxX, 451)];
  await holdAt(browser, startFrame);
  const before = loads.lines.length;
  await touch(browser, 'touchStart', ...grip);
  let f = startFrame;
  for (const p of path) {
    await holdAt(browser, (f += 3));
    await touch(browser, 'touchMove', ...p);
  }
  // The move is counted in the next frame; the four after it repeat it.
  const counts = [];
  for (let k = 1; k <= 6; ++k) {
    await holdAt(browser, f + k);
    const tags = loads.since(before).map((l) => /TAG(\d+)/.exec(l)).filter(Boolean).map((m) => Number(m[1]));
    counts.push(tags.at(-1) ?? 0);
  }
  await touch(browser, 'touchEnd');
  return counts;
}

async function offlineStart(browser, server, loads, url) {
  await server.stop();
  await browser.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await start(browser, url, 'the offline start');
  if ((await browser.evaluate('tidewyn.offline.state')) !== 'ready') fail('offline: not started from the cache');
  await holdAt(browser, frame(3.3));
  if ((await browser.evaluate('tidewyn.wake().asked')) !== 0) fail('the screen was kept on before any touch');
  const lines = loads.lines.length;
  await touch(browser, 'touchStart', ...at(684, 430));  // Play
  await touch(browser, 'touchEnd');
  await holdAt(browser, frame(5.5));
  if (!loads.since(lines).some((l) => /Level_Screen takes input/.test(l))) fail('offline: Play did not lead to the level selection');
  const wake = await until(browser, 'tidewyn.wake().held && tidewyn.wake()', 'the screen to be kept on after the first touch', 10);
  await setHidden(browser, true);
  const hidden = await until(browser, '!tidewyn.wake().holding && tidewyn.wake()', 'the screen lock to be let go in a hidden tab', 10);
  await setHidden(browser, false);
  const shown = await until(browser, 'tidewyn.wake().holding && tidewyn.wake()', 'the screen to be kept on again', 10);
  if (wake.asked !== 1 || hidden.released !== 1 || shown.held !== 2) fail(`the screen lock: ${JSON.stringify([wake, hidden, shown])}`);
  // Headless Chromium grants fullscreen; it has no screen to turn, so the
  // landscape lock is refused there (the page goes on without it).
  if (!(await browser.evaluate('!!document.fullscreenElement'))) fail('the first touch did not ask for the whole screen');
  console.log(`offline: first frame after ${await browser.evaluate('tidewyn.firstFrameMs')} ms; Play reached the level selection; ` +
              'fullscreen from the first touch, the screen kept on, let go when hidden, kept on when shown');

  await touch(browser, 'touchStart', ...at(300, 280));  // level 1
  await touch(browser, 'touchEnd');
  // Three tries, left, middle and right box, until one finds.
  let f = frame(12.0);
  for (const [i, boxX] of [240, 414, 601].entries()) {
    const counts = await restOnBox(browser, loads, f, boxX);
    const reacted = counts.findIndex((c) => c === 5 || c === 10);
    if (reacted < 0) fail(`a finger resting on box ${i + 1} made no reaction within the dwell: counts ${counts.join(' ')}`);
    if (reacted !== 4) fail(`box ${i + 1} reacted ${reacted + 1} frames after the slide, not 5 (counts ${counts.join(' ')})`);
    if (counts[reacted] === 10) {
      console.log(`hidden-object game: the finger resting on box ${i + 1} found it in 5 frames (counts ${counts.join(' ')})`);
      return;
    }
    console.log(`hidden-object game: box ${i + 1} is a wrong one: a miss after 5 frames of rest`);
    f += 60;
  }
  fail('no box was found');
}

async function fromDisk(browser) {
  await browser.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await browser.send('Page.navigate', { url: `file://${served}/index.html` });
  const text = await until(browser, 'window.tidewyn && tidewyn.problem', 'the message of a page opened from the disk', 20);
  const shown = await browser.evaluate('!document.getElementById("problem").hidden && document.getElementById("problem").innerText');
  if (!shown || !/web server/.test(shown) || !/scripts\/web/.test(text)) fail(`file://: the page says "${shown || text}"`);
  console.log('file://: the page says to open it through a web server');
}

// A copy of the site with the bytes of one asset inside pack.data changed
// (a newline of its XML made a space), sealed again.
function secondBuild(first) {
  const second = `${first}-next`;
  fs.cpSync(first, second, { recursive: true });
  const meta = /"filename": "([^"]+)", "start": (\d+), "end": (\d+)/g;
  const entry = [...fs.readFileSync(path.join(second, 'pack.js'), 'utf8').matchAll(meta)].find((m) => m[1] === kChanged);
  if (!entry) fail(`no ${kChanged} in pack.js`);
  const pack = fs.readFileSync(path.join(second, 'pack.data'));
  const [start, end] = [Number(entry[2]), Number(entry[3])];
  const newline = pack.indexOf(0x0a, start);
  if (newline < 0 || newline >= end - 1) fail(`${kChanged} has no line to change`);
  pack[newline] = 0x20;
  fs.writeFileSync(path.join(second, 'pack.data'), pack);
  const run = spawnSyncOk('python3', [options.sealer, '--site', second, '--worker', options.worker]);
  console.log(`second build: ${run.trim()}`);
  return { dir: second, asset: sha256(pack.subarray(start, end)) };
}

function spawnSyncOk(command, args) {
  const r = spawnSync(command, args, { encoding: 'utf8' });
  if (r.status !== 0) fail(`${command} ${args.join(' ')}: ${r.stderr}`);
  return r.stdout;
}

async function update(browser, port, loads, url) {
  const oldBuild = buildOf(served);
  const next = secondBuild(served);
  fs.renameSync(served, `${served}-old`);
  fs.renameSync(next.dir, served);
  const newBuild = buildOf(served);
  if (newBuild === oldBuild) fail('the changed asset did not change the build name');
  const server = await Server.start(port);
  try {
    // The next start: the old build, whole, while the new one is cached.
    await start(browser, url, 'the start after the update');
    const during = await loads.game(browser);
    if (Object.values(during).some((b) => b !== oldBuild)) fail(`the start after the update mixed builds: ${JSON.stringify(during)}`);
    await until(browser, 'tidewyn.offline.update', 'the new build to be cached', 60);
    // The start after that: the new build takes over before any game file loads.
    const lines = loads.lines.length;
    await start(browser, url, 'the start of the new build');
    await until(browser, 'tidewyn.offline.state === "ready"', 'the new build to run', 30);
    if (!loads.since(lines).some((l) => /a new build was saved at an earlier visit/.test(l))) fail('the new build did not take over');
    const after = await loads.game(browser);
    if (Object.values(after).some((b) => b !== newBuild)) fail(`the new build's start mixed builds: ${JSON.stringify(after)}`);
    const loaded = await browser.evaluate(`crypto.subtle.digest('SHA-256', Module.FS.readFile('${kChanged}')).then((d) =>
      Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, '0')).join(''))`);
    if (loaded !== next.asset) fail(`the new build runs with the old ${kChanged}`);
    // The start that handed over loaded no game file at all.
    for (const [loader, files] of loads.byLoader) {
      const builds = new Set(kGameFiles.map((f) => files.get(f)).filter(Boolean));
      if (builds.size > 1) fail(`a start (${loader}) took game files from two builds: ${JSON.stringify(Object.fromEntries(files))}`);
    }
    // Taking over ends by removing the old cache (the page may start first).
    const only = `caches.keys().then((k) => k.join() === 'tidewyn-${newBuild}')`;
    const deadline = Date.now() + 10000;
    while (!(await browser.evaluate(only))) {
      if (Date.now() > deadline) fail(`the caches left: ${(await browser.evaluate('caches.keys()')).join(', ')}`);
      await sleep(50);
    }
    console.log(`update: ${oldBuild} ran whole while ${newBuild} was cached; the start after ran ${newBuild} whole; one cache left`);
  } finally {
    await server.stop();
  }
}

async function main() {
  // Until it passes: a run that stops half-way (a promise nobody settles) fails.
  process.exitCode = 1;
  const site = path.resolve(options.site || '');
  if (!fs.existsSync(path.join(site, 'index.html')) || !fs.existsSync(path.join(site, 'sw.js')))
    skip(`no browser build in ${site} (scripts/web --build)`);
  const chromium = findChromium();
  if (!chromium) skip('no chromium on PATH (scripts/install-deps)');
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(root, { recursive: true });
  fs.cpSync(site, served, { recursive: true });

  let server = await Server.start();
  const port = server.port;
  const url = `http://127.0.0.1:${port}/game/?verbose&seed=1`;
  const browser = await Browser.launch(chromium);
  const loads = new Loads(browser);
  try {
    await checkServer(port);
    await browser.send('Runtime.enable');
    await browser.send('Page.enable');
    await browser.send('Network.enable');
    await browser.send('Emulation.setDeviceMetricsOverride', kTablet);
    await browser.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    // Headless Chromium asks nobody: the screen lock is granted as a tablet's browser grants it to a visible page.
    await browser.send('Browser.setPermission', { permission: { name: 'screen-wake-lock' }, setting: 'granted', origin: `http://127.0.0.1:${port}` }, true);
    await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: `
      window.loadingTexts = [];
      new MutationObserver(() => {
        const t = document.getElementById('loading-text');
        if (t && window.loadingTexts.at(-1) !== t.textContent) window.loadingTexts.push(t.textContent);
      }).observe(document, { subtree: true, childList: true, characterData: true });` });
    await firstVisit(browser, server, loads, url);
    await offlineStart(browser, server, loads, url);
    server = null;
    await fromDisk(browser);
    await update(browser, port, loads, url);
    if (loads.errors.length) fail(`the page threw: ${loads.errors.join(' | ')}`);
  } finally {
    fs.writeFileSync(path.join(work, 'console.log'), loads.lines.join('\n') + '\n');
    await browser.close();
    if (server) await server.stop();
  }
  console.log('PASS');
  process.exitCode = 0;
}

main().catch((error) => {
  console.error(`FAIL: ${error instanceof Failure ? error.message : error.stack || error}`);
  process.exit(1);
});
