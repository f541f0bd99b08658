#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The page against the native program: each case runs its key scripts natively headless and in
the page (the site served from 127.0.0.1, opened in headless Chromium with ?keys=), and checks
that the page's snapshots, exit status and standard output equal the native run's.

Before them, the number text form: the native build's number_text_check and the web build's,
run by node, must print the same lines.

Usage: tests/web/test_web.py WEB_BUILD_DIR NATIVE_BUILD_DIR SCRIPTS_DIR [WORDS]
  (WORDS: only the cases whose names hold them)
"""

import base64
import dataclasses
import functools
import json
import http.server
import os
import random
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

CHROMIUM = os.environ.get('CHROMIUM', '/usr/bin/chromium')
RUN_TIMEOUT_S = 120


@dataclasses.dataclass
class Case:
    name: str
    scripts: list  # run one after the other, on one drive C: and one browser profile
    statuses: list  # the exit status each script must end with, natively and in the page
    stdout_on_page: bool = False  # the page's ?stdout=page against a redirected native stdout
    browser_drive: bool = False  # the page's drive C: in the browser's storage (?drive=browser)


CASES = [
    Case('the title', ['title.keys'], [0]),
    Case('drawing, playing and the menu', ['draw_play_menu.keys'], [0]),
    Case('a save and a load', ['save_load.keys'], [0]),
    Case('the fatal report and the closing prompt on the screen', ['missing_file.keys'], [53]),
    Case('the fatal report on standard output', ['missing_file.keys'], [53],
         stdout_on_page=True),
    Case('a break in the answer line', ['break.keys'], [130]),
    Case('a break in the answer line, *Break* on standard output', ['break.keys'], [130],
         stdout_on_page=True),
    Case('the answer line and code page characters', ['answer_line.keys'], [0]),
    Case('a key script that does not parse', ['bad.keys'], [2]),
    Case('drive C: kept in the browser across a reload', ['save.keys', 'load.keys'], [0, 0],
         browser_drive=True),
]

# The page's own keyboard: key events as the browser sends them (code, key), typed into the
# page at a person's pace (20 to 150 ms apart, whether or not the program has taken the last
# one), against the same keys in a native key script, where a wait after each key lets the
# program take it as it takes a person's; the file saved on the page's drive C: and offered for
# download must be the native one, sample for sample.
def typed(text):
    names = {'.': 'Period', ' ': 'Space', 'Enter': 'Enter'}
    return [(names.get(character) or ('Digit' if character.isdigit() else 'Key') + character.upper(),
             character) for character in text]


ENTER = [('Enter', 'Enter')]
ESC = [('Escape', 'Escape')]
PEN = {digit: ('Numpad' + digit, digit) for digit in '0123456789'}


def script_of(keys):
    """The key events as a native key script, a wait after each."""
    names = {'Enter': 'Enter', 'Escape': 'Esc', 'Backspace': 'Backspace', 'Space': 'Space'}
    tokens = []
    for code, key in keys:
        if code.startswith('Numpad'):
            tokens.append('Kp' + key)
        elif code in names:
            tokens.append(names[code])
        else:
            tokens.append('"%s"' % key)
    return ' wait 1 '.join(tokens)


PACE_MS = (20, 150)


@dataclasses.dataclass
class KeyboardCase:
    name: str
    # ('key', code): a key of the keyboard, a button of the keypad; ('type', text): typed on
    # the keyboard, or into the keypad's text field; ('snap', name): the screen once every key
    # is taken.
    steps: list
    saved: str  # the file the keys save
    upload: str = None  # a file of tests/web put on drive C: first
    through_link: bool = False  # put there by opening its shared link in a fresh browser
    # opened as `keldrav FILE` opens it: by the link, or by a tap on its name in the listing
    opened: bool = False
    by_keypad: bool = False  # the keypad's taps against the keyboard's keys, in a phone's screen
    keyboard: bool = True  # typed on the keyboard too (else the keypad's run against the native)
    viewport: dict = None
    # What played, as the page shows and gives it: the strip's pass, the WAV download (and
    # the screenshot's picture), against the native run's record.
    played: bool = False
    scripts: str = None  # where the uploaded file is, set by main


def keys_of(steps):
    """The steps' key events (code, key)."""
    keys = []
    for step in steps:
        if step[0] == 'key':
            code = step[1]
            key = code[-1] if code.startswith('Numpad') else (
                code[-1].lower() if code.startswith('Key') else code)
            keys.append((code, key))
        elif step[0] == 'type':
            keys += typed(step[1])
        elif step[0] == 'enter':
            keys += ENTER
    return keys


# A phone's screen, where the keypad shows by itself.
PHONE = {'width': 400, 'height': 800, 'deviceScaleFactor': 2, 'mobile': True}


def pen(digits):
    return [('key', 'Numpad' + digit) for digit in digits]


def key(*codes):
    return [('key', code) for code in codes]


KEYBOARD_CASES = [
    # Every pen key, the ones that only store (7, 1, 5, 0) among them, and forty steps right.
    KeyboardCase(
        'keys typed on the page at a person\'s pace, and the saved file to download',
        [('type', ' ')] + pen('888' + '6' * 40 + '9327150' + '22444') + key('Escape', 'Escape') +
        [('type', 'g')] + key('Enter') + [('type', 'typed.txt')] + key('Enter', 'Escape', 'Escape') +
        [('type', 's')] + key('Enter'),
        'TYPED.TXT'),
    KeyboardCase(
        'a file put on the page\'s drive C:, loaded, played and saved again',
        [('type', ' ')] + key('Escape', 'Escape') + [('type', 'c')] + key('Enter') +
        [('type', 'WAVE.TXT')] + key('Enter', 'Escape') + [('type', 'g')] + key('Enter') +
        [('type', 'copy.txt')] + key('Enter', 'Escape', 'Escape') + [('type', 's')] + key('Enter'),
        'COPY.TXT', upload='wave.txt', played=True),
    # A shared link, and a tap on a file's name, open the file as `keldrav FILE` does: it plays
    # at once, and the keys that follow save it again.
    KeyboardCase(
        'a shared link\'s file opened in a fresh browser, played at once and saved again',
        [('snap', 'playing')] + key('Escape') + [('type', 'g')] + key('Enter') +
        [('type', 'copy.txt')] + key('Enter', 'Escape', 'Escape') + [('type', 's')] + key('Enter'),
        'COPY.TXT', upload='wave.txt', through_link=True, opened=True),
    KeyboardCase(
        'a file tapped in the drive\'s list, played at once and saved again',
        [('snap', 'playing')] + key('Escape') + [('type', 'g')] + key('Enter') +
        [('type', 'copy.txt')] + key('Enter', 'Escape', 'Escape') + [('type', 's')] + key('Enter'),
        'COPY.TXT', upload='wave.txt', opened=True, viewport=PHONE),
    # A click on a control, then keys: they go to the program, not to the control.
    KeyboardCase(
        'keys after a click on a control reach the program',
        [('click', '#screenshot'), ('type', ' ')] + key('Escape', 'Escape') + [('type', 'g')] +
        [('click', '#screenshot')] + key('Enter') + [('type', 'click.txt')] + [('click', '#volume')] +
        key('Enter', 'Escape', 'Escape') + [('type', 's')] + key('Enter'),
        'CLICK.TXT'),
    # Forty characters at once through the text field, a name that DOS cuts to ABCDEFGH.IJK:
    # none lost to the PC's 15-key buffer; Enter in the field sends them and Enter.
    KeyboardCase(
        'forty keys through the keypad\'s text field, none lost',
        pen('5888' + '6' * 6) + key('Escape', 'Escape', 'KeyG', 'Enter') +
        [('type', 'abcdefghijklmnopqrstuvwxyz0123456789abcd'), ('enter',)] +
        key('Escape', 'Escape', 'KeyS', 'Enter'),
        'ABCDEFGH.IJK', by_keypad=True, viewport=PHONE, keyboard=False),
    # A phone user's drawing, play, save and load with touch alone.
    KeyboardCase(
        'the keypad\'s taps against the keyboard\'s keys on a phone\'s screen',
        pen('5888' + '6' * 12 + '93222') + [('snap', 'drawn')] + key('Escape') +
        [('snap', 'playing')] + key('Escape') + [('snap', 'menu')] + key('KeyG', 'Enter') +
        [('type', 'touch.txt')] + key('Enter') + [('snap', 'saved')] +
        key('Escape', 'Escape', 'KeyC', 'Enter') + [('type', 'touch.txt')] + key('Enter') +
        [('snap', 'loaded')] + key('Escape', 'KeyS', 'Enter'),
        'TOUCH.TXT', by_keypad=True, viewport=PHONE),
]

