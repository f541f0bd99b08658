// SPDX-License-Identifier: GPL-2.0-or-later
// The page's settings from its address, and its text: notices over the screen, standard
// output, the snapshots and status of a key script, and the end of a run with the report the
// person is told to read. The page's other jobs are in page_drive.js, page_share.js,
// page_screen.js, page_sound.js, page_keys.js and page.js; the program's side in web_*.cpp.
const pageAddress = (() => {
  const params = new URLSearchParams(location.search);
  return {
    params,
    keysUrl: params.get('keys'),
    stdoutOnPage: params.get('stdout') === 'page',
  };
})();
const pageElement = (id) => document.getElementById(id);

// A canvas of the page drawn afresh: its pixels sized to the room it takes on the screen, and
// cleared to black. Gives its context and size, or null when the page has no such canvas.
function clearedCanvas(id) {
  const canvas = pageElement(id);
  if (!canvas) return null;
  const width = Math.max(1, Math.round(canvas.clientWidth * devicePixelRatio));
  const height = Math.max(1, Math.round(canvas.clientHeight * devicePixelRatio));
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const context = canvas.getContext('2d');
  context.fillStyle = '#000';
  context.fillRect(0, 0, width, height);
  return { canvas, context, width, height };
}
// A rule of the program's side that takes strings and answers a string (web_rules.h).
function pageAsk(rule, ...texts) {
  const copies = texts.map((text) => {
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
  });
  try {
    return UTF8ToString(rule(...copies));
  } finally {
    copies.forEach((copy) => _free(copy));
  }
}

const pageNotices = (() => {
  // A notice shows over the page, inside the viewport whatever its size, until the person
  // closes it or the next one replaces it.
  function notice(text) {
    const box = pageElement('notice-box');
    const line = pageElement('notice');
    if (line) line.textContent = text;
    if (box) box.hidden = false;
  }
  function appendPre(attributes, text) {
    const pre = document.createElement('pre');
    for (const name of Object.keys(attributes)) pre.setAttribute(name, attributes[name]);
    pre.textContent = text;
    pageElement('results').appendChild(pre);
    return pre;
  }
  // Standard output byte by byte, so that a last line with no line break (a break's
  // "*Break*") is shown too; it reaches the page when the program flushes it.
  const stdoutText = new TextDecoder();
  let stdoutPre = null;
  if (pageAddress.stdoutOnPage) {
    Module.stdout = (byte) => {
      if (byte === null) return;
      if (!stdoutPre) stdoutPre = appendPre({ id: 'stdout' }, '');
      stdoutPre.textContent += stdoutText.decode(Uint8Array.of(byte), { stream: true });
    };
  }
  // Standard error's last lines: the program echoes its report there, which the end shows
  // over the screen, since the program's closing leaves the screen empty.
  const kReportLines = 12;
  let errorLines = [];
  Module.print = (line) => console.log(line);
  Module.printErr = (line) => {
    console.warn(line);
    errorLines.push(line);
    if (errorLines.length > kReportLines) errorLines = errorLines.slice(-kReportLines);
  };
  function showEnd(status) {
    const end = pageElement('ended');
    if (!end) return;
    end.dataset.status = String(status);
    pageElement('ended-sentence').textContent = UTF8ToString(_keldrav_end_sentence(status));
    const report = pageElement('ended-report');
    const lines = errorLines.filter((line) => line.trim() !== '');
    report.textContent = status !== 0 && lines.length ? lines.join('\n') : '';
    report.hidden = report.textContent === '';
    end.hidden = false;
  }
  function listen() {
    const close = pageElement('notice-close');
    if (close) close.addEventListener('click', () => { pageElement('notice-box').hidden = true; });
  }
  return { notice, appendPre, showEnd, listen };
})();
