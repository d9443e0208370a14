// quillaven.js: the client web pages print through, over Quillaven's endpoint on this computer.
// One ES module with no dependencies; its default export is the class Quillaven.
//
//   import Quillaven from "http://127.0.0.1:37052/v1/quillaven.js";
//   const quillaven = new Quillaven();
//   await quillaven.requestAccess();          // the person allows this site once
//   const job = await quillaven.print({printer: "labels", name: "Order 4711", data: zpl});
//   job.addEventListener("state", () => show(job.state));
//   await job.printed;                        // the printer has it, as the spooler says
//
// A failure is a QuillavenError whose kind tells a page what to say to the person: Quillaven is
// not running, the browser blocked local access, the person has not allowed this site, the
// answer was lost on the way, or Quillaven refused the request itself (ErrorKind below).

// The endpoint's port, as the program opens it.
const DEFAULT_PORT = 37052;
// A job sent again after a lost connection, with the same idempotency key: at most this many
// tries, waiting twice as long before each (from the first wait up to the longest).
const SEND_TRIES = 6;
const FIRST_WAIT_MS = 250;
const LONGEST_WAIT_MS = 4000;
// While the event stream is down, each open job's state is asked this often.
const POLL_MS = 1000;
// A closed event stream is opened again after this long.
const STREAM_AGAIN_MS = 3000;
// States after which nothing more happens to a job on its own.
const END_STATES = new Set(["printed", "failed", "cancelled", "deleted"]);
// The client's path, which the endpoint answers to any site; and a job no one has, which it
// answers (not found) only to a site allowed to print.
const CLIENT_PATH = "/v1/quillaven.js";
const PROBE_PATH = "/v1/jobs/none";
// The job states the stream told before this page knew the job's id, kept for so many ids.
const EARLY_STATES_KEPT = 1000;

// Why a request failed, as QuillavenError.kind.
export const ErrorKind = Object.freeze({
  NOT_RUNNING: "not-running", // nothing answers on the port: Quillaven is not running, or web
                              // pages may not print in its settings
  BLOCKED: "blocked",         // the browser did not let this page reach this computer
  DENIED: "denied",           // the person denied this site, or has not allowed it yet
  LOST: "lost",               // Quillaven runs and lets this site in, but this request's answer
                              // was lost on the way
  REFUSED: "refused",         // Quillaven answered with an error (status and reason given)
  FAILED: "failed",           // the job ended without printing (failed, cancelled or deleted)
});

// A failure of the client, with its kind; status and reason when Quillaven answered, permission
// ("granted", "prompt", "denied") when the browser says how it stands on local access.
export class QuillavenError extends Error {
  constructor(kind, message, details = {}) {
    super(message, details.cause ? {cause: details.cause} : undefined);
    this.name = "QuillavenError";
    this.kind = kind;
    this.status = details.status;
    this.reason = details.reason;
    this.permission = details.permission;
    this.job = details.job;
  }
}

// A job sent: its state as Quillaven reports it, a "state" event at each change, and promises
// for the moments a page waits for.
export class QuillavenJob extends EventTarget {
  #listed = settleable();
  #printed = settleable();
  #ended = settleable();

  constructor(client) {
    super();
    this._client = client;
    this.id = null;           // Quillaven's id, once listed
    this.state = "sending";   // then "listed", "printing", "printed", "failed", "cancelled",
                              // "deleted"; "not sent" when Quillaven never took it
    this.copiesPrinted = 0;   // copies printed so far
    this.error = null;        // the reason when it failed
    this.info = null;         // the job's JSON as Quillaven last gave it
  }