# Whether a file is gone from the page's drive C:, its listing and the browser's storage.
DELETED = """(async () => {
  if (document.querySelector('#files a[download="%s"]')) return false;
  const names = await new Promise((resolve) => {
    const opened = indexedDB.open('/drive');
    opened.onerror = () => resolve(null);
    opened.onsuccess = () => {
      const database = opened.result;
      const keys = database.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => resolve(keys.result);
      keys.onerror = () => resolve(null);
    };
  });
  return names !== null && !names.some((name) => String(name).endsWith('/%s'));
})()"""

# The bytes of a file of the page's drive C:, read through its download link, which gets them
# when its menu opens.
DOWNLOADED = """(async () => {
  const link = document.querySelector('#files a[download="%s"]');
  if (!link) return null;
  link.dispatchEvent(new MouseEvent('contextmenu', { cancelable: true }));
  const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
  return String.fromCharCode(...bytes);
})()"""


@dataclasses.dataclass
class Run:
    snapshots: list  # (name, text) in the order taken
    status: str
    stdout: str = None


class Browser:
    """Headless Chromium driven through its DevTools protocol on a pipe (file descriptors 3
    and 4), so nothing but the browser and this script is needed."""

    def __init__(self, profile, arguments=(), dialog_answer=False):
        to_browser, self._commands = os.pipe()
        self._replies, from_browser = os.pipe()
        command = [CHROMIUM, '--headless', '--disable-gpu', '--disable-background-networking',
                   '--disable-component-update', '--disable-sync', '--no-first-run',
                   '--user-data-dir=' + profile, '--remote-debugging-pipe', *arguments,
                   'about:blank']
        if os.geteuid() == 0:
            command.insert(1, '--no-sandbox')

        def pipes():
            os.dup2(to_browser, 3)
            os.dup2(from_browser, 4)

        self._process = subprocess.Popen(command, pass_fds=(3, 4), preexec_fn=pipes,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
        os.close(to_browser)
        os.close(from_browser)
        self._next_id = 0
        self._buffer = b''
        self.console = []  # what the page wrote on its console, and its uncaught errors
        self.dialogs = []  # the questions the page asked the person
        self._dialog_answer = dialog_answer  # what the person answers them
        self.prompt_answers = []  # the texts typed into questions that ask for one; none cancels
        target = self.call('Target.createTarget', {'url': 'about:blank'})['targetId']
        self._session = self.call('Target.attachToTarget',
                                  {'targetId': target, 'flatten': True})['sessionId']
        self.call('Runtime.enable', session=True)
        self.call('Page.enable', session=True)

    def pid(self):
        return self._process.pid

    def new_tab(self):
        """Another tab of the same browser, on the same storage; the calls go to it from now."""
        target = self.call('Target.createTarget', {'url': 'about:blank'})['targetId']
        self._session = self.call('Target.attachToTarget',
                                  {'targetId': target, 'flatten': True})['sessionId']
        self.call('Runtime.enable', session=True)
        self.call('Page.enable', session=True)
        return self._session

    def use_tab(self, session):
        self._session = session

    def close(self):
        self._process.kill()
        self._process.wait()
        os.close(self._commands)
        os.close(self._replies)

    def _message(self):
        deadline = time.monotonic() + RUN_TIMEOUT_S
        while b'\0' not in self._buffer:
            ready, _, _ = select.select([self._replies], [], [],
                                        max(0, deadline - time.monotonic()))
            if not ready:
                raise RuntimeError('the browser did not answer in %d s' % RUN_TIMEOUT_S)
            chunk = os.read(self._replies, 1 << 16)
            if not chunk:
                raise RuntimeError('the browser closed its pipe')
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b'\0', 1)
        return json.loads(message)

    def _send(self, method, params, session):
        self._next_id += 1
        message = {'id': self._next_id, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = self._session
        os.write(self._commands, json.dumps(message).encode() + b'\0')
        return self._next_id

    def call(self, method, params=None, session=False):
        sent = self._send(method, params, session)
        while True:
            reply = self._message()
            event = reply.get('method')
            if event == 'Page.javascriptDialogOpening':
                self.dialogs.append(reply['params']['message'])
                if reply['params']['type'] == 'prompt':
                    text = self.prompt_answers.pop(0) if self.prompt_answers else None
                    answer = {'accept': text is not None, 'promptText': text or ''}
                else:
                    answer = {'accept': self._dialog_answer}
                self._send('Page.handleJavaScriptDialog', answer, True)
            elif event == 'Runtime.consoleAPICalled':
                self.console.append(' '.join(str(argument.get('value', argument.get('description')))
                                             for argument in reply['params']['args']))
            elif event == 'Runtime.exceptionThrown':
                self.console.append(str(reply['params']['exceptionDetails']))
            if reply.get('id') == sent:
                if 'error' in reply:
                    raise RuntimeError('%s: %s' % (method, reply['error']))
                return reply['result']

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                                'awaitPromise': True}, session=True)
        if 'exceptionDetails' in result:
            raise RuntimeError('%s: %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def open(self, url):
        self.call('Page.navigate', {'url': url}, session=True)

    def wait_for(self, expression, what, timeout=RUN_TIMEOUT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.05)
        raise RuntimeError('no %s in %d s; the page said: %s'
                           % (what, timeout, ' | '.join(self.console[-5:])))


# What the page shows of a key script's run.
PAGE_RESULTS = """(() => {
  const status = document.getElementById('status');
  if (!status) return null;
  const stdout = document.getElementById('stdout');
  return {
    snapshots: [...document.querySelectorAll('pre.snapshot')].map(
        (pre) => [pre.dataset.name, pre.textContent]),
    status: status.textContent,
    stdout: stdout ? stdout.textContent : '',
  };
})()"""


def run_native(keldrav, script, work, drive, case, more=()):
    snapshots_dir = tempfile.mkdtemp(dir=work)
    command = [keldrav, '--video=none', '--port=none', '--keys=' + script,
               '--snapshots=' + snapshots_dir, *(['--drive=' + drive] if drive else []), *more]
    if not case.stdout_on_page:
        command.append('--stdout-console')
    done = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=RUN_TIMEOUT_S)
    # The snapshots in the order they were written.
    names = sorted((entry for entry in os.listdir(snapshots_dir) if entry.endswith('.txt')),
                   key=lambda entry: os.stat(os.path.join(snapshots_dir, entry)).st_mtime_ns)
    snapshots = []
    for entry in names:
        with open(os.path.join(snapshots_dir, entry), encoding='utf-8', newline='') as file:
            snapshots.append((entry[:-len('.txt')], file.read()))
    stdout = done.stdout.decode('utf-8') if case.stdout_on_page else None
    return Run(snapshots, str(done.returncode), stdout)


def run_page(address, script_name, profile, case):
    query = {'keys': 'scripts/' + script_name}
    if case.stdout_on_page:
        query['stdout'] = 'page'
    if case.browser_drive:
        query['drive'] = 'browser'
    # The person agrees to run the script on the browser's drive when the page asks.
    browser = Browser(profile, dialog_answer=case.browser_drive)
    try:
        browser.open(address + '/index.html?' + urllib.parse.urlencode(query))
        results = browser.wait_for(PAGE_RESULTS, 'status')
    finally:
        browser.close()
    return Run([tuple(snapshot) for snapshot in results['snapshots']], results['status'],
               results['stdout'] if case.stdout_on_page else None)


def differences(native, page):
    found = []
    native_names = [name for name, _ in native.snapshots]
    page_names = [name for name, _ in page.snapshots]
    if native_names != page_names:
        found.append('snapshots %s natively, %s in the page' % (native_names, page_names))
    for (name, native_text), (_, page_text) in zip(native.snapshots, page.snapshots):
        if native_text != page_text:
            native_lines = native_text.split('\n')
            page_lines = page_text.split('\n')
            line = next((index for index, (a, b) in enumerate(zip(native_lines, page_lines))
                         if a != b), min(len(native_lines), len(page_lines)))
            found.append('snapshot %s differs from line %d' % (name, line + 1))
    if native.status != page.status:
        found.append('status %s natively, %s in the page' % (native.status, page.status))
    if native.stdout != page.stdout:
        found.append('standard output %r natively, %r in the page' % (native.stdout, page.stdout))
    return found


def use_viewport(browser, viewport):
    browser.call('Emulation.setDeviceMetricsOverride', viewport, session=True)
    if viewport.get('mobile'):
        browser.call('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5},
                     session=True)


def put_on_drive(browser, path):
    """A file put on drive C: through the page's file input."""
    upload = browser.call('Runtime.evaluate', {'expression': "document.getElementById('upload')"},
                          session=True)['result']['objectId']
    browser.call('DOM.setFileInputFiles', {'files': [path], 'objectId': upload}, session=True)
    browser.wait_for("document.querySelector('#files a[download=\"%s\"]') !== null"
                     % os.path.basename(path), 'the file on drive C:')


