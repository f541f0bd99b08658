// SPDX-License-Identifier: GPL-2.0-or-later
// A file of drive C: downloaded as CSV, WAV (passes of the pass) or .arb, and another tool's
// file (a CSV, a WAV, headerless bytes, an .arb file) put on drive C: as a signal file under a
// DOS name the person gives: all made by the program's side (web_signal.cpp) as
// `keldrav-signal convert` makes them, and refused in its words.
const pageSignal = (() => {
  const kFormats = [['csv', 'CSV'], ['wav', 'WAV'], ['arb', '.arb']];

  function withText(text, use) {
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    try {
      return use(copy);
    } finally {
      _free(copy);
    }
  }
  // The file a rule of web_signal.h makes of the bytes; its refusal thrown as its line.
  function made(bytes, ask) {
    const at = _malloc(Math.max(1, bytes.length));
    try {
      HEAPU8.set(bytes, at);
      if (!ask(at, bytes.length)) throw UTF8ToString(_keldrav_signal_refusal());
      const start = _keldrav_signal_made();
      return HEAPU8.slice(start, start + _keldrav_signal_made_size());
    } finally {
      _free(at);
    }
  }

  // --- The downloads of a file of drive C:, named after it: SINE.TXT gives SINE.CSV, my wave
  // gives my wave.csv.
  function outName(name, extension) {
    const dot = name.lastIndexOf('.');
    const base = dot > 0 ? name.slice(0, dot) : name;
    return base + '.' + (base === base.toUpperCase() ? extension.toUpperCase() : extension);
  }
  // The passes a WAV holds, from its field: a whole number from 1 to the most, else null.
  function passes() {
    const field = pageElement('wav-passes');
    const text = field ? field.value.trim() : '';
    const count = /^[0-9]+$/.test(text) ? Number(text) : NaN;
    if (count >= 1 && count <= _keldrav_signal_most_passes()) return count;
    pageNotices.notice('A WAV holds from 1 to ' + _keldrav_signal_most_passes() + ' passes, not "' + text +
                       '": no WAV was made.');
    return null;
  }
  function exported(name, extension) {
    const out = outName(name, extension);
    const count = extension === 'wav' ? passes() : 1;
    if (count === null) return null;
    try {
      return new Blob([made(pageDrive.bytesOf(name), (at, size) => withText(name, (inName) =>
        withText(out, (outText) => _keldrav_signal_export(inName, at, size, outText, count))))],
                      { type: 'application/octet-stream' });
    } catch (line) {
      pageNotices.notice(out + ' was not made: ' + line + '.');
      return null;
    }
  }
  // The links of a file's listing, each made when it is used (clicked, or its menu opened).
  function exportLinks(name, urls) {
    return kFormats.map(([extension, text]) => {
      const link = document.createElement('a');
      link.textContent = text;
      link.className = 'export-' + extension;
      link.download = outName(name, extension);
      link.title = extension === 'wav' ? 'the passes of the WAV field, 8-bit, looped'
                                       : link.download + ', as keldrav-signal convert makes it';
      const make = (event) => {
        if (link.href) URL.revokeObjectURL(link.href);
        link.removeAttribute('href');
        const blob = exported(name, extension);
        if (!blob) {
          event.preventDefault();
          return;
        }
        link.href = URL.createObjectURL(blob);
        urls.push(link.href);
      };
      link.addEventListener('click', make);
      link.addEventListener('contextmenu', make);
      return link;
    });
  }

  // --- Another tool's file put on drive C:: converted first, so that a refused file asks
  // nothing, then kept under the name the person gives, which the load screen must find.
  const converts = (name) => withText(name, (text) => _keldrav_signal_converts(text)) === 1;
  function suggestedName(name) {
    const dot = name.lastIndexOf('.');
    return (dot > 0 ? name.slice(0, dot) : name).toUpperCase().slice(0, 8).trim() + '.TXT';
  }
  async function bringIn(name, bytes) {
    let signal;
    try {
      signal = made(bytes, (at, size) => withText(name, (text) => _keldrav_signal_import(text, at, size)));
    } catch (line) {
      return { problem: line };
    }
    let question = 'The signal of ' + name + ' goes on drive C: as a signal file. Its DOS name:';
    let suggested = suggestedName(name);
    for (;;) {
      const answer = prompt(question, suggested);
      if (answer === null) return { problem: name + ' was not put on drive C:, as no name was given' };
      const problem = pageAsk(_keldrav_name_problem, answer);
      if (!problem) return pageDrive.put(answer, signal, 'the signal of ' + name);
      question = answer + ': ' + problem + '. Another DOS name for the signal of ' + name + ':';
      suggested = answer;
    }
  }

  // The program's side is there: the WAV's field shows its passes of about a second.
  function ready() {
    const field = pageElement('wav-passes');
    if (field && field.value === '') field.value = String(_keldrav_signal_second_passes());
  }
  return { exportLinks, converts, bringIn, ready };
})();
