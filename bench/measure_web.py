#!/usr/bin/env python3
"""What the page costs: the size of its script and WebAssembly, and the time from opening the
page to the title (the page served from 127.0.0.1, headless Chromium, a key script whose first
token snaps the title: the moment its snapshot is added, counted from the page's navigation).

Usage: bench/measure_web.py SITE_DIR [LOADS]   (default: 10 loads; the median is reported)
"""

import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import test_web  # noqa: E402  (the browser and the server of the page's tests)

# Notes the time at which the first snapshot appears, from the start of the navigation.
WATCH_SNAPSHOTS = """
new MutationObserver((changes, observer) => {
  if (document.querySelector('pre.snapshot')) {
    window.keldravTitleAt = performance.now();
    observer.disconnect();
  }
}).observe(document, {childList: true, subtree: true});
"""


def main():
    site = sys.argv[1]
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    sizes = {name: os.path.getsize(os.path.join(site, name))
             for name in ('keldrav.js', 'keldrav.wasm')}
    times = []
    with tempfile.TemporaryDirectory(prefix='keldrav-web-') as work:
        root = os.path.join(work, 'site')
        shutil.copytree(site, root)
        with open(os.path.join(root, 'title.keys'), 'w', encoding='utf-8') as script:
            script.write('snap title\n')
        server = test_web.serve(root)
        address = 'http://127.0.0.1:%d' % server.server_address[1]
        try:
            for _ in range(loads):
                browser = test_web.Browser(tempfile.mkdtemp(dir=work))
                try:
                    browser.call('Page.enable', session=True)
                    browser.call('Page.addScriptToEvaluateOnNewDocument',
                                 {'source': WATCH_SNAPSHOTS}, session=True)
                    browser.open(address + '/index.html?keys=title.keys')
                    times.append(browser.wait_for('window.keldravTitleAt', 'title', 30))
                finally:
                    browser.close()
        finally:
            server.shutdown()
    print('keldrav.js    %7d bytes' % sizes['keldrav.js'])
    print('keldrav.wasm  %7d bytes' % sizes['keldrav.wasm'])
    print('together      %7d bytes (%.0f KiB)' % (sum(sizes.values()), sum(sizes.values()) / 1024))
    print('to the title  %7.0f ms (median of %d loads, %.0f to %.0f ms)'
          % (statistics.median(times), loads, min(times), max(times)))


if __name__ == '__main__':
    main()