def middle(browser, selector):
    return browser.evaluate("(() => { const element = document.querySelector('%s'); "
                            "element.scrollIntoView({ block: 'nearest' }); "
                            "const box = element.getBoundingClientRect(); return [box.x + box.width / 2, "
                            "box.y + box.height / 2]; })()" % selector)


def click(browser, selector):
    """A mouse's click in the middle of the element."""
    x, y = middle(browser, selector)
    for kind in ('mousePressed', 'mouseReleased'):
        browser.call('Input.dispatchMouseEvent', {'type': kind, 'x': x, 'y': y, 'button': 'left',
                                                  'clickCount': 1}, session=True)


def tap(browser, selector):
    """A finger's tap in the middle of the element."""
    box = middle(browser, selector)
    point = {'x': box[0], 'y': box[1]}
    browser.call('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [point]},
                 session=True)
    browser.call('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []},
                 session=True)


# The text of the page's screen, as a snapshot gives it, once the program has taken every key.
SCREEN_TEXT = "_keldrav_keys_taken() && UTF8ToString(_keldrav_screen_text())"


def interactive_run(address, work, case, by_keypad, pace):
    """The case's keys typed on the page (or tapped on its keypad) at a person's pace: the
    snapshots taken, the exit status and the saved file."""
    browser = Browser(tempfile.mkdtemp(dir=work))
    snapshots = []
    try:
        if case.viewport:
            use_viewport(browser, case.viewport)
        page = address + '/index.html'
        if case.upload and case.through_link:
            page = shared_link(address, work, case)
        browser.open(page)
        browser.wait_for("typeof webPage !== 'undefined' && webPage.running()", 'start')
        if case.upload and case.through_link:
            told = browser.evaluate("document.getElementById('notice').textContent")
            if case.upload not in told or 'plays now' not in told:
                raise RuntimeError('opening the link told %r' % told)
        elif case.upload:
            put_on_drive(browser, os.path.join(case.scripts, case.upload))
            if case.opened:
                browser.evaluate('window.beforeTheTap = true')
                tap(browser, '#files button.file-name')
                browser.wait_for("typeof beforeTheTap === 'undefined' && typeof webPage !== "
                                 "'undefined' && webPage.running()", 'the page opened for the file')
                told = browser.evaluate(NOTICE)
                if 'plays now' not in told:
                    raise RuntimeError('opening the file told %r' % told)
        for step in case.steps:
            if step[0] == 'click':
                click(browser, step[1])
                continue
            if step[0] == 'snap':
                snapshots.append((step[1], browser.wait_for(SCREEN_TEXT, 'the screen')))
                continue
            if step[0] == 'enter':
                # Enter on the keyboard, in the text field when the keypad typed last.
                for kind in ('keyDown', 'keyUp'):
                    browser.call('Input.dispatchKeyEvent', {'type': kind, 'code': 'Enter',
                                                            'key': 'Enter'}, session=True)
            elif by_keypad and step[0] == 'key':
                tap(browser, '#keypad [data-code="%s"]' % step[1])
            elif by_keypad:
                tap(browser, '#typed')
                browser.call('Input.insertText', {'text': step[1]}, session=True)
            else:
                for code, key in keys_of([step]):
                    event = {'type': 'keyDown', 'code': code, 'key': key}
                    if len(key) == 1:
                        event['text'] = key
                    browser.call('Input.dispatchKeyEvent', event, session=True)
                    browser.call('Input.dispatchKeyEvent',
                                 {'type': 'keyUp', 'code': code, 'key': key}, session=True)
            time.sleep(pace.uniform(*PACE_MS) / 1000)
        status = browser.wait_for(
            "!document.getElementById('ended').hidden && "
            "document.getElementById('ended').dataset.status", 'end')
        saved = browser.evaluate(DOWNLOADED % case.saved)
        if case.played:
            played = downloads(browser, work, ['wav', 'screenshot'])
            played['strip'] = bytes(int(value) for value in browser.evaluate(
                "document.getElementById('wave').dataset.samples").split())
        if case.upload:
            with open(os.path.join(case.scripts, case.upload), encoding='latin-1',
                      newline='') as file:
                if browser.evaluate(DOWNLOADED % case.upload) != file.read():
                    raise RuntimeError('%s on the page\'s drive C: is not the file put there'
                                       % case.upload)
            # Deleted, it leaves drive C: and the browser's storage.
            browser.evaluate("[...document.querySelectorAll('#files li')].find((item) => "
                             "item.querySelector('a').download === '%s')"
                             ".querySelector('button[title^=\"delete\"]').click()" % case.upload)
            browser.wait_for(DELETED % (case.upload, case.upload), 'the file deleted from drive C:')
    finally:
        browser.close()
    return snapshots, status, saved, played if case.played else None


def downloads(browser, work, buttons):
    """The files the page's buttons download, by the button's id."""
    folder = tempfile.mkdtemp(dir=work)
    browser.call('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': folder})
    files = {}
    for button in buttons:
        before = set(os.listdir(folder))
        browser.evaluate("document.getElementById('%s').click()" % button)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            new = [name for name in set(os.listdir(folder)) - before
                   if not name.endswith('.crdownload')]
            if new:
                time.sleep(0.2)  # written whole
                with open(os.path.join(folder, new[0]), 'rb') as file:
                    files[button] = file.read()
                break
            time.sleep(0.05)
        else:
            raise RuntimeError('the %s button downloaded nothing' % button)
    return files