  // Resolves with the job once Quillaven has it on disk; rejects when it was not taken.
  get listed() { return this.#listed.promise; }
  // Resolves with the job once the spooler reports its copies printed (not on hand-over alone);
  // rejects with kind "failed" when it ended otherwise.
  get printed() { return this.#printed.promise; }
  // Resolves with the end state, whatever it is; rejects only when the job was not taken.
  get ended() { return this.#ended.promise; }

  // Cancels the job: a listed one is deleted with its files, a printing one cancelled. Resolves
  // with the job's JSON; rejects with kind "refused" (status 409) when it has printed.
  async cancel() {
    await this.listed;
    const answer =
        await this._client._request("DELETE", `/v1/jobs/${encodeURIComponent(this.id)}`);
    this._update(answer);
    return answer;
  }

  // Quillaven took the job under id.
  _taken(id) {
    this.id = id;
    this.#listed.resolve(this);
  }

  // Takes the job's JSON from the endpoint.
  _update(info) {
    if (!info || info.id !== this.id) return;
    const changed = info.state !== this.state ||
                    (info.printed ?? this.copiesPrinted) !== this.copiesPrinted ||
                    (info.error ?? null) !== this.error;
    this.info = info;
    this.state = info.state;
    this.copiesPrinted = info.printed ?? this.copiesPrinted;
    this.error = info.error ?? null;
    if (!changed) return;
    this.dispatchEvent(new CustomEvent("state", {detail: info}));
    if (!END_STATES.has(this.state)) return;
    if (this.state === "printed") {
      this.#printed.resolve(this);
    } else {
      const why = this.error ? `: ${this.error}` : "";
      this.#printed.reject(new QuillavenError(ErrorKind.FAILED, `The job ended ${this.state}${why}`,
                                              {reason: this.error, job: this}));
    }
    this.#ended.resolve(this.state);
    this._client._forget(this);
  }

  // The job could not be sent: every promise says why.
  _notSent(error) {
    this.state = "not sent";
    this.error = error.message;
    this.#listed.reject(error);
    this.#printed.reject(error);
    this.#ended.reject(error);
    this.dispatchEvent(new CustomEvent("state", {detail: {state: this.state, error}}));
  }
}

// Quillaven on this computer, as a page sees it.
export default class Quillaven {
  // port: the endpoint's (37052 unless the page knows another).
  constructor({port = DEFAULT_PORT} = {}) {
    this.base = `http://127.0.0.1:${port}`;
    this._open = new Map();   // id -> job, for the jobs not ended
    this._sending = 0;        // jobs sent and not yet answered
    this._early = new Map();  // id -> the last state the stream told, for ids not yet known
    this._stream = null;
    this._streamUp = false;
    this._poll = null;
    this._again = null;
  }

  // Asks the person whether this site may print: Quillaven shows a prompt, which may wait for up
  // to two minutes. Resolves with true once allowed; rejects with kind "denied" when the person
  // denied it (or it was denied before in this run of Quillaven).
  async requestAccess() {
    try {
      await this._request("POST", "/v1/access", {
        headers: {"Content-Type": "application/json"},
        body: "{}",
      });
      return true;
    } catch (error) {
      if (error.kind === ErrorKind.REFUSED && error.status === 403 && error.granted === false)
        throw new QuillavenError(ErrorKind.DENIED, "The person using this computer denied this " +
                                 "site printing", {status: 403});
      throw error;
    }
  }

  // The printers, as [{name, state, default}].
  async printers() {
    const answer = await this._request("GET", "/v1/printers");
    return answer.printers;
  }

  // Sends a job: data (a string, sent as UTF-8; a Uint8Array, ArrayBuffer or Blob, sent as is)
  // to the printer named, copies times, under name. key, when given, is the job's idempotency
  // key (the page's own, such as an order number, so that a page loaded again does not print it
  // twice); otherwise one is made. Returns the job at once; job.listed says whether Quillaven
  // took it.
  print({printer, name = "", copies = 1, data, key} = {}) {
    const body = bodyOf(data);
    const headers = new Headers({
      "Content-Type": "application/octet-stream",
      "Quillaven-Printer": String(printer ?? ""),
      "Quillaven-Name": encodeURIComponent(String(name)),
      "Quillaven-Copies": String(copies),
      "Idempotency-Key": key ?? newKey(),
    });
    const job = new QuillavenJob(this);
    this._sending += 1;
    this._openStream();
    this._send(job, headers, body).finally(() => {
      this._sending -= 1;
      this._closeStreamWhenIdle();
    });
    return job;
  }

