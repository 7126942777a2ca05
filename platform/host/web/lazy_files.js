// The page's files fetched when the program first opens them. The page lists
// them (Module.qzFiles: page path -> URL beside the page); each is an empty
// placeholder until then, so that looking for it finds it. Opening one
// suspends the program (ASYNCIFY, as a flip does) until the file has come and
// is in the page's memory; then the open goes on as usual. Module.qzOpened
// lists the files fetched so (for tests).
mergeInto(LibraryManager.library, {
  $qzLazyFiles__deps: ['$FS'],
  $qzLazyFiles__postset: 'Module.preRun = [].concat(Module.preRun || [], [qzLazyFiles.placeholders]);',
  $qzLazyFiles: {
    pending: {},
    placeholders: function() {
      const files = Module.qzFiles || {};
      for (const path in files) {
        FS.mkdirTree(path.substring(0, path.lastIndexOf('/')) || '/');
        FS.writeFile(path, new Uint8Array(0));
        qzLazyFiles.pending[path] = files[path];
      }
    },
  },

  // Opens `name`, fetching it first when it is one of the page's files not
  // fetched yet (and when resuming after that).
  $qzOpen__deps: ['$FS', '$qzLazyFiles', '$Asyncify'],
  $qzOpen: function(name, flags, mode) {
    const open = () => {
      try {
        return FS.open(name, flags, mode).fd;
      } catch (e) {
        if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
        return -e.errno;
      }
    };
    let resolved = name;
    try { resolved = FS.lookupPath(name, {follow: true}).path; } catch (e) {}
    const url = qzLazyFiles.pending[resolved];
    if (url === undefined && Asyncify.state === Asyncify.State.Normal) return open();
    return Asyncify.handleSleep((wakeUp) => {
      fetch(url).then((response) => {
        if (!response.ok) throw new Error(url + ': ' + response.status);
        return response.arrayBuffer();
      }).then((data) => {
        FS.writeFile(resolved, new Uint8Array(data));
        delete qzLazyFiles.pending[resolved];
        (Module.qzOpened = Module.qzOpened || []).push(resolved);
        wakeUp(open());
      }, (error) => {
        err('qz: cannot fetch ' + resolved + ': ' + error.message);
        delete qzLazyFiles.pending[resolved];
        FS.unlink(resolved);
        wakeUp(-{{{ cDefine('ENOENT') }}});
      });
    });
  },

  // The C library's opens (this emscripten's musl calls the first).
  __syscall_open__deps: ['$SYSCALLS', '$qzOpen'],
  __syscall_open: function(path, flags, varargs) {
    SYSCALLS.varargs = varargs;
    const name = SYSCALLS.getStr(path);
    return qzOpen(name, flags, varargs ? SYSCALLS.get() : 0);
  },
  __syscall_openat__deps: ['$SYSCALLS', '$qzOpen'],
  __syscall_openat: function(dirfd, path, flags, varargs) {
    SYSCALLS.varargs = varargs;
    let name;
    try {
      name = SYSCALLS.calculateAt(dirfd, SYSCALLS.getStr(path));
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
    return qzOpen(name, flags, varargs ? SYSCALLS.get() : 0);
  },
});