def played_problems(native_record, played):
    """The page's strip and WAV of what played against the native run's record: the pass of
    the last run, whole passes of it, and the same WAV form."""
    problems = []
    native_pass = native_record[44:][-299:]
    if played['strip'] != native_pass:
        problems.append('the strip shows %s, the last pass played natively is %s'
                        % (list(played['strip'][:8]), list(native_pass[:8])))
    wav = played['wav']
    if wav[:4] != b'RIFF' or wav[8:40] != native_record[8:40]:
        problems.append('the WAV\'s header %r, natively %r' % (wav[:44], native_record[:44]))
    data = wav[44:]
    if not data or len(data) % 299 or data != native_pass * (len(data) // 299):
        problems.append('the WAV holds %d bytes, not whole passes of the last pass played'
                        % len(data))
    picture = played['screenshot']
    if picture[:8] != b'\x89PNG\r\n\x1a\n' or picture[16:24] != (1280).to_bytes(4, 'big') + \
            (960).to_bytes(4, 'big'):
        problems.append('the screenshot is no 1280x960 PNG: %r' % picture[:24])
    return problems


def shared_link(address, work, case):
    """The link the page gives for the case's file, copied in a browser of its own."""
    browser = Browser(tempfile.mkdtemp(dir=work))
    try:
        browser.open(address + '/index.html')
        browser.wait_for("typeof webPage !== 'undefined' && webPage.running()", 'start')
        put_on_drive(browser, os.path.join(case.scripts, case.upload))
        browser.evaluate("document.querySelector('#files li button[title^=\"a link\"]').click()")
        return browser.wait_for("document.getElementById('shared-link').value", 'the link')
    finally:
        browser.close()


def keyboard_problems(keldrav, address, work, case):
    drive = tempfile.mkdtemp(dir=work)
    if case.upload:
        shutil.copy(os.path.join(case.scripts, case.upload), drive)
    script = os.path.join(work, 'typed.keys')
    with open(script, 'w', encoding='utf-8') as file:
        file.write(script_of(keys_of(case.steps)))
    record = os.path.join(work, 'played.wav')
    more = ['--record=' + record] if case.played else []
    if case.opened:
        more.append(os.path.join(drive, case.upload))
    native = run_native(keldrav, script, work, None if case.opened else drive, Case('', [], []),
                        more)
    with open(os.path.join(drive, case.saved), encoding='latin-1', newline='') as file:
        native_file = file.read()
    pace = random.Random(case.name)
    problems = []
    if not case.keyboard:
        _, status, page_file, _ = interactive_run(address, work, case, True, pace)
        if status != '0' or page_file != native_file:
            problems.append('status %s; %s by the keypad differs from the native one: %s'
                            % (status, case.saved, sample_differences(native_file, page_file)))
        return problems
    snapshots, status, page_file, played = interactive_run(address, work, case, False, pace)
    if native.status != '0' or status != '0':
        problems.append('status %s natively, %s in the page, not 0' % (native.status, status))
    if page_file != native_file:
        problems.append('%s in the page differs from the native one: %s'
                        % (case.saved, sample_differences(native_file, page_file)))
    if case.played:
        with open(record, 'rb') as file:
            problems += played_problems(file.read(), played)
    if case.by_keypad:
        keypad_snapshots, keypad_status, keypad_file, _ = interactive_run(address, work, case,
                                                                           True, pace)
        if keypad_status != status:
            problems.append('status %s by the keypad, %s by the keyboard'
                            % (keypad_status, status))
        for (name, keyboard_text), (_, keypad_text) in zip(snapshots, keypad_snapshots):
            if keyboard_text != keypad_text:
                problems.append('snapshot %s by the keypad differs from the keyboard\'s' % name)
        if keypad_file != page_file:
            problems.append('%s by the keypad differs from the keyboard\'s: %s'
                            % (case.saved, sample_differences(page_file, keypad_file)))
    return problems


# The page's layout on a laptop's screen and on a phone's, upright and turned: the screen at
# 4:3 and the keypad (shown by itself on a touch screen, on request elsewhere) inside the
# viewport, nothing to scroll to reach them, the screen as large as the controls leave room for.
LAYOUTS = [
    ('a laptop\'s 1366x768', {'width': 1366, 'height': 768, 'deviceScaleFactor': 1,
                               'mobile': False}, 600),
    ('a phone upright, 400x800', PHONE, 280),
    ('a phone turned, 800x400', dict(PHONE, width=800, height=400), 330),
]

PLACES = """(() => {
  const place = (id) => {
    const box = document.getElementById(id).getBoundingClientRect();
    return [box.left, box.top, box.right, box.bottom];
  };
  return {screen: place('screen'), keypad: place('keypad'), harmonics: place('harmonics'),
          width: innerWidth,
          height: innerHeight, scrolls: document.documentElement.scrollHeight > innerHeight ||
                                        document.documentElement.scrollWidth > innerWidth};
})()"""


def layout_problems(address, work, viewport, least_height):
    browser = Browser(tempfile.mkdtemp(dir=work))
    try:
        use_viewport(browser, viewport)
        browser.open(address + '/index.html')
        browser.wait_for("typeof webPage !== 'undefined' && webPage.running()", 'start')
        if not viewport.get('mobile'):
            browser.evaluate("document.getElementById('show-keypad').click()")
        places = browser.evaluate(PLACES)
    finally:
        browser.close()
    problems = []
    for name in ('screen', 'keypad', 'harmonics'):
        left, top, right, bottom = places[name]
        if left < 0 or top < 0 or right > places['width'] or bottom > places['height'] or \
                right - left < 1:
            problems.append('the %s at %s, outside the viewport %dx%d'
                            % (name, places[name], places['width'], places['height']))
    left, top, right, bottom = places['screen']
    if abs((right - left) * 3 - (bottom - top) * 4) > 4:
        problems.append('the screen is %gx%g, not 4:3' % (right - left, bottom - top))
    if bottom - top < least_height:
        problems.append('the screen is %g high, less than %d' % (bottom - top, least_height))
    if places['scrolls']:
        problems.append('the page scrolls')
    return problems


# Links that would run a key script that is no file of the site: given in the link, made in
# the browser, or from another site (localhost is not 127.0.0.1).
def refused_script_problems(address, work):
    port = address.rsplit(':', 1)[1]
    problems = []
    for keys in ['data:,Esc%20"s"%20Enter', 'blob:' + address + '/0-1-2',
                 'http://localhost:%s/scripts/title.keys' % port,
                 '//localhost:%s/scripts/title.keys' % port]:
        browser = Browser(tempfile.mkdtemp(dir=work))
        try:
            browser.open(address + '/index.html?' + urllib.parse.urlencode({'keys': keys}))
            status = browser.wait_for("document.getElementById('status') && "
                                      "document.getElementById('status').textContent", 'status')
            said = browser.evaluate("document.getElementById('notice').textContent")
        finally:
            browser.close()
        if status != '2' or 'keys= takes a key script on this site' not in said:
            problems.append('%s: status %s, the page said %r' % (keys, status, said))
    return problems


# A link with ?keys= and ?drive=browser runs its script on the browser's drive only when the
# person agrees; refused, the script's save stays in memory and the stored drive as it was.
def browser_drive_consent_problems(address, work):
    profile = tempfile.mkdtemp(dir=work)
    browser = Browser(profile, dialog_answer=False)
    try:
        browser.open(address + '/index.html?keys=scripts/save.keys&drive=browser')
        status = browser.wait_for("document.getElementById('status') && "
                                  "document.getElementById('status').textContent", 'status')
        asked = browser.dialogs
    finally:
        browser.close()
    browser = Browser(profile)
    try:
        browser.open(address + '/index.html')
        browser.wait_for("typeof webPage !== 'undefined' && webPage.running()", 'start')
        stored = browser.evaluate("document.querySelector('#files a[download=\"KEPT.TXT\"]') !== null")
    finally:
        browser.close()
    problems = []
    if status != '0' or len(asked) != 1:
        problems.append('status %s, %d questions asked' % (status, len(asked)))
    if stored:
        problems.append('the refused script saved KEPT.TXT on the browser\'s drive')
    return problems


# A shared link names a file that drive C: already keeps in the browser: other bytes replace
# it only when the person agrees.
def shared_link_over_a_kept_file_problems(address, work):
    profile = tempfile.mkdtemp(dir=work)
    kept = os.path.join(tempfile.mkdtemp(dir=work), 'KEPT.TXT')
    with open(kept, 'w') as file:
        file.write(' 1 , 2 , 3 ,')
    browser = Browser(profile)
    try:
        browser.open(address + '/index.html')
        browser.wait_for("typeof webPage !== 'undefined' && webPage.running()", 'start')
        put_on_drive(browser, kept)
    finally:
        browser.close()
    link = address + '/index.html#file=kept.txt&bytes=' + \
        base64.urlsafe_b64encode(b' 9 ,').decode().rstrip('=')
    problems = []
    for agrees, size in [(False, 12), (True, 4)]:
        browser = Browser(profile, dialog_answer=agrees)
        try:
            browser.open(link)
            said = browser.wait_for("(() => { const notice = document.getElementById('notice'); "
                                    "const said = notice ? notice.textContent : ''; "
                                    "return said.includes('link') && said; })()",
                                    'the notice of the link')
            listed = drive_listing(browser)
            asked = len(browser.dialogs)
        finally:
            browser.close()
        if asked != 1 or not listed.startswith('KEPT.TXT (%d bytes)' % size) or 'kept.txt' in listed:
            problems.append('answered %s: %d questions, drive C: %r, the page said %r'
                            % (agrees, asked, listed, said))
    return problems


# A stored entry of drive C: of another form (its time a number, not a date): the next save
# stores its own file and the program goes on to its end.
CORRUPT_ENTRY = """new Promise((resolve, reject) => {
  const opening = indexedDB.open('/drive', 21);
  opening.onerror = () => reject('cannot open the storage');
  opening.onsuccess = () => {
    const transaction = opening.result.transaction(['FILE_DATA'], 'readwrite');
    transaction.objectStore('FILE_DATA').put(
        { timestamp: 5, mode: 33206, contents: new Uint8Array([48, 32, 44]) }, '/drive/BAD.TXT');
    transaction.oncomplete = () => { opening.result.close(); resolve(true); };
    transaction.onerror = () => reject('cannot write the storage');
  };
})"""


def corrupt_entry_problems(address, work):
    profile = tempfile.mkdtemp(dir=work)
    browser = Browser(profile)
    try:
        browser.open(address + '/index.html')
        browser.wait_for("typeof webPage !== 'undefined' && webPage.running()", 'start')
        browser.evaluate(CORRUPT_ENTRY)
    finally:
        browser.close()
    browser = Browser(profile, dialog_answer=True)
    try:
        browser.open(address + '/index.html?keys=scripts/save.keys&drive=browser')
        status = browser.wait_for("document.getElementById('status') && "
                                  "document.getElementById('status').textContent", 'status', 60)
        said = browser.evaluate("document.getElementById('notice').textContent")
    finally:
        browser.close()
    stored = browser_drive_names(address, work, profile)
    if status != '0' or 'KEPT.TXT' not in stored:
        return ['status %s, the page said %r, the storage holds %s' % (status, said, stored)]
    return []


def browser_drive_names(address, work, profile):
    """The files a fresh page of the profile finds on its drive C:."""
    browser = Browser(profile)
    try:
        browser.open(address + '/index.html')
        browser.wait_for("typeof webPage !== 'undefined' && webPage.running()", 'start')
        return browser.evaluate("Array.from(document.querySelectorAll('#files a.download'), "
                                "(link) => link.download)")
    finally:
        browser.close()


def started(browser, address, viewport=None, query=''):
    if viewport:
        use_viewport(browser, viewport)
    browser.open(address + '/index.html' + query)
    browser.wait_for("typeof webPage !== 'undefined' && webPage.running()", 'start')



def drive_listing(browser):
    """The Drive C: list as the page shows it, its entries joined by '; '."""
    return browser.evaluate("Array.from(document.querySelectorAll('#files li'), "
                            "(item) => item.textContent).join('; ')")

def press_keys(browser, keys):
    for code, key in keys:
        event = {'type': 'keyDown', 'code': code, 'key': key}
        if len(key) == 1:
            event['text'] = key
        browser.call('Input.dispatchKeyEvent', event, session=True)
        browser.call('Input.dispatchKeyEvent', {'type': 'keyUp', 'code': code, 'key': key},
                     session=True)
        browser.wait_for("_keldrav_keys_taken() || !document.getElementById('ended').hidden",
                         'the key taken')


NOTICE = "(!document.getElementById('notice-box') || document.getElementById('notice-box').hidden)" \
         " ? '' : document.getElementById('notice').textContent"
LISTED = "Array.from(document.querySelectorAll('#files a.download'), (link) => link.download)"


def put_files(browser, paths):
    """Files put on drive C: through the page's file input, as a drop puts them."""
    upload = browser.call('Runtime.evaluate', {'expression': "document.getElementById('upload')"},
                          session=True)['result']['objectId']
    browser.evaluate("document.getElementById('notice-box').hidden = true")
    browser.call('DOM.setFileInputFiles', {'files': paths, 'objectId': upload}, session=True)
    return browser.wait_for(NOTICE, 'the notice of the files')


def drop_files(browser, paths):
    """Files dropped on the page, as a person drags them from the desktop."""
    browser.evaluate("document.getElementById('notice-box').hidden = true")
    x, y = middle(browser, '#screen')
    data = {'items': [], 'files': paths, 'dragOperationsMask': 1}
    for kind in ('dragEnter', 'dragOver', 'drop'):
        browser.call('Input.dispatchDragEvent', {'type': kind, 'x': x, 'y': y, 'data': data},
                     session=True)
    return browser.wait_for(NOTICE, 'the notice of the files dropped')


def files_named(work, contents):
    folder = tempfile.mkdtemp(dir=work)
    paths = []
    for name, text in contents:
        paths.append(os.path.join(folder, name))
        with open(paths[-1], 'wb') as file:
            file.write(text)
    return paths


# A signal file in the form a save writes.
WAVE = ''.join(' %d ,' % (index * 37 % 256) for index in range(299)).encode()


# The names the native build takes are taken, what the program could never load is refused
# with the reason; a download keeps the DOS name; a tapped name plays at once and saves again
# with the same numbers.
def names_problems(address, work):
    browser = Browser(tempfile.mkdtemp(dir=work))
    problems = []
    try:
        started(browser, address)
        said = put_files(browser, files_named(work, [('NUL.TXT', WAVE), ('\u00c9.TXT', WAVE),
                                                     ('MY WAVE', WAVE), (' LOW', WAVE)]))
        listed = browser.evaluate(LISTED)
        if listed != ['MY WAVE', '\u00c9.TXT']:
            problems.append('drive C: lists %s' % listed)
        for refused in ('NUL.TXT: the name of a DOS device', ' LOW: not a DOS file name'):
            if refused not in said:
                problems.append('the notice %r does not say %r' % (said, refused))
        if 'C::' in said:
            problems.append('the notice %r has a doubled colon' % said)
        folder = tempfile.mkdtemp(dir=work)
        browser.call('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': folder})
        click(browser, '#files a[download="MY WAVE"]')
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and 'MY WAVE' not in os.listdir(folder):
            time.sleep(0.05)
        if os.listdir(folder) != ['MY WAVE']:
            problems.append('the download is %s, not MY WAVE' % os.listdir(folder))
        browser.evaluate('window.beforeTheClick = true')
        click(browser, '#files button.file-name[title$="\u00c9.TXT and play it"]')
        browser.wait_for("typeof beforeTheClick === 'undefined' && typeof webPage !== 'undefined' "
                         "&& webPage.running() && _keldrav_keys_taken()", 'the file opened')
        press_keys(browser, ESC + typed('g') + ENTER + typed('again') + ENTER)
        again = browser.evaluate(DOWNLOADED % 'AGAIN')
        if again is None or again.encode('latin-1') != WAVE:
            problems.append('AGAIN holds %r, not the numbers of the file opened' % (again or '')[:40])
    finally:
        browser.close()
    return problems