  // Closes the event stream and stops asking after jobs; jobs not ended hear nothing more.
  close() {
    this._open.clear();
    this._closeStream();
  }

  // The job sent until Quillaven answers, again after each lost connection with the same key,
  // so that it is printed once whatever was lost.
  async _send(job, headers, body) {
    let wait = FIRST_WAIT_MS;
    for (let attempt = 1;; ++attempt) {
      try {
        const answer = await this._request("POST", "/v1/jobs", {headers, body});
        job._taken(answer.id);
        this._open.set(job.id, job);
        job._update({...answer, printed: answer.printed ?? 0, error: null});
        const early = this._early.get(job.id);
        if (early) job._update(early);
        if (!this._streamUp) this._pollSoon();
        return;
      } catch (error) {
        // Only a lost connection, or Quillaven not there (it may be starting again), is tried
        // again; an answer, a blocked page or a refused site is final.
        const lost = error.kind === ErrorKind.LOST || error.kind === ErrorKind.NOT_RUNNING;
        if (!lost || attempt >= SEND_TRIES) return job._notSent(error);
        await sleep(wait);
        wait = Math.min(wait * 2, LONGEST_WAIT_MS);
      }
    }
  }

  // One request to the endpoint; resolves with the answer's JSON. A request that reached no
  // answer is told apart: the browser blocked it, the site is not allowed (the endpoint refused
  // it before the browser would show the answer), or nothing listens.
  async _request(method, path, init = {}) {
    let response;
    try {
      response = await fetch(this.base + path, {method, mode: "cors", credentials: "omit",
                                                cache: "no-store", ...init});
    } catch (cause) {
      throw await this._unreached(cause);
    }
    let answer = {};
    try {
      answer = await response.json();
    } catch (cause) {
      // An error's status says enough without its JSON; an answer cut short is lost.
      if (response.ok)
        throw new QuillavenError(ErrorKind.LOST, "The connection to Quillaven was lost", {cause});
    }
    if (response.ok) return answer;
    const reason = answer.error ?? response.statusText;
    const error = new QuillavenError(ErrorKind.REFUSED, `Quillaven refused: ${reason}`,
                                     {status: response.status, reason});
    error.granted = answer.granted;
    return Promise.reject(error);
  }

  // Why a request got no answer. The client itself is served to any site: when it can be read,
  // Quillaven runs and the browser let the page through. Then a request any allowed site may make
  // tells whether the endpoint turns this site away, or only this request's answer was lost.
  async _unreached(cause) {
    const permission = await localAccessPermission();
    if (permission !== "denied" && await this._answers(CLIENT_PATH)) {
      if (await this._answers(PROBE_PATH))
        return new QuillavenError(ErrorKind.LOST, "The connection to Quillaven was lost",
                                  {cause, permission});
      return new QuillavenError(ErrorKind.DENIED, "This site may not print: the person using " +
                                "this computer has not allowed it (see requestAccess)",
                                {cause, permission});
    }
    const blocked = permission === "denied" || (permission === "prompt" && !pageIsLocal());
    if (blocked)
      return new QuillavenError(ErrorKind.BLOCKED, "The browser blocked this page from reaching " +
                                "Quillaven on this computer (local network access: " +
                                `${permission})`, {cause, permission});
    return new QuillavenError(ErrorKind.NOT_RUNNING, "Quillaven is not running on this computer, " +
                              "or web pages may not print in its settings", {cause, permission});
  }

  // Whether the endpoint gives this page an answer (any status) on path.
  async _answers(path) {
    try {
      await fetch(this.base + path, {mode: "cors", credentials: "omit", cache: "no-store"});
      return true;
    } catch {
      return false;
    }
  }

