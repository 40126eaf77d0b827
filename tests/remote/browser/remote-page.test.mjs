// The remote page in a real browser (Debian's Chromium, driven by playwright-core) in a phone's
// viewport, against a real engine behind the real remote server on 127.0.0.1 (RemoteTestHost):
// a wrong code, logging in, play sent as its command, a session name made of markup shown as
// text, scrubbing with preview frames, the offline indicator, and the lock-out.
//
// Environment: REMOTE_TEST_HOST (the host program), CLIPS_DIR (its clips), PLAYWRIGHT_DIR (where
// install-playwright put playwright-core), CHROMIUM (default /usr/bin/chromium).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const require = createRequire(path.join(process.env.PLAYWRIGHT_DIR ?? '.', 'package.json'));
const { chromium } = require('playwright-core');

// Bounds for a loaded two-core machine; the waits end as soon as the page is there.
const HOST_START_MS = 90000;
const PAGE_MS = 15000;
const MARKUP_NAME = '<img src=x onerror=alert(1)>';

// The test host: a child process that says "listening PORT CODE" and answers each command
// line with "ok COMMAND".
class Host {
  static async start() {
    const host = new Host();
    host.process = spawn(process.env.REMOTE_TEST_HOST, [process.env.CLIPS_DIR ?? ''], {
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    host.exited = new Promise((resolve) => host.process.once('exit', resolve));
    host.lines = readline.createInterface({ input: host.process.stdout })[Symbol.asyncIterator]();
    const first = await host.nextLine(HOST_START_MS);
    const match = /^listening (\d+) (\d{4})$/.exec(first ?? '');
    if (!match) {
      host.process.kill('SIGKILL');
      throw new Error(`the test host did not start: ${first}`);
    }
    host.base = `http://127.0.0.1:${match[1]}`;
    host.code = match[2];
    return host;
  }

  async nextLine(limitMs) {
    let timer;
    const timeout = new Promise((resolve) => { timer = setTimeout(() => resolve({ done: true, timedOut: true }), limitMs); });
    const next = await Promise.race([this.lines.next(), timeout]);
    clearTimeout(timer);
    return next.done ? null : next.value;
  }

  async command(line) {
    this.process.stdin.write(line + '\n');
    assert.equal(await this.nextLine(PAGE_MS), 'ok ' + line);
  }

  async state() {
    const answer = await fetch(`${this.base}/api/state?code=${this.code}`);
    assert.equal(answer.status, 200);
    return answer.json();
  }

  async stop() {
    this.process.stdin.end();
    const timer = setTimeout(() => this.process.kill('SIGKILL'), 20000);
    await this.exited;
    clearTimeout(timer);
  }
}

let host;
let browser;
let profile;
let page;
const dialogs = [];

before(async () => {
  host = await Host.start();
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vantelo-remote-browser-'));
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    // Chromium keeps crash reports and caches under the home folder: the profile's own here.
    env: { ...process.env, HOME: profile, XDG_CONFIG_HOME: profile, XDG_CACHE_HOME: profile },
    viewport: { width: 390, height: 844 },
    isMobile: true,
    hasTouch: true,
  });
  page = browser.pages()[0] ?? await browser.newPage();
  page.setDefaultTimeout(PAGE_MS);
  page.on('dialog', (dialog) => { dialogs.push(dialog.message()); dialog.dismiss(); });
});