# Two tabs of one browser save a file each: neither removes the other's, a third tab finds
# both, and the first is told of the second's.
def two_tabs_problems(address, work):
    for name in ('aaa', 'bbb'):
        with open(os.path.join(work, 'site', 'scripts', name + '.keys'), 'w') as file:
            file.write('Esc wait 1 Kp8 wait 1 Esc wait 1 Esc wait 1 "g" Enter "%s.txt" Enter '
                       'wait 1 Esc wait 1 Esc wait 1 "s" Enter' % name)
    browser = Browser(tempfile.mkdtemp(dir=work), dialog_answer=True)
    try:
        first = browser.new_tab()
        browser.open(address + '/index.html?keys=scripts/aaa.keys&drive=browser')
        browser.wait_for("!!document.getElementById('status')", 'the first tab\'s end')
        browser.new_tab()
        browser.open(address + '/index.html?keys=scripts/bbb.keys&drive=browser')
        browser.wait_for("!!document.getElementById('status')", 'the second tab\'s end')
        browser.new_tab()
        started(browser, address)
        third = browser.evaluate(LISTED)
        browser.use_tab(first)
        told = browser.wait_for("(() => { const listed = %s; return listed.length > 1 && listed; })()"
                                % LISTED, 'the first tab told', 20)
    except RuntimeError as error:
        return [str(error)]
    finally:
        browser.close()
    return [] if third == ['AAA.TXT', 'BBB.TXT'] and told == third else [
        'the third tab lists %s, the first %s' % (third, told)]


# A storage lowered below what a save needs: the save completes for the program, which goes
# on; the person is told the browser did not keep it and how to download it; a file dropped
# on drive C: then is refused with a notice.
def full_storage_problems(address, work):
    browser = Browser(tempfile.mkdtemp(dir=work))
    problems = []
    try:
        started(browser, address)
        usage = browser.evaluate('navigator.storage.estimate().then((estimate) => estimate.usage)')
        browser.call('Storage.overrideQuotaForOrigin', {'origin': address,
                                                        'quotaSize': int(usage) + 64}, session=True)
        press_keys(browser, typed(' ') + [PEN['8']] * 3 + ESC + ESC + typed('g') +
                   ENTER + typed('full.txt') + ENTER)
        said = browser.wait_for(NOTICE, 'the notice of the save', 20)
        if 'did not keep FULL.TXT' not in said or 'Download' not in said:
            problems.append('the save told %r' % said)
        press_keys(browser, ESC + ESC + typed('s') + ENTER)
        status = browser.wait_for("!document.getElementById('ended').hidden && "
                                  "document.getElementById('ended').dataset.status", 'the end', 20)
        if status != '0' or browser.evaluate(DOWNLOADED % 'FULL.TXT') is None:
            problems.append('status %s, FULL.TXT on drive C: %s'
                            % (status, browser.evaluate(LISTED)))
        said = drop_files(browser, files_named(work, [('BIG.TXT', b'1 ,' * 50000)]))
        if 'full' not in said or 'BIG.TXT' in browser.evaluate(LISTED):
            problems.append('the full storage took BIG.TXT: %r' % said)
    finally:
        browser.close()
    return problems


# One limit for a link, on the file's own size: 1 MiB makes a link that opens, one byte more
# makes none, and the person is told why.
def link_size_problems(address, work):
    browser = Browser(tempfile.mkdtemp(dir=work))
    problems = []
    try:
        started(browser, address)
        for name, size, linked in [('LARGEST', 1 << 20, True), ('TOOLARGE', (1 << 20) + 1, False)]:
            put_files(browser, files_named(work, [(name, b'1' * size)]))
            browser.evaluate("document.getElementById('shared-link').value = ''")
            browser.evaluate("[...document.querySelectorAll('#files li')].find((item) => "
                             "item.querySelector('a').download === '%s')"
                             ".querySelector('button[title^=\"a link\"]').click()" % name)
            said = browser.wait_for("(() => { const said = %s; return /link/.test(said) && said; "
                                    "})()" % NOTICE, 'the notice of the link')
            link = browser.evaluate("document.getElementById('shared-link').value")
            if linked != bool(link) or (not linked and 'at most 1048576 bytes' not in said):
                problems.append('%s: link %d characters, the page said %r' % (name, len(link), said))
            if link:
                opened = Browser(tempfile.mkdtemp(dir=work))
                try:
                    opened.open(link)
                    told = opened.wait_for("(() => { const said = %s; return /link/.test(said) && "
                                           "said; })()" % NOTICE, 'the notice of the link')
                finally:
                    opened.close()
                if 'The link put %s' % name not in told:
                    problems.append('%s: opening its link told %r' % (name, told))
    finally:
        browser.close()
    return problems


