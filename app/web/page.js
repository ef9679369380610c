// The page around the game: reads the query, keeps the site for offline play
// (sw.js), shows the loading bar, starts sound on the first touch and asks
// for fullscreen, a landscape lock and a screen that stays on, keeps a
// history entry for the back gesture, offers the shared picture, names what
// went wrong when the game cannot start, and gives tests a window onto the
// game (window.tidewyn). The game's side is engine/host/web/web_page.cpp.
//
// Query options (each optional):
//   ?letterbox        keep the design frame's shape, with black bars (default: fill the window)
//   ?seed=N           seed of the random source
//   ?mute             sound and music off
//   ?verbose          every log line in the console, not only the warnings
//   ?script=FILE      play an input script from the site, as the headless runner
//                     does; its screenshots land in tidewyn.shots
'use strict';

(function () {
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = document.getElementById('loading-fill');
  const loadingText = document.getElementById('loading-text');
  const started = performance.now();
  let page = 0;  // the game's WebPage, once it runs
  const lastLines = [];

  const args = ['--shots', '/shots'];
  if (query.has('letterbox')) args.push('--letterbox');
  if (query.has('mute')) args.push('--mute');
  if (query.has('verbose')) args.push('--verbose');
  if (query.get('seed')) args.push('--seed', query.get('seed'));
  const scriptUrl = query.get('script');
  if (scriptUrl) args.push('--script', '/script.txt');

  function problem(text, title) {
    if (title) document.getElementById('problem-title').textContent = title;
    document.getElementById('problem-text').textContent = text;
    document.getElementById('problem').hidden = false;
    loading.classList.add('done');
    tidewyn.problem = text;
  }
  function showProgress(what, done, total) {
    const percent = Math.min(100, Math.round((100 * done) / Math.max(1, total)));
    fill.style.width = percent + '%';
    loadingText.textContent = what + ' ' + percent + '%';
  }
  // Until the first frame, anything that goes wrong is the reason the game
  // does not start: the page says it instead of loading for ever.
  window.addEventListener('error', function (event) {
    if (tidewyn.firstFrameMs === null && !tidewyn.problem)
      problem('The game\'s files did not load: ' + (event.message || 'an error') +
              (event.filename ? ' (' + event.filename.split('/').pop() + ')' : ''));
  });
  window.addEventListener('unhandledrejection', function (event) {
    const why = event.reason;
    if (tidewyn.firstFrameMs === null && !tidewyn.problem) problem(String((why && why.message) || why));
  });

  // --- sound ----------------------------------------------------------------
  // Browsers start an audio context only from a touch, a click or a key; the
  // game opens its device before any, so the first one resumes it.
  let heard = 0;
  let analyser = null;
  let listened = null;  // the mixer's node the analyser listens to
  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function resumeSound() {
    const ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume();
  }
  // Counts moments at which the mixer's output carried sound, so a test can
  // tell that sound really reaches the speakers' side of the page.
  setInterval(function () {
    const ctx = audioContext();
    const node = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
    if (!ctx || !node || ctx.state !== 'running') return;
    if (listened !== node) {
      // The first time, or the device was opened again.
      analyser = ctx.createAnalyser();
      analyser.fftSize = 2048;
      node.connect(analyser);
      listened = node;
    }
    const samples = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(samples);
    if (samples.some((s) => s !== 0)) heard += 1;
  }, 200);

  // --- the back gesture -----------------------------------------------------
  // One history entry of our own: the browser's back takes it, the game gets
  // its back key, and the entry is laid again, so the gesture never leaves the
  // page while a child plays. Where the game would leave (the title's back key
  // asks for the exit dialog, which a page does not have) the entry is taken
  // away: the next back gesture leaves the page. A touch lays it again.
  // (Browsers skip entries laid by a page nobody touched, so the first one
  // waits for a touch.)
  let armed = false;
  let ownPop = false;
  function armBack() {
    if (armed) return;
    history.pushState({ tidewyn: true }, '');
    armed = true;
  }
  window.addEventListener('popstate', function () {
    if (ownPop) {
      ownPop = false;
      return;
    }
    if (!armed) return;
    armed = false;
    if (!page) return;
    Module._page_back();
    tidewyn.backs += 1;
    armBack();
  });
  function exitAsked() {
    if (!armed) return;
    armed = false;
    ownPop = true;
    history.back();
  }

  for (const type of ['pointerup', 'touchend', 'mousedown', 'keydown']) {
    window.addEventListener(type, function () {
      resumeSound();
      armBack();
      if (type === 'touchend') firstTouch();
    }, { capture: true, passive: true });
  }

  // --- a tablet held by a child ------------------------------------------------
  // On the first touch (browsers allow these only from one): the whole screen,
  // held in landscape, kept on while the game is in sight. A mouse asks for
  // none of it. Each is skipped quietly where the browser says no.
  let touched = false;
  const wake = { wanted: false, lock: null, asked: 0, held: 0, released: 0 };
  function firstTouch() {
    if (touched) return;
    touched = true;
    const root = document.documentElement;
    const installed = window.matchMedia && matchMedia('(display-mode: fullscreen)').matches;
    if (!installed && !document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({ navigationUI: 'hide' }).then(lockLandscape, (err) => {
        console.log('page: no fullscreen here (' + err.message + ')');
      });
    } else {
      lockLandscape();
    }
    wake.wanted = true;
    keepAwake();
  }
  function lockLandscape() {
    if (!screen.orientation || !screen.orientation.lock) return;
    screen.orientation.lock('landscape').then(() => console.log('page: held in landscape'),
      (err) => console.log('page: the screen may turn (' + err.message + ')'));
  }
  async function keepAwake() {
    if (!wake.wanted || wake.lock || document.visibilityState !== 'visible' || !navigator.wakeLock) return;
    wake.asked += 1;
    let lock;
    try {
      lock = await navigator.wakeLock.request('screen');
    } catch (err) {
      console.log('page: the screen may dim (' + err.name + ': ' + err.message + ')');
      return;
    }
    wake.lock = lock;
    wake.held += 1;
    lock.addEventListener('release', () => {
      wake.released += 1;
      if (wake.lock === lock) wake.lock = null;
    });
    if (document.visibilityState !== 'visible') lock.release();
  }
  // A hidden tab lets the screen sleep; shown again, it is kept on again.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible') keepAwake();
    else if (wake.lock) wake.lock.release();
  });
  // No context menu on a long press or a right click.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- the shared picture ---------------------------------------------------
  function offerPicture(path) {
    let bytes;
    try {
      bytes = Module.FS.readFile(path);
    } catch (err) {
      console.warn('page: no picture to offer at ' + path);
      return;
    }
    // The game names it .png whatever it holds; share and save it as what it is.
    const jpeg = bytes[0] === 0xff && bytes[1] === 0xd8;
    const base = path.split('/').pop().replace(/\.[^.]*$/, '');
    const name = base + (jpeg ? '.jpg' : '.png');
    const file = new File([bytes], name, { type: jpeg ? 'image/jpeg' : 'image/png' });
    const note = function (how) {
      tidewyn.offered.push({ how: how, name: name, bytes: bytes.length });
      console.log('page: picture ' + name + ' (' + bytes.length + ' bytes): ' + how);
    };
    const download = function () {
      const url = URL.createObjectURL(file);
      const a = document.createElement('a');
      a.href = url;
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      note('download');
    };
    if (navigator.canShare && navigator.canShare({ files: [file] })) {
      navigator.share({ files: [file], title: 'My picture' }).then(
        () => note('shared'),
        (err) => (err && err.name === 'AbortError' ? note('share cancelled') : download()));
    } else {
      download();
    }
  }

  // --- what tests and curious players can read -------------------------------
  window.tidewyn = {
    ready: false,
    firstFrameMs: null,
    problem: null,
    // 'none' (no service worker here: not https, nor localhost), 'caching',
    // 'ready' (this start came from the cache), 'failed' (from the network),
    // 'taking over' (a new build, then a fresh start); `update` once a new
    // build is cached for the next start.
    offline: { state: 'none', update: false },
    wake: () => ({ asked: wake.asked, held: wake.held, released: wake.released, holding: !!wake.lock }),
    ended: false,
    shots: [],
    offered: [],
    backs: 0,
    frames: () => (page ? Module._page_frames(page) : 0),
    // Runs no game step past frame n (n < 0: run freely).
    holdAt: (n) => page && Module._page_hold_at(page, n),
    sound: function () {
      const ctx = audioContext();
      return {
        effects: page ? Module._page_effects_started(page) : 0,
        music: page ? Module._page_music_started(page) : 0,
        context: ctx ? ctx.state : 'none',
        heard: heard,
      };
    },
    canvasPixels: () => [canvas.width, canvas.height],
    // A screenshot the script asked for, as base64 PNG.
    shot: function (name) {
      const bytes = Module.FS.readFile('/shots/' + name + '.png');
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    },
  };

  // --- the game module --------------------------------------------------------
  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [function () {
      if (!scriptUrl) return;
      // The script must be in the file system before the game reads its command line.
      Module.addRunDependency('script');
      fetch(scriptUrl).then((r) => {
        if (!r.ok) throw new Error('no script at ' + scriptUrl + ' (' + r.status + ')');
        return r.text();
      }).then((text) => {
        Module.FS.writeFile('/script.txt', text);
        Module.removeRunDependency('script');
      }, (err) => problem(String(err.message || err)));
    }],
    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      lastLines.push(text);
      if (lastLines.length > 5) lastLines.shift();
      console.warn(text);
    },
    setStatus: function (text) {
      const m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m) {
        showProgress('Loading…', Number(m[1]), Number(m[2]));
      } else if (text) {
        loadingText.textContent = 'Starting…';
      }
    },
    onAbort: (what) => problem(String(what)),
    postRun: [function () {
      // main() has returned or handed its frames to the browser.
      if (page) return;
      const said = lastLines.join('\n');
      problem(/OpenGL|EGL/.test(said)
        ? 'This browser gives the page no WebGL, which the game draws with (it may be switched off). ' + said
        : said || 'It stopped before its first frame.');
    }],
    pageReady: function (pointer) {
      page = pointer;
      tidewyn.ready = true;
    },
    pageFirstFrame: function () {
      tidewyn.firstFrameMs = Math.round(performance.now() - started);
      loading.classList.add('done');
      console.log('page: first frame after ' + tidewyn.firstFrameMs + ' ms');
    },
    pageShot: (path) => tidewyn.shots.push(path.split('/').pop().replace(/\.png$/, '')),
    pageOffer: offerPicture,
    pageExitAsked: exitAsked,
    pageEnded: function () {
      tidewyn.ended = true;
    },
  };

  // --- offline play ------------------------------------------------------------
  // The service worker keeps the whole build (sw.js says how). Before the
  // game's files load, this start settles which build it runs: a new one
  // cached at an earlier visit takes over and the page starts again from it;
  // on a first visit the worker caches everything (the bar shows it) and the
  // game then loads from that cache. Without a worker the game loads from the
  // network as any page does.
  function whenControlled(seconds) {
    return new Promise((resolve) => {
      navigator.serviceWorker.addEventListener('controllerchange', () => resolve(true), { once: true });
      if (seconds) setTimeout(() => resolve(!!navigator.serviceWorker.controller), seconds * 1000);
    });
  }
  function whenSettled(worker) {
    return new Promise((resolve) => {
      const look = () => {
        if (worker.state === 'redundant') resolve(false);
        // Activated: it claims this page at once (or it was loaded past it).
        if (worker.state === 'activated') whenControlled(3).then(resolve);
      };
      worker.addEventListener('statechange', look);
      whenControlled().then(() => resolve(true));
      look();
    });
  }
  async function settleBuild() {
    if (!('serviceWorker' in navigator)) return;
    const workers = navigator.serviceWorker;
    workers.addEventListener('message', (event) => {
      const m = event.data;
      if (!m || !m.tidewyn) return;
      if (m.caching && tidewyn.offline.state === 'caching') showProgress('Saving the game for offline play…', m.caching.done, m.caching.total);
      if (m.failed) console.warn('page: the game was not saved for offline play: ' + m.failed);
    });
    workers.startMessages();
    let registration;
    try {
      registration = await workers.register('sw.js');
    } catch (err) {
      tidewyn.offline.state = 'failed';
      console.warn('page: no offline play (' + err.message + ')');
      return;
    }
    if (workers.controller && registration.waiting) {
      tidewyn.offline.state = 'taking over';
      console.log('page: a new build was saved at an earlier visit; starting it');
      const taken = whenControlled(10);
      registration.waiting.postMessage({ tidewyn: 'take over' });
      await taken;
      location.reload();
      return new Promise(() => {});  // nothing of this build loads any more
    }
    if (!workers.controller) {
      const worker = registration.installing || registration.waiting || registration.active;
      tidewyn.offline.state = 'caching';
      if (worker === registration.waiting) worker.postMessage({ tidewyn: 'take over' });
      if (!(worker && (await whenSettled(worker)))) {
        tidewyn.offline.state = 'failed';
        return;
      }
      // In charge only once every file is in: the bar ends full even when
      // the worker's last count comes after this.
      showProgress('Saving the game for offline play…', 1, 1);
    }
    tidewyn.offline.state = 'ready';
    // A build put on the server since is saved now for the next start (the
    // browser may have begun that before this page listened).
    const watch = (next) => {
      if (!next) return;
      const look = () => {
        if (next.state !== 'installed' || tidewyn.offline.update) return;
        tidewyn.offline.update = true;
        console.log('page: a new build is saved; it starts next time');
      };
      next.addEventListener('statechange', look);
      look();
    };
    registration.addEventListener('updatefound', () => watch(registration.installing));
    watch(registration.installing || registration.waiting);
    registration.update().catch(() => {});
  }

  function loadGame() {
    for (const src of ['pack.js', 'tidewyn.js']) {
      const s = document.createElement('script');
      s.src = src;
      s.async = false;  // in this order: the pack's loader first
      s.onerror = () => problem('Could not load ' + src + ' from ' + location.host + '.');
      document.body.appendChild(s);
    }
  }

  if (location.protocol === 'file:') {
    // The browser would load this page and then refuse it the game's files.
    problem('This page was opened as a file, and a browser loads no game from there. ' +
            'Open it through a web server, e.g. scripts/web, which prints the address to open.',
            'The game cannot start from a file.');
  } else if (typeof WebAssembly !== 'object') {
    problem('This browser cannot run WebAssembly, which the game is made of. A current Chromium, Firefox or Safari can.');
  } else {
    settleBuild().then(loadGame, (err) => {
      console.warn('page: no offline play (' + (err && err.message) + ')');
      loadGame();
    });
  }
})();
