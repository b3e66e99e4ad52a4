// What a caller's filter, sort and expand may name. The server joins whatever they name, whatever
// the rules of the joined collection say, so a filter that names a collection or field the caller
// cannot read tells its values one comparison at a time. For every caller but the server's
// administrator, each name must be a field the caller may read: a relation or a back-relation
// (`<collection>_via_<field>`) only into a collection whose list and view rules the caller passes as a
// whole (a rule that depends on the row, such as "only one's own", passes nobody here), and an
// account's e-mail only for those who manage the accounts.

const MESSAGE = (name) => `Die Abfrage nennt „${name}“, das Sie nicht lesen dürfen.`;
const MALFORMED = "Die Abfrage ist nicht lesbar.";
const STRAY = (ch) => `Die Abfrage enthält ein Zeichen, das hier nicht erlaubt ist: „${ch}“.`;
// what a filter holds outside its quoted texts besides names and numbers: blanks, brackets, the
// comparison and join signs. Nothing else, in particular no "//", which would start a comment the
// server skips to the end of the line and this scanner would read on through.
const FILTER_SIGNS = " \t\r\n()=!<>~?&|-";

const MACROS = ["@now", "@second", "@minute", "@hour", "@weekday", "@day", "@month", "@year",
  "@todayStart", "@todayEnd", "@monthStart", "@monthEnd", "@yearStart", "@yearEnd", "@random", "@rowid"];
const REQUEST_VALUES = ["@request.method", "@request.context"];
const REQUEST_MAPS = ["@request.query.", "@request.headers.", "@request.data."];
const SYSTEM_FIELDS = ["id", "created", "updated"];
const AUTH_FIELDS = ["username", "verified", "emailVisibility"];

const refuse = (name) => {
  throw new BadRequestError(MESSAGE(name));
};