# A file dropped on drive C: whose name finds a file there, ignoring case as the program does,
# replaces it only when the person agrees; never two files of one DOS name.
def same_name_problems(address, work):
    problems = []
    for agrees, size in [(False, 4), (True, 8)]:
        browser = Browser(tempfile.mkdtemp(dir=work), dialog_answer=agrees)
        try:
            started(browser, address)
            drop_files(browser, files_named(work, [('low.txt', b' 1 ,')]))
            drop_files(browser, files_named(work, [('LOW.TXT', b' 1 , 2 ,')]))
            listed = drive_listing(browser)
            asked = len(browser.dialogs)
        finally:
            browser.close()
        if asked != 1 or not listed.startswith('low.txt (%d bytes)' % size) or 'LOW.TXT' in listed:
            problems.append('answered %s: %d questions, drive C: %r' % (agrees, asked, listed))
    return problems


BOX = """(() => {
  const box = document.getElementById('%s').getBoundingClientRect();
  return [box.left, box.top, box.right, box.bottom, innerWidth, innerHeight];
})()"""


def inside(place):
    left, top, right, bottom, width, height = place
    return right - left > 1 and left >= 0 and top >= 0 and right <= width and bottom <= height


# At every size, a tap or click on the screen leaves the title; a notice and the end (with the
# report of an error) show inside the viewport.
def viewport_problems(address, work):
    problems = []
    for name, viewport in [('360x640', dict(PHONE, width=360, height=640)), ('400x800', PHONE),
                           ('1366x768', LAYOUTS[0][1])]:
        browser = Browser(tempfile.mkdtemp(dir=work))
        try:
            started(browser, address, viewport)
            title = browser.wait_for(SCREEN_TEXT, 'the title')
            if viewport.get('mobile'):
                tap(browser, '#screen')
            else:
                click(browser, '#screen')
            if browser.wait_for(SCREEN_TEXT, 'the screen') == title:
                problems.append('%s: the screen still shows the title after a touch' % name)
            put_files(browser, files_named(work, [('NUL.TXT', b' 1 ,')]))
            if not inside(browser.evaluate(BOX % 'notice-box')):
                problems.append('%s: the notice at %s' % (name, browser.evaluate(BOX % 'notice-box')))
            press_keys(browser, ESC + ESC + typed('c') + ENTER + typed('missing.txt') + ENTER + ESC)
            status = browser.wait_for("!document.getElementById('ended').hidden && "
                                      "document.getElementById('ended').dataset.status", 'the end')
            report = browser.evaluate("document.getElementById('ended-report').textContent")
            if status != '53' or 'File not found' not in report or \
                    not inside(browser.evaluate(BOX % 'ended')):
                problems.append('%s: status %s, the report %r, the end at %s'
                                % (name, status, report, browser.evaluate(BOX % 'ended')))
        finally:
            browser.close()
    return problems


FULLSCREEN = "!!document.fullscreenElement || document.body.classList.contains('filling')"


# Leaving the page with keys typed since the last save asks first, and not after a save;
# fullscreen, the browser's or the viewport filled where the browser has none, is left by its
# control; a link pasted into the page's address opens its file.
def leaving_and_fullscreen_problems(address, work):
    problems = []
    browser = Browser(tempfile.mkdtemp(dir=work), dialog_answer=False)
    try:
        started(browser, address, LAYOUTS[0][1])
        press_keys(browser, typed(' ') + [PEN['8']] * 2)
        browser.evaluate('window.stillHere = true; setTimeout(() => location.reload(), 0)')
        time.sleep(1)
        if not browser.evaluate("typeof stillHere !== 'undefined'") or len(browser.dialogs) != 1:
            problems.append('a reload after keys asked %d questions' % len(browser.dialogs))
        press_keys(browser, ESC + ESC + typed('g') + ENTER + typed('left.txt') + ENTER)
        browser.evaluate('setTimeout(() => location.reload(), 0)')
        browser.wait_for("typeof stillHere === 'undefined' && typeof webPage !== 'undefined' && "
                         "webPage.running()", 'the page reloaded')
        if len(browser.dialogs) != 1:
            problems.append('a reload after a save asked a question')
        for filling in (False, True):
            if filling:
                browser.evaluate("Object.defineProperty(document, 'fullscreenEnabled', "
                                 "{ value: false })")
            click(browser, '#fullscreen')
            browser.wait_for("(%s) && !document.getElementById('leave-fullscreen').hidden"
                             % FULLSCREEN, 'fullscreen and the control to leave it')
            screen = browser.evaluate(BOX % 'screen')
            if not inside(screen) or screen[3] - screen[1] < 600:
                problems.append('fullscreen (filling %s): the screen at %s' % (filling, screen))
            click(browser, '#leave-fullscreen')
            browser.wait_for('!(%s)' % FULLSCREEN, 'fullscreen left (filling %s)' % filling, 10)
        # A link pasted into this page's address, which changes only its fragment, opens too.
        browser.evaluate("window.stillHere = true; location.hash = 'file=PASTED&bytes=' + "
                         "btoa(' 7 ,').replace(/=+$/, '')")
        browser.wait_for("typeof stillHere === 'undefined' && typeof webPage !== 'undefined' && "
                         "webPage.running() && _keldrav_keys_taken()", 'the pasted link opened')
        said = browser.evaluate(NOTICE)
        if 'The link put PASTED' not in said:
            problems.append('the pasted link told %r' % said)
    finally:
        browser.close()
    return problems


def held_key_problems(address, work):
    """A pen key held on the keypad for 1.2 s repeats as a held key does (after half a second,
    about 11 times a second): the pen moves right several steps, each leaving a sample."""
    browser = Browser(tempfile.mkdtemp(dir=work))
    try:
        use_viewport(browser, PHONE)
        browser.open(address + '/index.html')
        browser.wait_for("typeof webPage !== 'undefined' && webPage.running()", 'start')
        tap(browser, '#keypad [data-code="Numpad5"]')
        box = browser.evaluate("(() => { const box = document.querySelector('#keypad "
                               "[data-code=\"Numpad6\"]').getBoundingClientRect(); return "
                               "[box.x + box.width / 2, box.y + box.height / 2]; })()")
        browser.call('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [
            {'x': box[0], 'y': box[1]}]}, session=True)
        time.sleep(1.2)
        browser.call('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []},
                     session=True)
        time.sleep(0.3)
        for code in ('Escape', 'Escape', 'KeyG', 'Enter'):
            tap(browser, '#keypad [data-code="%s"]' % code)
            time.sleep(0.1)
        tap(browser, '#typed')
        browser.call('Input.insertText', {'text': 'held.txt'}, session=True)
        for code in ('Enter', 'Escape', 'Escape', 'KeyS', 'Enter'):
            tap(browser, '#keypad [data-code="%s"]' % code)
            time.sleep(0.1)
        browser.wait_for("!document.getElementById('ended').hidden", 'end')
        saved = browser.evaluate(DOWNLOADED % 'HELD.TXT')
    finally:
        browser.close()
    if saved is None:
        return ['HELD.TXT is not on drive C:']
    samples = [sample.strip() for sample in saved.split(',')]
    moves = next((index for index, sample in enumerate(samples) if sample != '100'),
                 len(samples))
    return [] if 4 <= moves <= 15 else ['the held 6 moved the pen %d steps, not 4 to 15' % moves]


def native_signal(signal, folder, *arguments):
    """keldrav-signal run in the folder: its status and the line of a refusal, without the
    command's name."""
    done = subprocess.run([signal, *arguments], cwd=folder, capture_output=True,
                          timeout=RUN_TIMEOUT_S)
    return done.returncode, done.stderr.decode('utf-8').strip().removeprefix('keldrav-signal: ')


def native_file(signal, folder, source, out, *options):
    status, said = native_signal(signal, folder, 'convert', source, out, *options)
    if status != 0:
        raise RuntimeError('keldrav-signal convert %s %s: %s' % (source, out, said))
    with open(os.path.join(folder, out), 'rb') as file:
        return file.read()


def click_download(browser, folder, selector):
    """The file a real click on the link downloads into the folder: its name and bytes, or
    None when it downloads nothing."""
    for name in os.listdir(folder):  # a download of the same name replaces the file
        os.remove(os.path.join(folder, name))
    click(browser, selector)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        new = [name for name in os.listdir(folder) if not name.endswith('.crdownload')]
        if new:
            time.sleep(0.2)  # written whole
            with open(os.path.join(folder, new[0]), 'rb') as file:
                return new[0], file.read()
        time.sleep(0.05)
    return None


def row(name):
    return "#files li:has(a.download[download=\\\"%s\\\"])" % name