  // One stream of job events for all of this page's jobs, opened while any job is open.
  _openStream() {
    if (this._stream || typeof EventSource === "undefined") return;
    clearTimeout(this._again);
    this._again = null;
    const stream = new EventSource(`${this.base}/v1/events`);
    this._stream = stream;
    stream.addEventListener("open", () => {
      this._streamUp = true;
      this._stopPolling();
    });
    stream.addEventListener("job", (event) => this._told(JSON.parse(event.data)));
    stream.addEventListener("error", () => {
      // The stream dropped: the jobs are asked after one by one until it is back. One the
      // browser gave up on is opened again later.
      this._streamUp = false;
      this._pollSoon();
      if (stream.readyState !== EventSource.CLOSED) return;
      this._stream = null;
      if (this._busy())
        this._again = setTimeout(() => this._busy() && this._openStream(), STREAM_AGAIN_MS);
    });
  }

  _closeStream() {
    this._stream?.close();
    this._stream = null;
    this._streamUp = false;
    clearTimeout(this._again);
    this._again = null;
    this._stopPolling();
  }

  _closeStreamWhenIdle() {
    if (!this._busy()) this._closeStream();
  }

  _busy() { return this._open.size > 0 || this._sending > 0; }

  // A state the stream told: the job's, or kept until its job is known.
  _told(info) {
    const job = this._open.get(info.id);
    if (job) return job._update(info);
    if (this._sending === 0) return;
    this._early.set(info.id, info);
    if (this._early.size > EARLY_STATES_KEPT) this._early.delete(this._early.keys().next().value);
  }

  _forget(job) {
    this._open.delete(job.id);
    this._early.delete(job.id);
    this._closeStreamWhenIdle();
  }

  _pollSoon() {
    if (this._poll || !this._open.size) return;
    this._poll = setTimeout(() => this._pollOnce(), POLL_MS);
  }

  _stopPolling() {
    clearTimeout(this._poll);
    this._poll = null;
  }

  // Each open job's state asked once; again after a while while the stream is down.
  async _pollOnce() {
    for (const job of [...this._open.values()]) {
      try {
        job._update(await this._request("GET", `/v1/jobs/${encodeURIComponent(job.id)}`));
      } catch {
        // Not reached this time: asked again at the next round.
      }
    }
    this._poll = null;
    if (!this._streamUp) this._pollSoon();
  }
}

// How the browser stands on this page reaching this computer: "granted", "prompt" or "denied";
// undefined where it does not say (the permission has other names in other browsers, or none).
async function localAccessPermission() {
  if (!globalThis.navigator?.permissions?.query) return undefined;
  for (const name of ["loopback-network", "local-network-access"]) {
    try {
      return (await navigator.permissions.query({name})).state;
    } catch {
      // Not a permission this browser knows.
    }
  }
  return undefined;
}

// Whether the page itself is on this computer or the local network, where the browser's rule
// for reaching local addresses does not stand in its way.
function pageIsLocal() {
  const host = globalThis.location?.hostname ?? "";
  return host === "localhost" || host === "[::1]" || /^127\./.test(host) ||
         /^(10|192\.168)\./.test(host) || /^172\.(1[6-9]|2\d|3[01])\./.test(host) ||
         globalThis.location?.protocol === "file:";
}

// A job's data as a fetch body; a string goes as UTF-8.
function bodyOf(data) {
  if (typeof data === "string") return new TextEncoder().encode(data);
  if (data instanceof Uint8Array || data instanceof ArrayBuffer) return data;
  if (typeof Blob !== "undefined" && data instanceof Blob) return data;
  throw new TypeError("print: data must be a string, Uint8Array, ArrayBuffer or Blob");
}

// A fresh idempotency key; crypto.randomUUID where the page is a secure context.
function newKey() {
  if (globalThis.crypto?.randomUUID) return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

// A promise with its resolve and reject at hand; a rejection nobody awaits is not reported as
// unhandled, since a page need not wait for every moment of a job.
function settleable() {
  let resolve;
  let reject;
  const promise = new Promise((yes, no) => {
    resolve = yes;
    reject = no;
  });
  promise.catch(() => {});
  return {promise, resolve, reject};
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
