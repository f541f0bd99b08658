// SPDX-License-Identifier: GPL-2.0-or-later
// The picture: the video memory's 640x400 picture, shown at 4:3 inside its border as the window
// shows it: prescaled by whole numbers with nearest pixels, then smoothed to its size. A frame
// is drawn only when the program finds its picture old (a change, or the blink of the
// characters it shows) or the canvas changes its size. Also the screenshot, downloads, and
// fullscreen, which keeps Esc for the program where the browser lets it.
const pageScreen = (() => {
  const picture = document.createElement('canvas');
  picture.width = 640;
  picture.height = 400;
  const pictureContext = picture.getContext('2d');
  const pictureData = pictureContext.createImageData(640, 400);
  const prescaled = document.createElement('canvas');
  let border = '#000000';
  let framePending = false;
  let drawnOnce = false;
  let blinkTimer = null;
  // The help's text follows the first picture on the screen (index.html), two seconds after
  // the start at the latest.
  const showHelp = () => document.documentElement.classList.remove('opening');
  setTimeout(showHelp, 2000);

  function layoutAt(address) {
    const at = address >> 2;
    const [x, y, width, height, across, down] = HEAP32.subarray(at, at + 6);
    return { x, y, width, height, across, down };
  }
  function screenSize() {
    const at = _keldrav_screen_size() >> 2;
    return [HEAP32[at], HEAP32[at + 1]];
  }
  // The picture on a canvas of that many pixels, where the layout puts it.
  function present(canvas, width, height, layout) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (prescaled.width !== 640 * layout.across || prescaled.height !== 400 * layout.down) {
      prescaled.width = 640 * layout.across;
      prescaled.height = 400 * layout.down;
    }
    const prescaledContext = prescaled.getContext('2d');
    prescaledContext.imageSmoothingEnabled = false;
    prescaledContext.drawImage(picture, 0, 0, prescaled.width, prescaled.height);
    const context = canvas.getContext('2d');
    context.fillStyle = border;
    context.fillRect(0, 0, width, height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(prescaled, layout.x, layout.y, layout.width, layout.height);
  }
  function presentOnScreen() {
    const screen = pageElement('screen');
    const width = Math.max(1, Math.round(screen.clientWidth * devicePixelRatio));
    const height = Math.max(1, Math.round(screen.clientHeight * devicePixelRatio));
    present(screen, width, height, layoutAt(_keldrav_layout(width, height)));
  }
  function drawFrame() {
    framePending = false;
    const rgba = _keldrav_frame(performance.now());
    if (rgba) {
      if (!drawnOnce) requestAnimationFrame(() => setTimeout(showHelp));
      drawnOnce = true;
      pictureData.data.set(HEAPU8.subarray(rgba, rgba + 640 * 400 * 4));
      pictureContext.putImageData(pictureData, 0, 0);
      border = '#' + _keldrav_frame_border().toString(16).padStart(6, '0');
      presentOnScreen();
    }
    clearTimeout(blinkTimer);
    blinkTimer = null;
    const untilBlink = _keldrav_until_blink(performance.now());
    if (untilBlink >= 0) blinkTimer = setTimeout(requestFrame, untilBlink + 1);
  }
  // The program's first picture goes on the screen as soon as it is drawn; the others at the
  // browser's next animation frame, one a frame at most.
  function requestFrame() {
    if (framePending) return;
    if (!drawnOnce) {
      drawFrame();
      return;
    }
    framePending = true;
    requestAnimationFrame(drawFrame);
  }
  function watchSize() {
    const screen = pageElement('screen');
    const [width, height] = screenSize();
    screen.style.aspectRatio = width + ' / ' + height;
    new ResizeObserver(presentOnScreen).observe(screen);
  }
  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  // A PNG of the screen as shown, at 4:3, as the window's PrtSc saves it.
  function saveScreenshot() {
    const layout = layoutAt(_keldrav_saved_layout());
    const shot = document.createElement('canvas');
    present(shot, layout.width, layout.height, layout);
    shot.toBlob((blob) => download(blob, 'keldrav.png'), 'image/png');
  }

  // Fullscreen: the browser's, with Esc kept for the program through the Keyboard Lock where
  // the browser has it (a long Esc still leaves, as the browser says); where the browser has
  // no fullscreen, the screen fills the viewport. Either way a control leaves it.
  const filling = () => document.body.classList.contains('filling');
  function inFullscreen() {
    return Boolean(document.fullscreenElement) || filling();
  }
  function showFullscreenState() {
    const control = pageElement('fullscreen');
    if (control) control.textContent = inFullscreen() ? 'Leave fullscreen' : 'Fullscreen';
    const leave = pageElement('leave-fullscreen');
    if (leave) leave.hidden = !inFullscreen();
    document.body.classList.toggle('fullscreen', inFullscreen());
  }
  async function enterFullscreen() {
    if (!document.fullscreenEnabled) {
      document.body.classList.add('filling');
      showFullscreenState();
      return;
    }
    try {
      await pageElement('app').requestFullscreen();
      if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock(['Escape']);
    } catch (error) {
      document.body.classList.add('filling');
    }
    showFullscreenState();
  }
  function leaveFullscreen() {
    document.body.classList.remove('filling');
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    showFullscreenState();
  }
  function listen() {
    const toggle = pageElement('fullscreen');
    if (toggle) toggle.addEventListener('click', () => (inFullscreen() ? leaveFullscreen() : enterFullscreen()));
    const leave = pageElement('leave-fullscreen');
    if (leave) leave.addEventListener('click', leaveFullscreen);
    document.addEventListener('fullscreenchange', () => {
      if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
      showFullscreenState();
    });
    const screenshot = pageElement('screenshot');
    if (screenshot) screenshot.addEventListener('click', saveScreenshot);
  }
  return { requestFrame, watchSize, download, listen };
})();