# A signal file of drive C: downloaded as CSV, WAV (the passes of the field, about a second
# unless set) and .arb: byte for byte what keldrav-signal convert makes of the same file; a
# file the command refuses is refused by the page in the command's words, and makes nothing.
SIGNAL_EXPORTS = [
    # (the file of drive C:, the link, the WAV field or None, the download's name, convert's
    # options, None for convert's refusal, or the page's own refusal)
    ('wave.txt', 'csv', None, 'wave.csv', []),
    ('wave.txt', 'wav', None, 'wave.wav', ['--passes=148']),
    ('wave.txt', 'wav', '3', 'wave.wav', ['--passes=3']),
    ('wave.txt', 'arb', None, 'wave.arb', []),
    ('SENO', 'arb', None, 'SENO.ARB', []),
    ('LOUD.TXT', 'csv', None, 'LOUD.CSV', None),
    ('SHORT.TXT', 'wav', None, 'SHORT.WAV', None),
    ('wave.txt', 'wav', '112223', 'wave.wav', 'A WAV holds from 1 to 112222 passes, not "112223"'),
]


def signal_export_problems(signal, scripts, address, work):
    folder = tempfile.mkdtemp(dir=work)
    shutil.copy(os.path.join(scripts, 'wave.txt'), folder)
    contents = {'SENO': WAVE, 'LOUD.TXT': b' 40000 ,' + WAVE[WAVE.index(b',') + 1:],
                'SHORT.TXT': b' 1 , 2 ,'}
    for name, text in contents.items():
        with open(os.path.join(folder, name), 'wb') as file:
            file.write(text)
    downloads_folder = tempfile.mkdtemp(dir=work)
    browser = Browser(tempfile.mkdtemp(dir=work))
    problems = []
    try:
        started(browser, address, LAYOUTS[0][1])
        browser.call('Browser.setDownloadBehavior', {'behavior': 'allow',
                                                     'downloadPath': downloads_folder})
        put_files(browser, [os.path.join(folder, name) for name in ['wave.txt', *contents]])
        for name, extension, passes, download, options in SIGNAL_EXPORTS:
            what = '%s as %s%s' % (name, extension, ' of %s passes' % passes if passes else '')
            if passes:
                click(browser, '#wav-passes')
                browser.evaluate("document.getElementById('wav-passes').select()")
                browser.call('Input.insertText', {'text': passes}, session=True)
            browser.evaluate("document.getElementById('notice-box').hidden = true")
            got = click_download(browser, downloads_folder,
                                 '%s a.export-%s' % (row(name), extension))
            if not isinstance(options, list):
                line = options or native_signal(signal, folder, 'convert', name, download)[1]
                said = browser.evaluate(NOTICE)
                if got is not None or line not in said:
                    problems.append('%s: downloaded %s, the page said %r, the command %r'
                                    % (what, got and got[0], said, line))
                continue
            native = native_file(signal, folder, name, download, *options)
            if got is None or got != (download, native):
                problems.append('%s: downloaded %s of %s bytes, the command made %s of %d'
                                % (what, got and got[0], got and len(got[1]), download,
                                   len(native)))
    finally:
        browser.close()
    return problems


def sine_csv():
    """Another tool's CSV: time and value, a header, values of -1 to 1 of 100 points."""
    import math
    lines = ['time;value'] + ['%g;%.5f' % (index / 14750, math.sin(index * math.pi / 50))
                              for index in range(100)]
    return ('\r\n'.join(lines) + '\r\n').encode()


def triangle_wav():
    """A 16-bit WAV of 700 samples at 22050 a second: a triangle, its full scale."""
    samples = b''.join(int(-32000 + 64000 * (index if index < 350 else 700 - index) / 350)
                       .to_bytes(2, 'little', signed=True) for index in range(700))
    header = b'RIFF' + (36 + len(samples)).to_bytes(4, 'little') + b'WAVEfmt ' + \
        (16).to_bytes(4, 'little') + (1).to_bytes(2, 'little') + (1).to_bytes(2, 'little') + \
        (22050).to_bytes(4, 'little') + (44100).to_bytes(4, 'little') + \
        (2).to_bytes(2, 'little') + (16).to_bytes(2, 'little') + b'data' + \
        len(samples).to_bytes(4, 'little')
    return header + samples


# Another tool's CSV and WAV dropped on the page: the person gives a DOS name, and the file on
# drive C: is what keldrav-signal convert makes of it; tapped, it plays (the strip shows its
# bytes) and the harmonics view shows its spectrum as keldrav-signal info gives it, changing
# with the file that plays. A name the load screen would not find is asked again with the
# reason; a file convert refuses is refused in its words, asking nothing.
SIGNAL_DROPS = [
    # (the file dropped, its bytes, the DOS names given in turn: none for a refused file)
    ('sine.csv', sine_csv(), ['NUL.TXT', 'SINE.TXT']),
    ('triangle.wav', triangle_wav(), ['TRIANGLE']),
    ('bad.csv', b'1\n2\nx\n', []),
    ('noise.wav', b'RIFF\x04\x00\x00\x00WAVE', []),
]


def harmonics_differences(signal, folder, name, shown):
    done = subprocess.run([signal, 'info', name, '--json'], cwd=folder, capture_output=True,
                          timeout=RUN_TIMEOUT_S)
    status = done.returncode
    native = json.loads(done.stdout)
    decibels = [harmonic['db'] for harmonic in native['harmonics']]
    page = [float(value) for value in shown['decibels'].split()]
    differ = [index + 1 for index, (a, b) in enumerate(zip(decibels, page))
              if (a is None) != (b == float('-inf')) or (a is not None and abs(a - b) > 0.011)]
    if status != 0 or len(page) != 20 or differ or \
            abs(float(shown['frequency']) - native['pass_frequency']) > 1e-4:
        return ['%s: the harmonics view shows %s Hz, %s; keldrav-signal info %s Hz, %s'
                % (name, shown['frequency'], page[:4], native['pass_frequency'], decibels[:4])]
    return []


HARMONICS_SHOWN = """(() => {
  const view = document.getElementById('harmonics');
  return view && view.dataset.decibels && view.clientWidth > 20 && view.clientHeight > 10 &&
         { frequency: view.dataset.frequency, decibels: view.dataset.decibels,
           strip: document.getElementById('wave').dataset.samples };
})()"""


def signal_drop_problems(signal, address, work):
    folder = tempfile.mkdtemp(dir=work)
    browser = Browser(tempfile.mkdtemp(dir=work))
    problems = []
    shown = []
    try:
        started(browser, address, LAYOUTS[0][1])
        for name, text, answers in SIGNAL_DROPS:
            with open(os.path.join(folder, name), 'wb') as file:
                file.write(text)
            asked = len(browser.dialogs)
            browser.prompt_answers = list(answers)
            said = drop_files(browser, [os.path.join(folder, name)])
            if not answers:
                _, line = native_signal(signal, folder, 'convert', name, 'REFUSED.TXT')
                if line not in said or len(browser.dialogs) != asked or \
                        browser.evaluate(LISTED) != [entry[-1] for _, _, entry in SIGNAL_DROPS[:2]]:
                    problems.append('%s: the page said %r and asked %d questions; the command %r'
                                    % (name, said, len(browser.dialogs) - asked, line))
                continue
            dos_name = answers[-1]
            # A signal file of any name is what convert makes of a .txt; kept under its name.
            native = native_file(signal, folder, name, 'converted.txt')
            os.replace(os.path.join(folder, 'converted.txt'), os.path.join(folder, dos_name))
            on_drive = browser.evaluate(DOWNLOADED % dos_name)
            reasons = [refused + ': ' in question for refused, question in
                       zip(answers[:-1], browser.dialogs[asked + 1:])]
            if len(browser.dialogs) != asked + len(answers) or not all(reasons) or \
                    on_drive is None or on_drive.encode('latin-1') != native:
                problems.append('%s: %d questions, %s on drive C: is not convert\'s %r; the page said %r'
                                % (name, len(browser.dialogs) - asked, dos_name,
                                   native[:24], said))
        for dos_name in [answers[-1] for _, _, answers in SIGNAL_DROPS[:2]]:
            browser.evaluate('window.beforeTheTap = true')
            click(browser, '#files button.file-name[title$="%s and play it"]' % dos_name)
            browser.wait_for("typeof beforeTheTap === 'undefined' && typeof webPage !== "
                             "'undefined' && webPage.running()", 'the page opened for the file')
            now = browser.wait_for(HARMONICS_SHOWN, 'the harmonics of %s' % dos_name)
            played = native_file(signal, folder, dos_name, 'played.raw')
            if bytes(int(value) for value in now['strip'].split()) != played:
                problems.append('%s plays %s, convert gives the bytes %s'
                                % (dos_name, now['strip'][:30], list(played[:8])))
            problems += harmonics_differences(signal, folder, dos_name, now)
            shown.append(now['decibels'])
    finally:
        browser.close()
    if len(shown) == 2 and shown[0] == shown[1]:
        problems.append('the harmonics view shows the same for both files')
    return problems


