// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard, and the on-screen keypad and text field that press the same PC keys. Every
// key reaches the program unless the text field has the focus: no other control keeps it. A
// real key event goes into the PC's buffer as on a PC; the text field's characters and the
// keypad's presses are queued and handed on as the program takes them, so that none is lost.
const pageKeys = (() => {
  let wakeKeys = null;
  let started = false;
  let keysGiven = false;  // a key has gone to the program: a tap on the screen is a tap again
  let typedSinceSave = false;
  const kNumLock = 16;

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.getModifierState('AltGraph') ? 8 : 0) |
           (event.getModifierState('NumLock') ? 16 : 0);
  }
  function given(taken) {
    if (!taken) return 0;
    keysGiven = true;
    typedSinceSave = true;
    if (wakeKeys) wakeKeys();
    return taken;
  }
  // A key event of the page's keyboard or keypad: KeyboardEvent.code, .key and modifiers.
  function press(code, key, keyModifiers, queued) {
    pageSound.start();
    pageSound.wake();
    if (!started) return 0;
    return given(ccall('keldrav_key', 'number', ['string', 'string', 'number', 'number'],
                       [code, key, keyModifiers, queued ? 1 : 0]));
  }
  function type(text) {
    pageSound.start();
    pageSound.wake();
    if (!started) return;
    for (const character of text) given(ccall('keldrav_type', 'number', ['string'], [character]));
  }
  const isTextField = (target) => target instanceof HTMLInputElement &&
                                  (target.type === 'text' || target.type === 'search');

  function listenToKeyboard() {
    document.addEventListener('keydown', (event) => {
      if (isTextField(event.target)) return;
      if (press(event.code, event.key, modifiers(event), false)) event.preventDefault();
    });
    // A control used by the pointer or the keyboard lets the focus go, so that the next key
    // is the program's and not the control's again.
    const letGo = (event) => {
      const control = event.target.closest && event.target.closest('button, a, summary, input, select');
      if (control && !isTextField(control)) control.blur();
    };
    document.addEventListener('click', letGo);
    document.addEventListener('change', letGo);
  }

  // A held pen key repeats as a held key does: after half a second, about 11 times a second.
  const kRepeatDelay = 500;
  const kRepeatEvery = 92;
  function listenToKeypad() {
    for (const key of document.querySelectorAll('#keypad [data-code]')) {
      let repeat = null;
      const stop = () => {
        clearTimeout(repeat);
        clearInterval(repeat);
        repeat = null;
        key.classList.remove('held');
      };
      key.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        stop();
        key.classList.add('held');
        const tap = () => press(key.dataset.code, key.dataset.key, kNumLock, true);
        tap();
        if (key.dataset.repeats !== undefined) {
          repeat = setTimeout(() => { repeat = setInterval(tap, kRepeatEvery); }, kRepeatDelay);
        }
      });
      for (const end of ['pointerup', 'pointercancel', 'pointerleave']) key.addEventListener(end, stop);
      key.addEventListener('contextmenu', (event) => event.preventDefault());
    }
    const field = pageElement('typed');
    if (field) {
      // What is typed into the field becomes keys at once (a phone keyboard's word once it is
      // composed); Enter sends what is left and Enter, and gives the keys back to the program.
      const typeField = () => {
        type(field.value);
        field.value = '';
      };
      field.addEventListener('input', (event) => {
        if (!event.isComposing) typeField();
      });
      field.addEventListener('compositionend', typeField);
      field.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          typeField();
          press('Enter', 'Enter', 0, true);
          field.blur();
        } else if (event.key === 'Backspace' && field.value === '') {
          event.preventDefault();
          press('Backspace', 'Backspace', 0, true);
        } else if (event.key === 'Escape') {
          event.preventDefault();
          press('Escape', 'Escape', 0, true);
        }
      });
    }
    const toggle = pageElement('show-keypad');
    if (toggle) toggle.addEventListener('click', () => showKeypad(pageElement('keypad').hidden));
    // On a touch screen the keypad shows by itself. Until the program has taken a key, a tap
    // or click on the screen is that key, which leaves the title.
    if (matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0) showKeypad(true);
    pageElement('screen').addEventListener('pointerdown', (event) => {
      event.preventDefault();
      pageSound.start();
      pageSound.wake();
      if (event.pointerType === 'touch') showKeypad(true);
      if (!keysGiven) press('Space', ' ', kNumLock, true);
    });
  }
  function showKeypad(shown) {
    pageElement('keypad').hidden = !shown;
    const toggle = pageElement('show-keypad');
    if (toggle) toggle.textContent = shown ? 'Hide the keypad' : 'Show the keypad';
  }
  return {
    listen: () => {
      listenToKeyboard();
      listenToKeypad();
    },
    start: () => { started = true; },
    // The run ended: what was typed is gone with it.
    stop: () => {
      started = false;
      typedSinceSave = false;
    },
    running: () => started,
    saved: () => { typedSinceSave = false; },
    typedSinceSave: () => typedSinceSave,
    // Until the next key, with no timer.
    waitForKey: () => new Promise((resolve) => {
      wakeKeys = () => { wakeKeys = null; resolve(); };
    }),
    // For the milliseconds, or until the next key: true when a key came.
    sleep: (milliseconds) => new Promise((resolve) => {
      const timer = setTimeout(() => {
        wakeKeys = null;
        resolve(false);
      }, milliseconds);
      wakeKeys = () => {
        wakeKeys = null;
        clearTimeout(timer);
        resolve(true);
      };
    }),
  };
})();
