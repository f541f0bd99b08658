// SPDX-License-Identifier: GPL-2.0-or-later
// The harmonics of the pass being played, beside its strip: harmonics 1 to 20 as bars in dB
// against the fundamental (the fundamental's bar, or the highest, at the top, 60 dB below it at
// the bottom) and the fundamental's frequency, from the program's side's spectrum (web_signal.cpp). Drawn when the pass changes
// and when the view changes its size, never on a timer.
const pageHarmonics = (() => {
  const kFloor = -60;
  let shown = null;  // { frequency, decibels } of the pass last shown; null for none

  function draw() {
    const cleared = clearedCanvas('harmonics');
    if (!cleared) return;
    const context = cleared.context;
    const width = cleared.width;
    const height = cleared.height;
    if (!shown) return;
    const fontSize = Math.round(Math.max(9 * devicePixelRatio, Math.min(12 * devicePixelRatio, height / 3.5)));
    context.font = fontSize + 'px sans-serif';
    context.textBaseline = 'top';
    context.fillStyle = '#aaa';
    const fundamental = shown.decibels[0] === -Infinity ? 'no fundamental'
                                                         : shown.frequency.toFixed(2) + ' Hz';
    context.fillText(fundamental, 2 * devicePixelRatio, 1);
    // The scale tops at the fundamental, or at a harmonic above it.
    const highest = Math.max(0, ...shown.decibels.filter(Number.isFinite));
    const top = fontSize + 2;
    const slot = width / shown.decibels.length;
    shown.decibels.forEach((decibels, index) => {
      const above = decibels - (highest + kFloor);
      if (!(above > 0)) return;
      const bar = above / -kFloor * (height - top);
      context.fillStyle = index === 0 ? '#cef' : '#5af';
      context.fillRect(index * slot + slot * 0.15, height - bar, Math.max(1, slot * 0.7), bar);
    });
  }
  // The harmonics of the samples of a pass; another count than a pass's shows none.
  function show(samples) {
    const at = _malloc(Math.max(1, samples.length));
    try {
      HEAPU8.set(samples, at);
      const found = _keldrav_pass_harmonics(at, samples.length);
      shown = found ? { frequency: HEAPF64[found >> 3],
                        decibels: Array.from(HEAPF64.subarray((found >> 3) + 1, (found >> 3) + 21)) } : null;
    } finally {
      _free(at);
    }
    const view = pageElement('harmonics');
    if (view) {
      view.dataset.frequency = shown ? shown.frequency.toFixed(4) : '';
      view.dataset.decibels = shown ? shown.decibels.map((decibels) => decibels.toFixed(2)).join(' ') : '';
    }
    draw();
  }
  function listen() {
    const view = pageElement('harmonics');
    if (view && typeof ResizeObserver === 'function') new ResizeObserver(draw).observe(view);
  }
  return { show, listen };
})();
