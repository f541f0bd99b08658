#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""What the page costs, each figure beside a baseline page that does the least of the same job
(the site served from 127.0.0.1, headless Chromium, a fresh profile for every load):

- the bytes transferred to open it, as a web server sends them that serves the site's
  precompressed copies (FILE.br or FILE.gz beside FILE, as the browser accepts them), and the
  time from the navigation to the title on the canvas (the first picture put on it that is not
  black), against a still page that puts one picture of the same size on a canvas; and where
  that time goes: when the page's script has arrived and its WebAssembly is instantiated, the
  page's document alone with the still page's picture on its screen, and the WebAssembly alone
  fetched and compiled by a page that does nothing else;
- the time to the title again in the same profile, where the browser's storage is there
  already, and that of a key script (?keys=, a first token that snaps the title, no storage);
- the processor time of all the browser's processes, in % of one core, each page over the same
  moments after it opens and the same keys at a person's pace: the interactive page (drive C:
  in the browser's storage) waiting at the title and at the pen against the still page;
  playing against a small audio-worklet page that loops a pass of 299 bytes (its renderer
  process alone beside the whole browser, for both, and the ratio of each pair, the page
  measured just after the player); and playing where
  the page has no Web Audio (its clock paces the player), with the bytes a second it hands on,
  against the still page.

Usage: bench/measure_web.py SITE_DIR [LOADS [SECONDS]]
  (default: 5 loads, the median of each figure, and 10 s for each processor time)
       bench/measure_web.py SITE_DIR --threads [PAIRS [SECONDS]]
  (playing alone: each thread of the renderers of the page and of the worklet player, the pair
  in turn; default 4 pairs of 15 s)
