// The page around the game: reads the query, shows the loading bar, starts
// sound on the first touch, keeps a history entry for the back gesture,
// offers the shared picture, and gives tests a window onto the game
// (window.tidewyn). The game's side is engine/host/web/web_page.cpp.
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

  function problem(text) {
    document.getElementById('problem-text').textContent = text;
    document.getElementById('problem').hidden = false;
    loading.classList.add('done');
  }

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
    }, { capture: true, passive: true });
  }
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
        const percent = Math.round((100 * Number(m[1])) / Math.max(1, Number(m[2])));
        fill.style.width = percent + '%';
        loadingText.textContent = 'Loading… ' + percent + '%';
      } else if (text) {
        loadingText.textContent = 'Starting…';
      }
    },
    onAbort: (what) => problem(String(what)),
    postRun: [function () {
      // main() has returned or handed its frames to the browser.
      if (!page) problem(lastLines.join('\n') || 'It stopped before its first frame.');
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

  for (const src of ['pack.js', 'tidewyn.js']) {
    const s = document.createElement('script');
    s.src = src;
    s.async = false;  // in this order: the pack's loader first
    s.onerror = () => problem('Could not load ' + src + '.');
    document.body.appendChild(s);
  }
})();