// The names a filter expression uses, in the way the server's own scanner splits it: quoted texts
// ('…' and "…", where only a backslash before the closing quote escapes it) are skipped, numbers are
// digits and dots, and a name is a run of letters, digits, "_", ".", ":", "@" and "#" that does not
// start with a digit. `strict` refuses every other character outside the quoted texts but the
// FILTER_SIGNS (a caller's filter: the program sends no other).
const namesIn = (text, strict) => {
  const names = [];
  const isStart = (ch) => /[A-Za-z_@#]/.test(ch) || (!strict && ch.charCodeAt(0) > 0x7f);
  const isPart = (ch) => /[A-Za-z0-9_.:@#]/.test(ch) || (!strict && ch.charCodeAt(0) > 0x7f);
  let i = 0;
  while (i < text.length) {
    const ch = text[i];
    if (ch === "'" || ch === '"') {
      let j = i + 1;
      for (; j < text.length; j++) {
        if (text[j] === "\\" && text[j + 1] === ch) j++;
        else if (text[j] === ch) break;
      }
      if (j >= text.length) throw new BadRequestError(MALFORMED);
      i = j + 1;
    } else if (/[0-9]/.test(ch)) {
      while (i < text.length && /[0-9.]/.test(text[i])) i++;
    } else if (isStart(ch)) {
      let j = i + 1;
      while (j < text.length && isPart(text[j])) j++;
      names.push(text.slice(i, j));
      i = j;
    } else {
      if (strict && !FILTER_SIGNS.includes(ch)) throw new BadRequestError(STRAY(ch));
      i++;
    }
  }
  return names.filter((name) => !["true", "false", "null"].includes(name));
};

// Whether a rule is decided by the caller alone: it names nothing but @request values.
const callerOnly = (rule) => namesIn(rule).every((name) => name.startsWith("@request.") ||
  MACROS.includes(name));

const makeCaller = (info) => {
  const passes = new Map(); // rule -> decided once per request
  const pass = (rule) => {
    if (rule === null || rule === undefined) return false;
    if (rule === "") return true;
    if (!passes.has(rule)) {
      // a rule of the caller alone is evaluated on the caller's own account row
      let result = false;
      if (info.authRecord && callerOnly(rule)) {
        try {
          result = $app.dao().canAccessRecord(info.authRecord, info, rule);
        } catch (_) {
          result = false;
        }
      }
      passes.set(rule, result);
    }
    return passes.get(rule);
  };
  return {
    readsAll: (collection) => pass(collection.listRule) && pass(collection.viewRule),
    manages: (collection) => pass(collection.authOptions().manageRule),
  };
};

const findCollection = (name) => {
  try {
    return $app.dao().findCollectionByNameOrId(name);
  } catch (_) {
    return null;
  }
};

// Walks a dotted name from `collection`, refusing `whole` at the first step the caller may not take.
const walk = (caller, collection, segments, whole) => {
  let current = collection;
  for (let i = 0; i < segments.length; i++) {
    const name = segments[i].split(":")[0];
    const last = i === segments.length - 1;
    if (SYSTEM_FIELDS.includes(name) || (current.isAuth() && AUTH_FIELDS.includes(name))) {
      if (!last) refuse(whole);
      return;
    }
    if (current.isAuth() && name === "email") {
      if (!last || !caller.manages(current)) refuse(whole);
      return;
    }
    const field = current.schema.getFieldByName(name);
    if (field) {
      if (field.type === "json") return; // the rest is a path inside the value
      if (last) return;
      if (field.type !== "relation") refuse(whole);
      const target = findCollection(field.options.collectionId);
      if (!target || !caller.readsAll(target)) refuse(whole);
      current = target;
      continue;
    }
    const via = name.match(/^(.+)_via_(.+)$/);
    if (via) {
      const source = findCollection(via[1]);
      const back = source ? source.schema.getFieldByName(via[2]) : null;
      if (!back || back.type !== "relation" || back.options.collectionId !== current.id ||
        !caller.readsAll(source)) {
        refuse(whole);
      }
      current = source;
      continue;
    }
    refuse(whole);
  }
};

// One name of a filter or sort.
const checkName = (caller, collection, name) => {
  if (MACROS.includes(name) || REQUEST_VALUES.includes(name)) return;
  if (REQUEST_MAPS.some((prefix) => name.startsWith(prefix))) return;
  if (name.startsWith("@request.auth.")) {
    // the caller's own values; going on from them would join another collection
    if (name.slice("@request.auth.".length).includes(".")) refuse(name);
    return;
  }
  if (name.startsWith("@collection.")) {
    const [target, ...rest] = name.slice("@collection.".length).split(".");
    const joined = findCollection(target.split(":")[0]);
    if (!joined || rest.length === 0 || !caller.readsAll(joined)) refuse(name);
    walk(caller, joined, rest, name);
    return;
  }
  if (name.startsWith("@") || name.startsWith("#")) refuse(name);
  walk(caller, collection, name.split("."), name);
};

// The options of a realtime subscription (JSON), read as strictly as the server may read them
// loosely: its decoder matches keys without regard to case and merges a key given twice, so only
// the exact keys it knows are taken, each once, holding texts; the query only with the names the
// record API reads. Throws 400 otherwise.
const OPTION_KEYS = { query: ["filter", "expand", "fields", "sort"], headers: null };
const OPTION = (key) => `Die Optionen des Abonnements enthalten „${key}“, das hier nicht erlaubt ist.`;
const subscriptionOptions = (text) => {
  let i = 0;
  const fail = () => {
    throw new BadRequestError(MALFORMED);
  };
  const blanks = () => {
    while (i < text.length && " \t\r\n".includes(text[i])) i++;
  };
  // eslint-disable-next-line no-control-regex -- a JSON text holds no raw controls
  const STRING = /"(?:[^"\\\u0000-\u001f]|\\(?:["\\/bfnrt]|u[0-9a-fA-F]{4}))*"/g;
  const string = () => {
    STRING.lastIndex = i;
    const m = STRING.exec(text);
    if (!m || m.index !== i) fail();
    i += m[0].length;
    return JSON.parse(m[0]);
  };
  // an object of `inner` values: texts (inner false) or objects of texts
  const object = (inner) => {
    const out = {};
    blanks();
    if (text[i] !== "{") fail();
    i++;
    blanks();
    if (text[i] === "}") {
      i++;
      return out;
    }
    for (;;) {
      blanks();
      const key = string();
      if (Object.prototype.hasOwnProperty.call(out, key)) throw new BadRequestError(OPTION(key));
      blanks();
      if (text[i] !== ":") fail();
      i++;
      blanks();
      out[key] = inner ? object(false) : string();
      blanks();
      if (text[i] === ",") {
        i++;
      } else if (text[i] === "}") {
        i++;
        return out;
      } else {
        fail();
      }
    }
  };
  const options = object(true);
  blanks();
  if (i !== text.length) fail();
  for (const key of Object.keys(options)) {
    if (!Object.prototype.hasOwnProperty.call(OPTION_KEYS, key)) throw new BadRequestError(OPTION(key));
    const names = OPTION_KEYS[key];
    if (names === null) continue;
    for (const name of Object.keys(options[key])) {
      if (!names.includes(name)) throw new BadRequestError(OPTION(name));
    }
  }
  return options;
};

module.exports = {
  MALFORMED,
  subscriptionOptions,
  MESSAGE,
  namesIn,

  // Refuses (400) the filter, sort and expand of a request on `collectionName`. `info` is the
  // request's info ($apis.requestInfo or a RequestInfo of the same caller).
  check: (info, collectionName, params) => {
    if (info.admin) return;
    const { filter, sort, expand } = params;
    if (!filter && !sort && !expand) return;
    const collection = findCollection(collectionName);
    if (!collection) return; // the server answers an unknown collection itself
    const caller = makeCaller(info);
    if (filter) {
      for (const name of namesIn(String(filter), true)) checkName(caller, collection, name);
    }
    if (sort) {
      for (const item of String(sort).split(",")) {
        const name = item.trim().replace(/^[-+]/, "");
        if (name !== "") checkName(caller, collection, name);
      }
    }
    if (expand) {
      for (const item of String(expand).split(",")) {
        const name = item.trim();
        if (name !== "") walk(caller, collection, name.split("."), name);
      }
    }
  },
};
