// Runs in every frame of the banner before the page's own scripts. What it
// takes away would otherwise reach past the strip: the clipboard, and
// messages that travel to the window's own process (console output, script
// dialogs, reported errors), where a page could make them as large or as
// frequent as it likes. Workers and worklets run scripts that this guard
// cannot reach, so they are refused too. Properties are locked so that the
// page cannot put the originals back.
//
// Frames that a script makes without loading anything (about:blank) get no
// script of their own: the guard is applied to each one from its parent as
// it appears, before the page can reach into it.
(() => {
  'use strict';
  const guarded = new WeakSet();
  // Taken before the page can replace them.
  const apply = Reflect.apply;
  const assign = Object.assign;
  const describe = Object.getOwnPropertyDescriptor;

  const lock = (object, name, value) => {
    try {
      Object.defineProperty(object, name, {value, writable: false, configurable: false});
    } catch (e) {
      // Already locked.
    }
  };
  const nothing = () => undefined;

  // Pickers and download links are refused here, before the engine is asked:
  // it would make a dialog or a download record first, and the window pays
  // for each. The ways covered: a click, whether the user's, click() or a
  // dispatched event, on the element or anything inside it, in the document
  // or out of it (keys reach them as clicks). Scripts'
  // shadow roots are made open so that a click inside one can be seen. The
  // program refuses what gets past all the same, only later: a download the
  // server asks for (an attachment), and a user's click on an input in a
  // closed shadow root that the markup declared.
  const refusePickersAndDownloads = (w, refused) => {
    const getter = (type, name) => {
      const property = type && describe(type.prototype, name);
      return property && property.get;
    };
    const read = (get, object) => {
      try {
        return get ? apply(get, object, []) : undefined;
      } catch (e) {
        return undefined;  // not of that type
      }
    };
    const typeOfInput = getter(w.HTMLInputElement, 'type');
    const controlOfLabel = getter(w.HTMLLabelElement, 'control');
    const nameOf = getter(w.Element, 'localName');
    const parentOf = getter(w.Node, 'parentNode');
    const hostOf = getter(w.ShadowRoot, 'host');
    const typeOfEvent = getter(w.Event, 'type');
    const hasAttribute = w.Element.prototype.hasAttribute;

    const opensPicker = (node) => {
      const type = read(typeOfInput, node);
      return type === 'color' || type === 'file';
    };
    const setsOff = (node) => {
      if (opensPicker(node) || opensPicker(read(controlOfLabel, node))) return true;
      const name = read(nameOf, node);
      return (name === 'a' || name === 'area') && apply(hasAttribute, node, ['download']);
    };
    const setsOffOnItsWay = (node) => {
      for (let at = node; at; at = read(parentOf, at) || read(hostOf, at)) {
        if (setsOff(at)) return true;
      }
      return false;
    };

    const composedPath = w.Event.prototype.composedPath;
    w.addEventListener('click', (event) => {
      if (setsOffOnItsWay(apply(composedPath, event, [])[0])) event.preventDefault();
    }, true);
    // Out of the document, neither of these passes by the window.
    const click = w.HTMLElement.prototype.click;
    lock(w.HTMLElement.prototype, 'click', function() {
      if (!setsOffOnItsWay(this)) apply(click, this, []);
    });
    const dispatchEvent = w.EventTarget.prototype.dispatchEvent;
    lock(w.EventTarget.prototype, 'dispatchEvent', function(event) {
      if (read(typeOfEvent, event) === 'click' && setsOffOnItsWay(this)) return false;
      return apply(dispatchEvent, this, [event]);
    });
    const showPicker = w.HTMLInputElement && w.HTMLInputElement.prototype.showPicker;
    if (showPicker) {
      lock(w.HTMLInputElement.prototype, 'showPicker', function() {
        if (opensPicker(this)) throw refused();
        return apply(showPicker, this, []);
      });
    }
    const attachShadow = w.Element.prototype.attachShadow;
    lock(w.Element.prototype, 'attachShadow', function(init) {
      return apply(attachShadow, this, [assign({}, init, {mode: 'open'})]);
    });
  };

  const guard = (w) => {
    if (guarded.has(w)) return;
    guarded.add(w);
    const refused = () => new w.DOMException('Refused', 'SecurityError');

    for (const name of Object.getOwnPropertyNames(w.console)) {
      if (typeof w.console[name] === 'function') lock(w.console, name, nothing);
    }
    lock(w, 'alert', nothing);
    lock(w, 'confirm', () => false);
    lock(w, 'prompt', () => null);
    lock(w, 'print', nothing);

    // A cancelled error event is not reported to the console.
    const cancel = (event) => event.preventDefault();
    w.addEventListener('error', cancel, true);
    w.addEventListener('unhandledrejection', cancel, true);

    for (const name of ['Worker', 'SharedWorker']) {
      lock(w, name, function() { throw refused(); });
    }
    if (w.ServiceWorkerContainer) {
      lock(w.ServiceWorkerContainer.prototype, 'register', () => Promise.reject(refused()));
    }
    if (w.Worklet) lock(w.Worklet.prototype, 'addModule', () => Promise.reject(refused()));

    refusePickersAndDownloads(w, refused);

    // A window the page asks for without the user's click is refused by the
    // engine in the window's own process, which keeps about 4 kB of each
    // refusal for as long as it runs: such windows are refused here, from
    // window.open and from document.open with three arguments.
    const activation = w.navigator.userActivation;
    const isActive = w.UserActivation && describe(w.UserActivation.prototype, 'isActive');
    if (activation && isActive && isActive.get) {
      const clicked = () => apply(isActive.get, activation, []);
      const open = w.open;
      lock(w, 'open', function(...rest) {
        return clicked() ? apply(open, this, rest) : null;
      });
      const openDocument = w.Document.prototype.open;
      lock(w.Document.prototype, 'open', function(...rest) {
        return rest.length > 2 && !clicked() ? null : apply(openDocument, this, rest);
      });
    }

    const execCommand = w.Document.prototype.execCommand;
    lock(w.Document.prototype, 'execCommand', function(command, ...rest) {
      if (/^\s*(copy|cut)\s*$/i.test(String(command))) return false;
      return execCommand.call(this, command, ...rest);
    });
    if (w.Clipboard) {
      for (const name of ['write', 'writeText', 'read', 'readText']) {
        lock(w.Clipboard.prototype, name, () => Promise.reject(refused()));
      }
    }

    // Frames inside this one, as they are made. The insertion of a frame is
    // announced before any script of the page can run after it, and its
    // load event reaches this window first; the element's own way to its
    // window is watched as well.
    const guardChildren = () => {
      for (let i = 0; i < w.length; ++i) {
        try {
          guard(w[i]);
        } catch (e) {
          // Another origin: it loads, and gets its own guard.
        }
      }
    };
    w.addEventListener('DOMNodeInserted', guardChildren, true);
    w.addEventListener('load', guardChildren, true);
    for (const name of ['write', 'writeln']) {
      const write = w.Document.prototype[name];
      lock(w.Document.prototype, name, function(...text) {
        const result = write.apply(this, text);
        guardChildren();
        return result;
      });
    }
    const frames = Object.getOwnPropertyDescriptor(w, 'frames');
    if (frames && frames.get) {
      Object.defineProperty(w, 'frames', {
        configurable: false,
        enumerable: frames.enumerable,
        get() {
          guardChildren();
          return frames.get.call(this);
        },
      });
    }
    for (const [type, property] of [['HTMLIFrameElement', 'contentWindow'],
                                    ['HTMLIFrameElement', 'contentDocument'],
                                    ['HTMLFrameElement', 'contentWindow'],
                                    ['HTMLFrameElement', 'contentDocument'],
                                    ['HTMLObjectElement', 'contentWindow'],
                                    ['HTMLObjectElement', 'contentDocument']]) {
      const prototype = w[type] && w[type].prototype;
      const original = prototype && Object.getOwnPropertyDescriptor(prototype, property);
      if (!original) continue;
      Object.defineProperty(prototype, property, {
        configurable: false,
        enumerable: original.enumerable,
        get() {
          guardChildren();
          return original.get.call(this);
        },
      });
    }
  };
  guard(window);
})();
