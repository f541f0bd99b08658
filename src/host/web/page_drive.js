// SPDX-License-Identifier: GPL-2.0-or-later
// Drive C: of the page: the program's files in memory, each kept as an entry of its own in the
// browser's storage (IndexedDB), so that a save or a change writes that file alone and tabs of
// one browser never remove each other's files; a BroadcastChannel tells the other tabs. Which
// names the program can load, and which file a name finds, the program's side says.
const pageDrive = (() => {
  const directory = '/drive';
  // The storage's layout, as earlier pages kept drive C:: one entry a file, by its path.
  const kDatabase = '/drive';
  const kVersion = 21;
  const kStore = 'FILE_DATA';
  const kFileMode = 33206;
  // A key script runs on a drive of its own in memory. A link cannot make it run on the
  // browser's drive, where the visitor's files are: with ?drive=browser the page asks first.
  let persists = pageAddress.keysUrl === null;
  let database = null;
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('keldrav-drive') : null;

  const pathOf = (name) => directory + '/' + name;
  const nameOf = (path) => path.slice(directory.length + 1);
  function nameProblem(name) {
    return pageAsk(_keldrav_name_problem, name);
  }
  // The file of drive C: that the load screen finds by this name, ignoring case as it does;
  // null for none.
  function entryFor(name) {
    return pageAsk(_keldrav_drive_entry, directory, name) || null;
  }
  function files() {
    const onItsWay = UTF8ToString(_keldrav_on_its_way_mark());
    return FS.readdir(directory)
      .filter((name) => name !== '.' && name !== '..' && !name.includes(onItsWay))
      .filter((name) => FS.isFile(FS.stat(pathOf(name)).mode))
      .sort();
  }
  const bytesOf = (name) => FS.readFile(pathOf(name));
  const sameBytes = (a, b) => a.length === b.length && a.every((byte, at) => byte === b[at]);

  // --- The storage. Every request ends, kept or refused: a full storage or one that throws
  // is a refusal, never a wait.
  function openDatabase() {
    return new Promise((resolve) => {
      try {
        const opening = indexedDB.open(kDatabase, kVersion);
        opening.onupgradeneeded = () => {
          const made = opening.result;
          if (!made.objectStoreNames.contains(kStore)) {
            made.createObjectStore(kStore).createIndex('timestamp', 'timestamp', { unique: false });
          }
        };
        opening.onsuccess = () => resolve(opening.result);
        opening.onerror = () => resolve(null);
        opening.onblocked = () => resolve(null);
      } catch (error) {
        resolve(null);
      }
    });
  }
  function change(work) {
    return new Promise((resolve) => {
      if (!database) return resolve(false);
      try {
        const transaction = database.transaction([kStore], 'readwrite');
        transaction.oncomplete = () => resolve(true);
        transaction.onerror = () => resolve(false);
        transaction.onabort = () => resolve(false);
        work(transaction.objectStore(kStore));
      } catch (error) {
        console.warn('keldrav: the browser\'s storage refused a change', error);
        resolve(false);
      }
    });
  }
  const store = (name, bytes) => change((files) => files.put(
    { timestamp: new Date(), mode: kFileMode, contents: bytes }, pathOf(name)));
  const unstore = (name) => change((files) => files.delete(pathOf(name)));
  // The stored entry of a path: its bytes, or null when there is none or it cannot be read.
  function storedBytes(path) {
    return new Promise((resolve) => {
      try {
        const reading = database.transaction([kStore]).objectStore(kStore).get(path);
        reading.onsuccess = () => {
          const entry = reading.result;
          resolve(entry && entry.contents instanceof Uint8Array && FS.isFile(entry.mode) ? entry.contents : null);
        };
        reading.onerror = () => resolve(null);
      } catch (error) {
        resolve(null);
      }
    });
  }
  function storedPaths() {
    return new Promise((resolve) => {
      try {
        const listing = database.transaction([kStore]).objectStore(kStore).getAllKeys();
        listing.onsuccess = () => resolve(listing.result.map(String));
        listing.onerror = () => resolve([]);
      } catch (error) {
        resolve([]);
      }
    });
  }
  // Opened as the page starts, while the program's code compiles.
  const openingAtStart = persists ? openDatabase() : null;
  // The stored files into memory; an entry that cannot be read is left where it is.
  async function loadStored() {
    database = await (openingAtStart || openDatabase());
    if (!database) {
      pageNotices.notice('The browser gives this page no storage: files saved on drive C: last until the page closes.');
      return;
    }
    for (const path of await storedPaths()) {
      if (!path.startsWith(directory + '/') || nameOf(path).includes('/')) continue;
      const bytes = await storedBytes(path);
      if (bytes) FS.writeFile(path, bytes);
      else console.warn('keldrav: the stored entry ' + path + ' cannot be read; it is left out');
    }
  }
  // Another tab saved or deleted a file: this tab's drive C: follows.
  async function otherTabChanged(name) {
    const bytes = await storedBytes(pathOf(name));
    const here = files().includes(name);
    if (bytes) FS.writeFile(pathOf(name), bytes);
    else if (here) FS.unlink(pathOf(name));
    pageDrive.list();
  }
  const tellOtherTabs = (name) => { if (channel) channel.postMessage({ name }); };

  // Drive C: is made at once and filled from the storage while the program starts; what needs
  // its files waits for them (ready).
  let loading = null;
  async function load() {
    if (!persists) return;
    await loadStored();
    if (channel) channel.onmessage = (event) => otherTabChanged(String(event.data.name));
  }
  function prepare() {
    FS.mkdir(directory);
    loading = load().catch((problem) => pageNotices.notice('Drive C: was not read from the browser\'s storage: ' + problem));
  }
  const ready = () => loading;

  // A save of the program has put a file in place: it is stored, that entry alone. A refusal
  // is told, and the file stays on drive C: in memory for the program and for a download.
  async function fileSaved(path, keep) {
    pageKeys.saved();
    const name = nameOf(path);
    if (keep && !name.includes('/')) {
      if (await store(name, bytesOf(name))) {
        tellOtherTabs(name);
      } else {
        pageNotices.notice('The browser did not keep ' + name + ' in its storage (it is full or refused it): ' +
                           name + ' lasts on drive C: until the page closes. To keep it, use its Download ' +
                           'button in the Drive C: list.');
      }
    }
    list();
  }
  // A file of the person's (an upload, a drop, a link's) put on drive C:, under the name of the
  // file that the load screen finds by its name, when there is one and the person agrees to
  // replace it. Returns the name it is on drive C: under, or null with what to tell.
  async function put(name, bytes, from) {
    await ready();
    const problem = nameProblem(name);
    if (problem) return { problem: name + ': ' + problem };
    const kept = entryFor(name);
    if (kept && !sameBytes(bytesOf(kept), bytes) &&
        !confirm('Drive C: already holds ' + kept + ', which the program finds by the name ' + name +
                 '. Replace it with ' + from + '?')) {
      return { problem: name + ' was not put on drive C:, which keeps its own ' + kept };
    }
    const target = kept || name;
    if (persists && !(await store(target, bytes))) {
      return { problem: 'the browser\'s storage is full or refused it, so ' + name + ' was not put on drive C:' };
    }
    FS.writeFile(pathOf(target), bytes);
    if (persists) tellOtherTabs(target);
    return { name: target };
  }
  async function upload(chosen) {
    const told = [];
    const placed = [];
    for (const file of chosen) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      // Another tool's file becomes a signal file, under a name the person gives.
      const done = pageSignal.converts(file.name) ? await pageSignal.bringIn(file.name, bytes)
                                                  : await put(file.name, bytes, 'the file ' + file.name);
      if (done.name) placed.push(done.name);
      else told.push(done.problem);
    }
    list();
    if (placed.length) {
      told.unshift(placed.join(', ') + (placed.length > 1 ? ' are' : ' is') +
                   ' on drive C: (a tap or click on a name in its list loads it)');
    }
    pageNotices.notice(told.join('. ') + '.');
  }
  async function remove(name) {
    await ready();
    FS.unlink(pathOf(name));
    if (persists && await unstore(name)) tellOtherTabs(name);
    list();
    pageNotices.notice(name + ' deleted from drive C:.');
  }

  // --- The listing: each file's name loads it as `keldrav FILE` does; beside it a download
  // under its DOS name, its downloads as CSV, WAV and .arb, a link to share it, and its
  // deletion. A download's bytes are taken when
  // it is used (clicked, or its menu opened), so a listing holds no copy of the files.
  let fileUrls = [];
  function button(text, title, action) {
    const made = document.createElement('button');
    made.type = 'button';
    made.textContent = text;
    if (title) made.title = title;
    made.addEventListener('click', action);
    return made;
  }
  function list() {
    const listing = pageElement('files');
    if (!listing) return;
    for (const url of fileUrls) URL.revokeObjectURL(url);
    fileUrls = [];
    listing.textContent = '';
    for (const name of files()) {
      const item = document.createElement('li');
      const problem = nameProblem(name);
      const open = button(name, problem ? name + ': ' + problem : 'load ' + name + ' and play it',
                          () => webPage.openFile(name));
      open.className = 'file-name';
      open.disabled = Boolean(problem);
      item.appendChild(open);
      item.append(' (' + FS.stat(pathOf(name)).size + ' bytes) ');
      const download = document.createElement('a');
      const makeLink = () => {
        if (download.href) URL.revokeObjectURL(download.href);
        download.href = URL.createObjectURL(new Blob([bytesOf(name)], { type: 'application/octet-stream' }));
        fileUrls.push(download.href);
      };
      download.addEventListener('click', makeLink);
      download.addEventListener('contextmenu', makeLink);
      download.download = name;
      download.textContent = 'Download';
      download.className = 'download';
      item.appendChild(download);
      item.append(', or as');
      pageSignal.exportLinks(name, fileUrls).forEach((link, index) => item.append(index ? ', ' : ' ', link));
      item.append(' ');
      item.appendChild(button('Copy a link', 'a link that opens ' + name + ' wherever it is opened',
                              () => pageShare.copyLink(name, bytesOf(name))));
      item.appendChild(button('Delete', 'delete ' + name + ' from drive C:', () => remove(name)));
      listing.appendChild(item);
    }
  }
  return {
    prepare, ready, fileSaved, put, upload, list, files, bytesOf, entryFor,
    persists: () => persists,
    usePersisted: (agreed) => { persists = agreed; },
    write: (name, bytes) => FS.writeFile(pathOf(name), bytes),
  };
})();
