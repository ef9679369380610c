// What the browser tests do to the game's page: wait for it, hold its frames,
// touch it, hide it. `browser` is a devtools.mjs Browser attached to the page.

// Thrown, so that the browser and the server are closed on the way out.
export class Failure extends Error {}
export function fail(message) {
  throw new Failure(message);
}

export const SKIPPED = 77;
export function skip(message) {
  if (process.env.TW_REQUIRE_WEB) fail(message);
  console.log(`SKIPPED: ${message}`);
  process.exit(SKIPPED);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until the page's expression is truthy; returns its value.
export async function until(browser, expression, what, seconds = 60) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await browser.evaluate(expression);
    if (value) return value;
    if (Date.now() > deadline) fail(`timed out waiting for ${what}`);
    await sleep(10);
  }
}

// Runs the game to `frame` and holds it there.
export async function holdAt(browser, frame) {
  await browser.evaluate(`tidewyn.holdAt(${frame})`);
  const reached = await until(browser, `tidewyn.frames() >= ${frame} && tidewyn.frames()`, `frame ${frame}`);
  if (reached !== frame) fail(`the page ran to frame ${reached} past the hold at ${frame}`);
}

// Headless Chromium keeps its page in sight, so the page is told it is hidden
// and gets the event a hidden tab gets.
export async function setHidden(browser, hidden) {
  await browser.evaluate(`(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${hidden ? 'hidden' : 'visible'}' });
    document.dispatchEvent(new Event('visibilitychange'));
  })()`);
}

// One finger (id 1), in CSS pixels of the page.
export async function touch(browser, type, x, y) {
  await browser.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
}