after(async () => {
  await browser?.close();
  await host?.stop();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

const text = (selector) => page.locator(selector).textContent();
const storedCode = () => page.evaluate(() => localStorage.getItem('hvcode'));
async function waitForText(selector, expected) {
  await page.waitForFunction(([s, e]) => document.querySelector(s)?.textContent === e, [selector, expected]);
}

test('a wrong code in the address shows "Wrong code" and forgets the code', async () => {
  await page.goto(`${host.base}/?code=0000`);
  await waitForText('#loginMessage', 'Wrong code');
  assert.ok(await page.locator('#login').isVisible());
  assert.ok(await page.locator('#main').isHidden());
  assert.equal(await storedCode(), null);
});

test('the right code logs in, shows the engine state and is kept for the next visit', async () => {
  await page.fill('#codeField', host.code);
  await page.click('#connect');
  await page.waitForSelector('#main:not([hidden])');
  assert.equal(await text('#session'), 'Main Hall');
  assert.equal(await text('#indicator'), '\u25CF Computer');
  assert.equal(await text('#screensLabel'), 'Screens');
  assert.deepEqual(await page.locator('#screens .screen .detail').allTextContents(), ['Hall Projector']);
  assert.equal(await page.locator('#marks .mark').count(), 2);
  assert.deepEqual(await page.locator('#lights .name').allTextContents(), ['Strobe', 'Haze']);
  assert.equal(await storedCode(), host.code);

  await page.goto(`${host.base}/`);
  await page.waitForSelector('#main:not([hidden])');
  assert.equal(await text('#session'), 'Main Hall');
});

test('the play button sends "toggle" with the code first, and the engine plays', async () => {
  const sent = page.waitForRequest((request) => request.url().includes('/api/cmd?'));
  await page.click('#play');
  const url = new URL((await sent).url());
  assert.equal(url.search, `?code=${host.code}&a=toggle`);
  await page.waitForSelector('#play.playing');
  assert.equal((await host.state()).playing, true);

  await page.click('#play');
  await page.waitForSelector('#play:not(.playing)');
  assert.equal((await host.state()).playing, false);
});

test('scrubbing shows preview frames and seeks where the finger lifts', async () => {
  const track = await page.locator('#track').boundingBox();
  const y = track.y + track.height / 2;
  await page.mouse.move(track.x + track.width * 0.2, y);
  await page.mouse.down();
  await page.waitForSelector('#preview:not([hidden])');
  await page.mouse.move(track.x + track.width * 0.5, y, { steps: 4 });
  await page.waitForFunction(() => document.getElementById('previewImage').naturalWidth > 0);
  const size = await page.evaluate(() => {
    const image = document.getElementById('previewImage');
    return [image.naturalWidth, image.naturalHeight];
  });
  assert.ok(Math.max(...size) <= 360 && Math.min(...size) > 0, `frame of ${size}`);
  const sent = page.waitForRequest((request) => request.url().includes('a=seek'));
  await page.mouse.up();
  const t = new URL((await sent).url()).searchParams.get('t');
  assert.match(t, /^\d+\.\d\d$/);
  assert.ok(await page.locator('#preview').isHidden());
  const { duration } = await host.state();
  assert.ok(Math.abs(Number(t) - duration * 0.5) < duration * 0.05, `seek to ${t} of ${duration}`);
});

test('a session whose name is markup is listed and loaded as text', async () => {
  await page.click('#sessionsLink');
  await page.waitForSelector('#sheet:not([hidden])');
  const names = await page.locator('#sessionRows .name').allTextContents();
  assert.deepEqual(names.slice(0, 2), ['Demo Show', 'Demo Playlist']);
  const kinds = await page.locator('#sessionRows .sub').allTextContents();
  assert.deepEqual(kinds.slice(0, 2), ['Show \u00B7 demo', 'Playlist \u00B7 demo']);
  assert.deepEqual(await page.locator('#sessionRows .square').evaluateAll((icons) => icons.slice(0, 3).map((icon) => icon.textContent)),
    ['\u2605', '\u2605', '']);
  assert.equal(await page.locator('#sessionRows .row', { hasText: 'Main Hall' }).locator('.check').count(), 1);
  assert.ok(names.includes(MARKUP_NAME), names.join(' | '));
  await page.locator('#sessionRows .row', { hasText: MARKUP_NAME }).click();
  await page.waitForSelector('#sheet', { state: 'hidden' });
  await waitForText('#session', MARKUP_NAME);
  assert.equal(await page.locator('#session *').count(), 0);
  assert.deepEqual(await page.locator('#lights .name').allTextContents(), ['<b>Strobe</b>']);
  assert.equal(await page.locator('img:not(#previewImage), b').count(), 0);
  assert.deepEqual(dialogs, []);
});

test('a name with an apostrophe, quotes and an ampersand is sent whole and loads', async () => {
  const name = 'Tom\'s "Big" Show & Co';
  await page.click('#sessionsLink');
  const sent = page.waitForRequest((request) => request.url().includes('a=load'));
  await page.locator('#sessionRows .row', { hasText: name }).click();
  assert.equal(new URL((await sent).url()).searchParams.get('name'), name);
  await waitForText('#session', name);
});

test('a playlist shows its items and plays the one tapped', async () => {
  await page.click('#sessionsLink');
  await page.locator('#sessionRows .row', { hasText: 'Lobby Loop' }).click();
  await waitForText('#session', 'Lobby Loop');
  // The items come before their lengths are known; the rows are rebuilt when they are, and a tap
  // pressed on a row that is then replaced sends nothing.
  await page.waitForFunction(() => [...document.querySelectorAll('#items .sub')].map((sub) => sub.textContent.slice(0, 4)).join() === '0:02,0:02');
  assert.equal(await text('#screensLabel'), 'Playlist screens');
  assert.ok(await page.locator('#lightsBlock').isHidden());
  assert.deepEqual(await page.locator('#items .name').allTextContents(), ['silent-640x480-2s', 'name #1 100% done']);
  const sent = page.waitForRequest((request) => request.url().includes('a=item'));
  await page.locator('#items .row').nth(1).click();
  assert.equal(new URL((await sent).url()).searchParams.get('i'), '1');
  await page.waitForSelector('#items .row:nth-child(2) .square.current');
});

// The page's own arithmetic (time texts, cue marks and chips, fine scrubbing, snapping) on
// state documents of the test's own: polls and commands are answered by the browser here,
// everything else still by the server.
async function withState(document, work) {
  const answer = (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(document) });
  await page.route('**/api/state?*', answer);
  await page.route('**/api/cmd?*', answer);
  try {
    await page.goto(`${host.base}/`);
    await page.waitForSelector('#main:not([hidden])');
    await work();
  } finally {
    await page.unrouteAll({ behavior: 'wait' });
  }
}

function showState(fields) {
  return { session: 'Arithmetic', playlist: false, demo: false, playing: false, live: false, blackout: false, time: 0,
    duration: 100, screens: [], cues: [], lights: [], items: [], message: '', ...fields };
}

test('time texts cut seconds and tenths, and change form at an hour', async () => {
  const table = [
    // time, duration, elapsed, remaining
    [59.9, 3600, '0:59', '\u221259:00'],
    [3599, 7200, '59:59', '\u22121:00:01'],
    [3600, 3600, '1:00:00', '\u22120:00'],
    [-5, 10, '0:00', '\u22120:10'],
  ];
  for (const [time, duration, elapsed, remaining] of table) {
    await withState(showState({ time, duration }), async () => {
      await waitForText('#elapsed', elapsed);
      assert.equal(await text('#remaining'), remaining, `remaining at ${time} of ${duration}`);
    });
  }
});

test('every cue is marked on the track, only the first 12 get chips, and the next one is named', async () => {
  const cues = Array.from({ length: 20 }, (_, i) => ({ t: 5 * i, name: `Cue ${i}` }));
  await withState(showState({ time: 10, cues, lights: [{ id: 1, name: 'Spot', toggle: false, on: false, sub: 'Light scene' }] }), async () => {
    assert.equal(await page.locator('#marks .mark').count(), 20);
    assert.equal(await page.locator('#cueChips .chip').count(), 12);
    assert.equal(await page.locator('#cueChips .chip').nth(11).textContent(), '0:55 Cue 11');
    assert.equal(await text('#nextCue'), 'Next: Cue 3 at 0:15');
  });
});

test('a duration of 0 shows no marks and starts no scrub', async () => {
  await withState(showState({ duration: 0, cues: [{ t: 1, name: 'A' }] }), async () => {
    assert.equal(await page.locator('#marks .mark').count(), 0);
    const track = await page.locator('#track').boundingBox();
    await page.mouse.click(track.x + track.width / 2, track.y + track.height / 2);
    assert.ok(await page.locator('#preview').isHidden());
    assert.equal(await page.evaluate(() => document.getElementById('fill').style.width), '0%');
  });
});

test('below the track the finger scrubs at 0.15 of its speed, and a release near a cue seeks the cue', async () => {
  await withState(showState({ duration: 100, cues: [{ t: 80, name: 'Finale' }] }), async () => {
    const track = await page.locator('#track').boundingBox();
    const y = track.y + track.height / 2;
    await page.mouse.move(track.x + track.width * 0.5, y);
    await page.mouse.down();
    await page.mouse.move(track.x + track.width * 0.5, y + 60);
    await waitForText('#hint', 'Fine scrubbing');
    await page.mouse.move(track.x + track.width * 1.5, y + 60, { steps: 5 });
    await waitForText('#bubble', '1:05.0');
    // The preview hides before the seek is sent: wait for the request itself.
    let sent = page.waitForRequest((request) => request.url().includes('a=seek'));
    await page.mouse.up();
    await page.waitForFunction(() => document.getElementById('preview').hidden);
    assert.equal(new URL((await sent).url()).searchParams.get('t'), '65.00');

    await page.mouse.move(track.x + track.width * 0.804, y);
    await page.mouse.down();
    await waitForText('#hint', 'Cue \u00B7 Finale');
    await waitForText('#bubble', '1:20.0');
    sent = page.waitForRequest((request) => request.url().includes('a=seek'));
    await page.mouse.up();
    await page.waitForFunction(() => document.getElementById('preview').hidden);
    assert.equal(new URL((await sent).url()).searchParams.get('t'), '80.00');
  });
});

test('failed polls show "\u25CF Offline" from the third on; the next answer brings "\u25CF Computer" back', async () => {
  await host.command('remote off');
  await waitForText('#indicator', '\u25CF Offline');
  assert.ok(await page.locator('#main').isVisible(), 'the last state stays on screen');
  await host.command('remote on');
  await waitForText('#indicator', '\u25CF Computer');
});

// Last: the lock-out holds for 60 s for every client.
test('ten wrong codes lock every phone out, with the code kept for later', async () => {
  // No poll with the right code may come between the wrong ones: it would clear the count.
  await page.goto('about:blank');
  for (let i = 0; i < 10; i++) {
    const answer = await fetch(`${host.base}/api/state?code=0000`);
    assert.equal(answer.status, 403);
  }
  await page.goto(`${host.base}/?code=${host.code}`);
  await waitForText('#loginMessage', 'Too many attempts \u2014 wait a minute');
  assert.ok(await page.locator('#login').isVisible());
  assert.equal(await storedCode(), host.code);
});
