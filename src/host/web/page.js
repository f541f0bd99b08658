// SPDX-License-Identifier: GPL-2.0-or-later
// The page's side of keldrav, run before the program starts: the key script of ?keys=, drive
// C: and the file to open (a shared link's, or a file whose name was tapped), the page's
// controls, and webPage, what the program's side (web_page.cpp) calls.
const webPage = (() => {
  const keysUrl = pageAddress.keysUrl;
  let keyScriptBytes = null;
  let fileToOpen = null;
  let leaving = false;  // the person agreed to leave: the page asks nothing more
  // A file to open after a reload, with its bytes in case the browser's storage did not
  // keep it.
  const kOpenAfterReload = 'keldrav-open';

  // --- The key script of ?keys=: a file of this site, never a script given in the link
  // itself (data:), one made in this browser (blob:) or one of another site.
  function keyScriptAddress() {
    let address = null;
    try {
      address = new URL(keysUrl, location.href);
    } catch (error) {
      address = null;
    }
    if (!address || address.protocol !== location.protocol || address.origin !== location.origin ||
        address.protocol === 'data:' || address.protocol === 'blob:') {
      throw 'keys= takes a key script on this site, not ' + keysUrl;
    }
    return address;
  }

  // --- A file of drive C: loaded as `keldrav FILE` loads it: a fresh run that types the keys
  // from the title to the load screen's answer. Keys typed since the last save are lost with
  // the run, so the person is asked first.
  function openFile(name) {
    if (pageKeys.typedSinceSave() &&
        !confirm('Open ' + name + '? What was drawn since the last save is lost (G at the menu saves it).')) {
      return;
    }
    try {
      const bytes = pageDrive.bytesOf(name);
      sessionStorage.setItem(kOpenAfterReload, JSON.stringify({ name, bytes: Array.from(bytes) }));
    } catch (error) {
      sessionStorage.setItem(kOpenAfterReload, JSON.stringify({ name }));
    }
    leaving = true;
    location.reload();
  }
  function openedAfterReload() {
    const kept = sessionStorage.getItem(kOpenAfterReload);
    sessionStorage.removeItem(kOpenAfterReload);
    if (!kept) return null;
    const { name, bytes } = JSON.parse(kept);
    if (bytes && !pageDrive.files().includes(name)) pageDrive.write(name, Uint8Array.from(bytes));
    const found = pageDrive.entryFor(name);
    if (found) {
      pageNotices.notice(found + ' is loaded, and plays now. Esc ends playing; then at the menu D draws, ' +
                         'G saves, C loads, S exits.');
    }
    return found;
  }

  // The key script is asked for as the page's script starts, while the program's code
  // compiles: its bytes, or why there are none.
  async function readKeyScript(address) {
    const response = await fetch(address, { mode: 'same-origin', credentials: 'same-origin' }).catch(() => null);
    if (!response || !response.ok) throw 'cannot read the key script ' + keysUrl;
    return new Uint8Array(await response.arrayBuffer());
  }
  let scriptAddress = null;
  let scriptAddressProblem = null;
  let keyScriptReading = null;
  if (keysUrl !== null) {
    try {
      scriptAddress = keyScriptAddress();
      keyScriptReading = readKeyScript(scriptAddress).then((bytes) => ({ bytes }), (problem) => ({ problem }));
    } catch (problem) {
      scriptAddressProblem = problem;
    }
  }

  // A file to open is looked for on drive C: as the browser's storage keeps it, so the program
  // waits for the storage; otherwise it starts at once, and its first use of a file waits for
  // the storage (web_drive.cpp).
  const opensFile = () => sessionStorage.getItem(kOpenAfterReload) !== null ||
                          new URLSearchParams(location.hash.slice(1)).has('file');
  let driveListed = false;
  async function prepare() {
    if (scriptAddressProblem !== null) throw scriptAddressProblem;
    if (scriptAddress && pageAddress.params.get('drive') === 'browser') {
      pageDrive.usePersisted(confirm('Run the key script ' + keysUrl + ' on drive C: as kept in this browser? ' +
                                     'It can change or replace the files saved there.'));
    }
    pageDrive.prepare();
    if (opensFile()) {
      await pageDrive.ready();
      fileToOpen = openedAfterReload() || await pageShare.openShared();
    }
    pageDrive.ready().then(() => {
      pageDrive.list();
      driveListed = true;
    });
    if (keyScriptReading) {
      const read = await keyScriptReading;
      if (read.problem) throw read.problem;
      keyScriptBytes = read.bytes;
    }
  }
  // The program starts once the page is ready for it; the page's preparing asks the
  // program's side for its rules, so it waits for the runtime first. The screen stays black
  // (the canvas's own colour) until the program has drawn its first picture.
  Module.noInitialRun = true;
  Module.onRuntimeInitialized = () => {
    listen();
    pageScreen.watchSize();
    pageSignal.ready();
    prepare().then(() => {
      pageKeys.start();
      callMain([]);
    }, (problem) => {
      pageNotices.notice('keldrav: ' + problem);
      pageNotices.appendPre({ id: 'status' }, '2');
    });
  };
  // The controls answer once the program's side is there to answer them: the page's script
  // comes after every element of the page, so they are all there by then.
  function listen() {
    pageNotices.listen();
    pageKeys.listen();
    pageScreen.listen();
    pageSound.listen();
    pageHarmonics.listen();
    const uploadInput = pageElement('upload');
    if (uploadInput) uploadInput.addEventListener('change', () => pageDrive.upload(uploadInput.files));
    // Files dropped anywhere on the page go to drive C:.
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      if (event.dataTransfer && event.dataTransfer.files.length) pageDrive.upload(event.dataTransfer.files);
    });
  }
  // A link pasted into the address of this page changes only its fragment: the page starts
  // afresh for it, as for any link, asking first when keys were typed since the last save.
  addEventListener('hashchange', () => {
    if (!new URLSearchParams(location.hash.slice(1)).has('file')) return;
    if (pageKeys.typedSinceSave() &&
        !confirm('Open the file of the link? What was drawn since the last save is lost (G at the menu saves it).')) {
      history.replaceState(null, '', location.pathname + location.search);
      return;
    }
    leaving = true;
    location.reload();
  });
  // Leaving the page (a reload, another address, the tab closed) with keys typed since the
  // last save asks first, as the browser asks.
  addEventListener('beforeunload', (event) => {
    if (leaving || !pageKeys.typedSinceSave()) return;
    event.preventDefault();
    event.returnValue = '';
  });

  const turn = new MessageChannel();
  let turnTaken = null;
  turn.port1.onmessage = () => turnTaken();

  return {
    keyScript: () => keyScriptBytes,
    fileToOpen: () => fileToOpen,
    openFile,
    // For tests and measurements: the program takes keys, and drive C: is listed as the
    // browser's storage keeps it.
    running: () => pageKeys.running() && driveListed,
    stdoutIsScreen: () => !pageAddress.stdoutOnPage,
    drivePersists: pageDrive.persists,
    addSnapshot: (name, text) => pageNotices.appendPre({ class: 'snapshot', 'data-name': name }, text),
    bell: pageSound.ringBell,
    scriptProblem: (line) => pageNotices.notice('keldrav: ' + keysUrl + ': ' + line),
    ended: (status) => {
      pageKeys.stop();
      pageScreen.requestFrame();
      if (keysUrl !== null) pageNotices.appendPre({ id: 'status' }, String(status));
      pageNotices.showEnd(status);
    },
    requestFrame: pageScreen.requestFrame,
    // A turn for the browser: a message to this page is handled after what is waiting.
    yieldOnce: () => new Promise((resolve) => {
      turnTaken = resolve;
      turn.port2.postMessage(0);
    }),
    waitForKey: pageKeys.waitForKey,
    sleep: pageKeys.sleep,
    queueSamples: pageSound.queue,
    stopSound: pageSound.stop,
    queuedSamples: pageSound.queued,
    showPass: (samples) => {
      pageSound.showPass(samples);
      pageHarmonics.show(samples);
    },
    // For measurements: the port bytes handed to the page so far.
    handedOn: pageSound.handedOn,
    fileSaved: pageDrive.fileSaved,
    driveReady: pageDrive.ready,
  };
})();