def sample_differences(native, page):
    """The samples (numbered from 1) where two signal files differ."""
    if page is None:
        return 'not on the page\'s drive C:'
    native_samples = native.split(',')
    page_samples = page.split(',')
    found = ['sample %d: %r natively, %r in the page' % (index + 1, a.strip(), b.strip())
             for index, (a, b) in enumerate(zip(native_samples, page_samples)) if a != b]
    if len(native_samples) != len(page_samples):
        found.append('%d samples natively, %d in the page'
                     % (len(native_samples), len(page_samples)))
    return '; '.join(found[:8]) + (' ...' if len(found) > 8 else '')


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def number_text_problems(web_build, native_build):
    native = subprocess.run([os.path.join(native_build, 'number_text_check')],
                            capture_output=True, timeout=RUN_TIMEOUT_S)
    web = subprocess.run(['node', os.path.join(web_build, 'number_text_check.js')],
                         capture_output=True, timeout=RUN_TIMEOUT_S)
    if native.returncode != 0 or web.returncode != 0 or not native.stdout:
        return ['the checks ended with %d natively, %d in the web build: %s'
                % (native.returncode, web.returncode, web.stderr.decode(errors='replace')[-300:])]
    native_lines = native.stdout.decode().splitlines()
    web_lines = web.stdout.decode().splitlines()
    return ['natively %r, in the web build %r' % (a, b)
            for a, b in zip(native_lines, web_lines) if a != b] + (
        ['%d lines natively, %d in the web build' % (len(native_lines), len(web_lines))]
        if len(native_lines) != len(web_lines) else [])


# The sound's queue of port_sound_worklet.js, run by node: blocks pushed, buffers of the sound's
# size filled, and a stop; each case the blocks' lengths, the buffers' lengths and, where it
# stops, the buffer it stops after. Every block's bytes must play in order, each at its level,
# then silence, and the count played must be every byte queued once it stops.
SOUND_QUEUE_CASES = [
    ([300], [128, 128, 128], None),
    ([1, 2, 200, 5], [128, 128, 64], None),
    ([128, 128], [128, 128, 128], None),
    ([], [128], None),
    ([100, 200], [128, 128, 128], 0),
    ([50], [30, 30], 0),
]
SOUND_QUEUE_RUN = r"""
const SampleQueue = new Function(require('fs').readFileSync(process.argv[1], 'utf8') +
                                 '; return SampleQueue;')();
const cases = JSON.parse(process.argv[2]);
const results = cases.map(([blocks, buffers, stopAfter]) => {
  const queue = new SampleQueue();
  queue.setLevels(Uint8Array.from({length: 256}, (_, value) => 255 - value));
  let next = 0;
  for (const length of blocks)
    queue.push(Uint8Array.from({length}, () => (next++ * 7) % 256));
  const out = [];
  const played = [];
  buffers.forEach((length, index) => {
    const buffer = new Float32Array(length).fill(0.5);  // what the last turn left in it
    queue.fill(buffer);
    out.push(...buffer);
    if (index === stopAfter) queue.drop();
    played.push(queue.played);
  });
  return {out, played};
});
console.log(JSON.stringify(results));
"""


def sound_queue_problems():
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src', 'host',
                          'web', 'port_sound_worklet.js')
    run = subprocess.run(['node', '-e', SOUND_QUEUE_RUN, source, json.dumps(SOUND_QUEUE_CASES)],
                         capture_output=True, timeout=RUN_TIMEOUT_S)
    if run.returncode != 0:
        return ['node ended with %d: %s' % (run.returncode, run.stderr.decode(errors='replace'))]
    problems = []
    for (blocks, buffers, stop_after), result in zip(SOUND_QUEUE_CASES,
                                                     json.loads(run.stdout)):
        queued = [(i * 7) % 256 for i in range(sum(blocks))]
        # Each byte plays at its level (255 - value here) around 128; then silence.
        expected, played = [], []
        at = 0
        for index, length in enumerate(buffers):
            taken = queued[at:at + length]
            at += len(taken)
            expected += [(255 - value - 128) / 128 for value in taken] + [0] * (length - len(taken))
            if index == stop_after:
                at = len(queued)
            played.append(at)
        if result['out'] != expected or result['played'] != played:
            problems.append('blocks %s into buffers %s (stopped after %s): played %s, counted %s;'
                            ' expected %s, counted %s' % (blocks, buffers, stop_after,
                                                          result['out'], result['played'],
                                                          expected, played))
    return problems


def main():
    web_build, native_build, scripts = sys.argv[1:4]
    chosen = sys.argv[4] if len(sys.argv) > 4 else ''

    scripts = os.path.abspath(scripts)
    site = os.path.join(web_build, 'site')
    keldrav = os.path.abspath(os.path.join(native_build, 'keldrav'))
    signal = os.path.abspath(os.path.join(native_build, 'keldrav-signal'))
    results = []  # True for each case that passed

    def report(name, problems):
        print('%s  %s' % ('FAILED' if problems else 'ok    ', name))
        for problem in problems:
            print('        %s' % problem)
        results.append(not problems)

    if chosen in 'the number text form':
        report('the number text form, native and web builds',
               number_text_problems(web_build, native_build))
    if chosen in 'the sound queue':
        report('the sound queue plays every block in order, then silence',
               sound_queue_problems())
    # A browser's last writes to its profile may outlast it by a moment.
    with tempfile.TemporaryDirectory(prefix='keldrav-web-', ignore_cleanup_errors=True) as work:
        root = os.path.join(work, 'site')
        shutil.copytree(site, root)
        shutil.copytree(scripts, os.path.join(root, 'scripts'))
        server = serve(root)
        address = 'http://127.0.0.1:%d' % server.server_address[1]
        try:
            for case in CASES:
                if chosen not in case.name:
                    continue
                drive = tempfile.mkdtemp(dir=work)
                profile = tempfile.mkdtemp(dir=work)
                problems = []
                try:
                    for script, status in zip(case.scripts, case.statuses):
                        native = run_native(keldrav, os.path.join(root, 'scripts', script), work,
                                            drive, case)
                        page = run_page(address, script, profile, case)
                        if native.status != str(status):
                            problems.append('%s: status %s natively, not %d'
                                            % (script, native.status, status))
                        problems += ['%s: %s' % (script, problem)
                                     for problem in differences(native, page)]
                except (RuntimeError, subprocess.TimeoutExpired) as error:
                    problems.append(str(error))
                report(case.name, problems)
            for name, check in [
                    ('key scripts that are no file of the site are refused', refused_script_problems),
                    ('a link alone does not run a key script on the browser\'s drive',
                     browser_drive_consent_problems),
                    ('a stored entry of another form: the save is kept all the same',
                     corrupt_entry_problems),
                    ('a shared link replaces a kept file only when the person agrees',
                     shared_link_over_a_kept_file_problems),
                    ('the names the program loads are taken, the rest refused with the reason',
                     names_problems),
                    ('two tabs keep each other\'s files', two_tabs_problems),
                    ('a full storage: the save goes on, the person is told', full_storage_problems),
                    ('one size limit for a link, on the file\'s own size', link_size_problems),
                    ('a file of a name drive C: holds replaces it only when the person agrees',
                     same_name_problems),
                    ('a touch starts; the notices and the end inside the viewport',
                     viewport_problems),
                    ('leaving after keys asks first; fullscreen and its leaving control',
                     leaving_and_fullscreen_problems),
                    ('a file of drive C: as CSV, WAV and .arb, as keldrav-signal makes them',
                     functools.partial(signal_export_problems, signal, scripts)),
                    ('a CSV and a WAV dropped, named, converted, played and their harmonics',
                     functools.partial(signal_drop_problems, signal))]:
                if chosen not in name:
                    continue
                try:
                    problems = check(address, work)
                except RuntimeError as error:
                    problems = [str(error)]
                report(name, problems)
            for case in KEYBOARD_CASES:
                if chosen not in case.name:
                    continue
                case.scripts = scripts
                try:
                    problems = keyboard_problems(keldrav, address, work, case)
                except (RuntimeError, subprocess.TimeoutExpired) as error:
                    problems = [str(error)]
                report(case.name, problems)
            if chosen in 'a pen key held on the keypad repeats':
                try:
                    problems = held_key_problems(address, work)
                except RuntimeError as error:
                    problems = [str(error)]
                report('a pen key held on the keypad repeats', problems)
            for name, viewport, least_height in LAYOUTS:
                if chosen not in 'the layout on ' + name:
                    continue
                try:
                    problems = layout_problems(address, work, viewport, least_height)
                except RuntimeError as error:
                    problems = [str(error)]
                report('the layout on ' + name, problems)
        finally:
            server.shutdown()
    failed = results.count(False)
    print('%d passed, %d failed' % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