"""

import http.server
import mimetypes
import os
import re
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import test_web  # noqa: E402  (the browser and the server of the page's tests)

# Sound without a person's gesture, so that the baseline plays as soon as it opens.
BROWSER_ARGS = ['--autoplay-policy=no-user-gesture-required']

# Notes when the first picture that is not all black is put on a canvas, and when the first
# snapshot of a key script appears, both from the start of the navigation. The picture is
# looked at a pixel (four bytes) at a time in a plain loop: a call back for each byte cost a
# black 640x400 picture about 20 ms, counted against the page.
WATCH_TITLE = """
(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (data, ...rest) {
    if (window.keldravTitleAt === undefined) {
      const at = performance.now();
      const pixels = new Uint32Array(data.data.buffer, data.data.byteOffset, data.data.length >> 2);
      for (let i = 0; i < pixels.length; ++i) {
        if ((pixels[i] & 0xFFFFFF) !== 0) {
          window.keldravTitleAt = at;
          break;
        }
      }
    }
    return put.call(this, data, ...rest);
  };
  new MutationObserver((changes, observer) => {
    if (document.querySelector('pre.snapshot')) {
      window.keldravSnapshotAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, {childList: true, subtree: true});
})();
"""
WATCH_CODE = """
(() => {
  const streaming = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = function (...args) {
    return streaming.apply(this, args).then((made) => {
      window.keldravCodeAt = performance.now();
      return made;
    });
  };
})();
"""
NO_SOUND = 'delete window.AudioContext; delete window.webkitAudioContext;'

TRANSFERRED = """performance.getEntriesByType('navigation').concat(
    performance.getEntriesByType('resource')).reduce((sum, entry) => sum + entry.transferSize, 0)"""

# The still page: one 640x400 picture on a canvas, then nothing.
STILL_SCRIPT = """<script>
const context = document.getElementById('screen').getContext('2d');
const picture = context.createImageData(640, 400);
for (let i = 0; i < picture.data.length; i += 4) picture.data.set([170, 0, 0, 255], i);
context.putImageData(picture, 0, 0);
</script>"""
STILL_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>still</title></head>
<body><canvas id="screen" width="640" height="400"></canvas>%s</body></html>
""" % STILL_SCRIPT


# Where the page's time to its title goes: its document alone (index.html without its script
# and the fetches for it, the still page's picture put on its screen where the program's
# would go), and its WebAssembly alone, fetched and compiled by a page that does nothing else.
def document_page(index):
    """index.html with the still page's picture in place of the program."""
    document = re.sub(r'<link rel="preload"[^>]*>\n', '', index)
    document, found = re.subn(r'<script src="keldrav.js"[^>]*></script>', lambda _: STILL_SCRIPT,
                              document)
    if found != 1:
        raise SystemExit('index.html no longer loads keldrav.js as this script expects')
    return document


COMPILE_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>compile</title></head>
<body><script>
WebAssembly.compileStreaming(fetch('keldrav.wasm')).then(() => {
  window.keldravCompiledAt = performance.now();
});
</script></body></html>
"""
# In the page: when its script has arrived, and when its WebAssembly is instantiated.
CODE_TIMES = """(() => {
  const script = performance.getEntriesByType('resource').find((entry) => entry.name.endsWith('/keldrav.js'));
  return [script ? script.responseEnd : 0, window.keldravCodeAt || 0];
})()"""

# The baseline player: the pass of 299 bytes posted once to an audio worklet that plays it
# round and round at 44100 samples a second.
WORKLET_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>worklet</title></head>
<body><script>
const source = `registerProcessor('pass', class extends AudioWorkletProcessor {
  constructor() { super(); this.pass = null; this.at = 0;
    this.port.onmessage = (event) => { this.pass = event.data; }; }
  process(inputs, outputs) {
    const out = outputs[0][0];
    for (let i = 0; i < out.length; ++i) {
      out[i] = this.pass ? (this.pass[this.at] - 128) / 256 : 0;
      if (this.pass && ++this.at === this.pass.length) this.at = 0;
    }
    return true;
  }
});`;
const context = new AudioContext({sampleRate: 44100});
context.audioWorklet.addModule(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})))
  .then(() => {
    const node = new AudioWorkletNode(context, 'pass', {outputChannelCount: [1]});
    node.connect(context.destination);
    const pass = new Uint8Array(299);
    for (let i = 0; i < pass.length; ++i) pass[i] = 128 + Math.round(100 * Math.sin(2 * Math.PI * i / 299));
    node.port.postMessage(pass);
    window.playing = context.state;
  });
</script></body></html>
"""

# Keys at a person's pace: the title left, a drawing, and Esc to play it.
DRAWING = [('Space', ' ')] + [('Numpad8', '8')] * 20 + [('Numpad6', '6')] * 30 + \
    [('Numpad2', '2')] * 40 + [('Numpad6', '6')] * 30


class PrecompressedHandler(test_web.QuietHandler):
    """Sends FILE.br or FILE.gz in place of FILE where the copy is there and the browser
    accepts its encoding, with FILE's own type, as a server set up for precompressed files
    does."""

    def send_head(self):
        path = self.translate_path(self.path)
        accepted = self.headers.get('Accept-Encoding', '')
        for suffix, encoding in (('.br', 'br'), ('.gz', 'gzip')):
            if encoding in accepted and os.path.isfile(path + suffix):
                with open(path + suffix, 'rb') as file:
                    body = file.read()
                self.send_response(200)
                self.send_header('Content-Type', mimetypes.guess_type(path)[0] or
                                 'application/octet-stream')
                self.send_header('Content-Encoding', encoding)
                self.send_header('Content-Length', str(len(body)))
                self.send_header('Vary', 'Accept-Encoding')
                self.end_headers()
                self.wfile.write(body)
                return None
        return super().send_head()


def serve(directory):
    handler = test_web.functools.partial(PrecompressedHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    test_web.threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def process_tree(root):
    """The pids of root and all its descendants."""
    parents = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open('/proc/%s/stat' % entry) as stat:
                    fields = stat.read().rsplit(')', 1)[1].split()
                parents[int(entry)] = int(fields[1])
            except OSError:
                pass
    tree = {root}
    grew = True
    while grew:
        grew = False
        for pid, parent in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                grew = True
    return tree


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open('/proc/%d/stat' % pid) as stat:
                fields = stat.read().rsplit(')', 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total / os.sysconf('SC_CLK_TCK')


def renderers(pids):
    """The pids of the browser's renderer processes, those that run its pages."""
    found = set()
    for pid in pids:
        try:
            with open('/proc/%d/cmdline' % pid, 'rb') as cmdline:
                if b'--type=renderer' in cmdline.read():
                    found.add(pid)
        except OSError:
            pass
    return found


def cpu_percent(browser, seconds):
    """The processor time over the seconds, in % of one core, of all the browser's processes
    and of its renderers alone."""
    pids = process_tree(browser.pid())
    shown = renderers(pids)
    before = cpu_seconds(pids), cpu_seconds(shown)
    time.sleep(seconds)
    return tuple(100 * (cpu_seconds(group) - at) / seconds
                 for group, at in zip((pids, shown), before))


def press(browser, keys):
    pace = test_web.random.Random(0)
    for code, key in keys:
        event = {'type': 'keyDown', 'code': code, 'key': key}
        if len(key) == 1:
            event['text'] = key
        browser.call('Input.dispatchKeyEvent', event, session=True)
        browser.call('Input.dispatchKeyEvent', {'type': 'keyUp', 'code': code, 'key': key},
                     session=True)
        time.sleep(pace.uniform(*test_web.PACE_MS) / 1000)


def opened(work, address, page, before=''):
    browser = test_web.Browser(tempfile.mkdtemp(dir=work), BROWSER_ARGS)
    browser.call('Page.enable', session=True)
    browser.call('Page.addScriptToEvaluateOnNewDocument', {'source': before + WATCH_TITLE},
                 session=True)
    browser.open(address + '/' + page)
    return browser


def time_to(work, address, page, moment):
    """The moment a fresh opening of the page notes in window (moment names it)."""
    browser = opened(work, address, page)
    try:
        return browser.wait_for(moment, moment, 30)
    finally:
        browser.close()


def timeline(work, address, page, seconds, before=''):
    """The processor time of a page over the same moments for every page measured: from 2 s
    after it has started (at the title), from 3 s after the drawing's keys (at the pen), and
    from 2 s after the Esc that plays the drawing (playing). The browser's own work after a
    page opens falls at the same moments, so each page is measured against its baseline at
    the same ones."""
    browser = opened(work, address, page, before)
    try:
        browser.wait_for("typeof webPage === 'undefined' || webPage.running()", 'start', 30)
        time.sleep(2)
        title = cpu_percent(browser, seconds)[0]
        press(browser, DRAWING)
        time.sleep(3)
        pen = cpu_percent(browser, seconds)[0]
        press(browser, [('Escape', 'Escape')])
        time.sleep(2)
        handed = "typeof webPage === 'undefined' ? 0 : webPage.handedOn()"
        start = browser.evaluate(handed)
        playing = cpu_percent(browser, seconds)
        return title, pen, playing, (browser.evaluate(handed) - start) / seconds
    finally:
        browser.close()


def renderer_threads(pids):
    """The processor ticks and voluntary wake-ups of the browser's renderers' threads, summed by
    the threads' names."""
    found = {}
    for pid in renderers(pids):
        try:
            tids = os.listdir('/proc/%d/task' % pid)
        except OSError:
            continue
        for tid in tids:
            try:
                with open('/proc/%d/task/%s/stat' % (pid, tid)) as stat:
                    text = stat.read()
                with open('/proc/%d/task/%s/status' % (pid, tid)) as status:
                    woken = next(int(line.split()[1]) for line in status
                                 if line.startswith('voluntary_ctxt_switches'))
            except (OSError, StopIteration):
                continue
            name = text[text.index('(') + 1:text.rindex(')')]
            fields = text.rsplit(')', 1)[1].split()
            ticks, wakes = found.get(name, (0, 0))
            found[name] = (ticks + int(fields[11]) + int(fields[12]), wakes + woken)
    return found


def playing_threads(work, address, page, seconds):
    """Each renderer thread's % of a core and wake-ups a second while the page plays, from 2 s
    after the Esc that plays the drawing, as in timeline."""
    browser = opened(work, address, page)
    try:
        browser.wait_for("typeof webPage === 'undefined' || webPage.running()", 'start', 30)
        time.sleep(2)
        press(browser, DRAWING)
        time.sleep(3)
        press(browser, [('Escape', 'Escape')])
        time.sleep(2)
        pids = process_tree(browser.pid())
        before = renderer_threads(pids)
        time.sleep(seconds)
        after = renderer_threads(pids)
    finally:
        browser.close()
    tick = os.sysconf('SC_CLK_TCK')
    return {name: (100 * (ticks - before.get(name, (ticks, wakes))[0]) / tick / seconds,
                   (wakes - before.get(name, (ticks, wakes))[1]) / seconds)
            for name, (ticks, wakes) in after.items()}


def threads(work, address, pairs, seconds):
    """The worklet player and the page in turn, pairs times: the median of each renderer
    thread's figures for both."""
    figures = {}
    for _ in range(pairs):
        for page in ('worklet.html', 'index.html'):
            for name, values in playing_threads(work, address, page, seconds).items():
                figures.setdefault((name, page), []).append(values)
    names = sorted({name for name, _ in figures},
                   key=lambda name: -statistics.median(
                       cpu for cpu, _ in figures.get((name, 'index.html'), [(0, 0)])))
    print('playing, each renderer thread: %% of a core and wake-ups a second, the medians of %d '
          'pairs of %g s, the page just after the worklet player' % (pairs, seconds))
    for name in names:
        shown = []
        for page, label in (('index.html', 'the page'), ('worklet.html', 'the worklet player')):
            values = figures.get((name, page), [(0, 0)])
            shown.append('%s %.2f %% (%.0f a second)' % (
                label, statistics.median(cpu for cpu, _ in values),
                statistics.median(wakes for _, wakes in values)))
        print('  %-16s %s' % (name, '; '.join(shown)))


def measure(work, address, seconds):
    figures = {}

    def note(name, value):
        figures.setdefault(name, []).append(value)

    # Opening: the bytes and the time to the first picture.
    browser = opened(work, address, 'still.html')
    try:
        note('still to picture', browser.wait_for('window.keldravTitleAt', 'picture', 30))
        note('still bytes', browser.evaluate(TRANSFERRED))
    finally:
        browser.close()
    note('document to picture', time_to(work, address, 'document.html', 'window.keldravTitleAt'))
    note('code compiled alone', time_to(work, address, 'compile.html', 'window.keldravCompiledAt'))
    browser = opened(work, address, 'index.html', WATCH_CODE)
    try:
        note('page to title', browser.wait_for('window.keldravTitleAt', 'title', 30))
        browser.wait_for("typeof webPage !== 'undefined' && webPage.running()", 'start', 30)
        script, code = browser.evaluate(CODE_TIMES)
        note('page script there', script)
        note('page code instantiated', code)
        note('page bytes', browser.evaluate(TRANSFERRED))
        # Again in the same profile, as a person comes back: the storage is there already.
        browser.open('about:blank')
        browser.wait_for("location.href === 'about:blank'", 'a blank page', 30)
        browser.open(address + '/index.html')
        note('page to title again', browser.wait_for('window.keldravTitleAt', 'title', 30))
    finally:
        browser.close()
    note('script to title',
         time_to(work, address, 'index.html?keys=title.keys', 'window.keldravSnapshotAt'))

    # The processor time, each page over the same moments.
    still = timeline(work, address, 'still.html', seconds)
    note('still cpu at the title', still[0])
    note('still cpu at the pen', still[1])
    worklet = timeline(work, address, 'worklet.html', seconds)
    note('worklet cpu', worklet[2][0])
    note('worklet renderer cpu', worklet[2][1])
    page = timeline(work, address, 'index.html', seconds)
    # Each load is a pair, the page just after the worklet player: their ratio is less moved by
    # what else the machine does than either figure.
    note('playing ratio', page[2][0] / worklet[2][0] if worklet[2][0] else float('inf'))
    note('renderer ratio', page[2][1] / worklet[2][1] if worklet[2][1] else float('inf'))
    note('page cpu at the title', page[0])
    note('page cpu at the pen', page[1])
    note('page cpu playing', page[2][0])
    note('page renderer cpu playing', page[2][1])
    silent = timeline(work, address, 'index.html', seconds, NO_SOUND)
    note('silent cpu playing', silent[2][0])
    note('silent bytes a second', silent[3])
    note('still cpu playing', still[2][0])
    return figures


def main():
    site = sys.argv[1]
    by_thread = len(sys.argv) > 2 and sys.argv[2] == '--threads'
    numbers = sys.argv[3:] if by_thread else sys.argv[2:]
    loads = int(numbers[0]) if numbers else (4 if by_thread else 5)
    seconds = float(numbers[1]) if len(numbers) > 1 else (15 if by_thread else 10)
    sizes = {name: [os.path.getsize(os.path.join(site, name + suffix))
                    if os.path.isfile(os.path.join(site, name + suffix)) else None
                    for suffix in ('', '.gz', '.br')]
             for name in ('index.html', 'keldrav.js', 'keldrav.wasm')}
    figures = {}
    with tempfile.TemporaryDirectory(prefix='keldrav-web-') as work:
        root = os.path.join(work, 'site')
        shutil.copytree(site, root)
        with open(os.path.join(site, 'index.html'), encoding='utf-8') as file:
            index = file.read()
        for name, text in (('title.keys', 'snap title\n'), ('still.html', STILL_PAGE),
                           ('document.html', document_page(index)), ('compile.html', COMPILE_PAGE),
                           ('worklet.html', WORKLET_PAGE)):
            with open(os.path.join(root, name), 'w', encoding='utf-8') as file:
                file.write(text)
        server = serve(root)
        address = 'http://127.0.0.1:%d' % server.server_address[1]
        try:
            if by_thread:
                threads(work, address, loads, seconds)
                return
            for _ in range(loads):
                for name, values in measure(work, address, seconds).items():
                    figures.setdefault(name, []).extend(values)
        finally:
            server.shutdown()

    def median(name):
        return statistics.median(figures[name])

    def spread(name, unit):
        return '(median of %d, %.1f to %.1f%s)' % (len(figures[name]), min(figures[name]),
                                                  max(figures[name]), unit)

    for name, (size, gzipped, brotli) in sizes.items():
        print('%-13s %8d bytes%s%s' % (name, size, ', %d gzip' % gzipped if gzipped else '',
                                       ', %d brotli' % brotli if brotli else ''))
    print('transferred   %8d bytes as served, the still page %d' % (median('page bytes'),
                                                                   median('still bytes')))
    print('to the title  %8.0f ms %s; again %.0f ms; a key script\'s %0.f ms; '
          'the still page\'s picture %.0f ms'
          % (median('page to title'), spread('page to title', ' ms'),
             median('page to title again'), median('script to title'),
             median('still to picture')))
    print('  of it: keldrav.js there at %.0f ms, its WebAssembly instantiated at %.0f ms; the '
          'document alone with the still picture %.0f ms %s; the WebAssembly alone fetched and '
          'compiled %.0f ms %s'
          % (median('page script there'), median('page code instantiated'),
             median('document to picture'), spread('document to picture', ' ms'),
             median('code compiled alone'), spread('code compiled alone', ' ms')))
    for name in ('at the title', 'at the pen'):
        print('%-24s %5.1f %% of a core %s; the still page %.1f %%'
              % (name, median('page cpu ' + name), spread('page cpu ' + name, ' %'),
                 median('still cpu ' + name)))
    print('%-24s %5.1f %% of a core %s; the worklet player %.1f %%'
          % ('playing', median('page cpu playing'), spread('page cpu playing', ' %'),
             median('worklet cpu')))
    print('%-24s %5.2f times the worklet player, the median of %d pairs in turn (%.2f to %.2f)'
          % ('', median('playing ratio'), len(figures['playing ratio']),
             min(figures['playing ratio']), max(figures['playing ratio'])))
    print('%-24s %5.1f %% of a core %s; the worklet player\'s %.1f %%'
          % ('playing, the renderer', median('page renderer cpu playing'),
             spread('page renderer cpu playing', ' %'), median('worklet renderer cpu')))
    print('%-24s %5.2f times the worklet player\'s, the median of %d pairs (%.2f to %.2f)'
          % ('', median('renderer ratio'), len(figures['renderer ratio']),
             min(figures['renderer ratio']), max(figures['renderer ratio'])))
    print('%-24s %5.1f %% of a core %s, %.0f bytes a second; the still page %.1f %%'
          % ('playing with no sound', median('silent cpu playing'),
             spread('silent cpu playing', ' %'), median('silent bytes a second'),
             median('still cpu playing')))


if __name__ == '__main__':
    main()
